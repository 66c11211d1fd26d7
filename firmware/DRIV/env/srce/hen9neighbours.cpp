// Weak default bodies of what env_neighbours.h declares: the least harmless
// behaviour, replaced by the owning module's definition when it is built.
#include "env_neighbours.h"

// A strong definition of the same name wins at link time, for variables together with its initial
// value. Name and parameter types have to match exactly, or a C++ function here stays a separate
// one and the default remains in use.
#define HEN_WEAK __attribute__((weak))

HEN_WEAK uint8_t v_dpw_FrameInterruptInSleep;
HEN_WEAK uint16_t v_dpw_AskedSleepTime;
// With this default the delta stays 0, so hen7_52RadioTempCnf counts samples while the sum does
// not grow.
HEN_WEAK int16_t v_dpw_SumDeltaFoi;
HEN_WEAK uint32_t v_dpw_CumulDeltaFoi;
HEN_WEAK uint32_t v_dpw_NbOfSample;

HEN_WEAK uint16_t v_hee_PulseDuration = 50;

// hen8util.cpp defines both hen_Trace functions strongly, so these empty bodies serve only builds
// without it.
HEN_WEAK void hen_Trace2(const char*, uint32_t, uint32_t) {}
HEN_WEAK void hen_Trace4(const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
HEN_WEAK void hbat_Trace(const char*) {}

HEN_WEAK void DSP7_0InitAll(uint8_t) {}
HEN_WEAK void DSP0_3Send() {}
HEN_WEAK void l1s58_9TdmaInterrupt() {}
HEN_WEAK void l1s60_0HandleResults() {}
HEN_WEAK void BAI2_0ReadADCLevel(uint8_t) {}
HEN_WEAK void dpc_AppendDspCommand(uint16_t, uint16_t) {}
// hen7_52RadioTempCnf stores each converted temperature here, so the default has to be writable
// storage.
HEN_WEAK int32_t v_rf_RadioTemperature;

HEN_WEAK void dkb0_2ConfigKBD() {}
HEN_WEAK void dkb0_5ReleasedOnkeyInterrupt() {}
HEN_WEAK void dkb0_6PressedOnkeyInterrupt() {}
HEN_WEAK void hkbd1_15SendAutoAnswer() {}
HEN_WEAK void hkbd1_16EarSW_Interrupt() {}
HEN_WEAK void hacd0_23EarJackInterruptDetect() {}
// This is the one default query that answers true; the other boolean ones answer false.
HEN_WEAK bool hacd0_13ChargerState() { return true; }
HEN_WEAK void hcl_31SendRtccAlarmInterruptInd() {}
HEN_WEAK void hcl_32RTCMinuteInterrupt() {}
HEN_WEAK void hsmc2_20InterfaceMuteError() {}
HEN_WEAK void hsmc2_21InterfaceEarlyError() {}
HEN_WEAK void hsmc2_22InterfaceExtractError() {}
HEN_WEAK void hsmc2_23InterfaceInsertError() {}
HEN_WEAK void hsmc2_24InterfaceVccerrError() {}
HEN_WEAK void hsmc2_25InterfaceSimReadyInd() {}
HEN_WEAK void dsmc1_14InitTaskNumber() {}
HEN_WEAK void dsmc1_15ExternalSimDeactivation() {}
HEN_WEAK void hsi1_50SendTDAInitReq() {}
HEN_WEAK void dsl0_9ActivatedDriver() {}
HEN_WEAK void LM_Init() {}
// No audio session is reported, so callers take their idle path by default.
HEN_WEAK bool hau2_20IsThereAnyActiveSession() { return false; }
HEN_WEAK void hau2_22LM4946KeytonePath(uint8_t, uint8_t, uint8_t) {}
HEN_WEAK void Dfm0_15CtrlLM4845(uint8_t, uint8_t) {}
HEN_WEAK uint8_t v_LM4845_OnOff_State;
HEN_WEAK uint8_t v_hbat_StateOfChargeLevel;
HEN_WEAK uint32_t v_hbat_CurrentVoltage1;
HEN_WEAK void hbat_PostChargeCurrentInt() {}

// hen7cyc.cpp holds the strong definitions of both contrast levels, also starting at 0.
HEN_WEAK uint8_t gv_MainContrastLevel;
HEN_WEAK uint8_t gv_MainUfbContrastLevel;
HEN_WEAK uint8_t gv_Lm4946_receiver_ear;
HEN_WEAK uint8_t gv_Lowbattery_off;
// These three queries answer false whatever argument they get, so without the owning modules
// neither a call nor a download is reported.
HEN_WEAK bool CheckInCallState() { return false; }
HEN_WEAK bool cal4_28IsSpeechCallInState(uint8_t) { return false; }
HEN_WEAK bool wcr3_CheckDownloadState(uint8_t) { return false; }
HEN_WEAK void tat0_05TatConfiguration() {}
HEN_WEAK void tat0_07TatModeDisplay() {}
HEN_WEAK void tat1_02BackGroundLoop(uint8_t, uint8_t) {}
HEN_WEAK void tat1_06Idle() {}
HEN_WEAK void tat_AbortDisplayTest(uint16_t) {}
