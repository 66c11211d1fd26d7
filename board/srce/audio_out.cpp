// The handset's audio outputs as recorded PCM, routed by the amplifier's mode.
#include "board/audio_out.h"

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

void AudioOutputs::play(std::span<const std::int16_t> samples, Cycles) {
  auto& out = pcm_[route()];
  out.insert(out.end(), samples.begin(), samples.end());
}

void AudioOutputs::clear() {
  for (auto& p : pcm_) p.clear();
}

bool AudioOutputs::write_wavs(const std::string& dir, std::string* failure) const {
  for (unsigned o = 0; o < kCount; ++o) {
    const std::string path = dir + "/" + kNames[o] + ".wav";
    if (!write_wav(path, pcm_[o], kRate)) {
      if (failure) *failure = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace board
