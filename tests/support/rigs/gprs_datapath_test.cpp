// The GPRS data-path stand-in: LLC frames cut into CS-1 uplink blocks as GSM
// 04.60 10.4.14 lays them out (read back by the scripted SGSN's own reader),
// downlink blocks of the network put back together, and LLC management's
// services to GMM (assignment, suspension, flushing, status).
#include "gprs_datapath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board/net_packet.h"
#include "board/net_sgsn.h"
#include "l1_rig.h"
#include "l23llc.h"
#include "rrm42gpag.h"
#include "rtkgener.h"
#include "tshark.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Frame(std::uint8_t sapi, std::size_t info) {
  Bytes i(info);
  for (std::size_t k = 0; k < info; ++k) i[k] = static_cast<std::uint8_t>(k * 7 + sapi);
  return board::llc::build_ui(sapi, false, 0, true, i);
}

TEST(GprsDataPathBlocks, FramesOfEveryLengthGoThroughTheUplinkBlocksWhole) {
  // Lengths around the block's 16 octets after the TLLI: a frame ending with room for another,
  // one ending with no room left, one filling a block exactly, several in one block.
  const std::vector<std::vector<std::size_t>> cases = {{10},     {13},        {14},      {15},    {16},     {17},
                                                       {30},     {10, 20},    {9, 9},    {10, 3}, {11, 11}, {13, 20},
                                                       {14, 20}, {10, 1, 40}, {7, 7, 7}, {120},   {200, 6}};
  for (const auto& lengths : cases) {
    std::vector<Bytes> frames;
    std::string name = "frames of";
    for (std::size_t l : lengths) {
      frames.push_back(Frame(1, l > 6 ? l - 6 : 0));  // l octets, at least the header and FCS
      name += " " + std::to_string(frames.back().size());
    }
    SCOPED_TRACE(name);
    const auto blocks = gprs_datapath::UplinkBlocks(3, 0xC0001234, frames);
    ASSERT_FALSE(blocks.empty());
    board::NetSgsn sgsn{board::NetSgsn::Script{}};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      // Header: payload type 00, the countdown to 0 (BS_CV_MAX 15), TFI with TI, BSN.
      EXPECT_EQ(blocks[i][0] >> 6, 0);
      EXPECT_EQ((blocks[i][0] >> 2) & 0x0F, std::min<std::size_t>(15, blocks.size() - 1 - i));
      EXPECT_EQ(blocks[i][1], 3 << 1 | 1);
      EXPECT_EQ(blocks[i][2] >> 1, i);
      (void)sgsn.take_block(blocks[i]);
    }
    EXPECT_EQ(sgsn.bad_blocks(), 0u);
    EXPECT_EQ(sgsn.bad_frames(), 0u);
    ASSERT_EQ(sgsn.received().size(), frames.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
      EXPECT_EQ(sgsn.received()[k].raw, frames[k]) << "frame " << k;
      EXPECT_EQ(sgsn.received()[k].tlli, 0xC0001234u);
    }
    // Each block carries at most 20 octets after its header: no frame is given more blocks than
    // its octets, indicators and the TLLIs need.
    std::size_t total = 0;
    for (const Bytes& f : frames) total += f.size() + 1;
    EXPECT_LE(blocks.size(), total / 16 + 2);
  }
}

