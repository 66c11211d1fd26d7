// TCP against a scripted peer: segments hand-encoded after RFC 793 (with the RFC 1071 checksum
// over the pseudo-header) go in, and what the stack sends is read back, by tshark's TCP
// dissector where its fields are checked. Times are steps of the simulated clock.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bsd.h"
#include "enip.h"
#include "ip_link.h"
#include "ip_rig.h"
#include "ipstack.h"
#include "tshark.h"

namespace {

using ip_link::Bytes;
constexpr std::uint32_t kPeer = 0x0A000001, kLocal = 0x0A000002;
constexpr std::uint16_t kPeerPort = 80, kLocalPort = 6001;
constexpr std::uint8_t kFIN = 0x01, kSYN = 0x02, kRST = 0x04, kPSH = 0x08, kACK = 0x10;

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v >> 16);
  Put16(b, at + 2, v);
}
std::uint32_t Get16(const Bytes& b, std::size_t at) { return static_cast<std::uint32_t>(b[at] << 8 | b[at + 1]); }
std::uint32_t Get32(const Bytes& b, std::size_t at) { return Get16(b, at) << 16 | Get16(b, at + 2); }

// A segment of the peer.
struct Seg {
  std::uint32_t seq = 0, ack = 0;
  std::uint8_t flags = kACK;
  std::uint16_t wnd = 65535;
  Bytes options{};
  Bytes data{};
  std::uint16_t sport = kPeerPort, dport = kLocalPort;
  bool bad_checksum = false;
  int offset_words = -1;  // -1: what the header holds
};

Bytes Datagram(const Seg& s) {
  Bytes t(20, 0);
  Put16(t, 0, s.sport);
  Put16(t, 2, s.dport);
  Put32(t, 4, s.seq);
  Put32(t, 8, s.ack);
  t.insert(t.end(), s.options.begin(), s.options.end());
  while (t.size() % 4) t.push_back(0);  // end of the option list
  const std::size_t hl = t.size();
  t[12] = static_cast<std::uint8_t>((s.offset_words >= 0 ? s.offset_words : static_cast<int>(hl / 4)) << 4);
  t[13] = s.flags;
  Put16(t, 14, s.wnd);
  t.insert(t.end(), s.data.begin(), s.data.end());
  Bytes pseudo(12, 0);
  Put32(pseudo, 0, kPeer);
  Put32(pseudo, 4, kLocal);
  pseudo[9] = 6;
  Put16(pseudo, 10, static_cast<std::uint32_t>(t.size()));
  pseudo.insert(pseudo.end(), t.begin(), t.end());
  Put16(t, 16, ip_link::checksum(pseudo.data(), pseudo.size()) ^ (s.bad_checksum ? 0x0100 : 0));
  return ip_link::ip({.src = kPeer, .dst = kLocal, .proto = 6}, t);
}
void Deliver(const Seg& s) { ip_link::deliver(Datagram(s)); }

// A segment the stack sent, as the scripted peer reads it.
struct Out {
  std::uint32_t seq, ack, wnd, len;
  std::uint8_t flags;
  Bytes data;
};
Out Parse(const Bytes& d) {
  const std::size_t hl = (d[0] & 0x0F) * 4u, thl = (d[hl + 12] >> 4) * 4u;
  Out o{Get32(d, hl + 4),  Get32(d, hl + 8),
        Get16(d, hl + 14), static_cast<std::uint32_t>(d.size() - hl - thl),
        d[hl + 13],        Bytes(d.begin() + static_cast<long>(hl + thl), d.end())};
  return o;
}

// Every datagram sent, kept for tshark, and the ones since the last look.
struct Wire {
  std::vector<Bytes> all;
  std::vector<Out> take() {
    std::vector<Out> v;
    for (Bytes& d : ip_link::take_sent()) {
      v.push_back(Parse(d));
      all.push_back(std::move(d));
    }
    return v;
  }
};

std::vector<std::uint8_t> Events() {
  std::vector<std::uint8_t> e;
  for (const auto& r : ip_rig::received(IPSTACK_NOTIFICATION_IND, ip_rig::kApp1))
    e.push_back(r.bytes.at(sizeof(t_MsgHeader) + 8));
  return e;
}
bool Has(const std::vector<std::uint8_t>& v, std::uint8_t e) {
  for (std::uint8_t x : v)
    if (x == e) return true;
  return false;
}

TIPSocket* Record(IPSocket h) {
  TIPSocket* s = nullptr;
  if (enip_sockh_from_handle(h, &s) != ENIP_OK) return nullptr;
  os_release_mutex(s->itsMutex);
  return s;
}

// A connection the peer accepted: the stack's ISS, the peer's, the handle.
struct Conn {
  IPSocket h = 0;
  std::uint32_t iss = 0, irs = 0x10000000;
  std::uint32_t snd() const { return iss + 1; }  // the stack's first data octet
};

