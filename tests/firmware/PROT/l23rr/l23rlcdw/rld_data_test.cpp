// RLC downlink data blocks: the receive window of acknowledged mode (3GPP TS 44.060 9.1.8,
// 9.3.2.3: SNS 128, WS 64, V(R), V(Q), V(N)), LLC PDU reassembly by length indicator, M and E
// (10.4.13, 10.4.14, annex B), unacknowledged mode (9.3.3), PACKET DOWNLINK ACK/NACK at the
// polled frame (10.4.5 RRBP) read back by tshark, and the timers T3190 and T3192 (13.2).
#include <gtest/gtest.h>

#include "rld_steps.h"

using namespace rld_steps;

namespace {

// ---- Window ----------------------------------------------------------------------------------------------------
// Each step is one indication of blocks (BSN; each block one whole PDU tagged 0x40 + BSN);
// after it LLC has the PDUs listed, in that order.
struct WindowStep {
  std::vector<int> bsns;
  std::vector<std::uint8_t> delivered;  // tags
};
struct WindowCase {
  const char* name;
  std::vector<WindowStep> steps;
};

TEST(RldWindow, DeliversInSequenceOnceAndKeepsToTheWindow) {
  const WindowCase cases[] = {
      {"in order, four to an indication", {{{0, 1, 2, 3}, {0x40, 0x41, 0x42, 0x43}}, {{4}, {0x44}}}},
      {"6 then 5 with V(Q) 5: 5 first, then 6 from the store",
       {{{0, 1, 2, 3}, {0x40, 0x41, 0x42, 0x43}}, {{4}, {0x44}}, {{6, 5}, {0x45, 0x46}}, {{7}, {0x47}}}},
      {"a hole filled later releases the blocks stored behind it",
       {{{0, 2, 3}, {0x40}}, {{4}, {}}, {{1}, {0x41, 0x42, 0x43, 0x44}}}},
      {"a repeated block is stored once and delivered once",
       {{{0, 2}, {0x40}}, {{2, 2}, {}}, {{1, 2}, {0x41, 0x42}}, {{2, 1}, {}}}},
      {"BSN V(Q) + 64 is outside the window: nothing kept", {{{0}, {0x40}}, {{65}, {}}, {{1}, {0x41}}}},
      {"BSN V(Q) + 63 is inside", {{{63}, {}}, {{0}, {0x40}}}},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    rld_rig::Rig rig;
    open_tbf(rig, 0);
    for (const WindowStep& s : c.steps) {
      std::vector<Block> blocks;
      for (int bsn : s.bsns)
        blocks.push_back(whole_pdu(static_cast<std::uint8_t>(bsn), static_cast<std::uint8_t>(0x40 + (bsn & 0x3F))));
      rig.rx(blocks);
      EXPECT_EQ(tags(rig), s.delivered);
    }
  }
}

// A block V(Q) + 64 or further ahead moves nothing: its poll reports the window as it was.
TEST(RldWindow, AnswersOnlyThePollOfABlockOutsideIt) {
  rld_rig::Rig rig;
  open_tbf(rig, 0);
  rig.rx({whole_pdu(0, 1), whole_pdu(2, 3)});  // V(Q) 1, V(R) 3
  EXPECT_EQ(tags(rig), (std::vector<std::uint8_t>{1}));
  rig.rx({whole_pdu(65, 9, 19, 1)});  // V(Q) + 64
  rig.rx({whole_pdu(64, 9, 19, 1)});  // V(Q) + 63: inside, V(R) 65
  EXPECT_TRUE(rig.pdus().empty());
  const std::vector<Queued> p = pdans(rig);
  ASSERT_EQ(p.size(), 2u);
  const std::vector<std::string> t = dissect_ul({p[0].data, p[1].data});
  EXPECT_EQ(one(t[0], "STARTING_SEQUENCE_NUMBER"), 3u);
  EXPECT_EQ(one(t[0], "Received Block Bitmap"), (1ull << 2) | 1ull);  // BSN 0 and 2
  EXPECT_EQ(one(t[1], "STARTING_SEQUENCE_NUMBER"), 65u);
  EXPECT_EQ(one(t[1], "Received Block Bitmap"), (1ull << 62) | 1ull);  // BSN 2 and 64; BSN 0 left the window
}

// The window moves over the BSN wrap: 200 blocks in order, every PDU once.
TEST(RldWindow, RunsAcrossTheSequenceNumberWrap) {
  rld_rig::Rig rig;
  open_tbf(rig, 0);
  std::size_t delivered = 0;
  for (int n = 0; n < 200; n += 2) {
    rig.rx({whole_pdu(static_cast<std::uint8_t>((n + 1) % 128), static_cast<std::uint8_t>(n + 1)),
            whole_pdu(static_cast<std::uint8_t>(n % 128), static_cast<std::uint8_t>(n))});
    const std::vector<std::uint8_t> t = tags(rig);
    ASSERT_EQ(t, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n + 1)}));
    delivered += t.size();
  }
  EXPECT_EQ(delivered, 200u);
}

