// The RLC uplink against PACKET UPLINK ACK/NACK messages (3GPP TS 44.060 9.1, 11.2.28): the
// window and its stall, resends from the bitmap, NACK ageing, contention resolution by TLLI, the
// final acknowledgement, the coding-scheme change, N3102 and malformed messages.
#include <gtest/gtest.h>

#include "l23mac.h"
#include "l23rlcup.h"
#include "rlu_rig.h"
#include "rlu_steps.h"
#include "tshark.h"

namespace {

using rlu_rig::Block;
using rlu_test::Bytes;
constexpr std::uint32_t kTlli = 0xC0A1B2C3;
constexpr std::uint32_t kTimerTicks = RLU_TIMER_TICKS + 2;

// An acknowledged-mode TBF of `frames` octets each, contention resolved, CS-1 on one timeslot.
void Start(rlu_rig::Rig& rig, std::vector<std::size_t> frames, rlu_rig::Rig::Assignment a = {}) {
  rlu_test::SetTlli(rig, kTlli);
  for (std::size_t n : frames) rig.frame_now(Bytes(n, static_cast<std::uint8_t>(n)));
  rig.settle();
  rlu_test::TakeEstablishReq(rig);
  rig.assign(a);
}
rlu_rig::Rig::Assignment Cs1OneSlot() {
  rlu_rig::Rig::Assignment a;
  a.cs = 0;
  a.timeslots = 0x80;
  return a;
}

TEST(RluAck, TheTestsPuanIsWhatTsharkReads) {
  if (!tshark::present()) return;
  rlu_rig::Puan p;
  p.tfi = 5;
  p.cs = 3;
  p.ssn = 70;
  p.bitmap = 0x8000000000000001ull;
  p.with_tlli = true;
  p.tlli = kTlli;
  std::vector<std::uint8_t> block{0x40};  // downlink MAC header of a control block
  for (std::uint8_t o : p.bytes()) block.push_back(o);
  block.push_back(0x2B);
  const std::string t = tshark::dissect(block, "gsm_rlcmac_dl");
  EXPECT_NE(t.find("PACKET_UPLINK_ACK_NACK (9)"), std::string::npos) << t;
  EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
  EXPECT_EQ(tshark::field_values(t, "STARTING_SEQUENCE_NUMBER"), std::vector<std::uint64_t>{70}) << t;
  EXPECT_NE(t.find("TLLI: 0xc0a1b2c3"), std::string::npos) << t;
  EXPECT_EQ(tshark::field_values(t, "CHANNEL_CODING_COMMAND"), std::vector<std::uint64_t>{3}) << t;
  EXPECT_EQ(tshark::field_values(t, "UL TFI"), std::vector<std::uint64_t>{5}) << t;
}

// The window of 64 blocks: layer 1 sends without acknowledgement until V(S) - V(A) = 64; then the
// blocks go again cyclically with SI 1; a PUAN acknowledging all but one old block moves V(A) and
// the negatively acknowledged block goes first.
TEST(RluAck, WindowStallsThenTheBitmapMovesItAndTheNackedBlockGoesFirst) {
  rlu_rig::Rig rig;
  Start(rig, {500, 500, 500}, Cs1OneSlot());  // 76 blocks of 20 octets
  std::vector<Block> all;
  std::uint16_t fn = 1000;
  for (int p = 0; p < 30 && all.size() < 80; ++p, fn = static_cast<std::uint16_t>(fn + 4)) {
    const auto v = rig.transmit(4, fn);
    all.insert(all.end(), v.begin(), v.end());
  }
  // 64 new blocks (BSN 0-63), then only resends of pending blocks, with SI 1.
  ASSERT_GE(all.size(), 70u);
  for (std::size_t i = 0; i < 64; ++i) {
    EXPECT_EQ(all[i].bsn(), i);
    EXPECT_EQ(all[i].si(), 0);
  }
  for (std::size_t i = 64; i < all.size(); ++i) {
    EXPECT_LT(all[i].bsn(), 64) << i;
    EXPECT_EQ(all[i].si(), 1) << i;
  }
  for (int p = 0; p < 3; ++p, fn = static_cast<std::uint16_t>(fn + 4)) rig.transmit(6, fn);
  // SSN 64, every block acknowledged but BSN 10, sent long enough ago (D = 20 frames).
  rlu_rig::Puan p;
  p.cs = 0;
  p.ssn = 64;
  p.bitmap = rlu_rig::acked_below(64) & ~(1ull << (64 - 10 - 1));
  const auto m = p.bytes();
  rig.puan(&m, static_cast<std::uint16_t>(fn + 40));
  if (rig.clear_queued()) rig.clear();
  const auto next = rig.transmit(6, static_cast<std::uint16_t>(fn + 44));
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(next[0].bsn(), 10);  // the NACKed block first, the window no longer stalled
  EXPECT_EQ(next[0].si(), 0);
  ASSERT_GE(next.size(), 2u);
  EXPECT_EQ(next[1].bsn(), 64);  // then new blocks
  // The frames whose blocks are all acknowledged were released (LLC told once each).
  unsigned sent = 0;
  for (auto& [id, f] : rig.frames) sent += f.sent;
  EXPECT_EQ(sent, 2u);  // frames 1 and 2 lie in BSN 0-50, their blocks were handed to layer 1
}

}  // namespace