Conn Open(Wire& w, std::uint16_t peer_mss = 1000, std::uint16_t peer_wnd = 65535) {
  Conn c;
  std::uint16_t app = 0;
  EXPECT_EQ(enip_socket_create(ENIP_SOCK_STREAM, 0, &c.h, &app), ENIP_OK);
  EXPECT_EQ(enip_socket_bind(c.h, 0, kLocalPort), ENIP_OK);
  EXPECT_EQ(enip_socket_stream_connect(c.h, kPeer, kPeerPort, 0), ENIP_OK);
  std::vector<Out> o = w.take();
  EXPECT_EQ(o.size(), 1u);
  if (o.empty()) return c;
  EXPECT_EQ(o[0].flags, kSYN);
  c.iss = o[0].seq;
  Deliver({.seq = c.irs,
           .ack = c.iss + 1,
           .flags = kSYN | kACK,
           .wnd = peer_wnd,
           .options = {2, 4, static_cast<std::uint8_t>(peer_mss >> 8), static_cast<std::uint8_t>(peer_mss)}});
  o = w.take();
  EXPECT_EQ(o.size(), 1u) << "the handshake's ACK";
  if (!o.empty()) {
    EXPECT_EQ(o[0].flags, kACK);
    EXPECT_EQ(o[0].ack, c.irs + 1);
  }
  c.irs += 1;  // now the peer's next sequence number
  return c;
}

std::uint8_t State(IPSocket h) { return Record(h) ? Record(h)->itsState : 0xFF; }

std::uint16_t Send(IPSocket h, const Bytes& b, std::uint32_t* sent = nullptr) {
  std::uint32_t n = 0;
  const std::uint16_t r = enip_socket_send(h, b.data(), static_cast<std::uint32_t>(b.size()), &n);
  if (sent) *sent = n;
  return r;
}
Bytes Recv(IPSocket h, std::uint16_t* result = nullptr) {
  Bytes b(20000);
  std::uint32_t n = 0;
  const std::uint16_t r = enip_socket_recv(h, b.data(), static_cast<std::uint32_t>(b.size()), &n);
  if (result) *result = r;
  b.resize(n);
  return b;
}

// A stream socket whose SYN went out (the SYN taken from the wire and given back).
IPSocket Connecting(Wire& w, Out* syn = nullptr) {
  IPSocket h = 0;
  std::uint16_t app = 0;
  EXPECT_EQ(enip_socket_create(ENIP_SOCK_STREAM, 0, &h, &app), ENIP_OK);
  EXPECT_EQ(enip_socket_stream_connect(h, kPeer, kPeerPort, 0), ENIP_OK);
  const std::vector<Out> o = w.take();
  EXPECT_EQ(o.size(), 1u);
  if (syn && !o.empty()) *syn = o[0];
  return h;
}

// The end of a test's connection: aborted, destroyed, and the pools back.
void Finish(Wire& w, IPSocket h, const char* where) {
  EXPECT_EQ(enip_socket_abort(h), ENIP_OK);
  w.take();
  EXPECT_EQ(enip_socket_destroy(h), ENIP_OK);
  ip_rig::expect_pools_balanced(where);
}

// tshark's reading of the segments: flags, raw sequence and acknowledgement numbers, length,
// checksum status and the MSS option, one line each.
std::vector<std::string> Tshark(const std::vector<Bytes>& all) {
  const std::string t = tshark::read_pdus(all, "ip",
                                          "-o tcp.check_checksum:TRUE -o tcp.relative_sequence_numbers:FALSE -T "
                                          "fields -E separator=, -e tcp.flags -e tcp.seq_raw -e tcp.ack_raw -e "
                                          "tcp.len -e tcp.checksum.status -e tcp.options.mss_val -e _ws.malformed");
  std::vector<std::string> lines;
  std::size_t a = 0;
  for (std::size_t b = t.find('\n'); b != std::string::npos; a = b + 1, b = t.find('\n', a))
    lines.push_back(t.substr(a, b - a));
  return lines;
}
std::string Line(std::uint16_t flags, std::uint32_t seq, std::uint32_t ack, std::uint32_t len,
                 const std::string& mss = "") {
  char b[96];
  std::snprintf(b, sizeof b, "0x%04x,%u,%u,%u,1,%s,", flags, seq, ack, len, mss.c_str());
  return b;
}