// Sequences that could leave the window out of step with the network, each row checked against
// 44.060 9.1.8 and 12.3: a block is taken when its BSN lies in [V(Q), V(Q) + 64) modulo 128, V(R)
// then moves to BSN + 1 when the block is ahead of it; the poll's SSN is V(R) and the bitmap's bit
// for BSN SSN - n (n = 1 .. 64) is 1 when that block was received. A reassignment of the running TBF
// (not during T3192) keeps the window. Steps: a BSN (one whole PDU each, one indication each), or
// kModify for a PACKET DOWNLINK ASSIGNMENT of the same TBF; the last step carries the poll.
constexpr int kModify = -1;
struct StallCase {
  const char* name;
  std::vector<int> steps;
  std::size_t pdus;       // PDUs given to LLC over the whole sequence
  std::uint8_t ssn;       // of the PDAN answering the poll
  std::vector<int> held;  // the BSNs the bitmap marks received
};

std::vector<int> span(int from, int to) {  // from .. to, modulo 128
  std::vector<int> v;
  for (int b = from;; b = (b + 1) % 128) {
    v.push_back(b);
    if (b == to) break;
  }
  return v;
}
std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> v;
  for (const std::vector<int>& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

TEST(RldWindow, KeepsToTheWindowRulesInSequencesThatCouldStallTheTbf) {
  const StallCase cases[] = {
      {"0-120 received, the network repeats its oldest unacknowledged 57: SSN 121, 57-120 marked",
       join({span(0, 120), {57}}), 121, 121, span(57, 120)},
      {"blocks repeated behind V(Q) are dropped and only answered", join({span(0, 9), {5, 9, 0}}), 10, 10, span(0, 9)},
      {"over the wrap with 127 lost: 126 and 0-5 held, V(Q) 127, SSN 6", join({span(0, 126), span(0, 5), {3}}), 127, 6,
       join({span(70, 126), span(0, 5)})},
      {"127 then comes: the stored 0-5 go too", join({span(0, 126), span(0, 5), {127}}), 134, 6,
       join({span(70, 127), span(0, 5)})},
      {"V(Q) 121: BSN 56 lies in [121, 185) as 184: V(R) 57, 57-120 leave the bitmap", join({span(0, 120), {56}}), 121,
       57, std::vector<int>{56}},
      {"V(Q) 121: BSN 0 lies in [121, 185) and is taken as the next cycle's, SSN 1", join({span(0, 120), {0}}), 121, 1,
       join({span(65, 120), {0}})},
      {"a reassignment of the running TBF keeps V(R) and V(Q)", join({span(0, 9), {kModify}, span(10, 12)}), 13, 13,
       span(0, 12)},
      {"a reassignment with 3 missing: 3 still awaited, then delivered with 4-9",
       join({span(0, 2), span(4, 9), {kModify}, {3}}), 10, 10, span(0, 9)},
  };
  for (const StallCase& c : cases) {
    SCOPED_TRACE(c.name);
    rld_rig::Rig rig;
    open_tbf(rig, 0);
    std::size_t delivered = 0;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const int s = c.steps[i];
      if (s == kModify) {
        rig.from_mac(RAL_DW_TBF_MODIFY_IND, rld_rig::bytes_of(t_mac_RalDwTbfModifyInd{kDwTfi, 0}));
        continue;
      }
      const bool last = i + 1 == c.steps.size();
      rig.rx({whole_pdu(static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(s & 0x3F), 19, last ? 1 : 0)});
      delivered += rig.pdus().size();
    }
    EXPECT_EQ(delivered, c.pdus);
    const std::vector<Queued> p = pdans(rig);
    ASSERT_EQ(p.size(), 1u);
    const std::vector<std::string> t = dissect_ul({p[0].data});
    EXPECT_EQ(one(t[0], "STARTING_SEQUENCE_NUMBER"), c.ssn);
    std::uint64_t bitmap = 0;  // the value's bit n - 1 is BSN SSN - n
    for (int b : c.held) {
      const int n = (c.ssn - b + 128) % 128;
      ASSERT_TRUE(n >= 1 && n <= 64) << "BSN " << b << " is not in the bitmap of SSN " << int(c.ssn);
      bitmap |= 1ull << (n - 1);
    }
    EXPECT_EQ(one(t[0], "Received Block Bitmap"), bitmap);
  }
}

// ---- Reassembly --------------------------------------------------------------------------------------------------
struct RBlock {
  std::vector<std::uint8_t> data;  // length indicators then data (20 octets, CS-1)
  std::uint8_t e;
  std::uint8_t fbi = 0;
};
struct ReassemblyCase {
  const char* name;
  std::vector<RBlock> blocks;                    // BSN 0, 1, ... one indication each
  std::vector<std::uint16_t> lengths;            // of the PDUs given to LLC
  std::vector<std::vector<std::uint8_t>> heads;  // their first octets (as many as given)
  unsigned corrupt_blocks = 0;                   // blocks reported for their length indicators
  std::uint16_t max = 1560;
};

