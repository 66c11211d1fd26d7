// Deep-sleep decision rules: the forbid masks, layer 1's allowance, the sleep
// bounded by the kernel timers, the catch-up of the timers, the calibration need.
#include <gtest/gtest.h>

#include "din1frame.h"
#include "dpw0sleep.h"
#include "kernel_harness.h"

namespace {

TEST(SleepRules, ForbidMasks) {
  struct Case {
    std::uint32_t word;
    t_dpw_SleepDecision decision;
  };
  const Case cases[] = {
      {0, DPW_DEEP_SLEEP_ALLOWED},
      {1u << 12, DPW_STEP_STOPPED},       // environment manager start-up
      {1u << 13, DPW_STEP_STOPPED},       // charger handling
      {1u << 20, DPW_STEP_STOPPED},       // test tool
      {1u << 7, DPW_NO_SLEEP},            // serial port in use: no sleep, no idle
      {1u << 8, DPW_NO_SLEEP},            // battery charging phases
      {1u << 29, DPW_NO_SLEEP},           // pcm
      {1u << 4, DPW_IDLE_ONLY},           // ADC reading
      {1u << 9, DPW_IDLE_ONLY},           // I2C transfer
      {1u << 2, DPW_IDLE_ONLY},           // calibration must be done
      {1u << 0, DPW_DEEP_SLEEP_ALLOWED},  // bits 0, 1, 3 and 31 let it sleep
      {(1u << 1) | (1u << 3) | (1u << 31), DPW_DEEP_SLEEP_ALLOWED},
      {(1u << 7) | (1u << 12), DPW_STEP_STOPPED},
  };
  for (const Case& c : cases) EXPECT_EQ(dpw0_32SleepDecision(c.word), c.decision) << std::hex << c.word;
}

class SleepTime : public ::testing::Test {
 protected:
  void SetUp() override {
    kh::init({});
    v_din1_RtkTick = 0;
    v_dpw_AskedSleepTime = 0xFFFE;
    v_dpw_MaxSleepDuration = 2000;
  }
};

TEST_F(SleepTime, AllowanceOfFiftyFramesWithNoTimer) {
  dpw0_1SetSleepTime(50);
  EXPECT_EQ(v_dpw_AskedSleepTime, 49);
  EXPECT_EQ(v_dpw_FrameInterruptInSleep, 1);
  EXPECT_EQ(dpw0_30ProgrammedSleepTime(), 49);
  v_dpw_MaxSleepDuration = 20;
  EXPECT_EQ(dpw0_30ProgrammedSleepTime(), 20);
  dpw0_1SetSleepTime(0);
  EXPECT_EQ(v_dpw_AskedSleepTime, 0xFFFF);
}

TEST_F(SleepTime, ThreeTickTimerWithTheOddFrameGivesFourFrames) {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, 9), 0x0901), 5, 2, RTK_TIMER_ONE_SHOT, 0);  // due in 3 ticks
  ASSERT_EQ(RtkDetermineSleep(), 3u);
  v_din1_RtkTick = 1;
  EXPECT_EQ(dpw0_30ProgrammedSleepTime(), 4);  // 2 x 3 - 1 - 1
  v_din1_RtkTick = 0;
  EXPECT_EQ(dpw0_30ProgrammedSleepTime(), 5);
  RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, 9), 0x0901));
}

TEST_F(SleepTime, SevenSleptFramesAdvanceTheTimersByThreeTicks) {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, 9), 0x0902), 5, 9, RTK_TIMER_ONE_SHOT, 0);  // due in 10 ticks
  const std::uint32_t before = v_Rtk_TickCounter;
  v_din1_RtkTick = 0;
  dpw0_31AdvanceTimersAfterSleep(7);
  EXPECT_EQ(v_Rtk_TickCounter - before, 3u);
  EXPECT_EQ(v_din1_RtkTick, 1u) << "the odd frame is kept";
  EXPECT_EQ(RtkDetermineSleep(), 7u);
  dpw0_31AdvanceTimersAfterSleep(1);  // with the kept frame: one more tick
  EXPECT_EQ(v_Rtk_TickCounter - before, 4u);
  EXPECT_EQ(v_din1_RtkTick, 0u);
  RtkStopTimer(Rtk_TimerId(Rtk_Identity(0, 9), 0x0902));
}

TEST(SleepCalibration, LargeDriftDoesNotWrapBelowTheThreshold) {
  struct Case {
    std::int32_t drift;
    std::uint32_t temp;
    std::uint32_t word;
    bool needed;
  };
  const Case cases[] = {
      {0, 0, 0, false},
      {319, 0, 0, false},                    // 1,914,000,000
      {320, 0, 0, true},                     // 1,920,000,000: at the threshold
      {-320, 0, 0, true},                    // the drift's size counts
      {0, 6'000'000, 0, true},               // 1,920,000,000 from the temperature alone
      {716, 0, 0, true},                     // 4,296,000,000 wraps to 1,032,704 in 32 bits
      {0, 0, 1u << 2, true},                 // must be done
      {0, 0, (1u << 2) | (1u << 1), false},  // already running
  };
  for (const Case& c : cases)
    EXPECT_EQ(dpw0_33CalibrationNeeded(c.drift, c.temp, c.word), c.needed) << c.drift << " " << c.temp;
}

}  // namespace
