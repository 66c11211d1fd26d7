// I2C controller and DMA channel models (see board/i2c.h).
#include "board/i2c.h"

#include <algorithm>

#include "board/memory_map.h"

namespace board {

namespace {
// A block on the bus: 9 bit times per byte at 400 kHz (22.5 us a byte), the
// block's end rounded up to the next cycle.
constexpr Cycles block_time(std::uint32_t bytes) {
  return (std::uint64_t{bytes} * 9 * kCyclesPerSecond + 399'999) / 400'000;
}
}  // namespace

class I2cController::Regs : public Device {
 public:
  explicit Regs(I2cController& c) : c_(c) {}
  std::uint32_t read(std::uint32_t off, unsigned) override { return c_.reg_read(off); }
  void write(std::uint32_t off, std::uint32_t v, unsigned) override { c_.reg_write(off, static_cast<std::uint8_t>(v)); }

 private:
  I2cController& c_;
};

class I2cController::DmaRegs : public Device {
 public:
  explicit DmaRegs(I2cController& c) : c_(c) {}
  std::uint32_t read(std::uint32_t off, unsigned) override { return c_.dma_read(off); }
  void write(std::uint32_t off, std::uint32_t v, unsigned) override {
    c_.dma_write(off, static_cast<std::uint16_t>(v));
  }