TEST(RldReassembly, CutsPdusByLengthIndicatorsAndDropsWhatTheyCannotDescribe) {
  const ReassemblyCase cases[] = {
      {"a PDU over three blocks",
       {{seq(1, 20), 1}, {seq(21, 20), 1}, {cat({L(5, 0, 1)}, seq(41, 19)), 0}},
       {45},
       {seq(1, 45)}},
      {"two PDUs in one block, filler after",
       {{cat({L(5, 1, 0), L(7, 0, 1)}, addressed(seq(1, 18), {5})), 0}},
       {5, 7},
       {seq(1, 5), addressed(seq(6, 7), {0})}},
      {"M = 1, E = 1: the rest begins the next PDU, FBI ends it",
       {{cat({L(5, 1, 1)}, addressed(seq(1, 19), {5})), 0}, {seq(100, 20), 1, 1}},
       {5, 34},
       {seq(1, 5), cat(addressed(seq(6, 14), {0}), seq(100, 20))}},
      {"LI 0: the PDU fills the block and goes on",
       {{cat({L(0, 0, 1)}, seq(1, 19)), 0}, {cat({L(3, 0, 1)}, seq(20, 19)), 0}},
       {22},
       {seq(1, 22)}},
      {"the block with FBI ends the PDU without indicator", {{seq(1, 20), 1}, {seq(21, 20), 1, 1}}, {40}, {seq(1, 40)}},
      {"an over-long PDU: maximum + 1, the rest dropped up to its end, the next one whole",
       {{seq(1, 20), 1},
        {seq(21, 20), 1},
        {cat({L(4, 1, 1)}, addressed(seq(41, 19), {4})), 0},
        {cat({L(6, 0, 1)}, seq(60, 19)), 0}},
       {31, 21},
       {cat(seq(1, 30), {0}), cat(addressed(seq(45, 15), {0}), seq(60, 6))},
       0,
       30},
      {"an indicator past the octets left (LI 63 in CS-1): dropped, the next PDU whole",
       {{seq(1, 20), 1},
        {cat({L(63, 0, 1)}, seq(1, 19)), 0},
        {cat({L(2, 1, 1)}, addressed(seq(50, 19), {2})), 0},
        {cat({L(3, 0, 1)}, seq(80, 19)), 0}},
       {20},
       {cat(addressed(seq(52, 17), {0}), seq(80, 3))},
       1},
      {"LI 0 in the last block of the TBF", {{cat({L(0, 0, 1)}, seq(1, 19)), 0, 1}}, {}, {}, 1},
      {"M set with no octet left for the next PDU", {{cat({L(19, 1, 1)}, seq(1, 19)), 0}}, {}, {}, 1},
      {"a chain ending in M = 0, E = 0", {{cat({L(3, 1, 0), L(4, 0, 0)}, seq(1, 18)), 0}}, {}, {}, 1},
      {"a chain of indicators running past the block", {{std::vector<std::uint8_t>(20, L(1, 1, 0)), 0}}, {}, {}, 1},
      {"indicators that add up past the block", {{cat({L(10, 1, 0), L(10, 0, 1)}, seq(1, 18)), 0}}, {}, {}, 1},
  };
  for (const ReassemblyCase& c : cases) {
    SCOPED_TRACE(c.name);
    rld_rig::Rig rig;
    rig.from_llm(GRR_CONFIG_REQ, rld_rig::bytes_of(t_rld_GrrConfigReq{c.max, 4}));
    open_tbf(rig, 0);
    for (unsigned i = 0; i < c.corrupt_blocks; ++i) rig.expect_report(0xD2012100);
    for (std::size_t i = 0; i < c.blocks.size(); ++i)
      rig.rx({rld_rig::data_block(kDwTfi, static_cast<std::uint8_t>(i), c.blocks[i].data, c.blocks[i].e,
                                  c.blocks[i].fbi)});
    const std::vector<rld_rig::LlcPdu> got = rig.pdus();
    ASSERT_EQ(got.size(), c.lengths.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(got[i].ack);
      EXPECT_EQ(got[i].tlli, kTlli);
      EXPECT_EQ(got[i].offset, 4);
      EXPECT_EQ(got[i].length, c.lengths[i]) << "PDU " << i;
      if (i < c.heads.size()) {
        const std::vector<std::uint8_t> head(got[i].octets.begin(),
                                             got[i].octets.begin() + static_cast<long>(c.heads[i].size()));
        EXPECT_EQ(head, c.heads[i]) << "PDU " << i;
      }
    }
    // Every block, corrupt or not, is acknowledged: a poll on the next BSN reports them all.
    rig.rx({whole_pdu(static_cast<std::uint8_t>(c.blocks.size()), 0x77, 19, 1)});
    rig.pdus();
    const std::vector<Queued> p = pdans(rig);
    ASSERT_EQ(p.size(), 1u);
    const std::string t = dissect_ul({p[0].data})[0];
    const std::uint64_t rbb = one(t, "Received Block Bitmap");
    const std::uint64_t mask = (1ull << (c.blocks.size() + 1)) - 1;
    EXPECT_EQ(rbb & mask, mask);
  }
}

