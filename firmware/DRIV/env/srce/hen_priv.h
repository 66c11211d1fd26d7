// Internal declarations of the environment manager and the cyclic process.
#pragma once

#include "basictypes.h"

#include "dpcpmu.h"
#include "hen.h"
#include "hen_sys.h"
#include "heci.h"
#include "hi2c.h"

// ---- Pairs, tasks, processes -----------------------------------------------------
inline constexpr u8 HEN_TASK = 5;
inline constexpr u8 HEN_SEM = 46, HEN_PROC = PROCESS_ENV_NUMBER;
inline constexpr u8 CYC_SEM = 54, CYC_PROC = PROCESS_CYC_NUMBER;
inline constexpr u8 HEN_LCD_PRESENCE_SEM = 28;
inline constexpr u8 PROCESS_RR = 3, PROCESS_SAP = 20, PROCESS_ACC = 34, PROCESS_FMM = 35, PROCESS_SPP = 41,
                    PROCESS_SPN = 44, PROCESS_MIS = 19, PROCESS_MEA = 71, PROCESS_HBAT = 58, PROCESS_CLK = 33,
                    PROCESS_HACD = 11, PROCESS_MEL = 12, PROCESS_HAU = 13, PROCESS_MMI = 51, PROCESS_EDP = 55,
                    PROCESS_MAT = 61, PROCESS_TAT = 60, PROCESS_L1C = 0, PROCESS_HA2D = 8;

// ---- Timers (operation types) -------------------------------------------------------
inline constexpr u16 HEN_TIM_ONKEY_INHIBIT = 0x0A1E;
inline constexpr u16 HEN_TIM_DEFENSE_RECONF = 0x0A1F;
inline constexpr u16 HEN_TIM_IMMEDIATE_SWOFF = 0x0A20;
inline constexpr u16 HEN_TIM_TAT_GUARD = 0x0A21;
inline constexpr u16 HEN_TIM_RADIO_OFF = 0x0A22;
inline constexpr u16 HEN_TIM_FLUSH_GUARD = 0x0A24;
inline constexpr u16 HEN_TIM_ONKEY_GUARD = 0x0A25;
inline constexpr u16 HEN_TIM_UNPLUG_CUT = 0x0A2B;
inline constexpr u16 HEN_TIM_FORBID_ONKEY = 0x0A2D;
inline constexpr u16 HEN_TIM_AUTO_ANSWER = 0x0A2F;

inline constexpr u16 CYC_TIM_BACKLIGHT = 0x0916;
inline constexpr u16 CYC_TIM_BACKLIGHT_OFF = 0x090E;
inline constexpr u16 CYC_TIM_MAINLIGHT = 0x0926;
inline constexpr u16 CYC_TIM_MAINLIGHT_OFF = 0x091E;
inline constexpr u16 CYC_TIM_MAINLIGHT_ON_DELAY = 0x092E;
inline constexpr u16 CYC_TIM_INCALL = 0x0936;
inline constexpr u16 CYC_TIM_DIM = 0x093E;
inline constexpr u16 CYC_TIM_RADIO_TEMP = 0x0956;
inline constexpr u16 CYC_TIM_DEBUG = 0x095E;
inline constexpr u16 CYC_TIM_SLEEP_CALIB = 0x0966;

inline constexpr u32 HEN_TICKS_60S = 6501;

// Init types.
inline constexpr u8 HEN_INIT_ONKEY = 1, HEN_INIT_WAKEUP = 2, HEN_INIT_WATCHDOG = 3, HEN_INIT_CHARGER = 4,
                    HEN_INIT_OTHER = 6, HEN_INIT_ERROR = 15;

// Accessory bits.
inline constexpr u32 HEN_ACC_CHARGER = 0x01, HEN_ACC_HEADSET = 0x02, HEN_ACC_DATA = 0x04, HEN_ACC_CARKIT = 0x10,
                     HEN_ACC_JIG = 0x20, HEN_ACC_CHARGING_CLASS = 0x95, HEN_ACC_AUDIO_CLASS = 0x12,
                     HEN_ACC_VIBRATOR = 0x80000;

