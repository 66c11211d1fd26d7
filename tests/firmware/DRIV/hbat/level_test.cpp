// Battery level while discharging: the first level from unknown, hysteresis
// (no rise during one discharge), the low battery below L1 and the single
// switch-off indication below L0, the full level right after a complete charge.
#include <gtest/gtest.h>

#include "dbt.h"
#include "hbat.h"

namespace {

void fresh(std::uint8_t level) {
  hbt1_12LoadDischargeThresholds();
  v_hbat_StateOfChargeLevel = level;
  v_hbat_TransitionChargeDischarge = 0;
  v_hbat_EndCharge = 1;
}

TEST(BatteryLevel, BandsFromUnknown) {
  struct Case {
    std::uint32_t uv;
    std::uint8_t level;
    std::uint8_t low;
  };
  // L3 3.78 V, L2 3.67 V, L1 3.52 V, L0 3.35 V; each band's upper bound belongs to it.
  const Case cases[] = {{4'000'000, 15, 0}, {3'780'001, 15, 0}, {3'780'000, 10, 0}, {3'670'001, 10, 0},
                        {3'670'000, 5, 0},  {3'520'001, 5, 0},  {3'520'000, 0, 1},  {3'350'001, 0, 1}};
  for (const Case& c : cases) {
    fresh(HBAT_LEVEL_UNKNOWN);
    t_hbat_LevelDecision d = hbt1_33IndicateDischargeLevel(c.uv);
    EXPECT_EQ(d.v_Level, c.level) << c.uv;
    EXPECT_EQ(d.v_LowBattery, c.low) << c.uv;
    EXPECT_EQ(v_hbat_LowBatIndication, c.low != 0) << "what the PA driver reads, " << c.uv;
    EXPECT_TRUE(d.v_Report) << "the first level is always reported";
    EXPECT_FALSE(d.v_BatteryLowInd);
  }
}

TEST(BatteryLevel, BarsDoNotRiseWhileDischarging) {
  fresh(HBAT_LEVEL_UNKNOWN);
  EXPECT_EQ(hbt1_33IndicateDischargeLevel(3'700'000).v_Level, 10);
  EXPECT_EQ(v_hbt1_DischargeLevel3, 3'780'000u + 500'000u);
  t_hbat_LevelDecision d = hbt1_33IndicateDischargeLevel(3'900'000);  // a rebound above L3
  EXPECT_EQ(d.v_Level, 10);
  EXPECT_FALSE(d.v_Report);
  d = hbt1_33IndicateDischargeLevel(3'600'000);
  EXPECT_EQ(d.v_Level, 5);
  EXPECT_TRUE(d.v_Report);
  EXPECT_EQ(v_hbt1_DischargeLevel2, 3'670'000u + 500'000u);
  EXPECT_EQ(v_hbt1_DischargeLevel3, 3'780'000u + 500'000u) << "raised once only";
  EXPECT_EQ(hbt1_33IndicateDischargeLevel(3'700'000).v_Level, 5);
}

TEST(BatteryLevel, FromFullStraightToOneBarRaisesBothUpperThresholds) {
  fresh(HBAT_LEVEL_THREE);
  EXPECT_EQ(hbt1_33IndicateDischargeLevel(3'600'000).v_Level, 5);
  EXPECT_EQ(v_hbt1_DischargeLevel2, 4'170'000u);
  EXPECT_EQ(v_hbt1_DischargeLevel3, 4'280'000u);
  EXPECT_EQ(v_hbt1_DischargeLevel1, 3'520'000u);
}

TEST(BatteryLevel, BelowL0OneLowBatteryIndication) {
  fresh(HBAT_LEVEL_ONE);
  t_hbat_LevelDecision d = hbt1_33IndicateDischargeLevel(3'400'000);
  EXPECT_EQ(d.v_Level, 0);
  EXPECT_EQ(d.v_LowBattery, 1);
  EXPECT_FALSE(d.v_BatteryLowInd);
  d = hbt1_33IndicateDischargeLevel(3'300'000);
  EXPECT_TRUE(d.v_BatteryLowInd);
  EXPECT_EQ(d.v_LowBattery, 1);
  d = hbt1_33IndicateDischargeLevel(3'200'000);
  EXPECT_FALSE(d.v_BatteryLowInd) << "once per discharge";
}

TEST(BatteryLevel, AfterACompleteChargeAndAfterATransition) {
  fresh(HBAT_LEVEL_FULL);
  v_hbat_EndCharge = 0;
  t_hbat_LevelDecision d = hbt1_33IndicateDischargeLevel(3'500'000);
  EXPECT_EQ(d.v_Level, 15) << "right after a complete charge: full bars whatever the voltage";
  EXPECT_EQ(v_hbat_EndCharge, 1);
  // A charge interrupted: the thresholds are reloaded and every one above the band raised.
  v_hbt1_DischargeLevel3 = 9'999'999;
  v_hbat_TransitionChargeDischarge = 1;
  d = hbt1_33IndicateDischargeLevel(3'500'000);
  EXPECT_EQ(d.v_Level, 0);
  EXPECT_EQ(v_hbt1_DischargeLevel1, 4'020'000u);
  EXPECT_EQ(v_hbt1_DischargeLevel2, 4'170'000u);
  EXPECT_EQ(v_hbt1_DischargeLevel3, 4'280'000u);
  EXPECT_EQ(v_hbat_TransitionChargeDischarge, 0);
}

}  // namespace
