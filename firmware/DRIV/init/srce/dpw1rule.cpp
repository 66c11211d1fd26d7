// Deep-sleep decision rules: the forbid masks, layer 1's allowance, the three
// bounds of a sleep, the frame-to-tick catch-up and the calibration need.
#include "basictypes.h"
#include <algorithm>
#include <cstdlib>

#include "din1frame.h"
#include "dpw0sleep.h"
#include "rtkgener.h"

u16 v_dpw_MaxSleepDuration = 2000;  // about 9.2 s of frames
u16 v_dpw_ProgrammedSleepTime = 0;

namespace {
constexpr u32 DPW_CALI_MUST_BE_DONE = 1u << 2, DPW_CALI_IN_PROGRESS = 1u << 1;
constexpr s64 DPW_CALI_THRESHOLD = 1'920'000'000;
}  // namespace

t_dpw_SleepDecision dpw0_32SleepDecision(u32 vp_Word) {
  if (vp_Word & DPW_MASK_STOP_STEP) return DPW_STEP_STOPPED;
  if (vp_Word & DPW_MASK_NO_IDLE) return DPW_NO_SLEEP;
  if (vp_Word & DPW_MASK_NO_DEEP_SLEEP) return DPW_IDLE_ONLY;
  return DPW_DEEP_SLEEP_ALLOWED;
}

u16 dpw0_30ProgrammedSleepTime() {
  s64 v_Limit = 0xFFFF;
  const u32 v_Ticks = RtkDetermineSleep();
  if (v_Ticks != 0xFFFFFFFF) v_Limit = std::max<s64>(0, 2 * static_cast<s64>(v_Ticks) - (v_din1_RtkTick & 1) - 1);
  v_Limit = std::min<s64>({v_Limit, v_dpw_AskedSleepTime, v_dpw_MaxSleepDuration});
  v_dpw_ProgrammedSleepTime = static_cast<u16>(v_Limit);
  return v_dpw_ProgrammedSleepTime;
}

void dpw0_31AdvanceTimersAfterSleep(u16 vp_SleptFrames) {
  const u32 v_Frames = vp_SleptFrames + (v_din1_RtkTick & 1);
  if (v_Frames / 2 >= 1) RtkUpdateTimerAfterSleep(v_Frames / 2);
  v_din1_RtkTick = v_Frames % 2;
}

bool dpw0_33CalibrationNeeded(s32 vp_Drift, u32 vp_TempChange, u32 vp_Word) {
  const s64 v_Need = static_cast<s64>(std::llabs(vp_Drift)) * 6'000'000 + static_cast<s64>(vp_TempChange) * 320;
  if (v_Need < DPW_CALI_THRESHOLD && (!(vp_Word & DPW_CALI_MUST_BE_DONE) || (vp_Word & DPW_CALI_IN_PROGRESS)))
    return false;
  return true;
}