TEST(GprsDataPathBlocks, DownlinkBlocksOfTheNetworkArePutTogether) {
  // The network's CS-1 downlink data blocks (unacknowledged mode, the last with FBI).
  for (std::size_t n : {1u, 19u, 20u, 21u, 39u, 40u, 41u, 100u}) {
    Bytes payload(n);
    for (std::size_t k = 0; k < n; ++k) payload[k] = static_cast<std::uint8_t>(k ^ 0x5A);
    gprs_datapath::DownlinkFrames d;
    std::vector<Bytes> got;
    for (std::size_t at = 0, bsn = 0; at < n; at += 20, ++bsn) {
      const std::size_t len = std::min<std::size_t>(20, n - at);
      const bool last = at + len >= n;
      const auto b =
          board::NetPacket::downlink_data(5, static_cast<std::uint8_t>(bsn), last, payload.data() + at, len, 7, last);
      for (auto& f : d.take(b)) got.push_back(f);
    }
    ASSERT_EQ(got.size(), 1u) << n;
    EXPECT_EQ(got[0], payload) << n;
    EXPECT_EQ(d.bad_blocks(), 0u);
  }
  // Indicators running past the block are refused and the frame dropped.
  gprs_datapath::Block bad;
  bad.fill(0);
  gprs_datapath::DownlinkFrames d;
  EXPECT_TRUE(d.take(bad).empty());
  EXPECT_EQ(d.bad_blocks(), 1u);
  bad.fill(0x2B);
  bad[0] = 0;
  bad[1] = 1;            // FBI
  bad[2] = 0;            // E 0
  bad[3] = 30 << 2 | 1;  // LI 30 > what the block holds
  EXPECT_TRUE(d.take(bad).empty());
  EXPECT_EQ(d.bad_blocks(), 2u);
}

TEST(GprsDataPathBlocks, ControlAcknowledgementCarriesTheTlli) {
  const auto b = gprs_datapath::ControlAckBlock(0xC0001234);
  // 04.60 11.2.2: payload type 01, message type 000001, TLLI, CTRL_ACK 11.
  EXPECT_EQ(b[0], 0x40);
  EXPECT_EQ(b[1] >> 2, 0x01);
  const std::uint64_t bits = static_cast<std::uint64_t>(b[1] & 3) << 32 | static_cast<std::uint64_t>(b[2]) << 24 |
                             b[3] << 16 | b[4] << 8 | b[5];
  EXPECT_EQ(bits >> 2, 0xC0001234u);
  EXPECT_EQ(bits & 3, 3u);
}

// FN mod 42432 = 51 x ((T3 - T2) mod 26) + T3 + 51 x 26 x T1' (04.18 10.5.2.38), the frames
// chosen with their T1' = FN div 1326 mod 32, T3 = FN mod 51, T2 = FN mod 26.
TEST(GprsDataPathAssignment, StartingTimeGivesTheFrameNumber) {
  struct Row {
    unsigned t1, t3, t2;
    std::uint16_t fn;
  };
  for (const Row& r : {Row{0, 0, 0, 0}, Row{9, 3, 21, 12345}, Row{9, 34, 0, 12376}, Row{0, 50, 24, 50},
                       Row{31, 50, 25, 42431}, Row{0, 1, 1, 1}})
    EXPECT_EQ(gprs_datapath::StartingTimeFn(static_cast<std::uint16_t>(r.t1 << 11 | r.t3 << 5 | r.t2)), r.fn)
        << r.t1 << " " << r.t3 << " " << r.t2;
}

board::NetCell::Cell Cell() {
  board::NetCell::Cell c;
  c.air.arfcn = 40;
  c.air.bsic = 5;
  c.air.combination = 5;
  c.bs_ag_blks_res = 1;
  c.gprs.kind = board::NetCell::Cell::Gprs::Kind::kSi13;
  c.gprs.pdch_tn = 3;
  return c;
}

// The MAC's reading of the network's downlink assignment, after RR's own test of it (a
// downlink TBF, for this TLLI).
TEST(GprsDataPathAssignment, DownlinkAssignmentOfTheNetworkIsRead) {
  board::NetPacket::Uplink ul;
  ul.ta = 17;
  ul.tai = 5;
  board::NetPacket::Downlink dl;
  dl.tfi = 9;
  dl.payload = {1};
  const auto b = board::NetPacket::immediate_assignment_dl(Cell(), 0xC1234567, 12345, 12376, ul, dl);
  T_tbf_data_from_ia ia;
  rrm42_14InitTbfRelatedDataToDefault(&ia);
  rrm42_08DecodeTbfRelatedDataFromIa(b.data(), &ia);
  EXPECT_EQ(ia.messageIsForDlAndNot2ndPart, 1);
  EXPECT_EQ(Bytes(ia.tlli, ia.tlli + 4), (Bytes{0xC1, 0x23, 0x45, 0x67}));
  const auto a = gprs_datapath::DecodeDownlinkIa(b);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->tlli, 0xC1234567u);
  EXPECT_EQ(a->tn, 3);
  EXPECT_EQ(a->arfcn, 40);
  EXPECT_EQ(a->ta, 17);
  EXPECT_EQ(a->tfi, 9);
  EXPECT_TRUE(a->rlc_unacknowledged);
  EXPECT_EQ(a->tai, 5);
  EXPECT_EQ(a->start_fn, 12376);
}

