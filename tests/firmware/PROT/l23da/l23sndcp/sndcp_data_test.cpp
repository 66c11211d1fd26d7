// SNDCP data transfer (3GPP TS 44.065 6.7, 7.2): the users' N-PDUs cut into SN-DATA and
// SN-UNITDATA segments (each read by tshark's sndcp dissector), the network's segments put
// back together, acknowledged-mode recovery and LLC's confirmations.
#include <gtest/gtest.h>

#include <string>

#include "sndcp_rig.h"
#include "tshark.h"

namespace {

using namespace sndcp_rig;

struct SegCase {
  const char* name;
  std::uint8_t reliability;  // 2 acknowledged, 3 unacknowledged
  std::uint16_t n201;
  std::size_t npdu;
  std::vector<std::size_t> data;    // octets each segment carries
  std::vector<std::uint8_t> first;  // octet 1 of each segment (NSAPI 5)
};

TEST(SndcpData, SegmentationFollowsN201) {
  const SegCase cases[] = {
      {"ack 1200 at N201-I 500", 2, 500, 1200, {497, 499, 204}, {0x55, 0x15, 0x05}},
      {"unack 1000 at N201-U 500", 3, 500, 1000, {496, 497, 7}, {0x75, 0x35, 0x25}},
      {"ack N201-I - 3", 2, 500, 497, {497}, {0x45}},
      {"unack N201-U - 4", 3, 500, 496, {496}, {0x65}},
  };
  for (const SegCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    const bool ack = c.reliability <= 2;
    rig.active(5, 3, c.reliability, c.n201, c.n201);
    rig.npdu(5, c.npdu);
    const Rig::Out o = rig.out();
    ASSERT_EQ(o.segments.size(), c.data.size());
    Bytes joined;
    std::vector<Bytes> pdus;
    for (std::size_t k = 0; k < o.segments.size(); ++k) {
      SCOPED_TRACE(k);
      const Segment& s = o.segments[k];
      EXPECT_EQ(s.type, ack ? LL_DATA_REQ : LL_UNITDATA_REQ);
      EXPECT_LE(s.pdu.size(), c.n201);
      EXPECT_EQ(s.pdu[0], c.first[k]);
      const std::size_t header = ack ? (k == 0 ? 3 : 1) : (k == 0 ? 4 : 3);
      ASSERT_EQ(s.pdu.size(), header + c.data[k]);
      joined.insert(joined.end(), s.pdu.begin() + static_cast<long>(header), s.pdu.end());
      if (ack) {
        // N-PDU 0: the reference names segment, number and NSAPI.
        EXPECT_EQ(s.req.v_L3PDURef, (k << 12) | 5);
        if (k == 0) {
          EXPECT_EQ(s.pdu[2], 0);
        }
      } else {
        // Segment number in the high nibble, N-PDU number 0.
        EXPECT_EQ(s.pdu[header - 2], k << 4);
        EXPECT_EQ(s.pdu[header - 1], 0);
      }
      EXPECT_EQ(s.req.v_SAPI, 3);
      EXPECT_EQ(s.req.v_RLCMode, LL_RLC_ACK_MODE);
      pdus.push_back(s.pdu);
    }
    EXPECT_EQ(joined, Pattern(c.npdu));
    if (!tshark::present()) continue;
    const std::vector<std::string> t = tshark::dissect_each(pdus, "sndcp");
    ASSERT_EQ(t.size(), pdus.size());
    for (std::size_t k = 0; k < t.size(); ++k) {
      SCOPED_TRACE(t[k]);
      EXPECT_EQ(t[k].find("Malformed"), std::string::npos);
      EXPECT_NE(t[k].find("NSAPI: Dynamically allocated (5)"), std::string::npos);
      EXPECT_NE(t[k].find(ack ? "Type: SN-DATA PDU" : "Type: SN-UNITDATA PDU"), std::string::npos);
      const bool more = k + 1 < t.size();
      EXPECT_NE(t[k].find(more ? "More bit: Not the last segment" : "More bit: Last segment"), std::string::npos);
      EXPECT_NE(t[k].find(k == 0 ? "This SN-PDU is the first segment" : "This SN-PDU is not the first segment"),
                std::string::npos);
      if (ack && k == 0) {
        EXPECT_NE(t[k].find("N-PDU: 0"), std::string::npos);
      }
      if (!ack) {
        EXPECT_NE(t[k].find("= Segment: " + std::to_string(k)), std::string::npos);
        EXPECT_NE(t[k].find("= N-PDU: 0"), std::string::npos);
      }
    }
  }
}

// With the segment buffers used up, an unacknowledged N-PDU sends nothing (no first segment
// without the rest) and waits; once the lower layers have given buffers back, the retry sends it
// whole with its number, and the next N-PDU takes the next number: none is lost.
TEST(SndcpData, AnNpduThatFindsNoBuffersWaitsAndGoesWholeLater) {
  Rig rig;
  rig.active(5, 3, 3, 500, 500);
  std::vector<u8*> held;
  while (u8* b = static_cast<u8*>(dmm0_4GetMemoryNoTrap(24, sndcp_rig::kLl, 600))) held.push_back(b);
  ASSERT_FALSE(held.empty());
  // One buffer back: the first of the three segments would find one, the second none.
  dmm0_5ReleaseMemory(held.back());
  held.pop_back();
  rig.npdu(5, 1000);
  EXPECT_TRUE(rig.out().segments.empty());
  rig.run_for(board::from_ms(100));
  EXPECT_TRUE(rig.out().segments.empty()) << "still no buffers";
  for (u8* b : held) dmm0_5ReleaseMemory(b);
  rig.run_for(board::from_ms(100));
  rig.npdu(5, 100, 7);
  const Rig::Out o = rig.out();
  ASSERT_EQ(o.segments.size(), 4u);
  Bytes joined;
  for (std::size_t k = 0; k < 3; ++k) {
    const std::size_t header = k == 0 ? 4 : 3;
    EXPECT_EQ(o.segments[k].pdu[header - 2], k << 4) << "segment " << k;
    EXPECT_EQ(o.segments[k].pdu[header - 1], 0) << "N-PDU 0";
    joined.insert(joined.end(), o.segments[k].pdu.begin() + static_cast<long>(header), o.segments[k].pdu.end());
  }
  EXPECT_EQ(joined, Pattern(1000));
  EXPECT_EQ(o.segments[3].pdu[3], 1) << "the next N-PDU is number 1";
}

TEST(SndcpData, UnacknowledgedSegmentsOutOfOrderAreReassembledInOrder) {
  Rig rig;
  rig.active(6, 3, 3);
  // N-PDU number 0x123 in three segments: first (0), 2 (last), 1.
  const Bytes a = Pattern(10, 0), b = Pattern(10, 10), c = Pattern(5, 20);
  Bytes s0{0x76, 0x00, 0x01, 0x23}, s1{0x36, 0x11, 0x23}, s2{0x26, 0x21, 0x23};
  s0.insert(s0.end(), a.begin(), a.end());
  s1.insert(s1.end(), b.begin(), b.end());
  s2.insert(s2.end(), c.begin(), c.end());
  rig.pdu_in(LL_UNITDATA_IND, 3, s0);
  rig.pdu_in(LL_UNITDATA_IND, 3, s2);
  EXPECT_TRUE(rig.out().npdus.empty());
  rig.pdu_in(LL_UNITDATA_IND, 3, s1);
  const Rig::Out o = rig.out();
  ASSERT_EQ(o.npdus.size(), 1u);
  EXPECT_EQ(o.npdus[0].nsapi, 6);
  EXPECT_EQ(o.npdus[0].data, Pattern(25));
  EXPECT_TRUE(rig.reports.empty());
}

TEST(SndcpData, RecoveryDropsOtherNumbersAndEndsOnTheExpectedOne) {
  Rig rig;
  rig.active(5, 3, 2);
  // After the establishment the NSAPI recovers and expects N-PDU 0: N-PDU 7 is dropped.
  rig.pdu_in(LL_DATA_IND, 3, {0x45, 0x00, 0x07, 0xAA});
  EXPECT_TRUE(rig.out().npdus.empty());
  rig.pdu_in(LL_DATA_IND, 3, {0x45, 0x00, 0x00, 0xBB});
  rig.pdu_in(LL_DATA_IND, 3, {0x45, 0x00, 0x05, 0xCC});  // recovery over: delivered
  // Two segments of N-PDU 6.
  rig.pdu_in(LL_DATA_IND, 3, {0x55, 0x00, 0x06, 0x01, 0x02});
  rig.pdu_in(LL_DATA_IND, 3, {0x05, 0x03});
  const Rig::Out o = rig.out();
  ASSERT_EQ(o.npdus.size(), 3u);
  EXPECT_EQ(o.npdus[0].data, Bytes{0xBB});
  EXPECT_EQ(o.npdus[1].data, Bytes{0xCC});
  EXPECT_EQ(o.npdus[2].data, (Bytes{0x01, 0x02, 0x03}));
}

TEST(SndcpData, AFollowingSegmentWithoutItsFirstReestablishesTheLink) {
  Rig rig;
  rig.active(5, 3, 2);
  rig.pdu_in(LL_DATA_IND, 3, {0x05, 0x03});
  const Rig::Out o = rig.out();
  ASSERT_EQ(o.to_ll.size(), 1u);
  EXPECT_EQ(o.to_ll[0].type, LL_ESTABLISH_REQ);
  EXPECT_EQ(o.to_ll[0].full.at(0), 0);  // an empty layer-3 block
  EXPECT_TRUE(o.npdus.empty());
}

// Each acknowledged N-PDU stays until LLC confirmed its last segment: a re-establishment sends
// again exactly what is unconfirmed, with its number.
TEST(SndcpData, ConfirmationOfTheLastSegmentReleasesTheNpdu) {
  Rig rig;
  rig.active(5, 3, 2);
  rig.npdu(5, 1200);
  ASSERT_EQ(rig.out().segments.size(), 3u);
  rig.data_cnf(3, {0x0005, 0x1005});
  rig.ll_params(LL_ESTABLISH_IND, 3, 500, 500);
  Rig::Out o = rig.out();
  ASSERT_EQ(o.segments.size(), 3u);  // still queued: sent again, N-PDU 0
  EXPECT_EQ(o.segments[0].pdu[2], 0);
  rig.data_cnf(3, {0x0005, 0x1005, 0x2005});
  rig.ll_params(LL_ESTABLISH_IND, 3, 500, 500);
  o = rig.out();
  EXPECT_TRUE(o.segments.empty());
  // The next N-PDU takes number 1.
  rig.npdu(5, 10);
  o = rig.out();
  ASSERT_EQ(o.segments.size(), 1u);
  EXPECT_EQ(o.segments[0].pdu[2], 1);
  EXPECT_TRUE(rig.reports.empty());
}

// A confirmation out of order or for an NSAPI gone is a race with LLC: reported, never a restart.
TEST(SndcpData, ConfirmationsOutOfOrderAreDroppedWithAReport) {
  Rig rig;
  rig.active(5, 3, 2);
  rig.npdu(5, 1200);
  rig.out();
  rig.data_cnf(3, {0x1005});
  rig.data_cnf(3, {0x0009});
  EXPECT_EQ(rig.count_report(0xD8020601), 2u);
  EXPECT_EQ(rig.blocking, 0u);
}

// Network SN-PDUs are outside input: whatever arrives is dropped or delivered, never a restart,
// and what follows is received as usual.
struct BadCase {
  const char* name;
  std::uint16_t type;
  std::vector<Bytes> pdus;
};

Bytes Seg(Bytes head, std::size_t n) {
  const Bytes d = Pattern(n);
  head.insert(head.end(), d.begin(), d.end());
  return head;
}

TEST(SndcpData, BadNetworkPdusAreDropped) {
  const BadCase cases[] = {
      {"unknown NSAPI", LL_UNITDATA_IND, {{0x69, 0x00, 0x00, 0x01, 0xAA}}},
      {"NSAPI below 5", LL_UNITDATA_IND, {{0x62, 0x00, 0x00, 0x01, 0xAA}}},
      {"unknown PCOMP", LL_UNITDATA_IND, {{0x66, 0x03, 0x00, 0x01, 0xAA}}},
      {"unknown DCOMP", LL_UNITDATA_IND, {{0x66, 0x20, 0x00, 0x01, 0xAA}}},
      {"a following segment first", LL_UNITDATA_IND, {{0x26, 0x10, 0x01, 0xAA}}},
      {"a first segment numbered 1", LL_UNITDATA_IND, {{0x66, 0x00, 0x10, 0x01, 0xAA}}},
      {"SN-DATA for an unacknowledged NSAPI", LL_DATA_IND, {{0x46, 0x00, 0x01, 0xAA}}},
      {"SN-DATA in LL_UNITDATA_IND", LL_UNITDATA_IND, {{0x46, 0x00, 0x01, 0xAA}}},
      {"headers cut short", LL_UNITDATA_IND, {{0x66, 0x00}, {0x76, 0x00, 0x00, 0x01, 0xAA}, {0x36}}},
      {"past the largest N-PDU", LL_UNITDATA_IND, {Seg({0x76, 0x00, 0x00, 0x02}, 1000), Seg({0x26, 0x10, 0x02}, 600)}},
      {"a first segment past the largest N-PDU",
       LL_UNITDATA_IND,
       {Seg({0x76, 0x00, 0x00, 0x05}, 1510), Seg({0x26, 0x10, 0x05}, 5)}},
      {"a segment beyond the last",
       LL_UNITDATA_IND,
       {Seg({0x76, 0x00, 0x00, 0x03}, 5), Seg({0x26, 0x20, 0x03}, 5), Seg({0x36, 0x30, 0x03}, 5)}},
      {"a segment number held twice",
       LL_UNITDATA_IND,
       {Seg({0x76, 0x00, 0x00, 0x04}, 5), Seg({0x36, 0x10, 0x04}, 5), Seg({0x36, 0x10, 0x04}, 5)}},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.active(6, 3, 3);
    for (const Bytes& p : c.pdus) rig.pdu_in(c.type, 3, p);
    EXPECT_TRUE(rig.out().npdus.empty());
    EXPECT_EQ(rig.blocking, 0u);
    rig.pdu_in(LL_UNITDATA_IND, 3, {0x66, 0x00, 0x00, 0x09, 0x42});
    const Rig::Out o = rig.out();
    ASSERT_EQ(o.npdus.size(), 1u);
    EXPECT_EQ(o.npdus[0].data, Bytes{0x42});
  }
}

}  // namespace
