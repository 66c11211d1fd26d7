// Pulsed-charge helpers: the one seconds-to-ticks conversion of its timers, the
// mean relaxation time between pulses.
#include <gtest/gtest.h>

#include "hbat.h"

namespace {

TEST(PulsedCharge, SecondsToTicks) {
  struct Case {
    std::uint32_t seconds;
    std::uint32_t ticks;
  };
  // A tick is two frames of 4.615 ms: 9.23 ms; one tick more so that no timer ends early.
  const Case cases[] = {{0, 1},     {4, 434},   {5, 542},        {10, 1084},
                        {30, 3251}, {60, 6501}, {7200, 780'066}, {0xFFFFFFFFu, 0xFFFFFFFFu}};  // the last clamped
  for (const Case& c : cases) EXPECT_EQ(hbt3_40SecondsToTicks(c.seconds), c.ticks) << c.seconds;
}

TEST(PulsedCharge, MeanRelaxation) {
  EXPECT_EQ(hbt3_41MeanRelaxation(30, 0, 50), 0u) << "no pulse";
  EXPECT_EQ(hbt3_41MeanRelaxation(30, 100, 50), 250u);  // (30,000 - 5,000) / 100
  EXPECT_EQ(hbt3_41MeanRelaxation(5, 10, 50), 450u);
  EXPECT_EQ(hbt3_41MeanRelaxation(5, 200, 50), 0u) << "pulses filled the delay";
}

}  // namespace

namespace {

TEST(PulsedCharge, PhaseStartsFollowTheComparator) {
  // Phase 1 with the comparator at 0 goes to phase 2 at once; phase 3 not at 1 goes to phase 4.
  EXPECT_EQ(hbt3_42PhaseAtStart(1, false), 2);
  EXPECT_EQ(hbt3_42PhaseAtStart(1, true), 1);
  EXPECT_EQ(hbt3_42PhaseAtStart(3, false), 4);
  EXPECT_EQ(hbt3_42PhaseAtStart(3, true), 3);
}

TEST(PulsedCharge, TimeOutsOfTheContinuousPhases) {
  EXPECT_EQ(hbt3_43PhaseAtTimeOut(1, false), HBAT_PHASE_SUSPENDED) << "voltage cause";
  EXPECT_EQ(hbt3_43PhaseAtTimeOut(1, true), 1) << "phase 1 again";
  EXPECT_EQ(hbt3_43PhaseAtTimeOut(3, true), 2);
  EXPECT_EQ(hbt3_43PhaseAtTimeOut(3, false), 4);
  // 7,200 s, 4 s, 60 s, 10 s.
  EXPECT_EQ(hbt3_47PhaseTimeOut(1), 780'066u);
  EXPECT_EQ(hbt3_47PhaseTimeOut(2), 434u);
  EXPECT_EQ(hbt3_47PhaseTimeOut(3), 6'501u);
  EXPECT_EQ(hbt3_47PhaseTimeOut(4), 1'084u);
}

TEST(PulsedCharge, VoltageSamplingOfThePulsedPhases) {
  EXPECT_EQ(hbt3_44PhaseAfterSampling(2, 4'200'001, false), HBAT_PHASE_SUSPENDED);
  EXPECT_EQ(hbt3_44PhaseAfterSampling(4, 4'200'001, true), HBAT_PHASE_SUSPENDED);
  EXPECT_EQ(hbt3_44PhaseAfterSampling(2, 4'000'000, true), 1);
  EXPECT_EQ(hbt3_44PhaseAfterSampling(4, 4'000'000, true), 3);
  EXPECT_EQ(hbt3_44PhaseAfterSampling(2, 4'000'000, false), 2) << "the phase starts again";
  EXPECT_EQ(hbt3_44PhaseAfterSampling(4, 4'200'000, false), 4) << "at the cut-off itself";
}

TEST(PulsedCharge, SleepAndRelaxation) {
  for (std::uint8_t p = 1; p <= 4; ++p) EXPECT_EQ(hbt3_45PhaseForbidsSleep(p), p % 2 == 0) << int(p);
  // Phase 2 stops pulsing once the mean relaxation reaches 100 ms; phase 4 goes on.
  EXPECT_TRUE(hbt3_46RelaxationGoesOn(2, 99));
  EXPECT_FALSE(hbt3_46RelaxationGoesOn(2, 100));
  EXPECT_TRUE(hbt3_46RelaxationGoesOn(4, 1000));
}

}  // namespace