// The MAC's reading of the network's uplink assignment (04.18 10.5.2.16 "HH 00", dynamic
// allocation), each field as tshark's gsm_a_ccch reads the same block.
TEST(GprsDataPathAssignment, UplinkAssignmentOfTheNetworkIsRead) {
  board::NetPacket::Uplink ul;
  ul.tfi = 11;
  ul.usf = 4;
  ul.ta = 23;
  ul.tai = 6;
  ul.gamma = 7;
  const auto b = board::NetPacket::immediate_assignment_ul(Cell(), 0x7D, 4321, ul);
  const auto a = gprs_datapath::DecodeUplinkIa(b);
  ASSERT_TRUE(a.has_value());
  if (tshark::present()) {
    const std::string t = tshark::dissect(Bytes(b.begin(), b.end()), "gsm_a_ccch");
    EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
    EXPECT_EQ(tshark::field_values(t, "TFI_Assignment"), (std::vector<std::uint64_t>{a->tfi})) << t;
    EXPECT_EQ(tshark::field_values(t, "USF"), (std::vector<std::uint64_t>{a->usf})) << t;
    EXPECT_EQ(tshark::field_values(t, "Timing_Advance_Index"), (std::vector<std::uint64_t>{*a->tai})) << t;
    EXPECT_NE(t.find("Timing advance value: " + std::to_string(a->ta)), std::string::npos) << t;
    EXPECT_NE(t.find("Random Access Information (RA): " + std::to_string(a->ra)), std::string::npos) << t;
    EXPECT_NE(t.find("Single channel ARFCN: " + std::to_string(a->arfcn)), std::string::npos) << t;
  }
  // The values the network was given (the cell's PDCH on timeslot 3, BSIC 5: TSC 5).
  EXPECT_EQ(a->tn, 3);
  EXPECT_EQ(a->tsc, 5);
  EXPECT_EQ(a->tfi, 11);
  EXPECT_EQ(a->usf, 4);
  EXPECT_EQ(a->ta, 23);
  EXPECT_EQ(a->tai, 6);
  EXPECT_EQ(a->gamma, 7);
  EXPECT_FALSE(a->granularity4);
}

// Not an uplink assignment of its own, or cut short: nothing, never a read past the block.
TEST(GprsDataPathAssignment, OtherMessagesAndCutAssignmentsAreNoUplinkAssignment) {
  board::NetPacket::Uplink ul;
  board::NetPacket::Downlink dl;
  dl.payload = {1};
  const auto good = board::NetPacket::immediate_assignment_ul(Cell(), 0x78, 100, ul);
  EXPECT_FALSE(
      gprs_datapath::DecodeUplinkIa(board::NetPacket::immediate_assignment_dl(Cell(), 0xC1234567, 100, 130, ul, dl)));
  gprs_datapath::Block other = good;
  other[2] = 0x21;  // PAGING REQUEST TYPE 1
  EXPECT_FALSE(gprs_datapath::DecodeUplinkIa(other));
  gprs_datapath::Block dedicated = good;
  dedicated[3] &= 0x0F;  // a dedicated channel
  EXPECT_FALSE(gprs_datapath::DecodeUplinkIa(dedicated));
  gprs_datapath::Block hopping = good;
  hopping[5] |= 0x10;  // a hopping channel
  EXPECT_FALSE(gprs_datapath::DecodeUplinkIa(hopping));
  gprs_datapath::Block max_ma = good;
  max_ma[11] = 0xFF;
  EXPECT_FALSE(gprs_datapath::DecodeUplinkIa(max_ma));
  // Rest octets all padding: no H H 00 start. Cut later, the padding's bits are read as the
  // missing fields (never beyond the block); the TFI is whole once its octets are there.
  EXPECT_FALSE(gprs_datapath::DecodeUplinkIa([&] {
    gprs_datapath::Block b = good;
    for (std::size_t k = 12; k < b.size(); ++k) b[k] = 0x2B;
    return b;
  }()));
  for (std::size_t cut = 14; cut < good.size(); ++cut) {
    gprs_datapath::Block b = good;
    for (std::size_t k = cut; k < b.size(); ++k) b[k] = 0x2B;
    const auto a = gprs_datapath::DecodeUplinkIa(b);
    if (a) {
      EXPECT_EQ(a->tfi, ul.tfi) << cut;
    }
  }
}

