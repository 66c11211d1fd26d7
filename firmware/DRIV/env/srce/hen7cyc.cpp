// Cyclic process CYC: backlight, main light phases, key lock, radio
// temperature, power-amplifier identity and debug statistics.
#include "basictypes.h"
#include "dinhw.h"
#include "dpw0sleep.h"
#include "hen_priv.h"

#include <cstring>

u16 v_hen_BacklightActiveTime;
u16 v_hen_BacklightLoop;
// Both main light times are in milliseconds and outlive the request that set them:
// hen7_84MainlightTim reads the dim time when the active phase ends.
u32 v_hen_MainlightActiveTime;
u32 v_hen_MainlightDimTime;
u16 v_hen_MainlightLoop;
// 1 while the display is awake, 0 once hen7_30MainlightFullOff has put it in standby. It starts at
// 1, so the first full switch-off does enter standby.
u8 v_hen_LcdSleepState = 1;
// 1 while the key lock time runs, 2 after it was stopped, 0 initially and after expiry.
u8 v_hen_KeyLockTimerStatus;
u32 v_hen_KeyLockTimerStartTick;
u32 v_hen_KeyLockTimerStoppedTick;
u32 v_hen_KeyLockTimerExpireedTick;
// Temperatures are in millionths of a degree, so 25 degrees is 25000000.
s32 v_hen_OldTempInDegree;
s32 v_hen_NewTempInDegree;
s32 v_hen_TemperatureRawADCValue;
u8 v_hen_FirstRadioTempMeasurementInDegreeDone;
u8 v_hen_FirstRadioTempMeasurementInRawADCDone;
u8 v_hen_DebugTimer = 15;
// The display contrasts the main light switches on with (hen.h): 0 until the power-on start or the
// phone settings set them.
u8 gv_MainContrastLevel = 0, gv_MainUfbContrastLevel = 0;

// The browser's download check (hen.h): none until the browser installs it, and then no download.
static t_hen_DownloadCheck p_hen_DownloadCheck;
void hen7_90InstallDownloadCheck(t_hen_DownloadCheck pp_Check) { p_hen_DownloadCheck = pp_Check; }
bool hen7_91DownloadInProgress() { return p_hen_DownloadCheck != nullptr && p_hen_DownloadCheck(1); }
u8 v_hen_GSMstringALLUDay, v_hen_GSMstringALLUHour, v_hen_GSMstringALLUMin;
u8 v_hen_GSMstringALLUInitDay DIN_PROTECTED_RAM;
u8 v_hen_GSMstringALLUInitHour DIN_PROTECTED_RAM;
u8 v_hen_GSMstringALLUInitMin DIN_PROTECTED_RAM;

// As a time this means no end. It has to be tested before hen_MsToTicks, which would turn it into
// a finite count of 465326901 ticks.
static constexpr u32 HEN_FOREVER = 0xFFFFFFFF;
static constexpr u16 HEN_BLOCK_PA_IDENT = 0x0701;
static constexpr u16 HEN_BLOCK_DEBUG = 0x0E13;

// One tick is two GSM frames of 4.615 ms. For 5000 ms the division gives 1083 frames, halved to
// 541, plus 1 makes 542 ticks. The added 1 means that 0 ms still gives a timer of one tick, and
// the 64-bit product keeps long times from overflowing.
u32 hen_MsToTicks(u32 v_Ms) { return static_cast<u32>((static_cast<u64>(v_Ms) * 1000 / 4615) / 2 + 1); }

static const u8* hen7_0Body(t_RtkObject* pp_Obj) { return reinterpret_cast<const u8*>(mc_rtk_Message(pp_Obj) + 1); }

// ---- Lights -----------------------------------------------------------------------------

static void hen7_2KeyLight(bool v_On) {
  // Read, change and write back, so that the other bits of the register keep their values.
  u16 v_Port = hw_read16(DIN_POWER_MODE);
  hw_write16(DIN_POWER_MODE,
             static_cast<u16>(v_On ? (v_Port | DIN_POWER_MODE_KEYLIGHT) : (v_Port & ~DIN_POWER_MODE_KEYLIGHT)));
  if (v_On)
    dpc_53KeyBacklightOn(CYC_SEM, CYC_PROC);
  else
    dpc_54KeyBacklightOff(CYC_SEM, CYC_PROC);
}

