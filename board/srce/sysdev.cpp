#include "board/sysdev.h"

#include <chrono>
#include <thread>

#include "board/board.h"
#include "board/memory_map.h"
#include "board/sim.h"

namespace board {

SystemDevices::SystemDevices()
    : intc(the_board().cpu),
      timer0(the_board().events, intc, src::kTimer),
      timer1(the_board().events, intc, src::kTimer),
      reset_power(the_board().events, persist),
      // UART0: 13 MHz reference, DMA channels 0 (receive) and 1 (transmit).
      uart0(the_board().bus, the_board().events, the_board().dma,
            UartConfig{"uart0", map::kUart0Base, 13'000'000, 0, 1, src::kUart0Stat, src::kUart0Tx, src::kUart0Rx, 25,
                       26}),
      pmu(i2c_board().pmu) {
  timer0.peer = &timer1;
  timer1.peer = &timer0;
  timer0.reset();
  timer1.reset();
  // Interrupt outputs of the other models go through the controller.
  uart0.set_irq_sink([this](unsigned s) { intc.pulse(s); });
  the_board().uart1.set_irq_sink([this](unsigned s) { intc.pulse(s); });
  i2c_board().controller.irq = [this](unsigned s, bool level) { intc.set_line(s, level); };
  // The PMU's interrupt output enters through the SIM interface, which latches
  // its rising edge as an interface event on source 11.
  sim_board().irq = [this](unsigned s) { intc.pulse(s); };
  i2c_board().pmu.irq_line = [](bool level) { sim_board().pmu_line(level); };
  the_board().frame_timer.irq_out = [this](bool level) { intc.set_line(src::kFrame, level); };
  pmu.on_power_off = [this] { reset_power.trigger(ResetKind::kPowerOff); };
  // The PMU keeps its registers and its clock while the baseband resets.
  persist.on_before_reset([this] {
    std::vector<std::uint8_t> b(257 + 4);
    for (unsigned r = 0; r < 256; ++r) b[r] = pmu.reg(static_cast<std::uint8_t>(r));
    b[256] = 1;
    std::uint32_t t = pmu.rtc_seconds();
    for (unsigned i = 0; i < 4; ++i) b[257 + i] = static_cast<std::uint8_t>(t >> (24 - 8 * i));
    persist.save_blob("pmu", b);
  });

  for (std::uint32_t o = 0; o < 0x10; o += 2) sysconf.add_plain(o, 2);
  for (std::uint32_t o = 0; o < 0x10; o += 2) {
    // Port 0xFFFF840A: bit 7 is high while no headset plug is in the ear jack.
    std::uint32_t* r = gpio.add_plain(o, 2, o == 0x0A ? 0x0080 : 0);
    if (o == 0x0A) gpio_input_ = r;
  }
  keypad.irq_line = [this](bool level) { intc.set_line(src::kKeypad, level); };
  // The clock freeze register: the bit reads back at once (the unit's counter
  // transfer needs no time on this board); the rest is plain.
  for (std::uint32_t o = 0; o < 0x10; ++o) rtc_control.add_plain(o, 1);
  pad_input_ = pads.add_plain(0x02, 2, 0x0020);
  pads.add(
      0x05, 1, [this] { return pad_irq_; },
      [this](std::uint32_t v, std::uint32_t) {
        // Edge bits 6 and 7 are cleared by writing 0 and kept by writing 1;
        // the other bits are plain.
        std::uint8_t edges = static_cast<std::uint8_t>(pad_irq_ & v & 0xC0);
        pad_irq_ = static_cast<std::uint8_t>(edges | (v & 0x3F));
        intc.set_line(src::kExt2, (pad_irq_ & 0xC0) != 0);
      });
  pads.add_plain(0x06, 1);
  pads.add_plain(0x0B, 1);
  clock.add_plain(0x02, 2, 0x0003);
  power_mode.add_plain(0x02, 2);
  power_mode.add_plain(0x06, 2);
  power_mode.add_plain(0x0B, 1);
  power_mode.add_plain(0x0F, 1);

  Bus& bus = the_board().bus;
  bus.map(map::kSysConfBase, 0x10, &sysconf, "sysconf");
  bus.map(map::kIntcBase, 0x28, &intc, "intc");
  bus.map(map::kGpioBase, 0x10, &gpio, "gpio");
  bus.map(map::kKeypadBase, 0x10, &keypad, "keypad");
  bus.map(map::kRtcCtrlBase, 0x10, &rtc_control, "rtc-control");
  bus.map(map::kTimer0Base, 0x20, &timer0, "timer0");
  bus.map(map::kPadBase, 0x10, &pads, "pads");
  bus.map(map::kClockBase, 0x04, &clock, "clock");
  bus.map(map::kResetPowerBase, 0x10, &reset_power, "reset-power");
  bus.map(map::kPowerModeBase, 0x10, &power_mode, "power-mode");
  bus.map(map::kTimer1Base, 0x20, &timer1, "timer1");
}

SystemDevices::~SystemDevices() {
  uart0_host_.reset();
  for (Device* d : std::initializer_list<Device*>{&sysconf, &intc, &gpio, &keypad, &rtc_control, &timer0, &pads, &clock,
                                                  &reset_power, &power_mode, &timer1})
    the_board().bus.unmap(d);
}

void SystemDevices::power_on(const PowerOnOptions& opt) {
  persist.set_directory(opt.state_dir);
  std::vector<std::uint8_t> cause;
  bool after_watchdog = persist.load_blob("reset-cause", cause) && cause.size() == 1 && cause[0] == 1;
  // The cause stays recorded until the start-up clears the watchdog status
  // (after its crash record is in flash): a program killed before that point
  // starts again after the same watchdog reset.
  persist.set_after_watchdog(after_watchdog);
  reset_power.set_watchdog_status(after_watchdog);
  std::vector<std::uint8_t> b;
  if (after_watchdog && persist.load_blob("pmu", b) && b.size() == 261) {
    for (unsigned r = 0; r < 256; ++r) pmu.set_reg(static_cast<std::uint8_t>(r), b[r]);
    pmu.set_rtc_seconds(static_cast<std::uint32_t>(b[257] << 24 | b[258] << 16 | b[259] << 8 | b[260]));
    return;
  }
  // A power-on. The unit's clock ran on while the handset was off: it comes
  // back with its alarm counter and its alarm power-on bit. A wake-up by the
  // alarm means the handset stayed off until the alarm counter was reached.
  if (persist.load_blob("pmu", b) && b.size() == 261) {
    std::uint32_t seconds = static_cast<std::uint32_t>(b[257] << 24 | b[258] << 16 | b[259] << 8 | b[260]);
    std::uint8_t control = static_cast<std::uint8_t>((pmu.reg(Pmu::kRegControl) & ~Pmu::kControlAlarmPowerOn) |
                                                     (b[Pmu::kRegControl] & Pmu::kControlAlarmPowerOn));
    pmu.set_reg(Pmu::kRegControl, control);
    std::uint32_t alarm = 0;
    for (unsigned i = 0; i < 4; ++i) alarm |= static_cast<std::uint32_t>(b[Pmu::kRegAlarm + i]) << (8 * i);
    if (opt.cause == PowerOnOptions::Cause::kWakeUp && alarm > seconds) seconds = alarm;
    pmu.set_rtc_seconds(seconds);
    pmu.set_alarm_seconds(alarm);
  }
  // The PMU's status as the start-up reads it (register 0x00 bit 3
  // wake-up, bit 4 on-key released; 0x04 bit 0 on-key line, bit 1 supply
  // line; 0x26 bits 4-3 charger).
  using C = PowerOnOptions::Cause;
  std::uint8_t cause_code = opt.cause == C::kWakeUp ? 2 : opt.cause == C::kCharger ? 4 : opt.cause == C::kNone ? 6 : 1;
  pmu.power_up(cause_code);
  switch (opt.cause) {
    case C::kOnKey:
      break;
    case C::kWakeUp:
      pmu.set_reg(0x00, static_cast<std::uint8_t>(pmu.reg(0x00) | 0x08));
      break;
    case C::kCharger:
      pmu.set_charger_at_power_up();
      break;
    case C::kNone:
      pmu.set_reg(0x00, static_cast<std::uint8_t>(pmu.reg(0x00) | 0x10));
      pmu.set_reg(0x04, static_cast<std::uint8_t>(pmu.reg(0x04) | 0x03));
      break;
  }
}

void SystemDevices::reset_all() {
  intc.reset();
  keypad.reset();
  timer0.reset();
  timer1.reset();
  reset_power.enable(false);
  pad_irq_ = 0;
  *pad_input_ = 0x0020;
}

void SystemDevices::pad_edge(unsigned edge) {
  pad_irq_ |= edge == 1 ? 0x40 : 0x80;
  intc.set_line(src::kExt2, true);
}

void SystemDevices::busy_wait(std::uint32_t rounds) {
  EventQueue& ev = the_board().events;
  Cycles span = static_cast<Cycles>(rounds) * kCyclesPerRound;
  // A connected PC needs wall time to answer: the loop then follows the wall
  // clock (sleeping whenever simulated time has run a millisecond ahead).
  if (uart0_host_ && uart0_host_->connected()) {
    using clk = std::chrono::steady_clock;
    static clk::time_point anchor_wall = clk::now();
    static Cycles anchor_sim = ev.now();
    auto sim_ahead = std::chrono::microseconds(to_us(ev.now() + span - anchor_sim)) - (clk::now() - anchor_wall);
    if (sim_ahead > std::chrono::milliseconds(50)) {  // pacing restarted after a pause
      anchor_wall = clk::now();
      anchor_sim = ev.now();
    } else if (sim_ahead > std::chrono::milliseconds(1)) {
      std::this_thread::sleep_for(sim_ahead);
    }
  }
  pump_host();
  ev.run_until(ev.now() + span);
}

bool SystemDevices::bind_uart0(const std::string& spec, std::string* error) {
  uart0_host_ = SerialEndpoint::open(spec, uart0, error);
  return uart0_host_ != nullptr;
}

void SystemDevices::pump_host() {
  if (uart0_host_) uart0_host_->pump();
}

SystemDevices& sys() {
  // The board first: it attaches the system devices itself on its first use.
  the_board();
  static SystemDevices devices;
  return devices;
}

}  // namespace board
