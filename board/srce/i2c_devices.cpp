// EEPROM model and the board's I2C bus assembly (see board/i2c_devices.h).
#include "board/i2c_devices.h"

#include "board/board.h"

namespace board {

namespace {
constexpr Cycles kEepromWriteCycle = from_ms(5);
}

// An unwritten cell reads 0xFF.
SerialEeprom::SerialEeprom(EventQueue& events) : events_(events) { mem_.fill(0xFF); }

bool SerialEeprom::on_start(bool read) {
  if (events_.now() < busy_until_) return false;  // internal write cycle: no acknowledge
  // A read start leaves addr_ alone, so a master can send the address in a write and then read
  // from there after a repeated start.
  if (!read) {
    addr_bytes_ = 0;
    wrote_data_ = false;
  }
  return true;
}

bool SerialEeprom::on_write(std::uint8_t byte) {
  if (addr_bytes_ < 2) {
    // The high byte comes first: 0x01 then 0x23 selects 0x123. Masking with kSize - 1 needs kSize
    // to be a power of two.
    addr_ = addr_bytes_ == 0 ? (unsigned{byte} << 8) & (kSize - 1) : (addr_ & 0xFF00) | byte;
    ++addr_bytes_;
    return true;
  }
  mem_[addr_] = byte;
  // With a 32-byte page, for example, the byte after 0x3F goes to 0x20.
  addr_ = (addr_ & ~(kPage - 1)) | ((addr_ + 1) & (kPage - 1));  // wraps inside the page
  wrote_data_ = true;
  return true;
}

std::uint8_t SerialEeprom::on_read() {
  std::uint8_t v = mem_[addr_];
  // Unlike writes, sequential reads cross pages and wrap only at the end of the memory.
  addr_ = (addr_ + 1) % kSize;
  return v;
}

void SerialEeprom::on_stop() {
  // A stop after address bytes alone begins no write cycle, so the next start is still
  // acknowledged.
  if (wrote_data_) busy_until_ = events_.now() + kEepromWriteCycle;
  wrote_data_ = false;
}

I2cBoard::I2cBoard(EventQueue& events, Bus& bus, const DmaMemory& memory)
    : controller(events, bus, memory), pmu(events), eeprom(events) {
  controller.attach(Pmu::kAddress, &pmu);
  controller.attach(SerialEeprom::kAddress, &eeprom);
  controller.attach(AudioAmplifier::kAddress, &amplifier);
  controller.attach(FmTuner::kAddress, &tuner);
  controller.attach(FmRadioTuner::kAddress, &fm_radio);
  controller.attach(kDisplayAddress, &display);
}

I2cBoard& i2c_board() { return the_board().i2c; }

}  // namespace board
