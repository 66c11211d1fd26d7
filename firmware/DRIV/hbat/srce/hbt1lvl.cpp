// Battery manager: the level decision while discharging, with the hysteresis
// that keeps the bars from rising again during one discharge.
#include "basictypes.h"
#include "dbt.h"
#include "hbat.h"

u32 v_hbt1_DischargeLevel0 = HBAT_DISCHARGE_L0, v_hbt1_DischargeLevel1 = HBAT_DISCHARGE_L1,
    v_hbt1_DischargeLevel2 = HBAT_DISCHARGE_L2, v_hbt1_DischargeLevel3 = HBAT_DISCHARGE_L3;
u8 v_hbat_TransitionChargeDischarge = 0;
u8 v_hbat_EndCharge = 1;
u8 v_hbat_LowIndSent = 0;
bool v_hbat_LowBatIndication = false;

void hbt1_12LoadDischargeThresholds() {
  v_hbt1_DischargeLevel0 = HBAT_DISCHARGE_L0;
  v_hbt1_DischargeLevel1 = HBAT_DISCHARGE_L1;
  v_hbt1_DischargeLevel2 = HBAT_DISCHARGE_L2;
  v_hbt1_DischargeLevel3 = HBAT_DISCHARGE_L3;
  v_hbat_LowIndSent = 0;
}

t_hbat_LevelDecision hbt1_33IndicateDischargeLevel(u32 v) {
  t_hbat_LevelDecision s{};
  if (v_hbat_EndCharge == 0) {  // right after a complete charge
    v_hbat_EndCharge = 1;
    v_hbat_StateOfChargeLevel = HBAT_LEVEL_THREE;
    s.v_Level = HBAT_LEVEL_THREE;
    s.v_Report = true;
    return s;
  }
  const bool v_Transition = v_hbat_TransitionChargeDischarge != 0;
  if (v_Transition) hbt1_12LoadDischargeThresholds();
  const u8 v_Previous = v_hbat_StateOfChargeLevel;
  const bool v_Unknown = v_Previous == HBAT_LEVEL_UNKNOWN || v_Transition;
  // Below L0 the handset is told once per discharge (it then switches off).
  const bool v_BelowL0 = v <= v_hbt1_DischargeLevel0 && v_hbat_LowIndSent == 0;
  u8 v_Level;
  if (v > v_hbt1_DischargeLevel3)
    v_Level = HBAT_LEVEL_THREE;
  else if (v > v_hbt1_DischargeLevel2)
    v_Level = HBAT_LEVEL_TWO;
  else if (v > v_hbt1_DischargeLevel1)
    v_Level = HBAT_LEVEL_ONE;
  else
    v_Level = HBAT_LEVEL_EMPTY;

  if (v_Level != v_Previous || v_BelowL0) {
    // Raise the thresholds above the new band (those the level passed on the way down).
    const bool v_From15 = v_Unknown || v_Previous == HBAT_LEVEL_THREE;
    const bool v_From10 = v_From15 || v_Previous == HBAT_LEVEL_TWO;
    if (v_BelowL0) {
      v_hbt1_DischargeLevel0 += HBAT_HYSTERESIS_UV;
    } else if (v_Level == HBAT_LEVEL_TWO) {
      v_hbt1_DischargeLevel3 += HBAT_HYSTERESIS_UV;
    } else if (v_Level == HBAT_LEVEL_ONE) {
      v_hbt1_DischargeLevel2 += HBAT_HYSTERESIS_UV;
      if (v_From15) v_hbt1_DischargeLevel3 += HBAT_HYSTERESIS_UV;
    } else if (v_Level == HBAT_LEVEL_EMPTY) {
      v_hbt1_DischargeLevel1 += HBAT_HYSTERESIS_UV;
      if (v_From10) v_hbt1_DischargeLevel2 += HBAT_HYSTERESIS_UV;
      if (v_From15) v_hbt1_DischargeLevel3 += HBAT_HYSTERESIS_UV;
    }
  }
  v_hbat_TransitionChargeDischarge = 0;
  s.v_Level = v_Level;
  s.v_LowBattery = v_Level == HBAT_LEVEL_EMPTY ? 1 : 0;
  v_hbat_LowBatIndication = s.v_LowBattery != 0;
  s.v_Report = v_Level != v_Previous;
  s.v_BatteryLowInd = v_BelowL0;
  v_hbat_StateOfChargeLevel = v_Level;
  if (v_BelowL0) {
    s.v_Report = true;
    v_hbat_LowIndSent = 1;
  }
  return s;
}
