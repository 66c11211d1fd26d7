// GPRS timer values in kernel ticks (two TDMA frames of 4615 us a tick) and GMM's
// timers on the kernel with their running flags.
#include "din3def.h"
#include "gmm_msg.h"
#include "gmm_proc.h"
#include "rtkconf.h"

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

// ---- Kernel timers -------------------------------------------------------------------------

namespace {
constexpr u32 kPrecision = 28;
constexpr u32 kFixedTicks = 1626;  // T3310, T3311, T3321, T3330: 15 s

t_TimerID Id(u16 vp_Timer) { return Rtk_TimerId(Rtk_Identity(0, PROCESS_GMM), vp_Timer); }
}  // namespace

u8* gmm41_10RunningFlag(u16 vp_Timer) {
  switch (vp_Timer) {
    case GMM_T3302:
      return &v_gmm_T3302Running;
    case GMM_T3310:
      return &v_gmm_T3310Running;
    case GMM_T3311:
      return &v_gmm_T3311Running;
    case GMM_T3312:
      return &v_gmm_T3312Running;
    case GMM_T3314:
      return &v_gmm_T3314Running;
    case GMM_T3321:
      return &v_gmm_T3321Running;
    case GMM_T3330:
      return &v_gmm_T3330Running;
    case GMM_TEXTINCTION:
      return &v_gmm_TExtinctionRunning;
    case GMM_TCONTINUATION:
      return &v_gmm_TContinuationRunning;
    default:
      return nullptr;
  }
}

u32 gmm41_09TimerTicks(u16 vp_Timer) {
  switch (vp_Timer) {
    case GMM_T3302:
      return v_gmm_T3302RemainingTime != 0 ? v_gmm_T3302RemainingTime : gmm41_07T3302InTick(v_gmm_T3302Timeout);
    case GMM_T3312:
      return gmm41_02CalcTimerInTick(v_gmm_T3312Timeout);
    case GMM_T3314:
      return gmm41_02CalcTimerInTick(v_gmm_T3314Timeout);
    case GMM_TEXTINCTION:
      return gmm41_08ExtinctionInTick(v_gmm_TExtinctionTimeout);
    case GMM_TCONTINUATION:
      return v_gmm_TContinuationTicks;
    default:
      return kFixedTicks;
  }
}

void gmm41_01StartTimer(u16 vp_Timer) {
  u8* flag = gmm41_10RunningFlag(vp_Timer);
  if (flag == nullptr) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD3290100u + (vp_Timer & 0xFF));
    return;
  }
  if (vp_Timer == GMM_T3302) v_gmm_StoredT3302Timeout = 0;
  if (vp_Timer == GMM_T3312) v_gmm_StoredT3312Timeout = 0;
  // The READY timer's flag follows the octet: set when deactivated (unit 7) or
  // when a value is given; a value of 0 in another unit leaves it as it was.
  if (vp_Timer == GMM_T3314) {
    if ((v_gmm_T3314Timeout >> 5) == 7 || (v_gmm_T3314Timeout & 0x1F) != 0) *flag = 1;
  } else {
    *flag = 1;
  }
  const u32 ticks = gmm41_09TimerTicks(vp_Timer);
  if (ticks == 0) return;
  // A continuation's pause is exact: nothing may run before it ends.
  const u32 precision = vp_Timer == GMM_TCONTINUATION ? 0 : (ticks < kPrecision ? ticks : kPrecision);
  RtkStartTimer(Id(vp_Timer), Rtk06_3DetermineTaskNumber(PROCESS_GMM), ticks, RTK_TIMER_ONE_SHOT, precision);
}

void gmm41_03StopTimer(u16 vp_Timer) {
  u8* flag = gmm41_10RunningFlag(vp_Timer);
  if (flag == nullptr) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0xD3290300u + (vp_Timer & 0xFF));
    return;
  }
  if (vp_Timer == GMM_T3302 || vp_Timer == GMM_T3312) {
    const u32 left = RtkTimerExtractValue(Id(vp_Timer));  // 0 when not running
    (vp_Timer == GMM_T3302 ? v_gmm_StoredT3302Timeout : v_gmm_StoredT3312Timeout) = left;
  }
  *flag = 0;
  RtkStopTimer(Id(vp_Timer));
}

void gmm41_04ReStartTimer(u16 vp_Timer) {
  gmm41_03StopTimer(vp_Timer);
  gmm41_01StartTimer(vp_Timer);
}

void gmm41_11Expired(u16 vp_Timer) {
  u8* flag = gmm41_10RunningFlag(vp_Timer);
  if (flag != nullptr) *flag = 0;
  if (vp_Timer == GMM_T3302) v_gmm_StoredT3302Timeout = 0;
  if (vp_Timer == GMM_T3312) v_gmm_StoredT3312Timeout = 0;
}
