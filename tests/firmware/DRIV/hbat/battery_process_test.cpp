// The battery manager as a process: a started handset whose battery model is
// measured through the ADC handler, the codec and the DSP. The first level from
// unknown, bars that do not rise during one discharge, the single switch-off
// indication below L0, and the charge: security timer, temperature suspend and
// restart at the charging limits, a failed thermistor, the recharge below the
// drop voltage after a complete charge, a charge from a low battery ended by the
// board's charger, and the pulsed-charge phases.
#include <gtest/gtest.h>

#include "dbt.h"
#include "din0init.h"
#include "dpw0sleep.h"
#include "hbat.h"
#include "hen.h"
#include "board/sysdev.h"
#include "power_rig.h"
#include "rtkgener.h"

namespace {

using power_rig::body;
using power_rig::Rig;
using B = std::vector<std::uint8_t>;
constexpr std::uint8_t ENV = 10, HBAT = 58, AT = 53;

void started(Rig& rig, std::uint32_t battery_uv) {
  rig.pmu().set_battery_uv(battery_uv);
  v_din_PowerOnCause = 1;
  rig.send(0, ENV, HARI_ENV_INIT_ON_REQ);
  rig.run_for(board::from_s(3));
}

// Level reports to the environment manager: {level, in charge, low battery, complete}.
std::vector<B> level_reports(const Rig& rig) {
  std::vector<B> out;
  for (const auto& r : rig.received_by(ENV))
    if (r.type == MOBI_HBAT_CHARGE_LEVEL_IND && r.from == HBAT) out.push_back(B(r.body.begin(), r.body.begin() + 4));
  return out;
}
B last_report(const Rig& rig) {
  auto all = level_reports(rig);
  return all.empty() ? B{} : all.back();
}

// The PC asks the battery to be measured again (16 fresh samples).
void measure_again(Rig& rig) {
  rig.send(AT, HBAT, MOBI_HBAT_SEND_BATUPDATE_REQ);
  rig.run_for(board::from_ms(800));
}

t_RtkState hbat_state() {
  t_RtkState s = nullptr;
  Rtk05_9GetActiveProcessState(HBAT, &s);
  return s;
}

struct FirstLevel {
  std::uint32_t uv;
  B report;
};
class BatteryFirstLevel : public ::testing::TestWithParam<FirstLevel> {};

// One boot per case (a handset boots once per test process).
TEST_P(BatteryFirstLevel, FromUnknownCanBeAnyBar) {
  const FirstLevel& c = GetParam();
  Rig rig;
  started(rig, c.uv);
  EXPECT_EQ(last_report(rig), c.report);
  EXPECT_EQ(hbat_state(), s_hbat_DISCHARGE);
  EXPECT_EQ(v_hbat_StateOfChargeLevel, c.report[0]);
  EXPECT_EQ(rig.blocking, 0u);
}
// L3 3.78 V, L2 3.67 V, L1 3.52 V, L0 3.35 V; an unknown level reads 30 mV more
// between 3.65 and 4.2 V.
INSTANTIATE_TEST_SUITE_P(Voltages, BatteryFirstLevel,
                         ::testing::Values(FirstLevel{3'900'000, {15, 0, 0, 0}}, FirstLevel{3'700'000, {10, 0, 0, 0}},
                                           FirstLevel{3'660'000, {10, 0, 0, 0}},  // 3.69 V with the compensation
                                           FirstLevel{3'600'000, {5, 0, 0, 0}}, FirstLevel{3'450'000, {0, 0, 1, 0}}));

TEST(BatteryProcess, AFailedThermistorDoesNotHoldTheLevelBack) {
  Rig rig;
  rig.pmu().battery().set_thermistor_failed(true);
  started(rig, 3'600'000);
  EXPECT_EQ(last_report(rig), (B{5, 0, 0, 0}));
  EXPECT_EQ(v_hbat_TemperatureFault, 1);
  // Measured at the discharge period, not every 3 ticks.
  rig.clear();
  rig.run_for(board::from_s(10));
  EXPECT_LT(rig.received_by(HBAT).size(), 10u);
}

TEST(BatteryProcess, BarsDoNotRiseDuringOneDischarge) {
  Rig rig;
  started(rig, 3'700'000);
  ASSERT_EQ(last_report(rig), (B{10, 0, 0, 0}));
  rig.pmu().set_battery_uv(3'600'000);
  measure_again(rig);
  EXPECT_EQ(last_report(rig), (B{5, 0, 0, 0}));
  rig.clear();
  rig.pmu().set_battery_uv(3'750'000);  // the voltage recovers by 150 mV
  measure_again(rig);
  EXPECT_TRUE(level_reports(rig).empty()) << "no new level";
  EXPECT_EQ(v_hbat_StateOfChargeLevel, HBAT_LEVEL_ONE);
}

// A battery that reads 0.5 V higher than the average: each answer is refused (0x700529E1) and
// measured again, the 16th starts a new series whose average is the new voltage.
TEST(BatteryProcess, AJumpIsRefusedFifteenTimesThenANewSeriesTakesIt) {
  Rig rig;
  started(rig, 3'700'000);
  ASSERT_EQ(last_report(rig), (B{10, 0, 0, 0}));
  const std::size_t before = rig.count_report(0x700529E1);
  rig.pmu().set_battery_uv(4'200'000);
  measure_again(rig);
  rig.run_for(board::from_s(2));
  EXPECT_EQ(rig.count_report(0x700529E1) - before, 15u);
  EXPECT_EQ(rig.count_report(0x700529E0), 0u);
  EXPECT_NEAR(v_hbat_Voltage1Average, 4'200'000, 20'000) << "the new series' average";
  EXPECT_EQ(v_hbat_StateOfChargeLevel, HBAT_LEVEL_TWO) << "bars do not rise during one discharge";
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(BatteryProcess, BelowL0OneLowBatteryIndicationThenTheSwitchOff) {
  Rig rig;
  started(rig, 3'450'000);
  ASSERT_EQ(last_report(rig), (B{0, 0, 1, 0}));
  rig.pmu().set_battery_uv(3'340'000);
  measure_again(rig);
  rig.run_for(board::from_s(5));
  std::size_t low = 0;
  for (const auto& r : rig.received_by(ENV))
    if (r.type == MOBI_HBAT_BATTERY_LOW_IND && r.from == HBAT) ++low;
  EXPECT_EQ(low, 1u);
  EXPECT_EQ(last_report(rig), (B{0, 0, 1, 0}));
  // The environment manager starts the switch-off (the user interface then ends it).
  EXPECT_NE(rig.last_to(41, MOBI_ENV_SWITCHOFF_IND), nullptr);
}

// Charging: the charger plugged on a started handset at `uv`.
void charging(Rig& rig, std::uint32_t uv) {
  started(rig, uv);
  rig.at_interrupt([&] { rig.pmu().plug_charger(true); });
  rig.run_for(board::from_s(1));
  ASSERT_EQ(hbat_state(), s_hbat_CCCV_CHARGE);
  ASSERT_NE(v_dpw_SleepBitField & (1u << 8), 0u) << "no deep sleep while charging";
}

void set_temperature(Rig& rig, std::int32_t millidegrees) { rig.pmu().battery().set_temperature_mdeg(millidegrees); }

TEST(BatteryProcess, SecurityTimerSuspendsTheChargeWithTheFullLevel) {
  s_hee_BatParam.v_hee_SecurityTimerEndCharge = 1;  // minutes
  Rig rig;
  charging(rig, 3'700'000);
  EXPECT_EQ(last_report(rig)[1], 1) << "in charge";
  rig.run_for(board::from_s(50));
  EXPECT_EQ(hbat_state(), s_hbat_CCCV_CHARGE) << "before the minute";
  rig.run_for(board::from_s(12));
  EXPECT_EQ(hbat_state(), s_hbat_SUSPENDED_CHARGE);
  EXPECT_EQ(last_report(rig), (B{20, 0, 0, 1})) << "suspended reads as not charging, complete";
  EXPECT_EQ(v_dpw_SleepBitField & (1u << 8), 0u);
  // The battery is still below the drop voltage, yet no recharge follows a
  // security time-out (only a new plug-in starts a charge).
  rig.run_for(board::from_s(10));
  EXPECT_EQ(hbat_state(), s_hbat_SUSPENDED_CHARGE);
  s_hee_BatParam = c_hee_BatParamDefaults;
}

TEST(BatteryProcess, TemperatureSuspendsAtTheLimitAndRestartsWithinTheRestartWindow) {
  Rig rig;
  charging(rig, 3'700'000);
  // Charging needs an average strictly between 0 C and 45 C (thermistor readings
  // quantised: 44.805 C and 45.194 C).
  set_temperature(rig, 44'800);
  rig.run_for(board::from_s(6));
  EXPECT_EQ(hbat_state(), s_hbat_CCCV_CHARGE);
  set_temperature(rig, 45'200);
  rig.run_for(board::from_s(6));
  EXPECT_EQ(hbat_state(), s_hbat_SUSPENDED_CHARGE);
  EXPECT_EQ(v_hbat_StartSuspendedDueToTempPb, 1);
  // The restart needs an average within 3 C .. 42 C (42.208 C, then 41.948 C).
  set_temperature(rig, 42'200);
  rig.run_for(board::from_s(12));
  EXPECT_EQ(hbat_state(), s_hbat_SUSPENDED_CHARGE);
  set_temperature(rig, 42'000);
  rig.run_for(board::from_s(12));
  EXPECT_EQ(hbat_state(), s_hbat_CCCV_CHARGE);
  EXPECT_EQ(last_report(rig)[1], 1) << "charging again";
  // The cold side: 2.772 C stays suspended, 3.168 C restarts.
  set_temperature(rig, -1'000);
  rig.run_for(board::from_s(6));
  EXPECT_EQ(hbat_state(), s_hbat_SUSPENDED_CHARGE);
  set_temperature(rig, 2'800);
  rig.run_for(board::from_s(12));
  EXPECT_EQ(hbat_state(), s_hbat_SUSPENDED_CHARGE);
  set_temperature(rig, 3'200);
  rig.run_for(board::from_s(12));
  EXPECT_EQ(hbat_state(), s_hbat_CCCV_CHARGE);
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(BatteryProcess, FailedThermistorStopsTheCharge) {
  Rig rig;
  charging(rig, 3'700'000);
  rig.pmu().battery().set_thermistor_failed(true);
  rig.run_for(board::from_s(3));
  EXPECT_EQ(hbat_state(), s_hbat_SUSPENDED_CHARGE);
  EXPECT_TRUE(rig.has_report(0x70052C01));
  EXPECT_EQ(rig.pmu().reg(0x24) & 0x01, 0) << "charger off";
  rig.run_for(board::from_s(10));
  EXPECT_EQ(hbat_state(), s_hbat_SUSPENDED_CHARGE) << "no restart on a failed reading";
  rig.pmu().battery().set_thermistor_failed(false);
  rig.run_for(board::from_s(12));
  EXPECT_EQ(hbat_state(), s_hbat_CCCV_CHARGE);
}

TEST(BatteryProcess, CompleteChargeThenRechargeBelowTheDropVoltage) {
  Rig rig;
  charging(rig, 4'150'000);
  // The charger reports its end current with the state of a finished charge.
  for (int i = 0; i < 60 && last_report(rig) != B{20, 0, 0, 1}; ++i) rig.run_for(board::from_s(60));
  EXPECT_EQ(rig.pmu().reg(0x26), 0x09);
  EXPECT_EQ(last_report(rig), (B{20, 0, 0, 1}));
  EXPECT_EQ(v_dpw_SleepBitField & (1u << 8), 0u);
  rig.clear();
  rig.run_for(board::from_s(8));  // full: at or above 4.1 V, no recharge
  EXPECT_EQ(rig.last_to(HBAT, MOBI_HBAT_START_CHARGE_REQ), nullptr);
  rig.pmu().set_battery_uv(4'050'000);
  rig.run_for(board::from_s(5));
  const power_rig::Received* again = rig.last_to(HBAT, MOBI_HBAT_START_CHARGE_REQ);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->from, HBAT);
  EXPECT_EQ(hbat_state(), s_hbat_CCCV_CHARGE);
  EXPECT_NE(v_dpw_SleepBitField & (1u << 8), 0u);
}

// A real charge from a low battery (level 0 at 3.5 V): the power-management unit's
// charger reports the end of charge once the current falls below its end current,
// and the battery manager ends the charge with the full level, well before the
// 300-minute security timer, the charger switched off and deep sleep allowed again.
TEST(BatteryProcess, ChargeFromALowBatteryEndsByTheChargerNotTheSecurityTimer) {
  Rig rig;
  charging(rig, 3'500'000);
  const board::Cycles start = board::the_board().events.now();
  const board::Cycles security = board::from_s(300 * 60);
  bool ended = false;
  while (!ended && board::the_board().events.now() - start < security) {
    rig.run_for(board::from_s(120));
    const B last = last_report(rig);
    ended = last == B{20, 0, 0, 1};
  }
  ASSERT_TRUE(ended) << "no end of charge within the security time";
  EXPECT_LT(board::the_board().events.now() - start, board::from_s(4 * 3600));
  EXPECT_EQ(v_hbat_StartSuspendedDueToSecTimPb, 0);
  EXPECT_EQ(v_hbat_StartSuspendedDueToVoltPb, 0) << "the charger state showed a finished charge";
  EXPECT_EQ(hbat_state(), s_hbat_CCCV_CHARGE) << "waiting for the drop voltage";
  EXPECT_EQ(rig.pmu().reg(0x26), 0x09) << "charger present, charge ended";
  EXPECT_EQ(rig.pmu().reg(0x24) & 0x01, 0) << "charger off";
  EXPECT_TRUE(rig.pmu().battery().charge_complete());
  EXPECT_EQ(v_dpw_SleepBitField & (1u << 8), 0u);
  // The full battery stays above the drop voltage: no new charge.
  rig.clear();
  rig.run_for(board::from_s(30));
  EXPECT_EQ(rig.last_to(HBAT, MOBI_HBAT_START_CHARGE_REQ), nullptr);
  EXPECT_EQ(rig.blocking, 0u);
}

// The pulsed charge selected: the phases run from the process with the charge
// comparator (port 0xFFFF840A bit 10; 1 = battery below its threshold).
// Phase 1 starting above the threshold goes to phase 2 at once; phase 2 pulses
// (every 4 s) with deep sleep forbidden; after the 30 s relaxation delay a mean
// relaxation of at least 100 ms moves to phase 3, which above the threshold goes on
// to phase 4 at once with the bars full. Below the threshold again, phase 4's
// sampling goes back to phase 3; phase 3's 60 s time-out below the threshold goes
// back to phase 2, whose start goes back to phase 1. A discharge request ends it.
void set_comparator(bool below) {
  const std::uint16_t g = board::sys().gpio_input();
  board::sys().set_gpio_input(static_cast<std::uint16_t>(below ? (g | 0x0400) : (g & ~0x0400)));
}

TEST(BatteryProcess, PulsedChargePhasesRunFromTheProcess) {
  v_hbat_PulsedChargeSelected = 1;
  Rig rig;
  started(rig, 3'700'000);
  set_comparator(false);
  rig.at_interrupt([&] { rig.pmu().plug_charger(true); });
  rig.run_for(board::from_s(1));
  EXPECT_EQ(hbat_state(), s_hbat_TRICKLE_CHARGE_LI_ION);
  EXPECT_EQ(v_hbt3_CurrentPhase, 2);
  EXPECT_EQ(v_hbt3_NbGoToPhase2, 1);
  EXPECT_NE(v_dpw_SleepBitField & (1u << 8), 0u) << "no deep sleep in a pulsed phase";
  EXPECT_EQ(last_report(rig)[1], 1) << "in charge";

  rig.run_for(board::from_s(9));
  EXPECT_GE(v_hbt3_NbPulse, 2u) << "a pulse every 4 s";
  rig.run_for(board::from_s(22));
  EXPECT_GE(v_hbt3_MoyTimeRelaxTick, 100u);
  EXPECT_EQ(v_hbt3_NbGoToPhase3, 1);
  EXPECT_EQ(v_hbt3_NbGoToPhase4, 1);
  EXPECT_EQ(v_hbt3_CurrentPhase, 4);
  EXPECT_EQ(hbat_state(), s_hbat_TRICKLE_CHARGE_LI_ION);
  EXPECT_EQ(v_hbat_StateOfChargeLevel, 15) << "the bars show full";

  set_comparator(true);
  rig.run_for(board::from_s(11));
  EXPECT_EQ(v_hbt3_CurrentPhase, 3);
  EXPECT_EQ(v_hbt3_NbComeBackPhase3, 1);
  EXPECT_EQ(hbat_state(), s_hbat_CONTINUOUS_CHARGE_LI_ION);
  EXPECT_EQ(v_dpw_SleepBitField & (1u << 8), 0u) << "deep sleep allowed in a continuous phase";

  rig.run_for(board::from_s(61));
  EXPECT_EQ(v_hbt3_NbComeBackPhase2, 1);
  EXPECT_EQ(v_hbt3_NbComeBackPhase1, 1);
  EXPECT_EQ(v_hbt3_CurrentPhase, 1);
  EXPECT_EQ(hbat_state(), s_hbat_CONTINUOUS_CHARGE_LI_ION);

  rig.at_interrupt([&] { rig.pmu().plug_charger(false); });
  rig.run_for(board::from_s(2));
  EXPECT_EQ(hbat_state(), s_hbat_DISCHARGE);
  EXPECT_EQ(v_hbt3_CurrentPhase, 0);
  EXPECT_EQ(v_dpw_SleepBitField & (1u << 8), 0u);
  EXPECT_EQ(rig.blocking, 0u);
  v_hbat_PulsedChargeSelected = 0;
}

// Phase 1's time-out with the battery above its threshold suspends the charge
// (voltage cause).
TEST(BatteryProcess, PulsedChargePhaseOneTimeOutAboveTheThresholdSuspends) {
  v_hbat_PulsedChargeSelected = 1;
  s_hee_BatParam.v_hee_TimeOutPhase1 = 10;  // seconds
  Rig rig;
  started(rig, 3'700'000);
  set_comparator(true);
  rig.at_interrupt([&] { rig.pmu().plug_charger(true); });
  rig.run_for(board::from_s(1));
  EXPECT_EQ(hbat_state(), s_hbat_CONTINUOUS_CHARGE_LI_ION);
  EXPECT_EQ(v_hbt3_CurrentPhase, 1);
  set_comparator(false);
  rig.run_for(board::from_s(11));
  EXPECT_EQ(hbat_state(), s_hbat_SUSPENDED_CHARGE);
  EXPECT_EQ(v_hbat_StartSuspendedDueToVoltPb, 1);
  EXPECT_EQ(v_hbt3_CurrentPhase, HBAT_PHASE_SUSPENDED);
  EXPECT_EQ(v_dpw_SleepBitField & (1u << 8), 0u);
  s_hee_BatParam = c_hee_BatParamDefaults;
  v_hbat_PulsedChargeSelected = 0;
}

// A continuous phase whose voltage average goes above the charge limit suspends
// the charge (voltage cause) rather than charging on until its time-out.
TEST(BatteryProcess, PulsedChargeContinuousPhaseAboveTheLimitSuspends) {
  v_hbat_PulsedChargeSelected = 1;
  Rig rig;
  started(rig, 3'950'000);
  s_hee_BatParam.v_hee_VoltageMaxToCharge = 3'900'000;
  set_comparator(true);
  rig.at_interrupt([&] { rig.pmu().plug_charger(true); });
  rig.run_for(board::from_ms(300));
  EXPECT_EQ(hbat_state(), s_hbat_CONTINUOUS_CHARGE_LI_ION);
  rig.run_for(board::from_s(2));  // 16 samples 6 ticks apart
  EXPECT_EQ(hbat_state(), s_hbat_SUSPENDED_CHARGE);
  EXPECT_EQ(v_hbat_StartSuspendedDueToVoltPb, 1);
  EXPECT_EQ(v_hbt3_CurrentPhase, HBAT_PHASE_SUSPENDED);
  s_hee_BatParam = c_hee_BatParamDefaults;
  v_hbat_PulsedChargeSelected = 0;
}

TEST(BatteryProcess, BatteryTextForThePcWithoutAnAtPortIsReportedNotFatal) {
  Rig rig;
  started(rig, 3'900'000);
  rig.send(AT, HBAT, MOBI_HBAT_SEND_BATTABLE_TO_PC_REQ);
  rig.settle();
  EXPECT_TRUE(rig.has_report(0x70016000));
  EXPECT_NE(rig.last_to(AT, MOBI_HBAT_SEND_AT_BATTERY_CNF), nullptr);
  EXPECT_EQ(rig.blocking, 0u);
}

}  // namespace
