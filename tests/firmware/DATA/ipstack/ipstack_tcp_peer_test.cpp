// The host kernel's TCP as the real peer (tun_peer.h): the stack connects to a server in the
// host's namespace, sends 100 kB, receives 100 kB and both sides close, the bytes checked on
// both ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

}  // namespace
