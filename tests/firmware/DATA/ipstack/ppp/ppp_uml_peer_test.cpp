// The PPP client against pppd inside user-mode Linux (the network side: `passive auth
// require-pap|require-chap|require-mschap ms-dns 192.0.2.53`, tests/support/data/uml_ppp_server.sh)
// on a pty bridged to the data service manager's buffers, one row per authentication: LCP,
// authentication and IPCP complete, the interface gets 192.0.2.2 and name server 192.0.2.53,
// pppd's log shows the peer authenticated, a UDP datagram comes back from socat inside UML; a
// wrong password gives cause 3 and socket error 217. The octets both ways go through
// ppplog2pcap.py to tshark: every frame's FCS-16 good, none malformed.
//
// The peer runs in real time: the bridge lets the simulated clock advance in small steps while it
// waits for the pty, so both sides' timers keep close to each other. These cases run with the peer
// tests (label peer, ctest entry peer_ppp_uml); elsewhere, and without user-mode Linux, they skip.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>

#include "../../../../../firmware/DATA/ipstack/srce/enip_ppp.h"
#include "../../../../../firmware/DATA/ipstack/srce/enip_pppc.h"
#include "dsm_call.h"
#include "ip_rig.h"
#include "ipstack.h"
#include "tshark.h"
#include "uml_peer.h"

namespace {

using uml_peer::Count;
using uml_peer::kPppd;
using uml_peer::kUml;
using uml_peer::PeersDir;
using uml_peer::Uml;

// Moves octets between the client's buffers and the pty, logging them as bridge.py does.
class Bridge {
 public:
  explicit Bridge(int fd) : fd_(fd), sim0_(os_get_tick_count()), real0_(std::chrono::steady_clock::now()) {}
  // Until `done` or `sim_ms` of simulated time or `real_s` of real time.
  void Pump(std::uint32_t sim_ms, int real_s, const std::function<bool()>& done) {
    const std::uint32_t start = os_get_tick_count();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(real_s);
    while (!done() && os_get_tick_count() - start < sim_ms && std::chrono::steady_clock::now() < end) Step();
  }
  std::string log;

 private:
  void Step() {
    std::uint8_t b[512];
    for (std::uint16_t n; (n = dsm3_01ReadData(b, sizeof b, DSM_BUFFER_TYPE_UP)) > 0;) {
      Log("C>S", b, n);
      up_.insert(up_.end(), b, b + n);
    }
    while (!up_.empty()) {
      std::vector<std::uint8_t> chunk(up_.begin(),
                                      up_.begin() + static_cast<long>(std::min<std::size_t>(up_.size(), 512)));
      const ssize_t w = write(fd_, chunk.data(), chunk.size());
      if (w <= 0) break;
      up_.erase(up_.begin(), up_.begin() + w);
    }
    // The simulated clock never runs ahead of the peer's: the wait for its octets takes up
    // what the simulation gained.
    const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - real0_);
    const long ahead = static_cast<long>(os_get_tick_count() - sim0_) - static_cast<long>(real.count());
    pollfd p{fd_, POLLIN, 0};
    poll(&p, 1, static_cast<int>(ahead > 0 ? std::min(ahead, 50L) : 1));
    for (ssize_t n; (n = read(fd_, b, sizeof b)) > 0;) {
      Log("S>C", b, static_cast<std::size_t>(n));
      down_.insert(down_.end(), b, b + n);
    }
    while (!down_.empty()) {
      std::vector<std::uint8_t> chunk(down_.begin(),
                                      down_.begin() + static_cast<long>(std::min<std::size_t>(down_.size(), 512)));
      const std::uint16_t w =
          dsm3_02WriteData(chunk.data(), static_cast<std::uint16_t>(chunk.size()), DSM_BUFFER_TYPE_DN);
      if (w == 0) break;
      down_.erase(down_.begin(), down_.begin() + w);
    }
    RtkSetEvent(ip_rig::kIpTask, IPSTACK_LINK_EVENT);
    ip_rig::wait_ms(5);
  }
  void Log(const char* dir, const std::uint8_t* p, std::size_t n) { uml_peer::LogOctets(log, dir, p, n); }
  int fd_;
  std::uint32_t sim0_;
  std::chrono::steady_clock::time_point real0_;
  std::deque<std::uint8_t> up_, down_;
};

struct Row {
  const char* auth;     // pppd's require-... (or none)
  const char* secret;   // pppd's secret for "web"
  bool ok;              // the client's password is pppd's
  const char* log_has;  // what pppd's log shows
};

