// The scripted network's GGSN side: the handset's SN-UNITDATA segments (3GPP TS 44.065 7.2) put
// together in any order, the internet host's ICMP echo (RFC 792) and UDP echo (RFC 862) answers
// for the PDP address, and their SN-UNITDATA segments at N201-U 500, every frame read back by
// tshark's llcgprs, sndcp, ip, icmp and udp dissectors with the checksums checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "board/net_sgsn.h"
#include "tshark.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
const Bytes kPdp = {192, 0, 2, 10}, kHost = {198, 51, 100, 1};

void Put16(Bytes& p, std::size_t at, unsigned v) {
  p[at] = static_cast<std::uint8_t>(v >> 8);
  p[at + 1] = static_cast<std::uint8_t>(v);
}
// RFC 1071 over n octets of p from `at`, with `sum` added.
unsigned Sum(const Bytes& p, std::size_t at, std::size_t n, unsigned sum = 0) {
  for (std::size_t i = 0; i < n; i += 2) sum += static_cast<unsigned>(p[at + i] << 8 | (i + 1 < n ? p[at + i + 1] : 0));
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return ~sum & 0xFFFF;
}

// An IPv4 datagram of `size` octets from `src` to the host: ICMP echo request (identifier 0x1234,
// sequence `seq`) or UDP from port 5000 to `port`.
Bytes Datagram(bool icmp, std::size_t size, unsigned seq, std::uint16_t port = 7, const Bytes& src = kPdp) {
  Bytes p(size, 0);
  p[0] = 0x45;
  Put16(p, 2, static_cast<unsigned>(size));
  p[8] = 64;
  p[9] = icmp ? 1 : 17;
  std::copy(src.begin(), src.end(), p.begin() + 12);
  std::copy(kHost.begin(), kHost.end(), p.begin() + 16);
  for (std::size_t i = 28; i < size; ++i) p[i] = static_cast<std::uint8_t>(i * 7);
  if (icmp) {
    p[20] = 8;
    Put16(p, 24, 0x1234);
    Put16(p, 26, seq);
    Put16(p, 22, Sum(p, 20, size - 20));
  } else {
    Put16(p, 20, 5000);
    Put16(p, 22, port);
    Put16(p, 24, static_cast<unsigned>(size - 20));
    const unsigned pseudo = (Sum(p, 12, 8) ^ 0xFFFF) + 17 + static_cast<unsigned>(size - 20);
    Put16(p, 26, Sum(p, 20, size - 20, pseudo));
  }
  Put16(p, 10, Sum(p, 0, 20));
  return p;
}

// The handset's SN-UNITDATA segments of an N-PDU on NSAPI 5 at N201-U 500 (first segment 4 header
// octets, the others 3), each in an unprotected UI frame of SAPI 3.
std::vector<Bytes> Segments(const Bytes& npdu, unsigned number) {
  std::vector<Bytes> out;
  std::size_t at = 0;
  for (unsigned s = 0; at < npdu.size(); ++s) {
    const bool first = s == 0;
    const std::size_t len = std::min<std::size_t>(500 - (first ? 4 : 3), npdu.size() - at);
    const bool more = at + len < npdu.size();
    Bytes pdu{static_cast<std::uint8_t>((first ? 0x40 : 0) | 0x20 | (more ? 0x10 : 0) | 5)};
    if (first) pdu.push_back(0);
    pdu.push_back(static_cast<std::uint8_t>(s << 4 | (number >> 8)));
    pdu.push_back(static_cast<std::uint8_t>(number));
    pdu.insert(pdu.end(), npdu.begin() + static_cast<long>(at), npdu.begin() + static_cast<long>(at + len));
    out.push_back(board::llc::build_ui(3, false, static_cast<std::uint16_t>(s), false, pdu));
    at += len;
  }
  return out;
}

std::vector<Bytes> Take(board::NetSgsn& sgsn, const std::vector<Bytes>& frames) {
  std::vector<Bytes> out;
  for (const Bytes& f : frames)
    for (Bytes& a : sgsn.take_frame(0xC0001234, f.data(), f.size())) out.push_back(std::move(a));
  return out;
}

