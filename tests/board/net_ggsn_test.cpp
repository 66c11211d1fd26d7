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

// A name query (RFC 1035 4.1) from the PDP address to the host's port 53: identifier 0x4E51, RD,
// one question for `name` of type `qtype`, class IN; `tail` octets appended to the message.
Bytes DnsQuery(const std::string& name, std::uint16_t qtype, const Bytes& tail = {}) {
  Bytes dns{0x4E, 0x51, 0x01, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0};
  std::size_t start = 0;
  for (std::size_t dot = 0; dot <= name.size(); ++dot) {
    if (dot < name.size() && name[dot] != '.') continue;
    dns.push_back(static_cast<std::uint8_t>(dot - start));
    dns.insert(dns.end(), name.begin() + static_cast<long>(start), name.begin() + static_cast<long>(dot));
    start = dot + 1;
  }
  dns.insert(dns.end(), {0x00, static_cast<std::uint8_t>(qtype >> 8), static_cast<std::uint8_t>(qtype), 0x00, 0x01});
  dns.insert(dns.end(), tail.begin(), tail.end());
  Bytes p = Datagram(false, 28 + dns.size(), 0, 53);
  std::copy(dns.begin(), dns.end(), p.begin() + 28);
  Put16(p, 26, 0);
  const unsigned pseudo = (Sum(p, 12, 8) ^ 0xFFFF) + 17 + static_cast<unsigned>(p.size() - 20);
  Put16(p, 26, Sum(p, 20, p.size() - 20, pseudo));
  return p;
}

// The host's name server answers an A query with the script's host address (TTL 60, the name by
// a pointer to the question), another type with no record, and drops a query whose name runs
// past the message or uses a pointer. tshark's dns dissector reads the answers.
TEST(NetGgsn, NameQueriesAreAnsweredWithTheHostAddress) {
  board::NetSgsn sgsn{board::NetSgsn::Script{}};
  const std::vector<Bytes> a = Take(sgsn, Segments(DnsQuery("www.example.org", 1), 0));
  const std::vector<Bytes> aaaa = Take(sgsn, Segments(DnsQuery("www.example.org", 28), 1));
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(aaaa.size(), 1u);
  Bytes past = DnsQuery("www", 1);
  past[28 + 12] = 40;  // the first label longer than the message
  Bytes pointer = DnsQuery("www", 1);
  pointer[28 + 12] = 0xC0;
  EXPECT_TRUE(Take(sgsn, Segments(past, 2)).empty());
  EXPECT_TRUE(Take(sgsn, Segments(pointer, 3)).empty());
  EXPECT_EQ(sgsn.ggsn().dns_answers, 2u);
  if (!tshark::present()) return;
  EXPECT_EQ(Fields({a[0], aaaa[0]},
                   "-e ip.src -e ip.dst -e udp.srcport -e udp.checksum.status -e dns.id "
                   "-e dns.flags.response -e dns.flags.rcode -e dns.count.answers -e dns.a -e dns.resp.ttl"),
            "198.51.100.1,192.0.2.10,53,1,0x4e51,1,0,1,192.0.2.80,60\n"
            "198.51.100.1,192.0.2.10,53,1,0x4e51,1,0,0,,\n");
  EXPECT_EQ(Problems({a[0], aaaa[0]}), "");
}

// As a router: the handset's N-PDU goes whole to the forwarder and is not answered; a packet of
// the other network goes down as SN-UNITDATA on the handset's NSAPI and SAPI (nothing before the
// handset's first N-PDU): 1,000 octets in segments numbered 0, 1, 2, put together by tshark.
TEST(NetGgsn, WithAForwarderTheGgsnRoutesBothWays) {
  board::NetSgsn sgsn{board::NetSgsn::Script{}};
  std::vector<Bytes> forwarded;
  sgsn.set_ip_forward([&forwarded](const Bytes& p) { forwarded.push_back(p); });
  const Bytes down = Datagram(true, 1000, 7, 7, kHost);
  EXPECT_TRUE(sgsn.npdu_down(down).empty()) << "no N-PDU of the handset yet";
  const Bytes up = Datagram(true, 300, 1);
  EXPECT_TRUE(Take(sgsn, Segments(up, 0)).empty());
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(forwarded[0], up);
  EXPECT_EQ(sgsn.ggsn().echo_replies, 0u);
  const std::vector<Bytes> frames = sgsn.npdu_down(down);
  ASSERT_EQ(frames.size(), 3u);
  if (!tshark::present()) return;
  EXPECT_EQ(Fields(frames, "-e llcgprs.sapi -e sndcp.segment -e ip.len -e ip.src"),
            "3,0,,\n3,1,,\n3,2,1000,198.51.100.1\n");
  for (const Bytes& f : frames) EXPECT_EQ(f[3] & 0x0F, 5) << "NSAPI 5";
  EXPECT_EQ(Problems(frames), "");
}

