// RR's numbered timers: values, precisions and running flags by index, the
// conversion to kernel ticks and the power-request interval algorithm.
#include "rrm.h"
#include "rtkconf.h"

// Runs RR's timers by index on top of the kernel's one-shot timers. A start picks value, precision
// and unit, sets the running flag if the index has one, converts both times to ticks and calls the
// kernel; a stop clears the flag and cancels. Questions about a running timer are mostly answered
// from these global flags, not from the kernel, so flag and timer must change together. The
// power-request timers also share a counter that stretches their period from call to call.
u32 rrm51_ToTicks(u32 vp_Value, t_rrm_TimeUnit vp_Unit) {
  // One kernel tick is two TDMA frames of 4,615 us; a minute is 12,960 frames.
  switch (vp_Unit) {
    case RRM_UNIT_MS:
      // 4000 ms are 866 whole frames, thus 433 ticks, and the added one makes 434. Because of that
      // extra tick even a value of 0 gives 1 and not 0.
      return static_cast<u32>((static_cast<u64>(vp_Value) * 1000u / 4615u) / 2u + 1u);
    case RRM_UNIT_S:
      // The 64-bit product is needed: the longest reporting period of 7680 s would overflow 32
      // bits once multiplied by a million.
      return static_cast<u32>((static_cast<u64>(vp_Value) * 1000000u / 4615u) / 2u + 1u);
    case RRM_UNIT_MIN:
      return static_cast<u32>((static_cast<u64>(vp_Value) * 12960u) / 2u + 1u);
    case RRM_UNIT_TICKS:
    default:
      return vp_Value;
  }
}

u32 rrm51_22PowerReqAlgorythm(u16 vp_Min_Int, u16 vp_Low_Int, u16 vp_Med_Int, u16 vp_Min_Tim, u16 vp_Low_Tim,
                              u16 vp_Med_Tim, u16 vp_Max_Tim) {
  // The counter is global and survives between calls, so the guard timer and the normal request
  // timer advance the same one. It is compared again after the increment: starting from 0, the
  // first four calls give 5 s whatever vp_Min_Tim says.
  u16& c = v_rrm_PowerReqIntervall;
  u32 result;
  // On external power the interval never goes beyond vp_Low_Tim, and the counter stops one above
  // vp_Min_Int.
  if (v_rrm_ExternalPowerAttached == 1) {
    if (c <= vp_Min_Int) {
      result = vp_Min_Tim;
      ++c;
    } else {
      result = vp_Low_Tim;
    }
  } else if (c <= vp_Min_Int) {
    // With limits 5, 14, 24 and times 5, 30, 50, 90, a counter starting at 0 gives six calls of 5
    // s, nine of 30 s, ten of 50 s and then 90 s for good. The last branch does not count, so the
    // counter cannot wrap.
    result = vp_Min_Tim;
    ++c;
  } else if (c <= vp_Low_Int) {
    result = vp_Low_Tim;
    ++c;
  } else if (c <= vp_Med_Int) {
    result = vp_Med_Tim;
    ++c;
  } else {
    result = vp_Max_Tim;
  }
  // The search for service repeats every 5 s at first.
  if (c < 5) result = 5;
  return result;
}