// Unacknowledged mode: blocks lost on the way are zeros of the current size; a late block is dropped.
TEST(RldUnacknowledged, FillsLostBlocksWithZerosAndDropsLateOnes) {
  rld_rig::Rig rig;
  open_tbf(rig, 1);
  rig.rx({rld_rig::data_block(kDwTfi, 0, addressed(seq(1, 20), {0}), 1)});
  rig.rx({rld_rig::data_block(kDwTfi, 3, cat({L(4, 0, 1)}, seq(50, 19)), 0)});
  std::vector<rld_rig::LlcPdu> got = rig.pdus();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].ack);
  EXPECT_EQ(got[0].length, 20 + 20 + 20 + 4);
  EXPECT_EQ(got[0].octets, cat(cat(addressed(seq(1, 20), {0}), std::vector<std::uint8_t>(40, 0)), seq(50, 4)));
  rig.rx({rld_rig::data_block(kDwTfi, 2, cat({L(5, 0, 1)}, addressed(seq(90, 19), {0})), 0)});  // behind V(Q): dropped
  EXPECT_TRUE(rig.pdus().empty());
  rig.rx({rld_rig::data_block(kDwTfi, 4, cat({L(5, 0, 1)}, addressed(seq(90, 19), {0})), 0)});
  got = rig.pdus();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].octets, addressed(seq(90, 5), {0}));
}

// ---- PDAN ---------------------------------------------------------------------------------------------------------
// RRBP of a block at frame N (44.060 table 10.4.5.1): N + 13, N + 17 or 18, N + 21 or 22, N + 26,
// the later frame when the earlier one does not start a radio block (frames 0, 4, 8 of each 13).
TEST(RldPdan, GoesOutAtTheFrameTheRrbpGives) {
  struct Case {
    std::uint16_t frame;
    std::uint8_t rrbp;
    std::uint16_t expected;
  };
  const Case cases[] = {{0, 0, 13},  {0, 1, 17},    {4, 1, 21},     {8, 1, 26},    {13, 1, 30},
                        {0, 2, 21},  {4, 2, 26},    {13, 2, 34},    {8, 2, 30},    {0, 3, 26},
                        {21, 3, 47}, {42419, 0, 0}, {42427, 1, 13}, {42427, 3, 21}};
  rld_rig::Rig rig;
  open_tbf(rig, 0);
  std::uint8_t bsn = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "frame " << c.frame << " RRBP " << int(c.rrbp));
    rig.rx({rld_rig::data_block(kDwTfi, bsn, {L(19, 0, 1)}, 0, 0, 1, c.rrbp, 0, c.frame, 625 * 3)});
    rig.pdus();
    const std::vector<Queued> p = pdans(rig);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].frame, c.expected);
    EXPECT_EQ(p[0].qb, 625 * 3);
    EXPECT_EQ(p[0].msg_id, 0);
    ++bsn;
  }
}

// The bitmap tshark reads: SSN = V(R), bit i for BSN SSN - 64 + i, received blocks 1.
TEST(RldPdan, ReportsTheBlocksReceivedAsTheLossesLeaveThem) {
  rld_rig::Rig rig;
  open_tbf(rig, 0);
  rig.from_rr(RLM_UPDATE_RETRY_BIT_REQ, {1});
  // BSN 0-9 sent, 3 and 7 lost; the poll on 9, then 3 comes again with a poll.
  std::vector<int> got{0, 1, 2, 4, 5, 6, 8};
  for (int b : got) rig.rx({whole_pdu(static_cast<std::uint8_t>(b), 1)});
  rig.rx({whole_pdu(9, 1, 19, 1)});
  rig.rx({whole_pdu(3, 1, 19, 1)});
  rig.pdus();
  const std::vector<Queued> p = pdans(rig);
  ASSERT_EQ(p.size(), 2u);
  const std::vector<std::string> t = dissect_ul({p[0].data, p[1].data});
  for (const std::string& s : t) {
    EXPECT_EQ(one(s, "DL TFI"), kDwTfi);
    EXPECT_EQ(one(s, "R"), 1u);
    EXPECT_EQ(one(s, "STARTING_SEQUENCE_NUMBER"), 10u);
    EXPECT_EQ(one(s, "FINAL_ACK_INDICATION"), 0u);
    EXPECT_EQ(one(s, "Exist_Channel_Request_Description"), 0u);
  }
  // The last bit (the value's bit 0) is BSN SSN - 1 = 9, bit k BSN 9 - k.
  std::uint64_t first = 0;
  for (int b : {0, 1, 2, 4, 5, 6, 8, 9}) first |= 1ull << (9 - b);
  const std::uint64_t second = first | (1ull << (9 - 3));
  EXPECT_EQ(one(t[0], "Received Block Bitmap"), first);
  EXPECT_EQ(one(t[1], "Received Block Bitmap"), second);
  EXPECT_EQ(p[0].priority, 0);
}