// Acknowledged mode (44.064 6.3.3, 8.5, 8.6; 44.065 7.1): frames of the handset on SAPI 3 with
// their FCS over the whole frame. SABM with kD 4 (XID type 9, length 1).
Bytes HandsetFrame(Bytes f) {
  const std::uint32_t v = board::llc::fcs(f.data(), f.size());
  for (int k = 0; k < 3; ++k) f.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  return f;
}
// An I frame of the handset: N(S), N(R), A; RR; its SN-DATA segments of an N-PDU: 0 F T M NSAPI 5,
// with F the compression octet and the N-PDU number.
Bytes HandsetI(std::uint16_t ns, std::uint16_t nr, const Bytes& npdu, std::uint8_t number) {
  Bytes f{0x03,
          static_cast<std::uint8_t>(0x40 | (ns >> 4)),
          static_cast<std::uint8_t>((ns & 0x0F) << 4 | nr >> 6),
          static_cast<std::uint8_t>((nr & 0x3F) << 2),
          0x45,
          0x00,
          number};
  f.insert(f.end(), npdu.begin(), npdu.end());
  return HandsetFrame(f);
}
Bytes HandsetRr(std::uint16_t nr) {
  return HandsetFrame({0x03, static_cast<std::uint8_t>(0x80 | nr >> 6), static_cast<std::uint8_t>((nr & 0x3F) << 2)});
}

