// Tones as the handset plays them: the melody process fills the tone buffer,
// the audio path manager opens the session, the DSP plays the buffer frame by
// frame and reports the halves and the end. The rendered PCM is checked by
// frequency with Goertzel filters: DTMF pairs of ITU-T Q.23, the 425 Hz
// call-progress tone and its cadence.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "board/board.h"
#include "din0init.h"
#include "dsp.h"
#include "hen.h"
#include "mel_rig.h"

namespace {

using mel_test::AudioRig;
using mel_test::MelRig;

double goertzel(const std::vector<std::int16_t>& x, double f) {
  const double w = 2 * M_PI * f / 8000.0, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (std::int16_t v : x) {
    const double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// Samples of the loud part (above a tenth of the peak), the tone itself.
std::vector<std::int16_t> sounding(const std::vector<std::int16_t>& x, std::size_t* count = nullptr) {
  int peak = 0;
  for (auto v : x) peak = std::max(peak, std::abs(static_cast<int>(v)));
  std::vector<std::int16_t> out;
  // Whole 20-ms units whose energy is above the threshold.
  for (std::size_t i = 0; i + 160 <= x.size(); i += 160) {
    int m = 0;
    for (std::size_t k = i; k < i + 160; ++k) m = std::max(m, std::abs(static_cast<int>(x[k])));
    if (peak > 0 && m > peak / 10) out.insert(out.end(), x.begin() + i, x.begin() + i + 160);
  }
  if (count) *count = out.size();
  return out;
}

int strongest(const std::vector<std::int16_t>& x, const std::vector<double>& freqs) {
  int best = -1;
  double e = -1;
  for (std::size_t i = 0; i < freqs.size(); ++i) {
    const double g = goertzel(x, freqs[i]);
    if (g > e) {
      e = g;
      best = static_cast<int>(i);
    }
  }
  return best;
}

struct Key {
  u8 id;
  const char* name;
  int row, column;  // ITU-T Q.23: rows 697, 770, 852, 941 Hz; columns 1209, 1336, 1477, 1633 Hz
};

class DtmfKey : public ::testing::TestWithParam<Key> {};

TEST_P(DtmfKey, PlaysItsFrequencyPair) {
  const Key& k = GetParam();
  AudioRig rig;
  rig.start(k.id, 3, 2);
  rig.run_for(board::from_ms(600));
  const auto pcm = rig.played();
  std::size_t n = 0;
  const auto tone = sounding(pcm, &n);
  ASSERT_FALSE(tone.empty()) << "nothing was played";
  EXPECT_EQ(strongest(tone, {697, 770, 852, 941}), k.row);
  EXPECT_EQ(strongest(tone, {1209, 1336, 1477, 1633}), k.column);
  // 150 ms of tone, in 20-ms units of the tone buffer.
  EXPECT_GE(n, 120u * 8);
  EXPECT_LE(n, 160u * 8);
  EXPECT_EQ(MelRig::current(), 0u) << "the key tone ended";
  EXPECT_EQ(v_dsp_ToneCounter, 0);
  EXPECT_GE(rig.closes(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Keys, DtmfKey,
                         ::testing::Values(Key{91, "One", 0, 0}, Key{92, "Two", 0, 1}, Key{93, "Three", 0, 2},
                                           Key{94, "Four", 1, 0}, Key{95, "Five", 1, 1}, Key{96, "Six", 1, 2},
                                           Key{97, "Seven", 2, 0}, Key{98, "Eight", 2, 1}, Key{99, "Nine", 2, 2},
                                           Key{100, "Zero", 3, 1}, Key{101, "Star", 3, 0}, Key{102, "Hash", 3, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MelodyAudio, BusyToneIs425HzThreeTimesHalfASecond) {
  AudioRig rig;
  rig.start(72, 3, 2);
  rig.run_for(board::from_ms(3500));
  const auto pcm = rig.played();
  std::size_t n = 0;
  const auto tone = sounding(pcm, &n);
  ASSERT_FALSE(tone.empty());
  EXPECT_EQ(strongest(tone, {350, 400, 425, 450, 480, 620}), 2);
  // Three bursts of 500 ms with the refills of the tone buffer on the way (more than ten words).
  EXPECT_GE(n, 1460u * 8);
  EXPECT_LE(n, 1540u * 8);
  EXPECT_EQ(MelRig::current(), 0u);
}

TEST(MelodyAudio, RingingToneRepeatsUntilStopped) {
  AudioRig rig;
  rig.start(71, 3, 2);
  rig.run_for(board::from_ms(11000));  // two cycles of 100 ms rest, 1 s tone, 4 s rest
  std::size_t n = 0;
  const auto tone = sounding(rig.played(), &n);
  EXPECT_EQ(strongest(tone, {350, 425, 480}), 1);
  EXPECT_GE(n, 1960u * 8);
  EXPECT_LE(n, 3040u * 8);
  EXPECT_EQ(MelRig::current(), 71u);
  rig.stop(0, 0);
  rig.run_for(board::from_ms(200));
  EXPECT_EQ(MelRig::current(), 0u);
  EXPECT_EQ(v_dsp_ToneCounter, 0);
}

TEST(MelodyAudio, KeyToneIs800Hz) {
  AudioRig rig;
  rig.start(62, 3, 2);
  rig.run_for(board::from_ms(500));
  const auto tone = sounding(rig.played());
  ASSERT_FALSE(tone.empty());
  EXPECT_EQ(strongest(tone, {425, 697, 800, 1200}), 2);
}

TEST(MelodyAudio, StopBeforeTheDspStartedTheToneStillEndsIt) {
  AudioRig rig;
  // The start, a queued sound and the stop reach the melody process together:
  // the stop comes before the DSP has played anything.
  rig.call_in(mel_test::kCaller, [] {
    hmel1_20SendStartMessageExt(72, 3, 2, 0, 0, 1, nullptr);
    hmel1_20SendStartMessageExt(59, 3, 2, 0, 0, 1, nullptr);
    hmel1_21SendStopMessage(0, 0);
  });
  rig.run_for(board::from_ms(1500));
  // The busy tone ended, its session closed, the queued sound played and ended too.
  EXPECT_EQ(MelRig::current(), 0u);
  EXPECT_EQ(v_dsp_ToneCounter, 0);
  EXPECT_EQ(rig.opens(), rig.closes());
  EXPECT_GE(rig.closes(), 1u);
  const auto tone = sounding(rig.played());
  EXPECT_EQ(strongest(tone, {425, 2081}), 1) << "only the positive sound (2,081 Hz) was heard";
}

}  // namespace