TEST(TcpScripted, HandshakeDataDelayedAckAndCloseAsTsharkReadsThem) {
  if (!tshark::present()) return;
  Wire w;
  std::vector<std::string> expect;
  ip_rig::run([&] {
    ip_link::open({.mtu = 1500});
    const Conn c = Open(w, 1000);
    EXPECT_EQ(State(c.h), TCP_ESTABLISHED);
    TIPSocket* s = Record(c.h);
    EXPECT_EQ(s->itsRemoteMSS, 1000) << "the peer's MSS is below MTU - 40";
    EXPECT_EQ(s->itsRTO, 3072) << "a SYN gives no round-trip sample";
    expect.push_back(Line(0x002, c.iss, 0, 0, "1460"));
    expect.push_back(Line(0x010, c.iss + 1, c.irs, 0));
    EXPECT_TRUE(Has(Events(), IPSTACK_EV_CONNECTED));

    // 100 octets out at once (nothing in flight); the peer acknowledges after 100 ms: the first
    // sample gives SRTT 256 (the floor) and RTO 256 with RTTVAR 0.
    std::uint32_t sent = 0;
    EXPECT_EQ(Send(c.h, ip_link::pattern(100), &sent), ENIP_OK);
    EXPECT_EQ(sent, 100u);
    std::vector<Out> o = w.take();
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].data, ip_link::pattern(100));
    expect.push_back(Line(0x018, c.snd(), c.irs, 100));
    ip_rig::wait_ms(100);
    Deliver({.seq = c.irs, .ack = c.snd() + 100});
    EXPECT_EQ(s->itsSRTT, 256);
    EXPECT_EQ(s->itsRTTVar, 0);
    EXPECT_EQ(s->itsRTO, 256);
    EXPECT_TRUE(w.take().empty()) << "a pure ACK is not acknowledged";

    // One data segment: the acknowledgement waits 200 ms; two: at once.
    Deliver({.seq = c.irs, .ack = c.snd() + 100, .flags = kACK | kPSH, .data = ip_link::pattern(50, 1)});
    EXPECT_TRUE(w.take().empty()) << "delayed";
    ip_rig::wait_ms(150);
    EXPECT_TRUE(w.take().empty()) << "still delayed after 150 ms";
    ip_rig::wait_ms(100);
    o = w.take();
    ASSERT_EQ(o.size(), 1u) << "acknowledged after 200 ms";
    EXPECT_EQ(o[0].ack, c.irs + 50);
    expect.push_back(Line(0x010, c.snd() + 100, c.irs + 50, 0));
    Deliver({.seq = c.irs + 50, .ack = c.snd() + 100, .data = ip_link::pattern(30, 2)});
    EXPECT_TRUE(w.take().empty());
    Deliver({.seq = c.irs + 80, .ack = c.snd() + 100, .data = ip_link::pattern(20, 3)});
    o = w.take();
    ASSERT_EQ(o.size(), 1u) << "the second segment is acknowledged at once";
    EXPECT_EQ(o[0].ack, c.irs + 100);
    expect.push_back(Line(0x010, c.snd() + 100, c.irs + 100, 0));
    Bytes want = ip_link::pattern(50, 1);
    for (const Bytes& b : {ip_link::pattern(30, 2), ip_link::pattern(20, 3)})
      want.insert(want.end(), b.begin(), b.end());
    EXPECT_EQ(Recv(c.h), want) << "the three segments in order, coalesced";
    std::uint16_t r = 0;
    EXPECT_TRUE(Recv(c.h, &r).empty());
    EXPECT_EQ(r, ENIP_ERR_NO_DATA);

    // Own close: FIN, its ACK (FIN-WAIT-2), the peer's FIN closes at once (no TIME-WAIT).
    EXPECT_EQ(enip_socket_shutdown(c.h, 0x02, 0), ENIP_OK);
    o = w.take();
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].flags, kFIN | kACK);
    expect.push_back(Line(0x011, c.snd() + 100, c.irs + 100, 0));
    EXPECT_EQ(State(c.h), TCP_FIN_WAIT_1);
    Deliver({.seq = c.irs + 100, .ack = c.snd() + 101});
    EXPECT_EQ(State(c.h), TCP_FIN_WAIT_2);
    Deliver({.seq = c.irs + 100, .ack = c.snd() + 101, .flags = kFIN | kACK});
    o = w.take();
    ASSERT_EQ(o.size(), 1u);
    expect.push_back(Line(0x010, c.snd() + 101, c.irs + 101, 0));
    EXPECT_EQ(State(c.h), TCP_CLOSED);
    const auto ev = Events();
    EXPECT_TRUE(Has(ev, IPSTACK_EV_LOCAL_CLOSED));
    EXPECT_TRUE(Has(ev, IPSTACK_EV_REMOTE_CLOSED));
    EXPECT_EQ(Recv(c.h, &r).size(), 0u);
    EXPECT_EQ(r, ENIP_OK) << "end of data, no error";
    EXPECT_EQ(enip_socket_destroy(c.h), ENIP_OK);
    ip_rig::expect_pools_balanced("closed");
  });
  EXPECT_EQ(Tshark(w.all), expect);
}

// Retransmission: an unacknowledged segment goes out again after RTO, then with the back-off
// doubling; after eight back-offs the connection ends with a time-out. A SYN nobody answers
// ends with the connection timer (75 s) first.
TEST(TcpScripted, RetransmissionBacksOffAndGivesUp) {
  ip_rig::run({.limit = board::from_s(500)}, [] {
    Wire w;
    ip_link::open();
    const Conn c = Open(w);
    ASSERT_EQ(Send(c.h, ip_link::pattern(10)), ENIP_OK);
    EXPECT_EQ(w.take().size(), 1u);
    // With no sample the start value 3072 ms holds; the first copy comes after it.
    ip_rig::wait_ms(3000);
    EXPECT_TRUE(w.take().empty());
    ip_rig::wait_ms(200);
    std::vector<Out> o = w.take();
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].seq, c.snd());
    EXPECT_EQ(o[0].data, ip_link::pattern(10)) << "the same octets again";
    std::size_t copies = 1;
    for (int i = 0; i < 45 && State(c.h) == TCP_ESTABLISHED; ++i) {
      ip_rig::wait_ms(10000);
      copies += w.take().size();
    }
    EXPECT_EQ(copies, 8u) << "eight retransmissions, then given up";
    EXPECT_EQ(State(c.h), TCP_CLOSED);
    EXPECT_EQ(Record(c.h)->itsTCPError, ENIP_ERR_TIMEOUT);
    std::uint16_t r = 0;
    Recv(c.h, &r);
    EXPECT_EQ(r, ENIP_ERR_NOT_CONNECTED) << "ended with an error";
    EXPECT_EQ(enip_socket_destroy(c.h), ENIP_OK);

    IPSocket h = 0;
    std::uint16_t app = 0;
    ASSERT_EQ(enip_socket_create(ENIP_SOCK_STREAM, 0, &h, &app), ENIP_OK);
    ASSERT_EQ(enip_socket_stream_connect(h, kPeer, kPeerPort, 0), ENIP_OK);
    // When each SYN went out, on the stack's own millisecond clock.
    const std::uint32_t start = os_get_tick_count();
    std::vector<std::uint32_t> at;
    for (int step = 0; step < 850 && State(h) == TCP_SYN_SENT; ++step) {
      for (const Out& x : w.take()) {
        EXPECT_EQ(x.flags, kSYN);
        at.push_back(os_get_tick_count() - start);
      }
      ip_rig::wait_ms(100);
    }
    const std::uint32_t ended = os_get_tick_count() - start;
    EXPECT_EQ(State(h), TCP_CLOSED) << "the connection timer";
    EXPECT_GE(ended, 75000u);
    EXPECT_LE(ended, 75000u + 150u);
    EXPECT_EQ(Record(h)->itsTCPError, ENIP_ERR_TIMEOUT);
    // 3072 ms, then doubling: 3.072, 9.216, 21.504, 46.08 s; the next (95.232 s) is too late.
    const std::uint32_t expect[] = {0, 3072, 9216, 21504, 46080};
    ASSERT_EQ(at.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_GE(at[i], expect[i]) << i;
      EXPECT_LE(at[i], expect[i] + 150u) << i;
    }
    EXPECT_EQ(enip_socket_destroy(h), ENIP_OK);
    ip_rig::expect_pools_balanced("given up");
  });
}