// SN-DATA in LLC ABM: after the SABM, an echo request in an I frame is answered in an I frame
// (N(S) 0, acknowledging N(R) 1) carrying SN-DATA with the echo reply; not acknowledged, the network's
// T201 sends it again, unchanged; acknowledged, nothing more goes. A frame beyond V(R) inside the
// receive window (kU, 16 by default) is held and answered by a SACK whose bitmap names it (44.064
// 6.3.5.2.4, 8.6.5); the missing ones then make it go on with them, in order; a frame taken before
// is dropped and the RR tells V(R). tshark reads the frames (llcgprs, sndcp, icmp).
TEST(NetGgsn, SnDataInAcknowledgedModeIsAnsweredAndSentAgainUntilAcknowledged) {
  board::NetSgsn::Script s;
  s.t201 = 3.0;
  board::NetSgsn sgsn(s);
  EXPECT_TRUE(sgsn.tick(0.0).empty());
  const Bytes sabm = HandsetFrame({0x03, 0xF7, 0x25, 0x04});
  const auto ua = sgsn.take_frame(0xC0001234, sabm.data(), sabm.size());
  ASSERT_EQ(ua.size(), 1u);
  EXPECT_EQ(ua[0][1] & 0x0F, 0x06) << "UA";
  const Bytes echo = Datagram(true, 100, 9);
  const Bytes i0 = HandsetI(0, 0, echo, 0);
  const auto answer = sgsn.take_frame(0xC0001234, i0.data(), i0.size());
  ASSERT_EQ(answer.size(), 1u);
  const Bytes& a = answer[0];
  EXPECT_EQ(a[0], 0x43) << "C/R 1, SAPI 3";
  EXPECT_EQ(a[1], 0x40) << "I, A 1, N(S) 0";
  EXPECT_EQ(a[2], 0x00);
  EXPECT_EQ(a[3], 1 << 2) << "N(R) 1, RR";
  EXPECT_EQ(Bytes(a.begin() + 4, a.begin() + 7), (Bytes{0x45, 0x00, 0x00})) << "SN-DATA, first and last, N-PDU 0";
  EXPECT_EQ(sgsn.ggsn().echo_replies, 1u);
  // No acknowledgement: after T201 the same frame again.
  EXPECT_TRUE(sgsn.tick(2.0).empty());
  const auto again = sgsn.tick(3.5);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0], a);
  EXPECT_EQ(sgsn.abm().resent, 1u);
  // Acknowledged by an RR with N(R) 1: T201 has nothing more to send.
  const Bytes rr = HandsetRr(1);
  const auto none = sgsn.take_frame(0xC0001234, rr.data(), rr.size());
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(sgsn.tick(10.0).empty());
  // Out of sequence (N(S) 5 while V(R) is 1): held, a SACK with N(R) 1 and R(4) set.
  const Bytes i5 = HandsetI(5, 1, echo, 5);
  const auto sack = sgsn.take_frame(0xC0001234, i5.data(), i5.size());
  ASSERT_EQ(sack.size(), 1u);
  EXPECT_EQ(sack[0], HandsetFrame({0x03, 0x80, 1 << 2 | 0x03, 0x10}));
  EXPECT_EQ(sgsn.abm().out_of_sequence, 1u);
  EXPECT_EQ(sgsn.abm().held, 1u);
  EXPECT_EQ(sgsn.ggsn().echo_replies, 1u);
  // N(S) 3 too: R(2) and R(4); then 1, 2 (the SACK still naming 5 after 3 is taken), and 4 takes 5.
  const Bytes i3 = HandsetI(3, 1, echo, 3);
  const auto sack2 = sgsn.take_frame(0xC0001234, i3.data(), i3.size());
  ASSERT_EQ(sack2.size(), 1u);
  EXPECT_EQ(sack2[0], HandsetFrame({0x03, 0x80, 1 << 2 | 0x03, 0x50}));
  for (std::uint16_t k : {1, 2}) {
    const Bytes i = HandsetI(k, 1, echo, static_cast<std::uint8_t>(k));
    (void)sgsn.take_frame(0xC0001234, i.data(), i.size());
  }
  EXPECT_EQ(sgsn.ggsn().echo_replies, 4u) << "1, 2 and the 3 held";
  const Bytes i4 = HandsetI(4, 1, echo, 4);
  (void)sgsn.take_frame(0xC0001234, i4.data(), i4.size());
  EXPECT_EQ(sgsn.ggsn().echo_replies, 6u) << "4 and the 5 held";
  // Taken before (N(S) 2 while V(R) is 6, outside the window): dropped, an RR with N(R) 6.
  const Bytes i2 = HandsetI(2, 1, echo, 2);
  const auto rr_back = sgsn.take_frame(0xC0001234, i2.data(), i2.size());
  ASSERT_FALSE(rr_back.empty());
  EXPECT_EQ(rr_back.back(), HandsetFrame({0x03, 0x80, 6 << 2}));
  EXPECT_EQ(sgsn.abm().held, 2u);
  EXPECT_EQ(sgsn.ggsn().echo_replies, 6u);
  if (!tshark::present()) return;
  const std::string v = tshark::dissect(a, "llcgprs");
  EXPECT_NE(v.find("N(S) = 0"), std::string::npos) << v;
  EXPECT_NE(v.find("N(R) = 1"), std::string::npos) << v;
  EXPECT_NE(v.find("SN-DATA"), std::string::npos) << v;
  EXPECT_NE(v.find("Echo (ping) reply"), std::string::npos) << v;
  EXPECT_NE(v.find("(correct)"), std::string::npos) << v;
  EXPECT_EQ(v.find("Malformed"), std::string::npos) << v;
  const std::string r = tshark::dissect(rr_back.back(), "llcgprs");
  EXPECT_NE(r.find("Receive sequence number: 6, Supervisory function bits: RR"), std::string::npos) << r;
  const std::string k = tshark::dissect(sack2[0], "llcgprs");
  EXPECT_NE(k.find("Receive sequence number: 1, Supervisory function bits: SACK"), std::string::npos) << k;
  EXPECT_EQ(k.find("Malformed"), std::string::npos) << k;
}

