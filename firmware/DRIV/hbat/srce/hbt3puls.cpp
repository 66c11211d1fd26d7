// Battery manager: pulsed-charge helpers (timer durations and the relaxation
// time measured between pulses).
#include "basictypes.h"
#include "hbat_priv.h"
#include "tra.h"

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

// Bars while charging: the row of the charge thresholds by temperature range
// (3 below 35 C, else 0); from an unknown level up to five steps, else one.
u8 hbt3_30IndicateChargeLevel(s32 v, s32 v_Temperature) {
  const u8 v_Range = v_Temperature < 35'000'000 ? 3 : 0;
  const s32* p_Row = s_hee_BatParam.a_hee_LiIonChargeLevel[v_Range];
  u8 v_Level = v_hbat_StateOfChargeLevel;
  const u8 v_Previous = v_Level;
  int v_Steps = 1;
  if (v_Level == HBAT_LEVEL_UNKNOWN) {
    v_Level = HBAT_LEVEL_EMPTY;
    v_Steps = 5;
  }
  for (; v_Steps > 0; --v_Steps) {
    if (v_Level == HBAT_LEVEL_EMPTY && v > p_Row[0])
      v_Level = HBAT_LEVEL_ONE;
    else if (v_Level == HBAT_LEVEL_ONE && v > p_Row[1])
      v_Level = HBAT_LEVEL_TWO;
    else if (v_Level == HBAT_LEVEL_TWO && v > p_Row[2])
      v_Level = HBAT_LEVEL_THREE;
    else
      break;
  }
  tra1_3trace(0, "hbt3_30:vl_TempRange(%d)vp_ChargeValue(%d)", v_Range, static_cast<int>(v));
  v_hbat_StateOfChargeLevel = v_Level;
  v_hbat_StateOfChargeStatus[0] = v_Level;
  if (v_Level != v_Previous) hbt5_03InformMMI();
  return v_Level;
}

// ---- Pulsed-charge phases -----------------------------------------------------------------
// The phase sequence of the four-phase Li-ion charge: phases 1 and 3 charge
// continuously, 2 and 4 in pulses; HBAT_PHASE_SUSPENDED ends it for a
// suspension (voltage cause). Nothing in this system enters the pulsed states,
// so hbt3_09StartPulsedCharge starts nothing; the rules stand on their own.

void hbt3_09StartPulsedCharge() {}

u8 hbt3_42PhaseAtStart(u8 v_Phase, bool v_Comparator) {
  if (v_Phase == 1 && !v_Comparator) return 2;  // already above the comparator: pulses at once
  if (v_Phase == 3 && !v_Comparator) return 4;
  return v_Phase;
}

u8 hbt3_43PhaseAtTimeOut(u8 v_Phase, bool v_Comparator) {
  switch (v_Phase) {
    case 1:
      return v_Comparator ? 1 : HBAT_PHASE_SUSPENDED;
    case 3:
      return v_Comparator ? 2 : 4;
    default:
      return v_Phase;
  }
}

u8 hbt3_44PhaseAfterSampling(u8 v_Phase, s32 v_AverageUv, bool v_Comparator) {
  if (v_AverageUv > s_hee_BatParam.v_hee_VoltageMaxToCharge) return HBAT_PHASE_SUSPENDED;
  if (v_Comparator) return v_Phase == 2 ? 1 : v_Phase == 4 ? 3 : v_Phase;
  return v_Phase;  // the phase starts again
}

bool hbt3_45PhaseForbidsSleep(u8 v_Phase) { return v_Phase == 2 || v_Phase == 4; }

bool hbt3_46RelaxationGoesOn(u8 v_Phase, u32 v_MeanRelaxMs) {
  // Phase 2 leaves for phase 3 once the relaxation between pulses is long
  // enough; phase 4 measures again for ever.
  return v_Phase == 4 || v_MeanRelaxMs < s_hee_BatParam.v_hee_RelaxTimeMaxForPhase2;
}

u32 hbt3_47PhaseTimeOut(u8 v_Phase) {
  switch (v_Phase) {
    case 1:
      return hbt3_40SecondsToTicks(s_hee_BatParam.v_hee_TimeOutPhase1);
    case 2:
      return hbt3_40SecondsToTicks(s_hee_BatParam.v_hee_TimeOutPhase2);
    case 3:
      return hbt3_40SecondsToTicks(s_hee_BatParam.v_hee_TimeOutPhase3);
    case 4:
      return hbt3_40SecondsToTicks(s_hee_BatParam.v_hee_TimeOutPhase4);
    default:
      return 0;
  }
}
