// Battery manager: pulsed-charge helpers (timer durations and the relaxation
// time measured between pulses).
#include "basictypes.h"
#include "hbat.h"

u32 hbt3_40SecondsToTicks(u32 v_Seconds) {
  const u64 v_Frames = static_cast<u64>(v_Seconds) * 1'000'000u / 4'615u;
  const u64 v_Ticks = v_Frames / 2 + 1;
  return v_Ticks > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(v_Ticks);
}

u32 hbt3_41MeanRelaxation(u32 v_DelaySeconds, u32 v_Pulses, u32 v_PulseMs) {
  if (v_Pulses == 0) return 0;
  const u64 v_Delay = static_cast<u64>(v_DelaySeconds) * 1000u;
  const u64 v_Busy = static_cast<u64>(v_Pulses) * v_PulseMs;
  if (v_Busy >= v_Delay) return 0;
  return static_cast<u32>((v_Delay - v_Busy) / v_Pulses);
}