// The peer's window: a send is cut at the usable window, then refused; a zero window gives
// probes at least 5120 ms apart for ten minutes without giving up, and reopening it is told.
TEST(TcpScripted, WindowFullAndZeroWindowProbes) {
  ip_rig::run({.limit = board::from_s(700)}, [] {
    Wire w;
    ip_link::open();
    Conn c = Open(w, 1000, 2500);
    std::uint32_t sent = 0;
    ASSERT_EQ(enip_socket_set_option(c.h, 2, "\1\0\0\0", 4), ENIP_OK);  // no Nagle
    EXPECT_EQ(Send(c.h, ip_link::pattern(1000), &sent), ENIP_OK);
    EXPECT_EQ(Send(c.h, ip_link::pattern(1000), &sent), ENIP_OK);
    EXPECT_EQ(Send(c.h, ip_link::pattern(1000), &sent), ENIP_OK);
    EXPECT_EQ(sent, 500u) << "cut at the peer's window of 2500";
    EXPECT_EQ(Send(c.h, ip_link::pattern(10), &sent), ENIP_ERR_NOT_SENT);
    EXPECT_EQ(w.take().size(), 3u);
    // Everything acknowledged with a zero window.
    Deliver({.seq = c.irs, .ack = c.snd() + 2500, .wnd = 0});
    EXPECT_EQ(Send(c.h, ip_link::pattern(10), &sent), ENIP_ERR_WINDOW);
    std::vector<std::uint32_t> at;
    for (std::uint32_t ms = 0; ms < 600000; ms += 1000) {
      ip_rig::wait_ms(1000);
      for (const Out& x : w.take()) {
        EXPECT_EQ(x.seq, c.snd() + 2499) << "a probe: SND.NXT - 1, no data";
        EXPECT_EQ(x.len, 0u);
        at.push_back(ms);
        Deliver({.seq = c.irs, .ack = c.snd() + 2500, .wnd = 0});
      }
    }
    ASSERT_GE(at.size(), 10u);
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], 5000u);
    EXPECT_GE(at.back(), 540000u) << "still probing near the end";
    EXPECT_EQ(State(c.h), TCP_ESTABLISHED);
    Deliver({.seq = c.irs, .ack = c.snd() + 2500, .wnd = 4000});
    EXPECT_TRUE(Has(Events(), IPSTACK_EV_WINDOW));
    EXPECT_EQ(Send(c.h, ip_link::pattern(10), &sent), ENIP_OK);
    EXPECT_EQ(sent, 10u);
    Finish(w, c.h, "window");
  });
}

