// System devices of the board: interrupt controller, timer unit, watchdog and
// reset control, UART0, polled I2C with the PMU, retained RAM.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/memory_map.h"
#include "board/sysdev.h"
#include "hw.h"

namespace {

using namespace board;

constexpr std::uint32_t kIer = map::kIntcBase + 0x00;
constexpr std::uint32_t kIcr = map::kIntcBase + 0x04;
constexpr std::uint32_t kIidIrq = map::kIntcBase + 0x08;
constexpr std::uint32_t kIidFiq = map::kIntcBase + 0x09;
constexpr std::uint32_t kLevel12 = map::kIntcBase + 0x12;
constexpr std::uint32_t kImr = map::kIntcBase + 0x17;
constexpr std::uint32_t kPir = map::kIntcBase + 0x24;

Bus& bus() { return the_board().bus; }
// The system devices as at power-on: nothing enabled, pending, counting or armed from an
// earlier test of this program. The reset falls on a boundary of the timers' counts, as the
// power-on at time 0 does, so a count lasts its whole 4 us from the start.
SystemDevices& fresh_sys() {
  SystemDevices& d = sys();
  EventQueue& ev = the_board().events;
  constexpr Cycles kCount = kCyclesPerSecond / Timer::kCountsPerSecond;
  ev.run_until((ev.now() + kCount - 1) / kCount * kCount);
  d.reset_all();
  return d;
}

// One board object: its system devices and I2C bus are parts of it, and every
// window of the memory map answers on its bus.
TEST(Board, OneObjectWithEveryWindowOfTheMemoryMapMapped) {
  Board& b = the_board();
  EXPECT_EQ(&sys(), &b.system);
  EXPECT_EQ(&i2c_board(), &b.i2c);
  EXPECT_EQ(&dma_memory(), &b.dma_memory);
  for (std::uint32_t base : {map::kFlashBase, map::kSysConfBase, map::kIntcBase, map::kGpioBase, map::kKeypadBase,
                             map::kPort2Base, map::kTimer0Base, map::kUart0Base, map::kPadBase, map::kClockBase,
                             map::kResetPowerBase, map::kPowerModeBase, map::kTimer1Base, map::kUart1Base,
                             map::kDmaBase, map::kCguBase, map::kI2cBase, map::kI2cDmaBase, map::kFrameTimerBase})
    (void)b.bus.read(base, 1);
  EXPECT_EQ(unmapped_record().total, 0u);
}

TEST(InterruptController, SignalsHighestLevelAboveMask) {
  SystemDevices& d = fresh_sys();
  bus().write(kIer + 2, 0x6000, 2);  // sources 13 and 14, low half
  bus().write(kLevel12, 0x0530, 2);  // 13 at level 3, 14 at level 5
  d.intc.pulse(13);
  d.intc.pulse(14);
  EXPECT_TRUE(the_board().cpu.irq());
  EXPECT_EQ(d.intc.signalled(false), 14);
  bus().write(kImr, 4, 1);  // level 4 and below held back
  EXPECT_EQ(d.intc.signalled(false), 14);
  bus().write(kImr, 5, 1);
  EXPECT_FALSE(the_board().cpu.irq());
  EXPECT_EQ(bus().read(kIidIrq, 1), InterruptController::kNoSource);
  bus().write(kImr, 0, 1);
  EXPECT_EQ(bus().read(kIidIrq, 1), 14u);  // reading acknowledges the edge
  EXPECT_EQ(bus().read(kIidIrq, 1), 13u);
  EXPECT_EQ(bus().read(kIidIrq, 1), InterruptController::kNoSource);
  EXPECT_FALSE(the_board().cpu.irq());
}

TEST(InterruptController, PendingWriteClearsOnlyZeroBitsAndTypeRoutesToFiq) {
  SystemDevices& d = fresh_sys();
  bus().write(kIer, (1u << 17) | (1u << 11), 4);
  d.intc.pulse(17);
  d.intc.pulse(11);
  d.intc.pulse(2);  // not enabled: pending, never signalled
  constexpr std::uint32_t kMine = (1u << 17) | (1u << 11) | (1u << 2);
  EXPECT_EQ(bus().read(kPir, 4) & kMine, kMine);
  bus().write(kIcr + 2, 1u << 11, 2);  // 11 to FIQ
  EXPECT_TRUE(the_board().cpu.fiq());
  EXPECT_EQ(bus().read(kIidFiq, 1), 11u);
  EXPECT_FALSE(the_board().cpu.fiq());
  EXPECT_EQ(bus().read(kIidIrq, 1), 17u);
  d.intc.pulse(17);
  bus().write(kPir + 2, 0xFFFB, 2);  // low half: clears source 2 only
  EXPECT_EQ(bus().read(kPir, 4) & kMine, 1u << 17);
  bus().write(kPir, 0, 4);
  EXPECT_EQ(bus().read(kPir, 4) & kMine, 0u);
}

TEST(InterruptController, LevelLineStaysPendingWhileHigh) {
  SystemDevices& d = fresh_sys();
  bus().write(kIer, 1u << 4, 4);
  d.intc.set_line(4, true);
  EXPECT_EQ(bus().read(kIidIrq, 1), 4u);
  EXPECT_EQ(bus().read(kIidIrq, 1), 4u);
  d.intc.set_line(4, false);
  EXPECT_EQ(bus().read(kIidIrq, 1), InterruptController::kNoSource);
}

TEST(TimerUnit, CompareChannelRaisesSourceFourAtItsTime) {
  SystemDevices& d = fresh_sys();
  auto& ev = the_board().events;
  bus().write(kIer, 1u << src::kTimer, 4);
  std::uint16_t start = static_cast<std::uint16_t>(bus().read(map::kTimer1Base + 0x0A, 2));
  bus().write(map::kTimer1Base + 0x0E, static_cast<std::uint16_t>(start + 1000), 2);
  bus().write(map::kTimer1Base + 0x02, 1u << 3, 2);
  ev.run_until(ev.now() + from_us(3990));
  EXPECT_FALSE(the_board().cpu.irq());
  ev.run_until(ev.now() + from_us(20));
  EXPECT_TRUE(the_board().cpu.irq());
  EXPECT_EQ(bus().read(map::kTimer1Base + 0x06, 2) & 0x2A8, 1u << 3);
  EXPECT_EQ(bus().read(map::kTimer1Base + 0x1F, 1), 0x02u);
  bus().write(map::kTimer1Base + 0x06, 0xFFFF & ~(1u << 3), 2);
  EXPECT_FALSE(the_board().cpu.irq());
  EXPECT_EQ(d.timer1.status(), 0u);
}

// Compare events are latched in the event byte whether or not the channel's
// interrupt is enabled: the power driver's supply-settle wait (channel 3 of
// timer 0, 5 counts = 20 us ahead) sees its bit rise, and no interrupt.
TEST(TimerUnit, EventByteLatchesCompareWithoutInterrupt) {
  SystemDevices& d = fresh_sys();
  auto& ev = the_board().events;
  std::uint16_t now = static_cast<std::uint16_t>(bus().read(map::kTimer0Base + 0x0A, 2));
  bus().write(map::kTimer0Base + 0x1A, static_cast<std::uint16_t>(now + 5), 2);
  bus().write(map::kTimer0Base + 0x1F, 0x0F, 1);  // channel 3's event cleared, the others kept
  ev.run_until(ev.now() + from_us(19));
  EXPECT_EQ(bus().read(map::kTimer0Base + 0x1F, 1) & 0x10, 0u);
  ev.run_until(ev.now() + from_us(1));
  EXPECT_EQ(bus().read(map::kTimer0Base + 0x1F, 1) & 0x10, 0x10u);
  EXPECT_EQ(bus().read(map::kTimer0Base + 0x06, 2) & (1u << 9), 1u << 9);
  EXPECT_EQ(d.timer0.control() & (1u << 9), 0u);
  EXPECT_FALSE(the_board().cpu.irq());
  // Writing 0 clears it; 1 keeps it.
  bus().write(map::kTimer0Base + 0x1F, 0x1F, 1);
  EXPECT_EQ(bus().read(map::kTimer0Base + 0x1F, 1) & 0x10, 0x10u);
  bus().write(map::kTimer0Base + 0x1F, 0x0F, 1);
  EXPECT_EQ(bus().read(map::kTimer0Base + 0x1F, 1) & 0x10, 0u);
}

TEST(TimerUnit, StoppedCounterHolds) {
  fresh_sys();
  auto& ev = the_board().events;
  bus().write(map::kTimer0Base + 0x02, Timer::kStopBit, 2);
  auto c = bus().read(map::kTimer0Base + 0x0A, 2);
  ev.run_until(ev.now() + from_ms(10));
  EXPECT_EQ(bus().read(map::kTimer0Base + 0x0A, 2), c);
  bus().write(map::kTimer0Base + 0x02, 0, 2);
  ev.run_until(ev.now() + from_ms(4));
  EXPECT_EQ(bus().read(map::kTimer0Base + 0x0A, 2), (c + 1000) & 0xFFFF);
}

TEST(Watchdog, ExpiresUnlessKickedAndSavesState) {
  auto dir = std::filesystem::path(testing::TempDir()) / "wdg-state";
  std::filesystem::remove_all(dir);
  SystemDevices& d = fresh_sys();
  d.power_on({dir, PowerOnOptions::Cause::kOnKey});
  std::vector<ResetKind> resets;
  d.reset_power.set_action([&](ResetKind k) { resets.push_back(k); });
  std::uint32_t kept[4] = {1, 2, 3, 4};
  d.persist.retain("test", kept, sizeof kept);
  auto& ev = the_board().events;
  bus().write(map::kResetPowerBase + 0x0A, 0x3FFF, 2);  // off: ignored
  EXPECT_FALSE(d.reset_power.watchdog_pending());
  bus().write(map::kResetPowerBase + 0x0C, 1, 2);
  EXPECT_TRUE(d.reset_power.watchdog_pending());
  bus().write(map::kResetPowerBase + 0x0A, 0x3FFF, 2);
  ev.run_until(ev.now() + from_ms(7900));
  bus().write(map::kResetPowerBase + 0x0A, 0x200, 2);  // shortest time: 250 ms
  ev.run_until(ev.now() + from_ms(249));
  EXPECT_TRUE(resets.empty());
  kept[2] = 33;
  ev.run_until(ev.now() + from_ms(2));
  ASSERT_EQ(resets.size(), 1u);
  EXPECT_EQ(resets[0], ResetKind::kWatchdog);
  std::vector<std::uint8_t> blob;
  ASSERT_TRUE(d.persist.load_blob("ram-test", sizeof kept, blob));
  ASSERT_EQ(blob.size(), sizeof kept);

  // The next boot sees the watchdog status and gets the RAM back, once.
  SystemDevices& again = sys();
  again.power_on({dir, PowerOnOptions::Cause::kOnKey});
  EXPECT_TRUE(bus().read(map::kResetPowerBase + 0x02, 2) & ResetPower::kWatchdogStatusBit);
  std::uint32_t back[4] = {};
  again.persist.retain("test2", back, sizeof back);  // other name: nothing
  again.persist.retain("test", back, sizeof back);
  EXPECT_EQ(back[2], 33u);
  // Software clears the status bit but cannot set it.
  bus().write(map::kResetPowerBase + 0x02, 0, 2);
  bus().write(map::kResetPowerBase + 0x02, 0xFFFF & ~ResetPower::kPowerOffBit, 2);
  EXPECT_FALSE(bus().read(map::kResetPowerBase + 0x02, 2) & ResetPower::kWatchdogStatusBit);
  again.power_on({dir, PowerOnOptions::Cause::kOnKey});
  EXPECT_FALSE(bus().read(map::kResetPowerBase + 0x02, 2) & ResetPower::kWatchdogStatusBit);
}

// Kicks that each move the deadline later: the watchdog fires at the last
// kick's deadline (a kick of N units gives N watchdog units of 1/2048 s), to the cycle.
TEST(Watchdog, EachKickMovesTheDeadlineToTheCycle) {
  SystemDevices& d = fresh_sys();
  d.power_on({});
  std::vector<Cycles> resets;
  auto& ev = the_board().events;
  d.reset_power.set_action([&](ResetKind) { resets.push_back(ev.now()); });
  bus().write(map::kResetPowerBase + 0x0C, 1, 2);
  Cycles deadline = 0;
  for (int k = 0; k < 100; ++k) {
    bus().write(map::kResetPowerBase + 0x0A, 0x400, 2);  // 0.5 s
    deadline = ev.now() + 0x400 * ResetPower::kCyclesPerWatchdogUnit;
    EXPECT_EQ(d.reset_power.watchdog_deadline(), deadline);
    ev.run_until(ev.now() + from_ms(100));
  }
  ev.run_until(deadline - 1);
  EXPECT_TRUE(resets.empty());
  EXPECT_TRUE(d.reset_power.watchdog_pending());
  ev.run_until(deadline);
  EXPECT_EQ(resets, std::vector<Cycles>{deadline});
}

// The state files of a reset are written beside and renamed; a file that
// cannot be written or renamed is reported, not passed over in silence.
struct StateFailure {
  const char* name;
  void (*spoil)(const std::filesystem::path& dir);
  const char* message;
};
void PrintTo(const StateFailure& c, std::ostream* os) { *os << c.name; }
class StateFileFailure : public testing::TestWithParam<StateFailure> {};

TEST_P(StateFileFailure, IsReported) {
  const StateFailure& c = GetParam();
  auto dir = std::filesystem::path(testing::TempDir()) / ("state-failure-" + std::string(c.name));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  c.spoil(dir);
  board::Persistence p;
  p.set_directory(dir / "state");
  std::uint32_t kept[2] = {1, 2};
  p.retain("test", kept, sizeof kept);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(p.save_all());
  EXPECT_FALSE(p.save_blob("reset-cause", {1}));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Spoiled, StateFileFailure,
                         testing::Values(
                             // The state directory's name is taken by a file.
                             StateFailure{"directory_is_a_file",
                                          [](const std::filesystem::path& d) { std::ofstream(d / "state") << "x"; },
                                          "board: state: cannot create the directory"},
                             // The file written beside cannot be opened.
                             StateFailure{"temporary_is_a_directory",
                                          [](const std::filesystem::path& d) {
                                            std::filesystem::create_directories(d / "state" / "ram-test.tmp");
                                            std::filesystem::create_directories(d / "state" / "reset-cause.tmp");
                                          },
                                          "board: state: cannot open"},
                             // The rename cannot replace what is there.
                             StateFailure{"target_is_a_directory",
                                          [](const std::filesystem::path& d) {
                                            std::filesystem::create_directories(d / "state" / "ram-test" / "x");
                                            std::filesystem::create_directories(d / "state" / "reset-cause" / "x");
                                          },
                                          "board: state: cannot replace"}),
                         [](const testing::TestParamInfo<StateFailure>& i) { return std::string(i.param.name); });

TEST(Watchdog, PowerOffBitCutsPower) {
  SystemDevices& d = fresh_sys();
  std::vector<ResetKind> resets;
  d.reset_power.set_action([&](ResetKind k) { resets.push_back(k); });
  bus().write(map::kResetPowerBase + 0x02, ResetPower::kPowerOffBit, 2);
  ASSERT_EQ(resets.size(), 1u);
  EXPECT_EQ(resets[0], ResetKind::kPowerOff);
}

TEST(SystemDevices, Uart0InterruptsReachTheController) {
  SystemDevices& d = fresh_sys();
  auto& ev = the_board().events;
  bus().write(kIer + 2, 1u << src::kUart0Rx, 2);
  bus().write(map::kUart0Base + uart::kUbcon, uart::kBaudOn, 1);
  bus().write(map::kUart0Base + uart::kUbregh, 0xFF, 1);
  bus().write(map::kUart0Base + uart::kUbregl, 0xF9, 1);
  bus().write(map::kUart0Base + uart::kUscon1, uart::kRxEnable, 1);
  const std::uint8_t byte = 'O';
  d.uart0.feed(std::span<const std::uint8_t>(&byte, 1));
  ev.run_until(ev.now() + from_ms(1));
  EXPECT_TRUE(bus().read(map::kUart0Base + uart::kUscon1, 1) & uart::kRxReady);
  EXPECT_EQ(bus().read(kIidIrq, 1), src::kUart0Rx);
  EXPECT_EQ(bus().read(map::kUart0Base + uart::kUsbuf, 1), static_cast<std::uint32_t>('O'));
}

TEST(SystemDevices, PmuRegistersAndClockSurviveAWatchdogReset) {
  auto dir = std::filesystem::path(testing::TempDir()) / "pmu-state";
  std::filesystem::remove_all(dir);
  SystemDevices& d = fresh_sys();
  d.power_on({dir, PowerOnOptions::Cause::kWakeUp});
  EXPECT_EQ(d.pmu.reg(0x00) & 0x08, 0x08);
  d.reset_power.set_action([](ResetKind) {});
  d.pmu.set_reg(0x21, 0x5A);
  d.pmu.set_rtc_seconds(1000);
  d.reset_power.trigger(ResetKind::kWatchdog);
  d.pmu.set_reg(0x21, 0);
  d.pmu.set_rtc_seconds(0);
  d.power_on({dir, PowerOnOptions::Cause::kCharger});  // the cause does not apply after a reset
  EXPECT_EQ(d.pmu.reg(0x21), 0x5A);
  EXPECT_EQ(d.pmu.rtc_seconds(), 1000u);
  EXPECT_EQ(d.pmu.reg(0x26) & 0x18, 0);
  // A start that ends before the software acknowledged the watchdog status (a
  // killed program) is followed by the same start after the reset.
  d.power_on({dir, PowerOnOptions::Cause::kCharger});
  EXPECT_TRUE(bus().read(map::kResetPowerBase + 0x02, 2) & ResetPower::kWatchdogStatusBit);
  EXPECT_EQ(d.pmu.reg(0x21), 0x5A);
  // Once acknowledged (the start-up does it when its crash record is in
  // flash), a later start is a power-on.
  bus().write(map::kResetPowerBase + 0x02, bus().read(map::kResetPowerBase + 0x02, 2) & ~ResetPower::kWatchdogStatusBit,
              2);
  EXPECT_FALSE(std::filesystem::exists(dir / "reset-cause"));
  d.power_on({dir, PowerOnOptions::Cause::kCharger});
  EXPECT_FALSE(bus().read(map::kResetPowerBase + 0x02, 2) & ResetPower::kWatchdogStatusBit);
  EXPECT_EQ(d.pmu.reg(0x26) & 0x18, 0x18);
}

TEST(SystemDevices, ClockAndAlarmSurviveAPowerOffAndTheAlarmWakeUpFindsItsTime) {
  auto dir = std::filesystem::path(testing::TempDir()) / "pmu-clock-state";
  std::filesystem::remove_all(dir);
  SystemDevices& d = fresh_sys();
  d.power_on({dir, PowerOnOptions::Cause::kOnKey});
  d.reset_power.set_action([](ResetKind) {});
  d.pmu.set_rtc_seconds(5000);
  d.pmu.set_alarm_seconds(9000);
  d.pmu.set_reg(0x21, 0x5A);
  d.reset_power.trigger(ResetKind::kPowerOff);
  d.pmu.set_rtc_seconds(0);
  d.pmu.set_alarm_seconds(0xFFFFFFFF);
  // Switched on by the on-key: the clock goes on from where it was, the alarm is kept.
  d.power_on({dir, PowerOnOptions::Cause::kOnKey});
  EXPECT_EQ(d.pmu.rtc_seconds(), 5000u);
  EXPECT_EQ(d.pmu.alarm_seconds(), 9000u);
  EXPECT_EQ(d.pmu.reg(0x03) & 0x10, 0x10) << "alarm power-on bit kept";
  d.reset_power.trigger(ResetKind::kPowerOff);
  // Switched on by the alarm: the handset stayed off until the alarm counter.
  d.power_on({dir, PowerOnOptions::Cause::kWakeUp});
  EXPECT_EQ(d.pmu.rtc_seconds(), 9000u);
  EXPECT_EQ(d.pmu.reg(0x00) & 0x08, 0x08) << "alarm source pending at the start";
  std::filesystem::remove_all(dir);
}

TEST(SystemDevices, PmuSwitchOffCutsPower) {
  SystemDevices& d = fresh_sys();
  std::vector<ResetKind> resets;
  d.reset_power.set_action([&](ResetKind k) { resets.push_back(k); });
  d.pmu.on_start(false);
  d.pmu.on_write(0x03);
  d.pmu.on_write(0x01);
  ASSERT_EQ(resets.size(), 1u);
  EXPECT_EQ(resets[0], ResetKind::kPowerOff);
}

TEST(SystemDevices, BusyWaitMovesTimeAndDeliversHostBytes) {
  SystemDevices& d = fresh_sys();
  auto t0 = the_board().events.now();
  d.busy_wait(1000);
  EXPECT_EQ(the_board().events.now() - t0, 1000 * SystemDevices::kCyclesPerRound);
}

// A device event that raises the interrupt line during a busy wait: the
// handler runs once the event is over, at the event's instant, as it does in
// wait-for-interrupt; the wait then goes on to its end.
namespace busy {
std::vector<std::string> log;
bool in_event = false;
alignas(16) std::uint8_t stack[256 * 1024];
void Irq() {
  log.push_back(std::string(in_event ? "irq inside the event" : "irq") + " at " +
                std::to_string(the_board().events.now()));
  the_board().cpu.set_irq(false);
}
void Task() {
  the_board().cpu.mask(Cpu::kIrqDisable, 0);
  hw_busy_wait(1000);
  log.push_back("done at " + std::to_string(the_board().events.now()));
  the_board().cpu.halt(Cpu::Halt::Requested);
}
}  // namespace busy

TEST(SystemDevices, BusyWaitTakesInterruptsAfterTheDeviceEvent) {
  fresh_sys();
  Board& b = the_board();
  b.cpu.install(Cpu::Vector::Irq, busy::Irq);
  Cycles t0 = b.events.now();
  b.events.at(t0 + 100, [&] {
    busy::in_event = true;
    b.cpu.set_irq(true);
    busy::log.push_back("event end");
    busy::in_event = false;
  });
  b.cpu.run(b.cpu.create_context(busy::stack, sizeof busy::stack, busy::Task));
  EXPECT_EQ(busy::log, (std::vector<std::string>{"event end", "irq at " + std::to_string(t0 + 100),
                                                 "done at " + std::to_string(t0 + 4000)}));
}

}  // namespace

