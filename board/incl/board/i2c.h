// The I2C controller of the baseband, its DMA channel, and the slave interface
// of the devices on the bus (power-management unit, serial EEPROM, audio
// amplifier, FM tuner, display module).
//
// Controller registers (8-bit): control 0xFFFF8503 (bit 7 reset line, 6 enable,
// 5 start, 4 stop, 3 interrupt flag, 2 acknowledge, 1-0 rate), status
// 0xFFFF850B, data 0xFFFF850F. Status codes follow the classic master state
// machine: 0x08 start, 0x10 repeated start, 0x18/0x20 address+W acked/not,
// 0x28/0x30 data sent acked/not, 0x40/0x48 address+R acked/not, 0x50/0x58
// data received acked/not, 0x00 bus error, 0xF8 idle.
//
// Behaviour chosen for this board:
// - a start, an address byte or a single data byte completes at the register
//   write that asks for it (the polled start-up code sees the result on its
//   next poll); only DMA blocks take bus time (one byte = 9 bits at 400 kHz);
// - writing the stop bit ends the transfer at once, even with the flag set: the
//   flag drops, the status becomes 0xF8 and the stop bit clears itself;
// - a DMA block ends with an automatic stop; the last byte of a DMA read is
//   received without acknowledge;
// - the interrupt line (source 12) is high while enabled and flagged; the DMA
//   line (source 28) is high while the channel's end or error bit is set.
//
// DMA channel: control/status 0xFFFF8252 (16-bit; write 0x0200 write-to-bus,
// 0x0600 read-from-bus; status bits 0 end, 2 error, 3 end of read, 10 read
// direction), length 0xFFFF8256, address high 0xFFFF8258, low 0xFFFF825A. The
// address is a bus address from hw_dma_bind(); an unbound or too short buffer
// sets the error bit.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "board/bus.h"
#include "board/clock.h"
#include "board/dma_memory.h"

namespace board {

// Faults a test can inject into a slave.
struct I2cFault {
  bool nack_address = false;  // does not acknowledge its address
  int nack_data_after = -1;   // >= 0: acknowledges that many data bytes written, then not
  bool hold_bus = false;      // acknowledges its address, then never finishes a DMA block
  int short_read = -1;        // >= 0: supplies that many bytes of a read, then holds the bus
};

class I2cSlave {
 public:
  virtual ~I2cSlave() = default;
  // Address phase (after a start); the slave may refuse it.
  virtual bool on_start(bool /*read*/) { return true; }
  // A data byte from the master; returns the acknowledge.
  virtual bool on_write(std::uint8_t byte) = 0;
  // A data byte for the master.
  virtual std::uint8_t on_read() = 0;
  virtual void on_stop() {}
  I2cFault fault;
};

class I2cController {
 public:
  static constexpr unsigned kIrqSource = 12;
  static constexpr unsigned kDmaIrqSource = 28;

  // Control register bits.
  static constexpr std::uint8_t kReset = 0x80, kEnable = 0x40, kStart = 0x20, kStop = 0x10, kFlag = 0x08, kAck = 0x04;
  // DMA control/status bits.
  static constexpr std::uint16_t kDmaEnd = 0x0001, kDmaError = 0x0004, kDmaEndRead = 0x0008, kDmaGo = 0x0200,
                                 kDmaRead = 0x0400;

  I2cController(EventQueue& events, Bus& bus, const DmaMemory& memory);
  ~I2cController();
  I2cController(const I2cController&) = delete;
  I2cController& operator=(const I2cController&) = delete;

  // Puts a slave on the bus at its 8-bit (write) address.
  void attach(std::uint8_t address, I2cSlave* slave);
  void detach(std::uint8_t address);

  // Interrupt output: (source, level). Wired to the interrupt controller.
  std::function<void(unsigned, bool)> irq;

  // Test hooks.
  void inject_spurious(std::uint8_t status);  // raises the flag with this status
  void inject_spurious_dma(std::uint16_t status_bits);
  std::uint8_t control() const { return ctrl_; }
  std::uint8_t status() const { return status_; }
  bool busy() const { return phase_ != Phase::Idle; }
  std::uint64_t transfers() const { return transfers_; }

  // Register windows (offsets in the windows below).
  class Regs;
  class DmaRegs;

 private:
  enum class Phase { Idle, Started, Transmit, Receive, Dma };
  std::uint32_t reg_read(std::uint32_t off);
  void reg_write(std::uint32_t off, std::uint8_t v);
  std::uint32_t dma_read(std::uint32_t off);
  void dma_write(std::uint32_t off, std::uint16_t v);
  void write_control(std::uint8_t v);
  void do_start(bool repeated);
  void do_stop();
  void proceed();
  void start_dma();
  void finish_dma();
  void flag(std::uint8_t status);
  void update_irq();
  void reset_state();

  EventQueue& events_;
  Bus& bus_;
  const DmaMemory& memory_;
  std::map<std::uint8_t, I2cSlave*> slaves_;
  I2cSlave* cur_ = nullptr;
  Phase phase_ = Phase::Idle;
  bool read_dir_ = false;
  std::uint8_t ctrl_ = 0;
  std::uint8_t status_ = 0xF8;
  std::uint8_t data_ = 0;
  std::uint16_t dma_ctrl_ = 0;
  std::uint16_t dma_len_ = 0;
  std::uint16_t dma_hi_ = 0, dma_lo_ = 0;
  std::optional<EventQueue::Id> dma_event_;
  bool irq_level_ = false, dma_level_ = false;
  std::uint64_t transfers_ = 0;
  Regs* regs_;
  DmaRegs* dma_regs_;
};

}  // namespace board
