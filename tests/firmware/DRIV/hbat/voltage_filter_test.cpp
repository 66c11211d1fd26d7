// Plausibility of the battery-voltage answers: readings out of 2.5..5 V, an average more than
// 2 V away replaced by the answer, jumps of more than 0.3 V refused (the average used, a new
// measurement asked) until the 16th the same way starts a new series, and no jump refused while
// that series runs.
#include <gtest/gtest.h>

#include "hbat.h"

namespace {

void fresh(s32 average) {
  v_hbat_Voltage1Average = average;
  v_hbt5_VoltUpCount = v_hbt5_VoltDownCount = v_hbt5_VoltageDropCnt = v_hbt5_NewSeriesPending = 0;
}

struct Want {
  s32 value;
  u32 error;
  bool ask;
  bool new_series;
};

void expect(const t_hbat_VoltageVerdict& got, const Want& want, const std::string& what) {
  EXPECT_EQ(got.v_Value, want.value) << what;
  EXPECT_EQ(got.v_Error, want.error) << what;
  EXPECT_EQ(got.v_AskAgain, want.ask) << what;
  EXPECT_EQ(got.v_NewSeries, want.new_series) << what;
}

constexpr u32 UP = 0x700529E1, DOWN = 0x700529E0, RANGE = 0x70052904;

TEST(BatteryVoltageFilter, OneAnswerAgainstTheAverage) {
  struct Case {
    s32 average, v;
    Want want;
    s32 average_after;
    u8 up, down, drops;
  };
  const Case cases[] = {
      {3'700'000, 3'700'000, {3'700'000, 0, false, false}, 3'700'000, 0, 0, 0},
      // 0.3 V away is no jump; one microvolt more is refused with the average.
      {3'700'000, 4'000'000, {4'000'000, 0, false, false}, 3'700'000, 0, 0, 0},
      {3'700'000, 4'000'001, {3'700'000, UP, true, false}, 3'700'000, 1, 0, 0},
      {3'700'000, 3'400'000, {3'400'000, 0, false, false}, 3'700'000, 0, 0, 0},
      {3'700'000, 3'399'999, {3'700'000, DOWN, true, false}, 3'700'000, 0, 1, 0},
      // The range ends 2.5 V and 5 V belong to it (and are jumps here).
      {3'700'000, 2'500'000, {3'700'000, DOWN, true, false}, 3'700'000, 0, 1, 0},
      {3'700'000, 5'000'000, {3'700'000, UP, true, false}, 3'700'000, 1, 0, 0},
      {3'700'000, 2'499'999, {3'700'000, RANGE, true, false}, 3'700'000, 0, 0, 1},
      {3'700'000, 5'000'001, {3'700'000, RANGE, true, false}, 3'700'000, 0, 0, 1},
      // Out of range and more than 2 V away: still no battery reading, never the new average.
      {3'700'000, 1'000'000, {3'700'000, RANGE, true, false}, 3'700'000, 0, 0, 1},
      {3'700'000, 5'800'000, {3'700'000, RANGE, true, false}, 3'700'000, 0, 0, 1},
      // No average yet (0): the first reading becomes it; an implausible one is not used.
      {0, 3'700'000, {3'700'000, 0, false, false}, 3'700'000, 0, 0, 0},
      {0, 2'000'000, {0, RANGE, true, false}, 0, 0, 0, 1},
      // An average more than 2 V away from a plausible reading is replaced by it.
      {2'600'000, 4'700'000, {4'700'000, 0, false, false}, 4'700'000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    fresh(c.average);
    const std::string what = std::to_string(c.average) + " -> " + std::to_string(c.v);
    expect(hbt5_41TreatVoltage1OutOfRange(c.v), c.want, what);
    EXPECT_EQ(v_hbat_Voltage1Average, c.average_after) << what;
    EXPECT_EQ(v_hbt5_VoltUpCount, c.up) << what;
    EXPECT_EQ(v_hbt5_VoltDownCount, c.down) << what;
    EXPECT_EQ(v_hbt5_VoltageDropCnt, c.drops) << what;
  }
}

TEST(BatteryVoltageFilter, SixteenJumpsTheSameWayStartANewSeries) {
  struct Case {
    const char* name;
    s32 jump;
    u32 error;
  };
  const Case cases[] = {{"up", 4'100'000, UP}, {"down", 3'300'000, DOWN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh(3'700'000);
    for (int i = 1; i <= 15; ++i)
      expect(hbt5_41TreatVoltage1OutOfRange(c.jump), {3'700'000, c.error, true, false}, "jump " + std::to_string(i));
    // The 16th is taken and starts a new series; the counters start again.
    expect(hbt5_41TreatVoltage1OutOfRange(c.jump), {c.jump, 0, false, true}, "jump 16");
    EXPECT_EQ(v_hbt5_VoltUpCount + v_hbt5_VoltDownCount, 0);
    // While the series runs no jump is refused, however far (within 2 V).
    expect(hbt5_41TreatVoltage1OutOfRange(3'700'000 + (3'700'000 - c.jump)),
           {3'700'000 + (3'700'000 - c.jump), 0, false, false}, "during the series");
    // Its average ends it: jumps from the new average are refused again.
    hbt5_44SetVoltageAverage(c.jump);
    expect(hbt5_41TreatVoltage1OutOfRange(3'700'000), {c.jump, c.error == UP ? DOWN : UP, true, false}, "after");
  }
}

TEST(BatteryVoltageFilter, AValueThatIsNoJumpCountsOneDown) {
  fresh(3'700'000);
  const s32 seq[] = {4'100'000, 4'100'000, 4'100'000, 3'700'000, 3'300'000, 3'700'000};
  const u8 up[] = {1, 2, 3, 2, 1, 0};
  const u8 down[] = {0, 0, 0, 0, 1, 0};
  for (std::size_t i = 0; i < std::size(seq); ++i) {
    hbt5_41TreatVoltage1OutOfRange(seq[i]);
    EXPECT_EQ(v_hbt5_VoltUpCount, up[i]) << i;
    EXPECT_EQ(v_hbt5_VoltDownCount, down[i]) << i;
  }
}

}  // namespace