// The window the handset's SABM gives (XID, 44.064 8.9: N201-I 760 as type 6 of two octets, kD 4
// as type 9): the answers go in SN-DATA segments that fill the agreed N201-I (44.065 6.7.1: the
// first 3 header octets and 757 of data, then 1 and the rest), at most kD I frames outstanding,
// and the acknowledgement asked for (A 1) at the end of each half window and on the last frame
// waiting, so that the handset answers while the rest of the window is still on its way.
TEST(NetGgsn, AcknowledgedAnswersFillTheAgreedN201IWithinTheWindowAskingForAcknowledgements) {
  board::NetSgsn sgsn{board::NetSgsn::Script{}};
  const Bytes sabm = HandsetFrame({0x03, 0xF7, 0x1A, 0x02, 0xF8, 0x25, 0x04});
  ASSERT_EQ(sgsn.take_frame(0xC0001234, sabm.data(), sabm.size()).size(), 1u);
  // Three 1,400-octet echo requests: three replies of two segments, six I frames waiting.
  std::vector<Bytes> down;
  for (std::uint16_t k = 0; k < 3; ++k) {
    const Bytes i = HandsetI(k, 0, Datagram(true, 1400, k), static_cast<std::uint8_t>(k));
    for (auto& f : sgsn.take_frame(0xC0001234, i.data(), i.size())) down.push_back(f);
  }
  std::vector<Bytes> i_frames;
  for (const Bytes& f : down)
    if ((f[1] & 0x80) == 0) i_frames.push_back(f);
  ASSERT_EQ(i_frames.size(), 4u) << "kD 4: four I frames outstanding, two waiting";
  for (std::size_t k = 0; k < i_frames.size(); ++k) {
    const Bytes& f = i_frames[k];
    EXPECT_EQ(((f[1] & 0x1F) << 4 | f[2] >> 4), static_cast<int>(k)) << "N(S)";
    EXPECT_EQ(f.size(), 4u + (k % 2 == 0 ? 760u : 644u) + 3u) << "frame " << k;
    EXPECT_EQ((f[1] >> 6) & 1, k % 2 == 1 ? 1 : 0) << "A of frame " << k;
  }
  // The first half acknowledged (RR N(R) 2): the two waiting go, the last one asking.
  const Bytes rr = HandsetRr(2);
  const auto more = sgsn.take_frame(0xC0001234, rr.data(), rr.size());
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ((more[0][1] >> 6) & 1, 0);
  EXPECT_EQ((more[1][1] >> 6) & 1, 1);
  EXPECT_EQ(sgsn.ggsn().echo_replies, 3u);
  if (!tshark::present()) return;
  std::vector<Bytes> all = i_frames;
  all.insert(all.end(), more.begin(), more.end());
  // Each reply: the first segment (F 1, M 1) and the last (F 0, M 0); tshark leaves SN-DATA
  // segments unassembled, and finds every FCS good.
  EXPECT_EQ(Fields(all, "-e llcgprs.sapi -e sndcp.f -e sndcp.m"), "3,1,1\n3,0,0\n3,1,1\n3,0,0\n3,1,1\n3,0,0\n");
  EXPECT_EQ(Problems(all), "");
}

// Loss on command: the network's I frames lost on the way are counted and never reach the
// handset; the acknowledgement of the handset's frame still goes (an RR).
TEST(NetGgsn, AcknowledgedModeLossOnCommand) {
  board::NetSgsn::Script s;
  s.i_frame_loss = 1000;
  board::NetSgsn sgsn(s);
  const Bytes sabm = HandsetFrame({0x03, 0xF7, 0x25, 0x04});
  ASSERT_EQ(sgsn.take_frame(0xC0001234, sabm.data(), sabm.size()).size(), 1u);
  const Bytes i0 = HandsetI(0, 0, Datagram(true, 1400, 1), 0);
  const auto out = sgsn.take_frame(0xC0001234, i0.data(), i0.size());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0][1] & 0xC0, 0x80) << "an S frame";
  EXPECT_EQ(sgsn.abm().lost, 3u) << "the reply's three SN-DATA segments (500 octets at most)";
  EXPECT_TRUE(sgsn.tick(10.0).empty()) << "the oldest sent again on T201, lost again";
  EXPECT_EQ(sgsn.abm().resent, 1u);
  EXPECT_EQ(sgsn.abm().lost, 4u);
}

}  // namespace
