// The IP stack over GPRS to a host server (label peer-host): `ggsn_tun_peer.py` runs the whole
// GPRS stack (`gprs_stack --dcm-app --ggsn-tun`) in a private network namespace, the scripted
// GGSN side routing the context's packets to a tun device whose host side serves a 100 kB file
// with `python3 -m http.server`; the handset's own TCP fetches it through the data call manager's
// transaction and the SNDCP link driver. The file must be equal and tshark finds nothing
// malformed in the stack's capture nor in the tun's. Skipped with the reason where the machine
// has no namespaces, no tun device, no tshark or no gprs_stack build.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

TEST(GgsnTunPeerHost, HandsetTcpFetchesAHundredKilobytesFromAHostServer) {
  const std::string stack = std::string(HANDSET_BINARY_DIR) + "/tests/gprs_stack";
  if (!std::filesystem::exists(stack)) GTEST_SKIP() << "no gprs_stack in this build";
  const std::string cmd =
      "python3 " + std::string(HANDSET_SOURCE_DIR) + "/tests/support/gprs_stack/ggsn_tun_peer.py " + stack + " 2>&1";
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
