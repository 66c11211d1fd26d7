// The scripted network's packet side: its messages read back by tshark
// (gsm_a_ccch for the IMMEDIATE ASSIGNMENT, gsm_rlcmac_dl for the RLC/MAC
// blocks) and the flows on the air: one-phase access to an uplink TBF, USFs,
// acknowledgements with the poll, the control acknowledgement, the downlink TBF
// and the PTCCH, driven through the radio environment as the DSP model would.
#include "board/net_packet.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "board/air.h"
#include "board/net_cell.h"
#include "board/net_msc.h"
#include "net_packet_fuzz_input.h"
#include "tshark.h"

namespace {

using board::AirChannel;
using board::NetCell;
using board::NetPacket;
constexpr std::uint16_t kArfcn = 40;
constexpr std::uint8_t kTn = 2;
constexpr std::uint32_t kTlli = 0xC1234567;

NetCell::Cell gprs_cell() {
  NetCell::Cell c;
  c.air.arfcn = kArfcn;
  c.air.bsic = 5;
  c.air.combination = 5;
  c.bs_ag_blks_res = 1;
  c.gprs.kind = NetCell::Cell::Gprs::Kind::kSi13;
  c.gprs.pdch_tn = kTn;
  return c;
}

std::vector<std::uint8_t> v(const NetPacket::Block& b) { return {b.begin(), b.end()}; }

std::vector<std::uint64_t> values(const std::string& text, const std::string& name) {
  return tshark::field_values(text, name);
}

TEST(NetPacketMessages, ImmediateAssignmentCarriesTheUplinkTbf) {
  if (!tshark::present()) return;
  NetPacket::Uplink ul;
  ul.tfi = 9;
  ul.usf = 3;
  ul.ta = 17;
  ul.tai = 5;
  const auto t = tshark::dissect(v(NetPacket::immediate_assignment_ul(gprs_cell(), 0x7A, 1234, ul)), "gsm_a_ccch");
  EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
  EXPECT_NE(t.find("Packet Uplink Assignment"), std::string::npos) << t;
  EXPECT_EQ(values(t, "TFI_Assignment"), (std::vector<std::uint64_t>{9})) << t;
  EXPECT_EQ(values(t, "USF"), (std::vector<std::uint64_t>{3})) << t;
  EXPECT_EQ(values(t, "Timing_Advance_Index"), (std::vector<std::uint64_t>{5})) << t;
  EXPECT_NE(t.find("Timing advance value: 17"), std::string::npos) << t;
  EXPECT_NE(t.find("Random Access Information (RA): 122"), std::string::npos) << t;
  EXPECT_NE(t.find("Single channel ARFCN: 40"), std::string::npos) << t;
}

TEST(NetPacketMessages, RlcMacBlocksDecodeWithTheirFields) {
  if (!tshark::present()) return;
  NetPacket::Uplink ul;
  ul.tfi = 4;
  ul.ta = 3;
  ul.tai = 2;
  NetPacket::Downlink dl;
  dl.tfi = 7;
  const std::uint8_t data[20] = {0x01, 0x02, 0x03};
  const std::vector<std::vector<std::uint8_t>> pdus = {
      v(NetPacket::packet_uplink_ack_nack(ul, false, 10, 0x3FF, std::nullopt, 1, false)),
      v(NetPacket::packet_uplink_ack_nack(ul, true, 21, ~std::uint64_t{0}, kTlli, 7, true)),
      v(NetPacket::packet_downlink_assignment(gprs_cell(), kTlli, ul, dl, 7)),
      v(NetPacket::downlink_data(7, 5, false, data, 20, 7, false)),
      v(NetPacket::downlink_data(7, 6, true, data, 3, 7, true)),
      v(NetPacket::downlink_dummy(1))};
  const auto t = tshark::dissect_each(pdus, "gsm_rlcmac_dl");
  ASSERT_EQ(t.size(), pdus.size());
  for (const auto& s : t) EXPECT_EQ(s.find("Malformed"), std::string::npos) << s;
  EXPECT_EQ(values(t[0], "FINAL_ACK_INDICATION"), (std::vector<std::uint64_t>{0})) << t[0];
  EXPECT_EQ(values(t[0], "STARTING_SEQUENCE_NUMBER"), (std::vector<std::uint64_t>{10})) << t[0];
  EXPECT_EQ(values(t[1], "FINAL_ACK_INDICATION"), (std::vector<std::uint64_t>{1})) << t[1];
  EXPECT_EQ(values(t[1], "UL TFI"), (std::vector<std::uint64_t>{4})) << t[1];
  EXPECT_EQ(values(t[1], "TLLI"), (std::vector<std::uint64_t>{kTlli})) << t[1];
  EXPECT_EQ(values(t[2], "TLLI"), (std::vector<std::uint64_t>{kTlli})) << t[2];
  EXPECT_EQ(values(t[2], "DL TFI"), (std::vector<std::uint64_t>{7})) << t[2];
  EXPECT_EQ(values(t[2], "TIMESLOT_ALLOCATION"), (std::vector<std::uint64_t>{0x80u >> kTn})) << t[2];
  EXPECT_EQ(values(t[3], "BSN"), (std::vector<std::uint64_t>{5})) << t[3];
  EXPECT_EQ(values(t[4], "FBI"), (std::vector<std::uint64_t>{1})) << t[4];
  EXPECT_EQ(values(t[4], "DL TFI"), (std::vector<std::uint64_t>{7})) << t[4];
  EXPECT_NE(t[5].find("PACKET_DOWNLINK_DUMMY_CONTROL_BLOCK"), std::string::npos) << t[5];
}

TEST(NetPacketMessages, TwoPhaseAccessMessagesDecode) {
  if (!tshark::present()) return;
  NetPacket::Uplink ul;
  ul.tfi = 11;
  ul.usf = 4;
  ul.ta = 9;
  ul.tai = 6;
  ul.gamma = 12;
  // The single block in frame 2000: T1' = 2000 div 1326 mod 32, T3 = 2000 mod 51, T2 = 2000 mod 26.
  const auto ia =
      tshark::dissect(v(NetPacket::immediate_assignment_single_block(gprs_cell(), 0x73, 1900, 2000, ul)), "gsm_a_ccch");
  EXPECT_EQ(ia.find("Malformed"), std::string::npos) << ia;
  EXPECT_NE(ia.find("Packet Uplink Assignment: Single Block"), std::string::npos) << ia;
  EXPECT_NE(ia.find("Random Access Information (RA): 115"), std::string::npos) << ia;
  EXPECT_NE(ia.find("Gamma: 24 dB (12)"), std::string::npos) << ia;
  EXPECT_NE(ia.find("[TBF_Starting_Time: 2000]"), std::string::npos) << ia;
  const auto pua = tshark::dissect(v(NetPacket::packet_uplink_assignment(gprs_cell(), kTlli, ul)), "gsm_rlcmac_dl");
  EXPECT_EQ(pua.find("Malformed"), std::string::npos) << pua;
  EXPECT_NE(pua.find("PACKET_UPLINK_ASSIGNMENT"), std::string::npos) << pua;
  EXPECT_EQ(values(pua, "TLLI"), (std::vector<std::uint64_t>{kTlli})) << pua;
  EXPECT_EQ(values(pua, "UL TFI"), (std::vector<std::uint64_t>{11})) << pua;
  EXPECT_EQ(values(pua, "USF"), (std::vector<std::uint64_t>{7, 4})) << pua;  // the header's, then TN 2's
  EXPECT_EQ(values(pua, "TIMING_ADVANCE_VALUE"), (std::vector<std::uint64_t>{9})) << pua;
  EXPECT_EQ(values(pua, "TIMING_ADVANCE_INDEX"), (std::vector<std::uint64_t>{6})) << pua;
  EXPECT_EQ(values(pua, "TIMING_ADVANCE_TIMESLOT_NUMBER"), (std::vector<std::uint64_t>{kTn})) << pua;
}

TEST(NetPacketMessages, PtcchDownCarriesTheTimingAdvanceAtItsIndex) {
  const auto b = NetPacket::ptcch_down(3, 40);
  EXPECT_EQ(b[3], 40);
  EXPECT_EQ(b[0], 0x7F);
  EXPECT_EQ(b[15], 0x7F);
  EXPECT_EQ(b[16], 0x2B);
}

// ---- Flows ------------------------------------------------------------------------------------------

class NetPacketFlow : public ::testing::Test {
 protected:
  NetPacketFlow() : net_(air_) {}
  void SetUp() override {
    ASSERT_TRUE(net_.add(gprs_cell()));
    pkt_ = std::make_unique<NetPacket>(air_, net_, kArfcn);
  }
  // What the downlink carries at (ts, fn).
  std::optional<NetPacket::Block> down(std::uint8_t ts, std::uint32_t fn) {
    auto b = air_.receive(kArfcn, ts, fn);
    if (!b) return std::nullopt;
    return b->data;
  }
  // Every PDCH block start from `from` (exclusive) to `to` (inclusive), in order.
  std::vector<std::pair<std::uint32_t, NetPacket::Block>> pdch(std::uint32_t from, std::uint32_t to) {
    std::vector<std::pair<std::uint32_t, NetPacket::Block>> out;
    for (std::uint32_t f = from + 1; f <= to; ++f)
      if (NetPacket::pdch_block_start(f))
        if (auto b = down(kTn, f)) out.emplace_back(f, *b);
    return out;
  }
  // An uplink CS-1 data block (04.60 10.2.2) of the TBF, with the TLLI while `tlli`.
  void send_data(std::uint32_t fn, std::uint8_t tfi, std::uint8_t bsn, std::uint8_t cv, bool tlli) {
    std::vector<std::uint8_t> b(23, 0x2B);
    b[0] = static_cast<std::uint8_t>(cv << 2);
    b[1] = static_cast<std::uint8_t>(tfi << 1 | (tlli ? 1 : 0));
    b[2] = static_cast<std::uint8_t>(bsn << 1 | 1);
    if (tlli) {
      b[3] = kTlli >> 24;
      b[4] = kTlli >> 16 & 0xFF;
      b[5] = kTlli >> 8 & 0xFF;
      b[6] = kTlli & 0xFF;
    }
    air_.transmit(kArfcn, kTn, fn, AirChannel::kPdch, b);
  }
  void send_control_ack(std::uint32_t fn) {
    std::vector<std::uint8_t> b(23, 0x2B);
    b[0] = 0x40;                     // payload type 01
    b[1] = 0x01 << 2 | kTlli >> 30;  // PACKET CONTROL ACKNOWLEDGEMENT, TLLI
    b[2] = kTlli >> 22 & 0xFF;
    b[3] = kTlli >> 14 & 0xFF;
    b[4] = kTlli >> 6 & 0xFF;
    b[5] = static_cast<std::uint8_t>((kTlli & 0x3F) << 2 | 3);  // CTRL_ACK 11
    air_.transmit(kArfcn, kTn, fn, AirChannel::kPdch, b);
  }
  // One TBF at a time (`pcu concurrent=0`, the operator's choice): each TBF waits for the other's
  // end or holds it, instead of the concurrent TBFs the PCU runs by default.
  void one_tbf_at_a_time() {
    NetPacket::Radio r;
    r.concurrent = false;
    ASSERT_TRUE(pkt_->set_radio(r));
  }
  board::Air air_;
  NetCell net_;
  std::unique_ptr<NetPacket> pkt_;
};

TEST_F(NetPacketFlow, OnePhaseAccessGetsTheAssignmentInTheNextAccessGrantBlock) {
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  const std::uint32_t f0 = 51 * 10 + 20;
  air_.transmit(kArfcn, 0, f0, AirChannel::kRach, {0xA0});  // a circuit cause: not the packet side's
  air_.transmit(kArfcn, 0, f0 + 1, AirChannel::kRach, {0x7B});
  ASSERT_EQ(pkt_->accesses().size(), 2u);
  EXPECT_EQ(pkt_->state(), NetPacket::State::kUplink);
  // CCCH block 0 (frames 6..9) is the access-grant block: the next one is at 51 x 11 + 6.
  const auto b = down(0, 51 * 11 + 6);
  ASSERT_TRUE(b);
  EXPECT_EQ((*b)[3] & 0xF0, 0x10);  // a TBF
  EXPECT_EQ((*b)[7], 0x7B);         // the request reference's RA
  // Every PDCH block of the TBF carries its USF.
  for (const auto& [f, blk] : pdch(51 * 11, 51 * 12)) EXPECT_EQ(blk[0] & 7, 2) << f;
}

TEST_F(NetPacketFlow, SingleBlockAccessGetsTheUplinkTbfAfterItsResourceRequest) {
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  const std::uint32_t f0 = 51 * 10 + 20;
  air_.transmit(kArfcn, 0, f0, AirChannel::kRach, {0x72});  // single block packet access
  EXPECT_EQ(pkt_->state(), NetPacket::State::kTwoPhase);
  // The next access-grant block: the single block's IMMEDIATE ASSIGNMENT, no USF yet.
  const std::uint32_t grant = 51 * 11 + 6;
  const auto b = down(0, grant);
  ASSERT_TRUE(b);
  EXPECT_EQ((*b)[3] & 0xF0, 0x10);  // a TBF
  EXPECT_EQ((*b)[7], 0x72);
  for (const auto& [f, blk] : pdch(grant, grant + 52)) EXPECT_EQ(blk[0] & 7, 7) << f;
  // PACKET RESOURCE REQUEST (04.60 11.2.16): type 5, access type 0 (two-phase), the TLLI.
  std::vector<std::uint8_t> prr(23, 0x2B);
  prr[0] = 0x40;
  prr[1] = static_cast<std::uint8_t>(0x05 << 2 | 1);                // type; ACCESS_TYPE present
  prr[2] = static_cast<std::uint8_t>(0x00 | 1 << 5 | kTlli >> 27);  // 00 two-phase, 1 TLLI
  prr[3] = kTlli >> 19 & 0xFF;
  prr[4] = kTlli >> 11 & 0xFF;
  prr[5] = kTlli >> 3 & 0xFF;
  prr[6] = static_cast<std::uint8_t>((kTlli & 7) << 5);
  std::uint32_t f = grant + 52;
  while (!NetPacket::pdch_block_start(f)) ++f;
  air_.transmit(kArfcn, kTn, f, AirChannel::kPdch, prr);
  // The next PDCH block assigns the TBF to the TLLI; every block after it carries the USF.
  const auto after = pdch(f, f + 52);
  ASSERT_FALSE(after.empty());
  const NetPacket::Block& pua = after.front().second;
  EXPECT_EQ(pua[0] >> 6, 1);
  EXPECT_EQ(pua[1] >> 2, 0x0A);
  EXPECT_EQ(pkt_->state(), NetPacket::State::kUplink);
  for (std::size_t i = 1; i < after.size(); ++i) EXPECT_EQ(after[i].second[0] & 7, 2) << after[i].first;
  // A data block without the TLLI (contention was resolved by the assignment) is acknowledged.
  send_data(after.back().first + 4, 3, 0, 0, false);
  ASSERT_EQ(pkt_->data_up().size(), 1u);
}

// One TBF at a time: a downlink given before the uplink TBF starts follows it.
TEST_F(NetPacketFlow, UplinkTbfIsAcknowledgedPolledAndFollowedByTheDownlinkTbf) {
  one_tbf_at_a_time();
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ul.ack_every = 4;
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  NetPacket::Downlink dl;
  dl.tfi = 6;
  dl.payload.assign(45, 0x5A);  // three blocks: 20, 20, 5
  dl.gap_blocks = 2;
  ASSERT_TRUE(pkt_->downlink_after_uplink(dl));
  air_.transmit(kArfcn, 0, 1000, AirChannel::kRach, {0x78});
  std::uint32_t f = 1040;
  // Six data blocks, BSN 0..5, countdown 5..0, the TLLI in the first ones (contention resolution).
  std::vector<NetPacket::Block> acks;
  for (std::uint8_t bsn = 0; bsn < 6; ++bsn) {
    send_data(f, 3, bsn, static_cast<std::uint8_t>(5 - bsn), bsn < 2);
    for (const auto& [fn, blk] : pdch(f, f + 4)) {
      if ((blk[0] >> 6) == 1 && (blk[1] >> 2) == 0x09) acks.push_back(blk);
    }
    f += 4;
  }
  ASSERT_EQ(pkt_->data_up().size(), 6u);
  EXPECT_EQ(pkt_->tlli(), kTlli);
  ASSERT_EQ(acks.size(), 2u);          // after four blocks, and the final one
  EXPECT_EQ(acks[1][0] & 0x08, 0x08);  // polled
  EXPECT_EQ(pkt_->state(), NetPacket::State::kFinalAck);
  // A foreign TFI and a short block change nothing.
  send_data(f, 9, 7, 0, false);
  air_.transmit(kArfcn, kTn, f, AirChannel::kPdch, {0x00, 0x06});
  EXPECT_EQ(pkt_->data_up().size(), 6u);
  send_control_ack(pkt_->poll_fn());
  EXPECT_EQ(pkt_->state(), NetPacket::State::kDone);
  // The downlink assignment, two blocks of gap, then the three data blocks, the last with FBI and a poll.
  std::vector<NetPacket::Block> seen;
  for (const auto& [fn, blk] : pdch(f, f + 52)) seen.push_back(blk);
  ASSERT_GE(seen.size(), 6u);
  EXPECT_EQ(seen[0][1] >> 2, 0x02);  // PACKET DOWNLINK ASSIGNMENT
  std::vector<std::uint8_t> bsn, fbi;
  for (const auto& b : seen)
    if ((b[0] >> 6) == 0 && ((b[1] >> 1) & 0x1F) == 6) {
      bsn.push_back(b[2] >> 1);
      fbi.push_back(b[1] & 1);
    }
  EXPECT_EQ(bsn, (std::vector<std::uint8_t>{0, 1, 2}));
  EXPECT_EQ(fbi, (std::vector<std::uint8_t>{0, 0, 1}));
  EXPECT_EQ(pkt_->downlink_blocks_sent(), 3u);
}

// The handset sends its last block again when a USF given before that block came grants it one
// more (44.060 9.3.2.4): come once the final PACKET UPLINK ACK/NACK has gone, it is no reason for
// another; that one's control acknowledgement ends the TBF.
TEST_F(NetPacketFlow, ALastBlockSentAgainAfterTheFinalAckGetsNoSecondOne) {
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  air_.transmit(kArfcn, 0, 1000, AirChannel::kRach, {0x78});
  const std::uint32_t f = 1040;
  send_data(f, 3, 0, 0, true);
  auto polled_final = [](const NetPacket::Block& b) {
    return (b[0] >> 6) == 1 && (b[1] >> 2) == 0x09 && (b[0] & 0x08) != 0;
  };
  std::uint32_t final_fn = 0;
  for (std::uint32_t g = f + 1; g < f + 40 && final_fn == 0; ++g)
    if (NetPacket::pdch_block_start(g))
      if (const auto b = down(kTn, g); b && polled_final(*b)) final_fn = g;
  ASSERT_NE(final_fn, 0u) << "the final acknowledgement, polled";
  ASSERT_EQ(pkt_->state(), NetPacket::State::kFinalAck);
  const std::uint32_t poll = pkt_->poll_fn();
  send_data(final_fn + 1, 3, 0, 0, true);  // the same block again, in the next uplink block
  unsigned more = 0;
  for (const auto& [fn, blk] : pdch(final_fn + 1, poll - 1)) more += polled_final(blk) ? 1 : 0;
  EXPECT_EQ(more, 0u) << "no second final acknowledgement while the first one's answer is to come";
  EXPECT_EQ(pkt_->poll_fn(), poll);
  send_control_ack(poll);
  EXPECT_EQ(pkt_->state(), NetPacket::State::kDone);
  EXPECT_EQ(pkt_->final_acks_unanswered(), 0u);
}

TEST_F(NetPacketFlow, PtcchCarriesTheTimingAdvanceAndKeepsTheAccessBursts) {
  NetPacket::Uplink ul;
  ul.ta = 9;
  ul.tai = 4;
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  const auto b = down(kTn, 104 * 3 + 12);
  ASSERT_TRUE(b);
  EXPECT_EQ((*b)[4], 9);
  EXPECT_FALSE(down(kTn, 104 * 3 + 38));  // the block's later bursts are no block start
  air_.transmit(kArfcn, kTn, 104 * 3 + 38, AirChannel::kRach, {0x7F});
  air_.transmit(kArfcn, kTn, 104 * 3 + 40, AirChannel::kRach, {0x7F});  // no PTCCH frame
  EXPECT_EQ(pkt_->ptcch_up(), (std::vector<std::uint32_t>{104 * 3 + 38}));
}

TEST_F(NetPacketFlow, OutOfRangeScriptsAreRefused) {
  NetPacket::Uplink ul;
  ul.usf = 7;
  EXPECT_FALSE(pkt_->assign_uplink_on_access(ul));
  ul.usf = 1;
  ul.tfi = 32;
  EXPECT_FALSE(pkt_->assign_uplink_on_access(ul));
  NetPacket::Downlink dl;
  EXPECT_FALSE(pkt_->downlink_after_uplink(dl));  // nothing to send
}

}  // namespace