// Resets and segments that have no connection.
TEST(TcpScripted, ResetsAndSegmentsWithoutConnection) {
  if (!tshark::present()) return;
  Wire w;
  std::vector<std::string> expect;
  ip_rig::run([&] {
    ip_link::open();
    // No socket on the port: with ACK the reset takes its number; without, it acknowledges.
    Deliver({.seq = 500, .ack = 7777, .dport = 9});
    expect.push_back(Line(0x004, 7777, 0, 0));
    Deliver({.seq = 500, .flags = kSYN, .data = {1, 2, 3}, .dport = 9});
    expect.push_back(Line(0x014, 0, 504, 0));
    Deliver({.seq = 500, .flags = kRST, .dport = 9});
    w.take();
    EXPECT_EQ(w.all.size(), 2u) << "a reset is not answered";

    Conn c = Open(w);
    expect.push_back(Line(0x002, c.iss, 0, 0, "1460"));
    expect.push_back(Line(0x010, c.iss + 1, c.irs, 0));
    // A reset inside the window but not at RCV.NXT: a challenge ACK, the connection stays.
    Deliver({.seq = c.irs + 10, .flags = kRST});
    std::vector<Out> o = w.take();
    ASSERT_EQ(o.size(), 1u);
    expect.push_back(Line(0x010, c.snd(), c.irs, 0));
    EXPECT_EQ(State(c.h), TCP_ESTABLISHED);
    // Outside the window: dropped without an answer.
    Deliver({.seq = c.irs + 100000, .flags = kRST});
    EXPECT_TRUE(w.take().empty());
    EXPECT_EQ(State(c.h), TCP_ESTABLISHED);
    // At RCV.NXT: the connection ends with "reset".
    Deliver({.seq = c.irs, .flags = kRST});
    EXPECT_TRUE(w.take().empty());
    EXPECT_EQ(State(c.h), TCP_CLOSED);
    EXPECT_EQ(Record(c.h)->itsTCPError, ENIP_ERR_RESET);
    EXPECT_TRUE(Has(Events(), IPSTACK_EV_REMOTE_CLOSED));
    // The closed socket still names the connection: a late segment gets a reset, reported.
    Deliver({.seq = c.irs, .ack = c.snd()});
    expect.push_back(Line(0x004, c.snd(), 0, 0));
    w.take();
    EXPECT_TRUE(ip_rig::take_report(ENIP_ERR_CODE_TCP_BAD_STATE));
    EXPECT_EQ(enip_socket_destroy(c.h), ENIP_OK);

    // A reset with an acceptable ACK while connecting: refused.
    IPSocket h = 0;
    std::uint16_t app = 0;
    ASSERT_EQ(enip_socket_create(ENIP_SOCK_STREAM, 0, &h, &app), ENIP_OK);
    ASSERT_EQ(enip_socket_bind(h, 0, kLocalPort), ENIP_OK);
    ASSERT_EQ(enip_socket_stream_connect(h, kPeer, kPeerPort, 0), ENIP_OK);
    o = w.take();
    ASSERT_EQ(o.size(), 1u);
    expect.push_back(Line(0x002, o[0].seq, 0, 0, "1460"));
    Deliver({.seq = 0, .ack = o[0].seq + 5, .flags = kRST | kACK});
    EXPECT_EQ(State(h), TCP_SYN_SENT) << "an ACK outside the SYN's: ignored with its reset";
    Deliver({.seq = 0, .ack = o[0].seq + 1, .flags = kRST | kACK});
    EXPECT_EQ(State(h), TCP_CLOSED);
    EXPECT_EQ(Record(h)->itsTCPError, ENIP_ERR_REFUSED);
    w.take();
    EXPECT_EQ(enip_socket_destroy(h), ENIP_OK);
    ip_rig::expect_pools_balanced("resets");
  });
  EXPECT_EQ(Tshark(w.all), expect);
}

// Outside input into an established connection: what is dropped, what is answered with an ACK,
// and that the connection and its data stay intact.
struct BadCase {
  const char* name;
  Seg (*make)(const Conn&);
  bool answered;  // with an ACK carrying RCV.NXT
};
const BadCase kBadCases[] = {
    {"BadChecksum",
     [](const Conn& c) {
       return Seg{.seq = c.irs, .ack = c.snd(), .data = {1, 2}, .bad_checksum = true};
     },
     false},
    {"OffsetBeyondLength", [](const Conn& c) { return Seg{.seq = c.irs, .ack = c.snd(), .offset_words = 15}; }, false},
    {"OffsetBelowHeader",
     [](const Conn& c) { return Seg{.seq = c.irs, .ack = c.snd(), .data = {1}, .offset_words = 4}; }, false},
    {"DataBeyondWindow",
     [](const Conn& c) {
       return Seg{.seq = c.irs + 40000, .ack = c.snd(), .data = {1, 2}};
     },
     true},
    {"OldData", [](const Conn& c) { return Seg{.seq = c.irs - 10, .ack = c.snd(), .data = Bytes(5, 9)}; }, true},
    {"SynInEstablished", [](const Conn& c) { return Seg{.seq = c.irs, .flags = kSYN}; }, true},
    {"SynAckInEstablished",
     [](const Conn& c) {
       return Seg{.seq = c.irs + 3, .ack = c.snd(), .flags = kSYN | kACK, .options = {2, 4, 0, 100}};
     },
     true},
    {"AckBeyondSent", [](const Conn& c) { return Seg{.seq = c.irs, .ack = c.snd() + 5000, .data = {1}}; }, true},
    {"NoAckFlag", [](const Conn& c) { return Seg{.seq = c.irs, .flags = kPSH, .data = {1}}; }, false},
};

class TcpOutsideInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(TcpOutsideInput, LeavesTheConnectionIntact) {
  const BadCase& k = GetParam();
  ip_rig::run([&k] {
    Wire w;
    ip_link::open();
    const Conn c = Open(w);
    Deliver(k.make(c));
    std::vector<Out> o = w.take();
    if (k.answered) {
      ASSERT_EQ(o.size(), 1u);
      EXPECT_EQ(o[0].flags, kACK);
      EXPECT_EQ(o[0].ack, c.irs);
      EXPECT_EQ(o[0].seq, c.snd());
    } else {
      EXPECT_TRUE(o.empty());
    }
    EXPECT_EQ(State(c.h), TCP_ESTABLISHED);
    EXPECT_EQ(Record(c.h)->itsRemoteMSS, 1000) << "only the SYN of the opening sets the MSS";
    std::uint16_t r = 0;
    EXPECT_TRUE(Recv(c.h, &r).empty()) << "nothing of it was taken as data";
    EXPECT_EQ(r, ENIP_ERR_NO_DATA);
    // The connection still works: the next octets in order arrive.
    Deliver({.seq = c.irs, .ack = c.snd(), .data = ip_link::pattern(40)});
    EXPECT_EQ(Recv(c.h), ip_link::pattern(40));
    Finish(w, c.h, k.name);
  });
}
INSTANTIATE_TEST_SUITE_P(Cases, TcpOutsideInput, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

// Segments out of order wait, a duplicate ACK is sent at once, and the gap's arrival delivers
// everything in order.
TEST(TcpScripted, OutOfOrderSegmentsAreQueuedAndDrained) {
  ip_rig::run([] {
    Wire w;
    ip_link::open();
    const Conn c = Open(w);
    const Bytes a = ip_link::pattern(300, 1), b = ip_link::pattern(200, 2), d = ip_link::pattern(100, 3);
    Deliver({.seq = c.irs + 500, .ack = c.snd(), .data = d});
    Deliver({.seq = c.irs + 300, .ack = c.snd(), .data = b});
    std::vector<Out> o = w.take();
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].ack, c.irs) << "duplicate ACK";
    EXPECT_EQ(o[1].ack, c.irs);
    std::uint16_t r = 0;
    EXPECT_TRUE(Recv(c.h, &r).empty());
    Deliver({.seq = c.irs, .ack = c.snd(), .data = a});
    o = w.take();
    ASSERT_EQ(o.size(), 1u) << "three data segments taken: acknowledged at once";
    EXPECT_EQ(o[0].ack, c.irs + 600);
    Bytes want = a;
    want.insert(want.end(), b.begin(), b.end());
    want.insert(want.end(), d.begin(), d.end());
    EXPECT_EQ(Recv(c.h), want);
    Finish(w, c.h, "reordered");
  });
}