namespace {

// One-phase access: the acknowledgement that carries no TLLI, or another one, fails the
// contention resolution (released, cause 5, no re-establishment without a PDCH assignment); the
// handset's own TLLI resolves it and the blocks go on without the TLLI.
TEST(RluAck, ContentionResolutionByTheTlliOfTheAcknowledgement) {
  struct Case {
    const char* name;
    bool with_tlli;
    std::uint32_t tlli;
    bool resolved;
  } cases[] = {{"no TLLI", false, 0, false}, {"other TLLI", true, 0x12345678, false}, {"own TLLI", true, kTlli, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rlu_rig::Rig rig;
    rlu_rig::Rig::Assignment a = Cs1OneSlot();
    a.contention = 0;
    Start(rig, {200}, a);
    const auto first = rig.transmit(3, 1000);
    ASSERT_EQ(first.size(), 3u);
    for (const Block& b : first) EXPECT_EQ(b.ti(), 1);
    rlu_rig::Puan p;
    p.cs = 0;
    p.ssn = 3;
    p.bitmap = rlu_rig::acked_below(3);
    p.with_tlli = c.with_tlli;
    p.tlli = c.tlli;
    const auto m = p.bytes();
    rig.puan(&m, 1100);
    while (rig.clear_queued()) rig.clear();
    if (!c.resolved) {
      EXPECT_EQ(rlu_test::ReleaseCause(rig), 5);
      EXPECT_EQ(rig.state(), s_rlu_TbfForbidden);
      continue;
    }
    const auto ack = rlu_rig::as<t_mac_RalUpUplinkAckNackReq>(rig.take(rlu_rig::kMac, RAL_UP_UPLINK_ACKNACK_REQ));
    EXPECT_EQ(ack.v_UpAckNackPurpose, 0);
    EXPECT_EQ(ack.v_FrameNumber, 1100);
    const auto rest = rlu_test::SendAll(rig, 40, 1200);
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.front().bsn(), 3);
    for (const Block& b : rest) EXPECT_EQ(b.ti(), 0);
    std::vector<Block> all = first;
    all.insert(all.end(), rest.begin(), rest.end());
    EXPECT_EQ(rlu_test::Reassemble(all).at(0), rig.frames.begin()->second.data);
    rlu_test::FinalAck(rig, false, kTlli, 0);
  }
}

// A short frame: the final acknowledgement also resolves the contention (3GPP TS 44.060 9.3.2.4).
// The TBF lasts until its polled control acknowledgement has gone: after the acknowledgement the
// MAC only learns that the contention is resolved, blocks still waiting in layer 1 are dropped and
// none is built again; the release follows the downlink's completion call.
TEST(RluAck, FinalAcknowledgementResolvingContentionEndsAfterTheControlAck) {
  for (bool all_sent : {true, false}) {
    SCOPED_TRACE(all_sent ? "every block sent" : "blocks still in layer 1");
    rlu_rig::Rig rig;
    rlu_rig::Rig::Assignment a = Cs1OneSlot();
    a.contention = 0;
    Start(rig, {30}, a);  // 2 blocks of 16 octets with the TLLI
    const auto sent = all_sent ? rlu_test::SendAll(rig, 10) : rig.transmit(1, 1000);
    ASSERT_EQ(sent.size(), all_sent ? 2u : 1u);
    for (const Block& b : sent) EXPECT_EQ(b.ti(), 1);
    if (all_sent) {
      EXPECT_EQ(sent.back().cv(), 0);
    }
    const bool waiting = !rig.queued().empty();
    EXPECT_TRUE(all_sent || waiting);
    rlu_rig::Puan p;
    p.cs = 0;
    p.final_ack = 1;
    p.ssn = 2;
    p.bitmap = rlu_rig::acked_below(2);
    p.with_tlli = true;
    p.tlli = kTlli;
    const auto m = p.bytes();
    rig.puan(&m, 1100);
    // Blocks still waiting in layer 1 are dropped and none is built again.
    EXPECT_EQ(rig.clear_queued(), waiting);
    if (rig.clear_queued()) rig.clear();
    EXPECT_TRUE(rig.queued().empty());
    const auto ack = rlu_rig::as<t_mac_RalUpUplinkAckNackReq>(rig.take(rlu_rig::kMac, RAL_UP_UPLINK_ACKNACK_REQ));
    EXPECT_EQ(ack.v_UpAckNackPurpose, 0);
    EXPECT_TRUE(rig.take_all(rlu_rig::kMac).empty()) << "the TBF ended before its control acknowledgement went";
    EXPECT_EQ(rig.state(), s_rlu_ContentionResolution);
    EXPECT_EQ(rig.frames.begin()->second.sent, 1u);
    // The downlink's completion call: the control acknowledgement went.
    rig.puan(nullptr, 1113);
    EXPECT_EQ(rlu_test::ReleaseCause(rig), 0);
    EXPECT_TRUE(rig.queued().empty());
    EXPECT_EQ(rlu21_36IsBufferEmpty(), 1);
  }
}

// NACK ageing: a block negatively acknowledged less than 4 x (BS_CV_MAX - 1) frames after it was
// sent stays pending (not sent again first); an older one goes first.
TEST(RluAck, NackOfABlockTooYoungStaysPending) {
  struct Case {
    std::uint16_t puan_frame;
    bool resent_first;
  } cases[] = {{1004 - 9 + 15, false}, {1004 - 9 + 30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.puan_frame);
    rlu_rig::Rig rig;
    Start(rig, {400}, Cs1OneSlot());  // BS_CV_MAX 6: D = 20 frames
    rig.transmit(4, 1004);            // BSN 0-3, the first sent in frame 1004 - 9
    rlu_rig::Puan p;
    p.cs = 0;
    p.ssn = 4;
    p.bitmap = rlu_rig::acked_below(4) & ~(1ull << 3);  // BSN 0 not received
    const auto m = p.bytes();
    rig.puan(&m, c.puan_frame);
    while (rig.clear_queued()) rig.clear();
    const auto next = rig.transmit(1, static_cast<std::uint16_t>(c.puan_frame + 4));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].bsn() == 0, c.resent_first) << int(next[0].bsn());
    rlu_test::SendAll(rig, 40, 1300);
    rlu_test::FinalAck(rig, false, kTlli, 0);
  }
}

