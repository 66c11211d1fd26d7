// Deep sleep: the background step of task 0, one sleep attempt bounded by the
// kernel timers, layer 1's allowance and the maximum, the wake-up and the
// catch-up of the kernel timers, layer 1's frame treatment while it allows
// sleep, and the calibration of the 32 kHz clock.
//
// On this board the sleep counters, the 32 kHz counter and the wake-up status
// are the sleep timer's registers (0xFFFF9300); the frame phase the DSP driver
// reads at 0xFFFF9602 decides the window in which no sleep may start. Any
// enabled interrupt ends a sleep; the processor then takes it with the level
// it had before the step, so the step does not raise the controller's level
// while the processor is stopped.
#include "basictypes.h"
#include "din1exce.h"
#include "din1frame.h"
#include "din2func.h"
#include "din3def.h"
#include "dinhw.h"
#include "dpw0sleep.h"
#include "dinserv.h"
#include "dsp.h"
#include "hen.h"
#include "hw.h"
#include "l1a.h"
#include "l1s.h"
#include "rtkgener.h"

namespace {
constexpr u32 DPW_SLEEP_COUNT_B = 0xFFFF9302, DPW_SLEEP_COUNT_A = 0xFFFF9306, DPW_CLOCK_32K = 0xFFFF930A,
              DPW_SLEEP_STATUS = 0xFFFF930E;
constexpr u32 DPW_POWER_MODE = 0xFFFF9502, DPW_FRAME_PHASE = 0xFFFF9602;
constexpr u16 DPW_CLOCK_STOP = 0x0400, DPW_FIRST_MODE = 0x0200;
constexpr u16 DPW_FRAME_SOURCE_BIT = 0x4000, DPW_UART0_SOURCES = 0x0700;
constexpr u16 DPW_WAKE_SOURCE_BIT = 0x8000;
constexpr u16 DPW_NO_L1_LIMIT = 0xFFFE, DPW_FORBIDDEN = 0xFFFF;
constexpr u32 DPW_BIT_FIRST_CALI = 1u << 0, DPW_BIT_CALI_RUNNING = 1u << 1, DPW_BIT_CALI_NEEDED = 1u << 2,
              DPW_BIT_CALI_CHECKED = 1u << 3, DPW_BIT_MELODY_DSP = 1u << 5;
constexpr u32 DPW_CALI_TIMER = 0x00090966;  // the cyclic process (9), operation 0x0966
constexpr u8 DPW_CYC_TASK = 5;
}  // namespace

u8 v_dpw_WakeUpInterrupt, v_dpw_ModePWSEntered, v_dpw_StopModeByMacro;
u16 v_dpw_SCounter, v_dpw_Number10sleep;
u32 v_dpw_QBC, v_dpw_QBCPSM, v_dpw_QBCWU;
u32 v_dpw_SleptTimeNew, v_dpw_SleepTimeRequestNew, v_dpw_WakedUpTimeNew, v_dpw_WakeUp, v_dpw_CumWakeUpL1,
    v_dpw_CumWakeUpOther, v_dpw_NbCalibrationNew, v_dpw_fncount;
u8 v_dpw_sleepflagcount;
u32 a_dpw_SleepBit[32];
s32 v_dpw_RadioTemp_Variation, v_dpw_PreviousRadioTemp;

// The frame treatment when layer 1 has none of its own: layer 1's while the
// handset is network-active or switching off, else the DSP hand-over alone.
static t_din_Handler dpw0_NormalFrameHandler() {
  return (s_env_MobileState.v_Flags & ENV_MOBILE_ON) ? l1s58_9TdmaInterrupt : DSP0_3Send;
}

namespace {
constexpr t_dpw_FrameTreatments s_dpw_FrameTreatments = {dpw0_NormalFrameHandler, dpw0_3L1SleepMode};
}  // namespace

void dpw0_6RegisterFrameTreatments() { dpw0_4RegisterFrameTreatments(&s_dpw_FrameTreatments); }

void dpw0_3L1SleepMode() {
  --v_dpw_AskedSleepTime;
  if (v_dpw_AskedSleepTime != 0 && v_dpw_AskedSleepTime < DPW_NO_L1_LIMIT) {
    ++v_dpw_FrameInterruptInSleep;
    ++v_dpw_SleepTimeRequestNew;
    DSP0_3Send();
    return;
  }
  const t_din_Handler p_Normal = dpw0_NormalFrameHandler();
  din2_8ResetFrameIntTo(p_Normal);
  v_dpw_AskedSleepTime = DPW_FORBIDDEN;
  if (p_Normal == l1s58_9TdmaInterrupt) l1s58_9TdmaInterrupt();
  ++v_dpw_WakedUpTimeNew;
}

void dpw0_12WakeUpTreatment() {
  v_dpw_WakeUpInterrupt = 1;
  v_dpw_SCounter = hw_read16(v_dpw_ModePWSEntered ? DPW_SLEEP_COUNT_A : DPW_SLEEP_COUNT_B);
  v_dpw_QBCWU = hw_read16(DPW_CLOCK_32K);
}

