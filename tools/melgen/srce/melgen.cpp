// Builds the built-in melodies: a tempo, a program, then notes and rests, and
// an end-of-track event, in one track of 480 ticks per quarter note.
#include <cstdio>
#include <stdexcept>

#include "melgen.h"

namespace melgen {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Goes into the file header, and the note lengths `q`, `e`, `s` and `h` below are fractions of it.
// Change them together, or every melody plays at the wrong speed.
constexpr std::uint16_t kDivision = 480;

// Because key 0 marks a rest, MIDI note 0 itself cannot be played.
struct Note {
  int key;  // MIDI note number, 0 = rest
  int ticks;
};

// Appends a MIDI variable-length number: seven bits per byte, highest group first, the top bit set
// on all but the last byte. The last byte is made before the loop, so zero still yields one byte.
// For example, 480 becomes 0x83 0x60.
void vlq(Bytes& b, std::uint32_t v) {
  Bytes t{static_cast<std::uint8_t>(v & 0x7F)};
  for (v >>= 7; v != 0; v >>= 7) t.insert(t.begin(), static_cast<std::uint8_t>(0x80 | (v & 0x7F)));
  b.insert(b.end(), t.begin(), t.end());
}

// Appends the low `bytes` bytes of `v`, most significant first. Higher bits are dropped silently,
// so the caller must choose a width that holds the value.
void be(Bytes& b, std::uint32_t v, int bytes) {
  for (int s = 8 * (bytes - 1); s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// One format-0 file. `text`, when given, is stored as a text event at the start;
// `size`, when non-zero, pads that text so that the whole file has exactly that size.
Bytes build(int program, int bpm, const std::vector<Note>& notes, std::string text = {}, std::size_t size = 0) {
  // Builds the complete file for one text, so that `build` can measure a trial file and then build
  // it again with padding. The events are collected apart from the headers because the track's
  // length stands before them.
  auto make = [&](const std::string& t) {
    Bytes ev;
    if (!t.empty()) {
      ev.insert(ev.end(), {0x00, 0xFF, 0x01});
      vlq(ev, static_cast<std::uint32_t>(t.size()));
      ev.insert(ev.end(), t.begin(), t.end());
    }
    ev.insert(ev.end(), {0x00, 0xFF, 0x51, 0x03});
    // Tempo is stored as microseconds per quarter note, rounded down: 120 bpm gives 500000, 140
    // gives 428571. `bpm` must be at least 4 for the value to fit three bytes.
    be(ev, static_cast<std::uint32_t>(60000000 / bpm), 3);
    ev.insert(ev.end(), {0x00, 0xC0, static_cast<std::uint8_t>(program)});
    int pending = 0;
    for (const Note& n : notes) {
      if (n.key == 0) {
        // A rest writes no event. Its ticks add up, over consecutive rests too, and become the
        // delta time of the next event.
        pending += n.ticks;
        continue;
      }
      vlq(ev, static_cast<std::uint32_t>(pending));
      ev.insert(ev.end(), {0x90, static_cast<std::uint8_t>(n.key), 100});
      // The note's length is the delta time of its note-off, so notes never overlap and a chord
      // cannot be expressed.
      vlq(ev, static_cast<std::uint32_t>(n.ticks));
      ev.insert(ev.end(), {0x80, static_cast<std::uint8_t>(n.key), 64});
      pending = 0;
    }
    // A rest at the end delays the end-of-track event, which keeps the closing silence of a
    // repeated phrase in the track's length.
    vlq(ev, static_cast<std::uint32_t>(pending));
    ev.insert(ev.end(), {0xFF, 0x2F, 0x00});
    Bytes f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    be(f, kDivision, 2);
    f.insert(f.end(), {'M', 'T', 'r', 'k'});
    // Counts the event bytes only, without the eight bytes of this chunk's own header.
    be(f, static_cast<std::uint32_t>(ev.size()), 4);
    f.insert(f.end(), ev.begin(), ev.end());
    return f;
  };
  Bytes f = make(text);
  if (size != 0) {
    if (f.size() > size) throw std::length_error("melody longer than its fixed size");
    // Texts below 128 bytes keep a one-byte length, so the padding adds exactly what is missing.
    if (text.empty()) text = " ";
    // The file is measured again because a text that was empty has just gained a whole event, not
    // only a space. Key tone "0" measures 58 bytes with its 10-character text, so 74 spaces bring
    // it to 132, and the text of 84 bytes still has a one-byte length.
    text.append(size - make(text).size(), ' ');
    f = make(text);
    if (f.size() != size) throw std::length_error("melody padding missed its size");
  }
  return f;
}

// A phrase repeated `times` with a rest between.
std::vector<Note> repeat(const std::vector<Note>& phrase, int times, int rest) {
  // The rest also follows the last repetition. In default_1 a phrase has 2400 ticks and its rest
  // 480, so three rounds make 8640 ticks, or 9 seconds at 120 bpm.
  std::vector<Note> out;
  for (int i = 0; i < times; ++i) {
    out.insert(out.end(), phrase.begin(), phrase.end());
    out.push_back({0, rest});
  }
  return out;
}

// Ticks of a quarter, eighth, sixteenth and half note.
constexpr int q = 480, e = 240, s = 120, h = 960;

}  // namespace

// Each name becomes both a file name and a C++ identifier, so it must be unique and valid as both.
// Program numbers are written to the file unchanged and therefore count from 0.
std::vector<Melody> builtin_melodies() {
  std::vector<Melody> m;
  // Ring melodies: about ten seconds each, different instruments and tunes.
  m.push_back({"default_1", build(0, 120, repeat({{72, e}, {76, e}, {79, e}, {84, q}, {79, e}, {84, h}}, 3, q))});
  m.push_back({"default_2", build(11, 140, repeat({{67, s}, {71, s}, {74, s}, {79, e}, {74, s}, {79, q}}, 5, q))});
  m.push_back({"default_3", build(24, 100, repeat({{64, e}, {67, e}, {69, q}, {67, e}, {64, e}, {62, h}}, 3, q))});
  m.push_back({"default_4", build(40, 110, repeat({{76, q}, {74, e}, {72, e}, {74, q}, {76, q}, {76, h}}, 3, q))});
  m.push_back({"default_5", build(73, 120, repeat({{81, e}, {79, e}, {77, e}, {76, e}, {74, q}, {72, h}}, 3, q))});
  m.push_back(
      {"default_6", build(9, 150, repeat({{84, s}, {79, s}, {76, s}, {72, s}, {76, s}, {79, s}, {84, q}}, 6, q))});
  m.push_back({"default_7", build(56, 96, repeat({{67, q}, {72, q}, {76, e}, {74, e}, {72, h}}, 3, q))});
  m.push_back(
      {"default_8", build(4, 128, repeat({{60, e}, {64, e}, {67, e}, {72, e}, {67, e}, {64, e}, {60, q}}, 4, q))});
  // System sounds.
  m.push_back({"pwr_on_basic", build(0, 120, {{60, e}, {64, e}, {67, e}, {72, h}})});
  m.push_back({"pwr_off_basic", build(0, 120, {{72, e}, {67, e}, {64, e}, {60, h}})});
  m.push_back({"connectionTone", build(9, 120, {{76, s}, {84, e}})});
  m.push_back({"disconnectionTone", build(9, 120, {{84, s}, {76, e}})});
  m.push_back({"report_info_melody", build(11, 120, {{79, e}, {84, q}})});
  m.push_back({"report_err_melody", build(11, 120, {{60, e}, {55, q}})});
  // Key 0 entries separate the beeps: the second note starts 120 ticks after the first one ends.
  m.push_back({"low_battery", build(80, 120, {{69, e}, {0, s}, {69, e}, {0, s}, {64, q}})});
  m.push_back({"QuietOffTone", build(8, 120, {{72, s}, {79, e}})});
  m.push_back({"MsgFullTone", build(80, 120, {{64, e}, {64, e}, {64, e}})});
  // Message alerts, SOS and the alarm.
  m.push_back({"Data_MEL_SMS1", build(11, 120, {{84, e}, {88, e}, {91, q}})});
  m.push_back({"Data_MEL_SMS2", build(9, 120, {{79, s}, {84, s}, {79, s}, {84, e}})});
  m.push_back({"Data_MEL_SMS3", build(13, 120, {{72, e}, {79, e}, {84, e}, {0, e}, {84, e}})});
  m.push_back({"Data_MEL_SMS4", build(14, 100, {{76, q}, {72, h}})});
  m.push_back({"Data_MEL_SOS",
               build(80, 120,
                     repeat({{79, e}, {79, e}, {79, e}, {79, q}, {79, q}, {79, q}, {79, e}, {79, e}, {79, e}}, 2, q))});
  m.push_back({"alarm1", build(8, 140, repeat({{88, e}, {84, e}, {88, e}, {84, e}}, 8, e))});
  // Predefined EMS melodies.
  m.push_back({"Data_MEL_EMS_CHIMES_HIGH", build(14, 120, {{84, e}, {88, e}, {91, e}, {96, q}})});
  m.push_back({"Data_MEL_EMS_CHIMES_LOW", build(14, 120, {{60, e}, {64, e}, {67, e}, {72, q}})});
  m.push_back({"Data_MEL_EMS_DING", build(14, 120, {{84, h}})});
  m.push_back({"Data_MEL_EMS_TADA", build(61, 120, {{67, s}, {72, h}})});
  m.push_back({"Data_MEL_EMS_NOTIFY", build(11, 120, {{79, s}, {83, s}, {86, q}})});
  m.push_back({"Data_MEL_EMS_DRUM", build(116, 120, {{48, s}, {48, s}, {48, e}, {48, q}})});
  m.push_back({"Data_MEL_EMS_CLAP", build(115, 120, {{60, s}, {0, s}, {60, s}, {0, s}, {60, e}})});
  m.push_back({"Data_MEL_EMS_FANFARE", build(56, 120, {{67, e}, {72, e}, {76, e}, {79, q}, {76, e}, {79, h}})});
  m.push_back({"Data_MEL_EMS_CHORDS_HIGH", build(0, 120, {{84, q}, {88, q}, {91, q}})});
  m.push_back({"Data_MEL_EMS_CHORDS_LOW", build(0, 120, {{48, q}, {52, q}, {55, q}})});
  // Key tones: one short note each, fixed size.
  const char* keys[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "star", "hash"};
  for (int i = 0; i < 12; ++i) {
    const std::string name = std::string("gt_keytone1_") + keys[i];
    // The pitch rises a semitone per key, from 72 to 83, and each note lasts 120 ticks, an eighth
    // of a second at 120 bpm. The text differs in length between keys, and the padding evens that
    // out.
    m.push_back({name, build(11, 120, {{72 + i, s}}, "key tone " + std::string(keys[i]), kKeyToneSize)});
  }
  return m;
}

std::string to_cpp(const std::vector<Melody>& melodies) {
  std::string out = "// Generated by tools/melgen: the built-in melodies as Standard MIDI Files.\n";
  for (const Melody& mel : melodies) {
    out += "const std::uint8_t " + mel.name + "[] = {";
    for (std::size_t i = 0; i < mel.smf.size(); ++i) {
      char b[16];
      // Starts a new line before every sixteenth byte, the first included. The longest piece is
      // nine characters and its terminator, which fits the buffer.
      std::snprintf(b, sizeof b, "%s0x%02X", i % 16 == 0 ? "\n    " : " ", mel.smf[i]);
      out += b;
      if (i + 1 < mel.smf.size()) out += ",";
    }
    out += "};\nconst std::uint32_t " + mel.name + "_size = " + std::to_string(mel.smf.size()) + ";\n";
  }
  return out;
}

}  // namespace melgen
