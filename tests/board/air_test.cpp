// The radio environment: cell records checked as outside input, the SCH of a
// cell, blocks only whole and only from known cells, and the GSMTAP capture
// as Wireshark's dissector reads it (SI3 downlink, an access burst uplink).
#include "board/air.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "board/board.h"
#include "tshark.h"

namespace {

using board::AirCell;
using board::AirChannel;

// The name becomes the suffix of the generated test's name, so it has to be unique and made of
// letters, digits or underscores.
struct CellCase {
  const char* name;
  AirCell cell;
  bool accepted;
};
class AirCellRecord : public ::testing::TestWithParam<CellCase> {};

// The lookup by ARFCN must agree with the result of adding: a refused record may not be found
// afterwards.
TEST_P(AirCellRecord, IsCheckedBeforeItEnters) {
  board::Air air;
  EXPECT_EQ(air.add_cell(GetParam().cell), GetParam().accepted);
  EXPECT_EQ(air.cell(GetParam().cell.arfcn) != nullptr, GetParam().accepted);
}

// Each refused record differs from "plain" in one field, so its refusal can only come from that
// field. ARFCN 1024 and BSIC 64 are one past what 10 and 6 bits hold.
INSTANTIATE_TEST_SUITE_P(Records, AirCellRecord,
                         ::testing::Values(CellCase{"plain", AirCell{62, 7, 0, -70, 0, 5}, true},
                                           CellCase{"arfcn1024", AirCell{1024, 7, 0, -70, 0, 5}, false},
                                           CellCase{"bsic64", AirCell{62, 64, 0, -70, 0, 5}, false},
                                           CellCase{"offset", AirCell{62, 7, 5001, -70, 0, 5}, false},
                                           CellCase{"level", AirCell{62, 7, 0, -121, 0, 5}, false},
                                           CellCase{"freq", AirCell{62, 7, 0, -70, 60000, 5}, false},
                                           CellCase{"combination", AirCell{62, 7, 0, -70, 0, 7}, false}),
                         [](const auto& i) { return std::string(i.param.name); });

// The last frame is 2048 x 26 x 51 - 1. T1 = 2715647 / 1326 = 2047, T2 = 2715647 mod 26 = 25, and
// T3 = 2715647 mod 51 = 50 is sent reduced as (50 - 1) / 10 = 4.
TEST(Air, SchCarriesBsicAndTheReducedFrameNumber) {
  board::Air air;
  ASSERT_TRUE(air.add_cell(AirCell{62, 45, 0, -70, 0, 5}));
  auto s = air.sch(62, 2'715'647);  // the last frame of the hyperframe
  ASSERT_TRUE(s);
  EXPECT_EQ(s->bsic, 45);
  EXPECT_EQ(s->t1, 2047);
  EXPECT_EQ(s->t2, 25);
  EXPECT_EQ(s->t3p, 4);
  auto z = air.sch(62, 1);
  EXPECT_EQ(z->t1, 0);
  EXPECT_EQ(z->t2, 1);
  EXPECT_EQ(z->t3p, 0);
  EXPECT_FALSE(air.sch(63, 0));
}

TEST(Air, OnlyWholeBlocksOfKnownCellsAreHeard) {
  board::Air air;
  ASSERT_TRUE(air.add_cell(AirCell{62, 7, 0, -70, 0, 5}));
  std::size_t size = 23;
  // The source answers for every cell and timeslot and reads size by reference, so later
  // assignments change the block length and a refusal comes from Air itself.
  air.set_downlink([&](std::uint16_t, std::uint8_t, std::uint32_t, AirChannel& k) {
    k = AirChannel::kCcch;
    return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(size, 0x2B));
  });
  EXPECT_TRUE(air.receive(62, 0, 10));
  EXPECT_FALSE(air.receive(63, 0, 10));
  // Timeslots run from 0 to 7.
  EXPECT_FALSE(air.receive(62, 8, 10));
  size = 24;
  EXPECT_FALSE(air.receive(62, 0, 10));
  size = 0;
  EXPECT_FALSE(air.receive(62, 0, 10));
}

// SI3 of GSM 04.18 9.1.35: cell 1, MCC 001 MNC 01 LAC 1.
constexpr std::array<std::uint8_t, 23> kSi3 = {0x49, 0x06, 0x1B, 0x00, 0x01, 0x00, 0xF1, 0x10, 0x00, 0x01, 0x49, 0x03,
                                               0x05, 0x27, 0x47, 0x40, 0xE5, 0x04, 0x00, 0x2B, 0x2B, 0x2B, 0x2B};

// Without tshark the test passes with nothing checked.
TEST(Air, CaptureShowsSi3AndTheAccessBurstToWireshark) {
  if (!tshark::present()) return;
  auto dir = std::filesystem::temp_directory_path() / ("air_capture_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto pcap = dir / "air.pcap";
  {
    // The inner scope destroys air before tshark reads the capture.
    board::Air air;
    ASSERT_TRUE(air.open_capture(pcap));
    ASSERT_TRUE(air.add_cell(AirCell{62, 7, 0, -70, 0, 5}));
    air.set_downlink([](std::uint16_t, std::uint8_t, std::uint32_t, AirChannel& k) {
      k = AirChannel::kBcch;
      return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(kSi3.begin(), kSi3.end()));
    });
    // Frame 104 is position 2 of its 51-multiframe, where the BCCH block begins, and 104 / 51 mod
    // 8 = 2 is a turn in which SI3 is sent.
    ASSERT_TRUE(air.receive(62, 0, 2 * 51 + 2));
    air.transmit(62, 0, 2 * 51 + 10, AirChannel::kRach, {0x23});
  }
  const std::string text = tshark::verbose(pcap.string());
  // The text is already in memory, so the directory goes before the checks and a failed one leaves
  // nothing behind.
  std::filesystem::remove_all(dir);
  EXPECT_NE(text.find("System Information Type 3"), std::string::npos) << text;
  EXPECT_NE(text.find("Cell CI: 0x0001"), std::string::npos) << text;
  EXPECT_NE(text.find("Location Area Code (LAC): 0x0001"), std::string::npos) << text;
  EXPECT_NE(text.find("Channel Type: RACH (3)"), std::string::npos) << text;
  EXPECT_NE(text.find("ARFCN: 62 (Uplink)"), std::string::npos) << text;
  EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
  EXPECT_EQ(text.find("Warning"), std::string::npos) << text;
}

}  // namespace
