// The scripted network's dedicated side on a traffic channel: the SACCH/T
// block's first frame per timeslot as GSM 05.02 clause 7 table 1 gives it
// (frames 12, 38, 64, 90 of the 104-multiframe for TN 0, each timeslot 13
// frames later), a TCH/H's SACCH/TH and traffic frames by sub-channel, SYSTEM INFORMATION 5 and 6 in turn behind the
// layer-1 header on the downlink, the handset's SACCH blocks kept from the uplink frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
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

// GSM 05.02 clause 7 table 1, TCH/H: the SACCH/TH burst frames (FN mod 104) of sub-channels 0 and 1 of
// each timeslot pair; the uplink and downlink traffic frames (FN mod 26) of each sub-channel.
const std::uint32_t kSacchTh[4][2][4] = {{{12, 38, 64, 90}, {25, 51, 77, 103}},
                                         {{38, 64, 90, 12}, {51, 77, 103, 25}},
                                         {{64, 90, 12, 38}, {77, 103, 25, 51}},
                                         {{90, 12, 38, 64}, {103, 25, 51, 77}}};
const std::vector<std::uint32_t> kTchHFrames[2] = {{0, 2, 4, 6, 8, 10, 13, 15, 17, 19, 21, 23},
                                                   {1, 3, 5, 7, 9, 11, 14, 16, 18, 20, 22, 24}};

