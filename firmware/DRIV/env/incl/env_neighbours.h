// What the I2C handler, the PMU access, the charger driver and the environment
// manager need from modules that are not part of this build yet. Each module
// that provides one of these removes it from here and declares it in its own
// incl/ header; until then hen9neighbours.cpp gives a weak default body that
// does the least harmless thing (and the owner's definition replaces it).
#pragma once

#include <cstdint>

// ---- Start-up, error handler, interrupt routing, power saving --------------------------
#include "din0init.h"
#include "din1exce.h"
#include "din2func.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "kidtra.h"
#include "lk4tim.h"
#include "lcd.h"
extern uint8_t v_dpw_FrameInterruptInSleep;
extern uint16_t v_dpw_AskedSleepTime;
extern uint8_t v_dpw_DSPSleep;
extern int16_t v_dpw_SumDeltaFoi;
extern uint32_t v_dpw_CumulDeltaFoi;
extern uint32_t v_dpw_NbOfSample;

// ---- Parameter store ------------------------------------------------------------------------
// Fields of the set-up record (block 0x0700) read from the RAM image.
uint8_t hen_SetupCopyCat();           // v_hee_SetupCopyCat, bit 8 of s_hee_Features
uint8_t hen_SetupMATAccessState();    // v_hee_SetupMATAccessState, bits 23-21 of s_hee_Features1
uint8_t hen_SetupAvddssManagement();  // v_hee_SetupAvddssManagement, bit 0 of s_hee_Features1
extern uint16_t v_hee_PulseDuration;

// ---- Trace -------------------------------------------------------------------------------------
void hen_Trace2(const char* p_Format, uint32_t v_A, uint32_t v_B);
void hen_Trace4(const char* p_Format, uint32_t v_A, uint32_t v_B, uint32_t v_C, uint32_t v_D);
void hbat_Trace(const char* p_Text);

// ---- Layer 1, DSP, audio codec -----------------------------------------------------------------
void DSP7_0InitAll(uint8_t v_Mode);
void DSP0_3Send();
void l1s58_9TdmaInterrupt();
void l1s60_0HandleResults();
void BAI2_0ReadADCLevel(uint8_t v_Level);
void dpc_AppendDspCommand(uint16_t v_Word, uint16_t v_Value);
extern int32_t v_rf_RadioTemperature;

// ---- Drivers of subsystem 3 not built yet --------------------------------------------------
void dkb0_1InitKBD();
void dkb0_2ConfigKBD();
void dkb0_5ReleasedOnkeyInterrupt();
void dkb0_6PressedOnkeyInterrupt();
void hkbd1_15SendAutoAnswer();
void hkbd1_16EarSW_Interrupt();
void hacd0_23EarJackInterruptDetect();
bool hacd0_13ChargerState();
void hcl_31SendRtccAlarmInterruptInd();
void hcl_32RTCMinuteInterrupt();
void hsmc2_20InterfaceMuteError();
void hsmc2_21InterfaceEarlyError();
void hsmc2_22InterfaceExtractError();
void hsmc2_23InterfaceInsertError();
void hsmc2_24InterfaceVccerrError();
void hsmc2_25InterfaceSimReadyInd();
void dsmc1_14InitTaskNumber();
void dsmc1_15ExternalSimDeactivation();
void hsi1_50SendTDAInitReq();
void dsl0_9ActivatedDriver();
void LM_Init();
bool hau2_20IsThereAnyActiveSession();
void hau2_22LM4946KeytonePath(uint8_t v_Mode, uint8_t v_Semaphore, uint8_t v_Process);
void Dfm0_15CtrlLM4845(uint8_t v_Identity, uint8_t v_Control);
extern uint8_t v_LM4845_OnOff_State;
extern uint8_t v_hbat_StateOfChargeLevel;
extern uint32_t v_hbat_CurrentVoltage1;
void hbat_PostChargeCurrentInt();

// ---- User interface, applications, browser, test tool ----------------------------------------------
extern uint8_t gv_MainContrastLevel;
extern uint8_t gv_MainUfbContrastLevel;
extern uint8_t gv_Lm4946_receiver_ear;
extern uint8_t gv_Lowbattery_off;
bool CheckInCallState();
bool cal4_28IsSpeechCallInState(uint8_t v_State);
bool wcr3_CheckDownloadState(uint8_t v_Arg);
void tat0_05TatConfiguration();
void tat0_07TatModeDisplay();
void tat1_02BackGroundLoop(uint8_t v_A, uint8_t v_B);
void tat1_06Idle();
void tat_AbortDisplayTest(uint16_t v_Text);
