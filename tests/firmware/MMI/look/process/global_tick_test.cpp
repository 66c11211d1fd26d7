// The look's global tick on timer 1's compare channel 0, read back from the
// board's timer registers: each compare event (the interrupt treatment's call)
// counts 4 ms and moves the compare 1,000 counts on; at a full second the tick
// stops itself unless the stopwatch is in use.
#include <gtest/gtest.h>

#include <cstdint>

#include "dinhw.h"
#include "hw.h"
#include "lk4disp.h"
#include "lk1appvar.h"
#include "lk4tim.h"
#include "org.h"

namespace {

std::uint16_t Compare() { return hw_read16(DIN_TIMER1 + a_din_TimerCompare[0]); }
bool Enabled() { return (hw_read16(DIN_TIMER1 + DIN_TIMER_CTRL) & DIN_TIMER_CH0) != 0; }
void Ticks(int n) {
  for (int k = 0; k < n; ++k) lk4_13TimerInterrupt();
}

// The organiser's stopwatch marks, which the organiser's library keeps and the engine's tick reads
// there itself: no module registers anything with the engine.
struct Stopwatch {
  Stopwatch(bool on, u8 stops) {
    lk_ClearVariables();
    fTimerOn = on, nbStop = stops;
  }
  ~Stopwatch() { fTimerOn = false, nbStop = 0; }
};

TEST(GlobalTick, CountsWhileTheStopwatchRuns) {
  Stopwatch sw(true, 0);
  const std::uint16_t counter = hw_read16(DIN_TIMER1 + DIN_TIMER_CNT);
  lk_StartGlobalTimer();
  EXPECT_TRUE(Enabled());
  EXPECT_EQ(Compare(), static_cast<std::uint16_t>(counter + 1000));
  Ticks(625);  // 2.5 s
  EXPECT_EQ(lk_GetGlobalTickCount(GLOBALTICK_MILISEC), 2500u);
  const struct {
    u8 type;
    u32 want;
  } reads[] = {{GLOBALTICK_SEC, 2},
               {GLOBALTICK_100MILISEC, 25},
               {GLOBALTICK_10MILISEC, 250},
               {GLOBALTICK_MICROSEC, 2500000},
               {5, 0}};
  for (const auto& r : reads) EXPECT_EQ(lk_GetGlobalTickCount(r.type), r.want) << int(r.type);
  EXPECT_EQ(Compare(), static_cast<std::uint16_t>(counter + 626 * 1000));
  EXPECT_TRUE(Enabled());
  EXPECT_EQ(hw_read8(DIN_TIMER1 + DIN_TIMER_EVENT) & DIN_TIMER_EVENT_CH0, 0);
  lk_StopGlobalTimer();
  EXPECT_FALSE(Enabled());
  EXPECT_EQ(lk_GetGlobalTickCount(GLOBALTICK_MICROSEC), 0u);
}

TEST(GlobalTick, StopsItselfAtAFullSecondWithoutTheStopwatch) {
  const struct {
    bool on;
    u8 stops;
    bool stops_itself;
  } cases[] = {{false, 0, true}, {false, 5, true}, {false, 9, true}, {false, 1, false}, {false, 4, false}};
  for (const auto& c : cases) {
    Stopwatch sw(c.on, c.stops);
    lk_StartGlobalTimer();
    Ticks(249);
    EXPECT_EQ(lk_GetGlobalTickCount(GLOBALTICK_MILISEC), 996u);
    Ticks(1);
    EXPECT_EQ(Enabled(), !c.stops_itself) << int(c.stops);
    EXPECT_EQ(v_Global_sec, c.stops_itself ? 0u : 1u) << int(c.stops);
    EXPECT_EQ(v_Global_microsec, 0u) << int(c.stops);
    lk_StopGlobalTimer();
  }
}

TEST(GlobalTick, SecondsWrapAtTheirLastValue) {
  Stopwatch sw(true, 0);
  lk_StartGlobalTimer();
  v_Global_sec = 0xFFFFFFFE;
  v_Global_microsec = 996000;
  Ticks(1);
  EXPECT_EQ(v_Global_sec, 0u);
  EXPECT_EQ(v_Global_microsec, 0u);
  EXPECT_TRUE(Enabled());
  lk_StopGlobalTimer();
}

}  // namespace