// ---- State of ENV ------------------------------------------------------------------
// The kind of the last start (HEN_INIT_*), and the charger's back-charging state set at it.
extern u8 v_env_InitType;
extern u8 v_hacd_BackchargingState;
extern u8 v_env_PhaseSwitchoff;
extern u8 v_env_OnkeyInhibition;
extern u8 v_hen_PowerOn_OffPlugged;
extern u8 v_hen_LcdPresent;
extern u8 v_hen_CRTPActivated;
extern u32 v_hen_AccessoryPlugged;
extern u8 v_hen_RemoteActivated;
extern u8 v_hen_NbComInProgress;
extern u8 v_hen_TestSleep, v_hen_TestDiming, v_hen_TestVib, v_hen_TestMel;
extern u8 v_hen_TestDisplayAsleep;  // 1 while the module test's sleep step holds the display asleep
extern u8 v_hen_LcdSleepState;      // 0 while the display is in standby
extern u8 v_hen_DefenseSaveMode;
extern u8 v_hen_NbDefenseInBuffer;
extern u8 v_hen_DBGNumberOfErrors;
extern u8 v_hen_DBGLastErrorIndex;
typedef struct st_hen_DefenseEntry {
  u32 v_Code;
  u8 v_Type;
} t_hen_DefenseEntry;
inline constexpr u8 HEN_DEFENSE_BUFFER = 5;
extern t_hen_DefenseEntry v_hen_DefenseBuffer[HEN_DEFENSE_BUFFER];
extern u8 v_hen_DebugTimer;

// ---- Helpers ------------------------------------------------------------------------
bool hen_IsOn();
void hen_SetMobileFlag(u8 v_Flag, bool v_Set);
// Sends a message with the given body from ENV (or another process) to a process.
void hen_Send(u8 v_From, u8 v_To, u16 v_Type, const void* p_Body, u16 v_Length);
void hen_SendByte(u8 v_From, u8 v_To, u16 v_Type, u8 v_Byte);
void hen_SendU32(u8 v_From, u8 v_To, u16 v_Type, u32 v_Value);
// A native u32 of a received body (0 when the message is too short).
u32 hen_BodyU32(t_RtkObject* pp_Obj, u16 v_Offset);
// A big-endian u32 of stored data (parameter blocks).
u32 hen_StoredU32(const u8* p);
// Parameter-store requests.
void hen_ReadBlockReq(u8 v_From, u16 v_Block);
void hen_SaveBlockReq(u8 v_From, u16 v_Block, const u8* p_Data, u8 v_Length);
void hen_StartTimer(u8 v_Process, u16 v_Type, u32 v_Count, u32 v_Precision);
void hen_StopTimer(u8 v_Process, u16 v_Type);
void hen_ForbidSleep(u32 v_Bits, bool v_Forbid);
u8 hen_ReadPmu(u8 v_Register);
void hen_WritePmu(u8 v_Register, u8 v_Value);
void hen_AckOnkey();
u32 hen_MsToTicks(u32 v_Ms);
u8 hen_MatAccessState();
// First word of a settings block, big-endian (0 when the block is not readable).
u32 hen_ReadBlockWord(u16 v_Block);
u8 hen_ReadBlockByte(u16 v_Block);
u8 hen_StateNumber(const t_OperationDescriptor* p_State);
// First word of an unexpected-event report: the operation type of a message,
// the timer identity of an expiry, or `vp_Other` for any other object.
u32 hen_UnexpectedEventCode(t_RtkObject* pp_Obj, u32 vp_Other);
const t_OperationDescriptor* hen_CurrentState();

// Start (hen1).
void hen1_25SendStartInd(u8 v_Cause);
void hen1_28InitPMUIntTreatment(u8 v_Cause);
void hen1_30PowerSavingDefaults(bool v_KeepStartBit);

// Accessories (hen2).
bool hen2_01PlugInMobile(u32 v_Bits);
bool hen2_02PlugOutMobile(u32 v_Bits);
void hen2_20InformSPPPlugin(u32 v_Bits);
void hen2_23InformSPPPlugout(u32 v_Bits);

// Switch-off (hen3).
void hen3_01EnvSwoffTim();
void hen3_10SendSPPSwitchOffInd(u8 v_Reason);
void hen3_21PartTestProgramInLine(u8 v_Step);
// The test tool's functions as the test-tool manager installed them (hen3_32InstallTestTool); each
// does nothing while none is installed.
void hen_TestToolConfiguration();
void hen_TestToolModeDisplay();
void hen_TestToolBackGroundLoop(u8 vp_A, u8 vp_B);
void hen_TestToolIdle();
void hen_TestToolAbortDisplayTest(u16 vp_Text);

