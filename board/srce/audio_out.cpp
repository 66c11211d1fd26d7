// The handset's audio outputs as recorded PCM, routed by the amplifier's mode.
#include "board/audio_out.h"

#include <algorithm>

#include "board/i2c_devices.h"
#include "board/tone_generator.h"

namespace board {

AudioOutputs::Output AudioOutputs::route() const {
  const auto& bytes = amplifier_.received;
  for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
    if (*it & 0xF0) continue;  // a gain byte
    if (*it == 9) return kLoudspeaker;
    if (*it == 10) return kHeadset;
    return kEarpiece;
  }
  return kEarpiece;
}

void AudioOutputs::play(std::span<const std::int16_t> samples, Cycles when) {
  const Output o = route();
  auto& out = pcm_[o];
  pieces_[o].push_back({when, out.size()});
  out.insert(out.end(), samples.begin(), samples.end());
}

void AudioOutputs::clear() {
  for (auto& p : pcm_) p.clear();
  for (auto& p : pieces_) p.clear();
}

std::vector<std::int16_t> AudioOutputs::timeline(Output o, Cycles end) const {
  auto sample_at = [](Cycles t) {
    return static_cast<std::size_t>(static_cast<unsigned __int128>(t) * kRate / kCyclesPerSecond);
  };
  std::vector<std::int16_t> line;
  const auto& pieces = pieces_[o];
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::size_t to = i + 1 < pieces.size() ? pieces[i + 1].from : pcm_[o].size();
    const std::size_t at = std::max(line.size(), sample_at(pieces[i].when));
    line.resize(at, 0);
    line.insert(line.end(), pcm_[o].begin() + static_cast<std::ptrdiff_t>(pieces[i].from),
                pcm_[o].begin() + static_cast<std::ptrdiff_t>(to));
  }
  // Trailing silence up to the run's end, for runs of up to 12 hours (a longer one would hold
  // gigabytes of zeros; its tracks end with their last sound).
  constexpr std::size_t kMaxSilenceEnd = std::size_t{12} * 3600 * kRate;
  const std::size_t want = std::min(sample_at(end), kMaxSilenceEnd);
  if (line.size() < want) line.resize(want, 0);
  return line;
}

bool AudioOutputs::write_wavs(const std::string& dir, Cycles end, std::string* failure) const {
  for (unsigned o = 0; o < kCount; ++o) {
    const std::string path = dir + "/" + kNames[o] + ".wav";
    if (!write_wav(path, timeline(static_cast<Output>(o), end), kRate)) {
      if (failure) *failure = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace board