void dpw0_13WakeUp() {
  const u16 R = v_dpw_SCounter;
  const u16 v_Programmed = v_dpw_ProgrammedSleepTime;
  if (R >= v_Programmed) {  // nothing slept: the DSP is awake again
    v_dpw_DSPSleep = 1;
    return;
  }
  v_dpw_StopSleepExit = 1;
  DSP7_0InitAll(2);
  v_dpw_DSPSleep = 2;
  const u16 S = static_cast<u16>(v_Programmed - R);
  v_dpw_SleptTimeNew += S;
  v_dpw_FrameInterruptInSleep = static_cast<u16>(v_dpw_FrameInterruptInSleep + S);
  if (R != 0 && !v_dpw_StopModeByMacro && !v_dpw_StopDuringCali) ++v_dpw_WakeUp;
  dpw0_31AdvanceTimersAfterSleep(S);
  if (v_dpw_AskedSleepTime >= DPW_NO_L1_LIMIT) return;  // no layer-1 allowance running
  if (v_dpw_AskedSleepTime > S + 1) {
    v_dpw_AskedSleepTime = static_cast<u16>(v_dpw_AskedSleepTime - S);
    ++v_dpw_CumWakeUpOther;
  } else {
    v_dpw_AskedSleepTime = DPW_FORBIDDEN;
    ++v_dpw_CumWakeUpL1;
    din2_8ResetFrameIntTo(dpw0_NormalFrameHandler());
  }
}

// Stops the processor until an interrupt (the sleep timer ends a programmed sleep so).
void dpw2_0SetSleepMode() {
  hw_write16(DPW_POWER_MODE, static_cast<u16>(hw_read16(DPW_POWER_MODE) | DPW_CLOCK_STOP));
  hw_wait_for_interrupt();
}

// One attempt; returns whether the processor was stopped (else the caller idles).
static bool dpw0_2Attempt() {
  v_dpw_WakeUpInterrupt = 0;
  const u16 v_Programmed = dpw0_30ProgrammedSleepTime();
  if (v_Programmed <= 1) return false;
  u32 v_Saved = mc_rtk_save_disable_all_int();
  const u16 v_Ier = hw_read16(DIN_INTC_IER + 2);
  const u16 v_Phase = hw_read16(DPW_FRAME_PHASE);
  if (v_Phase >= 1828 && v_Phase < 2200) {  // the DSP cannot be put to sleep in this window
    mc_rtk_restore_all_int(v_Saved);
    return false;
  }
  hw_write16(DIN_INTC_IER + 2, static_cast<u16>((v_Ier & ~DPW_UART0_SOURCES) | DPW_WAKE_SOURCE_BIT));
  v_dpw_DSPSleep = 0;
  DSP4_2SleepDSP();
  const bool v_SecondMode = v_dpw_StopModeByMacro || v_dpw_StopDuringCali;
  v_dpw_ModePWSEntered = v_SecondMode ? 0 : 1;
  hw_write16(v_SecondMode ? DPW_SLEEP_COUNT_B : DPW_SLEEP_COUNT_A, v_Programmed);
  u16 v_Mode = hw_read16(DPW_POWER_MODE);
  if (!v_SecondMode) v_Mode = static_cast<u16>(v_Mode | DPW_FIRST_MODE);
  hw_write16(DPW_POWER_MODE, v_Mode);
  v_dpw_QBCPSM = hw_read16(DPW_CLOCK_32K);
  bool v_Slept = false;
  if ((hw_read16(DIN_INTC_PIR_LOW) & v_Ier) != 0) {
    DSP0_3Send();  // an interrupt is already pending: the sleep is abandoned
    v_dpw_DSPSleep = 1;
  } else {
    ++v_dpw_NumberSleepEntries;
    mc_rtk_restore_all_int(v_Saved);
    dpw2_0SetSleepMode();  // the wake-up interrupt and any other run here
    v_Saved = mc_rtk_save_disable_all_int();
    // The wake-up interrupt may still be on its way behind another one.
    if (!v_dpw_WakeUpInterrupt && (hw_read16(DPW_SLEEP_STATUS) & 0x6) != 0) dpw0_12WakeUpTreatment();
    if (v_dpw_WakeUpInterrupt)
      dpw0_13WakeUp();
    else
      DSP0_3Send();
    v_Slept = true;
  }
  hw_write16(DPW_POWER_MODE, static_cast<u16>(hw_read16(DPW_POWER_MODE) & ~DPW_FIRST_MODE));
  hw_write16(DIN_INTC_IER + 2, static_cast<u16>(hw_read16(DIN_INTC_IER + 2) | (v_Ier & DPW_UART0_SOURCES)));
  hw_write16(DPW_SLEEP_COUNT_A, 0);
  hw_write16(DPW_SLEEP_COUNT_B, 0);
  mc_rtk_restore_all_int(v_Saved);
  return v_Slept;
}