std::string Fields(const std::vector<Bytes>& frames, const std::string& fields) {
  return tshark::read_pdus(frames, "llcgprs",
                           "-o ip.check_checksum:TRUE -o udp.check_checksum:TRUE -T fields -E separator=, " + fields);
}
std::string Problems(const std::vector<Bytes>& frames) {
  return tshark::read_pdus(frames, "llcgprs",
                           "-o ip.check_checksum:TRUE -o udp.check_checksum:TRUE -Y '_ws.malformed || "
                           "_ws.expert.severity >= \"Warning\"' -T fields -e frame.number -e _ws.expert.message");
}

// A 1,000-octet echo request in three segments arriving 0, 2, 1 is answered by a 1,000-octet echo
// reply in three segments of 496, 497 and 7 octets numbered 0, 1, 2, the first 0x70|N (tshark's
// checksum status 1: good).
TEST(NetGgsn, AnEchoRequestInSegmentsOutOfOrderIsAnsweredInSegments) {
  board::NetSgsn sgsn{board::NetSgsn::Script{}};
  std::vector<Bytes> up = Segments(Datagram(true, 1000, 3), 0);
  ASSERT_EQ(up.size(), 3u);
  std::swap(up[1], up[2]);
  const std::vector<Bytes> down = Take(sgsn, up);
  ASSERT_EQ(down.size(), 3u);
  EXPECT_EQ(sgsn.ggsn().npdus_up, 1u);
  EXPECT_EQ(sgsn.ggsn().echo_replies, 1u);
  const std::size_t llc = 3 + 3;  // header and FCS of each frame
  EXPECT_EQ(down[0].size(), llc + 4 + 496);
  EXPECT_EQ(down[1].size(), llc + 3 + 497);
  EXPECT_EQ(down[2].size(), llc + 3 + 7);
  EXPECT_EQ(down[0][3], 0x70 | 5);
  if (!tshark::present()) return;
  EXPECT_EQ(Fields(down, "-e llcgprs.sapi -e sndcp.segment -e sndcp.npdu -e sndcp.m"), "3,0,0,1\n3,1,0,1\n3,2,0,0\n");
  EXPECT_EQ(Fields(down,
                   "-Y icmp -e ip.src -e ip.dst -e ip.len -e icmp.type -e icmp.ident -e icmp.seq -e "
                   "icmp.checksum.status -e ip.checksum.status"),
            "198.51.100.1,192.0.2.10,1000,0,4660,3,1,1\n");
  EXPECT_EQ(Problems(down), "");
  EXPECT_EQ(Problems(up), "");
}

// UDP to the echo port comes back with the ports exchanged and its checksum right; another port,
// a datagram not from the PDP address or with a wrong header checksum, and an SN-PDU that is not
// SN-UNITDATA get no answer. Each N-PDU down takes the next N-PDU number.
TEST(NetGgsn, UdpToTheEchoPortIsEchoedAndNothingElse) {
  board::NetSgsn sgsn{board::NetSgsn::Script{}};
  const std::vector<Bytes> echo = Take(sgsn, Segments(Datagram(false, 120, 0), 0));
  ASSERT_EQ(echo.size(), 1u);
  Bytes bad_sum = Datagram(true, 60, 1);
  bad_sum[10] ^= 0x01;
  Bytes sn_data = board::llc::build_ui(3, false, 9, false, {0x45, 0x00, 0x00, 0x00});  // SN-DATA, first
  const std::vector<Bytes> none[] = {Take(sgsn, Segments(Datagram(false, 120, 0, 9), 1)),
                                     Take(sgsn, Segments(Datagram(true, 60, 2, 7, {10, 9, 9, 9}), 2)),
                                     Take(sgsn, Segments(bad_sum, 3)), Take(sgsn, {sn_data})};
  for (const auto& n : none) EXPECT_TRUE(n.empty());
  EXPECT_EQ(sgsn.ggsn().udp_echoes, 1u);
  EXPECT_EQ(sgsn.ggsn().dropped, 4u);
  const std::vector<Bytes> second = Take(sgsn, Segments(Datagram(true, 84, 4), 4));
  ASSERT_EQ(second.size(), 1u);
  if (!tshark::present()) return;
  EXPECT_EQ(Fields(echo, "-e ip.src -e ip.dst -e udp.srcport -e udp.dstport -e udp.length -e udp.checksum.status"),
            "198.51.100.1,192.0.2.10,7,5000,100,1\n");
  EXPECT_EQ(Fields({echo[0], second[0]}, "-e sndcp.npdu"), "0\n1\n");
  EXPECT_EQ(Problems({echo[0], second[0]}), "");
}

}  // namespace
