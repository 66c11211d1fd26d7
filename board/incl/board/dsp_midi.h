// The MIDI synthesizer the DSP model plays its MIDI buffers through. The board
// knows no synthesizer of its own: whoever has one (the handset's main, a test)
// installs it. Given the bytes of the buffer the firmware hands over for a
// MIDI synthesis, it answers 8 kHz PCM, or nothing for a buffer it refuses
// (then the synthesis runs silent, its status reports as before).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace board {

using MidiRenderer = std::function<std::optional<std::vector<std::int16_t>>(const std::vector<std::uint8_t>&)>;
void set_midi_renderer(MidiRenderer renderer);

}  // namespace board
