// pppd inside user-mode Linux as the network-side PPP server of the peer tests
// (tests/support/data/uml_ppp_server.sh), on a pty whose master the test holds, and the peers'
// files (ppplog2pcap.py). Real time: the peer runs on its own clock.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tshark.h"

namespace uml_peer {

inline constexpr const char* kUml = "/usr/bin/linux.uml";
inline constexpr const char* kPppd = "/usr/sbin/pppd";

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// user-mode Linux with the init script, its ttyS1 on a pty whose master the test holds.
class Uml {
 public:
  // `env`: more KEY=VALUE words for the init script (HANGUP=S: pppd ends the link after S seconds).
  bool Start(const std::string& auth, const std::string& secret, const std::vector<std::string>& env = {}) {
    std::vector<std::string> e = {"AUTH=" + auth, "SECRET=" + secret};
    e.insert(e.end(), env.begin(), env.end());
    return Boot("uml_ppp_server.sh", "", e);
  }
  // user-mode Linux with the init script `script` (in tests/support/data), its ttyS1 on `tty` (a
  // pty another program holds; empty: a pty whose master the test holds), `env` as KEY=VALUE words.
  bool Boot(const std::string& script_name, const std::string& tty, const std::vector<std::string>& env) {
    char tmpl[] = "/tmp/ppp_uml_XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    dir_ = tmpl;
    std::string slave = tty;
    if (slave.empty()) {
      master_ = posix_openpt(O_RDWR | O_NOCTTY);
      if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
      slave = ptsname(master_);
      slave_ = open(slave.c_str(), O_RDWR | O_NOCTTY);
      if (slave_ < 0) return false;
      termios t{};
      tcgetattr(slave_, &t);
      cfmakeraw(&t);
      tcsetattr(slave_, TCSANOW, &t);
      fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    const std::string script = std::string(HANDSET_SOURCE_DIR) + "/tests/support/data/" + script_name;
    out_ = dir_ + "/uml.out";
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      const int in = open("/dev/null", O_RDONLY);
      const int o = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(in, 0);
      dup2(o, 1);
      dup2(o, 2);
      if (chdir(dir_.c_str()) != 0) _exit(127);
      setenv("TMPDIR", dir_.c_str(), 1);
      const std::string a_init = "init=" + script, a_ssl = "ssl1=tty:" + slave;
      std::vector<std::string> args = {"linux.uml", "mem=128M", "root=/dev/root", "rootfstype=hostfs", "rootflags=/",
                                       "ro",        a_init,     "con0=fd:0,fd:1", "con=null",          "ssl=null",
                                       a_ssl};
      args.insert(args.end(), env.begin(), env.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(kUml, argv.data());
      _exit(127);
    }
    return pid_ > 0;
  }
  // Waits (real time) for the kernel to power off; kills its process group after `seconds`.
  void Stop(int seconds) {
    if (pid_ <= 0) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      poll(nullptr, 0, 50);  // the peer's own time: nothing of the simulation waits on it
    }
    pid_ = -1;
  }
  ~Uml() {
    Stop(0);
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (!dir_.empty()) std::system(("rm -rf " + tshark::quoted(dir_)).c_str());
  }
  std::string Output() const { return ReadFile(out_); }
  int master() const { return master_; }
  const std::string& dir() const { return dir_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1, slave_ = -1;
  std::string dir_, out_;
};

// The peers' files: $HANDSET_PEERS, or shared/peers beside the checkout (one level further up
// for a worktree), as scripts/peer-osmo.sh finds them.
inline std::string PeersDir() {
  if (const char* e = std::getenv("HANDSET_PEERS")) return e;
  const std::string root = HANDSET_SOURCE_DIR;
  for (const std::string& d : {root + "/../shared/peers", root + "/../../shared/peers"})
    if (access((d + "/ppplog2pcap.py").c_str(), R_OK) == 0) return d;
  return root + "/../shared/peers";
}

// One line of the link log that ppplog2pcap.py reads: the direction ("C>S" client to server,
// "S>C" back), a space, the octets in hex.
inline void LogOctets(std::string& log, const char* dir, const std::uint8_t* p, std::size_t n) {
  log += dir;
  log += ' ';
  char h[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(h, sizeof h, "%02x", p[i]);
    log += h;
  }
  log += '\n';
}

inline std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace uml_peer