// The final acknowledgement, then T3192 by its cell code, and a channel request carried in a PDAN.
TEST(RldPdan, FinalAckStartsT3192AndReleasesTheTbf) {
  struct Case {
    std::uint8_t code;
    std::uint32_t ticks;  // 0: no timer
  };
  for (const Case c : {Case{0, 55}, Case{3, 0}, Case{4, 9}}) {  // 500 ms, 0 ms, 80 ms
    SCOPED_TRACE(testing::Message() << "T3192 code " << int(c.code));
    rld_rig::Rig rig;
    open_tbf(rig, 0, c.code);
    rig.rx({whole_pdu(0, 1), whole_pdu(1, 2, 19, 1, 1, 100)});
    EXPECT_EQ(rig.pdus().size(), 2u);
    const std::vector<Queued> p = pdans(rig);
    ASSERT_EQ(p.size(), 1u);
    const std::string t = dissect_ul({p[0].data})[0];
    EXPECT_EQ(one(t, "FINAL_ACK_INDICATION"), 1u);
    EXPECT_EQ(one(t, "STARTING_SEQUENCE_NUMBER"), 2u);
    EXPECT_EQ(p[0].priority, 1);
    EXPECT_TRUE(rig.take_all(rld_rig::kMac).empty());  // nothing until layer 1 has sent it
    rig.answer(p[0], true);
    EXPECT_EQ(rig.take(rld_rig::kMac, RAL_DW_TBF_RELEASE_REQ).full.at(0), 3);
    if (c.ticks == 0) {
      EXPECT_EQ(rig.take(rld_rig::kMac, RAL_DW_TBF_RELEASE_REQ).full.at(0), 0);
      rig.run_ticks(2000);
      EXPECT_TRUE(rig.take_all(rld_rig::kMac).empty());
    } else {
      rig.run_ticks(c.ticks - 8);  // the answer's own settling ran some ticks already
      EXPECT_TRUE(rig.take_all(rld_rig::kMac).empty());
      rig.run_ticks(10);
      EXPECT_EQ(rig.take(rld_rig::kMac, RAL_DW_TBF_RELEASE_REQ).full.at(0), 0);
    }
    rig.from_mac(RAL_DW_TBF_RELEASE_CNF);
    EXPECT_TRUE(rig.in_idle());
  }
}

// The network repeats a block, polled, before it has heard the final acknowledgement: a second
// final PDAN for a later frame. Whichever of the two layer 1 sends ends the TBF and starts T3192
// (44.060 9.3.2.5), and the next assignment is a new TBF with its own window.
TEST(RldPdan, EitherFinalAckSentEndsTheTbf) {
  for (const bool first_sent : {true, false}) {
    SCOPED_TRACE(first_sent ? "the first sent, the repetition's refused" : "the first refused, the repetition's sent");
    rld_rig::Rig rig;
    open_tbf(rig, 0, 0);
    rig.rx({whole_pdu(0, 1), whole_pdu(1, 2, 19, 1, 1, 100)});
    rig.rx({whole_pdu(1, 2, 19, 1, 1, 105)});  // the last block again, behind V(Q)
    EXPECT_EQ(rig.pdus().size(), 2u);
    const std::vector<Queued> p = pdans(rig);
    ASSERT_EQ(p.size(), 2u);
    const std::vector<std::string> t = dissect_ul({p[0].data, p[1].data});
    for (const std::string& x : t) EXPECT_EQ(one(x, "FINAL_ACK_INDICATION"), 1u);
    EXPECT_NE(p[0].frame, p[1].frame);
    rig.answer(p[0], first_sent);
    rig.answer(p[1], !first_sent);
    EXPECT_EQ(rig.take(rld_rig::kMac, RAL_DW_TBF_RELEASE_REQ).full.at(0), 3);
    // A new TBF on the same TFI: its BSN 0 is a new block, not a repetition.
    rig.from_mac(RAL_DW_TBF_MODIFY_IND, rld_rig::bytes_of(t_mac_RalDwTbfModifyInd{kDwTfi, 0}));
    rig.rx({whole_pdu(0, 7)});
    EXPECT_EQ(tags(rig), (std::vector<std::uint8_t>{7}));
  }
}