namespace {

// T1', T3, T2 of a frame (04.18 10.5.2.38) as tshark prints the starting time.
TEST(NetPacketMessages, ImmediateAssignmentCarriesTheDownlinkTbfWithItsStartingTime) {
  if (!tshark::present()) return;
  NetPacket::Uplink ul;
  ul.ta = 17;
  ul.tai = 5;
  ul.gamma = 10;
  NetPacket::Downlink dl;
  dl.tfi = 9;
  dl.payload = {1};
  // Sent in frame 12345 (T1' 9, T3 3, T2 21), the TBF starting in 12376 (T1' 9, T3 34, T2 0).
  const auto t =
      tshark::dissect(v(NetPacket::immediate_assignment_dl(gprs_cell(), kTlli, 12345, 12376, ul, dl)), "gsm_a_ccch");
  EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
  EXPECT_NE(t.find("Packet Downlink Assignment"), std::string::npos) << t;
  EXPECT_NE(t.find("0xc1234567"), std::string::npos) << t;
  EXPECT_EQ(values(t, "TFI_Assignment"), (std::vector<std::uint64_t>{9})) << t;
  EXPECT_EQ(values(t, "Timing_Advance_Index"), (std::vector<std::uint64_t>{5})) << t;
  EXPECT_NE(t.find("Timing advance value: 17"), std::string::npos) << t;
  EXPECT_NE(t.find("Single channel ARFCN: 40"), std::string::npos) << t;
  EXPECT_NE(t.find("Random Access Information (RA): 127"), std::string::npos) << t;
  EXPECT_NE(t.find("T1'"), std::string::npos) << t;
  EXPECT_NE(t.find("RLC_Mode: RLC unacknowledged mode"), std::string::npos) << t;
}

// The downlink's RLC mode in both assignments (04.18 10.5.2.16 and 04.60 11.2.7: RLC_MODE 0
// acknowledged, 1 unacknowledged), as tshark reads them.
TEST(NetPacketMessages, DownlinkAssignmentsCarryTheDownlinksRlcMode) {
  if (!tshark::present()) return;
  NetPacket::Uplink ul;
  for (const bool acknowledged : {false, true}) {
    SCOPED_TRACE(acknowledged);
    NetPacket::Downlink dl;
    dl.acknowledged = acknowledged;
    const std::string mode = acknowledged ? "RLC_Mode: RLC acknowledged mode" : "RLC_Mode: RLC unacknowledged mode";
    const auto ia =
        tshark::dissect(v(NetPacket::immediate_assignment_dl(gprs_cell(), kTlli, 12345, 12376, ul, dl)), "gsm_a_ccch");
    EXPECT_EQ(ia.find("Malformed"), std::string::npos) << ia;
    EXPECT_NE(ia.find(mode), std::string::npos) << ia;
    const auto pda =
        tshark::dissect(v(NetPacket::packet_downlink_assignment(gprs_cell(), kTlli, ul, dl, 7)), "gsm_rlcmac_dl");
    EXPECT_EQ(pda.find("Malformed"), std::string::npos) << pda;
    EXPECT_EQ(values(pda, "RLC_MODE"), (std::vector<std::uint64_t>{acknowledged ? 0u : 1u})) << pda;
  }
}

// The non-DRX period: the shorter of the handset's NON_DRX_TIMER and the cell's DRX_TIMER_MAX,
// in whole frames of 120/26 ms (24.008 10.5.5.6, 04.60 12.24).
TEST(NetPacketListening, NonDrxPeriodIsTheShorterTimerInFrames) {
  struct Row {
    std::uint8_t handset, cell;
    unsigned frames;
  };
  for (const Row& r :
       {Row{0, 7, 0}, Row{7, 0, 0}, Row{1, 7, 217}, Row{2, 2, 434}, Row{3, 2, 434}, Row{3, 4, 867}, Row{7, 7, 13867}})
    EXPECT_EQ(NetPacket::non_drx_frames(r.handset, r.cell), r.frames) << int(r.handset) << " " << int(r.cell);
}

// Which CCCH blocks an idle handset reads: every one in the non-DRX period, then only its paging
// block. The cell: combined CCCH (blocks at FN mod 51 = 6, 12, 16), one access-grant block,
// BS_PA_MFRMS 2; paging group 3 is the second paging block (CCCH block 2, frame 16) of the
// second multiframe (05.02 6.5.2).
TEST(NetPacketListening, HandsetReadsEveryCcchBlockInNonDrxThenItsPagingBlock) {
  NetCell::Cell c = gprs_cell();
  c.bs_pa_mfrms = 2;
  const NetPacket::Listening l{3, 100};
  struct Row {
    std::uint32_t fn, since;
    bool reads;
  };
  for (const Row& r : {Row{51 * 4 + 6, 0, true}, Row{51 * 4 + 12, 99, true}, Row{51 * 4 + 7, 0, false},
                       Row{51 * 4 + 2, 0, false}, Row{51 * 4 + 16, 100, false}, Row{51 * 5 + 16, 100, true},
                       Row{51 * 5 + 12, 100, false}, Row{51 * 5 + 6, 5000, false}, Row{51 * 7 + 16, 5000, true}})
    EXPECT_EQ(NetPacket::handset_reads(c, l, r.fn, r.since), r.reads) << r.fn << " " << r.since;
}

}  // namespace

// Downlinks of an idle handset go by the CCCH: after the uplink TBF the IMMEDIATE ASSIGNMENT in
// the paging block, the data from the starting time, the final PACKET DOWNLINK ACK/NACK ending
// the TBF; a later one-phase access gets a new uplink TBF.
TEST_F(NetPacketFlow, DownlinkOfAnIdleHandsetIsAssignedOnTheCcchAndAccessesFollow) {
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  pkt_->set_downlink_on_ccch(true);
  ASSERT_TRUE(pkt_->listen_as("001010123456789", 0));  // 789 mod 4 = group 1: CCCH block 2, multiframe 0
  EXPECT_EQ(pkt_->listening().paging_group, 1u);
  EXPECT_FALSE(pkt_->set_listening({4, 0})) << "the cell has 4 paging groups";
  air_.transmit(kArfcn, 0, 1000, AirChannel::kRach, {0x78});
  std::uint32_t f = 1040;
  send_data(f, 3, 0, 0, true);
  NetPacket::Downlink dl;
  dl.tfi = 6;
  dl.payload.assign(25, 0x5A);  // two blocks
  ASSERT_TRUE(pkt_->downlink_after_uplink(dl));
  EXPECT_FALSE(pkt_->downlink_after_uplink(dl)) << "a waiting downlink is not replaced";
  for (const auto& [fn, blk] : pdch(f, f + 26)) (void)blk;
  ASSERT_EQ(pkt_->state(), NetPacket::State::kFinalAck);
  send_control_ack(pkt_->poll_fn());
  EXPECT_EQ(pkt_->state(), NetPacket::State::kIdle);
  ASSERT_EQ(pkt_->tbf_ends().size(), 1u);
  // No assignment outside the paging block; the next paging block (FN mod 102 = 16) carries it.
  std::uint32_t ia_fn = 0;
  for (std::uint32_t g = f + 27; g < f + 27 + 102 && ia_fn == 0; ++g) {
    if (!NetCell::ccch_block(gprs_cell(), g)) continue;
    const auto b = down(0, g);
    if (b && (*b)[2] == 0x3F && ((*b)[3] & 0x30) == 0x30) ia_fn = g;
  }
  ASSERT_NE(ia_fn, 0u);
  EXPECT_EQ(ia_fn % 102, 16u);
  ASSERT_EQ(pkt_->ccch_assignments().size(), 1u);
  const std::uint32_t start = pkt_->ccch_assignments()[0].start_fn;
  EXPECT_TRUE(NetPacket::pdch_block_start(start));
  EXPECT_GE(start - ia_fn, 26u);
  // Nothing before the starting time; then the two data blocks, the last polled.
  std::vector<std::pair<std::uint32_t, NetPacket::Block>> data;
  for (const auto& [fn, blk] : pdch(ia_fn, start + 52))
    if ((blk[0] >> 6) == 0 && ((blk[1] >> 1) & 0x1F) == 6) data.emplace_back(fn, blk);
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0].first, start);
  EXPECT_EQ(data[1].second[0] & 0x08, 0x08);
  // PACKET DOWNLINK ACK/NACK (11.2.6): not final first, then final.
  auto pdan = [](bool final) {
    std::vector<std::uint8_t> b(23, 0x2B);
    b[0] = 0x40;
    b[1] = 0x02 << 2 | 6 >> 3;                                            // message type, DOWNLINK_TFI 00110
    b[2] = static_cast<std::uint8_t>((6 & 7) << 5 | (final ? 0x10 : 0));  // FINAL_ACK_INDICATION
    return b;
  };
  air_.transmit(kArfcn, kTn, data[1].first + 13, AirChannel::kPdch, pdan(false));
  EXPECT_EQ(pkt_->tbf_ends().size(), 1u);
  const std::uint32_t final_fn = data[1].first + 13;
  air_.transmit(kArfcn, kTn, final_fn, AirChannel::kPdch, pdan(true));
  EXPECT_EQ(pkt_->tbf_ends().size(), 2u);
  EXPECT_EQ(pkt_->state(), NetPacket::State::kIdle);
  // The next downlink, with every CCCH block read: not while T3192 (500 ms, 109 frames) keeps the
  // handset on the PDCH, in the first CCCH block after it.
  ASSERT_TRUE(pkt_->set_listening({1, 5000}));
  dl.payload.assign(5, 0x33);
  ASSERT_TRUE(pkt_->downlink_after_uplink(dl));
  std::uint32_t ia2 = 0;
  for (std::uint32_t g = final_fn + 1; g < final_fn + 200 && ia2 == 0; ++g) {
    if (!NetCell::ccch_block(gprs_cell(), g)) continue;
    const auto b = down(0, g);
    if (b && (*b)[2] == 0x3F && ((*b)[3] & 0x30) == 0x30) ia2 = g;
  }
  ASSERT_NE(ia2, 0u);
  // The first CCCH block (FN mod 51 = 6, 12 or 16 on the combined CCCH) once T3192 ran out.
  std::uint32_t first = final_fn + 109;
  while (first % 51 != 6 && first % 51 != 12 && first % 51 != 16) ++first;
  EXPECT_EQ(ia2, first);
  const std::uint32_t start2 = pkt_->ccch_assignments().back().start_fn;
  std::uint32_t last = 0;
  for (const auto& [fn, blk] : pdch(ia2, start2 + 13))
    if ((blk[0] >> 6) == 0 && ((blk[1] >> 1) & 0x1F) == 6) last = fn;
  ASSERT_EQ(last, start2) << "one block";
  air_.transmit(kArfcn, kTn, last + 13, AirChannel::kPdch, pdan(true));
  EXPECT_EQ(pkt_->tbf_ends().size(), 3u);
  // A second access: a new uplink TBF.
  air_.transmit(kArfcn, 0, start2 + 300, AirChannel::kRach, {0x79});
  EXPECT_EQ(pkt_->state(), NetPacket::State::kUplink);
  EXPECT_EQ(pkt_->accesses().size(), 2u);
}

namespace {

// The handset leaves the PDCH without answering the final PACKET UPLINK ACK/NACK: it goes again
// N3103 times, then T3169 frees the TBF (04.60 9.3.2.4.2); the unacknowledged downlink's polled
// last block answered by the PACKET CONTROL ACKNOWLEDGEMENT ends that TBF (04.60 9.3.3.5), and
// every uplink data block names the TBF it came in.
TEST_F(NetPacketFlow, UnansweredFinalAckIsRepeatedThenGivenUpAControlAckEndsTheDownlink) {
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ul.n3103 = 3;
  ul.t3169_frames = 50;
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  pkt_->set_downlink_on_ccch(true);
  ASSERT_TRUE(pkt_->set_listening({1, 100000}));  // every CCCH block read
  air_.transmit(kArfcn, 0, 1000, AirChannel::kRach, {0x78});
  const std::uint32_t f = 1040;
  send_data(f, 3, 0, 0, true);
  unsigned polled_acks = 0;
  std::uint32_t idle_at = 0;
  for (std::uint32_t g = f + 1; g < f + 400 && idle_at == 0; ++g) {
    if (!NetPacket::pdch_block_start(g)) continue;
    const auto b = down(kTn, g);
    if (b && ((*b)[0] >> 6) == 1 && ((*b)[1] >> 2) == 0x09 && ((*b)[0] & 0x08) != 0) ++polled_acks;
    if (pkt_->state() == NetPacket::State::kIdle) idle_at = g;
  }
  EXPECT_EQ(polled_acks, 4u) << "the final acknowledgement and three repetitions";
  EXPECT_EQ(pkt_->final_acks_unanswered(), 4u);
  ASSERT_NE(idle_at, 0u);
  ASSERT_EQ(pkt_->tbf_ends().size(), 1u);
  // The downlink waits for T3169, then the first CCCH block carries its assignment.
  NetPacket::Downlink dl;
  dl.tfi = 6;
  dl.payload.assign(5, 0x33);
  ASSERT_TRUE(pkt_->downlink_after_uplink(dl));
  std::uint32_t ia = 0;
  for (std::uint32_t g = idle_at; g < idle_at + 200 && ia == 0; ++g) {
    if (!NetCell::ccch_block(gprs_cell(), g)) continue;
    const auto b = down(0, g);
    if (b && (*b)[2] == 0x3F && ((*b)[3] & 0x30) == 0x30) ia = g;
  }
  ASSERT_NE(ia, 0u);
  EXPECT_GE(ia, pkt_->tbf_ends()[0] + ul.t3169_frames);
  const std::uint32_t start = pkt_->ccch_assignments().back().start_fn;
  std::uint32_t last = 0;
  for (const auto& [fn, blk] : pdch(ia, start + 13))
    if ((blk[0] >> 6) == 0 && ((blk[1] >> 1) & 0x1F) == 6 && (blk[0] & 0x08) != 0) last = fn;
  ASSERT_EQ(last, start) << "one block, polled";
  send_control_ack(last + 13);
  EXPECT_EQ(pkt_->tbf_ends().size(), 2u);
  EXPECT_TRUE(pkt_->downlink_after_uplink(dl)) << "the downlink TBF is over: a new one is taken";
  // A second uplink TBF: its blocks name it.
  air_.transmit(kArfcn, 0, start + 600, AirChannel::kRach, {0x79});
  send_data(start + 700, 3, 0, 0, true);
  ASSERT_EQ(pkt_->data_up().size(), 2u);
  EXPECT_EQ(pkt_->data_up()[0].tbf, 1u);
  EXPECT_EQ(pkt_->data_up()[1].tbf, 2u);
}

}  // namespace

