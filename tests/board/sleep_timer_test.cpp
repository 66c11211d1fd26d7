// The board's sleep timer: a programmed sleep stops the frames and ends after
// its count of frames, or at once on any enabled interrupt, with the frames left
// in the count register; the watchdog stands still meanwhile.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/memory_map.h"
#include "board/sysdev.h"

namespace {

constexpr std::uint32_t kCountA = board::map::kSleepTimerBase + 0x6, kStatus = board::map::kSleepTimerBase + 0xE;
constexpr std::uint32_t kPowerMode = 0xFFFF9502;

struct SleepBoard {
  board::Board& b = board::the_board();
  board::SystemDevices& sys = board::sys();
  SleepBoard() {
    sys.power_on({});
    b.frame_timer.start();
    b.events.run_until(b.events.now() + board::kCyclesPerFrame / 2);  // mid-frame
  }
  void sleep(std::uint16_t frames) {
    b.bus.write(kCountA, frames, 2);
    b.bus.write(kPowerMode, 0x0600, 2);  // first mode, processor clock stop
  }
};

TEST(SleepTimer, ProgrammedSleepSkipsItsFramesAndWakesUp) {
  SleepBoard s;
  const std::uint32_t frames_before = s.b.frame_timer.frames();
  const board::Cycles t0 = s.b.events.now();
  s.sleep(100);
  EXPECT_TRUE(s.sys.sleep_timer.asleep());
  EXPECT_FALSE(s.b.frame_timer.running());
  // The 100th skipped frame boundary ends the sleep.
  s.b.events.run_until(t0 + 101 * board::kCyclesPerFrame);
  EXPECT_FALSE(s.sys.sleep_timer.asleep());
  EXPECT_EQ(s.b.bus.read(kCountA, 2), 0u) << "no frame left";
  EXPECT_EQ(s.b.bus.read(kStatus, 2), 2u) << "ran out";
  EXPECT_EQ(s.sys.intc.pir() & (1u << board::src::kWakeUp), 1u << board::src::kWakeUp);
  EXPECT_TRUE(s.b.frame_timer.running());
  EXPECT_LE(s.b.frame_timer.frames() - frames_before, 2u) << "the slept frames were not signalled";
  EXPECT_EQ(s.sys.sleep_timer.wake_ups(), 1u);
  EXPECT_EQ(s.b.bus.read(kPowerMode, 2) & 0x0400, 0u);
}

TEST(SleepTimer, AnEnabledInterruptEndsTheSleepWithTheFramesLeft) {
  SleepBoard s;
  s.b.bus.write(board::map::kIntcBase, 1u << board::src::kKeypad, 4);  // keypad enabled
  const board::Cycles t0 = s.b.events.now();
  s.sleep(100);
  // 10 frame boundaries pass (the first half a frame after the start), then a key.
  s.b.events.run_until(t0 + 10 * board::kCyclesPerFrame);
  s.sys.intc.set_line(board::src::kKeypad, true);
  EXPECT_FALSE(s.sys.sleep_timer.asleep());
  EXPECT_EQ(s.b.bus.read(kCountA, 2), 90u);
  EXPECT_EQ(s.b.bus.read(kStatus, 2), 4u) << "ended by an interrupt";
  s.sys.intc.set_line(board::src::kKeypad, false);
}

TEST(SleepTimer, TheWatchdogStandsStillWhileAsleep) {
  SleepBoard s;
  s.sys.reset_power.enable(true);  // 8 s
  const board::Cycles left = s.sys.reset_power.watchdog_deadline() - s.b.events.now();
  s.sleep(2000);  // 9.2 s, longer than the watchdog's time
  s.b.events.run_until(s.b.events.now() + 2001 * board::kCyclesPerFrame);
  EXPECT_FALSE(s.sys.sleep_timer.asleep());
  EXPECT_TRUE(s.sys.reset_power.watchdog_pending());
  EXPECT_EQ(s.sys.reset_power.watchdog_deadline() - s.b.events.now() <= left, true);
  EXPECT_GT(s.sys.reset_power.watchdog_deadline(), s.b.events.now());
  s.sys.reset_power.enable(false);
}

}  // namespace