// The channel coding command changes CS-2 to CS-4 while blocks wait in layer 1: the queue is
// cleared and the blocks from V(S) on are built again in CS-4; the frame still arrives whole.
TEST(RluAck, CodingSchemeChangeClearsLayer1AndRebuilds) {
  rlu_rig::Rig rig;
  rlu_rig::Rig::Assignment a;  // CS-2, 2 timeslots
  Start(rig, {1000}, a);
  std::vector<Block> sent = rig.transmit(2, 1000);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_FALSE(rig.queued().empty());
  rlu_rig::Puan p;
  p.cs = 3;
  p.ssn = 2;
  p.bitmap = rlu_rig::acked_below(2);
  const auto m = p.bytes();
  rig.puan(&m, 1010);
  ASSERT_TRUE(rig.clear_queued());
  rig.clear();
  const auto rest = rlu_test::SendAll(rig, 60, 1100);
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.front().bsn(), 2);
  for (const Block& b : rest) EXPECT_EQ(b.cs, 3);
  for (const Block& b : sent) EXPECT_EQ(b.cs, 1);
  sent.insert(sent.end(), rest.begin(), rest.end());
  const auto texts = rlu_rig::dissect(sent);
  for (const std::string& t : texts) EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
  EXPECT_EQ(rlu_test::Reassemble(sent), std::vector<std::vector<std::uint8_t>>{rig.frames.begin()->second.data});
  rlu_test::FinalAck(rig, false, kTlli, 3);
}

