#include "board/sysdev.h"

#include <chrono>
#include <thread>

#include "board/board.h"
#include "board/dsp.h"
#include "board/memory_map.h"
#include "board/sim.h"

namespace board {

SystemDevices::SystemDevices(Board& board)
    : intc(board.cpu),
      timer0(board.events, intc, src::kTimer),
      timer1(board.events, intc, src::kTimer),
      reset_power(board.events, persist),
      // UART0: 13 MHz reference, DMA channels 0 (receive) and 1 (transmit).
      uart0(board.bus, board.events, board.dma,
            UartConfig{"uart0", map::kUart0Base, 13'000'000, 0, 1, src::kUart0Stat, src::kUart0Tx, src::kUart0Rx, 25,
                       26}),
      pmu(board.i2c.pmu),
      sleep_timer(board.events, board.frame_timer, intc, src::kWakeUp),
      board_(board) {
  timer0.peer = &timer1;
  timer1.peer = &timer0;
  timer0.reset();
  timer1.reset();
  // Interrupt outputs of the other models go through the controller.
  uart0.set_irq_sink([this](unsigned s) { intc.pulse(s); });
  board.uart1.set_irq_sink([this](unsigned s) { intc.pulse(s); });
  board.i2c.controller.irq = [this](unsigned s, bool level) { intc.set_line(s, level); };
  // The PMU's interrupt output enters through the SIM interface, which latches
  // its rising edge as an interface event on source 11.
  board.sim.irq = [this](unsigned s) { intc.pulse(s); };
  board.i2c.pmu.irq_line = [&board](bool level) { board.sim.pmu_line(level); };
  board.frame_timer.irq_out = [this](bool level) { intc.set_line(src::kFrame, level); };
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
    if (o == 0x0A) continue;
    gpio.add_plain(o, 2);
  }
  // 0xFFFF840A: plain, but bit 11 is the DSP's reset line (low holds it in reset);
  // bit 7 is high while no headset plug is in the ear jack.
  gpio_input_storage_ = 0x0080;
  gpio_input_ = &gpio_input_storage_;
  gpio.add(
      0x0A, 2, [this] { return *gpio_input_; },
      [this](std::uint32_t v, std::uint32_t m) {
        const bool vibrating = vibrator_on();
        *gpio_input_ = RegisterBlock::merge(*gpio_input_, v, m) & 0xFFFF;
        if (m & 0x0800) dsp_board().set_reset_line((*gpio_input_ & 0x0800) != 0);
        if (vibrator_on() != vibrating) vibrator_log_.push_back({board_.events.now(), vibrator_on()});
      });
  keypad.irq_line = [this](bool level) { intc.set_line(src::kKeypad, level); };
  // The clock freeze register: the bit reads back at once (the unit's counter
  // transfer needs no time on this board); the rest is plain.
  for (std::uint32_t o = 0; o < 0x10; ++o) rtc_control.add_plain(o, 1);
  port2.add_plain(0x02, 2);
  port2.add_plain(0x0B, 1);
  pad_input_ = pads.add_plain(0x02, 2, kPadInputIdle);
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
  // Power mode: plain, and bit 10 (processor clock stop) starts a programmed sleep.
  power_mode_storage_ = 0;
  power_mode.add(
      0x02, 2, [this] { return sleep_timer.asleep() ? power_mode_storage_ : (power_mode_storage_ & ~0x0400u); },
      [this](std::uint32_t v, std::uint32_t m) {
        power_mode_storage_ = RegisterBlock::merge(power_mode_storage_, v, m) & 0xFFFF;
        if (m & 0x0400) sleep_timer.power_mode_written(static_cast<std::uint16_t>(power_mode_storage_));
        if (!sleep_timer.asleep()) power_mode_storage_ &= ~0x0400u;
      });
  intc.on_pending = [this] { sleep_timer.interrupt_pending(); };
  sleep_timer.on_sleep = [this](bool asleep) { reset_power.freeze(asleep); };
  power_mode.add_plain(0x06, 2);
  power_mode.add_plain(0x0B, 1);
  power_mode.add_plain(0x0F, 1);

