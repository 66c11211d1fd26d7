// MIDI synthesizer stand-in: malformed Standard MIDI Files are refused with
// their reason before anything reads them, and a checked file renders to PCM
// whose pitch a Goertzel filter finds at the note's equal-tempered frequency
// (A4 = 440 Hz, MIDI note n at 440 * 2^((n - 69) / 12)).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "midi_synth.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// High byte first, as Standard MIDI Files store numbers; put16 does the same, so 480 becomes 0x01
// 0xE0.
void put32(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}
void put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}

// `len` is the length the chunk declares. Above 6, zeros are added so that the chunk really is
// that long; below 6, the three fields are still written in full, so the declared length is wrong
// on purpose.
Bytes header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division, std::uint32_t len = 6) {
  Bytes b = {'M', 'T', 'h', 'd'};
  put32(b, len);
  put16(b, format);
  put16(b, tracks);
  put16(b, division);
  for (std::uint32_t i = 6; i < len; ++i) b.push_back(0);
  return b;
}

// The length always fits the events; cases that need a wrong one change the bytes afterwards.
Bytes track(const Bytes& events) {
  Bytes b = {'M', 'T', 'r', 'k'};
  put32(b, static_cast<std::uint32_t>(events.size()));
  b.insert(b.end(), events.begin(), events.end());
  return b;
}

// Delta time 0, then the end-of-track meta event with no data.
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

// Tempo 500,000 us per quarter at 480 ticks: one note of `ticks` (480 = 0.5 s).
Bytes note_events(std::uint8_t note, std::uint32_t ticks = 960) {
  // Three events at delta 0: the tempo, 0x07A120 = 500,000; program 0 on channel 0; note on with
  // velocity 100.
  Bytes e = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 0x00, 0x00, 0x90, note, 100};
  // delta as a variable-length quantity
  Bytes vlq;
  // The lowest seven bits come last with the top bit clear, and each higher group goes in front
  // with it set: 960 = 7 * 128 + 64 gives 0x87 0x40. Zero still gives one byte.
  vlq.push_back(static_cast<std::uint8_t>(ticks & 0x7F));
  for (ticks >>= 7; ticks != 0; ticks >>= 7) vlq.insert(vlq.begin(), static_cast<std::uint8_t>(0x80 | (ticks & 0x7F)));
  e.insert(e.end(), vlq.begin(), vlq.end());
  e.insert(e.end(), {0x80, note, 0x40});
  e.insert(e.end(), kEnd.begin(), kEnd.end());
  return e;
}

Bytes file(const Bytes& head, std::initializer_list<Bytes> tracks) {
  Bytes b = head;
  for (const Bytes& t : tracks) b.insert(b.end(), t.begin(), t.end());
  return b;
}

// A name becomes part of a test's name, so it must be unique and hold only letters, digits and
// underscores.
struct Bad {
  const char* name;
  Bytes data;
  midi::SmfError error;
};