// The final acknowledgement acknowledges every block handed to layer 1, whatever its bitmap:
// each frame is confirmed once and the TBF ends.
TEST(RluAck, FinalAcknowledgementCoversEveryBlockHandedToLayer1) {
  rlu_rig::Rig rig;
  Start(rig, {30, 30}, Cs1OneSlot());
  const auto blocks = rlu_test::SendAll(rig, 10);
  EXPECT_EQ(blocks.back().cv(), 0);
  rlu_rig::Puan p;
  p.cs = 0;
  p.final_ack = 1;
  p.ssn = 0;  // a bitmap that acknowledges nothing
  const auto m = p.bytes();
  rig.puan(&m, 2000);
  rig.puan(nullptr, 2004);
  while (rig.clear_queued()) rig.clear();
  EXPECT_EQ(rlu_test::ReleaseCause(rig), 0);
  for (auto& [id, f] : rig.frames) EXPECT_EQ(f.sent, 1u);
  EXPECT_EQ(rlu21_36IsBufferEmpty(), 1);
}

// N3102 grows by PAN_INC with each acknowledgement that moves V(A), up to PAN_MAX (code 7: 32);
// T3182 expiries take PAN_DEC (8) each: from 32 the fourth expiry finds N3102 exhausted and
// releases with cause 4, in either RLC mode.
TEST(RluAck, N3102StaysWithinPanMax) {
  for (bool ack : {true, false}) {
    SCOPED_TRACE(ack ? "acknowledged" : "unacknowledged");
    rlu_rig::Rig rig;
    rlu_test::SetTlli(rig, kTlli);
    rlu_rig::Rig::Assignment a = Cs1OneSlot();
    a.pan_dec = 8;
    a.pan_inc = 2;
    a.pan_max = 7;
    std::vector<std::uint8_t> causes;
    for (int tbf = 0; tbf < 4; ++tbf) {
      rig.frame(Bytes(400, static_cast<std::uint8_t>(tbf)), ack);
      if (tbf == 0) {
        rlu_test::TakeEstablishReq(rig);
      } else {
        rig.from_mac(RAL_UP_MAC_IS_READY_IND, rlu_rig::bytes_of(t_mac_RalUpMacIsReadyInd{1, 0}));
        rlu_test::TakeEstablishReq(rig);
      }
      rig.assign(a);
      // Twenty acknowledgements moving V(A): N3102 would pass 32 without the bound.
      std::uint16_t fn = 1000;
      for (int k = 0; k < 20 && tbf == 0; ++k, fn = static_cast<std::uint16_t>(fn + 40)) {
        const auto v = rig.transmit(1, fn);
        if (v.empty()) break;
        rlu_rig::Puan p;
        p.cs = 0;
        p.ssn = static_cast<std::uint8_t>(v[0].bsn() + 1);
        p.bitmap = rlu_rig::acked_below(static_cast<unsigned>(v[0].bsn()) + 1);
        const auto m = p.bytes();
        rig.puan(&m, static_cast<std::uint16_t>(fn + 20));
      }
      EXPECT_EQ(rlu_test::SendAll(rig, 40, 2000).back().cv(), 0);
      rig.run_ticks(kTimerTicks);
      while (rig.clear_queued()) rig.clear();
      causes.push_back(rlu_test::ReleaseCause(rig));
      if (causes.back() == 4) break;
    }
    // In unacknowledged mode the first TBF repeated its last block after the acknowledgements:
    // its T3182 expiry ends it as a final acknowledgement would (cause 0).
    EXPECT_EQ(causes, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(ack ? 5 : 0), 5, 5, 4}));
  }
}

