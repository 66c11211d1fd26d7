// The RLC uplink's data blocks on the booted handset: countdown values (3GPP TS 44.060 9.3.1),
// length indicators and the TLLI of one-phase access (10.2.2, 10.4), every block read back by
// tshark's gsm_rlcmac_ul and the LLC frames joined again from the blocks' segments.
#include <gtest/gtest.h>

#include <numeric>

#include "appl_trace.h"
#include "l23mac.h"
#include "l23rlcup.h"
#include "rlu_rig.h"
#include "rlu_steps.h"
#include "tshark.h"

namespace {

using rlu_rig::Block;
using rlu_test::Bytes;

struct CvCase {
  const char* name;
  std::vector<std::size_t> frames;  // acknowledged-mode LLC frames, in order
  std::uint8_t cs, timeslots, bs_cv_max;
  bool contention;                // one-phase access: blocks carry the TLLI (in CS-1)
  unsigned tbc;                   // blocks the frames take (44.060 10.4.14 layout)
  std::vector<std::uint8_t> lis;  // the first block's length indicator octets
};

// 44.060 9.3.1: CV = round-up((TBC - BSN' - 1) / NTS), 15 above BS_CV_MAX.
std::vector<std::uint8_t> StandardCv(unsigned tbc, unsigned nts, unsigned bs_cv_max) {
  std::vector<std::uint8_t> v;
  for (unsigned b = 0; b < tbc; ++b) {
    const unsigned x = (tbc - b - 1 + nts - 1) / nts;
    v.push_back(static_cast<std::uint8_t>(x > bs_cv_max ? 15 : x));
  }
  return v;
}

TEST(RluBlocks, CountdownAndLayoutAsTheStandardGivesThem) {
  if (!tshark::present()) return;
  const CvCase cases[] = {
      // 99 octets + LI: 100 octets, CS-2 (30 per block), 2 timeslots: B 4, x 3, CV 2.
      {"cs2-2ts", {99}, 1, 0xC0, 6, false, 4, {}},
      // 150 octets CS-1 (20 per block): 8 blocks; on 1 timeslot the first is above BS_CV_MAX 6.
      {"cs1-1ts", {150}, 0, 0x80, 6, false, 8, {}},
      {"cs1-4ts", {150}, 0, 0xF0, 15, false, 8, {}},
      // One-phase access with TLLI blocks in CS-1: 16 octets of data per block.
      {"tlli-cs1", {47}, 1, 0x80, 6, true, 3, {}},
      // A frame whose rest exactly fills a block that is not the last: LI 0, M 0, E 1, and its
      // last octet opens the next block.
      {"exact-fill", {20, 30}, 0, 0x80, 6, false, 3, {0x01}},
      // Two frames ending in one block: two LI octets, the first with M 1 and E 0.
      {"two-ends", {5, 6}, 0, 0x80, 6, false, 1, {0x16, 0x19}},
  };
  for (const CvCase& c : cases) {
    SCOPED_TRACE(c.name);
    rlu_rig::Rig rig;
    rlu_test::SetTlli(rig, 0xC0A1B2C3);
    std::vector<std::uint16_t> ids;
    for (std::size_t n : c.frames) ids.push_back(rig.frame_now(Bytes(n, static_cast<std::uint8_t>(ids.size() + 1))));
    rig.settle();
    rlu_test::TakeEstablishReq(rig);
    rlu_rig::Rig::Assignment a;
    a.cs = c.cs;
    a.timeslots = c.timeslots;
    a.bs_cv_max = c.bs_cv_max;
    a.contention = c.contention ? 0 : 1;
    rig.assign(a);
    const std::vector<Block> blocks = rlu_test::SendAll(rig, 200);
    ASSERT_EQ(blocks.size(), c.tbc);
    std::vector<std::uint8_t> cvs, bsns;
    for (const Block& b : blocks) {
      cvs.push_back(b.cv());
      bsns.push_back(b.bsn());
      EXPECT_EQ(b.tfi(), 5);
      EXPECT_EQ(b.ti(), c.contention ? 1 : 0);
      EXPECT_EQ(b.cs, c.contention ? 0 : c.cs);
    }
    const unsigned nts = static_cast<unsigned>(__builtin_popcount(c.timeslots));
    EXPECT_EQ(cvs, StandardCv(c.tbc, nts, c.bs_cv_max));
    std::vector<std::uint8_t> want_bsn(c.tbc);
    std::iota(want_bsn.begin(), want_bsn.end(), 0);
    EXPECT_EQ(bsns, want_bsn);
    if (!c.lis.empty()) {
      EXPECT_EQ(rlu_rig::parse(blocks[0]).li, c.lis);
    }
    if (c.contention) {
      // 16 octets of the frame after the TLLI in the first block (no LI: it continues).
      const rlu_rig::Parsed p = rlu_rig::parse(blocks[0]);
      EXPECT_TRUE(p.has_tlli);
      EXPECT_EQ(p.tlli, 0xC0A1B2C3u);
      ASSERT_EQ(p.segments.size(), 1u);
      EXPECT_EQ(p.segments[0].data.size(), 16u);
    }
    // The frames come back whole and in order from the blocks' segments.
    std::vector<std::vector<std::uint8_t>> want;
    for (std::uint16_t id : ids) want.push_back(rig.frames[id].data);
    EXPECT_EQ(rlu_test::Reassemble(blocks), want);
    // tshark reads every block as an uplink RLC data block with these fields, nothing malformed.
    const std::vector<std::string> texts = rlu_rig::dissect(blocks);
    ASSERT_EQ(texts.size(), blocks.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string& t = texts[i];
      EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
      EXPECT_EQ(t.find("(Warning/"), std::string::npos) << t;
      EXPECT_EQ(tshark::field_values(t, "CV"), std::vector<std::uint64_t>{cvs[i]}) << t;
      EXPECT_EQ(tshark::field_values(t, "BSN"), std::vector<std::uint64_t>{bsns[i]}) << t;
      EXPECT_EQ(tshark::field_values(t, "UL TFI"), std::vector<std::uint64_t>{5}) << t;
      EXPECT_EQ(tshark::field_values(t, "TI"), std::vector<std::uint64_t>{c.contention ? 1u : 0u}) << t;
      const rlu_rig::Parsed p = rlu_rig::parse(blocks[i]);
      std::vector<std::uint64_t> li;
      for (std::uint8_t o : p.li) li.push_back(o >> 2);
      EXPECT_EQ(tshark::field_values(t, "Length Indicator"), li) << t;
      if (c.contention) {
        EXPECT_NE(t.find("TLLI: 0xc0a1b2c3"), std::string::npos) << t;
      }
    }
    // Every frame was confirmed sent to LLC once.
    for (std::uint16_t id : ids) {
      EXPECT_EQ(rig.frames[id].sent, 1u);
      EXPECT_EQ(rig.frames[id].flushed, 0u);
    }
    rlu_test::FinalAck(rig, c.contention);
  }
}

}  // namespace

