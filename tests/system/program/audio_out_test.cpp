// handset --audio-out DIR: at the end of the run each output's PCM is a WAV
// file in DIR (16-bit mono at 8 kHz) as long as the run, also when nothing was played.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "program_rig.h"

namespace {

using program_test::read_file;
using program_test::run;
using program_test::WorkDir;

std::uint32_t le32(const std::string& s, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

TEST(AudioOut, EveryOutputIsWrittenAsWav) {
  WorkDir dir;
  const auto r = run(dir, "app/handset", {"--for", "200ms", "--audio-out", "audio/run1"});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* name : {"earpiece", "loudspeaker", "headset"}) {
    const std::string wav = read_file(dir / "audio" / "run1" / (std::string(name) + ".wav"));
    ASSERT_GE(wav.size(), 44u) << name;
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(wav, 24), 8000u) << "sample rate";
    EXPECT_EQ(le32(wav, 40), wav.size() - 44) << "data length";
    // The time line of the board's clock, which starts at the power-on, a little before the run's
    // 200 ms are counted: at least those, at most 100 ms more.
    EXPECT_GE(le32(wav, 40), 200u * 8 * 2) << "200 ms of 16-bit samples";
    EXPECT_LE(le32(wav, 40), 300u * 8 * 2);
  }
}

}  // namespace