// In unacknowledged mode the poll of the last block is answered by a PCA, which ends the TBF.
TEST(RldPdan, EndsAnUnacknowledgedTbfWithAControlAcknowledgement) {
  rld_rig::Rig rig;
  open_tbf(rig, 1, 3);
  rig.from_rlu(RLL_UPDATE_TX_TLLI_REQ, rld_rig::bytes_of(t_rld_RllUpdateTxTlliReq{kTlli}));
  rig.rx({whole_pdu(0, 1), whole_pdu(1, 2, 19, 1, 1, 40)});  // the last block, polled
  rig.rx({whole_pdu(1, 2, 19, 1, 1, 44)});                   // sent again: the PCA was not heard
  EXPECT_EQ(tags(rig), (std::vector<std::uint8_t>{1, 2}));   // the repetition is behind V(Q)
  const std::vector<Queued> q = rig.queued();
  ASSERT_EQ(q.size(), 2u);
  for (const Queued& c : q) EXPECT_EQ(c.queue, L1_PQ_DL_CTRL_ACK);
  EXPECT_EQ(q[0].frame, 53);
  const std::vector<std::string> t = dissect_ul({q[0].data, q[1].data});
  for (const std::string& x : t) {
    EXPECT_EQ(one(x, "CTRL_ACK"), 3u);
    EXPECT_EQ(one(x, "TLLI"), kTlli);
  }
  rig.answer(q[1], true);
  EXPECT_EQ(rig.take(rld_rig::kMac, RAL_DW_TBF_RELEASE_REQ).full.at(0), 3);
  EXPECT_EQ(rig.take(rld_rig::kMac, RAL_DW_TBF_RELEASE_REQ).full.at(0), 0);
}

TEST(RldPdan, CarriesAChannelRequestOnceForItsFrame) {
  rld_rig::Rig rig;
  open_tbf(rig, 0);
  rig.from_mac(RAL_DW_TBF_CHANNEL_REQUEST_IND, rld_rig::bytes_of(t_mac_RalDwTbfChannelRequestInd{0, 2, 9, 1, 1234}));
  rig.rx({whole_pdu(0, 1, 19, 1, 0, 26)});
  rig.rx({whole_pdu(1, 2, 19, 1, 0, 26)});  // polled for the same frame: that frame is taken
  rig.pdus();
  std::vector<Queued> p = pdans(rig);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].msg_id, 1);
  EXPECT_EQ(p[0].priority, 1);
  EXPECT_EQ(p[0].byte_offset, 14);
  EXPECT_EQ(p[0].bit_offset, 4);
  const std::string t = dissect_ul({p[0].data})[0];
  EXPECT_EQ(one(t, "Exist_Channel_Request_Description"), 1u);
  EXPECT_EQ(one(t, "PEAK_THROUGHPUT_CLASS"), 9u);
  EXPECT_EQ(one(t, "RADIO_PRIORITY"), 2u);
  EXPECT_EQ(one(t, "RLC_MODE"), 0u);
  EXPECT_EQ(one(t, "LLC_PDU_TYPE"), 1u);
  EXPECT_EQ(one(t, "RLC_OCTET_COUNT"), 1234u);
  rig.answer(p[0], false);  // not sent: the request goes in the next PDAN
  rig.rx({whole_pdu(2, 3, 19, 1, 0, 52)});
  rig.pdus();
  p = pdans(rig);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].msg_id, 1);
  rig.answer(p[0], true);
  rig.take(rld_rig::kMac, RAL_DW_TBF_CHANNEL_REQUEST_RSP);
  rig.rx({whole_pdu(3, 4, 19, 1, 0, 104)});
  rig.pdus();
  p = pdans(rig);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].msg_id, 0);
  EXPECT_EQ(p[0].byte_offset, 11);
  EXPECT_EQ(p[0].bit_offset, 4);
}

