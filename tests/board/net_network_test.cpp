// The scripted network carrying its packet side beside the dedicated one on
// one air: packet access bursts (RA 0111xxxx, GSM 04.18 9.1.8) and the PDCH's
// timeslot to the packet side, circuit accesses and the rest to the dedicated
// side; the packet side's assignments and PDCH blocks on the downlink, the
// cell's and the dedicated channel's blocks everywhere else.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/air.h"
#include "board/net_msc.h"
#include "board/net_packet.h"
#include "tshark.h"

namespace {

using board::AirChannel;
using board::NetNetwork;
using board::NetPacket;
constexpr std::uint16_t kArfcn = 40;
constexpr std::uint8_t kTn = 2;

board::NetScript GprsScript(const std::string& gprs) {
  board::NetScript s;
  std::string error;
  EXPECT_TRUE(s.parse("cell arfcn=40 bsic=5 lac=1 ci=1" + gprs + "\n", &error)) << error;
  return s;
}

TEST(NetNetworkRouting, UplinkSideOfEachBurstAndBlock) {
  // Access causes of GSM 04.18 table 9.9: 0111 1xxx one-phase packet access, 0111 0xxx
  // single-block packet access; 000x xxxx location updating, 101x xxxx originating call,
  // 100x xxxx answer to paging (circuit accesses).
  struct Case {
    std::uint8_t ts;
    AirChannel kind;
    std::uint8_t first;
    std::optional<std::uint8_t> dedicated_ts;
    bool packet;
  };
  const Case cases[] = {
      {0, AirChannel::kRach, 0x78, std::nullopt, true},
      {0, AirChannel::kRach, 0x7F, std::nullopt, true},
      {0, AirChannel::kRach, 0x70, std::nullopt, true},
      {0, AirChannel::kRach, 0x05, std::nullopt, false},
      {0, AirChannel::kRach, 0xA3, std::nullopt, false},
      {0, AirChannel::kRach, 0x83, std::nullopt, false},
      {0, AirChannel::kRach, 0x68, std::nullopt, false},
      {0, AirChannel::kSdcch4, 0x78, 0, false},
      {kTn, AirChannel::kPdch, 0x00, std::nullopt, true},
      {kTn, AirChannel::kRach, 0x7E, std::nullopt, true},
      {kTn, AirChannel::kPdch, 0x40, 1, true},
      {kTn, AirChannel::kTchF, 0x03, kTn, false},
      {1, AirChannel::kSdcch8, 0x03, 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NetNetwork::uplink_to_packet(c.ts, c.kind, c.first, 1u << kTn, c.dedicated_ts), c.packet)
        << "ts " << int(c.ts) << " first octet " << std::hex << int(c.first);
}

TEST(NetNetworkRouting, BothSidesAnswerTheirAccessesOnOneAir) {
  board::Air air;
  NetNetwork net(air, GprsScript(" gprs=si13 pdch=2"));
  ASSERT_TRUE(net.ok());
  NetPacket* pkt = net.carry_packet();
  ASSERT_NE(pkt, nullptr);
  EXPECT_EQ(net.carry_packet(), pkt);  // one packet side
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ASSERT_TRUE(pkt->assign_uplink_on_access(ul));
  // A one-phase packet access: the packet side's uplink TBF in the next access-grant block
  // (CCCH block 0, frames 6..9 of the 51-multiframe).
  air.transmit(kArfcn, 0, 51 * 10 + 20, AirChannel::kRach, {0x7B});
  ASSERT_EQ(pkt->accesses().size(), 1u);
  EXPECT_TRUE(net.dedicated()->accesses().empty());
  const auto ia = air.receive(kArfcn, 0, 51 * 11 + 6);
  ASSERT_TRUE(ia);
  EXPECT_EQ(ia->data[2], 0x3F);  // IMMEDIATE ASSIGNMENT (04.18 10.4)
  EXPECT_EQ(ia->data[3] & 0x10, 0x10) << "a TBF";
  EXPECT_EQ(ia->data[7], 0x7B);  // the request reference's RA
  if (tshark::present()) {
    const std::vector<std::uint8_t> block(ia->data.begin(), ia->data.end());
    const std::string t = tshark::dissect(block, "gsm_a_ccch");
    EXPECT_EQ(t.find("Malformed"), std::string::npos) << t;
    EXPECT_NE(t.find("Packet Uplink Assignment"), std::string::npos) << t;
  }
  // The PDCH's blocks carry the TBF's USF.
  std::uint32_t f = 51 * 12;
  while (!NetPacket::pdch_block_start(f)) ++f;
  const auto pdch = air.receive(kArfcn, kTn, f);
  ASSERT_TRUE(pdch);
  EXPECT_EQ(pdch->data[0] & 7, 2);
  // A location-updating access (000x xxxx): the dedicated side's SDCCH in an IMMEDIATE
  // ASSIGNMENT of a dedicated channel (04.18 10.5.2.25: no TBF).
  air.transmit(kArfcn, 0, 51 * 20 + 20, AirChannel::kRach, {0x05});
  EXPECT_EQ(pkt->accesses().size(), 1u);
  ASSERT_EQ(net.dedicated()->accesses().size(), 1u);
  EXPECT_EQ(net.dedicated()->accesses()[0].ra, 0x05);
  bool circuit_ia = false;
  for (std::uint32_t f = 51 * 20 + 21; f < 51 * 23 && !circuit_ia; ++f) {
    const auto b = air.receive(kArfcn, 0, f);
    if (b && b->data[2] == 0x3F && b->data[7] == 0x05) {
      circuit_ia = true;
      EXPECT_EQ(b->data[3] & 0x10, 0x00) << "a dedicated channel";
    }
  }
  EXPECT_TRUE(circuit_ia);
}

// Two GPRS cells: the packet side runs the handset's flows on the cell of its packet access, so
// after a cell change its access on the second cell gets the uplink TBF there (the answer in the
// second cell's access-grant block, the second cell's PDCH carrying the USF); an access on the
// other cell while an uplink TBF runs is not served (one handset, one flow at a time).
TEST(NetNetworkRouting, PacketAccessOnAnyGprsCellIsServedThere) {
  board::Air air;
  board::NetScript script;
  std::string error;
  ASSERT_TRUE(
      script.parse("cell arfcn=40 bsic=5 lac=1 ci=1 gprs=si13 pdch=2\n"
                   "cell arfcn=50 bsic=6 lac=1 ci=2 gprs=si13 pdch=3 rac=91\n",
                   &error))
      << error;
  NetNetwork net(air, script);
  ASSERT_TRUE(net.ok());
  NetPacket* pkt = net.carry_packet();
  ASSERT_NE(pkt, nullptr);
  NetPacket::Uplink ul;
  ul.tfi = 3;
  ul.usf = 2;
  ASSERT_TRUE(pkt->assign_uplink_on_access(ul));
  EXPECT_EQ(pkt->serving_arfcn(), kArfcn);
  air.transmit(50, 0, 51 * 10 + 20, AirChannel::kRach, {0x7A});
  ASSERT_EQ(pkt->accesses().size(), 1u);
  EXPECT_TRUE(net.dedicated()->accesses().empty());
  EXPECT_EQ(pkt->serving_arfcn(), 50);
  EXPECT_EQ(pkt->state(), NetPacket::State::kUplink);
  const auto ia = air.receive(50, 0, 51 * 11 + 6);
  ASSERT_TRUE(ia);
  EXPECT_EQ(ia->data[2], 0x3F);  // IMMEDIATE ASSIGNMENT (04.18 10.4)
  EXPECT_EQ(ia->data[7], 0x7A);  // the request reference's RA
  if (tshark::present()) {
    const std::vector<std::uint8_t> block(ia->data.begin(), ia->data.end());
    const std::string t = tshark::read_pdus(
        {block}, "gsm_a_ccch", "-T fields -e gsm_a.rr.single_channel_arfcn -e gsm_a.rr.timeslot -e gsm_a.rr.ra");
    EXPECT_EQ(t, "50\t3\t122\n") << "the TBF on the second cell's PDCH";
  }
  std::uint32_t f = 51 * 12;
  while (!NetPacket::pdch_block_start(f)) ++f;
  const auto pdch = air.receive(50, 3, f);
  ASSERT_TRUE(pdch);
  EXPECT_EQ(pdch->data[0] & 7, 2) << "the TBF's USF on the second cell's PDCH";
  // The first cell's access while that TBF runs: kept, not served.
  air.transmit(kArfcn, 0, 51 * 14 + 20, AirChannel::kRach, {0x7C});
  EXPECT_EQ(pkt->accesses().size(), 1u);
  EXPECT_EQ(pkt->serving_arfcn(), 50);
}

TEST(NetNetworkRouting, NoPacketSideOnACellWithoutGprs) {
  board::Air air;
  NetNetwork net(air, GprsScript(""));
  ASSERT_TRUE(net.ok());
  EXPECT_EQ(net.carry_packet(), nullptr);
  EXPECT_EQ(net.packet(), nullptr);
}

}  // namespace
