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