// ---- Coding schemes, the downlink window and faults -------------------------------------------------

namespace {

using board::NetScript;

// The four coding schemes' blocks as tshark reads them from a GSMTAP capture of the air: it takes
// the coding scheme from the block's length (04.60 10.2.1: 23, 34, 40, 54 octets, the spare
// bits included), so the fields sit where they belong only in the right length.
TEST(NetPacketMessages, DataBlocksOfEveryCodingSchemeDecodeWithTheirFields) {
  if (!tshark::present()) return;
  struct Case {
    std::uint8_t cs;
    std::size_t octets, data;
  };
  const Case cases[] = {{0, 23, 20}, {1, 34, 30}, {2, 40, 36}, {3, 54, 50}};
  std::vector<std::uint8_t> data(50);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(0xA0 + i);
  std::vector<std::vector<std::uint8_t>> pdus;
  for (const Case& c : cases) {
    pdus.push_back(NetPacket::downlink_data_cs(c.cs, 7, 100, false, data.data(), c.data, 3, false));
    pdus.push_back(NetPacket::downlink_data_cs(c.cs, 7, 101, true, data.data(), 9, 3, true));
    EXPECT_EQ(pdus[pdus.size() - 2].size(), c.octets);
    // Full: no length indicator (E 1), the data right after the header.
    EXPECT_EQ(pdus[pdus.size() - 2][2] & 1, 1);
    EXPECT_EQ(pdus[pdus.size() - 2][3 + c.data - 1], data[c.data - 1]);
  }
  // On the air of one cell, each block in its own PDCH frame, into a capture.
  board::Air air;
  board::AirCell cell;
  cell.arfcn = kArfcn;
  ASSERT_TRUE(air.add_cell(cell));
  air.set_downlink([&pdus](std::uint16_t, std::uint8_t, std::uint32_t fn,
                           AirChannel& kind) -> std::optional<std::vector<std::uint8_t>> {
    kind = AirChannel::kPdch;
    return fn < pdus.size() ? std::optional(pdus[fn]) : std::nullopt;
  });
  const std::string file = ::testing::TempDir() + std::to_string(::getpid()) + "_net_packet_cs.pcap";
  ASSERT_TRUE(air.open_capture(file));
  for (std::uint32_t fn = 0; fn < pdus.size(); ++fn) {
    const auto b = air.receive(kArfcn, kTn, fn);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->pdch.empty() ? 23u : b->pdch.size(), pdus[fn].size());
  }
  air.close_capture();
  const std::string text = tshark::verbose(file);
  std::vector<std::string> t;
  for (std::size_t at = text.find("Frame "); at != std::string::npos;) {
    const std::size_t next = text.find("\nFrame ", at + 1);
    t.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next == std::string::npos ? next : next + 1;
  }
  ASSERT_EQ(t.size(), pdus.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].find("Malformed"), std::string::npos) << t[i];
    EXPECT_EQ(values(t[i], "BSN"), (std::vector<std::uint64_t>{100 + i % 2})) << t[i];
    EXPECT_EQ(values(t[i], "FBI"), (std::vector<std::uint64_t>{i % 2})) << t[i];
    EXPECT_EQ(values(t[i], "DL TFI"), (std::vector<std::uint64_t>{7})) << t[i];
    if (i % 2 == 1) {
      EXPECT_EQ(values(t[i], "Length Indicator"), (std::vector<std::uint64_t>{9})) << t[i];
    }
  }
}

// The commanded coding scheme in the uplink assignment and the PACKET UPLINK ACK/NACK.
TEST(NetPacketMessages, UplinkCodingSchemeIsCommandedInTheAckNack) {
  if (!tshark::present()) return;
  NetPacket::Uplink ul;
  ul.tfi = 4;
  std::vector<std::vector<std::uint8_t>> pdus;
  for (std::uint8_t cs = 0; cs < 4; ++cs) {
    ul.cs = cs;
    pdus.push_back(v(NetPacket::packet_uplink_ack_nack(ul, false, 10, 0x3FF, std::nullopt, 1, false)));
  }
  const auto t = tshark::dissect_each(pdus, "gsm_rlcmac_dl");
  ASSERT_EQ(t.size(), pdus.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].find("Malformed"), std::string::npos) << t[i];
    EXPECT_EQ(values(t[i], "CHANNEL_CODING_COMMAND"), (std::vector<std::uint64_t>{i})) << t[i];
    EXPECT_EQ(values(t[i], "STARTING_SEQUENCE_NUMBER"), (std::vector<std::uint64_t>{10})) << t[i];
  }
}

// The handset's side of a downlink TBF in the test (04.60 9.1.8): blocks kept by BSN within the
// 64-block window, the frame's octets taken in BSN order, and the PACKET DOWNLINK ACK/NACK
// (11.2.6: SSN = V(R), received block bitmap with BSN = SSN - bit number) each poll asks for.
struct Receiver {
  std::array<std::optional<std::vector<std::uint8_t>>, 128> store;
  unsigned vq = 0, vr = 0, duplicates = 0;
  std::optional<unsigned> fbi_bsn;
  std::vector<std::uint8_t> got;
  std::vector<std::size_t> lengths;  // of every data block heard

  void take(const std::vector<std::uint8_t>& b) {
    lengths.push_back(b.size());
    const auto cs = std::find(std::begin(NetPacket::kCsOctets), std::end(NetPacket::kCsOctets), b.size());
    ASSERT_NE(cs, std::end(NetPacket::kCsOctets));
    const std::size_t room = NetPacket::kCsData[cs - std::begin(NetPacket::kCsOctets)];
    const unsigned bsn = b[2] >> 1;
    if (b[1] & 1) fbi_bsn = bsn;
    if ((bsn + 128 - vq) % 128 >= 64 || store[bsn]) {
      ++duplicates;
      return;
    }
    if ((b[2] & 1) != 0) {
      store[bsn] = std::vector<std::uint8_t>(b.begin() + 3, b.begin() + 3 + static_cast<std::ptrdiff_t>(room));
    } else {
      const std::size_t li = b[3] >> 2;
      store[bsn] = std::vector<std::uint8_t>(b.begin() + 4, b.begin() + 4 + static_cast<std::ptrdiff_t>(li));
    }
    if ((bsn + 128 - vr) % 128 < 64) vr = (bsn + 1) % 128;
    while (store[vq]) {
      got.insert(got.end(), store[vq]->begin(), store[vq]->end());
      store[vq].reset();
      vq = (vq + 1) % 128;
    }
  }
  std::vector<std::uint8_t> pdan(std::uint8_t tfi) const {
    std::vector<std::uint8_t> b(23, 0);
    unsigned pos = 0;
    auto put = [&](std::uint64_t x, unsigned n) {
      for (unsigned i = n; i-- > 0; ++pos)
        if ((x >> i) & 1) b[pos / 8] = static_cast<std::uint8_t>(b[pos / 8] | 0x80u >> (pos % 8));
    };
    put(1, 2);  // payload type 01: control block
    put(0, 6);
    put(0x02, 6);  // PACKET DOWNLINK ACK/NACK
    put(tfi, 5);
    const bool all = fbi_bsn && vq == (*fbi_bsn + 1) % 128;
    put(all ? 1 : 0, 1);
    put(vr, 7);
    std::uint64_t rbb = 0;
    for (unsigned i = 1; i <= 64; ++i) {
      const unsigned bsn = (vr + 128 - i) % 128;
      const unsigned back = (vq + 128 - bsn) % 128;  // delivered when 1..64 below V(Q)
      if ((back >= 1 && back <= 64) || store[bsn]) rbb |= std::uint64_t{1} << (i - 1);
    }
    put(rbb, 64);
    return b;
  }
};

class NetPacketWindow : public NetPacketFlow {
 protected:
  // A new packet side on the same air and cell (one case runs several TBFs from the start).
  void Fresh() {
    pkt_.reset();
    pkt_ = std::make_unique<NetPacket>(air_, net_, kArfcn);
  }
  // An uplink TBF of one block, its control acknowledgement, then the downlink TBF of `dl`
  // (PACCH assignment) heard by `rx` until its final acknowledgement or `frames` have gone.
  // `given` runs once the downlink is given, `heard` with each of its data blocks heard.
  std::uint32_t run_downlink(NetPacket::Downlink dl, Receiver& rx, std::uint32_t frames,
                             const std::function<void()>& given = nullptr,
                             const std::function<void(const std::vector<std::uint8_t>&)>& heard = nullptr) {
    NetPacket::Uplink ul;
    ul.tfi = 3;
    EXPECT_TRUE(pkt_->assign_uplink_on_access(ul));
    dl.tfi = 6;
    dl.gap_blocks = 2;
    EXPECT_TRUE(pkt_->downlink_after_uplink(dl));
    if (given) given();
    air_.transmit(kArfcn, 0, 1000, AirChannel::kRach, {0x78});
    send_data(1040, 3, 0, 0, true);
    for (std::uint32_t g = 1041; g <= 1080; ++g)
      if (NetPacket::pdch_block_start(g)) (void)air_.receive(kArfcn, kTn, g);
    send_control_ack(pkt_->poll_fn());
    EXPECT_EQ(pkt_->state(), NetPacket::State::kDone);
    std::vector<std::uint32_t> answers;  // frames an answer is due in
    std::uint32_t g = 1081;
    for (; g < 1081 + frames; ++g) {
      if (!answers.empty() && answers.front() <= g) {
        answers.erase(answers.begin());
        air_.transmit(kArfcn, kTn, g, AirChannel::kPdch, rx.pdan(6));
        if (!pkt_->downlink_pending()) break;  // the final acknowledgement ended the TBF
      }
      if (!NetPacket::pdch_block_start(g)) continue;
      const auto b = air_.receive(kArfcn, kTn, g);
      if (!b) continue;
      std::vector<std::uint8_t> whole =
          b->pdch.empty() ? std::vector<std::uint8_t>(b->data.begin(), b->data.end()) : b->pdch;
      if ((whole[0] >> 6) != 0 || ((whole[1] >> 1) & 0x1F) != 6) continue;
      rx.take(whole);
      if (whole[0] & 0x08) answers.push_back(g + 13);
      heard_fn_ = g;
      if (heard) heard(whole);
    }
    return g;
  }
  std::uint32_t heard_fn_ = 0;  // the frame of the block `heard` is given
};

std::vector<std::uint8_t> Pattern(std::size_t n) {
  std::vector<std::uint8_t> p(n);
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return p;
}

// Without faults every block goes once, in BSN order round the 128 numbers, in the TBF's coding
// scheme; the window and the polls keep it going to the final acknowledgement.
TEST_F(NetPacketWindow, AcknowledgedDownlinkRunsTheWindowInEveryCodingScheme) {
  for (std::uint8_t cs = 0; cs < 4; ++cs) {
    Fresh();
    NetPacket::Downlink dl;
    dl.payload = Pattern(8000);
    dl.acknowledged = true;
    dl.cs = cs;
    dl.poll_every = 16;
    Receiver rx;
    run_downlink(dl, rx, 4000);
    EXPECT_EQ(rx.got, dl.payload) << "CS-" << cs + 1;
    EXPECT_EQ(rx.duplicates, 0u) << "CS-" << cs + 1;
    EXPECT_EQ(pkt_->downlink_faults().resent, 0u) << "CS-" << cs + 1;
    EXPECT_EQ(pkt_->downlink_blocks_sent(), (8000 + NetPacket::kCsData[cs] - 1) / NetPacket::kCsData[cs]);
    for (std::size_t n : rx.lengths) EXPECT_EQ(n, NetPacket::kCsOctets[cs]);
    EXPECT_FALSE(pkt_->downlink_pending()) << "the final acknowledgement ended the TBF";
  }
}

// A long TBF keeps only its window's blocks for sending again (44.060 9.1.3: none below V(A)
// goes again), however many it sends: its data arrives whole with 64 blocks kept at most.
TEST_F(NetPacketWindow, ALongDownlinkKeepsOnlyItsWindowsBlocks) {
  NetPacket::Downlink dl;
  dl.payload = Pattern(40000);  // 2,000 CS-1 blocks, the BSNs round 15 times
  dl.acknowledged = true;
  dl.poll_every = 16;
  Receiver rx;
  std::size_t most = 0;
  run_downlink(dl, rx, 20000, nullptr,
               [&](const std::vector<std::uint8_t>&) { most = std::max(most, pkt_->downlink_blocks_kept()); });
  EXPECT_EQ(rx.got, dl.payload);
  EXPECT_EQ(pkt_->downlink_blocks_sent(), 2000u);
  EXPECT_GE(most, 16u) << "the blocks sent since the last acknowledgement are kept";
  EXPECT_LE(most, 65u);
}

// Lost, doubled and reordered blocks, and a change from CS-2 to CS-4 during the TBF: the
// bitmaps bring every block, each taken once and in order; the same seed gives the same run.
TEST_F(NetPacketWindow, FaultsAndACodingSchemeChangeLoseNothing) {
  std::vector<unsigned> resent;
  for (int run = 0; run < 2; ++run) {
    Fresh();
    NetPacket::Radio faults;
    faults.cs_down = 1;
    faults.down_loss = 50;
    faults.down_duplicate = 50;
    faults.down_reorder = 50;
    faults.seed = 7;
    ASSERT_TRUE(pkt_->set_radio(faults));
    NetPacket::Radio to_cs4;
    to_cs4.fn = 1600;
    to_cs4.cs_down = 3;
    ASSERT_TRUE(pkt_->set_radio(to_cs4));
    NetPacket::Downlink dl;
    dl.payload = Pattern(8000);
    dl.acknowledged = true;
    dl.poll_every = 8;
    Receiver rx;
    run_downlink(dl, rx, 6000);
    EXPECT_EQ(rx.got, dl.payload);
    const auto& f = pkt_->downlink_faults();
    EXPECT_GT(f.lost, 0u);
    EXPECT_GT(f.duplicated, 0u);
    EXPECT_GT(f.reordered, 0u);
    EXPECT_GE(f.resent, f.lost);
    EXPECT_GE(rx.duplicates, f.duplicated);
    EXPECT_NE(std::count(rx.lengths.begin(), rx.lengths.end(), 34u), 0);
    EXPECT_NE(std::count(rx.lengths.begin(), rx.lengths.end(), 54u), 0);
    EXPECT_FALSE(pkt_->downlink_pending()) << "the final acknowledgement ended the TBF";
    resent.push_back(f.resent);
  }
  EXPECT_EQ(resent[0], resent[1]);
}

// The LLC frames of a downlink TBF put back together from its data blocks in BSN order, after
// 3GPP TS 44.060 10.4.14: each length indicator ends a frame (M 1: the next one begins in the
// same block, M 0: the rest is filler), LI 0 leaves the rest of the block to the frame, which
// then ends in a later block; a block without one continues the frame, ending it when FBI is 1.
std::vector<std::vector<std::uint8_t>> Frames(const std::vector<std::vector<std::uint8_t>>& blocks) {
  std::vector<std::vector<std::uint8_t>> frames;
  std::vector<std::uint8_t> cur;
  for (const auto& b : blocks) {
    const auto cs = std::find(std::begin(NetPacket::kCsOctets), std::end(NetPacket::kCsOctets), b.size());
    if (cs == std::end(NetPacket::kCsOctets)) {
      ADD_FAILURE() << "a block of " << b.size() << " octets";
      return frames;
    }
    const std::size_t end = 3 + NetPacket::kCsData[cs - std::begin(NetPacket::kCsOctets)];
    std::vector<std::uint8_t> lis;
    std::size_t o = 3;
    for (bool e = (b[2] & 1) != 0; !e && o < end; ++o) {
      lis.push_back(b[o]);
      e = (b[o] & 1) != 0;
    }
    bool more = true;  // the octets after the indicated ones belong to a frame
    for (const std::uint8_t li : lis) {
      const std::size_t n = li >> 2;
      if (n == 0) break;  // the frame goes on with the rest of the block
      if (o + n > end) {
        ADD_FAILURE() << "a length indicator past the block";
        return frames;
      }
      cur.insert(cur.end(), b.begin() + static_cast<std::ptrdiff_t>(o), b.begin() + static_cast<std::ptrdiff_t>(o + n));
      frames.push_back(cur);
      cur.clear();
      o += n;
      more = (li & 2) != 0;
    }
    if (more)
      cur.insert(cur.end(), b.begin() + static_cast<std::ptrdiff_t>(o), b.begin() + static_cast<std::ptrdiff_t>(end));
    if ((b[1] & 1) != 0 && !cur.empty()) {
      frames.push_back(cur);
      cur.clear();
    }
  }
  if (!cur.empty()) ADD_FAILURE() << "a frame left open after the last block";
  return frames;
}

