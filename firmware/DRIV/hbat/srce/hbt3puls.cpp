// Battery manager: pulsed-charge helpers (timer durations and the relaxation
// time measured between pulses).
#include "hbat.h"

uint32_t hbt3_40SecondsToTicks(uint32_t v_Seconds) {
  const uint64_t v_Frames = static_cast<uint64_t>(v_Seconds) * 1'000'000u / 4'615u;
  const uint64_t v_Ticks = v_Frames / 2 + 1;
  return v_Ticks > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v_Ticks);
}

uint32_t hbt3_41MeanRelaxation(uint32_t v_DelaySeconds, uint32_t v_Pulses, uint32_t v_PulseMs) {
  if (v_Pulses == 0) return 0;
  const uint64_t v_Delay = static_cast<uint64_t>(v_DelaySeconds) * 1000u;
  const uint64_t v_Busy = static_cast<uint64_t>(v_Pulses) * v_PulseMs;
  if (v_Busy >= v_Delay) return 0;
  return static_cast<uint32_t>((v_Delay - v_Busy) / v_Pulses);
}
