// GPRS timer values in kernel ticks (two TDMA frames of 4615 us a tick).
#include "gmm_msg.h"

namespace {
constexpr u32 kFramesPerMinute = 12960;    // as the network's own timers count them
constexpr u32 kFramesPerDecihour = 77760;  // 6 minutes
}  // namespace

u32 gmm41_02CalcTimerInTick(u8 vp_TimerOctet) {
  const u32 value = vp_TimerOctet & 0x1F;
  const u8 unit = vp_TimerOctet >> 5;
  if (value == 0) return 0;
  switch (unit) {
    case 0:  // 2 s
      return value * 2000000u / 4615u / 2u + 1u;
    case 1:  // 1 min
      return value * kFramesPerMinute / 2u + 1u;
    case 2:  // decihours
      return value * kFramesPerDecihour / 2u + 1u;
    case 7:  // deactivated
      return 0;
    default:  // 24.008: other units are taken as minutes
      return value * 60000000u / 4615u / 2u + 1u;
  }
}

u32 gmm41_07T3302InTick(u8 vp_Decihours) {
  // 24.008 default of 12 minutes (2 decihours) when the cell gave none.
  const u32 d = vp_Decihours == 0 ? 2u : vp_Decihours;
  return d * kFramesPerDecihour / 2u + 1u;
}

u32 gmm41_08ExtinctionInTick(u32 vp_Milliseconds) {
  return static_cast<u32>(static_cast<u64>(vp_Milliseconds) * 1000u / 4615u / 2u + 1u);
}