// A channel request while a PDAN without one waits in layer 1 (44.060 8.1.1.1.2: the request goes
// in the next PDAN the handset sends): a PDAN with the request for that frame, built from the window
// as it is then (layer 1 sends the newer record of a frame and refuses the older). Once layer 1
// has answered the waiting PDAN, or refuses the new one, the request goes in the next poll's.
TEST(RldPdan, AChannelRequestTakesTheFrameOfAPdanStillWaiting) {
  enum class Then { kReplacedSent, kOldAlreadySent, kReplacementMissed };
  struct Case {
    const char* name;
    Then then;
  };
  const Case cases[] = {{"replaced and sent", Then::kReplacedSent},
                        {"the waiting one was sent already", Then::kOldAlreadySent},
                        {"the replacement came too late", Then::kReplacementMissed}};
  const auto request = t_mac_RalDwTbfChannelRequestInd{0, 1, 3, 1, 700};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rld_rig::Rig rig;
    open_tbf(rig, 0);
    rig.rx({whole_pdu(0, 1, 19, 1, 0, 0)});  // polled, RRBP 0: the PDAN at frame 13
    rig.rx({whole_pdu(1, 2, 19, 1, 0, 4)});  // polled: a second PDAN waits, at frame 17
    rig.rx({whole_pdu(2, 3)});
    rig.pdus();
    const std::vector<Queued> waiting = pdans(rig);
    ASSERT_EQ(waiting.size(), 2u);
    ASSERT_EQ(waiting[0].frame, 13);
    EXPECT_EQ(waiting[0].msg_id, 0);
    if (c.then == Then::kOldAlreadySent) rig.answer(waiting[0], true);
    rig.from_mac(RAL_DW_TBF_CHANNEL_REQUEST_IND, rld_rig::bytes_of(request));
    std::vector<Queued> p = pdans(rig);
    if (c.then == Then::kOldAlreadySent) {
      // The oldest waiting one is taken: here the PDAN of frame 17.
      ASSERT_EQ(p.size(), 1u);
      EXPECT_EQ(p[0].frame, 17);
      EXPECT_EQ(p[0].msg_id, 1);
      rig.answer(waiting[1], false);
      rig.answer(p[0], true);
      rig.take(rld_rig::kMac, RAL_DW_TBF_CHANNEL_REQUEST_RSP);
      continue;
    }
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].frame, 13);
    EXPECT_EQ(p[0].qb, waiting[0].qb);
    EXPECT_EQ(p[0].msg_id, 1);
    EXPECT_EQ(p[0].priority, 1);
    EXPECT_EQ(p[0].byte_offset, 14);
    EXPECT_EQ(p[0].bit_offset, 4);
    const std::vector<std::string> t = dissect_ul({waiting[0].data, p[0].data});
    EXPECT_EQ(one(t[0], "STARTING_SEQUENCE_NUMBER"), 1u);  // V(R) when it was built
    EXPECT_EQ(one(t[1], "STARTING_SEQUENCE_NUMBER"), 3u);
    EXPECT_EQ(one(t[1], "Exist_Channel_Request_Description"), 1u);
    EXPECT_EQ(one(t[1], "PEAK_THROUGHPUT_CLASS"), 3u);
    EXPECT_EQ(one(t[1], "RADIO_PRIORITY"), 1u);
    EXPECT_EQ(one(t[1], "LLC_PDU_TYPE"), 1u);
    EXPECT_EQ(one(t[1], "RLC_OCTET_COUNT"), 700u);
    if (c.then == Then::kReplacedSent) {
      rig.answer(waiting[0], false);  // the older record of the frame refused: nothing follows
      EXPECT_TRUE(rig.take_all(rld_rig::kMac).empty());
      rig.answer(p[0], true);
      rig.take(rld_rig::kMac, RAL_DW_TBF_CHANNEL_REQUEST_RSP);
    } else {
      rig.answer(waiting[0], true);
      rig.answer(p[0], false);
      EXPECT_TRUE(rig.take_all(rld_rig::kMac).empty());
    }
    // The PDAN of frame 17 was queued before the request: it stays as it was.
    rig.answer(waiting[1], true);
    rig.rx({whole_pdu(3, 4, 19, 1, 0, 26)});
    rig.pdus();
    p = pdans(rig);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].frame, 39);
    EXPECT_EQ(p[0].msg_id, c.then == Then::kReplacementMissed ? 1 : 0);
    if (c.then == Then::kReplacementMissed) {
      rig.answer(p[0], true);
      rig.take(rld_rig::kMac, RAL_DW_TBF_CHANNEL_REQUEST_RSP);
    }
  }
}

// A channel request after the final PDAN went to layer 1: that PDAN again, for its frame, with
// the request; its confirmation answers both.
TEST(RldPdan, AddsALateChannelRequestToTheFinalPdan) {
  rld_rig::Rig rig;
  open_tbf(rig, 0);
  rig.rx({whole_pdu(0, 1, 19, 1, 1, 200)});
  rig.pdus();
  std::vector<Queued> p = pdans(rig);
  ASSERT_EQ(p.size(), 1u);
  rig.from_mac(RAL_DW_TBF_CHANNEL_REQUEST_IND, rld_rig::bytes_of(t_mac_RalDwTbfChannelRequestInd{1, 1, 4, 0, 99}));
  const std::vector<Queued> again = pdans(rig);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].frame, p[0].frame);
  EXPECT_EQ(again[0].msg_id, 1);
  const std::vector<std::string> t = dissect_ul({p[0].data, again[0].data});
  EXPECT_EQ(one(t[1], "FINAL_ACK_INDICATION"), 1u);
  EXPECT_EQ(one(t[1], "STARTING_SEQUENCE_NUMBER"), 1u);
  EXPECT_EQ(one(t[1], "Received Block Bitmap"), one(t[0], "Received Block Bitmap"));
  EXPECT_EQ(one(t[1], "Exist_Channel_Request_Description"), 1u);
  EXPECT_EQ(one(t[1], "RLC_OCTET_COUNT"), 99u);
  EXPECT_EQ(one(t[1], "RLC_MODE"), 1u);
  rig.answer(again[0], true);
  EXPECT_EQ(rig.take_all(rld_rig::kMac),
            (std::vector<std::uint16_t>{RAL_DW_TBF_CHANNEL_REQUEST_RSP, RAL_DW_TBF_RELEASE_REQ}));
}

