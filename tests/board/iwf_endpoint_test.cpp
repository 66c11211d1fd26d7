// The host end of a data call's remote party (`handset --iwf`): a PC program on the TCP port or
// the pty exchanges a byte stream with the call's service, in order both ways, one client at a
// time, the service's flow control reaching back to the client.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <vector>

#include "board/iwf_endpoint.h"
#include "board/net_iwf.h"
#include "loopback_client.h"

namespace {

using V = std::vector<std::uint8_t>;

int Connect(std::uint16_t port) { return connect_loopback(port); }

// Waits (on the socket, not on a clock) until it can be read; false after `ms` without data.
bool Readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
}

V RandomBytes(std::size_t n, std::uint32_t seed) {
  V v(n);
  std::mt19937 r(seed);
  for (auto& b : v) b = static_cast<std::uint8_t>(r());
  return v;
}

// The handset's end of a transparent call at 9,600 bit/s: takes the network's blocks, sends its own.
struct Handset {
  board::IwfTransparent& net;
  V got;
  V to_send;
  std::size_t sent = 0;
  void block(board::IwfEndpoint& ep) {
    ep.pump(net);
    board::IwfBlock rx{};
    net.downlink_block(rx);
    if (rx[0] >= 1 && rx[0] < 0x80) got.insert(got.end(), rx.begin() + 2, rx.begin() + 1 + rx[0]);
    board::IwfBlock tx{};
    const std::size_t n = std::min<std::size_t>(19, to_send.size() - sent);
    tx[0] = static_cast<std::uint8_t>(1 + n);
    std::copy(to_send.begin() + static_cast<std::ptrdiff_t>(sent),
              to_send.begin() + static_cast<std::ptrdiff_t>(sent + n), tx.begin() + 2);
    sent += n;
    net.uplink_block(tx);
  }
};

TEST(IwfEndpoint, TheClientsStreamCrossesTheCallBothWaysInOrder) {
  std::string error;
  auto ep = board::IwfEndpoint::open("tcp:0", &error);
  ASSERT_TRUE(ep) << error;
  EXPECT_EQ(ep->where(), "127.0.0.1:" + std::to_string(ep->port()));
  board::IwfTransparent net(board::IwfBearer{});
  net.to_remote = [&](const std::uint8_t* d, std::size_t n) { ep->to_remote(d, n); };
  const int client = Connect(ep->port());
  ASSERT_GE(client, 0);
  const V from_client = RandomBytes(20000, 3);
  Handset h{net, {}, RandomBytes(20000, 4)};
  std::size_t written = 0;
  V at_client;
  for (int i = 0; i < 20000 && (h.got.size() < from_client.size() || at_client.size() < h.to_send.size()); ++i) {
    if (written < from_client.size()) {
      const ssize_t w =
          ::send(client, from_client.data() + written, from_client.size() - written, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (w > 0) written += static_cast<std::size_t>(w);
    }
    h.block(*ep);
    std::uint8_t buf[4096];
    for (ssize_t n; (n = ::recv(client, buf, sizeof buf, MSG_DONTWAIT)) > 0;)
      at_client.insert(at_client.end(), buf, buf + n);
    if (i == 0) {
      EXPECT_TRUE(ep->connected());
    }
  }
  EXPECT_TRUE(h.got == from_client) << h.got.size() << " of " << from_client.size();
  // The last octets the handset sent may still be on their way through the socket.
  while (at_client.size() < h.to_send.size() && Readable(client, 1000)) {
    std::uint8_t buf[4096];
    const ssize_t n = ::recv(client, buf, sizeof buf, 0);
    if (n <= 0) break;
    at_client.insert(at_client.end(), buf, buf + n);
  }
  EXPECT_TRUE(at_client == h.to_send) << at_client.size() << " of " << h.to_send.size();
  EXPECT_EQ(ep->dropped_out(), 0u);

  // A second client is told and closed; the first stays.
  const int second = Connect(ep->port());
  ASSERT_GE(second, 0);
  h.block(*ep);
  ASSERT_TRUE(Readable(second, 1000));
  std::uint8_t buf[128];
  const ssize_t n = ::recv(second, buf, sizeof buf, 0);
  EXPECT_GT(n, 0);
  EXPECT_EQ(ep->refused(), 1u);
  EXPECT_TRUE(ep->connected());
  ::close(second);
  // The client goes: the endpoint drops it and takes the next one.
  ::close(client);
  for (int i = 0; i < 100 && ep->connected(); ++i) h.block(*ep);
  EXPECT_FALSE(ep->connected());
  const int third = Connect(ep->port());
  h.block(*ep);
  EXPECT_TRUE(ep->connected());
  ::close(third);
}

TEST(IwfEndpoint, APtyCarriesTheStreamAndBadEndpointsAreRefused) {
  std::string error;
  auto ep = board::IwfEndpoint::open("pty", &error);
  ASSERT_TRUE(ep) << error;
  const int slave = ::open(ep->where().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0) << ep->where();
  board::IwfTransparent net(board::IwfBearer{});
  net.to_remote = [&](const std::uint8_t* d, std::size_t n) { ep->to_remote(d, n); };
  const V hello = {'h', 'e', 'l', 'l', 'o'};
  ASSERT_EQ(::write(slave, hello.data(), hello.size()), static_cast<ssize_t>(hello.size()));
  Handset h{net, {}, {'o', 'k'}};
  for (int i = 0; i < 50 && h.got.size() < hello.size(); ++i) h.block(*ep);
  EXPECT_EQ(h.got, hello);
  ASSERT_TRUE(Readable(slave, 1000));
  std::uint8_t buf[8];
  EXPECT_EQ(::read(slave, buf, sizeof buf), 2);
  EXPECT_EQ(V(buf, buf + 2), (V{'o', 'k'}));
  ::close(slave);
  for (const char* bad : {"udp:1", "tcp:70000", "file"}) EXPECT_FALSE(board::IwfEndpoint::open(bad, &error)) << bad;
}

}  // namespace
