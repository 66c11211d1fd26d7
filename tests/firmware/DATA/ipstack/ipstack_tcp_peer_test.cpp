// The host kernel's TCP as the real peer (tun_peer.h): the stack connects to a server in the
// host's namespace, sends 100 kB, receives 100 kB and both sides close, the bytes checked on
// both ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "ip_link.h"
#include "ip_rig.h"
#include "ipstack.h"
#include "tun_peer.h"

namespace {

using ip_link::Bytes;
constexpr std::uint32_t kSize = 100000;

// The octets each side sends: the same formula in the server's script.
Bytes Stream(std::uint32_t n, std::uint32_t seed) {
  Bytes b(n);
  for (std::uint32_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 31 + (i >> 10) + seed) & 0xFF);
  return b;
}

const char* kServer = R"(import socket
N = 100000
def stream(n, seed):
    return bytes(((i * 31 + (i >> 10) + seed) & 0xFF) for i in range(n))
l = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
l.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
l.bind(('10.9.0.1', 7008))
l.listen(1)
l.settimeout(30)
c, a = l.accept()
c.settimeout(30)
got = b''
while len(got) < N:
    d = c.recv(65536)
    if not d: break
    got += d
print('received %d %s' % (len(got), 'same' if got == stream(N, 1) else 'changed'), flush=True)
c.sendall(stream(N, 2))
c.shutdown(socket.SHUT_WR)
rest = c.recv(100)
print('end of data' if rest == b'' else 'more data', flush=True)
c.close()
)";

class TcpPeerHost : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!tun_peer::start(&why)) GTEST_SKIP() << "no network namespace with a tun device here: " << why;
  }
  void TearDown() override { tun_peer::stop(); }
};

TEST_F(TcpPeerHost, HundredKilobytesEachWayAndCloseAreIntact) {
  std::string out;
  Bytes got;
  bool end_of_data = false, closed = false;
  ip_rig::run({.limit = board::from_s(600)}, [&] {
    ip_link::open({.local = tun_peer::kHandset});
    IPSocket h = 0;
    const u16 app = 0;
    ASSERT_EQ(enip_socket_create(ENIP_SOCK_STREAM, 0, &h, &app), ENIP_OK);
    const Bytes mine = Stream(kSize, 1);
    std::uint32_t sent = 0;
    bool connecting = false, shut = false;
    Bytes buf(8192);
    auto pump = [&] {
      bool moved = false;
      for (const Bytes& d : ip_link::take_sent()) {
        tun_peer::send(d);
        moved = true;
      }
      for (Bytes d = tun_peer::receive(0); !d.empty(); d = tun_peer::receive(0)) {
        ip_link::deliver(d);
        moved = true;
      }
      std::uint8_t local = 0, remote = 0;
      enip_socket_get_state(h, &local, &remote);
      // The server may not listen yet: a refused connection is tried again.
      if (local == TCP_SIDE_CLOSED && remote == TCP_SIDE_CLOSED && !end_of_data && !connecting) {
        connecting = enip_socket_stream_connect(h, tun_peer::kHost, 7008, 0) == ENIP_OK;
      } else if (local != TCP_SIDE_CONNECTING) {
        connecting = false;
      }
      while (local == TCP_SIDE_OPEN && sent < kSize) {
        std::uint32_t n = 0;
        if (enip_socket_send(h, mine.data() + sent, kSize - sent, &n) != ENIP_OK || n == 0) break;
        sent += n;
      }
      for (;;) {
        std::uint32_t n = 0;
        const std::uint16_t r = enip_socket_recv(h, buf.data(), static_cast<std::uint32_t>(buf.size()), &n);
        if (r != ENIP_OK) break;
        if (n == 0) {
          end_of_data = true;
          break;
        }
        got.insert(got.end(), buf.begin(), buf.begin() + n);
      }
      if (end_of_data && !shut && sent == kSize) {
        shut = true;
        EXPECT_EQ(enip_socket_shutdown(h, 0x02, 0), ENIP_OK);
      }
      t_enip_SocketInfo info{};
      if (shut && enip_socket_info(h, &info) == ENIP_OK && info.v_State == TCP_CLOSED) closed = true;
      if (!moved) ip_rig::wait_ms(1);
    };
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tcp_server_" + std::to_string(::getpid()) + ".py")).string();
    std::ofstream(path) << kServer;
    out = tun_peer::run("timeout 60 python3 " + path + " 2>&1", pump);
    std::filesystem::remove(path);
    for (int i = 0; i < 2000 && !closed; ++i) pump();
    // A late segment may meet the closed socket; a bulk send meets the end of the nine
    // retransmission packets (and their return) again and again.
    ip_rig::take_reports(ENIP_ERR_CODE_TCP_BAD_STATE);
    ip_rig::take_reports(0xDB0106F1);
    ip_rig::take_reports(0xDB0108F0);
    EXPECT_EQ(enip_socket_destroy(h), ENIP_OK);
    ip_rig::expect_pools_balanced("tcp peer");
  });
  EXPECT_NE(out.find("received 100000 same"), std::string::npos) << out;
  EXPECT_NE(out.find("end of data"), std::string::npos) << out;
  EXPECT_EQ(got.size(), kSize);
  EXPECT_TRUE(got == Stream(kSize, 2)) << "the server's octets intact and in order";
  EXPECT_TRUE(end_of_data);
  EXPECT_TRUE(closed) << "both sides closed";
}

