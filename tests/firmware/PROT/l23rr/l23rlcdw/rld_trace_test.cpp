// The RLC downlink's application traces (process 7): each indication of layer 1 on the PDCH
// (code 101) and the PCCCH (code 102) block by block, and each change of the coding scheme of
// the data blocks or of the control blocks (code 88, previous and new; none known at the start).
#include <gtest/gtest.h>

#include "appl_trace.h"
#include "l23rlcdw.h"
#include "rtkconf.h"
#include "rld_steps.h"

using namespace rld_steps;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A block's trace: its frame and QB (high octet first), flags (bit 0 bad, bit 1 full PCCCH),
// coding scheme, then the octets the kind of block keeps.
Bytes Head(std::uint16_t frame, std::uint16_t qb, std::uint8_t flags, std::uint8_t cs) {
  return {static_cast<std::uint8_t>(frame >> 8),
          static_cast<std::uint8_t>(frame),
          static_cast<std::uint8_t>(qb >> 8),
          static_cast<std::uint8_t>(qb),
          flags,
          cs};
}

TEST(RldTrace, IndicationsBlockByBlockAndEachCodingSchemeChange) {
  rld_rig::Rig rig;
  open_tbf(rig, 0);
  appl_trace::Traces traces(PROCESS_RLD);
  // A CS-1 data block with two length indicators (E 0 in the header: 44.060 10.4.13), a PACKET
  // DOWNLINK DUMMY CONTROL BLOCK (message type 100101, 11.2.0.1) and a block layer 1 marks bad.
  Bytes two = {L(5, 1, 0), L(10, 0, 1)};
  two.push_back(kLlcAddress);
  two.resize(20, 0x11);
  Block data = rld_rig::data_block(kDwTfi, 0, two, 0, 0, 0, 0, 0, 100, 1250);
  Block dummy = rld_rig::ctrl_block(Bytes(22, 0x2B), 0, 0, 104, 1250);
  dummy.data[1] = 0x25 << 2;
  Block bad = whole_pdu(1, 0x41, 19, 0, 0, 108);
  bad.tfi_bfi = 1;
  rig.rx({data, dummy, bad});
  rig.pdus();
  // A CS-2 data block: the data blocks' coding scheme changes.
  Block cs2 = rld_rig::data_block(kDwTfi, 1, {L(19, 0, 1), kLlcAddress}, 0, 0, 0, 0, 1, 112, 1250);
  rig.rx({cs2});
  rig.pdus();
  // On the PCCCH: one dummy control block, the full-PCCCH flag set.
  Block pccch = dummy;
  pccch.frame = 120;
  pccch.qb = 0;
  pccch.full_pccch = 1;
  rig.rx_pccch(pccch);

  Bytes ind1 = Head(100, 1250, 0, 0);
  ind1.insert(ind1.end(), data.data.begin(), data.data.begin() + 5);  // header and the two LIs
  const Bytes d = Head(104, 1250, 0, 0);
  ind1.insert(ind1.end(), d.begin(), d.end());
  ind1.push_back(dummy.data[0]);
  ind1.push_back(dummy.data[1]);
  const Bytes b = Head(108, 0, 1, 0);
  ind1.insert(ind1.end(), b.begin(), b.end());
  Bytes ind2 = Head(112, 1250, 0, 1);
  ind2.insert(ind2.end(), cs2.data.begin(), cs2.data.begin() + 4);  // header and its LI
  Bytes ind3 = Head(120, 0, 2, 0);
  ind3.push_back(dummy.data[0]);
  ind3.push_back(dummy.data[1]);
  struct Want {
    std::uint8_t code;
    Bytes data;
  };
  const std::vector<Want> want = {
      {RLD_TRACE_PDCH_IND, ind1}, {RLD_TRACE_CS_CHANGE, {255, 0}}, {RLD_TRACE_CS_CHANGE, {255, 0}},
      {RLD_TRACE_PDCH_IND, ind2}, {RLD_TRACE_CS_CHANGE, {0, 1}},   {RLD_TRACE_PCCCH_IND, ind3},
  };
  const auto got = traces.records();
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].code, want[i].code);
    EXPECT_EQ(got[i].data, want[i].data);
  }
}

}  // namespace
