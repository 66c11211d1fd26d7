// The handset's three audio outputs (earpiece, loudspeaker, headset) as
// recorded 8 kHz PCM. What the DSP plays (its tone generator, the MIDI
// engine's output buffers) goes to the output the audio amplifier selects:
// mode byte 9 the loudspeaker, 10 the headset, otherwise (off, or no mode yet)
// the earpiece. Silence is recorded on no output: each output holds the sounds
// it carried, back to back, with the simulated time each began.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board/clock.h"

namespace board {

class AudioAmplifier;

class AudioOutputs {
 public:
  enum Output : unsigned { kEarpiece, kLoudspeaker, kHeadset, kCount };
  static constexpr int kRate = 8000;
  static constexpr const char* kNames[kCount] = {"earpiece", "loudspeaker", "headset"};

  explicit AudioOutputs(const AudioAmplifier& amplifier) : amplifier_(amplifier) {}

  // The output the amplifier selects now.
  Output route() const;
  // Appends samples played at `when` to the routed output.
  void play(std::span<const std::int16_t> samples, Cycles when);
  const std::vector<std::int16_t>& pcm(Output o) const { return pcm_[o]; }
  void clear();
  // Writes DIR/earpiece.wav, DIR/loudspeaker.wav and DIR/headset.wav; false
  // (with the reason) when one cannot be written.
  bool write_wavs(const std::string& dir, std::string* failure) const;

 private:
  const AudioAmplifier& amplifier_;
  std::array<std::vector<std::int16_t>, kCount> pcm_{};
};

}  // namespace board