// Four duplicate ACKs while the retransmission timer runs: with option 5 the oldest segment
// goes again at once and CWND becomes 4 x MSS + SSTHRESH; without it nothing goes before RTO.
TEST(TcpScripted, FastRetransmitOnlyWithTheOption) {
  for (const bool reno : {true, false}) {
    ip_rig::run([reno] {
      Wire w;
      ip_link::open();
      const Conn c = Open(w, 1000);
      ASSERT_EQ(enip_socket_set_option(c.h, 2, "\1\0\0\0", 4), ENIP_OK);
      if (reno) {
        ASSERT_EQ(enip_socket_set_option(c.h, 5, "\1\0\0\0", 4), ENIP_OK);
      }
      for (int i = 0; i < 3; ++i) ASSERT_EQ(Send(c.h, ip_link::pattern(1000, static_cast<std::uint8_t>(i))), ENIP_OK);
      EXPECT_EQ(w.take().size(), 3u);
      for (int i = 0; i < 4; ++i) Deliver({.seq = c.irs, .ack = c.snd(), .wnd = 65535});
      const std::vector<Out> o = w.take();
      TIPSocket* s = Record(c.h);
      if (reno) {
        ASSERT_EQ(o.size(), 1u) << "fast retransmit";
        EXPECT_EQ(o[0].seq, c.snd());
        EXPECT_EQ(o[0].data, ip_link::pattern(1000, 0));
        // SSTHRESH = max(min(65535, 65535) / 2 / 1000, 2) x 1000 = 32000.
        EXPECT_EQ(s->itsSSTHRESH, 32000);
        EXPECT_EQ(s->itsSND_CWND, 4 * 1000 + 32000);
      } else {
        EXPECT_TRUE(o.empty()) << "only the timer retransmits";
      }
      Finish(w, c.h, "fast retransmit");
    });
  }
}

// Closing: in SYN-SENT at once without a FIN; the peer's FIN first (CLOSE-WAIT, where data is
// discarded without an ACK) and then the own FIN and its ACK (LAST-ACK to closed).
TEST(TcpScripted, CloseInSynSentAndFromThePeerFirst) {
  ip_rig::run([] {
    Wire w;
    ip_link::open();
    const IPSocket h = Connecting(w);
    EXPECT_EQ(enip_socket_shutdown(h, 0x02, 0), ENIP_OK);
    EXPECT_EQ(State(h), TCP_CLOSED);
    EXPECT_TRUE(w.take().empty()) << "no FIN";
    EXPECT_EQ(enip_socket_destroy(h), ENIP_OK);

    const Conn c = Open(w);
    Deliver({.seq = c.irs, .ack = c.snd(), .flags = kFIN | kACK, .data = {7, 8}});
    std::vector<Out> o = w.take();
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].ack, c.irs + 3) << "data and FIN acknowledged at once";
    EXPECT_EQ(State(c.h), TCP_CLOSE_WAIT);
    Deliver({.seq = c.irs + 3, .ack = c.snd(), .data = {1, 2, 3}});
    EXPECT_TRUE(w.take().empty()) << "data in CLOSE-WAIT: discarded, no ACK";
    EXPECT_EQ(Recv(c.h), (Bytes{7, 8}));
    std::uint8_t l = 9, r = 9;
    EXPECT_EQ(enip_socket_get_state(c.h, &l, &r), ENIP_OK);
    EXPECT_EQ(l, TCP_SIDE_OPEN);
    EXPECT_EQ(r, TCP_SIDE_CLOSED);
    EXPECT_EQ(enip_socket_shutdown(c.h, 0x02, 0), ENIP_OK);
    o = w.take();
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].flags, kFIN | kACK);
    EXPECT_EQ(State(c.h), TCP_LAST_ACK);
    Deliver({.seq = c.irs + 3, .ack = c.snd() + 1});
    EXPECT_EQ(State(c.h), TCP_CLOSED);
    EXPECT_TRUE(w.take().empty());
    EXPECT_EQ(enip_socket_destroy(c.h), ENIP_OK);
    ip_rig::expect_pools_balanced("closed by the peer first");
  });
}