void RunRow(const Row& r) {
  SCOPED_TRACE(r.auth);
  Uml uml;
  ASSERT_TRUE(uml.Start(r.auth, r.secret)) << "user-mode Linux did not start";
  std::string bridge_log;
  ip_rig::Setup s;
  s.limit = board::from_s(200);
  ip_rig::run(s, [&] {
    dsm_call::Call call(dsm_call::Transparent());
    ASSERT_TRUE(call.ok());
    Bridge bridge(uml.master());
    ASSERT_EQ(enip_stack_init(), ENIP_OK);
    const std::uint8_t inst =
        enip_appl_attach(ENIP_NTYPE_CSD, 0, Rtk_Identity(0, ip_rig::kApp1), Rtk_Identity(2, PROCESS_DCM), 0);
    // pppd is started once the kernel is up; the client's first requests may meet nobody and are repeated.
    bridge.Pump(20000, 20, [&] { return uml.Output().find("PPPD READY") != std::string::npos; });
    bridge.Pump(1000, 2, [] { return false; });  // pppd opens its line
    t_IPNetDesc d{};
    d.ipn_ntype = ENIP_NTYPE_CSD;
    std::memcpy(d.username, "web", 3);
    d.username_len = 3;
    std::memcpy(d.password, "secret", 6);
    d.password_len = 6;
    ASSERT_EQ(_bsd_pppc_gsm_up(inst, &d), ENIP_OK);
    const std::uint8_t slot = static_cast<std::uint8_t>(gStackTaskId[inst].ipa_drv_id);
    auto state = [slot] { return gPPP[slot] ? gPPP[slot]->itsModule.itsAuto.itsState : PPP_ST_DOWN; };
    bridge.Pump(30000, 60, [&] { return state() == PPP_ST_UP || state() == PPP_ST_DOWN || !gPPP[slot]; });
    if (!r.ok) {
      bridge.Pump(15000, 30, [&] { return !gPPP[slot]; });
      EXPECT_EQ(gPPP[slot], nullptr) << "the link went down";
      EXPECT_EQ(gStackTaskId[inst].ipa_fcause, PPP_FC_AUTH_REFUSED);
      EXPECT_EQ(gStackTaskId[inst].ipa_bsd_errno, 217);
      bridge_log = bridge.log;
      return;
    }
    ASSERT_EQ(state(), PPP_ST_UP) << "cause " << int(gStackTaskId[inst].ipa_fcause) << "\n"
                                  << bridge.log.substr(0, 3000) << uml.Output();
    TIPInterface* itf = enip_iph_find_IF(0xC0000202);
    ASSERT_NE(itf, nullptr) << "the interface of 192.0.2.2";
    char text[20];
    enip_ipc_inet_ntoa(itf->itsDriverInfo.itsDNS1, text, sizeof text);
    std::printf("PPP up: local 192.0.2.2, DNS %s\n", text);
    EXPECT_EQ(itf->itsDriverInfo.itsDNS1, 0xC0000235u) << "192.0.2.53";

    IPSocket sock = 0;
    const std::uint16_t app = inst;
    ASSERT_EQ(enip_socket_create(ENIP_SOCK_DGRAM, ENIP_PROTO_UDP, &sock, &app), ENIP_OK);
    ASSERT_EQ(enip_socket_bind(sock, 0xC0000202, 5000), ENIP_OK);
    const std::uint8_t msg[] = "through pppd";
    bool back = false;
    std::uint8_t got[32] = {};
    std::uint32_t len = 0;
    for (int tries = 0; tries < 3 && !back; ++tries) {  // socat may start after the link
      ASSERT_EQ(enip_socket_sendto(sock, 0xC0000201, 7, msg, sizeof msg), ENIP_OK);
      bridge.Pump(2000, 5, [&] {
        IPAddress from = 0;
        IPPort port = 0;
        back = enip_socket_recvfrom(sock, &from, &port, got, sizeof got, &len) == ENIP_OK;
        return back;
      });
    }
    EXPECT_TRUE(back) << "the datagram came back from socat";
    EXPECT_EQ(len, sizeof msg);
    EXPECT_EQ(std::memcmp(got, msg, sizeof msg), 0);
    enip_socket_destroy(sock);
    _bsd_pppc_gsm_down(inst);
    bridge.Pump(12000, 20, [&] { return !gPPP[slot]; });
    EXPECT_EQ(gPPP[slot], nullptr) << "terminated";
    bridge_log = bridge.log;
  });
  uml.Stop(20);
  const std::string out = uml.Output();
  const std::size_t log_at = out.find("===== SERVER LOG");
  if (r.ok) {
    EXPECT_NE(out.find("remote IP address 192.0.2.2"), std::string::npos) << "IPCP completed";
  }
  EXPECT_NE(out.find(r.log_has, log_at == std::string::npos ? 0 : log_at), std::string::npos)
      << "pppd's log:\n"
      << out.substr(log_at == std::string::npos ? (out.size() > 2000 ? out.size() - 2000 : 0) : log_at);
  // The octets both ways as tshark reads them.
  const std::string log = uml.dir() + "/bridge.log", pcap = uml.dir() + "/ppp.pcap";
  std::ofstream(log) << bridge_log;
  const std::string cmd = "/usr/bin/python3 " + PeersDir() + "/ppplog2pcap.py " + tshark::quoted(log) + " " +
                          tshark::quoted(pcap) + " > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string v = tshark::read(pcap, "-o ppp.fcs_type:16-Bit -V");
  EXPECT_GT(Count(v, "[FCS Status: Good]"), 6u);
  EXPECT_EQ(Count(v, "[FCS Status: Bad]"), 0u) << v;
  EXPECT_EQ(Count(v, "Malformed"), 0u) << v;
}

bool Ready() {
  if (!std::getenv("HANDSET_PPP_PEER")) {
    std::printf("runs with the peer tests (ctest -L peer: peer_ppp_uml)\n");
    return false;
  }
  if (access(kUml, X_OK) != 0 || access(kPppd, X_OK) != 0) {
    std::printf("user-mode Linux (%s) or pppd (%s) is not installed\n", kUml, kPppd);
    return false;
  }
  return tshark::present();
}

TEST(PppUmlPeer, EachAuthenticationAgainstPppd) {
  if (!Ready()) GTEST_SKIP() << "no pppd peer here (see the output)";
  const Row rows[] = {
      {"pap", "secret", true, "sent [PAP AuthAck"},
      {"chap", "secret", true, "sent [CHAP Success"},
      {"mschap", "secret", true, "<auth chap MS>"},
      {"none", "secret", true, "remote IP address 192.0.2.2"},
  };
  for (const Row& r : rows) RunRow(r);
}

TEST(PppUmlPeer, AWrongPasswordIsRefusedWithCause3) {
  if (!Ready()) GTEST_SKIP() << "no pppd peer here (see the output)";
  RunRow({"chap", "other", false, "sent [CHAP Failure"});
}

}  // namespace