namespace {
// Null means that the timer has no flag. Some indexes share one, such as the two cell reselection
// timers, so stopping either clears it for both.
u8* rrm51_RunningFlag(u8 vp_Index) {
  switch (vp_Index) {
    case T_RRM_POWER_REQ_GUARD:
    case T_RRM_POWER_REQ:
      return &v_rrm_TimerPowerReqRunning;
    case T3110:
      return &v_rrm_T3110Running;
    case T3122:
      return &v_rrm_T3122Running;
    case T3124:
      return &v_rrm_T3124Running;
    case T3126:
      return &v_rrm_T3126Running;
    case T_RRM_CELL_RES:
    case T_RRM_CELL_REEST:
      return &v_rrm_TimerCellReselectRunning;
    case T_RRM_EXIT_REEST:
      return &v_rrm_TimmerReestabRunning;
    case T_RRM_CR_CAMP_ALLOW:
      return &v_rrm_TimerCellResOnCampedAllowed;
    case T_RRM_TIME_TO_READ_BCCH:
      return &v_rrm_TimerTimeToReadBcch;
    case T3134:
      return &v_rrm_T3134Running;
    case T_NON_DRX:
      return &v_rrm_T_NON_DRX_Running;
    case T3142:
      return &v_rrm_T3142Running;
    case T3146:
      return &v_rrm_T3146Running;
    case T3174:
      return &v_rrm_T3174Running;
    case T3176:
      return &v_rrm_T3176Running;
    case T3178:
      return &v_rrm_T3178Running;
    case T_WAIT_2ND_DL_TBF_IA:
      return &v_rrm_TWait2ndDlTbfIaRunning;
    case T_WAIT_2ND_UL_TBF_IA:
      return &v_rrm_TWait2ndUlTbfIaRunning;
    case T_RRM_ABNORMAL_RESEL:
      return &v_rrm_TimerAbnormalReselRunning;
    case T_RRM_EXIT_CAMPED_CELL:
      return &v_rrm_ExitCampedCellTimerRunning;
    case T_RRM_MAC_ABORT_GUARD:
      return &v_rrm_MacAbortGuardRunning;
    default:
      return nullptr;
  }
}

bool rrm51_IsTrafficChannel() {
  return s_rrm_Assign.chan_desc.channel_type == 1 || s_rrm_Assign.chan_desc.channel_type == 2;
}

// Extended-measurement reporting period in seconds (GSM 04.60 EXT_REPORTING_PERIOD: 60 s x 2^code).
u32 rrm51_ExtReportingPeriod(u8 vp_Code) { return 60u << (vp_Code & 0x07); }

// T3178's period in seconds: the measurement order's when it is in force for extended
// measurements and gives one, else PSI5's, else code 5.
u32 rrm51_T3178Seconds() {
  if (v_rrm_PmoValidForExtMeas == 1 && v_rrm_PmoExtReportingPeriod != 0xFF) {
    return rrm51_ExtReportingPeriod(v_rrm_PmoExtReportingPeriod);
  }
  if (v_rrm_Psi5ExtReportingPeriod != 0xFF) return rrm51_ExtReportingPeriod(v_rrm_Psi5ExtReportingPeriod);
  return rrm51_ExtReportingPeriod(5);
}
}  // namespace

u32 rrm51_RemainingTicks(t_rrm_timer_event vp_Index) {
  return RtkTimerExtractValue(rrm_TimerId(static_cast<u8>(vp_Index)));
}

void rrm51_StartOrShortenT3178() {
  if (!rrm51_11TimerRunning(T3178)) {
    rrm51_09StartTimer(T3178);
    return;
  }
  // A running period longer than the new one gives way to the new one.
  if (rrm51_RemainingTicks(T3178) > rrm51_ToTicks(rrm51_T3178Seconds(), RRM_UNIT_S)) {
    // A running timer with the same or less time left is not restarted, so repeated calls cannot
    // keep pushing its expiry back.
    rrm51_10StopTimer(T3178);
    rrm51_09StartTimer(T3178);
  }
}