// A TCH/H's SACCH/TH block starts at the first burst frame of its sub-channel; its own frames are the
// sub-channel's; a FACCH frame takes a pair of them, the block the DSP decodes at its second burst.
TEST(NetDedicatedTch, HalfRatePlacesFollowTheSubchannel) {
  for (std::uint8_t tn = 0; tn < 8; ++tn) {
    for (std::uint8_t sub = 0; sub < 2; ++sub) {
      board::NetDedicated::Channel ch;
      ch.tch = true;
      ch.half = true;
      ch.timeslot = tn;
      ch.subchannel = sub;
      const auto& own = kTchHFrames[sub];
      for (std::uint32_t fn = 0; fn < 3 * 104; ++fn) {
        EXPECT_EQ(board::NetDedicated::is_sacch_down(ch, fn), fn % 104 == kSacchTh[tn / 2][sub][0])
            << int(tn) << "/" << int(sub) << " " << fn;
        const std::uint32_t f = fn % 26;
        const auto at = std::find(own.begin(), own.end(), f);
        EXPECT_EQ(board::NetDedicated::is_tchh_own(ch, fn), at != own.end()) << int(sub) << " " << fn;
        // The even-numbered own frames of each half (0, 4, 8 / 13, 17, 21 for sub-channel 0) begin a pair.
        const bool pair_start = at != own.end() && (at - own.begin()) % 2 == 0;
        EXPECT_EQ(board::NetDedicated::is_facch_down(ch, fn), pair_start) << int(sub) << " " << fn;
      }
    }
  }
  board::NetCell net(board::air_board());
  board::NetDedicated ded(board::air_board(), net, kArfcn);
  board::NetDedicated::Channel ch;
  ch.tch = true;
  ch.half = true;
  ch.subchannel = 2;
  EXPECT_FALSE(ded.set_channel(ch)) << "a TCH/H has sub-channels 0 and 1";
  EXPECT_FALSE(ded.assign_on_facch(ch));
  ch.subchannel = 1;
  EXPECT_TRUE(ded.assign_on_facch(ch));
  ch.half = false;
  EXPECT_FALSE(ded.set_channel(ch)) << "a TCH/F has no sub-channel 1";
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
      // The length indicator (GSM 04.06 2.3, EL 1): 18 octets of SI5, 11 of SI6.
      const std::uint8_t length = b->data[4];
      EXPECT_EQ(length & 0x03, 0x01);
      EXPECT_EQ(b->data[5], 0x06);  // RR
      types.push_back(b->data[6]);
      EXPECT_EQ(length >> 2, b->data[6] == 0x1D ? 18 : 11);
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

// ---- LAPDm network side (GSM 04.06) ------------------------------------------------------------

using Bytes = std::vector<std::uint8_t>;

// A 23-octet LAPDm block: address, control, length octet, information, fill.
Bytes Frame(std::uint8_t addr, std::uint8_t ctrl, std::uint8_t length, const Bytes& info = {}) {
  Bytes b(23, 0x2B);
  b[0] = addr;
  b[1] = ctrl;
  b[2] = length;
  for (std::size_t i = 0; i < info.size(); ++i) b[3 + i] = info[i];
  return b;
}
Bytes Head(const std::optional<board::AirBlock>& b, std::size_t n) {
  if (!b) return {};
  return Bytes(b->data.begin(), b->data.begin() + static_cast<std::ptrdiff_t>(n));
}

class NetDedicatedLink : public ::testing::Test {
 protected:
  void SetUp() override {
    board::the_board().reset();
    board::NetCell::Cell c;
    c.air.arfcn = kArfcn;
    c.air.combination = 5;
    ASSERT_TRUE(net_.add(c));
    ded_ = std::make_unique<board::NetDedicated>(air_, net_, kArfcn);
    board::NetDedicated::Channel ch;  // SDCCH/4 sub-channel 2: downlink at 32, uplink 15 frames later
    ch.subchannel = 2;
    ASSERT_TRUE(ded_->set_channel(ch));
    ded_->set_sapi_receiver([this](std::uint8_t sapi, const Bytes& m) { got_.push_back({sapi, m}); });
  }
  // The handset's block in the uplink of multiframe k, and the network's block in multiframe k.
  void Up(unsigned k, const Bytes& b) { air_.transmit(kArfcn, 0, 51 * k + 47, board::AirChannel::kSdcch4, b); }
  std::optional<board::AirBlock> Down(unsigned k) { return air_.receive(kArfcn, 0, 51 * k + 32); }
  board::Air& air_ = board::air_board();
  board::NetCell net_{air_};
  std::unique_ptr<board::NetDedicated> ded_;
  std::vector<std::pair<std::uint8_t, Bytes>> got_;
};

TEST_F(NetDedicatedLink, LongMessagesGoInSegmentsAndTheHandsetsAreJoined) {
  Up(10, Frame(0x01, 0x3F, 0x0D, {0x05, 0x24, 0x01}));                        // SABM, P, three octets
  EXPECT_EQ(Head(Down(11), 6), (Bytes{0x01, 0x73, 0x0D, 0x05, 0x24, 0x01}));  // UA, F, the same octets
  Bytes m(25);
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<std::uint8_t>(i);
  ASSERT_TRUE(ded_->send(m));
  // I frames N(S) 0 and 1: 20 octets with the M bit (length 20 << 2 | M | EL), then the last 5.
  const auto first = Down(12), second = Down(13);
  EXPECT_EQ(Head(first, 4), (Bytes{0x03, 0x00, 0x53, 0x00}));
  EXPECT_EQ(first->data[22], 19);
  EXPECT_EQ(Head(second, 8), (Bytes{0x03, 0x02, 0x15, 20, 21, 22, 23, 24}));
  EXPECT_EQ(Head(Down(14), 3), (Bytes{0x01, 0x03, 0x01})) << "then the fill frame";
  // The handset's two segments: one message, each I frame acknowledged (RR with N(R)).
  Bytes a(20, 0xA1), b = {0xB1, 0xB2};
  Up(15, Frame(0x01, 0x00, 0x53, a));
  EXPECT_EQ(Head(Down(16), 3), (Bytes{0x01, 0x21, 0x01}));
  EXPECT_EQ(got_.size(), 1u) << "the SABM's message only";
  Up(16, Frame(0x01, 0x02, 0x09, b));
  EXPECT_EQ(Head(Down(17), 3), (Bytes{0x01, 0x41, 0x01}));
  ASSERT_EQ(got_.size(), 2u);
  Bytes whole = a;
  whole.insert(whole.end(), b.begin(), b.end());
  EXPECT_EQ(got_[1], std::make_pair(std::uint8_t{0}, whole));
  EXPECT_FALSE(ded_->send(Bytes(252, 0))) << "longer than a message";
  EXPECT_FALSE(ded_->send({}));
  EXPECT_FALSE(ded_->send({1}, 1)) << "SAPI 0 or 3";
}

TEST_F(NetDedicatedLink, RepeatedSabmIsAnsweredAgainWithoutASecondDelivery) {
  Up(10, Frame(0x01, 0x3F, 0x09, {0x05, 0x24}));
  EXPECT_EQ(Head(Down(11), 2), (Bytes{0x01, 0x73}));
  ASSERT_TRUE(ded_->send({0x05, 0x12}));
  // The handset's T200 ran out before the UA: the same SABM again. UA again; the link and its queue stay.
  Up(11, Frame(0x01, 0x3F, 0x09, {0x05, 0x24}));
  EXPECT_EQ(Head(Down(12), 5), (Bytes{0x01, 0x73, 0x09, 0x05, 0x24}));
  EXPECT_EQ(Head(Down(13), 5), (Bytes{0x03, 0x00, 0x09, 0x05, 0x12}));
  EXPECT_EQ(got_.size(), 1u);
  // Another SABM (another message) sets the link up anew.
  Up(14, Frame(0x01, 0x3F, 0x09, {0x05, 0x08}));
  EXPECT_EQ(got_.size(), 2u);
}

TEST_F(NetDedicatedLink, TheNetworkSetsUpSapi3ForItsShortMessage) {
  Up(10, Frame(0x01, 0x3F, 0x09, {0x06, 0x27}));
  Down(11);
  ASSERT_TRUE(ded_->send({0x09, 0x01, 0x02, 0x03, 0x04}, 3));
  ded_->establish_sapi3();
  // SABM on SAPI 3 (address 0x0F: SAPI 3, command, EA), nothing sent before the UA.
  EXPECT_EQ(Head(Down(12), 3), (Bytes{0x0F, 0x3F, 0x01}));
  EXPECT_EQ(Head(Down(13), 3), (Bytes{0x01, 0x03, 0x01}));
  EXPECT_FALSE(ded_->sapi3_up());
  Up(13, Frame(0x0F, 0x73, 0x01));  // UA
  EXPECT_TRUE(ded_->sapi3_up());
  EXPECT_EQ(Head(Down(14), 8), (Bytes{0x0F, 0x00, 0x15, 0x09, 0x01, 0x02, 0x03, 0x04}));
  // The handset's CP-ACK on SAPI 3: taken with its SAPI, acknowledged on SAPI 3 (address 0x0D, response).
  Up(14, Frame(0x0D, 0x20, 0x09, {0x89, 0x04}));
  ASSERT_EQ(got_.size(), 2u);
  EXPECT_EQ(got_[1], std::make_pair(std::uint8_t{3}, Bytes{0x89, 0x04}));
  EXPECT_EQ(Head(Down(15), 3), (Bytes{0x0D, 0x21, 0x01}));
  // SAPI 3 does not follow the handset to another channel.
  board::NetDedicated::Channel ch;
  ch.subchannel = 1;
  ASSERT_TRUE(ded_->set_channel(ch));
  EXPECT_FALSE(ded_->sapi3_up());
}

TEST_F(NetDedicatedLink, AfterTheAssignmentSapi0RunsOnTheFacch) {
  Up(10, Frame(0x01, 0x3F, 0x09, {0x05, 0x24}));
  Down(11);
  board::NetDedicated::Channel tch;
  tch.tch = true;
  tch.timeslot = 2;
  EXPECT_FALSE(ded_->assign_on_facch(board::NetDedicated::Channel{})) << "a TCH only";
  ASSERT_TRUE(ded_->assign_on_facch(tch));
  EXPECT_FALSE(ded_->channel()->tch) << "played once the handset is there";
  // The handset's SABM on the FACCH (the fourth burst's frame of a traffic block).
  const std::uint32_t base = 26 * 100;
  air_.transmit(kArfcn, 2, base + 3, board::AirChannel::kTchF, Frame(0x01, 0x3F, 0x01));
  ASSERT_TRUE(ded_->channel()->tch);
  // UA in the next traffic block's first frame; the FACCH blocks start at 0, 4, 8, 13, 17, 21 of the 26.
  EXPECT_FALSE(air_.receive(kArfcn, 2, base + 5).has_value());
  const auto ua = air_.receive(kArfcn, 2, base + 4);
  ASSERT_TRUE(ua.has_value());
  EXPECT_EQ(ua->kind, board::AirChannel::kTchF);
  EXPECT_EQ(Head(ua, 3), (Bytes{0x01, 0x73, 0x01}));
  EXPECT_FALSE(air_.receive(kArfcn, 2, base + 8).has_value()) << "speech when nothing is owed";
  // ASSIGNMENT COMPLETE in an I frame, then ALERTING down.
  air_.transmit(kArfcn, 2, base + 11, board::AirChannel::kTchF, Frame(0x01, 0x00, 0x0D, {0x06, 0x29, 0x00}));
  ASSERT_EQ(got_.size(), 2u);
  EXPECT_EQ(got_[1].second, (Bytes{0x06, 0x29, 0x00}));
  ASSERT_TRUE(ded_->send({0x83, 0x01}));
  EXPECT_EQ(Head(air_.receive(kArfcn, 2, base + 13), 3), (Bytes{0x01, 0x21, 0x01}));
  EXPECT_EQ(Head(air_.receive(kArfcn, 2, base + 17), 5), (Bytes{0x03, 0x20, 0x09, 0x83, 0x01}));
  for (std::uint32_t f : {0u, 4u, 8u, 13u, 17u, 21u}) EXPECT_TRUE(board::NetDedicated::is_facch_down(tch, f));
  for (std::uint32_t f : {1u, 12u, 25u}) EXPECT_FALSE(board::NetDedicated::is_facch_down(tch, f));
}

}  // namespace