// Each file is meant to break one rule, so that the expected reason is unambiguous. The event
// cases declare more than the track holds, such as 64 bytes of text with 6 left, or break the
// coding: a data byte with no status before it, or a delta time longer than four bytes.
std::vector<Bad> bad_files() {
  using E = midi::SmfError;
  const Bytes ok_track = track(note_events(69));
  Bytes truncated = file(header(0, 1, 480), {ok_track});
  // The track declares 23 bytes of events and 22 are left.
  truncated.resize(truncated.size() - 1);
  Bytes long_track = file(header(0, 1, 480), {ok_track});
  // The header chunk takes 14 bytes, then come the four letters of "MTrk" and the length; its
  // lowest byte goes from 23 to 33.
  long_track[14 + 7] = static_cast<std::uint8_t>(long_track[14 + 7] + 10);  // track length beyond the file
  Bytes huge_len = file(header(0, 1, 480), {ok_track});
  // The length becomes 0xFF000017, which is negative if taken as a signed 32-bit number, so a
  // careless comparison with the file's size would let it through.
  huge_len[14 + 4] = 0xFF;  // 4 GB track length
  Bytes too_big = file(header(0, 1, 480), {ok_track});
  // One byte over the limit. The start is a valid file, so the size alone must be the reason
  // given.
  too_big.resize(midi::kMelodyBufferSize + 1, 0);
  Bytes wrong_magic = file(header(0, 1, 480), {ok_track});
  wrong_magic[0] = 'R';
  return {
      {"empty", {}, E::kTooSmall},
      {"header_only", header(0, 1, 480), E::kTooSmall},
      {"no_MThd", wrong_magic, E::kNoHeader},
      {"header_length_4", file(header(0, 1, 480, 4), {ok_track}), E::kBadHeaderLength},
      {"header_length_beyond",
       [] {
         Bytes b = file(header(0, 1, 480), {track(note_events(69))});
         // The lowest byte of the header length: 240 instead of 6, in a file of 45 bytes.
         b[7] = 0xF0;
         return b;
       }(),
       E::kBadHeaderLength},
      {"format_3", file(header(3, 1, 480), {ok_track}), E::kBadFormat},
      {"format_0_two_tracks", file(header(0, 2, 480), {ok_track, ok_track}), E::kBadFormat},
      {"no_tracks", file(header(1, 0, 480), {ok_track}), E::kNoTracks},
      {"division_0", file(header(0, 1, 0), {ok_track}), E::kBadDivision},
      {"track_truncated", truncated, E::kTruncatedChunk},
      {"track_length_beyond", long_track, E::kTruncatedChunk},
      {"track_length_4GB", huge_len, E::kTruncatedChunk},
      {"fewer_tracks", file(header(1, 3, 480), {ok_track, ok_track}), E::kMissingTrack},
      {"too_large", too_big, E::kTooLarge},
      {"meta_length_beyond_track",
       file(header(0, 1, 480), {track({0x00, 0xFF, 0x01, 0x40, 'a', 'b', 0x00, 0xFF, 0x2F, 0x00})}), E::kBadEvent},
      {"sysex_length_beyond_track", file(header(0, 1, 480), {track({0x00, 0xF0, 0x7F, 0x01, 0x00, 0xFF, 0x2F, 0x00})}),
       E::kBadEvent},
      {"delta_five_bytes", file(header(0, 1, 480), {track({0x81, 0x81, 0x81, 0x81, 0x01, 0xFF, 0x2F, 0x00})}),
       E::kBadEvent},
      {"running_status_first", file(header(0, 1, 480), {track({0x00, 0x45, 0x40, 0x00, 0xFF, 0x2F, 0x00})}),
       E::kBadEvent},
      {"note_cut_by_track_end", file(header(0, 1, 480), {track({0x00, 0x90, 0x45})}), E::kBadEvent},
      {"data_byte_with_top_bit", file(header(0, 1, 480), {track({0x00, 0x90, 0x45, 0x80, 0x00, 0xFF, 0x2F, 0x00})}),
       E::kBadEvent},
      {"system_common_in_file", file(header(0, 1, 480), {track({0x00, 0xF2, 0x00, 0x00, 0x00, 0xFF, 0x2F, 0x00})}),
       E::kBadEvent},
      {"events_after_end", file(header(0, 1, 480), {track({0x00, 0xFF, 0x2F, 0x00, 0x00, 0x90, 0x45, 0x40})}),
       E::kBadEvent},
      {"no_end_of_track", file(header(0, 1, 480), {track({0x00, 0x90, 0x45, 0x40, 0x10, 0x80, 0x45, 0x40})}),
       E::kNoEndOfTrack},
  };
}

class MalformedSmf : public ::testing::TestWithParam<Bad> {};