void rrm51_09StartTimer(t_rrm_timer_event vp_Index) {
  u32 value = 0, precision = 0;
  t_rrm_TimeUnit unit = RRM_UNIT_S;
  switch (vp_Index) {
    case T_RRM_POWER_REQ_GUARD:
      // Without the guard phase this is a plain ten minutes, and the shared interval counter does
      // not advance.
      value = s_rrm_Flags.emi_guard_timer_running ? rrm51_22PowerReqAlgorythm(30, 60, 90, 20, 30, 40, 50) : 600;
      precision = 2;
      v_rrm_EmiGuardPowerReqRunning = s_rrm_Flags.emi_guard_timer_running ? 1 : 0;
      v_rrm_TimerPowerReqRunning = 1;
      rrm51_SetKeypadFlag();
      break;
    case T3110:
      unit = RRM_UNIT_MS;
      value = rrm51_IsTrafficChannel() ? 333 : 670;
      precision = rrm51_IsTrafficChannel() ? 16 : 33;
      break;
    case T3122:
    case T3142:
      unit = RRM_UNIT_MS;
      // The wait time is in seconds; converting it to milliseconds allows a precision below one
      // second.
      value = v_rrm_WaitIndicationTime * 1000u;
      precision = 100;
      break;
    case T3124:
      unit = RRM_UNIT_MS;
      value = rrm51_IsTrafficChannel() ? 320 : 675;
      precision = rrm51_IsTrafficChannel() ? 16 : 33;
      break;
    case T3126:
    case T3146:
      unit = RRM_UNIT_MS;
      value = 4000;
      precision = 200;
      break;
    case T_RRM_CELL_RES:
    case T_RRM_CELL_REEST:
      value = 10;
      precision = 1;
      break;
    case T_RRM_EXIT_REEST:
      unit = RRM_UNIT_MS;
      value = 2000;
      precision = 100;
      break;
    case T_RRM_POWER_REQ:
      // A test SIM raises the first limit from 5 to 10, which gives eleven short intervals instead
      // of six, counted from 0.
      value = rrm51_22PowerReqAlgorythm(rrm51_15SimTestCard() ? 10 : 5, 14, 24, 5, 30, 50, 90);
      precision = 1;
      v_rrm_EmiGuardPowerReqRunning = 0;
      v_rrm_TimerPowerReqRunning = 1;
      rrm51_SetKeypadFlag();
      break;
    case T_RRM_CR_CAMP_ALLOW:
      unit = RRM_UNIT_MS;
      value = 3000;
      precision = 150;
      break;
    case T_RRM_FORBIDDEN_LAI:
      unit = RRM_UNIT_MIN;
      value = 720;
      precision = 36;
      break;
    case T_RRM_PLMN_REQ:
      // The time grows with the bands to be searched: all four give 75 s, 1800 alone gives 25 s.
      value = (v_rrm_ConfigFreqBand & RRM_CFG_900) ? 20 : 5;
      if (v_rrm_ConfigFreqBand & RRM_CFG_1800) value += 20;
      if (v_rrm_ConfigFreqBand & RRM_CFG_1900) value += 20;
      if (v_rrm_ConfigFreqBand & RRM_CFG_850) value += 15;
      precision = 1;
      break;
    case T_RRM_DECODE_FULL_BCCH:
      value = 30;
      precision = 2;
      // Cleared while the timer runs; rrm51_10StopTimer sets it again if the timer is stopped
      // before it expires.
      s_rrm_Flags.decode_full_bcch = 0;
      break;
    case T_RRM_TIME_TO_READ_BCCH:
      unit = RRM_UNIT_MS;
      value = 6000;
      precision = 200;
      break;
    case T3134:
    case T3176:
      value = 5;
      precision = 1;
      break;
    case T_NON_DRX:
      // NC_NON_DRX_PERIOD is kept in hundredths of a second (GSM 04.60 11.2.23: code 2 is 0.48 s).
      unit = RRM_UNIT_MS;
      // A stored 48 becomes 480 ms. The precision is then longer than the period, and the check
      // before the kernel call sets it to 0.
      value = 10u * v_rrm_NonDrxTimerValue;
      precision = 1000;
      break;
    case T3174:
      value = 15;
      precision = 1;
      break;
    case T3178:
      value = rrm51_T3178Seconds();
      precision = 1;
      break;
    case T_PSI_1_13:
      value = 60;
      precision = 1;
      break;
    case T_WAIT_2ND_DL_TBF_IA:
    case T_WAIT_2ND_UL_TBF_IA:
      unit = RRM_UNIT_TICKS;
      // 51 ticks are 102 frames, about 471 ms.
      value = 51;
      precision = 1;
      break;
    case T_RRM_ABNORMAL_RESEL:
      value = 20;
      precision = 2;
      break;
    case T_RRM_EXIT_CAMPED_CELL:
      unit = RRM_UNIT_MS;
      value = 5000;
      precision = 100;
      break;
    case T_RRM_PSI_1_13_TO_BE_DECODED:
      value = 30;
      precision = 1;
      break;
    case T_RRM_WAITING_FOR_SI13:
      unit = RRM_UNIT_MS;
      value = 10000;
      precision = 100;
      v_rrm_TimeToWaitForSi13Expired = 0;
      break;
    case T_RRM_MAC_ABORT_GUARD:
      unit = RRM_UNIT_MS;
      value = 5000;
      precision = 100;
      break;
    default:
      // No RR timer has this number: reported, and a 10 ms timer keeps the caller's flow going.
      rrm_Report(0x0C330900);
      unit = RRM_UNIT_MS;
      value = 10;
      precision = 0;
      break;
  }
  // The two power-request timers have already set their shared flag in their own cases.
  if (vp_Index != T_RRM_POWER_REQ_GUARD && vp_Index != T_RRM_POWER_REQ) {
    if (u8* flag = rrm51_RunningFlag(vp_Index)) *flag = 1;
  }
  const u32 ticks = rrm51_ToTicks(value, unit);
  u32 prec_ticks = rrm51_ToTicks(precision, unit);
  // A precision of 0 would have been converted to one tick, so it is tested before conversion. One
  // as long as the period itself is dropped too.
  if (precision == 0 || prec_ticks >= ticks) prec_ticks = 0;
  RtkStartTimer(rrm_TimerId(static_cast<u8>(vp_Index)), Rtk06_3DetermineTaskNumber(PROCESS_RR), ticks,
                RTK_TIMER_ONE_SHOT, prec_ticks);
}