// Not a downlink assignment of its own, or cut short: nothing, never a read past the block.
TEST(GprsDataPathAssignment, OtherMessagesAndCutAssignmentsAreNoDownlinkAssignment) {
  board::NetPacket::Uplink ul;
  board::NetPacket::Downlink dl;
  dl.payload = {1};
  const auto good = board::NetPacket::immediate_assignment_dl(Cell(), 0xC1234567, 100, 130, ul, dl);
  EXPECT_FALSE(gprs_datapath::DecodeDownlinkIa(board::NetPacket::immediate_assignment_ul(Cell(), 0x78, 100, ul)));
  gprs_datapath::Block other = good;
  other[2] = 0x21;  // PAGING REQUEST TYPE 1
  EXPECT_FALSE(gprs_datapath::DecodeDownlinkIa(other));
  gprs_datapath::Block dedicated = good;
  dedicated[3] &= 0x0F;  // a dedicated channel
  EXPECT_FALSE(gprs_datapath::DecodeDownlinkIa(dedicated));
  gprs_datapath::Block long_ma = good;
  long_ma[11] = 10;  // a mobile allocation leaving no room for the rest octets
  EXPECT_FALSE(gprs_datapath::DecodeDownlinkIa(long_ma));
  gprs_datapath::Block max_ma = good;
  max_ma[11] = 0xFF;
  EXPECT_FALSE(gprs_datapath::DecodeDownlinkIa(max_ma));
  // Rest octets cut into padding: none without their H H 01 start; the TLLI (bits 4-35) read
  // whole once its octets are all there.
  EXPECT_FALSE(gprs_datapath::DecodeDownlinkIa([&] {
    gprs_datapath::Block b = good;
    for (std::size_t k = 12; k < b.size(); ++k) b[k] = 0x2B;
    return b;
  }()));
  for (std::size_t cut = 17; cut < good.size(); ++cut) {
    gprs_datapath::Block b = good;
    for (std::size_t k = cut; k < b.size(); ++k) b[k] = 0x2B;
    const auto a = gprs_datapath::DecodeDownlinkIa(b);
    if (a) {
      EXPECT_EQ(a->tlli, 0xC1234567u) << cut;
    }
  }
}

// PACKET DOWNLINK ACK/NACK (04.60 11.2.6) as tshark's RLC/MAC dissector reads it.
TEST(GprsDataPathAssignment, DownlinkAckNackDecodesWithItsFields) {
  if (!tshark::present()) return;
  const auto b = gprs_datapath::DownlinkAckNackBlock(6, true, 3, 0x7);
  const std::string t = tshark::dissect(Bytes(b.begin(), b.end()), "gsm_rlcmac_ul");
  EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
  EXPECT_NE(t.find("PACKET_DOWNLINK_ACK_NACK"), std::string::npos) << t;
  for (const char* f :
       {"DL TFI: 6", "FINAL_ACK_INDICATION: True", "STARTING_SEQUENCE_NUMBER: 3", "Received Block Bitmap: 7"})
    EXPECT_NE(t.find(f), std::string::npos) << f << "\n" << t;
}