// The host's SYN-ACK finds every packet the ACK could be built in taken: the handset's ACK goes
// at once in the SYN-ACK's own packet, so the host's capture (the datagrams the tun device relays
// to it, with the handset's clock) shows SYN, SYN-ACK, ACK with the ACK at the SYN-ACK's time,
// not the 200 ms of a delayed acknowledgement; the host's kernel takes the connection (its accept
// returns) and the handset's two octets, sent 300 ms later, arrive.
const char* kAcceptServer = R"(import socket
l = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
l.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
l.bind(('10.9.0.1', 7009))
l.listen(1)
l.settimeout(30)
c, a = l.accept()
c.settimeout(30)
d = c.recv(100)
print('accepted, got %r' % d, flush=True)
c.close()
)";

TEST_F(TcpPeerHost, AckOfTheSynAckWithoutAFreePacketReachesTheHostAtOnce) {
  std::string out;
  struct Seen {
    bool to_host;
    std::uint8_t flags;
    std::uint64_t at_ms;
  };
  std::vector<Seen> capture;
  ip_rig::run({.limit = board::from_s(60)}, [&] {
    ip_link::open({.local = tun_peer::kHandset});
    IPSocket h = 0;
    const u16 app = 0;
    ASSERT_EQ(enip_socket_create(ENIP_SOCK_STREAM, 0, &h, &app), ENIP_OK);
    auto& events = board::the_board().events;
    auto flags_of = [](const Bytes& d) -> std::uint8_t {
      const std::size_t hl = (d[0] & 0x0F) * 4u;
      return d.size() > hl + 13 && d[9] == 6 ? d[hl + 13] : 0;
    };
    auto to_host = [&] {
      for (const Bytes& d : ip_link::take_sent()) {
        capture.push_back({true, flags_of(d), board::to_ms(events.now())});
        tun_peer::send(d);
      }
    };
    bool connecting = false, starved = false, said = false;
    std::optional<std::uint64_t> open_at;
    auto pump = [&] {
      bool moved = false;
      to_host();
      for (Bytes d = tun_peer::receive(0); !d.empty(); d = tun_peer::receive(0)) {
        moved = true;
        const std::uint8_t f = flags_of(d);
        capture.push_back({false, f, board::to_ms(events.now())});
        if (f == 0x12 && !starved) {
          // The SYN-ACK in its received packet, then every packet of the pool taken.
          starved = true;
          TPacket* p = ip_link::received_packet(d);
          std::vector<TPacket*> held;
          for (TPacket* q = nullptr; (q = enip_packet_allocate(nullptr, 60, ENIP_PKT_TX)) != nullptr;)
            held.push_back(q);
          EXPECT_FALSE(held.empty());
          ip_link::deliver(p);
          to_host();
          for (TPacket* q : held) enip_packet_release(q);
        } else {
          ip_link::deliver(d);
        }
      }
      to_host();
      std::uint8_t local = 0, remote = 0;
      enip_socket_get_state(h, &local, &remote);
      // The server may not listen yet: a refused connection is tried again.
      if (local == TCP_SIDE_CLOSED && remote == TCP_SIDE_CLOSED && !said && !connecting) {
        connecting = enip_socket_stream_connect(h, tun_peer::kHost, 7009, 0) == ENIP_OK;
        capture.clear();
        starved = false;
        to_host();
      } else if (local != TCP_SIDE_CONNECTING) {
        connecting = false;
      }
      if (local == TCP_SIDE_OPEN && !open_at) open_at = board::to_ms(events.now());
      // The octets wait 300 ms, past the time a delayed acknowledgement would take.
      if (local == TCP_SIDE_OPEN && !said && board::to_ms(events.now()) >= *open_at + 300) {
        std::uint32_t n = 0;
        const u8 hi[] = {'h', 'i'};
        said = enip_socket_send(h, hi, 2, &n) == ENIP_OK && n == 2;
        to_host();
      }
      if (!moved) ip_rig::wait_ms(1);
    };
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tcp_accept_" + std::to_string(::getpid()) + ".py")).string();
    std::ofstream(path) << kAcceptServer;
    out = tun_peer::run("timeout 30 python3 " + path + " 2>&1", pump);
    std::filesystem::remove(path);
    for (int i = 0; i < 200; ++i) pump();
    EXPECT_EQ(enip_socket_abort(h), ENIP_OK);
    to_host();
    for (std::uint32_t code : {0xDB010601u, 0xDB0106E0u, 0xDB0100F1u, 0xDB0100F0u, ENIP_ERR_CODE_TCP_BAD_STATE})
      ip_rig::take_reports(code);
    EXPECT_EQ(enip_socket_destroy(h), ENIP_OK);
    ip_rig::expect_pools_balanced("ack in the received packet");
  });
  EXPECT_NE(out.find("accepted, got b'hi'"), std::string::npos) << out;
  // The handshake as the host saw it (RFC 793 3.4): SYN out, SYN-ACK in, ACK out at once.
  ASSERT_GE(capture.size(), 3u);
  EXPECT_TRUE(capture[0].to_host);
  EXPECT_EQ(capture[0].flags, 0x02);
  EXPECT_FALSE(capture[1].to_host);
  EXPECT_EQ(capture[1].flags, 0x12);
  EXPECT_TRUE(capture[2].to_host);
  EXPECT_EQ(capture[2].flags, 0x10);
  EXPECT_EQ(capture[2].at_ms, capture[1].at_ms) << "the ACK leaves when the SYN-ACK arrives";
  std::size_t syn_acks = 0;
  for (const Seen& c : capture) syn_acks += !c.to_host && c.flags == 0x12;
  EXPECT_EQ(syn_acks, 1u) << "the host did not have to send its SYN-ACK again";
}

}  // namespace