// Access bursts on the RACH (GSM 04.18 table 9.9): a circuit access (location updating 0000xxxx,
// answer to paging 100xxxxx) gets the IMMEDIATE ASSIGNMENT of the SDCCH named, with the burst's
// request reference, in the next access-grant block; a packet access (one-phase 01111xxx, single
// block 01110xxx) asks for a PDCH, which this side has not: it is kept but never answered, and no
// SDCCH is given for it.
TEST(NetDedicatedAccess, PacketAccessBurstsGetNoSdcch) {
  struct Case {
    std::uint8_t ra;
    bool answered;
  };
  const Case cases[] = {{0x0E, true},  {0x83, true},  {0x78, false}, {0x7B, false},
                        {0x7F, false}, {0x70, false}, {0x77, false}};
  for (const Case& c : cases) {
    board::the_board().reset();
    board::Air& air = board::air_board();
    board::NetCell net(air);
    board::NetCell::Cell cell;
    cell.air.arfcn = kArfcn;
    cell.air.combination = 5;
    cell.bs_ag_blks_res = 1;
    cell.gprs.kind = board::NetCell::Cell::Gprs::Kind::kSi13;
    ASSERT_TRUE(net.add(cell));
    board::NetDedicated ded(air, net, kArfcn);
    board::NetDedicated::Channel sdcch;
    sdcch.sdcch4 = false;
    sdcch.timeslot = 1;
    sdcch.subchannel = 3;
    ASSERT_TRUE(ded.assign_on_access(sdcch, 2));
    constexpr std::uint32_t kAccessFn = 51 * 4 + 10;
    air.transmit(kArfcn, 0, kAccessFn, board::AirChannel::kRach, {c.ra});
    ASSERT_EQ(ded.accesses().size(), 1u) << int(c.ra);
    EXPECT_EQ(ded.accesses()[0].ra, c.ra);
    // The CCCH blocks of the next multiframes: an IMMEDIATE ASSIGNMENT (0x3F) naming the burst.
    unsigned assignments = 0;
    for (std::uint32_t fn = kAccessFn + 1; fn < kAccessFn + 3 * 51; ++fn) {
      const auto b = air.receive(kArfcn, 0, fn);
      if (b && b->data[1] == 0x06 && b->data[2] == 0x3F) {
        ++assignments;
        EXPECT_EQ(b->data[7], c.ra) << "the request reference's random reference";
      }
    }
    EXPECT_EQ(assignments, c.answered ? 1u : 0u) << int(c.ra);
    EXPECT_EQ(ded.channel().has_value(), c.answered) << int(c.ra);
  }
}
