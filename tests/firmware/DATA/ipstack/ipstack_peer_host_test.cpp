// The host kernel as the real peer (tun_peer.h): its ping answered by the stack, and UDP
// datagrams echoed by a server in the host's namespace coming back intact.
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

// Datagrams between the host and the stack, both ways, as many as are there.
void Pump() {
  for (const Bytes& d : ip_link::take_sent()) tun_peer::send(d);
  for (Bytes d = tun_peer::receive(0); !d.empty(); d = tun_peer::receive(0)) ip_link::deliver(d);
}

// A script for python3 in the host's namespace, in a file of its own.
std::string Script(const std::string& name, const std::string& text) {
  const std::string path =
      (std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + ".py")).string();
  std::ofstream(path) << text;
  return path;
}

// The host's ping (RFC 792 echo, 56 data octets) over a raw socket: one line a reply.
const char* kPing = R"(import socket, struct
def csum(b):
    if len(b) % 2: b += b'\0'
    s = sum(struct.unpack('!%dH' % (len(b) // 2), b))
    while s >> 16: s = (s & 0xFFFF) + (s >> 16)
    return ~s & 0xFFFF
s = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
s.settimeout(3)
data = bytes((i * 7) & 0xFF for i in range(56))
for seq in range(3):
    h = struct.pack('!BBHHH', 8, 0, 0, 0x4242, seq)
    s.sendto(struct.pack('!BBHHH', 8, 0, csum(h + data), 0x4242, seq) + data, ('10.9.0.2', 0))
    r, a = s.recvfrom(4000)
    print('reply from %s type %d seq %d ttl %d df %d data %s icmp-checksum %s ip-checksum %s' % (a[0], r[20],
          struct.unpack('!H', r[26:28])[0], r[8], (r[6] >> 6) & 1, 'same' if r[28:] == data else 'changed',
          'good' if csum(r[20:]) == 0 else 'bad', 'good' if csum(r[:20]) == 0 else 'bad'))
)";

// A UDP echo server for `n` datagrams.
std::string Echo(int n) {
  return "import socket\ns = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\ns.bind(('10.9.0.1', 7007))\n"
         "print('ready', flush=True)\nfor i in range(" +
         std::to_string(n) + "):\n    d, a = s.recvfrom(65535)\n    s.sendto(d, a)\nprint('echoed', i + 1)\n";
}

class PeerHost : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!tun_peer::start(&why)) GTEST_SKIP() << "no network namespace with a tun device here: " << why;
  }
  void TearDown() override { tun_peer::stop(); }
};

TEST_F(PeerHost, HostPingIsAnswered) {
  std::string out;
  ip_rig::run([&out] {
    ip_link::open({.local = tun_peer::kHandset});
    const std::string script = Script("ping", kPing);
    out = tun_peer::run("timeout 20 python3 " + script + " 2>&1", Pump);
    std::filesystem::remove(script);
    ip_rig::expect_pools_balanced("ping");
  });
  for (int seq = 0; seq < 3; ++seq)
    EXPECT_NE(out.find("reply from 10.9.0.2 type 0 seq " + std::to_string(seq) +
                       " ttl 64 df 1 data same icmp-checksum good ip-checksum good"),
              std::string::npos)
        << out;
}

TEST_F(PeerHost, UdpEchoOfAThousandDatagramsComesBackIntact) {
  constexpr int kCount = 1000;
  constexpr std::uint32_t kSize = 1400;
  std::string out;
  int back = 0, bad = 0;
  ip_rig::run([&] {
    ip_link::open({.local = tun_peer::kHandset});
    IPSocket h = 0;
    const u16 app = 0;
    ASSERT_EQ(enip_socket_create(ENIP_SOCK_DGRAM, 0, &h, &app), ENIP_OK);
    ASSERT_EQ(enip_socket_connect(h, tun_peer::kHost, 7007), ENIP_OK);
    int sent = 0, idle = 0;
    Bytes buf(2000);
    auto pump = [&] {
      // One datagram out at a time; sent again when the server was not listening yet.
      if ((sent == back || ++idle > 200) && back < kCount) {
        idle = 0;
        const Bytes d = ip_link::pattern(kSize, static_cast<std::uint8_t>(back));
        if (enip_socket_sendto(h, 0, 0, d.data(), kSize) == ENIP_OK) sent = back + 1;
      }
      Pump();
      std::uint32_t n = 0;
      while (enip_socket_recvfrom(h, nullptr, nullptr, buf.data(), static_cast<std::uint32_t>(buf.size()), &n) ==
             ENIP_OK) {
        bad += n != kSize ||
               Bytes(buf.begin(), buf.begin() + kSize) != ip_link::pattern(kSize, static_cast<std::uint8_t>(back));
        ++back;
      }
    };
    const std::string script = Script("echo", Echo(kCount));
    out = tun_peer::run("timeout 60 python3 " + script + " 2>&1", pump);
    std::filesystem::remove(script);
    for (int i = 0; i < 1000 && back < kCount; ++i) pump();
    EXPECT_EQ(enip_socket_destroy(h), ENIP_OK);
    ip_rig::expect_pools_balanced("echo");
  });
  EXPECT_NE(out.find("echoed 1000"), std::string::npos) << out;
  EXPECT_EQ(back, kCount);
  EXPECT_EQ(bad, 0);
}

}  // namespace
