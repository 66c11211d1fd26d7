/*
 * Models an I2C master as a state machine driven by control register writes. Clearing kFlag runs
 * one step, which moves one byte between data_ and the addressed slave, leaves a status code and
 * sets kFlag again for the software polling it.
 */
#include "board/i2c.h"

namespace board {

I2cController::I2cController() {
  add(
      0x03, 1, [this] { return control_; },
      [this](std::uint32_t v, std::uint32_t) { control_write(static_cast<std::uint8_t>(v)); });
  add(0x0B, 1, [this] { return status_; }, nullptr);
  add(
      0x0F, 1, [this] { return data_; }, [this](std::uint32_t v, std::uint32_t) { data_ = static_cast<std::uint8_t>(v); });
}

void I2cController::reset() {
  control_ = 0;
  status_ = 0xF8;
  data_ = 0;
  phase_ = Phase::kIdle;
  current_ = nullptr;
}

// Disabling overrides everything else. Start and stop act only when their bit goes from 0 to 1, so
// a bit left set does not repeat the condition on later writes.
void I2cController::control_write(std::uint8_t v) {
  std::uint8_t old = control_;
  control_ = v;
  if (!(v & kEnable)) {
    if (current_) current_->stop();
    current_ = nullptr;
    phase_ = Phase::kIdle;
    status_ = 0xF8;
    return;
  }
  if ((v & kStart) && !(old & kStart)) {
    phase_ = Phase::kAddress;
    status_ = 0x08;
    control_ |= kFlag;
    return;
  }
  if ((v & kStop) && !(old & kStop)) {
    if (current_) current_->stop();
    current_ = nullptr;
    phase_ = Phase::kIdle;
    status_ = 0xF8;
    control_ &= static_cast<std::uint8_t>(~kFlag);
    return;
  }
  if ((old & kFlag) && !(v & kFlag)) step();
}

void I2cController::step() {
  switch (phase_) {
    case Phase::kIdle:
      return;
    case Phase::kAddress: {
      bool read = data_ & 1;
      // Bit 0 is the direction, the rest the slave's key: 0xA1 looks up 0xA0 and starts it for
      // reading.
      auto it = slaves_.find(data_ & 0xFE);
      current_ = it == slaves_.end() ? nullptr : it->second;
      if (current_) {
        current_->start(read);
        phase_ = read ? Phase::kRead : Phase::kWrite;
        status_ = read ? 0x40 : 0x18;
      } else {
        phase_ = Phase::kIdle;
        status_ = read ? 0x48 : 0x20;
      }
      break;
    }
    case Phase::kWrite:
      status_ = current_ && current_->write(data_) ? 0x28 : 0x30;
      break;
    case Phase::kRead:
      // The address step delivers no data; the first byte comes with the next clearing of kFlag.
      data_ = current_ ? current_->read() : 0xFF;
      status_ = (control_ & kAck) ? 0x50 : 0x58;
      break;
  }
  control_ |= kFlag;
}

}  // namespace board