// Frames given while the downlink TBF is open go in the same TBF: a frame ending inside a block
// has its length indicator (M 1 when the next frame begins there), one whose rest would fill a
// block that is not the last exactly gets LI 0, and the final block is the one that ends the last
// frame queued (44.060 10.4.14, 9.3.1). Once it is built the TBF takes no more.
TEST_F(NetPacketWindow, FramesGivenWhileTheDownlinkIsOpenJoinItsTbf) {
  const std::vector<std::uint8_t> f1 = Pattern(45), f2(10, 0xA2), f3(3, 0xA3), f4(30, 0xA4);
  NetPacket::Downlink dl;
  dl.payload = f1;
  dl.acknowledged = true;
  Receiver rx;  // for its PACKET DOWNLINK ACK/NACKs
  std::vector<std::vector<std::uint8_t>> blocks;
  run_downlink(
      dl, rx, 900, [&] { EXPECT_TRUE(pkt_->append_downlink(f2)) << "the TBF waits for its assignment: it is open"; },
      [&](const std::vector<std::uint8_t>& whole) {
        blocks.push_back(whole);
        // Two blocks on air: two frames more, the second the last one queued.
        if (blocks.size() == 2) {
          EXPECT_TRUE(pkt_->append_downlink(f3));
          EXPECT_TRUE(pkt_->append_downlink(f4));
        }
        if ((whole[1] & 1) != 0) {
          EXPECT_FALSE(pkt_->append_downlink(f4)) << "the final block is built";
        }
      });
  EXPECT_FALSE(pkt_->downlink_pending()) << "the final acknowledgement ended the TBF";
  EXPECT_EQ(Frames(blocks), (std::vector<std::vector<std::uint8_t>>{f1, f2, f3, f4}));
  // CS-1, 20 data octets a block: f1 fills two blocks and ends in the third with LI 5 (M 1),
  // f2 ends there too (LI 10, M 1), f3's 3 octets would fill the 3 left exactly: LI 0, two
  // octets, its last one opening the fourth block (LI 1, M 1), which f4 fills; f4 ends in the
  // fifth (LI 12), the final block.
  ASSERT_EQ(blocks.size(), 5u);
  const std::vector<std::vector<std::uint8_t>> lis = {
      {}, {}, {5 << 2 | 2, 10 << 2 | 2, 0 << 2 | 1}, {1 << 2 | 3}, {12 << 2 | 1}};
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i][1] & 1, i == 4 ? 1 : 0) << "FBI of block " << i;
    EXPECT_EQ(blocks[i][2] >> 1, i) << "BSN";
    EXPECT_EQ(blocks[i][2] & 1, lis[i].empty() ? 1 : 0) << "E of block " << i;
    EXPECT_EQ(std::vector<std::uint8_t>(blocks[i].begin() + 3,
                                        blocks[i].begin() + 3 + static_cast<std::ptrdiff_t>(lis[i].size())),
              lis[i])
        << "length indicators of block " << i;
  }
  if (!tshark::present()) return;
  const auto t = tshark::dissect_each(blocks, "gsm_rlcmac_dl");
  ASSERT_EQ(t.size(), blocks.size());
  const std::vector<std::vector<std::uint64_t>> li_values = {{}, {}, {5, 10, 0}, {1}, {12}};
  for (std::size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].find("Malformed"), std::string::npos) << t[i];
    EXPECT_EQ(values(t[i], "Length Indicator"), li_values[i]) << t[i];
    EXPECT_EQ(values(t[i], "FBI"), (std::vector<std::uint64_t>{i == 4 ? 1u : 0u})) << t[i];
  }
}

// Delayed release of an acknowledged downlink TBF (`pcu dl-idle=MS`, as osmo-pcu keeps an idle
// one open for its dl-tbf-idle-time): the block that ends the last frame queued is polled but not
// final (FBI 0); with nothing queued the newest block goes again whenever no answer is
// outstanding, polled every `poll_every` blocks as a busy TBF (so the handset can answer, and ask
// for an uplink in its PACKET DOWNLINK ACK/NACK, without its answers taking every uplink block of
// the timeslot); a frame given meanwhile joins the same TBF with the next BSN; once nothing has been
// queued for the idle time the final block (FBI 1) carries an LLC UI Dummy command (44.064
// 6.4.2.2: 0x43 0xC0 0x01, padding), which a handset discards, and its answer ends the TBF.
TEST_F(NetPacketWindow, AnIdleDownlinkIsKeptOpenAndFramesGivenMeanwhileJoinIt) {
  NetPacket::Radio r;
  r.dl_idle_ms = 200;  // 44 frames
  ASSERT_TRUE(pkt_->set_radio(r));
  r.dl_idle_ms = 5001;
  EXPECT_FALSE(pkt_->set_radio(r)) << "osmo-pcu's range ends at 5000 ms";
  const std::vector<std::uint8_t> f1 = Pattern(45), f2(25, 0xA2);
  NetPacket::Downlink dl;
  dl.payload = f1;
  dl.acknowledged = true;
  dl.poll_every = 4;
  Receiver rx;
  std::vector<std::vector<std::uint8_t>> blocks;  // each BSN once, as first heard
  std::vector<bool> polled;
  std::array<bool, 128> seen{};
  unsigned again = 0, again_after_f2 = 0, again_polled = 0;
  bool f2_given = false;
  run_downlink(dl, rx, 2000, nullptr, [&](const std::vector<std::uint8_t>& whole) {
    const unsigned bsn = whole[2] >> 1;
    if (seen[bsn]) {
      ++again;
      if (f2_given) ++again_after_f2;
      if ((whole[0] & 0x08) != 0) ++again_polled;
      EXPECT_EQ(whole[1] & 1, 0) << "never final";
      // The first keep-alive: the TBF is open, a frame given now joins it.
      if (!f2_given) {
        EXPECT_TRUE(pkt_->downlink_pending());
        EXPECT_TRUE(pkt_->append_downlink(f2)) << "kept open: the frame joins the TBF";
        f2_given = true;
      }
      return;
    }
    seen[bsn] = true;
    blocks.push_back(whole);
    polled.push_back((whole[0] & 0x08) != 0);
    if ((whole[1] & 1) != 0) {
      EXPECT_FALSE(pkt_->append_downlink(f2)) << "the final block is built";
    }
  });
  EXPECT_FALSE(pkt_->downlink_pending()) << "the final acknowledgement ended the TBF";
  EXPECT_GE(again, 1u);
  EXPECT_GE(again_after_f2, 1u) << "idle again after f2 before the final block";
  EXPECT_GE(again_polled, 1u) << "the idle TBF asks for the answer";
  EXPECT_LE(again_polled * 4, again) << "one block in four going again while the TBF idles asks for it";
  // CS-1: f1 in blocks 0-2 (ends with LI 5 in block 2, polled, not final), f2 in blocks 3-4
  // (LI 10 in block 4, polled), then the final block 5 with the dummy command (LI 19).
  ASSERT_EQ(blocks.size(), 6u);
  std::vector<std::uint8_t> dummy(19, 0x2B);
  dummy[0] = 0x43;
  dummy[1] = 0xC0;
  dummy[2] = 0x01;
  EXPECT_EQ(Frames(blocks), (std::vector<std::vector<std::uint8_t>>{f1, f2, dummy}));
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i][2] >> 1, i) << "BSN";
    EXPECT_EQ(blocks[i][1] & 1, i == 5 ? 1 : 0) << "FBI of block " << i;
  }
  EXPECT_TRUE(polled[2]) << "the block that empties the queue asks for the answer";
  EXPECT_TRUE(polled[4]);
  EXPECT_TRUE(polled[5]);
  if (!tshark::present()) return;
  const auto t = tshark::dissect_each(blocks, "gsm_rlcmac_dl");
  ASSERT_EQ(t.size(), blocks.size());
  for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].find("Malformed"), std::string::npos) << t[i];
  EXPECT_EQ(values(t[5], "Length Indicator"), (std::vector<std::uint64_t>{19}));
}

// The idle acknowledgement delay of a TBF kept open (`pcu idle-ack=MS`, as osmo-pcu's queue
// idle-ack-delay): the block that ends the last frame queued goes without a poll, the blocks going
// again meanwhile too, and the first one going once the delay is over asks for the answer. Unset,
// the block that empties the queue asks at once.
TEST_F(NetPacketWindow, AnIdleDownlinkAsksForItsAnswerAfterTheIdleAcknowledgementDelay) {
  struct Case {
    std::optional<unsigned> idle_ack_ms;
    std::uint32_t delay_frames;  // 0: the drained block asks
  };
  for (const Case c : {Case{std::nullopt, 0}, Case{100, 22}}) {
    SCOPED_TRACE(c.delay_frames);
    Fresh();
    NetPacket::Radio r;
    r.dl_idle_ms = 400;
    r.dl_idle_ack_ms = c.idle_ack_ms;
    ASSERT_TRUE(pkt_->set_radio(r));
    const std::vector<std::uint8_t> f1 = Pattern(45);  // CS-1: blocks 0-2, block 2 empties the queue
    NetPacket::Downlink dl;
    dl.payload = f1;
    dl.acknowledged = true;
    dl.poll_every = 64;  // far beyond the delay: no periodic poll meanwhile
    Receiver rx;
    std::optional<std::uint32_t> drained_fn, first_ask_fn;
    unsigned unpolled_meanwhile = 0;
    run_downlink(dl, rx, 2000, nullptr, [&](const std::vector<std::uint8_t>& whole) {
      const bool polled = (whole[0] & 0x08) != 0;
      if (!drained_fn) {
        if ((whole[2] >> 1) != 2) return;
        drained_fn = heard_fn_;
        if (polled) first_ask_fn = heard_fn_;
        return;
      }
      if (first_ask_fn) return;
      if (polled)
        first_ask_fn = heard_fn_;
      else
        ++unpolled_meanwhile;
    });
    ASSERT_GE(rx.got.size(), f1.size());
    EXPECT_TRUE(std::equal(f1.begin(), f1.end(), rx.got.begin())) << "the frame, then the final block's dummy";
    EXPECT_FALSE(pkt_->downlink_pending()) << "the final acknowledgement ended the TBF";
    ASSERT_TRUE(drained_fn);
    ASSERT_TRUE(first_ask_fn) << "the idle TBF asks for the answer";
    const std::uint32_t after = *first_ask_fn - *drained_fn;
    if (c.delay_frames == 0) {
      EXPECT_EQ(after, 0u) << "the block that empties the queue asks";
    } else {
      EXPECT_GE(after, c.delay_frames) << "no ask before the delay is over";
      EXPECT_LT(after, c.delay_frames + 5) << "the first block after the delay asks";
      EXPECT_GE(unpolled_meanwhile, 3u) << "blocks went again meanwhile without asking";
    }
  }
  NetPacket::Radio r;
  r.dl_idle_ack_ms = 5001;
  EXPECT_FALSE(pkt_->set_radio(r)) << "5000 ms at most";
}

// N3105 and T3195 (3GPP TS 44.060 9.3.3.3, 13): the handset's answers lost on command. Every
// answer lost from a frame on: each poll whose answer did not come counts, and the N3105_MAX-th
// ends the TBF: no block of it goes after that, and the handset counts as idle (a new access is
// served) once T3195 has run. A third of the answers lost: every answer that comes sets the count
// back, so the TBF runs to its end and the frame arrives whole.
TEST_F(NetPacketWindow, UnansweredPollsGiveTheDownlinkUpAfterN3105) {
  struct Case {
    unsigned loss;  // answers lost, per thousand, from frame 1200 on
    bool given_up;
  };
  for (const Case c : {Case{1000, true}, Case{333, false}}) {
    SCOPED_TRACE(c.loss);
    Fresh();
    pkt_->set_downlink_on_ccch(false);
    NetPacket::Radio r;
    r.fn = 1200;
    r.answer_loss = c.loss;
    r.seed = 11;
    ASSERT_TRUE(pkt_->set_radio(r));
    NetPacket::Downlink dl;
    dl.payload = Pattern(3000);
    dl.acknowledged = true;
    dl.poll_every = 8;
    dl.n3105_max = 5;
    dl.t3195_frames = 300;
    Receiver rx;
    const std::uint32_t end = run_downlink(dl, rx, 6000);
    std::uint32_t last_data = 0;  // the TBF's last data block after `end`
    for (std::uint32_t g = end; g < end + 400; ++g)
      if (NetPacket::pdch_block_start(g))
        if (const auto b = air_.receive(kArfcn, kTn, g); b && (b->data[0] >> 6) == 0) last_data = g;
    EXPECT_FALSE(pkt_->downlink_pending());
    EXPECT_EQ(pkt_->downlink_tbfs_given_up(), c.given_up ? 1u : 0u);
    EXPECT_GT(pkt_->answers_lost(), 0u);
    if (c.given_up) {
      EXPECT_EQ(pkt_->downlink_polls_unanswered(), 5u) << "N3105_MAX polls left unanswered";
      EXPECT_EQ(last_data, 0u) << "no block of the TBF after it was given up";
      EXPECT_NE(rx.got, dl.payload);
      ASSERT_FALSE(pkt_->tbf_ends().empty());
      EXPECT_EQ(pkt_->state(), NetPacket::State::kIdle);
    } else {
      EXPECT_GT(pkt_->downlink_polls_unanswered(), 0u);
      EXPECT_EQ(rx.got, dl.payload);
    }
  }
}

// Uplink: blocks of every coding scheme are kept with their whole octets (the SGSN reads them);
// a length of no coding scheme is no block; lost blocks are neither kept nor acknowledged.
TEST_F(NetPacketFlow, UplinkBlocksOfEveryCodingSchemeAndTheirLoss) {
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.ack_every = 100;
  ul.n3101_max = 255;  // the blocks below come far apart: no N3101 here
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  NetPacket::Radio r;
  r.cs_up = 3;
  ASSERT_TRUE(pkt_->set_radio(r));
  air_.transmit(kArfcn, 0, 1000, AirChannel::kRach, {0x78});
  // The assignment commands CS-4 (IA rest octets: CHANNEL_CODING_COMMAND after the USF fields).
  std::optional<NetPacket::Block> ia;
  for (std::uint32_t g = 1001; g < 1102 && !ia; ++g)
    if (const auto b = down(0, g); b && (*b)[2] == 0x3F) ia = b;
  ASSERT_TRUE(ia);
  NetPacket::Uplink commanded = ul;
  commanded.cs = 3;
  EXPECT_EQ(*ia, NetPacket::immediate_assignment_ul(gprs_cell(), 0x78, 1000, commanded));
  std::uint8_t bsn = 0;
  for (std::size_t n : NetPacket::kCsOctets) {
    std::vector<std::uint8_t> b(n, 0x2B);
    b[0] = 5 << 2;
    b[1] = 3 << 1;
    b[2] = static_cast<std::uint8_t>(bsn++ << 1 | 1);
    b[n - 1] = 0x77;
    air_.transmit(kArfcn, kTn, 1100 + bsn * 4, AirChannel::kPdch, b);
  }
  std::vector<std::uint8_t> odd(30, 0x2B);
  odd[1] = 3 << 1;
  air_.transmit(kArfcn, kTn, 1200, AirChannel::kPdch, odd);
  ASSERT_EQ(pkt_->data_up().size(), 4u);
  for (std::uint8_t cs = 0; cs < 4; ++cs) {
    EXPECT_EQ(pkt_->data_up()[cs].cs, cs);
    EXPECT_EQ(pkt_->data_up()[cs].whole.size(), NetPacket::kCsOctets[cs]);
    EXPECT_EQ(pkt_->data_up()[cs].whole.back(), 0x77);
  }
  r = {};
  r.up_loss = 1000;
  ASSERT_TRUE(pkt_->set_radio(r));
  send_data(1300, 3, 4, 1, false);
  EXPECT_EQ(pkt_->data_up().size(), 4u);
  EXPECT_EQ(pkt_->uplink_blocks_lost(), 1u);
  r.up_loss = 0;
  ASSERT_TRUE(pkt_->set_radio(r));
  send_data(1304, 3, 5, 0, false);
  ASSERT_EQ(pkt_->data_up().size(), 5u);
  // After the last block the acknowledgement's bitmap has BSN 0..3 and 5, not the lost 4: not
  // final; CS-4 commanded.
  std::optional<NetPacket::Block> puan;
  for (const auto& [fn, blk] : pdch(1304, 1400))
    if ((blk[0] >> 6) == 1 && (blk[1] >> 2) == 0x09 && !puan) puan = blk;
  ASSERT_TRUE(puan);
  EXPECT_EQ(*puan, NetPacket::packet_uplink_ack_nack(commanded, false, 6, 0x3D, std::nullopt, 1, false));
  NetPacket::Radio bad;
  bad.cs_up = 4;
  EXPECT_FALSE(pkt_->set_radio(bad));
  bad = {};
  bad.down_loss = 1001;
  EXPECT_FALSE(pkt_->set_radio(bad));
}