// At most nine segments of all sockets wait for acknowledgement: the tenth send is refused
// until an ACK frees one.
TEST(TcpScripted, TenthUnacknowledgedSegmentWaitsForAnAck) {
  ip_rig::run([] {
    Wire w;
    ip_link::open();
    const Conn c = Open(w, 500);
    ASSERT_EQ(enip_socket_set_option(c.h, 2, "\1\0\0\0", 4), ENIP_OK);
    for (int i = 0; i < 9; ++i) ASSERT_EQ(Send(c.h, ip_link::pattern(500)), ENIP_OK) << i;
    EXPECT_EQ(Send(c.h, ip_link::pattern(500)), ENIP_ERR_NO_PACKET);
    EXPECT_TRUE(ip_rig::take_report(0xDB0106F1));
    EXPECT_EQ(w.take().size(), 9u);
    Deliver({.seq = c.irs, .ack = c.snd() + 500});
    EXPECT_TRUE(ip_rig::take_report(0xDB0108F0)) << "a packet is back";
    EXPECT_EQ(Send(c.h, ip_link::pattern(500)), ENIP_OK);
    EXPECT_EQ(w.take().size(), 1u);
    Finish(w, c.h, "nine");
  });
}

// The ACK of the SYN-ACK finds no packet to be built in (every kind 0x04 packet held): it goes at
// once in the received SYN-ACK's own packet, as RFC 793 3.4 has the handshake's third segment sent
// on the SYN-ACK's arrival, not when the 200 ms delayed-acknowledgement timer would retry it.
// The times are those at which the scripted peer receives the segments.
TEST(TcpScripted, AckOfTheSynAckWithoutAFreePacketGoesAtOnceInTheReceivedOne) {
  Wire w;
  std::uint32_t iss = 0;
  ip_rig::run([&] {
    ip_link::open({.mtu = 1500});
    IPSocket h = 0;
    std::uint16_t app = 0;
    ASSERT_EQ(enip_socket_create(ENIP_SOCK_STREAM, 0, &h, &app), ENIP_OK);
    ASSERT_EQ(enip_socket_bind(h, 0, kLocalPort), ENIP_OK);
    ASSERT_EQ(enip_socket_stream_connect(h, kPeer, kPeerPort, 0), ENIP_OK);
    const std::vector<Out> first = w.take();
    ASSERT_EQ(first.size(), 1u);
    const Out syn = first[0];
    ASSERT_EQ(syn.flags, kSYN);
    iss = syn.seq;
    const std::uint32_t irs = 0x20000000;
    TPacket* syn_ack = ip_link::received_packet(
        Datagram({.seq = irs, .ack = syn.seq + 1, .flags = kSYN | kACK, .wnd = 8000, .options = {2, 4, 0x03, 0xE8}}));
    ASSERT_NE(syn_ack, nullptr);
    std::vector<TPacket*> held;
    for (TPacket* p = nullptr; (p = enip_packet_allocate(nullptr, 60, ENIP_PKT_TX)) != nullptr;) held.push_back(p);
    ASSERT_FALSE(held.empty());
    auto& events = board::the_board().events;
    const board::Cycles t0 = events.now();
    std::vector<std::uint64_t> at_ms;
    std::vector<Out> acks;
    auto look = [&] {
      for (Out& o : w.take()) {
        at_ms.push_back(board::to_ms(events.now() - t0));
        acks.push_back(std::move(o));
      }
    };
    ip_link::deliver(syn_ack);
    look();
    EXPECT_EQ(State(h), TCP_ESTABLISHED);
    for (TPacket* p : held) enip_packet_release(p);
    for (int i = 0; i < 5; ++i) {
      ip_rig::wait_ms(100);
      look();
    }
    EXPECT_EQ(at_ms, (std::vector<std::uint64_t>{0})) << "one ACK, on the SYN-ACK's arrival";
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].flags, kACK);
    EXPECT_EQ(acks[0].seq, syn.seq + 1);
    EXPECT_EQ(acks[0].ack, irs + 1);
    EXPECT_EQ(acks[0].len, 0u);
    EXPECT_EQ(acks[0].wnd, 5u * 1460u) << "the window the connection advertises";
    // The shortage the test made: the data pool without a block, congested, then relieved.
    for (std::uint32_t code : {0xDB010601u, 0xDB0106E0u, 0xDB0100F1u, 0xDB0100F0u}) ip_rig::take_reports(code);
    Finish(w, h, "ack in the received packet");
  });
  if (!tshark::present()) return;
  const std::vector<std::string> t = Tshark(w.all);
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[1], Line(0x010, iss + 1, 0x20000001, 0)) << "a correct checksum in the reused packet";
}

// The option parser walks NOPs and unknown options by their length; a SYN-ACK without an MSS
// option means 536, one without options keeps MTU - 40.
TEST(TcpScripted, MssOptionParsing) {
  struct Row {
    Bytes options;
    std::uint16_t mss;
  };
  for (const Row& row : {Row{{}, 1460}, Row{{1, 1, 2, 4, 0x03, 0xE8}, 1000}, Row{{1, 3, 3, 7, 2, 4, 0x02, 0x00}, 512},
                         Row{{1, 1, 1, 0}, 536}, Row{{2, 4, 0x00, 0x00}, 88}, Row{{2, 9}, 536}}) {
    ip_rig::run([&row] {
      Wire w;
      ip_link::open();
      Out syn{};
      const IPSocket h = Connecting(w, &syn);
      Deliver({.seq = 1,
               .ack = syn.seq + 1,
               .flags = kSYN | kACK,
               .options = row.options,
               .dport = Record(h)->itsLocalPort});
      EXPECT_EQ(State(h), TCP_ESTABLISHED);
      EXPECT_EQ(Record(h)->itsRemoteMSS, row.mss) << row.options.size();
      Finish(w, h, "mss");
    });
  }
}