void hen7_10SwitchOnBacklight() {
  hen_Trace2("hen7_10SwitchOnBacklight", 0, 0);
  dpc_42BacklightOn();
}

void hen7_11SwitchOffBacklight() {
  hen_Trace2("hen7_11SwitchOffBacklight", 0, 0);
  dpc_43BacklightOff();
}

bool hen7_42BacklightStatus() { return true; }

// CYC gets this as a message to itself, so the supply is switched off later in
// hen7_54SwitchOffAvddss and not in the caller's context.
void hen7_08SwitchOffAVDDSS() { hen_Send(CYC_PROC, CYC_PROC, HARI_CYC_SWITCH_OFF_AVDDSS_REQ, nullptr, 0); }

static void hen7_40KeyLockStart(u32 v_Count) {
  // Interrupts stay masked until status and ticks agree, so that no interrupt sees the new status
  // with the old expiry.
  u32 v_Saved = mc_rtk_save_disable_int();
  v_hen_KeyLockTimerStatus = 1;
  v_hen_KeyLockTimerStartTick = v_Rtk_TickCounter;
  v_hen_KeyLockTimerExpireedTick = v_hen_KeyLockTimerStartTick + v_Count;
  mc_rtk_restore_int(v_Saved);
}

// The start and expiry ticks keep their last values; only the status and the stop tick change.
static void hen7_41KeyLockStop() {
  u32 v_Saved = mc_rtk_save_disable_int();
  v_hen_KeyLockTimerStatus = 2;
  v_hen_KeyLockTimerStoppedTick = v_Rtk_TickCounter;
  mc_rtk_restore_int(v_Saved);
}

const t_OperationDescriptor* hen7_61KeyLockExpired(t_RtkObject*) {
  hen_SendByte(CYC_PROC, PROCESS_MMI, MOBI_CYC_MAINLIGHT_STATUS_IND, 0);
  v_hen_KeyLockTimerStatus = 0;
  return nullptr;
}

const t_OperationDescriptor* hen7_12SemMobiCycActiveBacklightReq(t_RtkObject* pp_Obj) {
  u32 v_Time = hen_BodyU32(pp_Obj, 0);
  // The field keeps 16 bits, so the longest backlight time is 65535 ms.
  v_hen_BacklightActiveTime = static_cast<u16>(v_Time);
  hen_Trace2("hen7_12SemMobiCycActiveBacklightReq___ActTime = [%d]", v_hen_BacklightActiveTime, 0);
  hen_StopTimer(CYC_PROC, CYC_TIM_BACKLIGHT);
  if (v_hen_BacklightActiveTime != 0) hen7_10SwitchOnBacklight();
  // The timer is started even for time 0: the light is not switched on, and one tick later
  // hen7_13BacklightTim switches it off, unless a download is running.
  hen_StartTimer(CYC_PROC, CYC_TIM_BACKLIGHT, hen_MsToTicks(v_hen_BacklightActiveTime), 1);
  return nullptr;
}

const t_OperationDescriptor* hen7_13BacklightTim(t_RtkObject*) {
  if (!hen7_91DownloadInProgress()) hen7_11SwitchOffBacklight();
  return nullptr;
}

const t_OperationDescriptor* hen7_14DeactiveBacklightReq(t_RtkObject*) {
  hen7_11SwitchOffBacklight();
  v_hen_BacklightLoop = 0;
  hen_StopTimer(CYC_PROC, CYC_TIM_BACKLIGHT);
  return nullptr;
}

const t_OperationDescriptor* hen7_15KeyBacklightReq(t_RtkObject* pp_Obj) {
  bool v_On = hen7_0Body(pp_Obj)[0] != 0;
  // A low battery blocks only switching on. The request is then dropped without an answer, while
  // switching off is carried out in any case.
  if (v_On && !hen7_73GetLowBattLevelState())
    hen7_2KeyLight(true);
  else if (!v_On)
    hen7_2KeyLight(false);
  return nullptr;
}

