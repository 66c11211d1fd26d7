// The handset's three audio outputs (earpiece, loudspeaker, headset) as
// recorded 8 kHz PCM. What the DSP plays (its tone generator, the MIDI
// engine's output buffers) goes to the output the audio amplifier selects:
// mode byte 9 the loudspeaker, 10 the headset, otherwise (off, or no mode yet)
// the earpiece. Silence is recorded on no output: each output holds the sounds
// it carried, back to back, with the simulated time each began; the files
// written lay them out on the run's time line (silence between, as long as the
// run), so the three outputs line up with each other and with the run.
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
  // An output's samples on the time line from 0 to `end`: each sound from the time it began (or
  // right after the one before, when they overlap), silence elsewhere.
  std::vector<std::int16_t> timeline(Output o, Cycles end) const;
  // Writes DIR/earpiece.wav, DIR/loudspeaker.wav and DIR/headset.wav, each the timeline to
  // `end`; false (with the reason) when one cannot be written.
  bool write_wavs(const std::string& dir, Cycles end, std::string* failure) const;

 private:
  struct Piece {
    Cycles when;
    std::size_t from;  // its first sample in pcm_
  };
  const AudioAmplifier& amplifier_;
  std::array<std::vector<std::int16_t>, kCount> pcm_{};
  std::array<std::vector<Piece>, kCount> pieces_{};
};

}  // namespace board