class GprsDataPathLlm : public ::testing::Test {
 protected:
  // A frame buffer as GMM or the SMS entity gives it, from the given task.
  u8* Buffer(const Bytes& l3) {
    static u8* s_b;
    s_b = nullptr;
    rig_.call_in(l1_rig::kRlcUp, [l3] {
      s_b = static_cast<u8*>(RtkGetMemory(static_cast<u16>(LLM_FRAME_EXTRA + l3.size())));
      std::memset(s_b, 0, LLM_FRAME_EXTRA + l3.size());
      s_b[8] = LLM_FRAME_PDU_OFFSET;
      s_b[9] = 0xA1;
      std::memcpy(s_b + LLM_FRAME_PDU_OFFSET, l3.data(), l3.size());
    });
    path_.frames(1);
    return s_b;
  }
  void Request(std::uint8_t sapi, const Bytes& l3) {
    t_llm_UnitDataReq r{};
    r.p_FramePtr = Buffer(l3);
    ASSERT_NE(r.p_FramePtr, nullptr);
    r.v_L3PDULgth = static_cast<u16>(l3.size());
    r.v_SAPI = sapi;
    r.v_Ciphering = 1;
    path_.llm_request(LLM_UNITDATA_REQ, &r);
    path_.frames(1);  // the buffer goes back to the pool from the LLC's task
  }
  l1_rig::Rig rig_;
  gprs_datapath::DataPath path_{rig_, gprs_datapath::Config{}};
};

TEST_F(GprsDataPathLlm, AssignmentSetsAndClearsTheTlli) {
  t_llm_AssignReq a{};
  a.v_TLLI = 0x81234567;
  a.v_CipheringAlgo = 1;
  path_.llm_request(LLM_ASSIGN_REQ, &a);
  EXPECT_EQ(path_.tlli(), 0x81234567u);
  a.v_TLLI = 0;
  path_.llm_request(LLM_ASSIGN_REQ, &a);
  EXPECT_FALSE(path_.tlli()) << "TLLI 0: unassigned";
}

TEST_F(GprsDataPathLlm, SuspensionKeepsOnlyGmmFramesAndIsConfirmedWithItsReference) {
  std::vector<std::pair<std::uint16_t, Bytes>> got;
  path_.set_sink([&](std::uint16_t op, const Bytes& body) { got.push_back({op, body}); });
  Request(LLM_SAPI_GMM, {0x08, 0x03});
  Request(LLM_SAPI_SMS, {0x09, 0x01, 0x00});
  ASSERT_EQ(path_.waiting(), 2u);
  t_llm_SuspendReq s{0x11223344};
  path_.llm_request(LLM_SUSPEND_REQ, &s);
  EXPECT_TRUE(path_.suspended());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, 0x0F19);  // LLM_SUSPEND_CNF
  t_llm_SuspendCnf cnf;
  std::memcpy(&cnf, got[0].second.data(), sizeof cnf);
  EXPECT_EQ(cnf.v_Reference, 0x11223344u);
  EXPECT_EQ(path_.waiting(), 1u) << "the short message is flushed with the buffer, GMM's frame stays";
  // While suspended, a short message waits for the resumption.
  Request(LLM_SAPI_SMS, {0x09, 0x04});
  EXPECT_EQ(path_.waiting(), 2u);
  path_.llm_request(LLM_RESUME_REQ, nullptr);
  EXPECT_FALSE(path_.suspended());
  path_.llm_request(LLM_FLUSH_BUFFER_REQ, nullptr);
  EXPECT_EQ(path_.waiting(), 0u);
  path_.report_status(1);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].first, 0x0F2B);  // LLM_STATUS_IND
  EXPECT_EQ(got[1].second.at(0), 1);
}

TEST_F(GprsDataPathLlm, TriggerQueuesAnEmptyGmmFrameOnlyWhenNothingWaits) {
  t_llm_TriggerReq t{0};  // cell change
  path_.llm_request(LLM_TRIGGER_REQ, &t);
  EXPECT_EQ(path_.waiting(), 1u);
  path_.llm_request(LLM_TRIGGER_REQ, &t);
  EXPECT_EQ(path_.waiting(), 1u) << "the waiting frame tells the cell already";
  path_.llm_request(LLM_FLUSH_BUFFER_REQ, nullptr);
  Request(LLM_SAPI_SMS, {0x09, 0x01});
  path_.llm_request(LLM_TRIGGER_REQ, &t);
  EXPECT_EQ(path_.waiting(), 1u);
}

}  // namespace