void hen7_30MainlightFullOff() {
  dpc_62MainlightFullOff(CYC_SEM, CYC_PROC);
  hen7_2KeyLight(false);
  // The guard makes repeated switch-offs enter standby once. hen7_82SemMobiCycActiveMainlightReq
  // relies on the 0 to know that the panel needs waking.
  if (v_hen_LcdSleepState == 1) {
    lcd_StandbyModeEnter();
    v_hen_LcdSleepState = 0;
  }
}

// The light passes through on-delay, active phase, dimming and full off, each step started by a
// timer. With 10000 ms active and 5000 ms dim, the phases last 1084 and 542 ticks, and the key
// lock runs for 15000 ms, or 1626 ticks.
const t_OperationDescriptor* hen7_82SemMobiCycActiveMainlightReq(t_RtkObject* pp_Obj) {
  v_hen_MainlightActiveTime = hen_BodyU32(pp_Obj, 0);
  v_hen_MainlightDimTime = hen_BodyU32(pp_Obj, 4);
  bool v_Charger = (s_env_MobileState.v_Flags & ENV_PLUGGED) != 0;
  hen_Trace4("hen7_82SemMobiCycActiveMainlightReq___ActTime = [%d], DimTime = [%d], LowBat = [%d], Charger = [%d]",
             v_hen_MainlightActiveTime, v_hen_MainlightDimTime, v_hen_LowBat_LcdControl, v_Charger);
  // With active time 0 the on-delay timer is not started, and the active phase ends after one
  // tick. A connected charger lifts this limit.
  if (hen7_73GetLowBattLevelState() && !v_Charger) v_hen_MainlightActiveTime = 0;
  // Without a dim time hen7_84MainlightTim skips dimming and lets the full switch-off follow after
  // one tick.
  if (!hen_IsOn()) v_hen_MainlightDimTime = 0;
  hen_StopTimer(CYC_PROC, CYC_TIM_MAINLIGHT);
  hen_StopTimer(CYC_PROC, CYC_TIM_DIM);
  if (v_hen_LcdSleepState == 0) {
    lcd_StandbyWakeUp();
    v_hen_LcdSleepState = 1;
  }
  // The light itself is switched on in hen7_83MainlightOnDelayTim two ticks later, after the panel
  // has been woken above.
  if (v_hen_MainlightActiveTime != 0) hen_StartTimer(CYC_PROC, CYC_TIM_MAINLIGHT_ON_DELAY, 2, 1);
  if (v_hen_MainlightActiveTime != HEN_FOREVER)
    hen_StartTimer(CYC_PROC, CYC_TIM_MAINLIGHT, hen_MsToTicks(v_hen_MainlightActiveTime), 1);
  // If either phase has no end, there is no expiry to compute, so the key lock time is stopped
  // instead.
  if (v_hen_MainlightActiveTime == HEN_FOREVER || v_hen_MainlightDimTime == HEN_FOREVER)
    hen7_41KeyLockStop();
  else
    hen7_40KeyLockStart(hen_MsToTicks(v_hen_MainlightActiveTime + v_hen_MainlightDimTime));
  return nullptr;
}

const t_OperationDescriptor* hen7_83MainlightOnDelayTim(t_RtkObject*) {
  dpc_60MainlightOn(gv_MainContrastLevel, CYC_SEM, CYC_PROC);
  lcd_Cont_Control(gv_MainUfbContrastLevel);
  hen7_2KeyLight(true);
  return nullptr;
}

// End of the active phase (also the end of the in-call period): dim.
const t_OperationDescriptor* hen7_84MainlightTim(t_RtkObject*) {
  hen_Trace2("hen7_84 mainlight end, download (%d)", hen7_91DownloadInProgress(), 0);
  if (v_hen_MainlightDimTime != 0) dpc_61MainlightOff(CYC_SEM, CYC_PROC);
  hen7_2KeyLight(false);
  if (v_hen_MainlightDimTime != HEN_FOREVER) {
    // With bit 0 of the key lock indication set, the dim phase is fixed at 542 ticks, which is 5
    // seconds, whatever time was requested.
    u32 v_Ticks = (v_hen_KeypadLockInd & 0x01) ? 542 : hen_MsToTicks(v_hen_MainlightDimTime);
    hen_StartTimer(CYC_PROC, CYC_TIM_DIM, v_Ticks, 1);
  }
  return nullptr;
}

