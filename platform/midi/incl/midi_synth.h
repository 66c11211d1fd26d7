// MIDI synthesizer stand-in: checks Standard MIDI Files from outside before
// anything reads them, and renders checked files to 16-bit PCM with FluidSynth
// and the TimGM6mb soundfont.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace midi {

// The melody buffer: no polyphonic melody is larger.
inline constexpr std::size_t kMelodyBufferSize = 245760;

enum class SmfError {
  kOk,
  kTooSmall,         // shorter than a header chunk and one track header
  kTooLarge,         // larger than the melody buffer
  kNoHeader,         // does not start with "MThd"
  kBadHeaderLength,  // header length below 6 or beyond the data
  kBadFormat,        // format above 2, or format 0 with other than one track
  kNoTracks,         // track count 0
  kBadDivision,      // division 0
  kTruncatedChunk,   // a chunk header or body runs past the data
  kMissingTrack,     // fewer track chunks than the header counts
  kBadEvent,         // an event's length, running status or status byte is invalid
  kNoEndOfTrack,     // a track ends without its end-of-track event
};

std::string_view describe(SmfError e);

struct SmfInfo {
  std::uint16_t format = 0;
  std::uint16_t tracks = 0;
  std::uint16_t division = 0;
  std::size_t size = 0;  // bytes the header and the counted tracks take
};

// Checks every chunk and event of the file against its bounds.
SmfError check_smf(std::span<const std::uint8_t> data, SmfInfo* info = nullptr);

// Audio rendered from a checked file: mono 16-bit samples at `rate`.
struct Rendering {
  SmfError error = SmfError::kOk;
  std::string failure;  // the synthesizer's reason when it could not render
  std::vector<std::int16_t> samples;
};

// Renders a file after check_smf accepts it; at most `max_seconds` of audio
// (a file whose events last longer is cut there).
Rendering render_smf(std::span<const std::uint8_t> data, int rate = 22050, double max_seconds = 120.0);

// The rate of the handset's audio (the DSP's output buffers).
inline constexpr int AudioRate = 8000;

// The engine's record of the Dmi_*_SM calls it received, in order ("start1
// mode M gain G", "start2", "start3", "pause", "resume", "stop", "gain G",
// "end", "refused: reason").
std::vector<std::string> dmi_log();
void dmi_clear_log();

// The soundfont the stand-in loads.
std::string soundfont_path();

}  // namespace midi
