// The audio outputs' time line: each sound from the simulated time it began, silence between
// and up to the end, a sound that overlaps the one before right after it.
#include "board/audio_out.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/i2c_devices.h"

namespace {

TEST(AudioOutputs, SoundsLieOnTheRunsTimeLine) {
  board::AudioAmplifier amp;
  board::AudioOutputs out(amp);
  const std::vector<std::int16_t> a(80, 1), b(80, 2), c(40, 3);
  out.play(a, board::from_ms(10));  // samples 80..159
  out.play(b, board::from_ms(15));  // would begin at 120: right after a, 160..239
  out.play(c, board::from_ms(50));  // 400..439
  EXPECT_EQ(out.pcm(board::AudioOutputs::kEarpiece).size(), 200u) << "the sounds back to back";
  const std::vector<std::int16_t> line = out.timeline(board::AudioOutputs::kEarpiece, board::from_ms(100));
  ASSERT_EQ(line.size(), 800u) << "100 ms at 8 kHz";
  std::vector<std::int16_t> want(800, 0);
  for (int i = 80; i < 160; ++i) want[i] = 1;
  for (int i = 160; i < 240; ++i) want[i] = 2;
  for (int i = 400; i < 440; ++i) want[i] = 3;
  EXPECT_EQ(line, want);
  EXPECT_EQ(out.timeline(board::AudioOutputs::kLoudspeaker, board::from_ms(100)), std::vector<std::int16_t>(800, 0));
  // A sound past the end stays whole.
  EXPECT_EQ(out.timeline(board::AudioOutputs::kEarpiece, board::from_ms(20)).size(), 440u);
}

}  // namespace
