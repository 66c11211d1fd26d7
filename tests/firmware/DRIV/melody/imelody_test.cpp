// iMelody texts into melody words and the Standard MIDI File check: what a
// well-formed file gives (notes on the equal-tempered scale, durations from
// the beat), and malformed files refused without reading past their bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "hmel.h"
#include "melgen.h"

namespace {

std::vector<u32> convert(const std::string& text, bool repeat = false, std::size_t max = 100) {
  std::vector<u32> w(max);
  // The text is copied to a buffer of exactly its length: a read past it is a sanitizer error.
  std::vector<u8> bytes(text.begin(), text.end());
  std::size_t n = hmel5_ConvertImelody(bytes.data(), bytes.size(), w.data(), w.size(), repeat);
  w.resize(n);
  return w;
}

std::string imy(const std::string& melody, const std::string& beat = "120") {
  return "BEGIN:IMELODY\r\nVERSION:1.2\r\nFORMAT:CLASS1.0\r\nBEAT:" + beat + "\r\nMELODY:" + melody +
         "\r\nEND:IMELODY\r\n";
}

u16 note_of(u32 w) { return static_cast<u16>(((w >> 16) & 0x7FFF) - 1); }

// Equal temperament, A = 440 Hz (iMelody's octave *4 holds a = 880 Hz).
double pitch(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

TEST(Imelody, NotesRestsAndDurationsFollowTheBeat) {
  // At 120 beats a minute a quarter (duration 2) lasts 500 ms.
  auto w = convert(imy("c2*5a3.r1#f4&b0"));
  ASSERT_EQ(w.size(), 6u);
  EXPECT_NEAR(hmel_NoteFrequency(note_of(w[0]), 0), pitch(72), 0.5);  // *4 c: C5, 523 Hz
  EXPECT_EQ(w[0] & 0xFFFF, 500u);
  EXPECT_NEAR(hmel_NoteFrequency(note_of(w[1]), 0), 1760.0, 1.0);     // *5 a
  EXPECT_EQ(w[1] & 0xFFFF, 375u);                                     // dotted eighth
  EXPECT_EQ(w[2], 1000u);                                             // half rest
  EXPECT_NEAR(hmel_NoteFrequency(note_of(w[3]), 0), pitch(90), 1.0);  // *5 f sharp
  EXPECT_EQ(w[3] & 0xFFFF, 125u);
  EXPECT_NEAR(hmel_NoteFrequency(note_of(w[4]), 0), pitch(94), 1.0);  // *5 b flat
  EXPECT_EQ(w[4] & 0xFFFF, 2000u);
  EXPECT_EQ(w[5], MEL_WORD_END);
}

TEST(Imelody, RepeatBlockAndRepeatMode) {
  auto w = convert(imy("(c2d2@3)e2"), true);
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[2], mel_Repeat(2, 2));  // played three times
  EXPECT_EQ(w[4], mel_Repeat(0xFF, 0));
  auto forever = convert(imy("(c2@0)"));
  ASSERT_EQ(forever.size(), 3u);
  EXPECT_EQ(forever[1], mel_Repeat(0xFF, 1));
}

TEST(Imelody, ALongMelodyIsCutToTheListWithItsEnd) {
  std::string m;
  for (int i = 0; i < 150; ++i) m += "c3";
  auto w = convert(imy(m), false, 100);
  ASSERT_EQ(w.size(), 100u);
  EXPECT_EQ(w.back(), MEL_WORD_END);
}

TEST(Imelody, MalformedTextsAreRefused) {
  const std::string good = imy("c2d2");
  const std::vector<std::string> bad = {
      "",
      "BEGIN:IMELODY\r\n",
      good.substr(0, good.size() - 14),                                    // no END line
      "BEGIN:IMELODY\r\nFORMAT:CLASS1.0\r\nMELODY:c2\r\nEND:IMELODY\r\n",  // no VERSION
      imy("c9"),                                                           // no such duration
      imy("x2"),                                                           // no such note
      imy("((c2@2)@2)"),                                                   // nested repeat
      imy("(c2d2"),                                                        // open repeat
      imy("c2@2)"),                                                        // repeat without a block
      imy("r2"),                                                           // no note
      imy("c2", "0"),                                                      // beat out of range
      imy("c2", "1000"),
      imy("*9c2"),  // octave beyond 8
      imy("c"),     // duration missing at the end of the text
  };
  for (const auto& t : bad) EXPECT_TRUE(convert(t).empty()) << t;
}

TEST(Imelody, TextIsNeverReadPastItsLength) {
  const std::string t = imy("c2d2e2");
  for (std::size_t cut = 0; cut < t.size(); ++cut) {
    std::string part = t.substr(0, cut);
    (void)convert(part);  // a read past the copy's end would be caught by the sanitizer build
  }
  EXPECT_FALSE(convert(t).empty());
}

TEST(Imelody, UserMelodyHeaderSizeIsChecked) {
  const std::string text = imy("c2");
  std::vector<u8> file(44 + text.size(), 0);
  std::copy(text.begin(), text.end(), file.begin() + 44);
  const u32 too_big = static_cast<u32>(text.size() + 1);
  std::memcpy(file.data() + 4, &too_big, 4);
  EXPECT_FALSE(hmel5_PlayKreMelody(file.data(), static_cast<u32>(file.size())));
  EXPECT_FALSE(hmel5_PlayKreMelody(file.data(), 43));  // shorter than the header
  const u32 zero = 0;
  std::memcpy(file.data() + 4, &zero, 4);
  EXPECT_FALSE(hmel5_PlayKreMelody(file.data(), static_cast<u32>(file.size())));
}

// ---- Standard MIDI Files -------------------------------------------------------------------------
std::vector<u8> smf_of(std::initializer_list<u8> track_events, u16 tracks = 1, u16 format = 0) {
  std::vector<u8> f = {'M',  'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<u8>(format), 0, static_cast<u8>(tracks),
                       0x01, 0xE0};
  for (u16 t = 0; t < tracks; ++t) {
    const u32 n = static_cast<u32>(track_events.size());
    f.insert(f.end(), {'M', 'T', 'r', 'k', static_cast<u8>(n >> 24), static_cast<u8>(n >> 16), static_cast<u8>(n >> 8),
                       static_cast<u8>(n)});
    f.insert(f.end(), track_events);
  }
  return f;
}

TEST(Smf, BuiltInMelodiesAndAWellFormedFilePass) {
  for (const auto& m : melgen::builtin_melodies()) {
    EXPECT_TRUE(hmel_CheckSmf(m.smf.data(), static_cast<u32>(m.smf.size()))) << m.name;
    EXPECT_EQ(Sizeof_MID(m.smf.data(), static_cast<u32>(m.smf.size())), m.smf.size()) << m.name;
  }
  auto f = smf_of({0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});  // running status
  EXPECT_TRUE(hmel_CheckSmf(f.data(), static_cast<u32>(f.size())));
}

TEST(Smf, MalformedFilesAreRefused) {
  const std::vector<u8> end = {0x00, 0xFF, 0x2F, 0x00};
  struct Case {
    const char* what;
    std::vector<u8> file;
  };
  std::vector<Case> cases = {
      {"no header", {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"format 0 with two tracks", smf_of({0x00, 0xFF, 0x2F, 0x00}, 2, 0)},
      {"no track", smf_of({}, 0, 1)},
      {"no end of track", smf_of({0x00, 0x90, 0x3C, 0x40, 0x00, 0x80, 0x3C, 0x40})},
      {"running status first", smf_of({0x00, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00})},
      {"data byte with bit 7", smf_of({0x00, 0x90, 0x3C, 0xC0, 0x00, 0xFF, 0x2F, 0x00})},
      {"meta length past the track", smf_of({0x00, 0xFF, 0x01, 0x7F, 0x41, 0x00, 0xFF, 0x2F, 0x00})},
      {"five-byte delta", smf_of({0x81, 0x81, 0x81, 0x81, 0x01, 0xFF, 0x2F, 0x00})},
      {"system common byte", smf_of({0x00, 0xF2, 0x00, 0x00, 0x00, 0xFF, 0x2F, 0x00})},
  };
  // A track length beyond the file.
  auto longer = smf_of({0x00, 0xFF, 0x2F, 0x00});
  longer[21] = 0x40;
  cases.push_back({"track longer than the file", longer});
  // A header length beyond the file.
  auto header = smf_of({0x00, 0xFF, 0x2F, 0x00});
  header[7] = 0xF0;
  cases.push_back({"header longer than the file", header});
  for (const auto& c : cases) EXPECT_FALSE(hmel_CheckSmf(c.file.data(), static_cast<u32>(c.file.size()))) << c.what;
  // Larger than the melody buffer, even when whole.
  std::vector<u8> big(MEL_DATA_SIZE + 1, 0);
  EXPECT_FALSE(hmel_CheckSmf(big.data(), static_cast<u32>(big.size())));
}

}  // namespace
