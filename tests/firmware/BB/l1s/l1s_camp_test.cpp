// Camping on the rig's cell with the real idle sequencer, result decoding and
// control loops: the own paging block read in the cell's frames, and the
// downlink signalling counter of GSM 05.08 driven by the blocks the radio
// environment gives (lost ones count down by 4 to PH_ERROR_IND 17 at L1A's
// RR side, decoded ones count up by 1).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "board/air.h"
#include "l1_rig.h"
#include "l1a_prim.h"
#include "l1s.h"

namespace {

using l1_rig::kRr;
using l1_rig::Rig;

// PAGING REQUEST TYPE 1 with one mobile identity of type "no identity": the
// idle fill of a paging block (GSM 04.08 9.1.22; L2 pseudo length 5).
std::vector<std::uint8_t> empty_paging() {
  std::vector<std::uint8_t> b(23, 0x2B);
  const std::uint8_t head[] = {0x15, 0x06, 0x21, 0x00, 0x01, 0xF0};
  std::memcpy(b.data(), head, sizeof head);
  return b;
}

// The cell's downlink as the test sets it: each CCCH block read (first frame
// 6 of the 51-multiframe: CCCH block 0) is recorded; it is decoded while
// `deliver` is set and lost otherwise. Other blocks (BCCH) are lost.
struct Downlink {
  bool deliver = false;
  std::vector<std::uint32_t> paging_reads;
  void install() {
    board::air_board().set_downlink([this](std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                           board::AirChannel& kind) -> std::optional<std::vector<std::uint8_t>> {
      if (arfcn != l1_rig::kArfcn || ts != 0 || fn % 51 != 6) return std::nullopt;
      paging_reads.push_back(fn);
      if (!deliver) return std::nullopt;
      kind = board::AirChannel::kPch;
      return empty_paging();
    });
  }
};

// The downlink-failure indications L1A sent RR since the last look; the idle measurement
// report (every 1,071 frames) is passed over, any other primitive fails the test.
unsigned failures_to_rr(Rig& rig) {
  unsigned n = 0;
  for (const power_rig::Received& m : rig.take(kRr)) {
    if (m.type == PH_IDLE_MEASURE_IND) continue;
    if (m.type != PH_ERROR_IND) {
      ADD_FAILURE() << "RR got primitive " << m.type;
      continue;
    }
    Ph_ErrorInd_t e{};
    std::memcpy(&e, m.full.data(), sizeof e);
    EXPECT_EQ(e.ErrorType, L1_ERROR_DSC);
    ++n;
  }
  return n;
}

// Runs frames until `n` more own paging blocks were read and their results
// handled (the decode result arrives after the block's fourth frame).
void blocks(Rig& rig, Downlink& d, std::size_t n) {
  const std::size_t want = d.paging_reads.size() + n;
  for (int f = 0; f < 120 * static_cast<int>(n) + 60 && d.paging_reads.size() < want; ++f) rig.frames(1);
  ASSERT_EQ(d.paging_reads.size(), want) << "the own paging blocks stopped";
  rig.frames(6);
  // The frequency control asks for the temperature once per control period.
  (void)rig.take_temperature_requests();
}

TEST(L1sCamping, OwnPagingBlockIsReadInTheCellsFrames) {
  Downlink d;  // outlives the rig's frames
  Rig rig;
  d.install();
  rig.enter_idle(2);
  blocks(rig, d, 3);
  // Paging group 0, BS_PA_MFRMS 2 (GSM 05.02 6.5.2): CCCH block 0 of every
  // 51-multiframe whose number is even, so one read every 102 frames.
  for (std::uint32_t fn : d.paging_reads) EXPECT_EQ((fn / 51) % 2, 0u) << fn;
  for (std::size_t i = 1; i < d.paging_reads.size(); ++i) EXPECT_EQ(d.paging_reads[i] - d.paging_reads[i - 1], 102u);
  (void)failures_to_rr(rig);
  board::air_board().set_downlink({});
}

TEST(L1sCamping, LostPagingBlocksEndInADownlinkFailureAndDecodedOnesRestoreTheCounter) {
  Downlink d;  // outlives the rig's frames
  Rig rig;
  d.install();
  rig.enter_idle(2);
  // GSM 05.08 6.5: the counter starts at the nearest integer to 90 / BS_PA_MFRMS = 45.
  ASSERT_EQ(s_l1s_Gl.dsc, 45);
  ASSERT_EQ(s_l1s_Gl.dsc_act, 45);
  // Each lost block takes 4: 45 - 4 x 11 = 1 is still alive ...
  blocks(rig, d, 11);
  EXPECT_EQ(s_l1s_Gl.dsc_act, 1);
  EXPECT_EQ(failures_to_rr(rig), 0u);
  // ... the twelfth reaches 0: a downlink signalling failure, PH_ERROR_IND 17.
  blocks(rig, d, 1);
  EXPECT_EQ(s_l1s_Gl.dsc_act, 0);
  EXPECT_EQ(failures_to_rr(rig), 1u);
  // Every further lost block while at 0 reports it again.
  blocks(rig, d, 1);
  EXPECT_EQ(failures_to_rr(rig), 1u);
  // Decoded blocks count up by one each, and nothing is reported.
  d.deliver = true;
  blocks(rig, d, 3);
  EXPECT_EQ(s_l1s_Gl.dsc_act, 3);
  EXPECT_EQ(failures_to_rr(rig), 0u);
  // One lost block from 3 is a failure again.
  d.deliver = false;
  blocks(rig, d, 1);
  EXPECT_EQ(s_l1s_Gl.dsc_act, 0);
  EXPECT_EQ(failures_to_rr(rig), 1u);
  board::air_board().set_downlink({});
}

}  // namespace
