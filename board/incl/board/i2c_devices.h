// The other devices on the I2C bus, and the set of all of them as the board
// carries them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "board/clock.h"
#include "board/fm_tuner.h"
#include "board/i2c.h"
#include "board/pmu.h"

namespace board {

// Serial EEPROM at 0xA0: 8 KB, two address bytes (high first), 32-byte pages
// (a write wraps inside its page), 5 ms write cycle during which it does not
// acknowledge its address (acknowledge polling).
class SerialEeprom : public I2cSlave {
 public:
  static constexpr std::uint8_t kAddress = 0xA0;
  static constexpr unsigned kSize = 8192, kPage = 32;
  explicit SerialEeprom(EventQueue& events);
  bool on_start(bool read) override;
  bool on_write(std::uint8_t byte) override;
  std::uint8_t on_read() override;
  void on_stop() override;
  std::array<std::uint8_t, kSize>& memory() { return mem_; }

 private:
  EventQueue& events_;
  std::array<std::uint8_t, kSize> mem_;
  unsigned addr_ = 0;
  unsigned addr_bytes_ = 0;
  bool wrote_data_ = false;
  Cycles busy_until_ = 0;
};

// Audio amplifier at 0xF8: takes control bytes one at a time and records them.
class AudioAmplifier : public I2cSlave {
 public:
  static constexpr std::uint8_t kAddress = 0xF8;
  bool on_write(std::uint8_t byte) override {
    received.push_back(byte);
    return true;
  }
  std::uint8_t on_read() override { return 0xFF; }
  std::vector<std::uint8_t> received;
};

// FM tuner at 0xC0 (this board's choice): present, records the five-byte
// settings it is written and answers five status bytes (ready, stereo, level).
class FmTuner : public I2cSlave {
 public:
  static constexpr std::uint8_t kAddress = 0xC0;
  bool on_start(bool) override {
    idx_ = 0;
    return present;
  }
  bool on_write(std::uint8_t byte) override {
    if (idx_ < settings.size()) settings[idx_] = byte;
    ++idx_;
    return true;
  }
  std::uint8_t on_read() override {
    static constexpr std::array<std::uint8_t, 5> kStatus{0x80, 0x00, 0x80, 0x70, 0x00};
    return idx_ < kStatus.size() ? kStatus[idx_++] : 0xFF;
  }
  bool present = true;
  std::array<std::uint8_t, 5> settings{};

 private:
  unsigned idx_ = 0;
};

// A device tested only for presence (the display module at 0x78).
class PresenceOnly : public I2cSlave {
 public:
  bool on_start(bool) override { return present; }
  bool on_write(std::uint8_t) override { return true; }
  std::uint8_t on_read() override { return 0xFF; }
  bool present = true;
};

// The I2C bus as the board carries it: controller and every device attached.
struct I2cBoard {
  static constexpr std::uint8_t kDisplayAddress = 0x78;
  I2cBoard(EventQueue& events, Bus& bus, const DmaMemory& memory);
  I2cController controller;
  Pmu pmu;
  SerialEeprom eeprom;
  AudioAmplifier amplifier;
  FmTuner tuner;
  FmRadioTuner fm_radio;  // the FM radio's receiver at 0x20
  PresenceOnly display;
};

// The board's I2C bus (the_board().i2c).
I2cBoard& i2c_board();

}  // namespace board
