// The sleep-forbid word every module votes in, the deep-sleep bookkeeping the
// drivers, layer 1 and the environment manager share with the background task,
// layer 1's allowance and the end of a calibration (dpw0sleep.h). The frame
// treatments the allowance switches between are the start-up's (they reach
// layer 1 and the DSP): it registers them with dpw0_4RegisterFrameTreatments.
#include "din2func.h"
#include "dpw0sleep.h"

u32 v_dpw_SleepBitField = 0;
u8 v_dpw_DSPSleep = 1;  // the DSP sleeps until layer 1 wakes it
u16 v_dpw_FrameInterruptInSleep = 0;
u16 v_dpw_AskedSleepTime = 0;
s16 v_dpw_SumDeltaFoi = 0;
u32 v_dpw_CumulDeltaFoi = 0;
u32 v_dpw_NbOfSample = 0;
u16 v_dpw_L1SleepTime = 0;
u8 v_dpw_StopSleepExit, v_dpw_StopDuringCali;
u32 v_dpw_NumberSleepEntries, v_dpw_NbCalibrationFailed;

namespace {
constexpr u16 DPW_FORBIDDEN = 0xFFFF;
constexpr u32 DPW_BIT_CALI_RUNNING = 1u << 1, DPW_BIT_CALI_NEEDED = 1u << 2;

// The start-up's frame treatments (none before it registers: the allowance is
// kept, the frame slot left as it is).
const t_dpw_FrameTreatments* p_dpw_FrameTreatments = nullptr;

void dpw0_InstallNormal() {
  if (p_dpw_FrameTreatments != nullptr && p_dpw_FrameTreatments->p_Normal != nullptr)
    din2_8ResetFrameIntTo(p_dpw_FrameTreatments->p_Normal());
}
}  // namespace

void dpw0_4RegisterFrameTreatments(const t_dpw_FrameTreatments* pp_Treatments) {
  p_dpw_FrameTreatments = pp_Treatments;
}

void dpw0_1SetSleepTime(u16 vp_AskedSleepTime) {
  if (vp_AskedSleepTime == 0) {
    if (v_dpw_AskedSleepTime != DPW_FORBIDDEN) {
      v_dpw_AskedSleepTime = DPW_FORBIDDEN;
      dpw0_InstallNormal();
    }
    return;
  }
  v_dpw_FrameInterruptInSleep = 1;
  if (vp_AskedSleepTime == 1) return;
  v_dpw_AskedSleepTime = static_cast<u16>(vp_AskedSleepTime - 1);
  v_dpw_L1SleepTime = static_cast<u16>(vp_AskedSleepTime - 1);
  if (p_dpw_FrameTreatments != nullptr && p_dpw_FrameTreatments->p_Sleeping != nullptr)
    din2_8ResetFrameIntTo(p_dpw_FrameTreatments->p_Sleeping);
}

void dpw0_20EndCalibration() {
  v_dpw_SleepBitField &= ~DPW_BIT_CALI_RUNNING;
  if (!(v_dpw_SumDeltaFoi > -160 && v_dpw_SumDeltaFoi < 160)) {
    v_dpw_SleepBitField |= DPW_BIT_CALI_NEEDED;
    ++v_dpw_NbCalibrationFailed;
  }
  v_dpw_StopDuringCali = 0;
}