 private:
  I2cController& c_;
};

I2cController::I2cController(EventQueue& events, Bus& bus, const DmaMemory& memory)
    : events_(events), bus_(bus), memory_(memory), regs_(new Regs(*this)), dma_regs_(new DmaRegs(*this)) {
  bus_.map(map::kI2cBase, map::kI2cSize, regs_, "i2c");
  bus_.map(map::kI2cDmaBase, map::kI2cDmaSize, dma_regs_, "i2c-dma");
}

I2cController::~I2cController() {
  if (dma_event_) events_.cancel(*dma_event_);
  bus_.unmap(regs_);
  bus_.unmap(dma_regs_);
  delete regs_;
  delete dma_regs_;
}

void I2cController::attach(std::uint8_t address, I2cSlave* slave) { slaves_[address & 0xFE] = slave; }
void I2cController::detach(std::uint8_t address) { slaves_.erase(address & 0xFE); }

std::uint32_t I2cController::reg_read(std::uint32_t off) {
  switch (off) {
    case map::kI2cControl - map::kI2cBase:
      return ctrl_;
    case map::kI2cStatus - map::kI2cBase:
      return status_;
    case map::kI2cData - map::kI2cBase:
      return data_;
    default:
      return 0;
  }
}

void I2cController::reg_write(std::uint32_t off, std::uint8_t v) {
  switch (off) {
    case map::kI2cControl - map::kI2cBase:
      write_control(v);
      break;
    case map::kI2cData - map::kI2cBase:
      data_ = v;
      break;
    default:
      break;
  }
}

void I2cController::flag(std::uint8_t status) {
  status_ = status;
  ctrl_ |= kFlag;
  update_irq();
}

void I2cController::update_irq() {
  bool level = (ctrl_ & kEnable) && (ctrl_ & kFlag);
  if (level != irq_level_) {
    irq_level_ = level;
    if (irq) irq(kIrqSource, level);
  }
  bool dlevel = (dma_ctrl_ & (kDmaEnd | kDmaError)) != 0;
  if (dlevel != dma_level_) {
    dma_level_ = dlevel;
    if (irq) irq(kDmaIrqSource, dlevel);
  }
}

void I2cController::reset_state() {
  if (dma_event_) {
    events_.cancel(*dma_event_);
    dma_event_.reset();
  }
  if (cur_ && phase_ != Phase::Idle) cur_->on_stop();
  cur_ = nullptr;
  phase_ = Phase::Idle;
  status_ = 0xF8;
}

void I2cController::write_control(std::uint8_t v) {
  bool was_flagged = ctrl_ & kFlag;
  // The flag can only be cleared by software, never set.
  ctrl_ = static_cast<std::uint8_t>((v & ~kFlag) | (v & ctrl_ & kFlag));
  if (!(ctrl_ & kEnable)) {
    reset_state();
    ctrl_ &= static_cast<std::uint8_t>(~(kFlag | kStart | kStop));
    update_irq();
    return;
  }
  if (ctrl_ & kStop) {
    ctrl_ &= static_cast<std::uint8_t>(~(kStop | kFlag));
    do_stop();
    if (ctrl_ & kStart) do_start(false);
    update_irq();
    return;
  }
  bool flagged = ctrl_ & kFlag;
  if (flagged) {
    update_irq();
    return;  // nothing moves while the flag is up
  }
  if (ctrl_ & kStart) {
    if (phase_ == Phase::Idle) {
      do_start(false);
    } else if (was_flagged && phase_ != Phase::Dma) {
      do_start(true);
    }
  } else if (was_flagged) {
    proceed();
  }
  update_irq();
}

void I2cController::do_start(bool repeated) {
  if (cur_ && repeated) cur_->on_stop();
  cur_ = nullptr;
  phase_ = Phase::Started;
  flag(repeated ? 0x10 : 0x08);
}

void I2cController::do_stop() {
  if (dma_event_) {
    events_.cancel(*dma_event_);
    dma_event_.reset();
  }
  if (cur_ && phase_ != Phase::Idle) cur_->on_stop();
  cur_ = nullptr;
  phase_ = Phase::Idle;
  status_ = 0xF8;
}

// The flag was cleared: do the step the current status calls for.
void I2cController::proceed() {
  switch (phase_) {
    case Phase::Started: {
      read_dir_ = data_ & 1;
      auto it = slaves_.find(data_ & 0xFE);
      I2cSlave* s = it == slaves_.end() ? nullptr : it->second;
      bool ack = s && !s->fault.nack_address && s->on_start(read_dir_);
      if (!ack) {
        flag(read_dir_ ? 0x48 : 0x20);
        phase_ = Phase::Transmit;  // bus held until stop
        cur_ = nullptr;
        return;
      }
      cur_ = s;
      ++transfers_;
      phase_ = read_dir_ ? Phase::Receive : Phase::Transmit;
      flag(read_dir_ ? 0x40 : 0x18);
      return;
    }
    case Phase::Transmit:
      if (!cur_) return;  // not acknowledged: waits for the stop
      if (dma_ctrl_ & kDmaGo) {
        start_dma();
        return;
      }
      if (cur_->fault.nack_data_after == 0) {
        flag(0x30);
        return;
      }
      if (cur_->fault.nack_data_after > 0) --cur_->fault.nack_data_after;
      flag(cur_->on_write(data_) ? 0x28 : 0x30);
      return;
    case Phase::Receive:
      if (!cur_) return;
      if (dma_ctrl_ & kDmaGo) {
        start_dma();
        return;
      }
      if (cur_->fault.hold_bus || cur_->fault.short_read == 0) return;  // the slave stretches the clock forever
      if (cur_->fault.short_read > 0) --cur_->fault.short_read;
      data_ = cur_->on_read();
      flag((ctrl_ & kAck) ? 0x50 : 0x58);
      return;
    case Phase::Idle:
    case Phase::Dma:
      return;
  }
}

void I2cController::start_dma() {
  phase_ = Phase::Dma;
  std::uint32_t n = dma_len_;
  std::uint32_t bytes = n;
  if (cur_->fault.hold_bus) return;  // never completes
  if (read_dir_ && cur_->fault.short_read >= 0 && static_cast<std::uint32_t>(cur_->fault.short_read) < n) return;
  if (!read_dir_ && cur_->fault.nack_data_after >= 0 && static_cast<std::uint32_t>(cur_->fault.nack_data_after) < n)
    bytes = static_cast<std::uint32_t>(cur_->fault.nack_data_after) + 1;
  dma_event_ = events_.after(block_time(bytes ? bytes : 1), [this] {
    dma_event_.reset();
    finish_dma();
  });
}

void I2cController::finish_dma() {
  std::uint32_t addr = (static_cast<std::uint32_t>(dma_hi_) << 16) | dma_lo_;
  std::uint8_t* mem = memory_.resolve(addr, dma_len_);
  if (!mem) {
    dma_ctrl_ |= kDmaError;
    update_irq();
    return;
  }
  if (read_dir_) {
    for (std::uint32_t i = 0; i < dma_len_; ++i) mem[i] = cur_->on_read();
    if (cur_->fault.short_read > 0) cur_->fault.short_read = std::max(0, cur_->fault.short_read - int(dma_len_));
    dma_ctrl_ |= kDmaEnd | kDmaEndRead;
  } else {
    for (std::uint32_t i = 0; i < dma_len_; ++i) {
      if (cur_->fault.nack_data_after == 0) {
        phase_ = Phase::Transmit;
        flag(0x30);
        return;
      }
      if (cur_->fault.nack_data_after > 0) --cur_->fault.nack_data_after;
      if (!cur_->on_write(mem[i])) {
        phase_ = Phase::Transmit;
        flag(0x30);
        return;
      }
    }
    dma_ctrl_ |= kDmaEnd;
  }
  do_stop();
  update_irq();
}

std::uint32_t I2cController::dma_read(std::uint32_t off) {
  switch (off) {
    case map::kI2cDmaControl - map::kI2cDmaBase:
      return dma_ctrl_;
    case map::kI2cDmaLength - map::kI2cDmaBase:
      return dma_len_;
    case map::kI2cDmaAddrHigh - map::kI2cDmaBase:
      return dma_hi_;
    case map::kI2cDmaAddrLow - map::kI2cDmaBase:
      return dma_lo_;
    default:
      return 0;
  }
}

void I2cController::dma_write(std::uint32_t off, std::uint16_t v) {
  switch (off) {
    case map::kI2cDmaControl - map::kI2cDmaBase:
      // Writing the control register replaces the mode bits and clears the status.
      dma_ctrl_ = static_cast<std::uint16_t>(v & (kDmaGo | kDmaRead | kDmaEnd | kDmaEndRead));
      if (!(v & kDmaGo) && phase_ == Phase::Dma && dma_event_) {
        events_.cancel(*dma_event_);
        dma_event_.reset();
      }
      update_irq();
      break;
    case map::kI2cDmaLength - map::kI2cDmaBase:
      dma_len_ = v;
      break;
    case map::kI2cDmaAddrHigh - map::kI2cDmaBase:
      dma_hi_ = v;
      break;
    case map::kI2cDmaAddrLow - map::kI2cDmaBase:
      dma_lo_ = v;
      break;
    default:
      break;
  }
}

void I2cController::inject_spurious(std::uint8_t status) {
  ctrl_ |= kEnable;
  flag(status);
}

void I2cController::inject_spurious_dma(std::uint16_t status_bits) {
  dma_ctrl_ |= status_bits;
  update_irq();
}

}  // namespace board