namespace {

// CSN.1 fields written MSB first into a downlink RLC/MAC control block, the rest padded with
// the spare pattern 2B.
class BlockWriter {
 public:
  explicit BlockWriter(std::uint8_t mac_header) {
    b_.fill(0x2B);
    b_[0] = mac_header;
  }
  BlockWriter& put(std::uint64_t v, unsigned n) {
    for (unsigned i = n; i-- > 0; ++pos_) {
      const auto m = static_cast<std::uint8_t>(0x80u >> (pos_ % 8));
      if (pos_ % 8 == 0) b_[pos_ / 8] = 0;
      b_[pos_ / 8] = static_cast<std::uint8_t>(((v >> i) & 1) != 0 ? (b_[pos_ / 8] | m) : (b_[pos_ / 8] & ~m));
    }
    return *this;
  }
  gprs_datapath::Block block() {
    // The spare bits up to the next octet follow the 2B pattern of their position.
    while (pos_ % 8 != 0) put((0x2Bu >> (7 - pos_ % 8)) & 1, 1);
    return b_;
  }

 private:
  gprs_datapath::Block b_{};
  std::size_t pos_ = 8;
};

}  // namespace

// The PACKET DOWNLINK ASSIGNMENT osmo-pcu 1.1 sends on the PACCH of a finished uplink TBF (as it
// came from the PCU to the air, RRBP 0 polled): addressed by the uplink TFI, timeslot 7, TSC 7 on
// ARFCN 868, downlink TFI 0, no starting time; every value as tshark's RLC/MAC dissector reads it.
TEST(GprsDataPathAssignment, PacketDownlinkAssignmentOfOsmoPcuIsRead) {
  const gprs_datapath::Block b = {0x4f, 0x08, 0x00, 0x00, 0x0c, 0x03, 0xcd, 0x92, 0x08, 0x00, 0x80, 0x2b,
                                  0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b, 0x2b};
  const auto d = gprs_datapath::DecodePacketDownlinkAssignment(b);
  ASSERT_TRUE(d.has_value());
  if (tshark::present()) {
    const std::string t = tshark::dissect(Bytes(b.begin(), b.end()), "gsm_rlcmac_dl");
    EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
    EXPECT_EQ(tshark::field_values(t, "TIMESLOT_ALLOCATION"), (std::vector<std::uint64_t>{d->timeslots})) << t;
    EXPECT_EQ(tshark::field_values(t, "DL TFI"), (std::vector<std::uint64_t>{d->a.tfi})) << t;
    EXPECT_EQ(tshark::field_values(t, "UL TFI"), (std::vector<std::uint64_t>{*d->ul_tfi})) << t;
    EXPECT_EQ(tshark::field_values(t, "TSC"), (std::vector<std::uint64_t>{d->a.tsc})) << t;
    EXPECT_EQ(tshark::field_values(t, "ARFCN"), (std::vector<std::uint64_t>{d->a.arfcn})) << t;
  }
  EXPECT_EQ(d->ul_tfi, 0);
  EXPECT_FALSE(d->tlli);
  EXPECT_FALSE(d->dl_tfi);
  EXPECT_EQ(d->timeslots, 0x01);
  EXPECT_EQ(d->a.tn, 7);
  EXPECT_EQ(d->a.tsc, 7);
  EXPECT_EQ(d->a.arfcn, 868);
  EXPECT_EQ(d->a.tfi, 0);
  EXPECT_EQ(d->a.ta, 0);
  EXPECT_FALSE(d->a.rlc_unacknowledged);
  EXPECT_FALSE(d->a.start_fn);
}