const t_OperationDescriptor* hen7_85DimTim(t_RtkObject*) {
  hen7_30MainlightFullOff();
  return nullptr;
}

const t_OperationDescriptor* hen7_86DeactiveMainlightReq(t_RtkObject*) {
  hen7_30MainlightFullOff();
  v_hen_MainlightLoop = 0;
  // A phase timer left running would call hen7_84MainlightTim after the switch-off and could dim
  // the light again.
  hen_StopTimer(CYC_PROC, CYC_TIM_MAINLIGHT);
  hen_StopTimer(CYC_PROC, CYC_TIM_DIM);
  return nullptr;
}

const t_OperationDescriptor* hen7_87ActiveMainDimmingReq(t_RtkObject* pp_Obj) {
  u32 v_Ticks = hen_MsToTicks(hen_BodyU32(pp_Obj, 0));
  // In this case only the final switch-off is scheduled; the light and the active phase timer are
  // left alone.
  if (Flip_On_Off_Flag && v_din_LcdlightOn != 1) {
    hen_StartTimer(CYC_PROC, CYC_TIM_DIM, v_Ticks, 1);
    return nullptr;
  }
  if (v_dsc0_LcdCtrlStateMain == 1) dsc0_LcdCtrlReq(2, 0);
  dpc_61MainlightOff(CYC_SEM, CYC_PROC);
  hen7_2KeyLight(false);
  // During a download no dim timer is started here, so this request does not lead on to the full
  // switch-off.
  if (!hen7_91DownloadInProgress()) hen_StartTimer(CYC_PROC, CYC_TIM_DIM, v_Ticks, 1);
  v_hen_MainlightLoop = 0;
  hen_StopTimer(CYC_PROC, CYC_TIM_MAINLIGHT);
  hen_StopTimer(CYC_PROC, CYC_TIM_MAINLIGHT_OFF);
  return nullptr;
}

const t_OperationDescriptor* hen7_88LcdOnIncallReq(t_RtkObject* pp_Obj) {
  u8 v_Type = hen7_0Body(pp_Obj)[0];
  if (v_Type == 0) {
    // Types 1 to 3 switch off as well but add a timer of 1084 ticks, about 10 seconds. Type 4 only
    // stops that timer, and higher values do nothing.
    hen7_30MainlightFullOff();
  } else if (v_Type <= 3) {
    hen7_30MainlightFullOff();
    hen_StartTimer(CYC_PROC, CYC_TIM_INCALL, 1084, 1);
  } else if (v_Type == 4) {
    hen_StopTimer(CYC_PROC, CYC_TIM_INCALL);
  }
  return nullptr;
}

// ---- Radio temperature --------------------------------------------------------------------

const t_OperationDescriptor* hen7_50StartRadioTemp(t_RtkObject*) {
  // Channel 2 (radio temperature), request 1, from this process, converted, mode 0.
  t_ha2d_ReadReq s_Req{};
  s_Req.v_Channel = HA2D_CH_TEMPERATURE;
  s_Req.v_RequestId = 1;
  s_Req.v_Requester = CYC_PROC;
  s_Req.v_Conversion = 1;
  s_Req.v_Mode = 0;
  // hen_Send copies the record, so it may live on the stack.
  hen_Send(CYC_PROC, PROCESS_HA2D, MOBI_HA2D_READ_REQ, reinterpret_cast<const u8*>(&s_Req), HA2D_READ_REQ_LENGTH);
  // 3251 ticks are 30 seconds and the precision of 109 is one second. The timer is set again on
  // each run, so the cycle goes on after a failed reading until hen7_51StopRadioTemp.
  hen_StartTimer(CYC_PROC, CYC_TIM_RADIO_TEMP, 3251, 109);
  return nullptr;
}

const t_OperationDescriptor* hen7_51StopRadioTemp(t_RtkObject*) {
  hen_StopTimer(CYC_PROC, CYC_TIM_RADIO_TEMP);
  return nullptr;
}