// A lost uplink block: the blocks after it wait in the window, the acknowledgement after the
// last block (CV 0) is not final and its bitmap lacks the lost one (BSN = SSN - bit number);
// once it comes again the waiting blocks go on in order, each once, and the final
// acknowledgement follows.
TEST_F(NetPacketFlow, LostUplinkBlockIsAskedForAgainAndTheBlocksGoOnInOrder) {
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  std::vector<std::uint8_t> handed;
  pkt_->set_data_up_handler([&handed](const NetPacket::DataUp& d) { handed.push_back(d.bsn); });
  air_.transmit(kArfcn, 0, 1000, AirChannel::kRach, {0x78});
  auto puans = [this](std::uint32_t from, std::uint32_t to) {
    std::vector<NetPacket::Block> out;
    for (const auto& [fn, blk] : pdch(from, to))
      if ((blk[0] >> 6) == 1 && (blk[1] >> 2) == 0x09) out.push_back(blk);
    return out;
  };
  send_data(1040, 3, 0, 3, true);
  NetPacket::Radio r;
  r.up_loss = 1000;
  ASSERT_TRUE(pkt_->set_radio(r));
  send_data(1044, 3, 1, 2, false);
  r.up_loss = 0;
  ASSERT_TRUE(pkt_->set_radio(r));
  send_data(1048, 3, 2, 1, false);
  send_data(1052, 3, 3, 0, false);
  EXPECT_EQ(handed, (std::vector<std::uint8_t>{0}));
  auto a = puans(1052, 1070);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0], NetPacket::packet_uplink_ack_nack(ul, false, 4, 0xB, kTlli, 2, false));
  EXPECT_EQ(pkt_->state(), NetPacket::State::kUplink);
  send_data(1072, 3, 2, 1, false);  // one it has: not handed again
  send_data(1076, 3, 1, 2, false);
  EXPECT_EQ(handed, (std::vector<std::uint8_t>{0, 1, 2, 3}));
  a = puans(1076, 1100);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0], NetPacket::packet_uplink_ack_nack(ul, true, 4, 0xF, kTlli, 7, true));
  EXPECT_EQ(pkt_->state(), NetPacket::State::kFinalAck);
}

// The --net file's pcu lines: what each names, refused out of range.
TEST(NetPacketScript, PcuLinesScriptCodingSchemesAndFaults) {
  const std::string cell = "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 level=-60 gprs=si13\n";
  NetScript s;
  std::string err;
  ASSERT_TRUE(s.parse(
      cell +
          "pcu cs-up=4 cs-down=2 seed=9\npcu fn=5000 down-loss=10 down-dup=5 down-reorder=3 up-loss=10 answer-loss=7\n",
      &err))
      << err;
  ASSERT_EQ(s.pcu.size(), 2u);
  EXPECT_EQ(s.pcu[0].cs_up, std::optional<std::uint8_t>(3));
  EXPECT_EQ(s.pcu[0].cs_down, std::optional<std::uint8_t>(1));
  EXPECT_EQ(s.pcu[0].seed, std::optional<std::uint32_t>(9));
  EXPECT_FALSE(s.pcu[0].fn);
  EXPECT_EQ(s.pcu[1].fn, std::optional<std::uint32_t>(5000));
  EXPECT_EQ(s.pcu[1].down_loss, std::optional<unsigned>(10));
  EXPECT_EQ(s.pcu[1].down_duplicate, std::optional<unsigned>(5));
  EXPECT_EQ(s.pcu[1].down_reorder, std::optional<unsigned>(3));
  EXPECT_EQ(s.pcu[1].up_loss, std::optional<unsigned>(10));
  EXPECT_EQ(s.pcu[1].answer_loss, std::optional<unsigned>(7));
  EXPECT_FALSE(s.pcu[0].answer_loss);
  // The handset's multislot class; a cell's PDCHs as a list, the first one the PACCH's.
  NetScript m;
  ASSERT_TRUE(
      m.parse("cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 level=-60 gprs=si13 pdch=3,2,5,4\npcu ms-class=12\n", &err))
      << err;
  EXPECT_EQ(m.pcu[0].multislot_class, std::optional<std::uint8_t>(12));
  NetScript k;
  ASSERT_TRUE(k.parse(cell + "pcu concurrent=0\npcu pacch-t3192=1\npcu concurrent=1\n", &err)) << err;
  EXPECT_EQ(k.pcu[0].concurrent, std::optional<bool>(false));  // one TBF at a time
  EXPECT_FALSE(k.pcu[0].pacch_in_t3192);
  EXPECT_EQ(k.pcu[1].pacch_in_t3192, std::optional<bool>(true));
  EXPECT_FALSE(k.pcu[1].concurrent);
  EXPECT_EQ(k.pcu[2].concurrent, std::optional<bool>(true));
  EXPECT_EQ(m.cells[0].gprs.pdch_tn, 3);
  EXPECT_EQ(m.cells[0].gprs.pdch_more, 0x34);  // timeslots 2, 4, 5
  for (const char* bad : {"pdch=2,2", "pdch=0,2", "pdch=2,8", "pdch=2,", "pdch=,2"}) {
    NetScript t;
    EXPECT_FALSE(t.parse(std::string("cell arfcn=20 gprs=si13 ") + bad + "\n", &err)) << bad;
  }
  for (const char* bad : {"pcu\n", "pcu cs-up=5\n", "pcu cs-down=0\n", "pcu down-loss=1001\n", "pcu seed=0\n",
                          "pcu colour=red\n", "pcu fn=2715648\n", "pcu answer-loss=1001\n", "pcu ms-class=0\n",
                          "pcu ms-class=13\n", "pcu concurrent=2\n", "pcu pacch-t3192=2\n"}) {
    NetScript t;
    EXPECT_FALSE(t.parse(cell + bad, &err)) << bad;
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
  }
}

}  // namespace

// ---- Multislot ---------------------------------------------------------------------------------------

namespace {

constexpr std::uint8_t Ts(std::initializer_list<unsigned> ts) {
  unsigned m = 0;
  for (unsigned t : ts) m |= 1u << t;
  return static_cast<std::uint8_t>(m);
}

// Type 1 classes of GSM 05.02 Annex B: Rx, Tx and Sum, and the uplink timeslot n three timeslots
// after the downlink one, clear of the receptions by Ttb before it and Tra after it.
TEST(NetPacketMultislot, ClassesFitTheTimeslotsOfTheirTable) {
  struct Case {
    std::uint8_t cls, rx, tx;
    bool fits;
    const char* why;
  };
  const Case cases[] = {
      {1, Ts({2}), Ts({2}), true, "class 1: 2 free before (Ttb 2), 4 after (Tra 4)"},
      {1, Ts({2, 3}), Ts({2}), false, "class 1 receives on one"},
      {2, Ts({2, 3}), Ts({2}), false, "Ttb 2: uplink 2 sits one after downlink 3"},
      {8, Ts({2, 3, 4, 5}), Ts({4}), true, "4 + 1: one free before, two after"},
      {8, Ts({2, 3, 4, 5}), Ts({2}), false, "uplink 2 falls on downlink 5"},
      {8, Ts({2, 3, 4, 5}), Ts({3}), false, "Ttb 1: nothing free before uplink 3"},
      {8, Ts({2, 3, 4, 5}), Ts({5}), false, "Tra 2: one free before the next frame's downlink 2"},
      {4, Ts({2, 3, 4}), Ts({3}), true, "class 4: Tra 3 after uplink 3"},
      {4, Ts({2, 3, 4}), Ts({4}), false, "class 4: two free after uplink 4, Tra 3"},
      {12, Ts({2, 3}), Ts({2, 3}), true, "2 + 2 with their USFs read"},
      {12, Ts({2, 3, 4}), Ts({2, 3, 4}), false, "Sum 5"},
      {10, Ts({2, 3, 4, 5}), Ts({4, 5}), false, "Sum 5 with four received"},
      {12, Ts({2, 3, 4, 5}), 0, true, "receptions only"},
      {12, Ts({1, 2, 3, 4, 5}), 0, false, "Rx 4"},
  };
  for (const Case& c : cases) EXPECT_EQ(NetPacket::multislot_fits(c.cls, c.rx, c.tx), c.fits) << c.why;
}

TEST(NetPacketMultislot, TbfsTakeTheMostTimeslotsTheClassAllows) {
  const std::uint8_t four = Ts({2, 3, 4, 5});
  struct Down {
    std::uint8_t cls, pdch, want, poll;
  };
  for (const Down& d : {Down{1, four, Ts({2}), 2}, Down{8, four, four, 4}, Down{12, four, four, 4},
                        Down{4, four, Ts({2, 3, 4}), 3}, Down{8, Ts({2}), Ts({2}), 2}}) {
    std::uint8_t poll = 0xFF;
    EXPECT_EQ(NetPacket::downlink_timeslots(d.cls, d.pdch, 2, &poll), d.want) << int(d.cls);
    EXPECT_EQ(poll, d.poll) << int(d.cls);
  }
  struct Up {
    std::uint8_t cls, dl, want;
  };
  for (const Up& u : {Up{1, 0, Ts({2})}, Up{8, 0, Ts({2})}, Up{12, 0, Ts({2, 3})}, Up{10, 0, Ts({2, 3})},
                      Up{12, four, Ts({4})}, Up{1, Ts({2}), Ts({2})}})
    EXPECT_EQ(NetPacket::uplink_timeslots(u.cls, four, 2, u.dl), u.want) << int(u.cls) << " beside " << int(u.dl);
}

// Concurrent TBFs: the handset receives on the downlink TBF's timeslots and reads the USF on the
// uplink TBF's, and sends on the uplink's (the downlink's poll answers among them). Class 12 (Rx 4,
// Tx 4, Sum 5, Ttb 1, Tra 2) beside an uplink on timeslot 2 or on 2 and 3: a downlink on 4 or 5 too
// would leave no free timeslot between the last reception and the transmission on 2 (three
// timeslots later). Beside a downlink on 2 to 5 polled on 4: the uplink on 4 alone (Sum 5).
TEST(NetPacketMultislot, ConcurrentTbfsShareWhatTheClassAllows) {
  const std::uint8_t four = Ts({2, 3, 4, 5});
  struct Down {
    std::uint8_t cls, ul, want, poll;
  };
  for (const Down& d : {Down{12, Ts({2}), Ts({2, 3}), 2}, Down{12, Ts({2, 3}), Ts({2, 3}), 2},
                        Down{8, Ts({2}), Ts({2, 3}), 2}, Down{1, Ts({2}), Ts({2}), 2}}) {
    std::uint8_t poll = 0xFF;
    EXPECT_EQ(NetPacket::downlink_beside_uplink(d.cls, four, 2, d.ul, &poll), d.want)
        << int(d.cls) << " beside " << int(d.ul);
    EXPECT_EQ(poll, d.poll) << int(d.cls);
  }
  struct Up {
    std::uint8_t cls, dl, poll, want;
  };
  for (const Up& u : {Up{12, four, 4, Ts({4})}, Up{8, four, 4, Ts({4})}, Up{12, Ts({2, 3}), 2, Ts({2, 3})},
                      Up{1, Ts({2}), 2, Ts({2})}})
    EXPECT_EQ(NetPacket::uplink_beside_downlink(u.cls, four, u.dl, u.poll), u.want)
        << int(u.cls) << " beside " << int(u.dl);
}

// The assignments name every timeslot: TIMESLOT_ALLOCATION with timeslot 0 in its first bit,
// GAMMA on each; USF and GAMMA on each of the uplink's.
TEST(NetPacketMessages, MultislotAssignmentsNameEveryTimeslot) {
  if (!tshark::present()) return;
  NetPacket::Uplink ul;
  ul.tfi = 11;
  ul.usf = 4;
  ul.gamma = 12;
  NetPacket::Downlink dl;
  dl.tfi = 6;
  const auto pda = tshark::dissect(
      v(NetPacket::packet_downlink_assignment(gprs_cell(), kTlli, ul, dl, 7, Ts({1, 2, 3}), true)), "gsm_rlcmac_dl");
  EXPECT_EQ(pda.find("Malformed"), std::string::npos) << pda;
  EXPECT_EQ(values(pda, "TIMESLOT_ALLOCATION"), (std::vector<std::uint64_t>{0x70})) << pda;
  EXPECT_EQ(values(pda, "GAMMA"), (std::vector<std::uint64_t>{12, 12, 12})) << pda;
  EXPECT_EQ(values(pda, "S/P"), (std::vector<std::uint64_t>{1})) << pda;
  const auto pua =
      tshark::dissect(v(NetPacket::packet_uplink_assignment(gprs_cell(), kTlli, ul, Ts({2, 3}))), "gsm_rlcmac_dl");
  EXPECT_EQ(pua.find("Malformed"), std::string::npos) << pua;
  EXPECT_EQ(values(pua, "USF"), (std::vector<std::uint64_t>{7, 4, 4})) << pua;  // the header's, then TN 2's and 3's
  EXPECT_EQ(values(pua, "GAMMA"), (std::vector<std::uint64_t>{12, 12})) << pua;
}

}  // namespace

// A cell with PDCHs on timeslots 2 (the PACCH) to 5 and a handset of a multislot class.
class NetPacketMultislotFlow : public NetPacketFlow {
 protected:
  void SetUp() override {
    NetCell::Cell c = gprs_cell();
    c.gprs.pdch_more = Ts({3, 4, 5});
    ASSERT_TRUE(net_.add(c));
    pkt_ = std::make_unique<NetPacket>(air_, net_, kArfcn);
  }
  void multislot_class(std::uint8_t cls) {
    NetPacket::Radio r;
    r.multislot_class = cls;
    ASSERT_TRUE(pkt_->set_radio(r));
  }
  // The blocks of every PDCH, period by period, from `from` (exclusive) to `to` (inclusive).
  struct Seen {
    std::uint32_t fn;
    std::uint8_t ts;
    NetPacket::Block b;
  };
  std::vector<Seen> all(std::uint32_t from, std::uint32_t to) {
    std::vector<Seen> out;
    for (std::uint32_t f = from + 1; f <= to; ++f)
      if (NetPacket::pdch_block_start(f))
        for (std::uint8_t ts = 2; ts <= 5; ++ts)
          if (auto b = down(ts, f)) out.push_back({f, ts, *b});
    return out;
  }
  // Class 8: an uplink TBF of one block, then an acknowledged downlink of TFI 6 in `blocks` CS-1
  // blocks polled every `poll_every`, waiting for its end; the uplink's final acknowledgement
  // answered. Returns the frame of the uplink's block (1040).
  std::uint32_t class8_downlink_after_uplink(std::size_t blocks, unsigned poll_every) {
    multislot_class(8);
    NetPacket::Uplink ul;
    ul.tfi = 3;
    ul.usf = 2;
    EXPECT_TRUE(pkt_->assign_uplink_on_access(ul));
    NetPacket::Downlink dl;
    dl.tfi = 6;
    dl.payload.assign(blocks * 20, 0x5A);
    dl.gap_blocks = 2;
    dl.acknowledged = true;
    dl.poll_every = poll_every;
    EXPECT_TRUE(pkt_->downlink_after_uplink(dl));
    air_.transmit(kArfcn, 0, 1000, AirChannel::kRach, {0x78});
    const std::uint32_t f = 1040;
    send_data(f, 3, 0, 0, true);
    (void)all(f, f + 26);
    EXPECT_EQ(pkt_->state(), NetPacket::State::kFinalAck);
    send_control_ack(pkt_->poll_fn());
    return f;
  }
  // PACKET DOWNLINK ACK/NACK of TFI 6 acknowledging every block below `ssn`.
  void send_pdan(std::uint32_t fn, std::uint8_t ts, std::uint8_t ssn, bool final, bool uplink = false) {
    std::vector<std::uint8_t> b(23, 0x2B);
    b[0] = 0x40;
    b[1] = 0x02 << 2 | 6 >> 3;
    b[2] = static_cast<std::uint8_t>((6 & 7) << 5 | (final ? 0x10 : 0) | ssn >> 3);
    b[3] = static_cast<std::uint8_t>((ssn & 7) << 5 | 0x1F);  // the bitmap's first 5 bits set
    for (unsigned i = 4; i <= 10; ++i) b[i] = 0xFF;
    b[11] = uplink ? 0xF0 : 0xE0;  // its last 3 bits; the channel request description or none
    air_.transmit(kArfcn, ts, fn, AirChannel::kPdch, b);
  }
};

// Class 12 after a two-phase access: the PACKET UPLINK ASSIGNMENT gives timeslots 2 and 3 (the
// USF read on both, then both sent on: Sum 5 leaves no third), the USF goes on those two only,
// and data blocks come on either.
TEST_F(NetPacketMultislotFlow, UplinkTbfCarriesItsUsfOnEachOfItsTimeslots) {
  multislot_class(12);
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  air_.transmit(kArfcn, 0, 51 * 10 + 20, AirChannel::kRach, {0x72});
  std::vector<std::uint8_t> prr(23, 0x2B);  // PACKET RESOURCE REQUEST with the TLLI
  prr[0] = 0x40;
  prr[1] = static_cast<std::uint8_t>(0x05 << 2 | 1);
  prr[2] = static_cast<std::uint8_t>(1 << 5 | kTlli >> 27);
  prr[3] = kTlli >> 19 & 0xFF;
  prr[4] = kTlli >> 11 & 0xFF;
  prr[5] = kTlli >> 3 & 0xFF;
  prr[6] = static_cast<std::uint8_t>((kTlli & 7) << 5);
  std::uint32_t f = 51 * 12;
  while (!NetPacket::pdch_block_start(f)) ++f;
  air_.transmit(kArfcn, kTn, f, AirChannel::kPdch, prr);
  const auto after = all(f, f + 52);
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.front().ts, kTn);
  EXPECT_EQ(after.front().b[1] >> 2, 0x0A);  // PACKET UPLINK ASSIGNMENT
  EXPECT_EQ(pkt_->uplink_timeslots_now(), Ts({2, 3}));
  for (std::size_t i = 1; i < after.size(); ++i)
    EXPECT_EQ(after[i].b[0] & 7, after[i].ts <= 3 ? 2 : 7) << after[i].fn << " ts " << int(after[i].ts);
  std::vector<std::uint8_t> d(23, 0x2B);  // BSN 0 on TS 3, BSN 1 (CV 0) on TS 2
  d[1] = 3 << 1;
  d[2] = 0 << 1 | 1;
  d[0] = 1 << 2;
  air_.transmit(kArfcn, 3, f + 60, AirChannel::kPdch, d);
  d[0] = 0;
  d[2] = 1 << 1 | 1;
  air_.transmit(kArfcn, 2, f + 60, AirChannel::kPdch, d);
  ASSERT_EQ(pkt_->data_up().size(), 2u);
  EXPECT_EQ(pkt_->data_up()[0].ts, 3);
  EXPECT_EQ(pkt_->data_up()[1].ts, 2);
}