void rrm51_10StopTimer(t_rrm_timer_event vp_Index) {
  u8* flag = rrm51_RunningFlag(vp_Index);
  switch (vp_Index) {
    case T3126:
    case T_RRM_CELL_RES:
    case T_RRM_CR_CAMP_ALLOW:
    case T_RRM_TIME_TO_READ_BCCH:
    case T3146:
    case T_RRM_ABNORMAL_RESEL:
    case T_RRM_EXIT_CAMPED_CELL:
      // These timers are left alone when not running. The flag is read without a null test, so an
      // index added to this group must also have one in rrm51_RunningFlag.
      if (*flag == 0) return;
      break;
    case T_RRM_PLMN_REQ:
    case T_RRM_DECODE_FULL_BCCH:
      // These two have no running flag, so the kernel's remaining time tells whether there is
      // anything to stop.
      if (RtkTimerExtractValue(rrm_TimerId(static_cast<u8>(vp_Index))) == 0) return;
      if (vp_Index == T_RRM_DECODE_FULL_BCCH) s_rrm_Flags.decode_full_bcch = 1;
      break;
    case T_RRM_POWER_REQ:
      // Stopping the normal request timer also ends the guard phase and clears the keypad flag.
      // Stopping T_RRM_POWER_REQ_GUARD takes the default branch and leaves those as they are.
      s_rrm_Flags.emi_guard_timer_running = 0;
      v_rrm_EmiGuardPowerReqRunning = 0;
      rrm51_ClearKeypadFlag();
      break;
    case T_RRM_PSI_1_13_TO_BE_DECODED:
      v_rrm_PSI_1_13_RECEIPT = 0;
      break;
    case T_RRM_WAITING_FOR_SI13:
      v_rrm_TimeToWaitForSi13Expired = 0;
      break;
    default:
      break;
  }
  if (flag != nullptr) *flag = 0;
  RtkStopTimer(rrm_TimerId(static_cast<u8>(vp_Index)));
}

bool rrm51_11TimerRunning(t_rrm_timer_event vp_Index) {
  switch (vp_Index) {
    case T3122:
    case T3126:
    case T_RRM_POWER_REQ:
    case T3134:
    case T_NON_DRX:
    case T3142:
    case T3146:
    case T3174:
    case T3176:
    case T3178:
    case T_WAIT_2ND_DL_TBF_IA:
    case T_WAIT_2ND_UL_TBF_IA:
    case T_RRM_MAC_ABORT_GUARD:
      // Each index listed above has a flag, which the unchecked dereference relies on.
      return *rrm51_RunningFlag(vp_Index) != 0;
    case T_RRM_WAITING_FOR_SI13:
      return v_rrm_TimeToWaitForSi13Expired == 0;
    default:
      // Only the listed timers may be asked about. Others, such as T3110, are reported and read as
      // not running even though they have a flag.
      rrm_Report(0x0C330B00);
      return false;
  }
}
