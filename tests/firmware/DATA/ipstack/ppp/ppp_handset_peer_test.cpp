// The whole handset's data call to pppd: `handset --realtime --iwf pty --dcm-test csd:1234,user=web,...`
// registers on the built-in network, the data call manager dials a non-transparent data call and
// brings the IP stack's PPP client up over it; the network's interworking side carries the call's
// octets to a pty, which the test bridges to pppd inside user-mode Linux (the network-side server:
// `passive auth require-pap|require-chap|require-mschap ms-dns 192.0.2.53`,
// tests/support/data/uml_ppp_server.sh), logging them as ../shared/peers/bridge.py does. One row per
// authentication: the manager confirms with the interface's address 192.0.2.2 and name server
// 192.0.2.53, pppd's log shows the peer authenticated; pppd ends the link 8 s after it is up
// (maxconnect), and the manager tells the application with an asynchronous stop; the call is
// cleared. The link octets through ppplog2pcap.py to tshark: every FCS-16 good, none malformed.
//
// Real time (the handset paced by the wall clock); these cases run with the peer tests (label peer,
// ctest entry peer_ppp_uml) and skip elsewhere and without user-mode Linux.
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>

#include "board/sim_card.h"
#include "tshark.h"
#include "uml_peer.h"

namespace {

using uml_peer::Count;
using uml_peer::ReadFile;

// The handset program in a child, its standard output and error in a file.
class Handset {
 public:
  bool Start(const std::string& dir, const std::vector<std::string>& args,
             const std::string& program = std::string(HANDSET_BINARY_DIR) + "/app/handset") {
    out_ = dir + "/handset.out";
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      const int o = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int in = open("/dev/null", O_RDONLY);
      dup2(in, 0);
      dup2(o, 1);
      dup2(o, 2);
      std::vector<std::string> a = {program};
      a.insert(a.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& s : a) argv.push_back(s.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return pid_ > 0;
  }
  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    pid_ = -1;
    return false;
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  ~Handset() { Kill(); }
  std::string Output() const { return ReadFile(out_); }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string out_;
};

// Copies octets between the handset's pty (the data call's remote party) and pppd's, logging
// "C>S" for the handset's (the PPP client's) and "S>C" for pppd's, until the handset's run ends.
std::string Bridge(Handset& h, int handset_fd, int pppd_fd, int real_s, const std::string& log_after = "",
                   const std::function<bool()>& done = {}) {
  std::string log, seen;
  bool logging = log_after.empty();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(real_s);
  std::uint8_t b[1024];
  while (h.Running() && std::chrono::steady_clock::now() < end && !(done && done())) {
    pollfd p[2] = {{handset_fd, POLLIN, 0}, {pppd_fd, POLLIN, 0}};
    if (poll(p, 2, 100) <= 0) continue;
    if (p[0].revents & POLLIN) {
      const ssize_t n = read(handset_fd, b, sizeof b);
      if (n > 0) {
        if (logging) {
          uml_peer::LogOctets(log, "C>S", b, static_cast<std::size_t>(n));
        } else {
          // The octets after the marker's line are the first of the link (a frame may start in the
          // same read as the marker).
          const std::size_t before = seen.size();
          seen.append(reinterpret_cast<const char*>(b), static_cast<std::size_t>(n));
          const std::size_t at = seen.find(log_after);
          const std::size_t eol = at == std::string::npos ? at : seen.find('\n', at);
          if (eol != std::string::npos) {
            logging = true;
            const std::size_t from = eol + 1 > before ? eol + 1 - before : 0;
            if (from < static_cast<std::size_t>(n))
              uml_peer::LogOctets(log, "C>S", b + from, static_cast<std::size_t>(n) - from);
          }
        }
        (void)!write(pppd_fd, b, static_cast<std::size_t>(n));
      }
    }
    if (p[1].revents & POLLIN) {
      const ssize_t n = read(pppd_fd, b, sizeof b);
      if (n > 0) {
        if (logging) uml_peer::LogOctets(log, "S>C", b, static_cast<std::size_t>(n));
        (void)!write(handset_fd, b, static_cast<std::size_t>(n));
      }
    }
    if ((p[0].revents | p[1].revents) & (POLLHUP | POLLERR)) poll(nullptr, 0, 20);
  }
  return log;
}

// The pty a running program names on its output (the first group of `pattern`), "" when it names none
// before it ends or within 10 s.
std::string NamedPty(Handset& h, const std::string& pattern) {
  for (int i = 0; i < 200 && h.Running(); ++i) {
    std::smatch m;
    const std::string out = h.Output();
    if (std::regex_search(out, m, std::regex(pattern))) return m[1].str();
    poll(nullptr, 0, 50);
  }
  return "";
}

// The other end of a program's pty, raw and non-blocking (-1 when it cannot be opened).
int OpenRaw(const std::string& pts) {
  const int fd = open(pts.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return fd;
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  return fd;
}

// The link log through ppplog2pcap.py to tshark: more than `frames` FCS-16 good, none bad, nothing
// malformed; answers tshark's reading.
std::string CheckLinkLog(const std::string& dir, const std::string& log, std::size_t frames) {
  const std::string log_file = dir + "/bridge.log", pcap = dir + "/ppp.pcap";
  std::ofstream(log_file) << log;
  const std::string cmd = "/usr/bin/python3 " + uml_peer::PeersDir() + "/ppplog2pcap.py " + tshark::quoted(log_file) +
                          " " + tshark::quoted(pcap) + " > /dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string v = tshark::read(pcap, "-o ppp.fcs_type:16-Bit -V");
  EXPECT_GT(Count(v, "[FCS Status: Good]"), frames) << v;
  EXPECT_EQ(Count(v, "[FCS Status: Bad]"), 0u) << v;
  EXPECT_EQ(Count(v, "Malformed"), 0u) << v;
  return v;
}

double At(const std::string& out, const std::string& what) {
  std::smatch m;
  if (!std::regex_search(out, m, std::regex("dcm-test: " + what + " at ([0-9.]+) s"))) return -1;
  return std::stod(m[1].str());
}

struct Row {
  const char* auth;     // pppd's require-...
  const char* log_has;  // what pppd's log shows of the authentication
};

void RunRow(const Row& r) {
  SCOPED_TRACE(r.auth);
  uml_peer::Uml uml;
  ASSERT_TRUE(uml.Start(r.auth, "secret", {"HANGUP=8"})) << "user-mode Linux did not start";
  const std::string dir = uml.dir();
  std::ofstream(dir + "/net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\n";
  std::ofstream(dir + "/sim.txt") << board::SimFiles::default_profile();
  Handset h;
  // The run lasts well past pppd's hang-up (8 s after a link that a loaded machine may bring up at
  // 20 s or later): the program's own stop comes 3 s before the run's end.
  ASSERT_TRUE(h.Start(dir, {"--realtime", "--for", "45s", "--flash", dir + "/flash.img", "--sim", dir + "/sim.txt",
                            "--net", dir + "/net.txt", "--register", "--pin", "1234", "--iwf", "pty", "--dcm-test",
                            "csd:1234,user=web,password=secret"}));
  // The handset names its pty on its standard error.
  const std::string pts = NamedPty(h, "data calls' remote party on (/dev/pts/[0-9]+)");
  ASSERT_FALSE(pts.empty()) << h.Output();
  const int fd = OpenRaw(pts);
  ASSERT_GE(fd, 0) << pts;
  const std::string log = Bridge(h, fd, uml.master(), 90);
  close(fd);
  h.Kill();
  uml.Stop(20);
  const std::string out = h.Output();
  const std::string server = uml.Output();

  EXPECT_NE(out.find("address 192.0.2.2, DNS 192.0.2.53"), std::string::npos) << out;
  const double cnf = At(out, "CNF"), stop = At(out, "ASYNC_STOP_IND");
  ASSERT_GT(cnf, 0) << out << server;
  ASSERT_GT(stop, cnf) << "pppd's hang-up reaches the application\n" << out;
  std::printf("%s: CNF at %.1f s, ASYNC_STOP_IND at %.1f s of the handset's run\n", r.auth, cnf, stop);
  EXPECT_LT(stop - cnf, 15.0) << out;  // maxconnect 8 s after IPCP, LCP terminate and the link's end
  EXPECT_NE(out.find("  RELEASE COMPLETE"), std::string::npos) << "the call is cleared\n" << out;
  EXPECT_EQ(out.find("secret"), std::string::npos) << "no password in the handset's output";
  EXPECT_EQ(out.find("restart"), std::string::npos) << out;
  const std::size_t log_at = server.find("===== SERVER LOG");
  EXPECT_NE(server.find("remote IP address 192.0.2.2", log_at == std::string::npos ? 0 : log_at), std::string::npos)
      << server;
  EXPECT_NE(server.find(r.log_has, log_at == std::string::npos ? 0 : log_at), std::string::npos) << server;
  EXPECT_NE(server.find("Connect time expired"), std::string::npos) << server;
  const std::string v = CheckLinkLog(dir, log, 6);
  EXPECT_GE(Count(v, "Termination Request"), 1u) << "pppd's hang-up is on the link";
}

bool Ready() {
  if (!std::getenv("HANDSET_PPP_PEER")) {
    std::printf("runs with the peer tests (ctest -L peer: peer_ppp_uml)\n");
    return false;
  }
  if (access(uml_peer::kUml, X_OK) != 0 || access(uml_peer::kPppd, X_OK) != 0) {
    std::printf("user-mode Linux (%s) or pppd (%s) is not installed\n", uml_peer::kUml, uml_peer::kPppd);
    return false;
  }
  return tshark::present();
}

TEST(PppUmlPeer, TheHandsetsDataCallManagerDialsPppdAndHearsItsHangUp) {
  if (!Ready()) GTEST_SKIP() << "no pppd peer here (see the output)";
  const Row rows[] = {
      {"pap", "sent [PAP AuthAck"},
      {"chap", "sent [CHAP Success"},
      {"mschap", "<auth chap MS>"},
  };
  for (const Row& r : rows) RunRow(r);
}

// Asks AT+CGATT? on the AT line once a second until the handset answers "+CGATT: 1" (attached,
// 27.007 10.1.9), as a PC's dialler waits for the packet service; false when the run ends first or
// after `real_s`. Before the serial link has opened the AT port the line stays silent.
bool WaitAttached(Handset& h, int fd, int real_s) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(real_s);
  while (h.Running() && std::chrono::steady_clock::now() < end) {
    (void)!write(fd, "AT+CGATT?\r", 10);
    std::string line;
    const auto answer_by = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < answer_by && line.find("OK\r\n") == std::string::npos) {
      pollfd p = {fd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char b[256];
      const ssize_t n = read(fd, b, sizeof b);
      if (n > 0) line.append(b, static_cast<std::size_t>(n));
    }
    if (line.find("+CGATT: 1") != std::string::npos) return true;
    poll(nullptr, 0, 1000);
  }
  return false;
}

// A PC's GPRS dial-up: pppd inside user-mode Linux (tests/support/data/uml_ppp_client.sh) dials
// ATD*99# on the AT line of the registered and attached handset on the built-in network, whose
// first cell carries GPRS (`handset --at pty`; its packet side, SGSN and GGSN): the AT parser opens
// the PPP server's session, the data call manager starts the context in the bearer-only mode, LCP,
// PAP and IPCP complete with the context's address (192.0.2.10, the network's SGSN's) and the
// network's name server (192.0.2.53), and a UDP datagram from pppd's side to the echo port of
// 192.0.2.1 comes back through SNDCP. The link octets after CONNECT through ppplog2pcap.py to
// tshark: every FCS-16 good, none malformed.
TEST(PppUmlPeer, PppdDialsAGprsSessionWithAtd99) {
  if (!Ready()) GTEST_SKIP() << "no pppd peer here (see the output)";
  uml_peer::Uml uml;
  ASSERT_TRUE(uml.Boot("uml_ppp_client.sh", "", {})) << "user-mode Linux did not start";
  const std::string dir = uml.dir();
  std::ofstream(dir + "/net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=2\n"
                                     "subscriber card\nptmsi C0A1B2C3\n";
  std::ofstream(dir + "/sim.txt") << board::SimFiles::default_profile();
  Handset h;
  // Line-buffered standard output (stdbuf): the program's own lines are read while it runs.
  ASSERT_TRUE(h.Start(dir,
                      {"-oL", std::string(HANDSET_BINARY_DIR) + "/app/handset", "--realtime", "--for", "150s",
                       "--flash", dir + "/flash.img", "--sim", dir + "/sim.txt", "--net", dir + "/net.txt",
                       "--register", "--gprs", "--pin", "1234", "--at", "pty"},
                      "/usr/bin/stdbuf"));
  const std::string pts = NamedPty(h, "AT commands on (/dev/pts/[0-9]+)");
  ASSERT_FALSE(pts.empty()) << h.Output();
  const int fd = OpenRaw(pts);
  ASSERT_GE(fd, 0) << pts;
  // pppd dials once the handset is attached (the attach is what the network has to have done).
  ASSERT_TRUE(WaitAttached(h, fd, 60)) << h.Output();
  // The bridge ends with the handset's run or once user-mode Linux has powered off.
  const std::string log = Bridge(h, fd, uml.master(), 100, "CONNECT",
                                 [&uml] { return uml.Output().find("===== CLIENT LOG") != std::string::npos; });
  close(fd);
  uml.Stop(30);
  h.Kill();
  const std::string out = h.Output();
  const std::string pc = uml.Output();
  EXPECT_NE(pc.find("local  IP address 192.0.2.10"), std::string::npos) << pc << out;
  EXPECT_NE(pc.find("primary   DNS address 192.0.2.53"), std::string::npos) << pc;
  EXPECT_NE(pc.find("PAP authentication succeeded"), std::string::npos) << pc;
  const std::size_t echo = pc.find("===== UDP ECHO");
  ASSERT_NE(echo, std::string::npos) << pc;
  EXPECT_NE(pc.find("over-gprs", echo + 15), std::string::npos) << "the datagram came back\n" << pc << out;
  EXPECT_EQ(out.find("restart"), std::string::npos) << out;
  CheckLinkLog(dir, log, 6);
}

}  // namespace

namespace {

// Copies octets between the handset's AT pty and pppd's line as Bridge does, but holds what the
// other side does not take yet and stops reading a side whose octets wait: pppd is slowed exactly
// as the handset's line slows it (nothing is lost in the test's hands).
void HeldBridge(Handset& h, int handset_fd, int pppd_fd, int real_s, const std::function<bool()>& done) {
  std::string to_handset, to_pppd;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(real_s);
  char b[4096];
  constexpr std::size_t kHold = 4096;
  while (h.Running() && std::chrono::steady_clock::now() < end && !done()) {
    pollfd p[2] = {
        {handset_fd, static_cast<short>((to_pppd.size() < kHold ? POLLIN : 0) | (to_handset.empty() ? 0 : POLLOUT)), 0},
        {pppd_fd, static_cast<short>((to_handset.size() < kHold ? POLLIN : 0) | (to_pppd.empty() ? 0 : POLLOUT)), 0}};
    if (poll(p, 2, 100) <= 0) continue;
    if (p[0].revents & POLLIN) {
      const ssize_t n = read(handset_fd, b, sizeof b);
      if (n > 0) to_pppd.append(b, static_cast<std::size_t>(n));
    }
    if (p[1].revents & POLLIN) {
      const ssize_t n = read(pppd_fd, b, sizeof b);
      if (n > 0) to_handset.append(b, static_cast<std::size_t>(n));
    }
    if (!to_handset.empty()) {
      const ssize_t n = write(handset_fd, to_handset.data(), to_handset.size());
      if (n > 0) to_handset.erase(0, static_cast<std::size_t>(n));
    }
    if (!to_pppd.empty()) {
      const ssize_t n = write(pppd_fd, to_pppd.data(), to_pppd.size());
      if (n > 0) to_pppd.erase(0, static_cast<std::size_t>(n));
    }
    if ((p[0].revents | p[1].revents) & (POLLHUP | POLLERR)) poll(nullptr, 0, 20);
  }
}

// A command inside the network namespace of process `keeper`; its exit status.
int InNamespace(pid_t keeper, const std::string& command) {
  const std::string cmd = "/usr/bin/nsenter --net=/proc/" + std::to_string(keeper) + "/ns/net " + command;
  return std::system(cmd.c_str());
}

// A PC's TCP upload through the handset: in a private network namespace (unshare -n) the built-in
// network's GGSN routes the context's packets to the tun device gg0 (`--ggsn-tun`, 192.0.2.1/24
// here), where socat takes one TCP connection on port 5001 into a file; pppd inside user-mode
// Linux (tests/support/data/uml_ppp_upload.sh) dials ATD*99# on the handset's AT line and sends
// 1 MiB of random octets to it with socat over ppp0. The PC sends far faster than the radio
// carries (four PDCHs, CS-1, a class 12 handset): the handset's line holds pppd, the PPP server
// drops what its pool cannot hold and the PC's TCP sends it again. The file arrives whole (the
// SHA-256 inside user-mode Linux equals the host's), and the goodput is printed against the
// capacity of the uplink timeslots the capture shows in use.
TEST(PppUmlPeer, AMegabyteTcpUploadThroughTheHandsetArrivesWhole) {
  if (!Ready()) GTEST_SKIP() << "no pppd peer here (see the output)";
  if (access("/usr/bin/nsenter", X_OK) != 0 || access("/usr/bin/socat", X_OK) != 0 ||
      std::system("/usr/bin/unshare -n true > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "no network namespaces or no socat here";
  uml_peer::Uml uml;
  ASSERT_TRUE(uml.Boot("uml_ppp_upload.sh", "", {})) << "user-mode Linux did not start";
  const std::string dir = uml.dir();
  std::ofstream(dir + "/net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=2 "
                                     "pdch=4,2,3,5\nsubscriber card\nptmsi C0A1B2C3\n"
                                     "pcu ms-class=12 cs-up=1 cs-down=1\n";
  std::ofstream(dir + "/sim.txt") << board::SimFiles::default_profile();
  std::filesystem::create_directories(dir + "/ns");
  std::filesystem::create_directories(dir + "/server");
  Handset keeper;  // holds the namespace
  ASSERT_TRUE(keeper.Start(dir + "/ns", {"-n", "/bin/sleep", "1200"}, "/usr/bin/unshare"));
  poll(nullptr, 0, 200);
  ASSERT_TRUE(keeper.Running()) << keeper.Output();
  const pid_t ns = keeper.Pid();  // unshare execs sleep in place: the process holds the namespace
  Handset h;
  ASSERT_TRUE(h.Start(dir,
                      {"--net=/proc/" + std::to_string(ns) + "/ns/net",
                       "/usr/bin/stdbuf",
                       "-oL",
                       std::string(HANDSET_BINARY_DIR) + "/app/handset",
                       "--realtime",
                       "--for",
                       "1000s",
                       "--flash",
                       dir + "/flash.img",
                       "--sim",
                       dir + "/sim.txt",
                       "--net",
                       dir + "/net.txt",
                       "--register",
                       "--gprs",
                       "--pin",
                       "1234",
                       "--at",
                       "pty",
                       "--multislot-class",
                       "12",
                       "--ggsn-tun",
                       "gg0",
                       "--gsmtap",
                       dir + "/air.pcap"},
                      "/usr/bin/nsenter"));
  const std::string pts = NamedPty(h, "AT commands on (/dev/pts/[0-9]+)");
  ASSERT_FALSE(pts.empty()) << h.Output();
  bool tun = false;
  for (int i = 0; i < 100 && !tun; ++i) {
    tun = InNamespace(ns, "ip link show gg0 > /dev/null 2>&1") == 0;
    if (!tun) poll(nullptr, 0, 100);
  }
  ASSERT_TRUE(tun) << h.Output();
  ASSERT_EQ(InNamespace(ns,
                        "sh -c 'ip link set lo up; sysctl -qw net.ipv6.conf.gg0.disable_ipv6=1; "
                        "ip addr add 192.0.2.1/24 dev gg0 && ip link set gg0 up'"),
            0);
  Handset server;
  ASSERT_TRUE(server.Start(dir + "/server",
                           {"--net=/proc/" + std::to_string(ns) + "/ns/net", "/usr/bin/socat", "-u",
                            "TCP4-LISTEN:5001,bind=192.0.2.1,reuseaddr", "CREATE:" + dir + "/got.bin"},
                           "/usr/bin/nsenter"));
  const int fd = OpenRaw(pts);
  ASSERT_GE(fd, 0) << pts;
  ASSERT_TRUE(WaitAttached(h, fd, 60)) << h.Output();
  // Until the server has the whole file and the PC has ended (or 2 minutes after the PC gave up);
  // the goodput counts from the server's first octet to its last.
  const std::string got = dir + "/got.bin";
  const auto size = [&got] {
    std::error_code e;
    const auto n = std::filesystem::file_size(got, e);
    return e ? std::uintmax_t{0} : n;
  };
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> first, full, gave_up;
  HeldBridge(h, fd, uml.master(), 1200, [&] {
    const auto now = Clock::now();
    const auto n = size();
    if (!first && n > 0) first = now;
    if (!full && n >= 1048576) full = now;
    if (!gave_up && uml.Output().find("===== CLIENT LOG") != std::string::npos) gave_up = now;
    // The PC's own end (socat's close, pppd's log) follows the server's last octet.
    return (full && (gave_up || now - *full > std::chrono::seconds(90))) ||
           (gave_up && now - *gave_up > std::chrono::seconds(120));
  });
  close(fd);
  uml.Stop(30);
  for (int i = 0; i < 50 && server.Running(); ++i) poll(nullptr, 0, 100);
  server.Kill();
  h.Kill();
  keeper.Kill();
  const std::string out = h.Output(), pc = uml.Output();
  EXPECT_EQ(out.find("restart"), std::string::npos) << out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(pc, m, std::regex("===== UPLOAD SHA256 ([0-9a-f]{64})"))) << pc;
  const std::string sent = m[1].str();
  std::smatch done;
  EXPECT_TRUE(std::regex_search(pc, done, std::regex("===== UPLOAD DONE 0 in [0-9]+ s")))
      << "socat's upload ended well\n"
      << pc;
  std::FILE* f = popen(("sha256sum " + got + " 2>/dev/null").c_str(), "r");
  char line[256] = {};
  if (f != nullptr) {
    if (std::fgets(line, sizeof line, f) == nullptr) line[0] = 0;
    pclose(f);
  }
  EXPECT_EQ(std::string(line).substr(0, 64), sent) << "the host server's file is the one sent";
  EXPECT_EQ(std::filesystem::exists(dir + "/got.bin") ? std::filesystem::file_size(dir + "/got.bin") : 0u, 1048576u);
  // What the radio carried up: the uplink data blocks of the run (the capture's), each 20 octets of
  // RLC data in CS-1, and the timeslots that carried them.
  unsigned by_ts[8] = {}, total = 0;
  for (const std::string& l : tshark::fields(dir + "/air.pcap", "gsmtap.uplink == 1 && gsmtap.chan_type == 13",
                                             "-E separator=/ -e gsmtap.ts -e _ws.col.Info"))
    if (l.size() > 2 && l[0] >= '0' && l[0] <= '7' && l.find("UL DATA") != std::string::npos)
      ++by_ts[l[0] - '0'], ++total;
  unsigned used = 0;
  for (unsigned n : by_ts) used += n > 0 ? 1 : 0;
  const double seconds = first && full ? std::chrono::duration<double>(*full - *first).count() : 0;
  if (total > 0 && seconds > 0)
    std::printf(
        "upload: 1 MiB in %.0f s, %.0f octets/s; %u uplink data blocks on %u timeslots: %.2f of their RLC data\n",
        seconds, 1048576 / seconds, total, used, 1048576.0 / (total * 20.0));
}

}  // namespace