void dpw0_2PutMobileInSleepMode() {
  if (!dpw0_2Attempt()) hw_wait_for_interrupt();
}

// ---- Calibration of the 32 kHz clock -------------------------------------------------------

void dpw0_11DoCalibration() {
  ++v_dpw_NbCalibrationNew;
  v_dpw_SumDeltaFoi = 0;
  v_dpw_RadioTemp_Variation = 0;
  v_dpw_SleepBitField = (v_dpw_SleepBitField | DPW_BIT_CALI_RUNNING) & ~DPW_BIT_CALI_NEEDED;
  DSP4_1ConfigTBUC(1, 1);
  v_dpw_StopDuringCali = 1;
  RtkStartTimer(DPW_CALI_TIMER, DPW_CYC_TASK, 412, RTK_TIMER_ONE_SHOT, 141);
}

void dpw0_10StartCaliIfNeeded() {
  v_dpw_SleepBitField &= ~DPW_BIT_CALI_CHECKED;
  if (!(v_l1a_Mode == 2 || v_l1a_Mode == 5) || v_dpw_AskedSleepTime == DPW_FORBIDDEN ||
      (v_dpw_SleepBitField & DPW_BIT_MELODY_DSP))
    return;
  if (v_dpw_SleepBitField & DPW_BIT_FIRST_CALI) {
    if (v_l1s_FoiStabilized == 1) {
      v_dpw_SleepBitField = (v_dpw_SleepBitField & ~DPW_BIT_FIRST_CALI) | DPW_BIT_CALI_CHECKED;
      dpw0_11DoCalibration();
    }
    return;
  }
  s32 v_Temp = 0;
  u32 v_Change = 3'000'000;
  if (hen7_71ReturnRadioTemperatureInDegree(&v_Temp) == 0) {
    const s32 d = v_Temp - v_dpw_PreviousRadioTemp;
    v_dpw_RadioTemp_Variation += d < 0 ? -d : d;
    v_dpw_PreviousRadioTemp = v_Temp;
    v_Change = static_cast<u32>(v_dpw_RadioTemp_Variation);
  }
  if (!dpw0_33CalibrationNeeded(v_dpw_SumDeltaFoi, v_Change, v_dpw_SleepBitField)) {
    v_dpw_SleepBitField |= DPW_BIT_CALI_CHECKED;
    return;
  }
  v_dpw_SleepBitField |= DPW_BIT_CALI_NEEDED;
  if (v_l1s_FoiStabilized == 1) {
    v_dpw_SleepBitField |= DPW_BIT_CALI_CHECKED;
    dpw0_11DoCalibration();
  }
}

// ---- The background step ---------------------------------------------------------------------

void dpw0_0BackgroundLoop() {
  const t_dpw_SleepDecision v_Decision = dpw0_32SleepDecision(v_dpw_SleepBitField);
  if (v_Decision == DPW_STEP_STOPPED) {
    hw_wait_for_interrupt();
    return;
  }
  u32 v_Saved = mc_rtk_save_disable_int();
  dpw0_10StartCaliIfNeeded();
  mc_rtk_restore_int(v_Saved);
  RtkEnterRegion();
  if (v_dpw_sleepflagcount) {
    for (u8 i = 0; i < 32; ++i)
      if (v_dpw_SleepBitField & (1u << i)) ++a_dpw_SleepBit[i];
    ++v_dpw_fncount;
  }
  bool v_Slept = false;
  const t_dpw_SleepDecision v_Now = dpw0_32SleepDecision(v_dpw_SleepBitField);
  if (v_Now == DPW_IDLE_ONLY || v_Now == DPW_DEEP_SLEEP_ALLOWED) {
    if (hw_read16(DIN_INTC_IER + 2) & DPW_FRAME_SOURCE_BIT) {
      if (!(s_env_MobileState.v_Flags & ENV_MOBILE_ON)) v_dpw_AskedSleepTime = DPW_NO_L1_LIMIT;
      const bool v_Mode25 = v_l1a_Mode == 2 || v_l1a_Mode == 5;
      const bool v_Attempt = v_Now == DPW_DEEP_SLEEP_ALLOWED && v_dpw_DSPSleep == 1 &&
                             v_dpw_AskedSleepTime != DPW_FORBIDDEN && v_dpw_AskedSleepTime >= 2 &&
                             ((v_dpw_SleepBitField & DPW_BIT_CALI_CHECKED) ? v_Mode25 : !v_Mode25) && v_l1a_Mode != 1;
      if (v_Attempt) {
        v_dpw_QBC = hw_read16(DPW_FRAME_PHASE);
        if (v_dpw_QBC < 17'400) v_Slept = dpw0_2Attempt();
      }
    }
  }
  // Otherwise the processor waits for the next interrupt (a busy wait costs the
  // same simulated time).
  if (!v_Slept) hw_wait_for_interrupt();
  RtkLeaveRegion();
}
