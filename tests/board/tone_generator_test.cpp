// DSP tone generator model: DTMF digits and a call-progress tone found by
// frequency in the rendered PCM with a Goertzel filter (DTMF pairs of ITU-T
// Q.23, 425 Hz of the CEPT dial tone), slot durations in 20-ms units, the
// half acknowledgements of the ten-slot ring, the end of a sequence, the
// start attenuation ramp and the WAV file of the output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <string>

#include <unistd.h>
#include <vector>

#include "board/tone_generator.h"

namespace {

using board::ToneGenerator;
using board::ToneSlot;
constexpr int kRate = ToneGenerator::kRate;

ToneSlot::Partial partial(double hz, std::uint16_t ampl = 16384) {
  const double w = 2 * std::numbers::pi * hz / kRate;
  return {static_cast<std::int16_t>(std::lround(std::cos(w) * 32767)),
          static_cast<std::int16_t>(std::lround(std::sin(w) * 32767)), 0, ampl};
}

ToneSlot tone(std::initializer_list<double> hz, std::uint16_t units) {
  ToneSlot s;
  s.ampl_input = 32767;
  std::size_t k = 0;
  for (double f : hz) s.partial[k++] = partial(f);
  s.ack_tone = units;
  return s;
}

double goertzel(const std::vector<std::int16_t>& s, std::size_t from, std::size_t n, double hz) {
  const double c = 2 * std::cos(2 * std::numbers::pi * hz / kRate);
  double s1 = 0, s2 = 0;
  for (std::size_t i = from; i < from + n; ++i) {
    const double s0 = s.at(i) + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// ITU-T Q.23 keypad frequencies.
const double kLow[] = {697, 770, 852, 941};
const double kHigh[] = {1209, 1336, 1477, 1633};
const std::map<char, std::pair<int, int>> kKeys = {{'1', {0, 0}}, {'2', {0, 1}}, {'3', {0, 2}}, {'A', {0, 3}},
                                                   {'4', {1, 0}}, {'5', {1, 1}}, {'6', {1, 2}}, {'B', {1, 3}},
                                                   {'7', {2, 0}}, {'8', {2, 1}}, {'9', {2, 2}}, {'C', {2, 3}},
                                                   {'*', {3, 0}}, {'0', {3, 1}}, {'#', {3, 2}}, {'D', {3, 3}}};

// Decodes the key in a block: the strongest of each group, well above the others.
char detect(const std::vector<std::int16_t>& s, std::size_t from, std::size_t n) {
  auto strongest = [&](const double(&group)[4]) {
    int best = 0;
    double p[4];
    for (int i = 0; i < 4; ++i) {
      p[i] = goertzel(s, from, n, group[i]);
      if (p[i] > p[best]) best = i;
    }
    for (int i = 0; i < 4; ++i)
      if (i != best && p[i] * 10 > p[best]) return -1;
    return best;
  };
  const int lo = strongest(kLow), hi = strongest(kHigh);
  for (const auto& [key, pair] : kKeys)
    if (pair.first == lo && pair.second == hi) return key;
  return '?';
}

TEST(ToneGenerator, DtmfDigitsAreFoundByGoertzelInTheRenderedPcm) {
  const std::string digits = "159#0*D";
  ToneGenerator g;
  std::array<ToneSlot, 10> slots{};
  // Digit, rest, digit, rest... each digit 160 ms (8 units), each rest 40 ms.
  std::size_t i = 0;
  for (char d : digits.substr(0, 5)) {
    const auto [lo, hi] = kKeys.at(d);
    slots[i++] = tone({kLow[lo], kHigh[hi]}, 8);
    slots[i++] = tone({}, 2);
  }
  slots[9].ack_tone |= board::kToneAckBit;
  int halves = 0;
  g.on_half = [&](int) { ++halves; };
  g.start(slots);
  std::vector<std::int16_t> pcm;
  g.render(5 * 200 * 8, pcm);
  ASSERT_EQ(pcm.size(), 8000u);
  for (std::size_t k = 0; k < 5; ++k) {
    const std::size_t from = k * 1600 + 80;  // skip 10 ms at the edges
    EXPECT_EQ(detect(pcm, from, 1120), digits[k]) << "digit " << k;
    // The rest after it is silent.
    for (std::size_t j = k * 1600 + 1280; j < (k + 1) * 1600; ++j) ASSERT_EQ(pcm[j], 0) << j;
  }
  EXPECT_EQ(halves, 1);  // only slot 9 asked
}

TEST(ToneGenerator, CallProgressToneAt425Hz) {
  ToneGenerator g;
  std::array<ToneSlot, 10> slots{};
  slots[0] = tone({425}, 50);  // 1 s
  slots[1] = tone({}, 0);      // end
  bool ended = false;
  g.on_end = [&] { ended = true; };
  g.start(slots);
  std::vector<std::int16_t> pcm;
  g.render(8000 + 800, pcm);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(g.running());
  const double at = goertzel(pcm, 400, 4000, 425);
  EXPECT_GT(at, 100 * goertzel(pcm, 400, 4000, 350));
  EXPECT_GT(at, 100 * goertzel(pcm, 400, 4000, 500));
  for (std::size_t j = 8000; j < pcm.size(); ++j) ASSERT_EQ(pcm[j], 0);
}

TEST(ToneGenerator, HalvesAreAcknowledgedAndRefilledAsARing) {
  ToneGenerator g;
  std::array<ToneSlot, 10> slots{};
  for (auto& s : slots) s = tone({800}, 1);
  slots[4].ack_tone |= board::kToneAckBit;
  slots[9].ack_tone |= board::kToneAckBit;
  std::vector<std::pair<int, std::size_t>> acks;
  std::vector<std::int16_t> pcm;
  g.on_half = [&](int half) {
    acks.emplace_back(half, pcm.size());
    // The writer refills the half just played: the second time round, slot 0 ends the sequence.
    if (half == 1) g.write_slot(0, tone({}, 0));
  };
  bool ended = false;
  g.on_end = [&] { ended = true; };
  g.start(slots);
  g.render(2000, pcm);
  ASSERT_EQ(acks.size(), 2u);
  EXPECT_EQ(acks[0], std::make_pair(0, std::size_t{5 * 160}));
  EXPECT_EQ(acks[1], std::make_pair(1, std::size_t{10 * 160}));
  EXPECT_TRUE(ended);
  for (std::size_t j = 1600; j < 2000; ++j) ASSERT_EQ(pcm[j], 0);
}

TEST(ToneGenerator, StartAttenuationRampsUpAndDecayFadesAPartial) {
  ToneGenerator g;
  std::array<ToneSlot, 10> slots{};
  slots[0] = tone({1000}, 10);
  slots[0].start_att = 32768;
  slots[0].start_att_inc = 32768 / 400;  // 50 ms
  slots[1] = tone({1000}, 10);
  slots[1].partial[0].decay = 32600;
  g.start(slots);
  std::vector<std::int16_t> pcm;
  g.render(3200, pcm);
  EXPECT_LT(goertzel(pcm, 0, 80, 1000) * 20, goertzel(pcm, 800, 80, 1000));
  EXPECT_LT(goertzel(pcm, 2800, 80, 1000) * 100, goertzel(pcm, 1600, 80, 1000));
}

TEST(ToneGenerator, WavFileHoldsTheSamples) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tone_" + std::to_string(::getpid()) + ".wav");
  const std::vector<std::int16_t> s = {0, 1000, -1000, 32767, -32768};
  ASSERT_TRUE(board::write_wav(path.string(), s, 8000));
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(path);
  ASSERT_EQ(b.size(), 44u + 10u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(b[22] | b[23] << 8, 1);                                 // mono
  EXPECT_EQ(b[24] | b[25] << 8 | b[26] << 16 | b[27] << 24, 8000);  // rate
  EXPECT_EQ(b[34], 16);                                             // bits
  EXPECT_EQ(b[40], 10);                                             // data bytes
  EXPECT_EQ(static_cast<std::int16_t>(b[50] | b[51] << 8), 32767);
  EXPECT_FALSE(board::write_wav("/nonexistent-dir/x.wav", s, 8000));
}

}  // namespace
