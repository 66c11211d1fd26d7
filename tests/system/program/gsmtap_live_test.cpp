// --gsmtap udp:HOST[:PORT]: the radio blocks go live as GSMTAP datagrams, the same ones, in the
// same order, as the capture file of the same run records (its records are IPv4/UDP datagrams to
// port 4729 around the GSMTAP bytes).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "program_rig.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The GSMTAP bytes of each record of a capture the board wrote (raw IPv4, link type 101).
std::vector<Bytes> gsmtap_records(const std::string& file) {
  const std::string pcap = program_test::read_file(file);
  std::vector<Bytes> out;
  std::size_t at = 24;  // the file header
  while (at + 16 <= pcap.size()) {
    const auto* h = reinterpret_cast<const std::uint8_t*>(pcap.data() + at);
    const std::uint32_t len = h[8] | h[9] << 8 | h[10] << 16 | static_cast<std::uint32_t>(h[11]) << 24;
    at += 16;
    if (at + len > pcap.size() || len < 28) break;
    out.emplace_back(pcap.begin() + static_cast<std::ptrdiff_t>(at + 28),
                     pcap.begin() + static_cast<std::ptrdiff_t>(at + len));
    at += len;
  }
  return out;
}

TEST(GsmtapLive, DatagramsAreTheRecordsOfTheCaptureFile) {
  program_test::WorkDir dir;
  // A reader on an ephemeral port of the loopback interface, with room for the whole run.
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  int room = 4 << 20;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t n = sizeof a;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n), 0);
  const std::string port = std::to_string(ntohs(a.sin_port));

  const program_test::Result r =
      program_test::run(dir, "app/handset",
                        {"--net", std::string(HANDSET_SOURCE_DIR) + "/examples/net.txt", "--register", "--pin", "1234",
                         "--for", "15s", "--gsmtap", "udp:127.0.0.1:" + port, "--gsmtap", (dir / "cap.pcap").string()});
  ASSERT_EQ(r.code, 0) << r.err;

  std::vector<Bytes> live;
  std::uint8_t buf[2048];
  for (ssize_t got; (got = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) >= 0;) live.emplace_back(buf, buf + got);
  ::close(fd);
  const std::vector<Bytes> recorded = gsmtap_records((dir / "cap.pcap").string());
  ASSERT_GT(recorded.size(), 20u) << "the registration's blocks are in the file";
  ASSERT_EQ(live.size(), recorded.size());
  for (std::size_t i = 0; i < live.size(); ++i) EXPECT_EQ(live[i], recorded[i]) << "datagram " << i;
  EXPECT_EQ(live[0][0], 2) << "GSMTAP version 2";
}

TEST(GsmtapLive, BadAddressesAreRefused) {
  program_test::WorkDir dir;
  for (const char* bad : {"udp:", "udp:127.0.0.1:0", "udp:127.0.0.1:70000", "udp:127.0.0.1:x"}) {
    SCOPED_TRACE(bad);
    const program_test::Result r = program_test::run(dir, "app/handset", {"--gsmtap", bad, "--for", "1s"});
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("handset: --gsmtap"), std::string::npos) << r.err;
  }
}

}  // namespace
