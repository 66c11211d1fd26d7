// The IP stack over GPRS to a host server (label peer-host): `ggsn_tun_peer.py` runs `handset`
// on the built-in network (`--dcm-test gprs:... --ggsn-tun`) in a private network namespace, the
// network's GGSN routing the context's packets to a tun device whose host side serves a 100 kB
// file with `python3 -m http.server`; the handset's own TCP fetches it through the data call
// manager's transaction and the SNDCP link driver. The file must be equal and tshark finds
// nothing malformed in the handset's IP capture nor in the tun's. Skipped with the reason where
// the machine has no namespaces, no tun device, no tshark or no handset build.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

TEST(GgsnTunPeerHost, HandsetTcpFetchesAHundredKilobytesFromAHostServer) {
  const std::string handset = std::string(HANDSET_BINARY_DIR) + "/app/handset";
  if (!std::filesystem::exists(handset)) GTEST_SKIP() << "no handset in this build";
  const std::string cmd =
      "python3 " + std::string(HANDSET_SOURCE_DIR) + "/tests/support/peers/ggsn_tun_peer.py " + handset + " 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  const int status = pclose(p);
  const int rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (rc == 77) GTEST_SKIP() << out;
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("ggsn_tun_peer: file equal"), std::string::npos) << out;
  EXPECT_NE(out.find("http: HTTP/1.0 200 OK; 102400 octets of body"), std::string::npos) << out;
}

}  // namespace
