// I2C controller, as far as the polled transfers of the start-up use it.
// Registers (8-bit, offsets from kI2cBase): +0x03 control (bit 6 enable,
// bit 5 start, bit 4 stop, bit 3 flag, bit 2 acknowledge, bits 1-0 rate),
// +0x0B status, +0x0F data.
//
// A control write that raises the start bit sends a start condition (status
// 0x08); one that clears a set flag moves the next byte (address, data out or
// data in: 0x18/0x20, 0x28, 0x40/0x48, 0x50/0x58); one that raises the stop bit
// ends the transfer (0xF8). Each step completes at once and sets the flag.
// The interrupt-driven mode, the DMA channel and the interrupt sources belong
// to the full controller model.
#pragma once

#include <cstdint>
#include <map>

#include "board/regblock.h"

namespace board {

// A device on the bus; addresses are the 8-bit write addresses (bit 0 clear).
class I2cSlave {
 public:
  virtual ~I2cSlave() = default;
  virtual void start(bool read) = 0;  // addressed after a start condition
  virtual bool write(std::uint8_t byte) = 0;  // true: acknowledged
  virtual std::uint8_t read() = 0;
  virtual void stop() {}
};

class I2cController : public RegisterBlock {
 public:
  static constexpr std::uint8_t kEnable = 0x40, kStart = 0x20, kStop = 0x10, kFlag = 0x08, kAck = 0x04;

  I2cController();
  void attach(std::uint8_t address, I2cSlave* slave) { slaves_[address & 0xFE] = slave; }
  std::uint8_t status() const { return status_; }
  void reset() override;

 private:
  enum class Phase { kIdle, kAddress, kWrite, kRead };
  void control_write(std::uint8_t v);
  void step();
  std::map<std::uint8_t, I2cSlave*> slaves_;
  std::uint8_t control_ = 0, status_ = 0xF8, data_ = 0;
  Phase phase_ = Phase::kIdle;
  I2cSlave* current_ = nullptr;
};

}  // namespace board