  // The register windows of the system devices: one table of the chip's
  // windows, mapped here and unmapped by the destructor.
  for (const Window& w : windows()) board.bus.map(w.chip->base, w.chip->size, w.device, w.chip->name);
}

SystemDevices::~SystemDevices() {
  uart0_lines_.reset();
  uart0_host_.reset();
  for (const Window& w : windows()) board_.bus.unmap(w.device);
}

std::vector<SystemDevices::Window> SystemDevices::windows() {
  return {
      {&hw_chip_window_named("sysconf"), &sysconf},
      {&hw_chip_window_named("intc"), &intc},
      {&hw_chip_window_named("gpio"), &gpio},
      {&hw_chip_window_named("keypad"), &keypad},
      {&hw_chip_window_named("rtc-control"), &rtc_control},
      {&hw_chip_window_named("port2"), &port2},
      {&hw_chip_window_named("timer0"), &timer0},
      {&hw_chip_window_named("pads"), &pads},
      {&hw_chip_window_named("clock"), &clock},
      {&hw_chip_window_named("reset-power"), &reset_power},
      {&hw_chip_window_named("power-mode"), &power_mode},
      {&hw_chip_window_named("timer1"), &timer1},
      {&hw_chip_window_named("sleep-timer"), &sleep_timer},
  };
}

void SystemDevices::power_on(const PowerOnOptions& opt) {
  persist.set_directory(opt.state_dir);
  std::vector<std::uint8_t> cause;
  bool after_watchdog = persist.load_blob("reset-cause", 1, cause) && cause[0] == 1;
  // The cause stays recorded until the start-up clears the watchdog status
  // (after its crash record is in flash): a program killed before that point
  // starts again after the same watchdog reset.
  persist.set_after_watchdog(after_watchdog);
  reset_power.set_watchdog_status(after_watchdog);
  std::vector<std::uint8_t> b;
  if (after_watchdog && persist.load_blob("pmu", 261, b)) {
    for (unsigned r = 0; r < 256; ++r) pmu.set_reg(static_cast<std::uint8_t>(r), b[r]);
    pmu.set_rtc_seconds(static_cast<std::uint32_t>(b[257] << 24 | b[258] << 16 | b[259] << 8 | b[260]));
    return;
  }
  // A power-on. The unit's clock ran on while the handset was off: it comes
  // back with its alarm counter and its alarm power-on bit. A wake-up by the
  // alarm means the handset stayed off until the alarm counter was reached.
  if (persist.load_blob("pmu", 261, b)) {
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
  *pad_input_ = kPadInputIdle;
  vibrator_log_.clear();
}

void SystemDevices::set_dtr(bool asserted) {
  std::uint32_t before = *pad_input_;
  if (asserted)
    *pad_input_ &= ~kPadDtr;
  else
    *pad_input_ |= kPadDtr;
  if (*pad_input_ != before) intc.pulse(src::kExt1);
}

void SystemDevices::pad_edge(unsigned edge) {
  pad_irq_ |= edge == 1 ? 0x40 : 0x80;
  intc.set_line(src::kExt2, true);
}

void SystemDevices::busy_wait(std::uint32_t rounds) {
  EventQueue& ev = board_.events;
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
  board_.cpu.spend(span);
}

bool SystemDevices::bind_uart0(const std::string& spec, std::string* error) {
  uart0_host_ = SerialEndpoint::open(spec, uart0, error);
  if (!uart0_host_) return false;
  // What the PC sends enters at the board's idle points, also after the start-up.
  uart0_host_->set_poster([this](std::function<void()> fn) { board_.cpu.post(std::move(fn)); });
  return true;
}

bool SystemDevices::bind_uart0_lines(const std::string& spec, std::string* error) {
  uart0_lines_ = ModemLines::open(
      spec, *this, [this](std::function<void()> fn) { board_.cpu.post(std::move(fn)); }, error);
  return uart0_lines_ != nullptr;
}

void SystemDevices::pump_host() {
  if (uart0_host_) uart0_host_->pump();
}

SystemDevices& sys() { return the_board().system; }

}  // namespace board