// One addressed by TLLI, in RLC unacknowledged mode, with a timing advance index and an absolute
// starting time (T1' 0, T3 10, T2 20: frame 826, 04.18 10.5.2.38); tshark reads the same fields.
// Cut short, with a hopping allocation or a relative starting time it is not taken.
TEST(GprsDataPathAssignment, PacketDownlinkAssignmentByTlliWithStartingTime) {
  // frequency: 00 a single ARFCN, 01 indirect (hopping); start: 00 absolute, 01 relative.
  auto assignment = [](unsigned frequency, unsigned start) {
    BlockWriter w(0x49);                                  // control block, RRBP 0, polled, USF 1
    w.put(0x02, 6).put(0, 2).put(0, 1);                   // PACKET DOWNLINK ASSIGNMENT, page mode, no persistence
    w.put(0b10, 2).put(0xC0001234, 32).put(0, 1);         // TLLI; no message escape
    w.put(0, 2).put(1, 1).put(0, 1).put(0x20, 8);         // dynamic, unacknowledged, control ack 0, timeslot 2
    w.put(1, 1).put(5, 6).put(1, 1).put(3, 4).put(2, 3);  // TA 5, TA index 3 on timeslot 2
    w.put(0, 1);                                          // no P0
    w.put(1, 1).put(5, 3).put(frequency, 2);              // TSC 5
    if (frequency == 0) {
      w.put(20, 10);  // ARFCN 20
    } else {
      w.put(0, 2).put(0, 6).put(0, 1);  // MA_NUMBER_IND 0, MAIO 0, no change mark
    }
    w.put(1, 1).put(9, 5);  // downlink TFI 9
    w.put(0, 1);            // no power control parameters
    w.put(1, 1).put(start, 2);
    if (start == 0) {
      w.put(0 << 11 | 10 << 5 | 20, 16);  // T1' 0, T3 10, T2 20
    } else {
      w.put(7, 13);  // k 7
    }
    w.put(0, 1).put(0, 1);  // no measurement mapping, no R99 additions
    return w.block();
  };
  const gprs_datapath::Block b = assignment(0, 0);
  const auto d = gprs_datapath::DecodePacketDownlinkAssignment(b);
  ASSERT_TRUE(d.has_value());
  if (tshark::present()) {
    const std::string t = tshark::dissect(Bytes(b.begin(), b.end()), "gsm_rlcmac_dl");
    EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
    EXPECT_NE(t.find("PACKET_DOWNLINK_ASSIGNMENT"), std::string::npos) << t;
    EXPECT_EQ(tshark::field_values(t, "TLLI"), (std::vector<std::uint64_t>{0xC0001234})) << t;
    EXPECT_EQ(tshark::field_values(t, "DL TFI"), (std::vector<std::uint64_t>{9})) << t;
    EXPECT_EQ(tshark::field_values(t, "TIMING_ADVANCE_INDEX"), (std::vector<std::uint64_t>{3})) << t;
    EXPECT_EQ(tshark::field_values(t, "ARFCN"), (std::vector<std::uint64_t>{20})) << t;
  }
  EXPECT_EQ(d->tlli, 0xC0001234u);
  EXPECT_EQ(d->a.tn, 2);
  EXPECT_EQ(d->a.ta, 5);
  EXPECT_EQ(d->a.tai, 3);
  EXPECT_EQ(d->a.tsc, 5);
  EXPECT_EQ(d->a.arfcn, 20);
  EXPECT_EQ(d->a.tfi, 9);
  EXPECT_TRUE(d->a.rlc_unacknowledged);
  EXPECT_EQ(d->a.start_fn, 826);

  EXPECT_FALSE(gprs_datapath::DecodePacketDownlinkAssignment(assignment(1, 0)));  // hopping
  EXPECT_FALSE(gprs_datapath::DecodePacketDownlinkAssignment(assignment(0, 1)));  // relative start
  gprs_datapath::Block uplink_ack = b;
  uplink_ack[1] = 0x09 << 2;  // PACKET UPLINK ACK/NACK
  EXPECT_FALSE(gprs_datapath::DecodePacketDownlinkAssignment(uplink_ack));
  gprs_datapath::Block data = b;
  data[0] = 0x09;  // an RLC data block
  EXPECT_FALSE(gprs_datapath::DecodePacketDownlinkAssignment(data));
}