const t_OperationDescriptor* hen7_52RadioTempCnf(t_RtkObject* pp_Obj) {
  // Body (t_ha2d_ReadCnf): channel, the converted value in millionths of a degree, request id, mode.
  s32 v_Degree = static_cast<s32>(hen_BodyU32(pp_Obj, offsetof(t_ha2d_ReadCnf, v_Value)));
  v_rf_RadioTemperature = v_Degree;
  // The previous value has to be moved before the new one overwrites it.
  v_hen_OldTempInDegree = v_hen_NewTempInDegree;
  v_hen_NewTempInDegree = v_Degree;
  v_hen_FirstRadioTempMeasurementInDegreeDone = 1;
  v_hen_FirstRadioTempMeasurementInRawADCDone = 1;
  // The delta is read once, so that the sign test and the sum use the same value. Magnitudes are
  // summed, so -3 and 5 add up to 8 over two samples.
  s16 v_Delta = v_dpw_SumDeltaFoi;
  v_dpw_CumulDeltaFoi += static_cast<u32>(v_Delta < 0 ? -v_Delta : v_Delta);
  ++v_dpw_NbOfSample;
  return nullptr;
}

const t_OperationDescriptor* hen7_53RadioTempErr(t_RtkObject* pp_Obj) {
  // Body (t_ha2d_ReadErr): channel, cause, request id.
  u32 v_Status = hen_BodyU32(pp_Obj, offsetof(t_ha2d_ReadErr, v_Cause));
  // The cause is folded into the last digit of the defense code: 0xFFFFFFFF gives 0x3C074C01, 3
  // gives 0x3C074C02, and a cause such as 7 gives 0x3C074C03.
  u32 n = v_Status == 0xFFFFFFFF ? 1 : v_Status == 0 ? 0 : v_Status == 3 ? 2 : 3;
  din3_0GeneralDefense(DIN_NON_BLOCKING, 0x3C074C00 | n);
  return nullptr;
}

u8 hen7_71ReturnRadioTemperatureInDegree(s32* out) {
  // Until a first value exists, 1 is returned and the output is left untouched, so callers have to
  // check the result before using it.
  if (!v_hen_FirstRadioTempMeasurementInDegreeDone) return 1;
  *out = v_hen_NewTempInDegree;
  return 0;
}

u8 hen7_72ReturnRadioTemperatureAsRawADC(u16* out) {
  if (!v_hen_FirstRadioTempMeasurementInRawADCDone) return 1;
  *out = static_cast<u16>(v_hen_TemperatureRawADCValue);
  return 0;
}

// The value counts as a first measurement, so readers get it at once; the next confirmation
// replaces it.
void hen7_74SetRadioTemperatureInDegree(s32 v_Degree) {
  v_hen_NewTempInDegree = v_Degree;
  v_hen_FirstRadioTempMeasurementInDegreeDone = 1;
}

// ---- Analog supply, PA identity, debug statistics ---------------------------------------------

const t_OperationDescriptor* hen7_54SwitchOffAvddss(t_RtkObject*) {
  dpc_3AVDDSSOFF(CYC_PROC, CYC_SEM, 0x10);
  return nullptr;
}

// The sleep-clock calibration the power manager started in this task has run its time:
// the power manager decides whether it holds.
const t_OperationDescriptor* hen7_55EndSleepCalibration(t_RtkObject*) {
  dpw0_20EndCalibration();
  return nullptr;
}