// Class 8 after an uplink TBF: the PACKET DOWNLINK ASSIGNMENT gives timeslots 2 to 5; the data
// blocks go on all four, those with a poll only on timeslot 4 (the one uplink timeslot the
// handset can send on between its receptions), and every BSN comes once.
TEST_F(NetPacketMultislotFlow, DownlinkTbfGoesOnFourTimeslotsAndPollsOnTheOneAnswerable) {
  const std::uint32_t f = class8_downlink_after_uplink(40, 8);
  // From the end of what the uplink TBF's periods showed on, each poll answered as it comes.
  std::vector<bool> got(40, false);
  std::array<unsigned, 8> per_ts{};
  unsigned polls = 0;
  bool assigned = false;
  for (std::uint32_t g = f + 27; g < f + 27 + 52 * 3; ++g)
    for (const Seen& s : all(g - 1, g)) {
      if (!assigned) {
        ASSERT_EQ(s.b[1] >> 2, 0x02) << "the PACKET DOWNLINK ASSIGNMENT comes first";
        assigned = true;
        EXPECT_EQ(pkt_->downlink_timeslots_now(), Ts({2, 3, 4, 5}));
      }
      if ((s.b[0] >> 6) != 0 || ((s.b[1] >> 1) & 0x1F) != 6) continue;
      const unsigned bsn = s.b[2] >> 1;
      ASSERT_LT(bsn, 40u);
      EXPECT_FALSE(got[bsn]) << "BSN " << bsn << " twice";
      got[bsn] = true;
      ++per_ts[s.ts];
      if (s.b[0] & 0x08) {
        ++polls;
        EXPECT_EQ(s.ts, 4) << "a poll on timeslot " << int(s.ts);
        send_pdan(s.fn + 13, 4, static_cast<std::uint8_t>(bsn + 1), bsn == 39, bsn == 39);
      }
    }
  EXPECT_EQ(std::count(got.begin(), got.end(), true), 40);
  for (unsigned ts = 2; ts <= 5; ++ts) EXPECT_GE(per_ts[ts], 8u) << ts;
  EXPECT_GE(polls, 5u);  // every 8 blocks and the final one
  // The final answer asked for an uplink TBF: while T3192 keeps the handset on timeslots 2 to 5,
  // the uplink takes timeslot 4 alone (Sum 5, and the one it can send on between them).
  EXPECT_EQ(pkt_->uplinks_assigned_on_pacch(), 1u);
  EXPECT_EQ(pkt_->uplink_timeslots_now(), Ts({4}));
}

// Class 8, an acknowledged downlink on timeslots 2 to 5 whose poll falls due on a block of another
// timeslot than 4 (the one the handset answers on), at every place in the period: that block goes
// where it is without the poll, the next block on timeslot 4 asks for the answer instead. No
// period carries a dummy block before the last block is built (the final one alone waits for
// timeslot 4), every poll is on timeslot 4, every BSN comes once, and the polls keep their rate.
class NetPacketPollPlace : public NetPacketMultislotFlow, public ::testing::WithParamInterface<unsigned> {};

TEST_P(NetPacketPollPlace, APollDueBesideTheAnswerTimeslotMovesThereWithoutIdlingThePeriod) {
  const unsigned poll_every = GetParam();
  const std::uint32_t f = class8_downlink_after_uplink(48, poll_every);
  std::vector<bool> got(48, false);
  unsigned polls = 0, idle = 0;
  bool first = false, last_built = false;
  for (std::uint32_t g = f + 27; g < f + 27 + 52 * 4; ++g)
    for (const Seen& s : all(g - 1, g)) {
      const bool data = (s.b[0] >> 6) == 0 && ((s.b[1] >> 1) & 0x1F) == 6;
      if (!data) {
        if (first && !last_built) ++idle;
        continue;
      }
      first = true;
      const unsigned bsn = s.b[2] >> 1;
      ASSERT_LT(bsn, 48u);
      EXPECT_FALSE(got[bsn]) << "BSN " << bsn << " twice";
      got[bsn] = true;
      if (bsn >= 46) last_built = true;  // the final block may wait for timeslot 4 alone
      if (s.b[0] & 0x08) {
        ++polls;
        EXPECT_EQ(s.ts, 4) << "a poll on timeslot " << int(s.ts);
        send_pdan(s.fn + 13, 4, static_cast<std::uint8_t>(bsn + 1), bsn == 47);
      }
    }
  EXPECT_EQ(std::count(got.begin(), got.end(), true), 48);
  EXPECT_EQ(idle, 0u) << "dummy blocks while blocks were left to build";
  EXPECT_GE(polls, 48 / poll_every);
  EXPECT_FALSE(pkt_->downlink_pending());
}

INSTANTIATE_TEST_SUITE_P(EveryPlaceInThePeriod, NetPacketPollPlace, ::testing::Values(5u, 6u, 7u, 8u));

// A downlink TBF assigned on the CCCH has one timeslot; a polled PACKET DOWNLINK ASSIGNMENT on
// the PACCH widens it, and from its control acknowledgement on the blocks go on all four.
TEST_F(NetPacketMultislotFlow, CcchDownlinkIsWidenedOnThePacchOnceAcknowledged) {
  multislot_class(8);
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  pkt_->set_downlink_on_ccch(true);
  ASSERT_TRUE(pkt_->set_listening({0, 100000}));  // every CCCH block
  air_.transmit(kArfcn, 0, 1000, AirChannel::kRach, {0x78});
  std::uint32_t f = 1040;
  send_data(f, 3, 0, 0, true);
  (void)all(f, f + 26);
  send_control_ack(pkt_->poll_fn());
  ASSERT_EQ(pkt_->state(), NetPacket::State::kIdle);
  NetPacket::Downlink dl;
  dl.tfi = 6;
  dl.payload.assign(60 * 20, 0x33);
  dl.acknowledged = true;
  ASSERT_TRUE(pkt_->downlink_after_uplink(dl));
  f = pkt_->poll_fn();
  for (std::uint32_t g = f; g < f + 102 && pkt_->ccch_assignments().empty(); ++g)
    if (NetCell::ccch_block(gprs_cell(), g)) (void)down(0, g);
  ASSERT_EQ(pkt_->ccch_assignments().size(), 1u);
  const std::uint32_t start = pkt_->ccch_assignments()[0].start_fn;
  EXPECT_EQ(pkt_->downlink_timeslots_now(), Ts({2}));
  // Before the answer only timeslot 2 carries data; the widening assignment goes on it, polled.
  std::optional<Seen> pda;
  for (std::uint32_t g = start; g < start + 26 && !pda; ++g)
    for (const Seen& s : all(g - 1, g)) {
      if ((s.b[0] >> 6) == 0 && ((s.b[1] >> 1) & 0x1F) == 6) {
        EXPECT_EQ(s.ts, kTn);
      }
      if (!pda && (s.b[0] >> 6) == 1 && (s.b[1] >> 2) == 0x02) pda = s;
    }
  ASSERT_TRUE(pda);
  EXPECT_EQ(pda->ts, kTn);
  EXPECT_EQ(pda->b[0] & 0x08, 0x08);
  if (tshark::present()) {
    const auto t = tshark::dissect(v(pda->b), "gsm_rlcmac_dl");
    EXPECT_EQ(values(t, "TIMESLOT_ALLOCATION"), (std::vector<std::uint64_t>{0x3C})) << t;
  }
  send_control_ack(pda->fn + 13);
  EXPECT_EQ(pkt_->downlink_timeslots_now(), Ts({2, 3, 4, 5}));
  std::array<unsigned, 8> per_ts{};
  for (const Seen& s : all(pda->fn + 13, pda->fn + 13 + 52))
    if ((s.b[0] >> 6) == 0 && ((s.b[1] >> 1) & 0x1F) == 6) ++per_ts[s.ts];
  for (unsigned ts = 2; ts <= 5; ++ts) EXPECT_GE(per_ts[ts], 10u) << ts;
}

// N3101 (04.60 9.3.2.4.2, 13): the USF goes but no data block comes back for N3101_MAX periods
// in a row once the TBF began: the network gives the uplink TBF up and, T3169 run, takes the
// handset as idle; a downlink waiting for the end of the uplink TBF (one TBF at a time) is then
// assigned on the CCCH. While blocks keep coming, nothing is given up.
TEST_F(NetPacketFlow, SilentUplinkTbfIsGivenUpAfterN3101) {
  one_tbf_at_a_time();
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ul.n3101_max = 10;
  ul.t3169_frames = 100;
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  pkt_->set_downlink_on_ccch(true);
  air_.transmit(kArfcn, 0, 1000, AirChannel::kRach, {0x78});
  std::uint32_t f = 1040;
  std::uint8_t bsn = 0;
  for (unsigned period = 0; period < 30; ++period) {  // a block in every period: kept going
    while (!NetPacket::pdch_block_start(f)) ++f;
    (void)down(kTn, f);
    send_data(f, 3, bsn, 15, bsn < 2);
    bsn = static_cast<std::uint8_t>((bsn + 1) % 128);
    ++f;
  }
  EXPECT_EQ(pkt_->uplink_tbfs_given_up(), 0u);
  EXPECT_EQ(pkt_->state(), NetPacket::State::kUplink);
  NetPacket::Downlink dl;
  dl.tfi = 6;
  dl.payload.assign(30, 0x5A);
  ASSERT_TRUE(pkt_->downlink_after_uplink(dl));
  // Then silence: the USF still goes; the TBF is given up after ten silent periods.
  unsigned silent = 0;
  for (; silent < 40 && pkt_->uplink_tbfs_given_up() == 0; ++silent) {
    while (!NetPacket::pdch_block_start(f)) ++f;
    const auto b = down(kTn, f);
    ASSERT_TRUE(b);
    EXPECT_EQ((*b)[0] & 7, 2) << "the USF while the TBF runs";
    ++f;
  }
  EXPECT_EQ(pkt_->uplink_tbfs_given_up(), 1u);
  EXPECT_GE(silent, 10u);
  EXPECT_LE(silent, 12u);
  EXPECT_EQ(pkt_->state(), NetPacket::State::kIdle);
  for (unsigned k = 0; k < 8; ++k) {  // no USF any more
    while (!NetPacket::pdch_block_start(f)) ++f;
    const auto b = down(kTn, f);
    if (b) {
      EXPECT_EQ((*b)[0] & 7, 7);
    }
    ++f;
  }
  // Once T3169 ran, the waiting downlink is assigned on the CCCH.
  ASSERT_TRUE(pkt_->set_listening({0, 100000}));
  for (std::uint32_t g = f; g < f + 300 && pkt_->ccch_assignments().empty(); ++g)
    if (NetCell::ccch_block(gprs_cell(), g)) (void)down(0, g);
  EXPECT_EQ(pkt_->ccch_assignments().size(), 1u);
}

// ---- Concurrent TBFs ---------------------------------------------------------------------------------

class NetPacketConcurrentFlow : public NetPacketMultislotFlow {
 protected:
  // Concurrent TBFs are the PCU's default: only the class is given.
  void concurrent() { multislot_class(12); }
  // An uplink CS-1 data block of TFI 3 on timeslot `ts`.
  void send_data_on(std::uint32_t fn, std::uint8_t ts, std::uint8_t bsn, std::uint8_t cv) {
    std::vector<std::uint8_t> b(23, 0x2B);
    b[0] = static_cast<std::uint8_t>(cv << 2);
    b[1] = 3 << 1;
    b[2] = static_cast<std::uint8_t>(bsn << 1 | 1);
    air_.transmit(kArfcn, ts, fn, AirChannel::kPdch, b);
  }
  // An uplink TBF of TFI 3 and USF 2 by a one-phase access, its first block (CV `cv`) at frame
  // 1040 and the periods up to `until` frames later read; returns 1040.
  std::uint32_t open_uplink(std::uint8_t cv, std::uint32_t until) {
    concurrent();
    NetPacket::Uplink ul;
    ul.tfi = 3;
    ul.usf = 2;
    ul.ack_every = 64;
    EXPECT_TRUE(pkt_->assign_uplink_on_access(ul));
    air_.transmit(kArfcn, 0, 1000, AirChannel::kRach, {0x78});
    const std::uint32_t f = 1040;
    send_data(f, 3, 0, cv, true);
    (void)all(f, f + until);
    return f;
  }
  // An acknowledged downlink of TFI 6 in `blocks` CS-1 blocks, polled every `poll_every`.
  static NetPacket::Downlink acknowledged_downlink(std::size_t blocks, unsigned poll_every) {
    NetPacket::Downlink dl;
    dl.tfi = 6;
    dl.payload.assign(blocks * 20, 0x5A);
    dl.gap_blocks = 2;
    dl.acknowledged = true;
    dl.poll_every = poll_every;
    return dl;
  }
  static bool is_dl_data(const NetPacket::Block& b) { return (b[0] >> 6) == 0 && ((b[1] >> 1) & 0x1F) == 6; }
  static bool is_control(const NetPacket::Block& b, std::uint8_t type) {
    return (b[0] >> 6) == 1 && (b[1] >> 2) == type;
  }
};

// A downlink given while the uplink TBF runs (44.060 8.1.2.5): the PACKET DOWNLINK ASSIGNMENT goes
// on the uplink TBF's PACCH at once, with the uplink's USF, on the timeslots class 12 leaves beside
// the uplink's (tshark reads them); the downlink's blocks then go beside the USF, the uplink's data
// blocks are still taken, the downlink ends with its final PACKET DOWNLINK ACK/NACK and the uplink
// TBF runs on to its own end.
TEST_F(NetPacketConcurrentFlow, DownlinkIsAssignedOnTheRunningUplinkTbfsPacch) {
  concurrent();
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ul.ack_every = 64;
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  air_.transmit(kArfcn, 0, 1000, AirChannel::kRach, {0x78});  // one-phase: the uplink on timeslot 2
  std::uint32_t f = 1040;
  send_data(f, 3, 0, 15, true);
  (void)all(f, f + 4);
  ASSERT_EQ(pkt_->state(), NetPacket::State::kUplink);
  NetPacket::Downlink dl;
  dl.tfi = 6;
  dl.payload.assign(12 * 20, 0x5A);  // 12 CS-1 blocks
  dl.gap_blocks = 2;
  dl.acknowledged = true;
  dl.poll_every = 4;
  ASSERT_TRUE(pkt_->downlink_after_uplink(dl));
  std::optional<Seen> pda;
  std::vector<bool> got(12, false);
  std::vector<std::uint32_t> answers;  // the uplink blocks the polled answers go in
  std::uint8_t bsn_up = 1;
  for (std::uint32_t g = f + 5; g < f + 5 + 52 * 3 && pkt_->downlink_pending(); ++g)
    for (const Seen& s : all(g - 1, g)) {
      if (!pda) {
        ASSERT_TRUE(is_control(s.b, 0x02)) << "the PACKET DOWNLINK ASSIGNMENT comes first";
        EXPECT_EQ(s.ts, kTn);
        EXPECT_EQ(s.b[0] & 7, 2) << "the uplink's USF";
        pda = s;
        EXPECT_EQ(pkt_->state(), NetPacket::State::kUplink);
        EXPECT_TRUE(pkt_->downlink_beside());
        EXPECT_EQ(pkt_->downlink_timeslots_now(), Ts({2, 3}));
        continue;
      }
      if (s.ts == kTn) {
        // The uplink's USF, but for the uplink block a polled answer goes in (44.060 10.4.5).
        std::uint32_t next = s.fn + 1;
        while (!NetPacket::pdch_block_start(next)) ++next;
        const bool answer_next = std::find(answers.begin(), answers.end(), next) != answers.end();
        EXPECT_EQ(s.b[0] & 7, answer_next ? 7 : 2) << "the USF beside the downlink at " << s.fn;
      }
      if (!is_dl_data(s.b)) continue;
      const unsigned bsn = s.b[2] >> 1;
      ASSERT_LT(bsn, 12u);
      EXPECT_FALSE(got[bsn]) << "BSN " << bsn << " twice";
      got[bsn] = true;
      if (s.b[0] & 0x08) {
        EXPECT_EQ(s.ts, kTn);
        answers.push_back(s.fn + 13);
        send_pdan(s.fn + 13, kTn, static_cast<std::uint8_t>(bsn + 1), bsn == 11);
      } else if (s.ts == kTn && bsn_up < 10) {
        send_data(s.fn + 13, 3, bsn_up++, 15, false);  // the uplink goes on in the blocks not polled
      }
    }
  ASSERT_TRUE(pda);
  EXPECT_EQ(std::count(got.begin(), got.end(), true), 12);
  EXPECT_FALSE(pkt_->downlink_pending());
  EXPECT_FALSE(pkt_->downlink_beside());
  EXPECT_EQ(pkt_->downlinks_beside_uplink(), 1u);
  EXPECT_EQ(pkt_->state(), NetPacket::State::kUplink);
  EXPECT_GE(pkt_->data_up().size(), 4u);
  // The uplink TBF ends as alone: CV 0, the final acknowledgement, the control acknowledgement.
  f = pkt_->data_up().back().fn + 52;
  while (!NetPacket::pdch_block_start(f)) ++f;
  send_data(f, 3, bsn_up, 0, false);
  (void)all(f, f + 13);
  ASSERT_EQ(pkt_->state(), NetPacket::State::kFinalAck);
  send_control_ack(pkt_->poll_fn());
  EXPECT_EQ(pkt_->state(), NetPacket::State::kDone);
  if (tshark::present()) {
    const auto t = tshark::dissect(v(pda->b), "gsm_rlcmac_dl");
    EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
    EXPECT_EQ(values(t, "TIMESLOT_ALLOCATION"), (std::vector<std::uint64_t>{0x30})) << t;
    EXPECT_EQ(values(t, "DL TFI"), (std::vector<std::uint64_t>{6})) << t;
    EXPECT_EQ(values(t, "USF"), (std::vector<std::uint64_t>{2})) << t;
    EXPECT_EQ(values(t, "GAMMA"), (std::vector<std::uint64_t>{10, 10})) << t;
  }
}