// Errors (hen5).
void hen5_5ErrorCodeSaving();
void hen5_7SaveDefenses();
void hen5_113ErrorAccessories(u32 v_Bits, u8 v_PlugIn);

// Cyclic process (hen7).
void hen7_30MainlightFullOff();
// True while the browser's download runs (the check it installed; false with none).
bool hen7_91DownloadInProgress();

// ---- State-table entries (hen1..hen7) -------------------------------------------------
const t_OperationDescriptor* hen1_01InitOnReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen1_02InitErrorReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen1_04InitTATReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen1_05InitSSITTReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen1_07InitParamSettingsCnf(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen1_09SemMobiPrmInitAllExceptStgCnf(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen1_27AppServicesInit(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen1_13SemPrmReadBlockReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen1_11SemPrmReadBlockCnf(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen1_12SemHbatInitCnf(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen1_21Init_Start_OnPlugged(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen1_14TatParamCnf(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen1_15SemMobiPrmInitParam_MobileTAT(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen1_26EndSemMobiPrmInitParam_MobileTAT(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen1_17TatActivationInd(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen1_16SemL1CInitTATCnf(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen1_19SemMobiPrmInitParamCnf_MobileSSITT(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen2_03PlugInOnUnplugged(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen2_04PlugIn(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen2_05PlugOut(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen2_06PlugOutOnPlugged(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen2_07PlugOutMobileOffPlugged(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen2_08PlugInSwitchOff(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen2_071PlugOutMobileOffPlugged(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen2_10ChargeLevelInd(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen2_11WrongChargerInd(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen2_12BattExistInd(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen2_13NoChargerOffPlugged(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen2_14RemoteHeadsetInd(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen3_02EnvOnkeyTim(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen3_03LowVoltage(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen3_04OnkeyInd_MobileOn(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen3_05SemSwitchOffFMMReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen3_06PowerCut(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen3_14SwitchOffAuthorizedInTAT(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen3_20ModuleTestReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen3_24DelaySwitchOff(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen3_25ForbidOnkeyInd(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen3_27ModuleTestStep(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen4_02EnvComStartReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen4_03EnvComEndReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen4_04RadioOnReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen4_05RadioOffReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen4_06RadioOffTim(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen4_07SemEnvStartComTATReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen4_08KeylockInd(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen4_09DefenseReconfTim(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen4_10EnvAutoAnswer(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen4_11AutoHangOnRsp(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen4_12TatComStartReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen4_13TatComEndReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen5_109SemError(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_12SemMobiCycActiveBacklightReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_13BacklightTim(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_14DeactiveBacklightReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_15KeyBacklightReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_82SemMobiCycActiveMainlightReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_83MainlightOnDelayTim(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_84MainlightTim(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_85DimTim(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_86DeactiveMainlightReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_87ActiveMainDimmingReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_88LcdOnIncallReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_50StartRadioTemp(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_51StopRadioTemp(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_52RadioTempCnf(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_53RadioTempErr(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_54SwitchOffAvddss(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_20ReadPaIdentReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_21ReadBlockCnf(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_23DebugReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_24DebugErrorReq(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_25DebugTim(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_55EndSleepCalibration(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_61KeyLockExpired(t_RtkObject* pp_Obj);
const t_OperationDescriptor* hen7_99SemCycError(t_RtkObject* pp_Obj);

// ---- States ---------------------------------------------------------------------------
extern const t_OperationDescriptor s_env_Init[];
extern const t_OperationDescriptor s_env_MobileTAT[];
extern const t_OperationDescriptor s_env_MobileSSITT[];
extern const t_OperationDescriptor s_env_OnUnplugged[];
extern const t_OperationDescriptor s_env_OnPlugged[];
extern const t_OperationDescriptor s_env_OffPlugged[];
extern const t_OperationDescriptor s_env_Wake_Up[];
extern const t_OperationDescriptor s_env_Switch_Off[];
extern const t_OperationDescriptor s_env_CycProc[];