// A PACKET UPLINK ACK/NACK with fixed allocation parameters: the allocation bitmap without a
// length runs to the end of the 22 octets (here from bit 117: 59 bits) and goes to the MAC.
TEST(RluAck, FixedAllocationBitmapRunsToTheEndOfTheMessage) {
  rlu_rig::Rig rig;
  rlu_rig::Rig::Assignment a = Cs1OneSlot();
  a.mac_mode = 1;
  Start(rig, {100}, a);
  rig.transmit(2, 1000);
  rlu_rig::Puan p;
  p.cs = 0;
  p.ssn = 2;
  p.bitmap = rlu_rig::acked_below(2);
  std::vector<std::uint8_t> m = p.bytes();
  // From bit 91: no TA, no power control, no extension, fixed allocation: FINAL_ALLOCATION 1,
  // '1' (no TS_OVERRIDE), absolute starting time (0 + 16 bits), no TIMESLOT_ALLOCATION, '0',
  // '1' a bitmap to the end of the message (all ones).
  std::fill(m.begin() + 11, m.end(), 0);
  m[11] = static_cast<std::uint8_t>(m[11] & 0xE0);
  std::size_t pos = 91;
  auto put = [&](std::uint32_t v, unsigned n) {
    for (unsigned i = n; i-- > 0; ++pos)
      if ((v >> i) & 1) m[pos / 8] = static_cast<std::uint8_t>(m[pos / 8] | (0x80 >> (pos % 8)));
  };
  put(0, 3);
  put(1, 1);
  put(1, 1);
  put(1, 1);
  put(0, 1);
  put(0x0123, 16);
  put(0, 1);
  put(0, 1);
  put(1, 1);
  ASSERT_EQ(pos, 117u);
  while (pos < 176) put(1, 1);
  rig.puan(&m, 1100);
  const auto r = rlu_rig::as<t_mac_RalUpUplinkAckNackReq>(rig.take(rlu_rig::kMac, RAL_UP_UPLINK_ACKNACK_REQ));
  EXPECT_EQ(r.v_UplinkAckNackInfo, 1);
  EXPECT_EQ(r.s_UplinkFixedAllocForL1.v_BitmapLength, 59);
  EXPECT_EQ(r.s_UplinkFixedAllocForL1.a_AllocBitmap[0], 0xFF);
  EXPECT_EQ(r.s_UplinkFixedAllocForL1.a_AllocBitmap[7], 0xE0);  // bits 56-58 of the 59
  rlu_test::SendAll(rig, 20, 1200);
  rlu_test::FinalAck(rig, false, kTlli, 0);
}

// Outside input is bounded: a PUAN that ends before its fields is dropped with a non-blocking
// report; fixed allocation fields for a dynamic TBF release it (cause 5).
TEST(RluAck, MalformedOrMismatchedAcknowledgements) {
  rlu_rig::Rig rig;
  Start(rig, {100}, Cs1OneSlot());
  rig.transmit(2, 1000);
  rlu_rig::Puan p;
  p.cs = 0;
  p.ssn = 2;
  p.bitmap = rlu_rig::acked_below(2);
  std::vector<std::uint8_t> shortMsg = p.bytes();
  shortMsg.resize(8);
  rig.expect_report(0xD1260101);
  rig.puan(&shortMsg, 1100);
  EXPECT_EQ(rig.state(), s_rlu_CountdownProcedure);
  std::vector<std::uint8_t> fixed = p.bytes();
  fixed[11] = static_cast<std::uint8_t>((fixed[11] & 0xE0) | 0x02);  // no TA/power/extension, fixed allocation
  rig.puan(&fixed, 1104);
  while (rig.clear_queued()) rig.clear();
  EXPECT_EQ(rlu_test::ReleaseCause(rig), 5);
  EXPECT_EQ(rig.state(), s_rlu_TbfForbidden);
}

}  // namespace