const t_OperationDescriptor* hen7_20ReadPaIdentReq(t_RtkObject*) {
  // The confirmation is made here from the RAM image, without asking the store.
  t_fmm_ReadBlockNameCnf* p_Cnf = static_cast<t_fmm_ReadBlockNameCnf*>(RtkGetMemory(sizeof(t_fmm_ReadBlockNameCnf)));
  // Without memory nothing is sent, and CYC_READ_PA_IDENT_CNF for ENV does not follow either.
  if (p_Cnf == nullptr) return nullptr;
  p_Cnf->v_BlockName = HEN_BLOCK_PA_IDENT;
  u32 v_Word = hen_ReadBlockWord(HEN_BLOCK_PA_IDENT);
  // The bytes go out highest first, as hen_StoredU32 reads them in hen7_21ReadBlockCnf. A word of
  // 1 becomes 0, 0, 0, 1.
  for (int i = 0; i < 4; ++i) p_Cnf->a_Data[i] = static_cast<u8>(v_Word >> (24 - 8 * i));
  Rtk05_2SendMsgToProcess(mc_rtk_Identity(CYC_PROC), mc_rtk_Identity(CYC_PROC), MOBI_FMM_READ_BLOCKNAME_CNF,
                          &p_Cnf->s_MsgHeader);
  return nullptr;
}

static void hen7_22SaveDebugBlock() {
  // The six named bytes lead the block, and the remaining 34 are zero.
  u8 a_Data[40] = {v_hen_GSMstringALLUDay,     v_hen_GSMstringALLUHour,     v_hen_GSMstringALLUMin,
                   v_hen_GSMstringALLUInitDay, v_hen_GSMstringALLUInitHour, v_hen_GSMstringALLUInitMin};
  hen_SaveBlockReq(CYC_PROC, HEN_BLOCK_DEBUG, a_Data, sizeof(a_Data));
}

const t_OperationDescriptor* hen7_21ReadBlockCnf(t_RtkObject* pp_Obj) {
  const t_fmm_ReadBlockNameCnf* p_Cnf = reinterpret_cast<const t_fmm_ReadBlockNameCnf*>(mc_rtk_Message(pp_Obj));
  if (p_Cnf->v_BlockName == HEN_BLOCK_PA_IDENT) {
    if (hen_StoredU32(p_Cnf->a_Data) & 1) {
      v_hen_PA_TypeSource2 = 1;
      din3_0GeneralDefense(DIN_NON_BLOCKING, 0x3C071B01);
    } else {
      v_hen_PA_TypeSource2 = 0;
      // Type 0 is not recorded while TAT is in progress, whereas type 1 is recorded in any mode.
      if (!(s_din_InitStatus & DIN_TAT_IN_PROGRESS)) din3_0GeneralDefense(DIN_NON_BLOCKING, 0x3C071B00);
    }
    // ENV is told only after v_hen_PA_TypeSource2 is set, so its handlers can rely on it.
    hen_Send(CYC_PROC, HEN_PROC, CYC_READ_PA_IDENT_CNF, nullptr, 0);
    return nullptr;
  }
  // Debug block: start of a new statistics period.
  v_hen_DebugTimer = 15;
  hen7_22SaveDebugBlock();
  // With 15 this gives 97201 ticks, about 15 minutes, since 12960 frames last about a minute.
  hen_StartTimer(CYC_PROC, CYC_TIM_DEBUG, (12960u * v_hen_DebugTimer) / 2 + 1, 542);
  return nullptr;
}

const t_OperationDescriptor* hen7_23DebugReq(t_RtkObject*) {
  hen_ReadBlockReq(CYC_PROC, HEN_BLOCK_DEBUG);
  return nullptr;
}

const t_OperationDescriptor* hen7_24DebugErrorReq(t_RtkObject*) {
  v_hen_DebugTimer = 15;
  hen7_22SaveDebugBlock();
  return nullptr;
}

const t_OperationDescriptor* hen7_25DebugTim(t_RtkObject*) {
  hen7_22SaveDebugBlock();
  hen_StartTimer(CYC_PROC, CYC_TIM_DEBUG, (12960u * v_hen_DebugTimer) / 2 + 1, v_hen_DebugTimer == 1 ? 11 : 542);
  return nullptr;
}

// Two codes are recorded for one event: the first is built from the event itself, the second is
// fixed.
const t_OperationDescriptor* hen7_99SemCycError(t_RtkObject* pp_Obj) {
  const u32 v_First = hen_UnexpectedEventCode(pp_Obj, 0x3C077000);
  din3_0GeneralDefense(DIN_NON_BLOCKING, v_First);
  din3_0GeneralDefense(DIN_NON_BLOCKING, 0x3C076D01);
  return nullptr;
}