// The renderer must give the same reason as the checker and no samples, so a caller that renders
// without checking first is refused as well.
TEST_P(MalformedSmf, IsRefusedWithItsReasonAndNotRendered) {
  const Bad& b = GetParam();
  EXPECT_EQ(midi::check_smf(b.data), b.error) << midi::describe(midi::check_smf(b.data));
  const midi::Rendering r = midi::render_smf(b.data);
  EXPECT_EQ(r.error, b.error);
  EXPECT_TRUE(r.samples.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedSmf, ::testing::ValuesIn(bad_files()),
                         [](const ::testing::TestParamInfo<Bad>& i) { return std::string(i.param.name); });

TEST(Smf, WellFormedFilesAreAccepted) {
  midi::SmfInfo info;
  const Bytes one = file(header(0, 1, 480), {track(note_events(69))});
  ASSERT_EQ(midi::check_smf(one, &info), midi::SmfError::kOk);
  EXPECT_EQ(info.size, one.size());
  EXPECT_EQ(info.format, 0);
  EXPECT_EQ(info.division, 480);
  // Format 1 with a longer header, an unknown chunk between tracks and running status.
  Bytes alien = {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2};
  // Note 0x40 on, then after 16 ticks 0x40 0x00 without a status byte: the note-on is repeated
  // with velocity 0, which ends the note.
  const Bytes running = track({0x00, 0x90, 0x40, 0x40, 0x10, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00});
  // Eight header bytes, so a reader that assumes six looks for the first track two bytes too
  // early.
  Bytes two = header(1, 2, 96, 8);
  two.insert(two.end(), running.begin(), running.end());
  two.insert(two.end(), alien.begin(), alien.end());
  const Bytes t2 = track(note_events(60));
  two.insert(two.end(), t2.begin(), t2.end());
  ASSERT_EQ(midi::check_smf(two, &info), midi::SmfError::kOk);
  // The size takes in the unknown chunk, whereas the track count below leaves it out.
  EXPECT_EQ(info.size, two.size());
  EXPECT_EQ(info.tracks, 2);
}

// Goertzel power of one frequency over a block of samples.
double goertzel(const std::vector<std::int16_t>& s, std::size_t from, std::size_t n, double freq, int rate) {
  // w is the angle the wave advances per sample. The frequency need not be a whole number of
  // cycles in the block.
  const double w = 2.0 * std::numbers::pi * freq / rate, c = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (std::size_t i = from; i < from + n && i < s.size(); ++i) {
    // Each step keeps only the last two values, from which the power is computed at the end.
    const double s0 = s[i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // The squared magnitude, which depends on the block's length and loudness, so results compare
  // only over the same samples.
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// The frequency is written out rather than computed: note 60 lies nine semitones below A4, 440 *
// 2^(-9 / 12) = 261.626.
struct Pitch {
  std::uint8_t note;
  double hz;
};

class Rendered : public ::testing::TestWithParam<Pitch> {};

TEST_P(Rendered, NoteSoundsAtItsFrequencyForItsLength) {
  // A missing soundfont is a failure, not a skip, so the pitch tests cannot drop out unnoticed.
  if (!std::filesystem::is_regular_file(midi::soundfont_path()))
    GTEST_FAIL() << "soundfont missing: " << midi::soundfont_path();
  constexpr int kRate = 22050;
  const Pitch p = GetParam();
  const midi::Rendering r = midi::render_smf(file(header(0, 1, 480), {track(note_events(p.note))}), kRate);
  ASSERT_EQ(r.error, midi::SmfError::kOk);
  ASSERT_TRUE(r.failure.empty()) << r.failure;
  // One second of note, then its release until it has died away, well before the limit.
  EXPECT_GE(r.samples.size(), static_cast<std::size_t>(kRate));
  EXPECT_LT(r.samples.size(), static_cast<std::size_t>(120 * kRate));
  // Compares the loudness from 0.1 to 0.2 s with that of the last tenth of a second. As the
  // comparison is strict, a silent rendering, 0 against 0, fails too.
  double first = 0, last = 0;
  for (std::size_t i = 0; i < kRate / 10; ++i) {
    first += std::abs(static_cast<double>(r.samples[kRate / 10 + i]));
    last += std::abs(static_cast<double>(r.samples[r.samples.size() - kRate / 10 + i]));
  }
  EXPECT_GT(first, 100 * last);
  // Half a second starting 0.1 s in: past the attack and wholly inside the one-second note. It
  // separates frequencies about 2 Hz apart, while the nearest neighbour tried below is some 18 Hz
  // away.
  const std::size_t from = kRate / 10, n = kRate / 2;
  const double at = goertzel(r.samples, from, n, p.hz, kRate);
  // A semitone and a quarter below and above carry far less.
  const double below = goertzel(r.samples, from, n, p.hz * std::pow(2.0, -1.25 / 12), kRate);
  // For A4 the two neighbours are about 409 and 473 Hz. They lie off the semitones, and a note
  // rendered a semitone out would be nearer to one of them than to p.hz.
  const double above = goertzel(r.samples, from, n, p.hz * std::pow(2.0, 1.25 / 12), kRate);
  EXPECT_GT(at, 10 * below);
  EXPECT_GT(at, 10 * above);
  // Same file, same samples.
  EXPECT_EQ(midi::render_smf(file(header(0, 1, 480), {track(note_events(p.note))}), kRate).samples, r.samples);
}

INSTANTIATE_TEST_SUITE_P(Notes, Rendered, ::testing::Values(Pitch{69, 440.0}, Pitch{60, 261.626}, Pitch{76, 659.255}),
                         [](const ::testing::TestParamInfo<Pitch>& i) {
                           return "note" + std::to_string(i.param.note);
                         });

// 0x3FFF ticks last about 17 s, so only the limit can end this rendering: 0.5 s at 8,000 samples
// per second is exactly 4,000. A plain TEST, it runs once and takes no pitch.
TEST(Rendered, LengthIsCutAtTheLimit) {
  const midi::Rendering r = midi::render_smf(file(header(0, 1, 480), {track(note_events(69, 0x3FFF))}), 8000, 0.5);
  ASSERT_EQ(r.error, midi::SmfError::kOk);
  EXPECT_EQ(r.samples.size(), 4000u);
}

}  // namespace
