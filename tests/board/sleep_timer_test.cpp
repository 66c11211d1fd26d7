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
    // The devices as at power-on: nothing enabled or pending from an earlier test.
    sys.reset_all();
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

// A peripheral's DMA source (UART1 reception, 23) is enabled by the peripheral's
// own bit (7): pending, it interrupts the processor and so it ends the sleep too.
TEST(SleepTimer, ADmaInterruptEndsTheSleep) {
  SleepBoard s;
  constexpr unsigned kUart1RxDma = 23;
  s.b.bus.write(board::map::kIntcBase, 1u << board::src::kUart1Rx, 4);
  s.sleep(100);
  ASSERT_TRUE(s.sys.sleep_timer.asleep());
  s.sys.intc.pulse(kUart1RxDma);
  EXPECT_FALSE(s.sys.sleep_timer.asleep()) << "the processor runs: the sleep is over";
  EXPECT_EQ(s.b.bus.read(kStatus, 2), 4u) << "ended by an interrupt";
}

// A restart of the watchdog while its clock stands still arms nothing during
// the sleep; once awake, one expiry is pending and the next restart moves it.
TEST(SleepTimer, AWatchdogRestartWhileAsleepLeavesOneExpiry) {
  SleepBoard s;
  board::ResetPower& w = s.sys.reset_power;
  w.enable(true);  // 8 s
  s.sleep(2000);   // 9.2 s
  s.b.events.run_until(s.b.events.now() + board::from_s(1));
  w.kick(board::ResetPower::kWatchdogDefault);
  EXPECT_FALSE(w.watchdog_pending()) << "nothing counts during the sleep";
  for (int i = 0; i < 2100 && s.sys.sleep_timer.asleep(); ++i)
    s.b.events.run_until(s.b.events.now() + board::kCyclesPerFrame);
  ASSERT_FALSE(s.sys.sleep_timer.asleep());
  // The reload counts from the wake-up (within the frame just run).
  const board::Cycles full = 0x3FFF * board::ResetPower::kCyclesPerWatchdogUnit;
  EXPECT_GT(w.watchdog_deadline() + board::kCyclesPerFrame, s.b.events.now() + full);
  EXPECT_LE(w.watchdog_deadline(), s.b.events.now() + full);
  // Restarted every second for 20 s: no expiry left behind fires (it would end
  // the test program through the board's default reset action).
  for (int i = 0; i < 20; ++i) {
    s.b.events.run_until(s.b.events.now() + board::from_s(1));
    w.kick(board::ResetPower::kWatchdogDefault);
  }
  EXPECT_TRUE(w.watchdog_pending());
  w.enable(false);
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
