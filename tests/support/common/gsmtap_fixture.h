// A network end of GSMTAP over UDP on the loopback interface: sends downlink
// datagrams to a bridge and takes the uplink datagrams the bridge sends. Only
// datagrams already queued are read (loopback delivers during the send), so a
// test never waits.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <vector>

class GsmtapFixture {
 public:
  GsmtapFixture() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
      socklen_t len = sizeof a;
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
      port_ = ntohs(a.sin_port);
    }
  }
  ~GsmtapFixture() {
    if (fd_ >= 0) ::close(fd_);
  }
  GsmtapFixture(const GsmtapFixture&) = delete;
  GsmtapFixture& operator=(const GsmtapFixture&) = delete;

  bool ok() const { return fd_ >= 0 && port_ != 0; }
  std::uint16_t port() const { return port_; }

  // A GSMTAP v2 Um downlink datagram (header of 16 bytes, then the payload).
  static std::vector<std::uint8_t> downlink(std::uint16_t arfcn, std::uint8_t ts, std::uint32_t fn,
                                            std::uint8_t sub_type, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> g{2,
                                4,
                                1,
                                ts,
                                static_cast<std::uint8_t>(arfcn >> 8),
                                static_cast<std::uint8_t>(arfcn),
                                static_cast<std::uint8_t>(-60),
                                20,
                                static_cast<std::uint8_t>(fn >> 24),
                                static_cast<std::uint8_t>(fn >> 16),
                                static_cast<std::uint8_t>(fn >> 8),
                                static_cast<std::uint8_t>(fn),
                                sub_type,
                                0,
                                0,
                                0};
    // Appended octet by octet: GCC 12 warns wrongly (array-bounds) about a range insert here.
    for (std::uint8_t b : payload) g.push_back(b);
    return g;
  }

  bool send_to(std::uint16_t port, const std::vector<std::uint8_t>& datagram) const {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a) ==
           static_cast<ssize_t>(datagram.size());
  }

  // Every datagram already received.
  std::vector<std::vector<std::uint8_t>> received() const {
    std::vector<std::vector<std::uint8_t>> out;
    std::array<std::uint8_t, 512> buf{};
    for (;;) {
      ssize_t n = ::recv(fd_, buf.data(), buf.size(), MSG_DONTWAIT);
      if (n < 0) break;
      out.emplace_back(buf.begin(), buf.begin() + n);
    }
    return out;
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};
