// The system devices of the board: interrupt controller, timer unit, reset and
// watchdog block, UART0, and the plain port, pad, clock and power-mode
// registers the start-up touches. A part of the one board::Board: built with
// it (after the serial units, the frame timer and the I2C bus, whose interrupt
// outputs it wires to the controller) and mapped from its window table; it
// keeps the PMU's registers and clock through resets. `handset` and the tests
// call power_on() before the firmware's reset vector runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/i2c_devices.h"
#include "board/intc.h"
#include "board/keypad.h"
#include "board/modem_lines.h"
#include "board/pmu.h"
#include "board/regblock.h"
#include "board/reset.h"
#include "board/serial_endpoint.h"
#include "board/timer.h"
#include "board/sleep_timer.h"
#include "board/uart.h"
#include "hw_chip.h"

namespace board {

// Interrupt source numbers of the board's devices.
namespace src {
inline constexpr unsigned kExt2 = 0, kExt1 = 1, kKeypad = 3, kTimer = 4;
inline constexpr unsigned kUart1Stat = 5, kUart1Tx = 6, kUart1Rx = 7;
inline constexpr unsigned kUart0Stat = 8, kUart0Tx = 9, kUart0Rx = 10;
inline constexpr unsigned kSimStat = 11, kI2cStat = 12, kDspResult = 13, kFrame = 14, kWakeUp = 15;
}  // namespace src

struct PowerOnOptions {
  // State directory (retained RAM, reset cause, PMU). Empty: nothing persists.
  std::filesystem::path state_dir;
  // Cause of a power-on (ignored after a watchdog reset).
  enum class Cause { kOnKey, kWakeUp, kCharger, kNone } cause = Cause::kOnKey;
};

struct Board;

class SystemDevices {
 public:
  explicit SystemDevices(Board& board);
  ~SystemDevices();
  SystemDevices(const SystemDevices&) = delete;
  SystemDevices& operator=(const SystemDevices&) = delete;

  // Power-on or restart of the board: reads the state directory; when it
  // records a watchdog reset, the retained RAM and the PMU registers come back
  // and the watchdog status bit is set, else the PMU starts for `cause`.
  void power_on(const PowerOnOptions& opt);

  // Power-on of the devices (after the board's event queue was cleared).
  void reset_all();

  // Pad inputs driven by the outside world.
  void set_pad_input(std::uint16_t bits) { *pad_input_ = bits; }
  // UART0's DTR line from the PC: the pad input's bit 9, low while asserted;
  // every change raises external interrupt 1 (source 1).
  void set_dtr(bool asserted);
  bool dtr() const { return (*pad_input_ & kPadDtr) == 0; }
  static constexpr std::uint32_t kPadDtr = 0x0200;
  // Pad input at power-up: bit 5 high (no test jig), DTR not asserted.
  static constexpr std::uint32_t kPadInputIdle = 0x0020 | kPadDtr;
  // Raises the pad interrupt (edge 1: bit 6, edge 2: bit 7) on source 0.
  void pad_edge(unsigned edge);

  // Polling loop rounds: simulated time and host input advance.
  void busy_wait(std::uint32_t rounds);
  static constexpr Cycles kCyclesPerRound = 4;

  // Binds UART0 to a host endpoint ("tcp:PORT", "pty"); false with `error` set.
  bool bind_uart0(const std::string& spec, std::string* error);
  SerialEndpoint* uart0_endpoint() { return uart0_host_.get(); }
  // Binds UART0's modem lines (DTR in; DCD, RI, RTS out) to a text side channel
  // on "tcp:PORT" (board/modem_lines.h); false with `error` set.
  bool bind_uart0_lines(const std::string& spec, std::string* error);
  ModemLines* uart0_lines() { return uart0_lines_.get(); }
  // Host input of every endpoint enters the board (idle points call this).
  void pump_host();

  Persistence persist;
  InterruptController intc;
  Timer timer0, timer1;
  ResetPower reset_power;
  Uart uart0;
  Pmu& pmu;
  Keypad keypad;  // interrupt source 3
  RegisterBlock sysconf, gpio, port2, pads, clock, power_mode, rtc_control;
  SleepTimer sleep_timer;
  // The 16-bit port register 0xFFFF840A (ear switch: bit 10 pressed, bit 7 disabled; bit 7 is
  // also the ear jack: 0 while a headset plug is in, 1 at power-up; bit 5 the accessory line;
  // bit 11 the DSP's reset line).
  void set_gpio_input(std::uint16_t bits) { *gpio_input_ = bits; }
  std::uint16_t gpio_input() const { return static_cast<std::uint16_t>(*gpio_input_); }
  // The vibrator motor on bit 3 of that register: each switch of the motor, with the time it
  // came (kept from power-on; a board reset starts it again). The last run's length is the
  // time from its switch to the next one, or to now while the motor still runs.
  struct VibratorSwitch {
    Cycles at;
    bool on;
  };
  static constexpr std::uint16_t kVibratorBit = 0x0008;
  const std::vector<VibratorSwitch>& vibrator_log() const { return vibrator_log_; }
  bool vibrator_on() const { return (*gpio_input_ & kVibratorBit) != 0; }

 private:
  struct Window {
    const hw_chip_window* chip;
    Device* device;
  };
  std::vector<Window> windows();
  Board& board_;
  std::uint32_t* pad_input_ = nullptr;
  std::uint32_t* gpio_input_ = nullptr;
  std::uint32_t gpio_input_storage_ = 0;
  std::vector<VibratorSwitch> vibrator_log_;
  std::uint32_t power_mode_storage_ = 0;
  std::uint8_t pad_irq_ = 0;
  std::unique_ptr<SerialEndpoint> uart0_host_;
  std::unique_ptr<ModemLines> uart0_lines_;
};

// The system devices of this process's board (the_board().system).
SystemDevices& sys();

}  // namespace board