// An uplink asked for on a running downlink TBF (44.060 8.1.1.1.3): the PACKET UPLINK ASSIGNMENT
// in the next block, on the one timeslot class 12 leaves beside the downlink's four (tshark reads
// it); the downlink's blocks are not held, every BSN comes once, and the uplink TBF's data and
// final acknowledgement run while the downlink goes on.
TEST_F(NetPacketConcurrentFlow, UplinkAskedForOnADownlinkRunsBesideIt) {
  concurrent();
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  air_.transmit(kArfcn, 0, 1000, AirChannel::kRach, {0x78});
  std::uint32_t f = 1040;
  send_data(f, 3, 0, 0, true);
  (void)all(f, f + 13);
  ASSERT_EQ(pkt_->state(), NetPacket::State::kFinalAck);
  NetPacket::Downlink dl;
  dl.tfi = 6;
  dl.payload.assign(60 * 20, 0x5A);  // 60 CS-1 blocks
  dl.gap_blocks = 2;
  dl.acknowledged = true;
  dl.poll_every = 8;
  ASSERT_TRUE(pkt_->downlink_after_uplink(dl));  // waits for the uplink TBF's end
  send_control_ack(pkt_->poll_fn());
  std::vector<bool> got(60, false);
  std::optional<Seen> pua;
  bool asked = false, up_sent = false;
  unsigned dl_after_pua = 0;
  for (std::uint32_t g = f + 14; g < f + 14 + 52 * 6 && pkt_->downlink_pending(); ++g)
    for (const Seen& s : all(g - 1, g)) {
      if (is_control(s.b, 0x0A)) {
        ASSERT_FALSE(pua) << "one uplink assignment";
        pua = s;
        EXPECT_EQ(s.ts, kTn);
        EXPECT_EQ(pkt_->state(), NetPacket::State::kUplink);
        EXPECT_TRUE(pkt_->downlink_beside());
        EXPECT_EQ(pkt_->uplink_timeslots_now(), Ts({4}));
        EXPECT_EQ(pkt_->uplinks_beside_downlink(), 1u);
        continue;
      }
      if (pua && !up_sent && s.ts == 4) {
        EXPECT_EQ(s.b[0] & 7, 2) << "the USF on timeslot 4 at " << s.fn;
      }
      if (pua && !up_sent && s.ts == 4 && !(s.b[0] & 0x08)) {
        send_data_on(s.fn + 13, 4, 0, 0);  // the uplink's one block, its last
        up_sent = true;
      }
      if (is_control(s.b, 0x09) && (s.b[0] & 0x08)) send_control_ack(s.fn + 13);  // its final acknowledgement
      if (!is_dl_data(s.b)) continue;
      const unsigned bsn = s.b[2] >> 1;
      ASSERT_LT(bsn, 60u);
      EXPECT_FALSE(got[bsn]) << "BSN " << bsn << " twice";
      got[bsn] = true;
      if (pua) ++dl_after_pua;
      if (s.b[0] & 0x08) {
        EXPECT_EQ(s.ts, 4);
        // The first answer asks for the uplink TBF (its channel request description).
        send_pdan(s.fn + 13, 4, static_cast<std::uint8_t>(bsn + 1), bsn == 59, !asked);
        asked = true;
      }
    }
  ASSERT_TRUE(pua);
  EXPECT_EQ(std::count(got.begin(), got.end(), true), 60);
  EXPECT_GE(dl_after_pua, 30u) << "the downlink went on beside the uplink";
  EXPECT_EQ(pkt_->uplinks_assigned_on_pacch(), 1u);
  ASSERT_EQ(pkt_->data_up().size(), 2u);
  EXPECT_EQ(pkt_->data_up()[1].ts, 4);
  EXPECT_EQ(pkt_->data_up()[1].tbf, 2u);
  EXPECT_FALSE(pkt_->downlink_pending());
  EXPECT_EQ(pkt_->state(), NetPacket::State::kDone);
  if (tshark::present()) {
    const auto t = tshark::dissect(v(pua->b), "gsm_rlcmac_dl");
    EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
    EXPECT_EQ(values(t, "USF"), (std::vector<std::uint64_t>{7, 2})) << t;  // the header's, then TN 4's
    EXPECT_EQ(values(t, "UL TFI"), (std::vector<std::uint64_t>{3})) << t;
  }
}

// The uplink TBF beside a downlink on timeslot 4, the downlink's poll answers on timeslot 4 too:
// the block whose USF would grant the uplink block a polled answer goes in carries USF 7 (unused;
// 44.060 10.4.5: the handset sends the answer there), every other block on timeslot 4 the
// uplink's USF 2; the handset's data in each granted block and its answers keep both TBFs going,
// and the periods of the answers count for no N3101.
TEST_F(NetPacketConcurrentFlow, NoUsfGrantsTheBlockOfAPolledAnswer) {
  concurrent();
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ul.ack_every = 64;
  ul.n3101_max = 2;  // two periods without data while the USF went would end the uplink TBF
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  air_.transmit(kArfcn, 0, 1000, AirChannel::kRach, {0x78});
  std::uint32_t f = 1040;
  send_data(f, 3, 0, 0, true);
  (void)all(f, f + 13);
  ASSERT_EQ(pkt_->state(), NetPacket::State::kFinalAck);
  ASSERT_TRUE(pkt_->downlink_after_uplink(acknowledged_downlink(60, 8)));
  send_control_ack(pkt_->poll_fn());
  std::vector<std::uint32_t> answers;  // the uplink blocks polled answers go in
  bool asked = false, pua = false;
  std::uint8_t bsn_up = 0;
  unsigned granted = 0, reserved = 0;
  std::vector<std::pair<std::uint32_t, std::function<void()>>> due;  // the handset's blocks, sent in their frame
  for (std::uint32_t g = f + 14; g < f + 14 + 52 * 6 && pkt_->downlink_pending(); ++g) {
    for (auto it = due.begin(); it != due.end();)
      if (it->first == g) {
        it->second();
        it = due.erase(it);
      } else {
        ++it;
      }
    for (const Seen& s : all(g - 1, g)) {
      if (is_control(s.b, 0x0A)) pua = true;
      if (s.ts != 4) continue;
      std::uint32_t next = s.fn + 1;
      while (!NetPacket::pdch_block_start(next)) ++next;
      const bool answer_next = std::find(answers.begin(), answers.end(), next) != answers.end();
      if (pua && pkt_->state() == NetPacket::State::kUplink) {
        EXPECT_EQ(s.b[0] & 7, answer_next ? 7 : 2) << "the USF at " << s.fn;
        if (answer_next) {
          ++reserved;
        } else if ((s.b[0] & 7) == 2) {
          ++granted;
          const std::uint8_t b = bsn_up;  // the uplink goes on in every block granted
          due.emplace_back(next, [this, next, b] { send_data_on(next, 4, b, 15); });
          bsn_up = static_cast<std::uint8_t>((bsn_up + 1) % 128);
        }
      }
      if (is_dl_data(s.b) && (s.b[0] & 0x08)) {
        const std::uint32_t at = s.fn + 13;
        answers.push_back(at);
        const auto ssn = static_cast<std::uint8_t>((s.b[2] >> 1) + 1);
        const bool final = ssn == 60, ask = !asked;
        due.emplace_back(at, [this, at, ssn, final, ask] { send_pdan(at, 4, ssn, final, ask); });
        asked = true;
      }
    }
  }
  ASSERT_TRUE(pua);
  EXPECT_GE(reserved, 3u);
  EXPECT_GE(granted, 6u);
  EXPECT_FALSE(pkt_->downlink_pending()) << "every poll answered: the downlink ended";
  EXPECT_EQ(pkt_->uplink_tbfs_given_up(), 0u);
  EXPECT_EQ(pkt_->state(), NetPacket::State::kUplink);
}

// An idle acknowledged downlink TBF kept open (`pcu dl-idle`) beside a running uplink TBF: once
// its blocks are all acknowledged it sends its newest block again as filler but asks for no
// answer, which would take an uplink block from the uplink TBF on the answer timeslot: nothing
// is left to acknowledge, the handset has its uplink, and that uplink's data show it is there.
// Once the uplink TBF has ended the idle TBF asks again, every `poll_every` blocks.
TEST_F(NetPacketConcurrentFlow, AnIdleDownlinkBesideARunningUplinkAsksForNoAnswer) {
  NetPacket::Radio r;
  r.dl_idle_ms = 5000;  // open for the whole test
  ASSERT_TRUE(pkt_->set_radio(r));
  const std::uint32_t f = open_uplink(15, 4);
  ASSERT_EQ(pkt_->state(), NetPacket::State::kUplink);
  NetPacket::Downlink dl = acknowledged_downlink(2, 4);
  dl.payload.resize(30);  // two CS-1 blocks, the second ending the frame with its length indicator
  ASSERT_TRUE(pkt_->downlink_after_uplink(dl));
  std::array<bool, 128> seen{};
  unsigned new_blocks = 0, again_beside = 0, again_beside_polled = 0, again_alone = 0, again_alone_polled = 0;
  std::uint8_t bsn_up = 1;
  bool uplink_ending = false, uplink_ended = false;
  std::optional<std::uint32_t> all_acked_fn;
  std::uint32_t g = f + 5;
  for (const std::uint32_t end = g + 52 * 12; g < end; ++g)
    for (const Seen& s : all(g - 1, g)) {
      // The uplink goes on in every block its USF grants, until its last block once the downlink idled.
      if (!uplink_ending && (s.b[0] & 7) == 2 && s.ts == kTn) {
        const bool last = again_beside >= 40;
        send_data_on(s.fn + 4, kTn, bsn_up++, last ? 0 : 15);
        uplink_ending = last;
      }
      if (is_control(s.b, 0x09) && (s.b[0] & 0x08)) {  // the final PACKET UPLINK ACK/NACK, polled
        send_control_ack(s.fn + 13);
        uplink_ended = true;
      }
      if (!is_dl_data(s.b)) continue;
      const unsigned bsn = s.b[2] >> 1;
      const bool polled = (s.b[0] & 0x08) != 0;
      const bool fresh = !seen[bsn];
      seen[bsn] = true;
      new_blocks += fresh ? 1 : 0;
      if (polled) {
        send_pdan(s.fn + 13, s.ts, static_cast<std::uint8_t>(new_blocks), false);  // all came
        if (new_blocks == 2 && !all_acked_fn) all_acked_fn = s.fn + 13;
      }
      // Counted once the answer acknowledging both blocks has come: before, the TBF is not idle
      // (the poll the drained block's turn gave, moved to the answer timeslot, may still go).
      if (fresh || !all_acked_fn || s.fn <= *all_acked_fn) continue;
      if (pkt_->state() == NetPacket::State::kUplink && !uplink_ending) {
        ++again_beside;
        again_beside_polled += polled ? 1 : 0;
      } else if (uplink_ended && pkt_->state() != NetPacket::State::kUplink &&
                 pkt_->state() != NetPacket::State::kFinalAck) {
        ++again_alone;
        again_alone_polled += polled ? 1 : 0;
      }
    }
  EXPECT_EQ(pkt_->downlinks_beside_uplink(), 1u);
  EXPECT_EQ(new_blocks, 2u);
  ASSERT_GE(again_beside, 40u) << "the idle TBF sent its filler beside the uplink";
  EXPECT_EQ(again_beside_polled, 0u) << "no filler beside the running uplink asks for an answer";
  EXPECT_TRUE(uplink_ended);
  EXPECT_EQ(pkt_->uplink_tbfs_given_up(), 0u);
  ASSERT_GE(again_alone, 16u) << "the idle TBF alone after the uplink's end";
  EXPECT_GE(again_alone_polled, 1u) << "alone, the idle TBF asks again";
  EXPECT_LE(again_alone_polled * 4, again_alone) << "one block in four going again at most";
  EXPECT_TRUE(pkt_->downlink_pending()) << "kept open";
}

// An uplink TBF asked for on a downlink gets what class 12 leaves beside it (timeslot 4); once
// that downlink has ended and the handset's T3192 for it is over (T3193: 109 + 13 frames), the
// network reallocates the running uplink TBF (44.060 8.1.1.1.2) by one PACKET UPLINK ASSIGNMENT on
// the PACCH to the timeslots class 12 allows alone, 2 and 3 (05.02 Annex B: Sum 5 with the USF
// read on each), each with the uplink's USF (tshark reads them); the handset's blocks then come on
// both. No reallocation within T3192, nor once the countdown has started. The first assignment
// goes on the PDCH's own timeslot, where the handset reads its downlink; the reallocation on
// timeslot 4, the one the uplink has (the downlink over, the handset reads no other).
TEST_F(NetPacketConcurrentFlow, AnUplinkBesideAnEndedDownlinkIsWidenedOnceT3192IsOver) {
  const std::uint32_t f = open_uplink(0, 13);
  ASSERT_EQ(pkt_->state(), NetPacket::State::kFinalAck);
  ASSERT_TRUE(pkt_->downlink_after_uplink(acknowledged_downlink(8, 4)));
  send_control_ack(pkt_->poll_fn());
  std::vector<Seen> puas;
  bool asked = false;
  std::uint8_t bsn_up = 0;
  std::optional<std::uint32_t> final_fn;
  for (std::uint32_t g = f + 14; g < f + 14 + 52 * 8; ++g)
    for (const Seen& s : all(g - 1, g)) {
      if (is_control(s.b, 0x0A)) {
        puas.push_back(s);
        EXPECT_EQ(s.ts, puas.size() == 1 ? kTn : 4);
        if (puas.size() == 2) {
          ASSERT_TRUE(final_fn);
          EXPECT_GE((s.fn + board::Air::kHyperframe - *final_fn) % board::Air::kHyperframe, 109u + 13u)
              << "within T3193";
          EXPECT_EQ(pkt_->uplink_timeslots_now(), Ts({2, 3}));
        }
        continue;
      }
      // The uplink's blocks (CV 15: no countdown) on its USF, wherever it is given.
      if (!puas.empty() && (s.b[0] & 7) == 2 && !(s.b[0] & 0x08) && bsn_up < 100)
        send_data_on(s.fn + 13, s.ts, bsn_up++, 15);
      if (!is_dl_data(s.b) || !(s.b[0] & 0x08)) continue;
      const unsigned bsn = s.b[2] >> 1;
      send_pdan(s.fn + 13, 4, static_cast<std::uint8_t>(bsn + 1), bsn == 7, !asked);
      asked = true;
      if (bsn == 7) final_fn = s.fn + 13;
    }
  ASSERT_EQ(puas.size(), 2u) << "the assignment, then one reallocation";
  EXPECT_EQ(pkt_->uplinks_widened(), 1u);
  std::array<unsigned, 8> after{};
  for (const auto& d : pkt_->data_up())
    if (d.tbf == 2 && d.fn > puas[1].fn + 13) ++after[d.ts];
  EXPECT_GT(after[2], 0u);
  EXPECT_GT(after[3], 0u);
  EXPECT_EQ(after[4], 0u);
  if (tshark::present()) {
    const auto t = tshark::dissect(v(puas[1].b), "gsm_rlcmac_dl");
    EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
    EXPECT_EQ(values(t, "UL TFI"), (std::vector<std::uint64_t>{3})) << t;
    EXPECT_EQ(values(t, "USF"), (std::vector<std::uint64_t>{7, 2, 2})) << t;  // the header's, TN 2's, TN 3's
  }
}

