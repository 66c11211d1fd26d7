// FM receiver model at 0x20: tune, seek up and down with wrap or stop at the
// band limit, no station, completion after a number of status reads, the
// start bits' clearing, a write beyond the 10-byte image.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "board/fm_tuner.h"

namespace {

using board::FmRadioTuner;

// One whole write transaction. A failed ASSERT leaves only this helper, before the stop is sent,
// and the calling test carries on.
void write(FmRadioTuner& t, const std::vector<std::uint8_t>& bytes) {
  ASSERT_TRUE(t.on_start(false));
  for (std::uint8_t b : bytes) ASSERT_TRUE(t.on_write(b));
  t.on_stop();
}

// Each call is one status read as reads_to_complete counts them, so an extra call in a test would
// bring a pending tune closer to completion.
std::array<std::uint8_t, 4> read(FmRadioTuner& t) {
  EXPECT_TRUE(t.on_start(true));
  std::array<std::uint8_t, 4> s{};
  for (auto& b : s) b = t.on_read();
  t.on_stop();
  return s;
}

// Frequencies are in units of 10 kHz and channels are 50 kHz apart from 87.5 MHz: 9110 gives 360 /
// 5 = 72. A frequency below 8750 would wrap in the cast, and one off the 50 kHz grid is rounded
// down.
constexpr std::uint16_t channel_of(std::uint16_t freq) { return static_cast<std::uint16_t>((freq - 8750) / 5); }

// Image with audio on, enabled, the given seek/tune bits and channel.
std::vector<std::uint8_t> image(std::uint8_t b0, bool tune, std::uint16_t channel) {
  // The channel is split over bytes 2 and 3, its upper bits sharing byte 2 with the tune bit:
  // 10800 is channel 410 (0x19A), so with tune set the bytes are 0x81 and 0x9A.
  return {static_cast<std::uint8_t>(0x40 | b0),
          0x01,
          static_cast<std::uint8_t>((tune ? 0x80 : 0) | (channel >> 8)),
          static_cast<std::uint8_t>(channel),
          0x48,
          0x04,
          0x10,
          0x2F,
          0x00,
          0x11};
}

// Joins the ten channel bits of the status; the mask drops the rest of byte 2, so 0x01 and 0x9A
// give 410.
std::uint16_t status_channel(const std::array<std::uint8_t, 4>& s) {
  return static_cast<std::uint16_t>((s[2] & 3) << 8 | s[3]);
}

TEST(FmRadioTuner, TuneCompletesAfterTheConfiguredNumberOfReads) {
  FmRadioTuner t;
  t.stations = {9110};
  t.reads_to_complete = 3;
  write(t, image(0, true, channel_of(9110)));
  EXPECT_TRUE(t.enabled());
  EXPECT_TRUE(t.audio_on());
  EXPECT_EQ(read(t)[0] & 0x40, 0);
  EXPECT_EQ(read(t)[0] & 0x40, 0);
  const auto s = read(t);
  // Comparing the whole byte also proves that the fail bit 0x20 is clear.
  EXPECT_EQ(s[0], 0x41);  // STC, stereo
  EXPECT_EQ(s[1], t.station_rssi);
  EXPECT_EQ(status_channel(s), channel_of(9110));
  // Clearing tune start drops STC.
  write(t, image(0, false, channel_of(9110)));
  EXPECT_EQ(read(t)[0] & 0x40, 0);
  EXPECT_EQ(t.tunes(), 1);
}

struct SeekCase {
  const char* name;
  std::uint16_t from;
  bool up, stop_at_limit;
  std::vector<std::uint16_t> stations;
  std::uint16_t found;  // frequency of the channel the tuner ends on
  bool fail;
};

class Seek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(Seek, EndsOnTheNextStationOrReportsTheLimit) {
  const SeekCase& c = GetParam();
  FmRadioTuner t;
  t.stations = c.stations;
  t.reads_to_complete = 1;
  // The seek needs a known start: tune to it, let the single read complete the tune, then write
  // with no start bit so that the STC checked below can only come from the seek.
  write(t, image(0, true, channel_of(c.from)));
  read(t);
  write(t, image(0, false, channel_of(c.from)));
  // Start, direction and limit bits: an upward seek that stops at the limit is 0x07, a downward
  // one that wraps is 0x01.
  const std::uint8_t seek = static_cast<std::uint8_t>(0x01 | (c.up ? 0x02 : 0) | (c.stop_at_limit ? 0x04 : 0));
  write(t, image(seek, false, channel_of(c.from)));
  const auto s = read(t);
  EXPECT_EQ(s[0] & 0x40, 0x40);
  EXPECT_EQ((s[0] & 0x20) != 0, c.fail);
  EXPECT_EQ(8750 + 5 * status_channel(s), c.found);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Seek,
                         ::testing::Values(SeekCase{"up", 8750, true, false, {9000, 9500}, 9000, false},
                                           SeekCase{"up_skips_current", 9000, true, false, {9000, 9500}, 9500, false},
                                           SeekCase{"down", 9400, false, false, {9000, 9500}, 9000, false},
                                           SeekCase{"up_wraps", 9500, true, false, {9000, 9500}, 9000, false},
                                           SeekCase{"down_wraps", 9000, false, false, {9000, 9500}, 9500, false},
                                           SeekCase{"up_stops_at_limit", 9500, true, true, {9000, 9500}, 10800, true},
                                           SeekCase{"down_stops_at_limit", 9000, false, true, {9000, 9500}, 8750, true},
                                           SeekCase{"no_station", 9000, true, false, {}, 9000, true},
                                           SeekCase{"only_the_current", 9000, true, false, {9000}, 9000, true},
                                           SeekCase{"band_edges", 10800, true, false, {8750, 10800}, 8750, false}),
                         [](const ::testing::TestParamInfo<SeekCase>& i) { return std::string(i.param.name); });

TEST(FmRadioTuner, WriteBeyondTheImageIsNotAcknowledgedAndAbsentTunerRefusesItsAddress) {
  FmRadioTuner t;
  ASSERT_TRUE(t.on_start(false));
  // Ten bytes are as many as image() builds; the eleventh must be refused.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(t.on_write(0));
  EXPECT_FALSE(t.on_write(0));
  t.on_stop();
  t.present = false;
  EXPECT_FALSE(t.on_start(true));
}

}  // namespace
