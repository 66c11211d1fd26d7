// Power-management unit on the I2C bus (address 0x12): a file of 64 8-bit
// registers written with a register number followed by data bytes (the number
// advances after each byte) and read from the number last written. Enough for
// the start-up: the power-on cause (registers 0x00, 0x04, 0x26) and the
// switch-off (bit 0 of register 0x03). The registers survive resets.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "board/i2c.h"

namespace board {

class Persistence;

class Pmu : public I2cSlave {
 public:
  static constexpr std::uint8_t kAddress = 0x12;
  static constexpr unsigned kRegisters = 64;

  // What started the handset, as the PMU reports it.
  enum class PowerOn { kOnKey, kWakeUp, kCharger, kNone };

  Pmu();
  // Registers as after a power-on for the given cause.
  void power_on(PowerOn cause);
  std::uint8_t reg(unsigned n) const { return n < kRegisters ? regs_[n] : 0; }
  void set_reg(unsigned n, std::uint8_t v) {
    if (n < kRegisters) regs_[n] = v;
  }
  void set_switch_off_action(std::function<void()> fn) { switch_off_ = std::move(fn); }

  // Persistence of the register file (blob "pmu").
  void load(const Persistence& p);
  void save(const Persistence& p) const;

  void start(bool read) override;
  bool write(std::uint8_t byte) override;
  std::uint8_t read() override;

 private:
  std::array<std::uint8_t, kRegisters> regs_{};
  unsigned pointer_ = 0;
  bool have_pointer_ = false;
  std::function<void()> switch_off_;
};

}  // namespace board
