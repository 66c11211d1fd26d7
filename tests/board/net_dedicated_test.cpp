// The scripted network's dedicated side on a full-rate traffic channel: the
// SACCH/T block's first frame per timeslot as GSM 05.02 clause 7 table 1 gives
// it (frames 12, 38, 64, 90 of the 104-multiframe for TN 0, each timeslot 13
// frames later), SYSTEM INFORMATION 5 and 6 in turn behind the layer-1 header
// on the downlink, the handset's SACCH blocks kept from the uplink frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/air.h"
#include "board/board.h"
#include "board/net_cell.h"
#include "board/net_dedicated.h"

namespace {

constexpr std::uint16_t kArfcn = 62;

// GSM 05.02 clause 7 table 1, TCH/F: the SACCH/T burst frames (FN mod 104) of TN 0 to 7; the block
// starts at the first of them.
const std::uint32_t kSacchT[8][4] = {{12, 38, 64, 90}, {25, 51, 77, 103}, {38, 64, 90, 12}, {51, 77, 103, 25},
                                     {64, 90, 12, 38}, {77, 103, 25, 51}, {90, 12, 38, 64}, {103, 25, 51, 77}};

TEST(NetDedicatedTch, SacchBlockStartsAtTheFirstBurstFrameOfItsTimeslot) {
  for (std::uint8_t tn = 0; tn < 8; ++tn) {
    board::NetDedicated::Channel ch;
    ch.tch = true;
    ch.timeslot = tn;
    for (std::uint32_t fn = 0; fn < 3 * 104; ++fn) {
      EXPECT_EQ(board::NetDedicated::is_sacch_down(ch, fn), fn % 104 == kSacchT[tn][0]) << int(tn) << " " << fn;
      EXPECT_FALSE(board::NetDedicated::is_sdcch_down(ch, fn));
    }
  }
}

TEST(NetDedicatedTch, PlaysSystemInformationOnTheSacchAndKeepsTheUplinkBlocks) {
  board::the_board().reset();
  board::Air& air = board::air_board();
  board::NetCell net(air);
  board::NetCell::Cell c;
  c.air.arfcn = kArfcn;
  c.air.combination = 5;
  ASSERT_TRUE(net.add(c));
  board::NetDedicated ded(air, net, kArfcn);
  board::NetDedicated::Channel ch;
  ch.tch = true;
  ch.timeslot = 2;
  ch.subchannel = 1;
  EXPECT_FALSE(ded.set_channel(ch)) << "a TCH/F has no sub-channel";
  ch.subchannel = 0;
  ASSERT_TRUE(ded.set_channel(ch));
  ded.sacch_header(9, 17);
  // Two SACCH/T blocks of timeslot 2: SI5 then SI6 behind the header; other frames carry none of them.
  std::vector<std::uint8_t> types;
  for (std::uint32_t fn = 104 * 10; fn < 104 * 12; ++fn) {
    const auto b = air.receive(kArfcn, 2, fn);
    if (fn % 104 == 38) {
      ASSERT_TRUE(b.has_value()) << fn;
      EXPECT_EQ(b->data[0], 9);
      EXPECT_EQ(b->data[1], 17);
      EXPECT_EQ(b->data[2], 0x03);  // SAPI 0, command
      EXPECT_EQ(b->data[3], 0x03);  // UI
      EXPECT_EQ(b->data[4], 0x06);  // RR
      types.push_back(b->data[5]);
    } else {
      EXPECT_FALSE(b.has_value()) << fn;
    }
  }
  EXPECT_EQ(types, (std::vector<std::uint8_t>{0x1D, 0x1E}));
  // The handset's SACCH block in the block's frame is kept with its header; a
  // block in another frame or timeslot is not the SACCH's.
  std::vector<std::uint8_t> up(23, 0x2B);
  up[0] = 5;
  up[1] = 3;
  up[2] = 0x01;
  up[3] = 0x03;
  up[4] = 0x0D;  // three octets
  up[5] = 0x06;
  up[6] = 0x15;
  up[7] = 0x3F;
  air.transmit(kArfcn, 2, 104 * 20 + 38, board::AirChannel::kTchF, up);
  air.transmit(kArfcn, 2, 104 * 20 + 39, board::AirChannel::kTchF, up);
  air.transmit(kArfcn, 3, 104 * 20 + 38, board::AirChannel::kTchF, up);
  ASSERT_EQ(ded.sacch_up().size(), 1u);
  EXPECT_EQ(ded.sacch_up()[0].fn, 104u * 20 + 38);
  EXPECT_EQ(ded.sacch_up()[0].power, 5);
  EXPECT_EQ(ded.sacch_up()[0].ta, 3);
  EXPECT_EQ(ded.sacch_up()[0].l3, (std::vector<std::uint8_t>{0x06, 0x15, 0x3F}));
}

}  // namespace
