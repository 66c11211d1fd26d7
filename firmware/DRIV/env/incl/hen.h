// Environment manager ENV (process 10) and cyclic process CYC (process 9),
// both in task 5: power-on modes, start sequence, accessories, on-key,
// switch-off, error log; lights, key lock and radio temperature.
#pragma once

#include "basictypes.h"

#include "ha2d.h"      // MOBI_HA2D_READ_REQ, _CNF, _ERR
#include "din0init.h"  // HARI_ENV_INIT_ON_REQ, _TAT_REQ, _SSITT_REQ, Flip_On_Off_Flag
#include "hfd1fmm.h"   // parameter-store messages (MOBI_FMM_*)
#include "hfd1wri.h"
#include "henif.h"     // process numbers, messages, protected RAM records, variables drivers read
#include "henseq.h"    // the start sequence's messages (MOBI_*_INIT_*)
#include "l1a_prim.h"  // L1C_INIT_TAT_REQ, L1C_INIT_TAT_CNF

// ---- Functions other modules call --------------------------------------------
bool hen2_30GetDeviceStatus(u8 v_type);
// Initial states of the environment manager's processes (kernel configuration).
extern const t_OperationDescriptor s_env_CycProc[];
extern const t_OperationDescriptor s_env_Init[];
// Fields of the set-up record (block 0x0700) read from the RAM image.
u8 hen_SetupCopyCat();           // v_hee_SetupCopyCat, bit 8 of s_hee_Features
u8 hen_SetupMATAccessState();    // v_hee_SetupMATAccessState, bits 23-21 of s_hee_Features1
u8 hen_SetupAvddssManagement();  // v_hee_SetupAvddssManagement, bit 0 of s_hee_Features1
// The environment manager's application traces.
void hen_Trace2(const char* p_Format, u32 v_A, u32 v_B);
void hen_Trace4(const char* p_Format, u32 v_A, u32 v_B, u32 v_C, u32 v_D);
void hen3_17SwitchOffTooManyBlockingDefenses();
void hen3_22InitPartTestProgramInLine();
void hen3_23PartTestProgramEnd();
// The hardware module test's sleep step stops the radio and its wake-up starts it
// again as MM would (RR_DEACT_REQ, RR_ACT_REQ from MM's outgoing message): MM builds
// those requests, so it installs the function sending them at its birth (`vp_On` 1
// the activation, 0 the deactivation); ENV names no protocol module.
typedef void (*t_hen_TestRadio)(u8 vp_On);
void hen3_31InstallTestRadio(t_hen_TestRadio pp_Radio);
// The test tool's functions the start and the switch-off call in the test-tool mode: its
// configuration, its mode display, its background loop (the two arguments are the test tool's),
// its frame-interrupt treatment and the abort of a display test (vp_Text the message shown). The
// test-tool manager installs them at its start; with none installed (or a null member) each does
// nothing.
typedef struct st_hen_TestTool {
  void (*p_Configuration)();
  void (*p_ModeDisplay)();
  void (*p_BackGroundLoop)(u8 vp_A, u8 vp_B);
  void (*p_Idle)();
  void (*p_AbortDisplayTest)(u16 vp_Text);
} t_hen_TestTool;
void hen3_32InstallTestTool(const t_hen_TestTool* pp_Tool);
void hen5_4ResetDBGErrorInfos();
void hen5_3SaveDBGErrorInParam(u8 v_Type, u8 v_Unused, u32 v_Code);

// Interrupt functions installed at the PMU process (run in its task).
void hen0_3IndicateOnkeyPressed();
void hen0_5Onkey_1s_Interrupt();
void hen0_8LowBat_Interrupt();

// Cyclic process.
void hen7_10SwitchOnBacklight();
void hen7_11SwitchOffBacklight();
u8 hen7_71ReturnRadioTemperatureInDegree(s32* out);
u8 hen7_72ReturnRadioTemperatureAsRawADC(u16* out);
void hen7_74SetRadioTemperatureInDegree(s32 v_Degree);
bool hen7_42BacklightStatus();
// While a download is in progress (the browser's, vp_Arg 1) the display light neither goes off nor
// dims. The browser installs its check at its start; with none installed no download runs.
typedef bool (*t_hen_DownloadCheck)(u8 vp_Arg);
void hen7_90InstallDownloadCheck(t_hen_DownloadCheck pp_Check);
// The display contrasts the main light switches on with (the phone settings write them; the
// power-on start sets the main one to 3), and the mark of a switch-off for a low battery (1) that
// the user interface reads.
extern u8 gv_MainContrastLevel, gv_MainUfbContrastLevel;
extern u8 gv_Lowbattery_off;
// Key-lock countdown (the frame-interrupt treatment compares the ticks).
extern u32 v_hen_KeyLockTimerStartTick;
extern u32 v_hen_KeyLockTimerExpireedTick;
extern u8 v_hen_KeyLockTimerStatus;