// A new assignment while T3192 runs starts a new TBF: a new window, no release at T3192's end
// (44.060 9.3.2.5: T3192 stopped). The new TBF's final acknowledgement starts T3192 again, whose
// expiry ends it: packet idle (13.1; 500 ms, 55 ticks).
TEST(RldTbf, ANewAssignmentDuringT3192StartsANewTbf) {
  rld_rig::Rig rig;
  open_tbf(rig, 0, 0);
  rig.rx({whole_pdu(0, 1, 19, 1, 1, 200)});
  rig.pdus();
  const std::vector<Queued> p = pdans(rig);
  ASSERT_EQ(p.size(), 1u);
  rig.answer(p[0], true);
  EXPECT_EQ(rig.take(rld_rig::kMac, RAL_DW_TBF_RELEASE_REQ).full.at(0), 3);
  rig.from_mac(RAL_DW_TBF_MODIFY_IND, rld_rig::bytes_of(t_mac_RalDwTbfModifyInd{kDwTfi, 0}));
  rig.run_ticks(100);  // past T3192 (55 ticks)
  EXPECT_TRUE(rig.take_all(rld_rig::kMac).empty());
  rig.rx({whole_pdu(0, 7)});
  EXPECT_EQ(tags(rig), (std::vector<std::uint8_t>{7}));
  rig.rx({whole_pdu(1, 8, 19, 1, 1, 400)});
  EXPECT_EQ(tags(rig), (std::vector<std::uint8_t>{8}));
  const std::vector<Queued> q = pdans(rig);
  ASSERT_EQ(q.size(), 1u);
  const std::string t = dissect_ul({q[0].data})[0];
  EXPECT_EQ(one(t, "FINAL_ACK_INDICATION"), 1u);
  EXPECT_EQ(one(t, "STARTING_SEQUENCE_NUMBER"), 2u);  // the new window: BSN 0 and 1
  rig.answer(q[0], true);
  EXPECT_EQ(rig.take(rld_rig::kMac, RAL_DW_TBF_RELEASE_REQ).full.at(0), 3);
  rig.run_ticks(40);
  EXPECT_TRUE(rig.take_all(rld_rig::kMac).empty());
  rig.run_ticks(20);
  EXPECT_EQ(rig.take(rld_rig::kMac, RAL_DW_TBF_RELEASE_REQ).full.at(0), 0);
  rig.from_mac(RAL_DW_TBF_RELEASE_CNF);
  EXPECT_TRUE(rig.in_idle());
}

// ---- T3190 and the TBF's life ------------------------------------------------------------------------------------
TEST(RldTbf, T3190EndsATbfThatStopsReceiving) {
  for (bool blocks : {false, true}) {
    SCOPED_TRACE(blocks ? "after data blocks" : "before any data block");
    rld_rig::Rig rig;
    const u16 before = v_rld_ExpNbT3190;
    open_tbf(rig, 0);
    if (blocks) {
      rig.rx({whole_pdu(0, 1)});
      rig.pdus();
    }
    rig.run_ticks(530);
    EXPECT_TRUE(rig.take_all(rld_rig::kMac).empty());
    rig.run_ticks(20);
    EXPECT_EQ(rig.take(rld_rig::kMac, RAL_DW_TBF_RELEASE_REQ).full.at(0), blocks ? 2 : 1);
    EXPECT_TRUE(rig.in_idle());
    EXPECT_EQ(v_rld_ExpNbT3190, before + 1);
  }
}

TEST(RldTbf, EstablishmentChecksTheTlliAndAnswersOnTheFirstBlock) {
  rld_rig::Rig rig;
  rig.configure(kOldTlli);
  rig.configure(kTlli);  // kOldTlli is the old one now
  rig.filter(3, kDwTfi);
  rig.establish(kDwTfi, 0, 0, 0xC0000BAD);
  EXPECT_EQ(rig.take(rld_rig::kMac, RAL_DW_TBF_RELEASE_REQ).full.at(0), 0);
  EXPECT_TRUE(rig.in_idle());
  rig.establish(kDwTfi, 0, 0, kOldTlli, 1);  // the old TLLI: kept
  ASSERT_TRUE(rig.in_transfer());
  EXPECT_TRUE(rig.take_all(rld_rig::kMac).empty());
  rig.rx({whole_pdu(0, 1), whole_pdu(1, 2)});
  rig.take(rld_rig::kMac, RAL_DW_TBF_ESTABLISH_RSP);
  const std::vector<rld_rig::LlcPdu> got = rig.pdus();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].tlli, kOldTlli);
  rig.from_mac(RAL_DW_TBF_ABORT_IND);
  rig.take(rld_rig::kMac, RAL_DW_TBF_ABORT_RSP);
  EXPECT_TRUE(rig.in_idle());
  // A data block in packet idle is not for a TBF.
  rig.expect_report(0xD2060100);
  rig.rx({whole_pdu(0, 1)});
}

// LLC management is inside the handset: a larger PDU than any LLC frame is its fault.
TEST(RldTbf, RefusesAPduMaximumAboveAnyLlcFrame) {
  rld_rig::Rig rig;
  rig.expect_blocking(0xD2010600);
  rig.from_llm(GRR_CONFIG_REQ, rld_rig::bytes_of(t_rld_GrrConfigReq{1561, 0}));
}

}  // namespace