namespace {

// Each block handed to layer 1 is traced field by field (application traces of process 6, one
// octet each, codes 91 to 100): a counter of the blocks sent, then coding scheme, payload type,
// CV, SI, R, TFI, TI, BSN and E as the block layer 1 got carries them (44.060 10.2.2). A frame
// of 100 octets in CS-2 on two timeslots with contention resolved: four blocks.
TEST(RluBlocks, EachBlockSentIsTracedFieldByField) {
  rlu_rig::Rig rig;
  appl_trace::Traces traces(rlu_rig::kRlu);
  rlu_test::SetTlli(rig, 0xC0A1B2C3);
  rig.frame(Bytes(100, 5));
  rlu_test::TakeEstablishReq(rig);
  rlu_rig::Rig::Assignment a;  // CS-2, 2 timeslots, TFI 5
  rig.assign(a);
  const std::vector<Block> sent = rlu_test::SendAll(rig, 20);
  ASSERT_EQ(sent.size(), 4u);
  rig.settle_long();                              // the trace link writes what it holds
  std::vector<std::vector<std::uint8_t>> fields;  // per block: the ten traced octets
  for (const tracecodec::Record& r : traces.records()) {
    if (r.code < RLU_TRACE_BLOCK_COUNTER || r.code > RLU_TRACE_BLOCK_COUNTER + 9) continue;
    ASSERT_EQ(r.data.size(), 1u) << int(r.code);
    if (r.code == RLU_TRACE_BLOCK_COUNTER) fields.emplace_back();
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(r.code, RLU_TRACE_BLOCK_COUNTER + fields.back().size()) << "the fields in order";
    fields.back().push_back(r.data[0]);
  }
  // One trace for each block handed to layer 1, in the order handed over: the ones it sent, then
  // the ones still in its queue (resends of blocks pending acknowledgement among them).
  std::vector<Block> handed = rig.sent();
  for (const Block& b : rig.queued()) handed.push_back(b);
  ASSERT_EQ(fields.size(), handed.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Block& b = handed[i];
    SCOPED_TRACE(i);
    const std::vector<std::uint8_t> want = {static_cast<std::uint8_t>(fields[0][0] + i),
                                            b.cs,
                                            static_cast<std::uint8_t>(b.bytes[0] >> 6),
                                            b.cv(),
                                            b.si(),
                                            static_cast<std::uint8_t>(b.bytes[0] & 1),
                                            b.tfi(),
                                            b.ti(),
                                            b.bsn(),
                                            static_cast<std::uint8_t>(b.bytes[2] & 1)};
    EXPECT_EQ(fields[i], want);
    EXPECT_EQ(b.cs, 1) << "CS-2";
    EXPECT_EQ(b.tfi(), 5);
  }
  rlu_test::FinalAck(rig, false, 0xC0A1B2C3, 1);
}

}  // namespace