// Through the BSD interface: connect, send, receive, close; the close of an open connection
// sends its FIN and is reported.
TEST(TcpScripted, BsdStreamSocket) {
  ip_rig::run([] {
    Wire w;
    const ip_link::Link l = ip_link::open();
    const BSD_SOCKET s = bsd_socket(1, 1, 0, l.instance);
    ASSERT_NE(s, BSD_INVALID_SOCKET);
    bsd_sockaddr_in a{};
    a.sin_family = BSD_AF_INET;
    a.sin_port = bsd_htons(kPeerPort);
    a.sin_addr = bsd_htonl(kPeer);
    ASSERT_EQ(bsd_connect(s, reinterpret_cast<const bsd_sockaddr*>(&a), 16), 0);
    std::vector<Out> o = w.take();
    ASSERT_EQ(o.size(), 1u);
    const std::uint32_t iss = o[0].seq;
    char buf[64];
    EXPECT_EQ(bsd_send(s, "x", 1, 0), -1) << "not connected yet";
    EXPECT_EQ(_bsd_getlasterror(l.instance), 215);
    Deliver({.seq = 99, .ack = iss + 1, .flags = kSYN | kACK, .dport = Record(s)->itsLocalPort});
    w.take();
    EXPECT_EQ(bsd_send(s, "hello", 5, 0), 5);
    EXPECT_EQ(bsd_recv(s, buf, sizeof buf, 0), -1);
    EXPECT_EQ(_bsd_getlasterror(l.instance), 201) << "would block";
    Deliver({.seq = 100, .ack = iss + 6, .data = {'o', 'k'}, .dport = Record(s)->itsLocalPort});
    EXPECT_EQ(bsd_recv(s, buf, sizeof buf, 0), 2);
    EXPECT_EQ(std::string(buf, 2), "ok");
    EXPECT_EQ(bsd_recv(s, buf, sizeof buf, 1), -1);
    EXPECT_EQ(_bsd_getlasterror(l.instance), 206);
    w.take();
    EXPECT_EQ(bsd_close(s), 0);
    EXPECT_TRUE(ip_rig::take_report(BSD_CODE_CLOSE_OPEN));
    o = w.take();
    ASSERT_GE(o.size(), 1u);
    EXPECT_EQ(o[0].flags, kFIN | kACK) << "the open connection's FIN first";
    EXPECT_EQ(bsd_close(s), -1) << "the handle is gone";
    ip_rig::expect_pools_balanced("bsd");
  });
}

// Seeded random segments into connections: numbers near the connection's own, any flags, options
// and lengths, mostly with a right checksum, while the application sends and reads and time
// passes. Nothing restarts, a connection that ends is opened again, and the pools balance.
TEST(TcpStress, SeededSegmentsNeverBreakTheStack) {
  ip_rig::run({.limit = board::from_s(3000)}, [] {
    Wire w;
    ip_link::open();
    std::mt19937 g(20261219);
    Conn c = Open(w);
    int connections = 1, established = 0;
    for (int i = 0; i < 4000; ++i) {
      TIPSocket* s = Record(c.h);
      if (State(c.h) != TCP_ESTABLISHED && State(c.h) != TCP_FIN_WAIT_1 && State(c.h) != TCP_FIN_WAIT_2 &&
          State(c.h) != TCP_CLOSE_WAIT) {
        enip_socket_abort(c.h);
        EXPECT_EQ(enip_socket_destroy(c.h), ENIP_OK);
        w.take();
        c = Open(w);
        ++connections;
        continue;
      }
      ++established;
      Seg x;
      const std::uint32_t spread = g() % 4 == 0 ? 0xFFFFFFFFu : 3u * s->itsRCV_WND + 1u;
      x.seq = s->itsRCV_NXT + (g() % spread) - (spread == 0xFFFFFFFFu ? 0 : spread / 3);
      x.ack = s->itsSND_UNA + (g() % 3000) - 1000;
      x.flags = static_cast<std::uint8_t>(g() % 3 ? (kACK | (g() & (kPSH | kFIN))) : g());
      x.wnd = static_cast<std::uint16_t>(g() % 5 ? g() % 20000 : 0);
      if (g() % 8 == 0) x.options = ip_link::pattern(g() % 40, static_cast<std::uint8_t>(g()));
      x.data = ip_link::pattern(g() % 1400, static_cast<std::uint8_t>(g()));
      x.bad_checksum = g() % 16 == 0;
      if (g() % 16 == 0) x.offset_words = static_cast<int>(g() % 16);
      Deliver(x);
      if (g() % 4 == 0) Send(c.h, ip_link::pattern(g() % 3000));
      Recv(c.h);
      if (g() % 8 == 0) ip_rig::wait_ms(g() % 3000);
      if (g() % 50 == 0) enip_socket_shutdown(c.h, 0x02, 0);
      w.take();
    }
    enip_socket_abort(c.h);
    EXPECT_EQ(enip_socket_destroy(c.h), ENIP_OK);
    w.take();
    EXPECT_GT(connections, 10) << "connections ended and were opened again";
    EXPECT_GT(established, 2000);
    // Reports of ordinary life under such input: segments meeting a closed socket, the
    // retransmission packets running out and coming back.
    ip_rig::take_reports(ENIP_ERR_CODE_TCP_BAD_STATE);
    ip_rig::take_reports(0xDB0106F1);
    ip_rig::take_reports(0xDB0108F0);
    ip_rig::expect_pools_balanced("stress");
  });
}

}  // namespace