namespace {

// Random PACKET UPLINK ACK/NACK octets (any length up to 30, the message type kept) during
// acknowledged and unacknowledged TBFs: the handset never restarts (no blocking report), and no
// frame is answered to LLC more than once.
TEST(RluAck, RandomAcknowledgementsNeverRestartTheHandset) {
  for (bool ack : {true, false}) {
    SCOPED_TRACE(ack ? "acknowledged" : "unacknowledged");
    rlu_rig::Rig rig;
    rig.free_run();
    rlu_test::SetTlli(rig, kTlli);
    std::uint32_t seed = ack ? 12345u : 777u;
    auto next = [&] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<std::uint8_t>(seed >> 16);
    };
    std::uint16_t fn = 1000;
    for (int round = 0; round < 300; ++round, fn = static_cast<std::uint16_t>(fn + 8)) {
      const t_RtkState s = rig.state();
      if (s == s_rlu_UplinkIdle || s == s_rlu_TbfForbidden) {
        rig.frame(Bytes(300, static_cast<std::uint8_t>(round)), ack);
        rig.from_mac(RAL_UP_MAC_IS_READY_IND, rlu_rig::bytes_of(t_mac_RalUpMacIsReadyInd{1, 0}));
      }
      if (rig.state() == s_rlu_WaitEstablishment) {
        rlu_rig::Rig::Assignment a = Cs1OneSlot();
        a.contention = next() & 1;
        a.mac_mode = (next() & 1) ? 2 : 1;
        rig.assign(a);
      }
      rig.transmit(next() % 5, fn);
      std::vector<std::uint8_t> m(next() % 31);
      for (std::uint8_t& o : m) o = next();
      if (!m.empty()) m[0] = static_cast<std::uint8_t>((9 << 2) | (m[0] & 3));
      if ((next() & 3) == 0 && m.size() > 1) m[1] &= 0x3F;  // the uplink TFI form
      rig.puan(m.empty() ? nullptr : &m, static_cast<std::uint16_t>(fn + 4));
      if ((round % 50) == 49) rig.run_ticks(kTimerTicks);
    }
    EXPECT_EQ(rig.blocking, 0u);
    for (auto& [id, f] : rig.frames) EXPECT_LE(f.sent + f.flushed, 1u) << id;
  }
}

}  // namespace

namespace {

// A layer-1 clear (the coding scheme changes) puts back the frames taken after the one the first
// unconfirmed block began with: they go again before newer frames of their class.
TEST(RluAck, FramePutBackAfterAClearGoesBeforeNewerFrames) {
  rlu_rig::Rig rig;
  rlu_rig::Rig::Assignment a;  // CS-2, 2 timeslots
  Start(rig, {200, 201}, a);   // out of the countdown: a frame may join the TBF
  std::vector<Block> sent = rig.transmit(1, 1000);
  const std::uint16_t newer = rig.frame(Bytes(40, 99));
  rlu_rig::Puan p;
  p.cs = 2;
  p.ssn = 1;
  p.bitmap = rlu_rig::acked_below(1);
  const auto m = p.bytes();
  rig.puan(&m, 1010);
  ASSERT_TRUE(rig.clear_queued());
  rig.clear();
  const auto rest = rlu_test::SendAll(rig, 40, 1100);
  sent.insert(sent.end(), rest.begin(), rest.end());
  std::vector<std::vector<std::uint8_t>> want;
  for (auto& [id, f] : rig.frames) want.push_back(f.data);  // ids in arrival order
  EXPECT_EQ(rlu_test::Reassemble(sent), want);
  for (auto& [id, f] : rig.frames) EXPECT_EQ(f.sent, 1u) << id;
  EXPECT_EQ(rig.frames.rbegin()->first, newer);
  rlu_test::FinalAck(rig, false, kTlli, 2);
}

}  // namespace