// One TBF at a time (`pcu concurrent=0`): an uplink asked for in a PACKET DOWNLINK ACK/NACK of a
// four-timeslot downlink holds that downlink while it runs, and the handset keeps the downlink
// TBF and its timeslots meanwhile. So the uplink keeps the one timeslot class 12 leaves beside
// them for its whole life: no PACKET UPLINK ASSIGNMENT widens it (two timeslots beside four
// receptions would pass Sum 5), however long it runs.
TEST_F(NetPacketConcurrentFlow, AnUplinkBesideASuspendedDownlinkIsNotWidened) {
  multislot_class(12);
  one_tbf_at_a_time();
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ul.ack_every = 64;
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  air_.transmit(kArfcn, 0, 1000, AirChannel::kRach, {0x78});
  const std::uint32_t f = 1040;
  send_data(f, 3, 0, 0, true);
  (void)all(f, f + 13);
  ASSERT_EQ(pkt_->state(), NetPacket::State::kFinalAck);
  ASSERT_TRUE(pkt_->downlink_after_uplink(acknowledged_downlink(40, 4)));
  send_control_ack(pkt_->poll_fn());
  unsigned puas = 0;
  bool asked = false;
  std::uint8_t bsn_up = 0;
  for (std::uint32_t g = f + 14; g < f + 14 + 52 * 8; ++g)
    for (const Seen& s : all(g - 1, g)) {
      if (is_control(s.b, 0x0A)) {
        ++puas;
        EXPECT_EQ(pkt_->uplink_timeslots_now(), Ts({4}));
        continue;
      }
      if (puas != 0 && (s.b[0] & 7) == 2 && bsn_up < 100)
        send_data_on(s.fn + 13, s.ts, bsn_up++, 15);  // CV 15: no countdown
      if (!is_dl_data(s.b) || !(s.b[0] & 0x08) || asked) continue;
      send_pdan(s.fn + 13, 4, static_cast<std::uint8_t>((s.b[2] >> 1) + 1), false, true);
      asked = true;
    }
  EXPECT_EQ(puas, 1u) << "the assignment alone";
  EXPECT_GE(bsn_up, 40u) << "the uplink ran";
  EXPECT_EQ(pkt_->uplinks_widened(), 0u);
  EXPECT_EQ(pkt_->uplink_timeslots_now(), Ts({4}));
  EXPECT_TRUE(pkt_->downlink_pending()) << "held for the uplink";
}

// The handset asks for an uplink TBF on its acknowledged downlink one (held while the uplink runs,
// or beside it with concurrent TBFs), sends its one uplink block and leaves that TBF on the final
// PACKET UPLINK ACK/NACK, its control acknowledgement lost every time: the network repeats the
// final acknowledgement N3103 times and gives the uplink TBF up (44.060 9.3.2.4.2). That frees the
// uplink's TFI and USF only: the downlink TBF the handset is still on goes on, every one of its
// blocks comes down and it ends with its own final acknowledgement. A fault seen once was the
// downlink TBF dropped with the uplink one, the LLC frames it carried lost.
class NetPacketUplinkGivenUpBesideDownlink : public NetPacketConcurrentFlow,
                                             public ::testing::WithParamInterface<bool> {};

TEST_P(NetPacketUplinkGivenUpBesideDownlink, TheDownlinkGoesOnToItsEnd) {
  constexpr unsigned kBlocks = 120;
  multislot_class(12);
  if (!GetParam()) one_tbf_at_a_time();
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ul.n3103 = 2;
  ul.t3169_frames = 50;
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  air_.transmit(kArfcn, 0, 1000, AirChannel::kRach, {0x78});
  const std::uint32_t f = 1040;
  send_data(f, 3, 0, 0, true);
  (void)all(f, f + 13);
  ASSERT_EQ(pkt_->state(), NetPacket::State::kFinalAck);
  ASSERT_TRUE(pkt_->downlink_after_uplink(acknowledged_downlink(kBlocks, 16)));
  send_control_ack(pkt_->poll_fn());
  std::vector<bool> got(kBlocks, false);
  unsigned puas = 0, final_puans = 0;
  bool asked = false, up_sent = false;
  for (std::uint32_t g = f + 14; g < f + 14 + 52 * 24 && pkt_->downlink_pending(); ++g)
    for (const Seen& s : all(g - 1, g)) {
      if (is_control(s.b, 0x0A)) {
        ++puas;
        continue;
      }
      if (is_control(s.b, 0x09) && (s.b[0] & 0x08)) ++final_puans;  // its answer never arrives
      if (puas != 0 && !up_sent && (s.b[0] & 7) == 2 && !(s.b[0] & 0x08)) {
        send_data_on(s.fn + 13, s.ts, 0, 0);  // the uplink TBF's one block, its last
        up_sent = true;
      }
      if (!is_dl_data(s.b)) continue;
      const unsigned bsn = s.b[2] >> 1;
      ASSERT_LT(bsn, kBlocks);
      got[bsn] = true;
      if (!(s.b[0] & 0x08)) continue;
      const bool all_in = std::count(got.begin(), got.end(), true) == static_cast<long>(kBlocks);
      // Blocks acknowledged up to the first one missing; the first answer asks for the uplink.
      const auto first_missing = static_cast<std::uint8_t>(std::find(got.begin(), got.end(), false) - got.begin());
      send_pdan(s.fn + 13, s.ts, first_missing, all_in, !asked);
      asked = true;
    }
  EXPECT_EQ(puas, 1u);
  EXPECT_TRUE(up_sent);
  EXPECT_EQ(final_puans, 1u + ul.n3103) << "the final acknowledgement and its repetitions";
  EXPECT_EQ(pkt_->uplink_tbfs_given_up(), 1u);
  EXPECT_EQ(std::count(got.begin(), got.end(), true), static_cast<long>(kBlocks));
  EXPECT_EQ(pkt_->downlink_tbfs_given_up(), 0u);
  EXPECT_FALSE(pkt_->downlink_pending()) << "ended by its final acknowledgement";
}

INSTANTIATE_TEST_SUITE_P(HeldOrConcurrent, NetPacketUplinkGivenUpBesideDownlink, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Concurrent" : "Held"; });

// A new downlink TBF beside the running uplink one while the handset's T3192 for the one before
// still runs (500 ms, 109 frames, after its final PACKET DOWNLINK ACK/NACK): its PACKET DOWNLINK
// ASSIGNMENT carries CONTROL_ACK 1, else the handset keeps its ending TBF and ignores it (44.060
// 11.2.7, 9.3.2.6). Past T3192 the field is 0. tshark reads the field.
class NetPacketDownlinkAgainBesideUplink : public NetPacketConcurrentFlow {
 protected:
  // Runs a four-block downlink TBF beside the uplink to its final acknowledgement, waits `gap`
  // frames from the frame of that answer, gives a second one; returns both assignments.
  std::pair<Seen, Seen> two_downlinks(std::uint32_t gap) {
    const std::uint32_t f = open_uplink(15, 4);
    EXPECT_EQ(pkt_->state(), NetPacket::State::kUplink);
    const NetPacket::Downlink dl = acknowledged_downlink(4, 4);
    std::uint8_t bsn_up = 1;
    std::optional<Seen> pda[2];
    std::uint32_t g = f + 5, final_fn = 0;
    for (int n = 0; n < 2; ++n) {
      EXPECT_TRUE(pkt_->downlink_after_uplink(dl));
      for (const std::uint32_t end = g + 52 * 3; g < end && pkt_->downlink_pending(); ++g)
        for (const Seen& s : all(g - 1, g)) {
          if (is_control(s.b, 0x02)) {
            EXPECT_FALSE(pda[n]) << "one assignment a TBF";
            pda[n] = s;
            continue;
          }
          if (is_dl_data(s.b) && (s.b[0] & 0x08)) {
            const unsigned bsn = s.b[2] >> 1;
            send_pdan(s.fn + 13, kTn, static_cast<std::uint8_t>(bsn + 1), bsn == 3);
            if (bsn == 3) final_fn = s.fn + 13;
          } else if (s.ts == kTn && bsn_up < 60) {
            send_data(s.fn + 13, 3, bsn_up++, 15, false);  // the uplink goes on
          }
        }
      EXPECT_FALSE(pkt_->downlink_pending());
      EXPECT_EQ(pkt_->state(), NetPacket::State::kUplink);
      for (const std::uint32_t end = final_fn + 1 + gap; n == 0 && g < end; ++g)
        for (const Seen& s : all(g - 1, g))
          if (s.ts == kTn && !(s.b[0] & 0x08) && bsn_up < 60) send_data(s.fn + 13, 3, bsn_up++, 15, false);
    }
    EXPECT_TRUE(pda[0] && pda[1]);
    if (!pda[0] || !pda[1]) return {};
    return {*pda[0], *pda[1]};
  }
  // CONTROL_ACK: bit 55 of the block (MAC header, message type, page mode, no persistence, the
  // TLLI, no message escape, MAC_MODE, RLC_MODE), checked against tshark's reading.
  static unsigned control_ack(const Seen& s) {
    const unsigned bit = (s.b[6] & 1) != 0 ? 1 : 0;
    if (tshark::present()) {
      const auto t = tshark::dissect(v(s.b), "gsm_rlcmac_dl");
      EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
      EXPECT_EQ(values(t, "CONTROL_ACK"), (std::vector<std::uint64_t>{bit})) << t;
    }
    return bit;
  }
};

// Idle handsets reached on the CCCH, the TBFs one after the other: a downlink TBF's final PACKET DOWNLINK
// ACK/NACK asks for an uplink, assigned on the PACCH while T3192 keeps the handset there. That
// uplink TBF ends (its final acknowledgement answered) with T3192 still running: the handset stays
// on the PDCH and reads no CCCH block until T3192 ends (44.060 9.3.2.5, 9.3.3.3). It counts as
// idle once T3193 has run: a downlink waiting at the uplink's end, or given after it, is assigned
// in the first paging block from then on, not in one the handset skips. A network that keeps the
// PDCH of a handset in T3192 (`pcu pacch-t3192=1`) assigns the waiting downlink there at once: a
// PACKET DOWNLINK ASSIGNMENT with CONTROL_ACK 1 (44.060 11.2.7), the CCCH not used.
struct UplinkEndInT3192Case {
  const char* name;
  bool downlink_waiting;
  bool pacch_in_t3192 = false;
};
class NetPacketUplinkEndInT3192 : public NetPacketConcurrentFlow,
                                  public ::testing::WithParamInterface<UplinkEndInT3192Case> {};
TEST_P(NetPacketUplinkEndInT3192, TheHandsetIsReachedWhereItIs) {
  const UplinkEndInT3192Case c = GetParam();
  multislot_class(1);  // one timeslot each way: no widening of the CCCH downlink
  pkt_->set_downlink_on_ccch(true);
  NetPacket::Radio r;
  r.pacch_in_t3192 = c.pacch_in_t3192;
  ASSERT_TRUE(pkt_->set_radio(r));
  ASSERT_TRUE(pkt_->listen_as("001010123456789", 0));
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ASSERT_TRUE(pkt_->assign_uplink_on_access(ul));
  air_.transmit(kArfcn, 0, 1000, AirChannel::kRach, {0x78});
  std::uint32_t f = 1040;
  send_data(f, 3, 0, 0, true);
  (void)all(f, f + 13);
  ASSERT_EQ(pkt_->state(), NetPacket::State::kFinalAck);
  NetPacket::Downlink dl;
  dl.tfi = 6;
  dl.payload.assign(8 * 20, 0x5A);  // 8 CS-1 blocks
  dl.gap_blocks = 2;
  dl.acknowledged = true;
  dl.poll_every = 4;
  ASSERT_TRUE(pkt_->downlink_after_uplink(dl));
  send_control_ack(pkt_->poll_fn());
  ASSERT_EQ(pkt_->state(), NetPacket::State::kIdle);
  // The downlink TBF by the CCCH, to its final answer that asks for the uplink.
  std::uint32_t final_fn = 0;
  std::uint32_t g = f + 14;
  for (; g < f + 14 + 102 * 4 && final_fn == 0; ++g) {
    if (NetCell::ccch_block(gprs_cell(), g)) (void)down(0, g);
    for (const Seen& s : all(g - 1, g)) {
      if (!is_dl_data(s.b) || !(s.b[0] & 0x08)) continue;
      const unsigned bsn = s.b[2] >> 1;
      send_pdan(s.fn + 13, s.ts, static_cast<std::uint8_t>(bsn + 1), bsn == 7, bsn == 7);
      if (bsn == 7) final_fn = s.fn + 13;
    }
  }
  ASSERT_NE(final_fn, 0u);
  ASSERT_EQ(pkt_->ccch_assignments().size(), 1u);
  // The uplink on the PACCH: one block, its final acknowledgement answered well within T3192.
  std::optional<Seen> pua, pda;
  bool up_sent = false, answered = false, second_given = false;
  std::uint32_t answer_fn = 0;
  for (; g < final_fn + 100 && !answered; ++g) {
    if (NetCell::ccch_block(gprs_cell(), g)) (void)down(0, g);
    for (const Seen& s : all(g - 1, g)) {
      if (is_control(s.b, 0x0A) && !pua) pua = s;
      if (pua && !up_sent && s.ts == kTn && (s.b[0] & 7) == 2) {
        send_data_on(s.fn + 13, kTn, 0, 0);
        up_sent = true;
      }
      if (!answered && is_control(s.b, 0x09) && (s.b[0] & 0x08)) {
        if (c.downlink_waiting) {
          dl.payload.assign(2 * 20, 0x33);
          ASSERT_TRUE(pkt_->downlink_after_uplink(dl));
          second_given = true;
        }
        answer_fn = s.fn + 13;
        send_control_ack(answer_fn);
        answered = true;
      }
    }
  }
  // The next two block periods, the CCCH read as by an idle handset: no assignment on the PACCH.
  for (; answered && g < answer_fn + 26 && !pda; ++g) {
    if (NetCell::ccch_block(gprs_cell(), g)) (void)down(0, g);
    for (const Seen& s : all(g - 1, g))
      if (is_control(s.b, 0x02)) pda = s;
  }
  ASSERT_TRUE(pua);
  ASSERT_TRUE(answered);
  ASSERT_LT(answer_fn - final_fn, 100u) << "the uplink TBF ended within T3192";
  EXPECT_EQ(second_given, c.downlink_waiting);
  if (c.pacch_in_t3192) {
    ASSERT_TRUE(pda);
    EXPECT_EQ(pda->b[6] & 1, 1) << "CONTROL_ACK 1: T3192 runs";
    EXPECT_EQ(pkt_->state(), NetPacket::State::kDownlinkAssigned);
    EXPECT_EQ(pkt_->ccch_assignments().size(), 1u) << "the CCCH not used";
    return;
  }
  EXPECT_FALSE(pda);
  EXPECT_EQ(pkt_->state(), NetPacket::State::kIdle);
  EXPECT_EQ(pkt_->ccch_assignments().size(), 1u) << "no IMMEDIATE ASSIGNMENT in a block the handset skips";
  // The next downlink's IMMEDIATE ASSIGNMENT in the first paging block (FN mod 102 = 16) the
  // handset reads, once T3192 keeps it on the PDCH no longer (T3193, 109 + 13 frames).
  if (!c.downlink_waiting) {
    dl.payload.assign(2 * 20, 0x33);
    ASSERT_TRUE(pkt_->downlink_after_uplink(dl));
  }
  std::uint32_t ia = 0;
  for (std::uint32_t h = g; h < answer_fn + 400 && ia == 0; ++h) {
    if (!NetCell::ccch_block(gprs_cell(), h)) continue;
    const auto b = down(0, h);
    if (b && (*b)[2] == 0x3F && ((*b)[3] & 0x30) == 0x30) ia = h;
  }
  ASSERT_NE(ia, 0u);
  EXPECT_EQ(ia % 102, 16u);
  EXPECT_GE(ia, final_fn + 109 + 13);
  EXPECT_LT(ia, final_fn + 109 + 13 + 102);
}
INSTANTIATE_TEST_SUITE_P(Table, NetPacketUplinkEndInT3192,
                         ::testing::Values(UplinkEndInT3192Case{"ADownlinkWaitingGoesAfterT3193", true},
                                           UplinkEndInT3192Case{"NoneWaitingTheHandsetIsIdleAfterT3193", false},
                                           UplinkEndInT3192Case{"ADownlinkWaitingGoesOnThePacchWhenAsked", true, true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(NetPacketDownlinkAgainBesideUplink, WithinT3192CarriesControlAck) {
  const auto [first, second] = two_downlinks(0);
  EXPECT_EQ(control_ack(first), 0u) << "no downlink TBF before the first";
  EXPECT_EQ(control_ack(second), 1u);
}

// 112 frames on: past 109, yet the handset's T3192 started once its answer had gone and counts
// whole ticks of two frames (55 for 500 ms), so it may still run; the network's T3193 does.
TEST_F(NetPacketDownlinkAgainBesideUplink, JustPastT3192FromTheAnswerStillCarriesControlAck) {
  const auto [first, second] = two_downlinks(112);
  EXPECT_EQ(control_ack(first), 0u);
  EXPECT_EQ(control_ack(second), 1u);
}

TEST_F(NetPacketDownlinkAgainBesideUplink, PastT3192CarriesNone) {
  const auto [first, second] = two_downlinks(130);
  EXPECT_EQ(control_ack(first), 0u);
  EXPECT_EQ(control_ack(second), 0u);
}

namespace {

// The fuzz target's inputs reach the flows their length names (net_packet_fuzz_input.h): the
// board gives the fuzzer no coverage to find them by. Inputs of empty pieces only (frames pass):
// with concurrent TBFs the downlink goes on the PACCH of the uplink TBF the harness opened, on
// the CCCH cell and in the acknowledged CS-4 flow alike; one TBF at a time, nothing is assigned.
TEST(NetPacketFuzzInput, EachLengthLeadsIntoItsFlow) {
  struct Case {
    std::size_t size;
    bool concurrent;
    unsigned beside;
  };
  for (const Case c : {Case{12, true, 1}, Case{13, true, 1}, Case{14, true, 1}, Case{15, true, 1}, Case{16, false, 0},
                       Case{18, false, 0}}) {
    const std::vector<std::uint8_t> empty_pieces(c.size, 0x00);
    const auto out = net_packet_fuzz::Run(empty_pieces.data(), empty_pieces.size());
    EXPECT_EQ(out.concurrent, c.concurrent) << c.size;
    EXPECT_EQ(out.downlinks_beside_uplink, c.beside) << c.size;
    EXPECT_TRUE(out.blocks_whole) << c.size;
  }
}

}  // namespace