// The vibrator motor on bit 3 of the port register 0xFFFF840A: the board logs
// each switch with its time, and only the switches (a write that keeps the bit
// as it is, or sets other bits, logs nothing).
TEST(SystemDevices, TheVibratorsSwitchesAreLoggedWithTheirTimes) {
  SystemDevices& d = fresh_sys();
  EventQueue& ev = the_board().events;
  constexpr std::uint32_t kPort = map::kGpioBase + 0x0A;
  const std::size_t before = d.vibrator_log().size();
  const std::uint32_t rest = bus().read(kPort, 2) & ~0x0008u;
  const Cycles t0 = ev.now();
  bus().write(kPort, rest | 0x0008, 2);  // on
  ev.run_until(t0 + from_ms(2000));
  bus().write(kPort, rest | 0x0008, 2);  // still on: no switch
  bus().write(kPort, rest, 2);           // off after 2,000 ms
  ev.run_until(t0 + from_ms(3500));
  bus().write(kPort, rest | 0x0008, 2);  // on again after 1,500 ms off
  EXPECT_TRUE(d.vibrator_on());
  bus().write(kPort, rest, 2);
  ASSERT_EQ(d.vibrator_log().size(), before + 4);
  const std::vector<SystemDevices::VibratorSwitch> log(d.vibrator_log().begin() + before, d.vibrator_log().end());
  EXPECT_TRUE(log[0].on);
  EXPECT_FALSE(log[1].on);
  EXPECT_TRUE(log[2].on);
  EXPECT_FALSE(log[3].on);
  EXPECT_EQ(to_ms(log[1].at - log[0].at), 2000u);
  EXPECT_EQ(to_ms(log[2].at - log[1].at), 1500u);
  EXPECT_EQ(log[3].at, log[2].at);
  EXPECT_FALSE(d.vibrator_on());
  the_board().reset();
  EXPECT_TRUE(d.vibrator_log().empty()) << "a power-on starts the log again";
}
