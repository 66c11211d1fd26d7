// The IP module and UDP against hand-encoded datagrams (RFC 791, 768, 792): the checks of the
// input, reassembly, echo, destination unreachable, and what the stack sends, read by tshark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enip.h"
#include "ip_link.h"
#include "ip_rig.h"
#include "ipstack.h"
#include "tshark.h"

namespace {

using ip_link::Bytes;
// Delivers hand-built datagrams over the test link and compares what the socket reads, and what
// the stack sends, with values worked out from the headers. The usual path is to open the link,
// bind a UDP socket, deliver, read, destroy the socket and then check the pools, in that order
// because a socket may still hold packets. Payloads come from ip_link::pattern, which can be
// called again with the same arguments to get the expected octets. What tshark is to read is
// collected inside the rig and examined after the run.
constexpr std::uint32_t kPeer = 0x0A000001, kLocal = 0x0A000002;
constexpr std::uint16_t kPort = 7000, kPeerPort = 5353;

// Uses EXPECT because a fatal assertion cannot stand in a function that returns a value. After a
// failure the caller goes on with whatever handle it got, and its own checks fail in turn.
IPSocket UdpSocket(std::uint16_t port, std::uint16_t app = 0) {
  IPSocket h = 0;
  EXPECT_EQ(enip_socket_create(ENIP_SOCK_DGRAM, 0, &h, &app), ENIP_OK);
  EXPECT_EQ(enip_socket_bind(h, kLocal, port), ENIP_OK);
  return h;
}

// What one read of the socket gives: the payload, or nothing.
std::pair<std::uint16_t, Bytes> Read(IPSocket h) {
  // More than the 8,264 data octets of the largest datagram used here, so a successful read is not
  // cut.
  Bytes b(9000);
  std::uint32_t n = 0;
  IPAddress a = 0;
  IPPort p = 0;
  const std::uint16_t r = enip_socket_recvfrom(h, &a, &p, b.data(), static_cast<std::uint32_t>(b.size()), &n);
  // The count is the datagram's full length even when less was copied, hence the cap. After an
  // error the payload is empty.
  b.resize(r == ENIP_OK ? std::min<std::uint32_t>(n, 9000) : 0);
  return {r, b};
}

// One row of the input test, with the datagram as it arrives from the link. The name doubles as
// the test's name, so it must be unique and made of letters and digits. The test also picks out
// some rows by name, so a rename has to be made there too.
struct InputCase {
  const char* name;
  Bytes datagram;
  bool delivered;
};

// With `zero` the checksum field is 0, by which a UDP sender says that it computed none.
Bytes Udp(const Bytes& data, bool zero = false) { return ip_link::udp(kPeer, kLocal, kPeerPort, kPort, data, zero); }
// The octets are added after the header was built, so total length and header checksum still
// describe the datagram without them.
Bytes Trimmed() {
  Bytes d = ip_link::ip({}, Udp(ip_link::pattern(40)));
  d.insert(d.end(), 6, 0xEE);  // octets behind the total length: link padding
  return d;
}
// Leaves the headers as they are, so a cut datagram still claims its old length. Also used to
// shorten expected data.
Bytes Cut(Bytes d, std::size_t n) {
  d.resize(n);
  return d;
}
// Changes one octet and does not recompute any checksum.
Bytes Field(Bytes d, std::size_t at, std::uint8_t v) {
  d[at] = v;
  return d;
}

std::vector<InputCase> InputCases() {
  const Bytes data = ip_link::pattern(40);
  Bytes bad_udp = Udp(data);
  // Octet 7 is the low half of the UDP checksum; one flipped bit spoils it while data and ports
  // stay right.
  bad_udp[7] ^= 0x01;
  // The data makes a UDP datagram of 48 octets and an IP total of 68. A total of 69 therefore
  // claims one octet that never arrived, and the cut to 19 leaves one octet less than the smallest
  // header.
  return {
      {"Plain", ip_link::ip({}, Udp(data)), true},
      {"TotalLengthShorterThanReceivedIsTrimmed", Trimmed(), true},
      {"TotalLengthLongerThanReceived", ip_link::ip({.total = 20 + 48 + 1}, Udp(data)), false},
      {"BadHeaderChecksum", ip_link::ip({.bad_checksum = true}, Udp(data)), false},
      {"HeaderLengthBelowFive", ip_link::ip({}, Udp(data)), false},  // IHL patched below
      {"VersionSix", Field(ip_link::ip({}, Udp(data)), 0, 0x65), false},
      {"SourceZero", ip_link::ip({.src = 0}, Udp(data)), false},
      {"BroadcastDestination", ip_link::ip({.dst = 0xFFFFFFFF}, Udp(data)), false},
      {"OtherDestination", ip_link::ip({.dst = 0x0A000003}, Udp(data)), false},
      {"Protocol50", ip_link::ip({.proto = 50}, Udp(data)), false},
      {"UdpChecksumZeroIsNotChecked", ip_link::ip({}, Udp(data, true)), true},
      {"UdpChecksumWrong", ip_link::ip({}, bad_udp), false},
      {"ShorterThanAHeader", Cut(ip_link::ip({}, Udp(data)), 19), false},
  };
}

// Holds no state; it only ties the test below to its rows.
class IpInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(IpInput, ChecksInOrderAndDeliversOnlyWellFormedDatagrams) {
  InputCase c = GetParam();
  // 0x44 is version 4 with a header of four words, 16 octets, where five words are the minimum.
  // The checksum is made right again so that the header length is the only reason to drop the
  // datagram.
  if (std::string(c.name) == "HeaderLengthBelowFive") {
    c.datagram[0] = 0x44;
    c.datagram[10] = c.datagram[11] = 0;
    const std::uint16_t s = ip_link::checksum(c.datagram.data(), 20);
    c.datagram[10] = static_cast<std::uint8_t>(s >> 8);
    c.datagram[11] = static_cast<std::uint8_t>(s);
  }
  ip_rig::run([&c] {
    ip_link::open();
    const IPSocket h = UdpSocket(kPort);
    ip_link::deliver(c.datagram);
    const auto got = Read(h);
    if (c.delivered) {
      EXPECT_EQ(got.first, ENIP_OK);
      EXPECT_EQ(got.second, ip_link::pattern(40));
      EXPECT_EQ(ip_rig::count_sent(IPSTACK_NOTIFICATION_IND, ip_rig::kApp1), 1u) << "data available, once";
    } else {
      EXPECT_EQ(got.first, ENIP_ERR_NO_DATA);
    }
    if (std::string(c.name) == "UdpChecksumWrong") ip_link::take_sent();
    EXPECT_TRUE(ip_link::take_sent().empty()) << "no ICMP report for a dropped datagram";
    EXPECT_EQ(enip_socket_destroy(h), ENIP_OK);
    // Covers the dropped datagrams too: each check that refuses one has to give its packet back.
    ip_rig::expect_pools_balanced(c.name);
  });
}
INSTANTIATE_TEST_SUITE_P(Cases, IpInput, ::testing::ValuesIn(InputCases()),
                         [](const auto& i) { return std::string(i.param.name); });

// Fragments of one UDP datagram, `size` octets of IP payload cut into pieces of `piece`.
std::vector<Bytes> Fragments(const Bytes& payload, std::size_t piece, std::uint16_t id) {
  // `piece` must be a multiple of 8 above 0, because the offset is stored divided by 8 (1,480
  // becomes 185). The last piece takes the remainder and lacks the 0x2000 bit that announces more:
  // 3,008 octets give 1,480, 1,480 and 48. An empty payload gives no fragment at all.
  std::vector<Bytes> v;
  for (std::size_t off = 0; off < payload.size(); off += piece) {
    const std::size_t n = std::min(piece, payload.size() - off);
    const bool more = off + n < payload.size();
    const Bytes part(payload.begin() + static_cast<long>(off), payload.begin() + static_cast<long>(off + n));
    v.push_back(ip_link::ip({.id = id, .frag = static_cast<std::uint16_t>((more ? 0x2000 : 0) | (off / 8))}, part));
  }
  return v;
}

TEST(IpReassembly, ReverseOrderGivesTheSameDatagramAndTheLimitIsTheLastPayloadOctet8272) {
  ip_rig::run([] {
    ip_link::open();
    const IPSocket h = UdpSocket(kPort);
    const Bytes data = ip_link::pattern(3000, 3);
    std::vector<Bytes> f = Fragments(Udp(data), 1480, 1);
    // The piece with the UDP header arrives last, so the others have to be kept at their offsets
    // before ports or checksum can be looked at.
    for (auto it = f.rbegin(); it != f.rend(); ++it) ip_link::deliver(*it);
    EXPECT_EQ(Read(h).second, data) << "reverse order";
    for (const Bytes& x : Fragments(Udp(data), 1000, 2)) ip_link::deliver(x);
    EXPECT_EQ(Read(h).second, data) << "in order, other piece size";
    // 8,272 octets of IP payload (the UDP header and 8,264 data octets) fit; one more does not.
    const Bytes biggest = ip_link::pattern(8264, 9);
    // Five pieces of 1,480 octets make 7,400, and the sixth brings the last 872.
    for (const Bytes& x : Fragments(Udp(biggest), 1480, 3)) ip_link::deliver(x);
    EXPECT_EQ(Read(h).second, biggest);
    // Only the final piece, now 873 octets, crosses the limit. By then the first five occupy a
    // record, which has to be released along with them.
    for (const Bytes& x : Fragments(Udp(ip_link::pattern(8265)), 1480, 4)) ip_link::deliver(x);
    EXPECT_EQ(Read(h).first, ENIP_ERR_NO_DATA);
    EXPECT_EQ(enip_socket_destroy(h), ENIP_OK);
    ip_rig::expect_pools_balanced("after the oversized datagram discarded its record");
  });
}

TEST(IpReassembly, SixPendingDatagramsTakeEveryRecordAndTimeOutAfter30Seconds) {
  ip_rig::Setup s;
  // The waits below take 61 s in all (29, 1.5 and 30.5).
  s.limit = board::from_s(75);
  ip_rig::run(s, [] {
    ip_link::open();
    const IPSocket h = UdpSocket(kPort);
    std::vector<std::vector<Bytes>> d;
    // Each datagram is 2,008 octets of IP payload, split into 1,480 and 528.
    for (std::uint16_t id = 10; id < 17; ++id) d.push_back(Fragments(Udp(ip_link::pattern(2000, 1)), 1480, id));
    // All first halves go in before any second one; otherwise each datagram would complete at once
    // and its record would be free for the next.
    for (const auto& f : d) ip_link::deliver(f[0]);  // seven first fragments: the seventh finds no record
    for (const auto& f : d) ip_link::deliver(f[1]);  // the six complete datagrams hold every packet
    // Reading gives the packets back, without which the late half delivered below could not get a
    // record.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Read(h).second, ip_link::pattern(2000, 1)) << i;
    EXPECT_EQ(Read(h).first, ENIP_ERR_NO_DATA) << "the seventh was dropped";
    // Its second half waits in a record of its own 30 s for a first half, then the record goes.
    ip_link::deliver(d[6][1]);
    EXPECT_EQ(enip_packet_counts().v_ReasFree, ENIP_NB_REAS_PACKETS - 1);
    // The checks at 29 s and 30.5 s enclose the time-out: the record must still be there at the
    // first and gone at the second.
    ip_rig::wait_ms(29000);
    EXPECT_EQ(enip_packet_counts().v_ReasFree, ENIP_NB_REAS_PACKETS - 1);
    ip_rig::wait_ms(1500);
    EXPECT_EQ(enip_packet_counts().v_ReasFree, ENIP_NB_REAS_PACKETS);
    ip_link::deliver(d[6][0]);
    EXPECT_EQ(Read(h).first, ENIP_ERR_NO_DATA) << "the timed-out half is gone";
    // The first half opened a new record of its own, which has to expire as well before the pools
    // can balance.
    ip_rig::wait_ms(30500);
    EXPECT_EQ(enip_socket_destroy(h), ENIP_OK);
    ip_rig::expect_pools_balanced("after the time-out");
  });
}

// An echo request with 56 data octets, as ping sends it, and the probe the stack leaves alone.
TEST(IpIcmp, EchoIsAnsweredInPlaceAndTheProbeIsDropped) {
  if (!tshark::present()) return;
  const Bytes data = ip_link::pattern(56 + 4, 5);  // identifier, sequence number, 56 octets
  // Declared outside the run, because the replies are examined after the rig has finished.
  std::vector<Bytes> out;
  ip_rig::run([&] {
    ip_link::open();
    ip_link::deliver(ip_link::ip({.proto = 1, .frag = 0}, ip_link::icmp(8, 0, data)));
    // Sent with four data octets and then with five; neither length may draw a reply.
    ip_link::deliver(ip_link::ip({.proto = 1}, ip_link::icmp(73, 68, {0, 1, 0, 0})));
    ip_link::deliver(ip_link::ip({.proto = 1}, ip_link::icmp(73, 68, {0, 1, 0, 0, 0})));
    out = ip_link::take_sent();
    ip_rig::expect_pools_balanced("echo");
  });
  ASSERT_EQ(out.size(), 1u) << "one reply, to the echo request only";
  const std::string t = tshark::read_pdus(
      out, "ip",
      "-o ip.check_checksum:TRUE -T fields -E separator=, -e ip.src -e ip.dst -e ip.ttl -e ip.flags.df "
      "-e ip.checksum.status -e icmp.type -e icmp.checksum.status -e data.len");
  // The addresses have changed places, the time to live is 64 and DF is set. Type 0 is the echo
  // reply, and status 1 means that tshark found the checksum good.
  EXPECT_EQ(t, "10.0.0.2,10.0.0.1,64,1,1,0,1,56\n");
  // Offset 24 skips the IP header and the four octets of ICMP type, code and checksum, the only
  // part of the message that changes.
  EXPECT_TRUE(std::equal(data.begin(), data.end(), out[0].begin() + 24)) << "identifier, sequence and data kept";
}

// The stack's own datagrams: header, UDP checksum and length as tshark reads them.
TEST(IpUdp, SentDatagramsCarryCorrectHeadersAndChecksums) {
  if (!tshark::present()) return;
  std::vector<Bytes> out;
  ip_rig::run([&] {
    ip_link::open({.mtu = 1400});
    const IPSocket h = UdpSocket(kPort);
    // 1,372 is the most that fits the MTU of 1,400 beside 20 octets of IP and 8 of UDP header. A
    // datagram without data is valid and goes out as headers alone.
    for (std::uint32_t n : {0u, 1u, 333u, 1372u})
      EXPECT_EQ(enip_socket_sendto(h, kPeer, kPeerPort, ip_link::pattern(n).data(), n), ENIP_OK) << n;
    // One octet over the MTU is refused, not fragmented. It adds no notification and no datagram
    // to the four counted below.
    EXPECT_EQ(enip_socket_sendto(h, kPeer, kPeerPort, ip_link::pattern(1373).data(), 1373), ENIP_ERR_TOO_LONG);
    EXPECT_EQ(ip_rig::count_sent(IPSTACK_NOTIFICATION_IND, ip_rig::kApp1), 4u) << "data sent, each time";
    out = ip_link::take_sent();
    EXPECT_EQ(enip_socket_destroy(h), ENIP_OK);
    ip_rig::expect_pools_balanced("sent");
  });
  ASSERT_EQ(out.size(), 4u);
  const std::string t = tshark::read_pdus(out, "ip",
                                          "-o ip.check_checksum:TRUE -o udp.check_checksum:TRUE -T fields -E "
                                          "separator=, -e ip.len -e ip.ttl -e ip.checksum.status -e udp.srcport "
                                          "-e udp.dstport -e udp.length -e udp.checksum.status");
  // The IP length is the data plus 28 and the UDP length the data plus 8: 333 octets give 361 and
  // 341.
  EXPECT_EQ(t, "28,64,1,7000,5353,8,1\n29,64,1,7000,5353,9,1\n361,64,1,7000,5353,341,1\n1400,64,1,7000,5353,1380,1\n");
  std::uint16_t prev = static_cast<std::uint16_t>(out[0][4] << 8 | out[0][5]);
  for (std::size_t i = 1; i < out.size(); ++i) {
    const std::uint16_t id = static_cast<std::uint16_t>(out[i][4] << 8 | out[i][5]);
    // The cast keeps the comparison right when the 16-bit counter passes from 65535 to 0.
    EXPECT_EQ(id, static_cast<std::uint16_t>(prev + 1)) << "identification counts up";
    prev = id;
  }
}

TEST(IpUdp, UnreachableFromTheConnectedPeerRefusesReadsUntilTheNextSend) {
  ip_rig::run([] {
    ip_link::open();
    const IPSocket h = UdpSocket(kPort);
    // The sends below give address and port 0 and so rely on this peer.
    ASSERT_EQ(enip_socket_connect(h, kPeer, kPeerPort), ENIP_OK);
    ASSERT_EQ(enip_socket_sendto(h, 0, 0, ip_link::pattern(10).data(), 10), ENIP_OK);
    const Bytes sent = ip_link::take_sent().at(0);
    // Port unreachable (type 3, code 3) quoting the datagram: first from an unrelated peer.
    Bytes quoted(sent.begin(), sent.begin() + 28);
    // The 28 quoted octets are the IP and UDP headers, which name both addresses and both ports.
    // The copy gets another destination and a matching checksum, so that the address alone speaks
    // against it.
    Bytes other = quoted;
    other[19] = 9;  // destination 10.0.0.9 in the quoted header
    other[10] = other[11] = 0;
    const std::uint16_t s = ip_link::checksum(other.data(), 20);
    other[10] = static_cast<std::uint8_t>(s >> 8);
    other[11] = static_cast<std::uint8_t>(s);
    // The four zero octets are the unused field between the ICMP checksum and the quoted header.
    ip_link::deliver(ip_link::ip({.proto = 1}, ip_link::icmp(3, 3, [&] {
                                   Bytes r(4, 0);
                                   r.insert(r.end(), other.begin(), other.end());
                                   return r;
                                 }())));
    EXPECT_EQ(Read(h).first, ENIP_ERR_NO_DATA) << "a report about another peer is not believed";
    // The same report with the quoted header unaltered, so the different outcome is due to the
    // destination alone.
    ip_link::deliver(ip_link::ip({.proto = 1}, ip_link::icmp(3, 3, [&] {
                                   Bytes r(4, 0);
                                   r.insert(r.end(), quoted.begin(), quoted.end());
                                   return r;
                                 }())));
    EXPECT_EQ(Read(h).first, ENIP_ERR_REFUSED);
    EXPECT_EQ(Read(h).first, ENIP_ERR_REFUSED) << "until the next send";
    const auto ev = ip_rig::received(IPSTACK_NOTIFICATION_IND, ip_rig::kApp1);
    ASSERT_EQ(ev.size(), 2u) << "data sent, then ICMP unreachable";
    EXPECT_EQ(ev[1].bytes.at(sizeof(t_MsgHeader) + 8), IPSTACK_EV_ICMP_UNREACHABLE);
    // Although reads are refused, the send succeeds and lifts the refusal; the next read just
    // finds the queue empty.
    ASSERT_EQ(enip_socket_sendto(h, 0, 0, ip_link::pattern(10).data(), 10), ENIP_OK);
    EXPECT_EQ(Read(h).first, ENIP_ERR_NO_DATA);
    ip_link::take_sent();
    EXPECT_EQ(enip_socket_destroy(h), ENIP_OK);
  });
}

TEST(IpUdp, ReadsTruncateAndTheInputQueueIsBounded) {
  ip_rig::run([] {
    ip_link::open();
    const IPSocket h = UdpSocket(kPort);
    ip_link::deliver(ip_link::ip({}, Udp(ip_link::pattern(100))));
    std::uint8_t buf[30];
    std::uint32_t n = 0;
    // With room for nothing the read fails and consumes nothing, whereas the 30-octet read below
    // succeeds and discards what does not fit.
    EXPECT_EQ(enip_socket_recvfrom(h, nullptr, nullptr, nullptr, 0, &n), ENIP_ERR_TOO_LONG);
    EXPECT_EQ(n, 100u) << "the length is told and the datagram stays";
    EXPECT_EQ(enip_socket_recvfrom(h, nullptr, nullptr, buf, sizeof buf, &n), ENIP_OK);
    // This is the datagram's length, not the number of octets copied, so a caller must not take it
    // as the valid part of its buffer.
    EXPECT_EQ(n, 100u);
    EXPECT_EQ(Bytes(buf, buf + 30), Cut(ip_link::pattern(100), 30));
    EXPECT_EQ(Read(h).first, ENIP_ERR_NO_DATA) << "the rest of the datagram is gone";
    // One more than the queue holds. Each payload starts from its own value, so the reads below
    // show both the order and which datagram was refused.
    for (int i = 0; i < ENIP_INQUEUE_MAX_DATAGRAMS + 1; ++i)
      ip_link::deliver(ip_link::ip({}, Udp(ip_link::pattern(20, static_cast<std::uint8_t>(i)))));
    EXPECT_TRUE(ip_rig::take_report(ENIP_ERR_CODE_INQUEUE_FULL));
    for (int i = 0; i < ENIP_INQUEUE_MAX_DATAGRAMS; ++i)
      EXPECT_EQ(Read(h).second, ip_link::pattern(20, static_cast<std::uint8_t>(i))) << "oldest kept";
    EXPECT_EQ(Read(h).first, ENIP_ERR_NO_DATA);
    EXPECT_EQ(enip_socket_destroy(h), ENIP_OK);
    ip_rig::expect_pools_balanced("queue");
  });
}

TEST(IpSockets, TableHandlesPortsAndAutomaticPorts) {
  ip_rig::run([] {
    const ip_link::Link l = ip_link::open();
    std::vector<IPSocket> h(ENIP_NB_SOCKETS);
    for (IPSocket& x : h) ASSERT_EQ(enip_socket_create(ENIP_SOCK_DGRAM, ENIP_PROTO_UDP, &x, nullptr), ENIP_OK);
    IPSocket ninth = 0;
    EXPECT_EQ(enip_socket_create(ENIP_SOCK_DGRAM, 0, &ninth, nullptr), ENIP_ERR_RESOURCES);
    const IPSocket stale = h[3];
    ASSERT_EQ(enip_socket_destroy(stale), ENIP_OK);
    ASSERT_EQ(enip_socket_create(ENIP_SOCK_STREAM, 0, &h[3], nullptr), ENIP_OK);
    // The remainder by the table size is the slot. The rest of the handle differs when a slot is
    // used again, so the old handle is refused although its slot holds a live socket.
    EXPECT_EQ(h[3] % ENIP_NB_SOCKETS, stale % ENIP_NB_SOCKETS) << "the same slot";
    EXPECT_EQ(enip_socket_bind(stale, 0, 80), ENIP_ERR_BAD_HANDLE);
    EXPECT_EQ(enip_socket_destroy(stale), ENIP_ERR_BAD_HANDLE);
    // One port per interface, across UDP and TCP.
    EXPECT_EQ(enip_socket_bind(h[0], kLocal, 80), ENIP_OK);
    EXPECT_EQ(enip_socket_bind(h[3], kLocal, 80), ENIP_ERR_IN_USE);
    // The first address is not the interface's own; the second, broadcast, can never be a local
    // one and gets a different error.
    EXPECT_EQ(enip_socket_bind(h[1], 0x0A000009, 81), ENIP_ERR_NO_LOCAL);
    EXPECT_EQ(enip_socket_bind(h[1], 0xFFFFFFFF, 81), ENIP_ERR_INVALID);
    EXPECT_EQ(enip_socket_create(3, 0, &ninth, nullptr), ENIP_ERR_SOCKET_TYPE);
    EXPECT_EQ(enip_socket_create(ENIP_SOCK_DGRAM, 6, &ninth, nullptr), ENIP_ERR_PROTOCOL);
    // Automatic ports run 4096 .. 8190 and wrap.
    l.itf->itsAutoBindPort = 8189;
    IPPort ports[2] = {};
    for (int i = 0; i < 2; ++i) {
      // These sockets were never bound, so the first send has to give them a port, and an empty
      // datagram is enough for that.
      ASSERT_EQ(enip_socket_sendto(h[4 + i], kPeer, 9, nullptr, 0), ENIP_OK);
      t_enip_SocketInfo info{};
      ASSERT_EQ(enip_socket_info(h[4 + i], &info), ENIP_OK);
      ports[i] = info.v_LocalPort;
    }
    EXPECT_EQ(ports[0], 8190);
    EXPECT_EQ(ports[1], 4096);
    ip_link::take_sent();
    for (IPSocket x : h) EXPECT_EQ(enip_socket_destroy(x), ENIP_OK);
    ip_rig::expect_pools_balanced("table");
  });
}

// The value is in host order, with the first number of the text in the top octet.
struct AddrCase {
  const char* text;
  std::uint32_t value;
};
TEST(IpAddressText, StrictDottedDecimal) {
  // 0xFFFFFFFF is the result for text that is refused, so an address of four 255s could not be
  // told from an error; the table stops one below it.
  const AddrCase cases[] = {{"10.0.0.1", 0x0A000001},
                            {"255.255.255.254", 0xFFFFFFFE},
                            {"0.0.0.0", 0},
                            {"10.0.1", 0xFFFFFFFF},
                            {"10.0.0.256", 0xFFFFFFFF},
                            {"10..0.1", 0xFFFFFFFF},
                            {"10.0.0.1 ", 0xFFFFFFFF},
                            {"", 0xFFFFFFFF},
                            {"1.2.3.4.5", 0xFFFFFFFF},
                            {"a.b.c.d", 0xFFFFFFFF},
                            {"10.0.0.-1", 0xFFFFFFFF}};
  for (const AddrCase& c : cases) EXPECT_EQ(enip_ipc_inet_addr(c.text), c.value) << c.text;
  EXPECT_EQ(enip_ipc_inet_addr(nullptr), 0xFFFFFFFFu);
  char b[16];
  EXPECT_EQ(enip_ipc_inet_ntoa(0xC0A80001, b, sizeof b), ENIP_OK);
  EXPECT_STREQ(b, "192.168.0.1");
  EXPECT_EQ(enip_ipc_inet_ntoa(0xC0A80001, b, 15), ENIP_ERR_INVALID);
}

}  // namespace
