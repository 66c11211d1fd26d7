// FM receiver on the I2C bus at 0x20: a 10-byte write image and a 4-byte
// read image. Writes start at the first byte of the image; a read gives the
// status bytes from the first. Write image: byte 0 bit 6 audio on (mute
// disable), bit 2 seek stops at the band limit (else wraps), bit 1 seek up,
// bit 0 seek start; byte 1 bit 0 enable, bit 6 disable; byte 2 bit 7 tune
// start, bits 1..0 channel bits 9..8; byte 3 channel bits 7..0; bytes 4-9
// interrupt, de-emphasis, threshold, band, volume and seek settings (kept).
// Read image: byte 0 bit 6 seek/tune complete (STC), bit 5 seek fail or band
// limit (SF/BL), bit 0 stereo; byte 1 signal strength; bytes 2 (bits 1..0)
// and 3 the channel. Channels are 50 kHz apart from 87.50 MHz (frequency in
// 10 kHz = 8750 + 5 x channel) up to 108.00 MHz.
//
// A tune or seek starts when its start bit is written set and completes after
// `reads_to_complete` status reads; writing the start bit clear ends it and
// clears STC. Stations are those of `stations` (frequencies in 10 kHz units).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "board/i2c.h"

namespace board {

class FmRadioTuner : public I2cSlave {
 public:
  static constexpr std::uint8_t kAddress = 0x20;
  static constexpr std::uint16_t kBandLow = 8750, kBandHigh = 10800;
  static constexpr std::uint16_t kLastChannel = (kBandHigh - kBandLow) / 5;

  bool on_start(bool read) override;
  bool on_write(std::uint8_t byte) override;
  std::uint8_t on_read() override;
  void on_stop() override;

  bool present = true;
  int reads_to_complete = 3;            // status reads until STC shows
  std::vector<std::uint16_t> stations;  // frequencies with a station, 10 kHz units
  std::uint8_t station_rssi = 0x30, noise_rssi = 0x08;

  const std::array<std::uint8_t, 10>& image() const { return image_; }
  std::uint16_t channel() const { return channel_; }
  bool enabled() const { return (image_[1] & 0x01) && !(image_[1] & 0x40); }
  bool audio_on() const { return (image_[0] & 0x40) != 0; }
  int tunes() const { return tunes_; }
  int seeks() const { return seeks_; }

 private:
  bool is_station(std::uint16_t channel) const;
  void start_tune();
  void start_seek();

  std::array<std::uint8_t, 10> image_{};
  unsigned idx_ = 0;
  bool writing_ = false;
  bool tune_bit_ = false, seek_bit_ = false;
  bool busy_ = false;  // a tune or seek waits for its completion
  int reads_left_ = 0;
  bool stc_ = false, fail_ = false;
  std::uint16_t channel_ = 0;
  std::array<std::uint8_t, 4> status_{};
  int tunes_ = 0, seeks_ = 0;
};

}  // namespace board
