// FM receiver model: tuning and seeking over a station list, completion after a
// number of status reads.
#include "board/fm_tuner.h"

#include <algorithm>

namespace board {

bool FmRadioTuner::on_start(bool read) {
  idx_ = 0;
  writing_ = !read;
  if (!present) return false;
  if (read) {
    // The status is latched at the start of each read; completion shows after enough reads.
    if (busy_ && --reads_left_ <= 0) {
      busy_ = false;
      stc_ = true;
    }
    const bool stereo = stc_ && !fail_ && is_station(channel_);
    status_[0] = static_cast<std::uint8_t>((stc_ ? 0x40 : 0) | (fail_ ? 0x20 : 0) | (stereo ? 0x01 : 0));
    status_[1] = is_station(channel_) ? station_rssi : noise_rssi;
    status_[2] = static_cast<std::uint8_t>(channel_ >> 8);
    status_[3] = static_cast<std::uint8_t>(channel_);
  }
  return true;
}

bool FmRadioTuner::on_write(std::uint8_t byte) {
  if (idx_ >= image_.size()) return false;  // beyond the image: not acknowledged
  image_[idx_++] = byte;
  return true;
}

std::uint8_t FmRadioTuner::on_read() { return idx_ < status_.size() ? status_[idx_++] : 0xFF; }

void FmRadioTuner::on_stop() {
  if (!writing_ || idx_ == 0) return;
  writing_ = false;
  const bool tune = (image_[2] & 0x80) != 0, seek = (image_[0] & 0x01) != 0;
  if (tune && !tune_bit_) start_tune();
  if (seek && !seek_bit_) start_seek();
  if (!tune && !seek) {  // both start bits clear: a running operation ends, STC drops
    busy_ = false;
    stc_ = false;
    fail_ = false;
  }
  tune_bit_ = tune;
  seek_bit_ = seek;
}

bool FmRadioTuner::is_station(std::uint16_t channel) const {
  return std::find(stations.begin(), stations.end(), static_cast<std::uint16_t>(kBandLow + 5 * channel)) !=
         stations.end();
}

void FmRadioTuner::start_tune() {
  ++tunes_;
  channel_ = static_cast<std::uint16_t>(std::min<int>(((image_[2] & 3) << 8) | image_[3], kLastChannel));
  busy_ = true;
  stc_ = fail_ = false;
  reads_left_ = reads_to_complete;
}

void FmRadioTuner::start_seek() {
  ++seeks_;
  const bool up = (image_[0] & 0x02) != 0, stop_at_limit = (image_[0] & 0x04) != 0;
  busy_ = true;
  stc_ = fail_ = false;
  reads_left_ = reads_to_complete;
  int c = channel_;
  for (int step = 0; step <= kLastChannel; ++step) {
    c += up ? 1 : -1;
    if (c < 0 || c > kLastChannel) {
      if (stop_at_limit) {
        channel_ = static_cast<std::uint16_t>(c < 0 ? 0 : kLastChannel);
        fail_ = true;
        return;
      }
      c = c < 0 ? kLastChannel : 0;
    }
    if (c == channel_) break;  // round the whole band
    if (is_station(static_cast<std::uint16_t>(c))) {
      channel_ = static_cast<std::uint16_t>(c);
      return;
    }
  }
  fail_ = true;  // no station anywhere: the tuner stays where it was
}

}  // namespace board
