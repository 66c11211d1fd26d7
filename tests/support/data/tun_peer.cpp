/*
 * Forks a child that builds the namespace and the tun device, reports the outcome over a pipe and
 * then relays in a poll loop. The parent keeps its ends of two socket pairs, one for datagrams and
 * one for commands, in file-level variables shared by the other calls, so there is one peer at a
 * time and start must have succeeded before send, receive or run. SOCK_SEQPACKET keeps message
 * boundaries, so one recv yields one datagram or one command. Closing the parent's ends makes the
 * child exit.
 */
#include "tun_peer.h"

#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace tun_peer {
namespace {

int g_data = -1, g_ctl = -1;
pid_t g_child = -1;

bool WriteFile(const char* path, const std::string& text) {
  std::ofstream f(path);
  f << text;
  return static_cast<bool>(f.flush());
}

// In the child: the namespace, the device, then relaying and commands until the parent goes.
[[noreturn]] void Child(int data, int ctl, int status) {
  // Read before unshare: inside the new user namespace both ids show as the overflow id until a
  // map is written.
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  auto fail = [status](const std::string& why) {
    (void)!write(status, why.data(), why.size());
    _exit(1);
  };
  if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) fail(std::string("unshare: ") + std::strerror(errno));
  // The kernel lets an unprivileged process write gid_map only once setgroups is denied.
  WriteFile("/proc/self/setgroups", "deny");
  // Maps root inside to the caller outside: uid 1000 gives "0 1000 1", a range of one id.
  if (!WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
    fail("no uid map in the user namespace");
  const int tun = open("/dev/net/tun", O_RDWR);
  if (tun < 0) fail(std::string("/dev/net/tun: ") + std::strerror(errno));
  ifreq ifr{};
  // Without IFF_NO_PI each packet would carry a four-byte prefix, which the relay would pass on as
  // data.
  ifr.ifr_flags = IFF_TUN | IFF_NO_PI;
  std::strncpy(ifr.ifr_name, "tun0", IFNAMSIZ - 1);
  if (ioctl(tun, TUNSETIFF, &ifr) != 0) fail(std::string("TUNSETIFF: ") + std::strerror(errno));
  if (std::system("ip link set lo up && ip addr add 10.9.0.1/24 dev tun0 && ip link set tun0 up") != 0)
    fail("ip could not configure tun0");
  (void)!write(status, "ok", 2);
  close(status);
  for (;;) {
    pollfd p[3] = {{tun, POLLIN, 0}, {data, POLLIN, 0}, {ctl, POLLIN, 0}};
    if (poll(p, 3, -1) < 0) continue;
    std::uint8_t buf[65536];
    if (p[0].revents & POLLIN) {
      const ssize_t n = read(tun, buf, sizeof buf);
      if (n > 0) (void)!::send(data, buf, static_cast<std::size_t>(n), 0);
    }
    if (p[1].revents & (POLLIN | POLLHUP)) {
      const ssize_t n = recv(data, buf, sizeof buf, 0);
      if (n <= 0) _exit(0);
      (void)!write(tun, buf, static_cast<std::size_t>(n));
    }
    if (p[2].revents & (POLLIN | POLLHUP)) {
      char cmd[4096];
      const ssize_t n = recv(ctl, cmd, sizeof cmd - 1, 0);
      if (n <= 0) _exit(0);
      cmd[n] = 0;
      // Each command runs on its own; its output goes back over the control socket when it ends.
      if (fork() == 0) {
        FILE* f = popen(cmd, "r");
        std::string out;
        char line[512];
        while (f && fgets(line, sizeof line, f)) out += line;
        if (f) pclose(f);
        (void)!::send(ctl, out.data(), out.size(), 0);
        _exit(0);
      }
    }
  }
}

}  // namespace

bool start(std::string* why) {
  int d[2], c[2], s[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, d) != 0 || socketpair(AF_UNIX, SOCK_SEQPACKET, 0, c) != 0 ||
      pipe(s) != 0) {
    *why = "no socket pair";
    return false;
  }
  g_child = fork();
  if (g_child == 0) {
    close(d[0]);
    close(c[0]);
    close(s[0]);
    Child(d[1], c[1], s[1]);
  }
  // With s[1] left open here, the read below would not see end of file from a child that died
  // before writing.
  close(d[1]);
  close(c[1]);
  close(s[1]);
  char msg[256] = {};
  const ssize_t n = read(s[0], msg, sizeof msg - 1);
  close(s[0]);
  if (n != 2 || std::strncmp(msg, "ok", 2) != 0) {
    *why = n > 0 ? std::string(msg, static_cast<std::size_t>(n)) : "the peer did not start";
    waitpid(g_child, nullptr, 0);
    close(d[0]);
    close(c[0]);
    g_child = -1;
    return false;
  }
  g_data = d[0];
  g_ctl = c[0];
  return true;
}

void stop() {
  if (g_child <= 0) return;
  close(g_data);
  close(g_ctl);
  kill(g_child, SIGTERM);
  waitpid(g_child, nullptr, 0);
  g_child = -1;
}

std::vector<std::uint8_t> receive(int ms) {
  pollfd p{g_data, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return {};
  std::vector<std::uint8_t> b(65536);
  const ssize_t n = recv(g_data, b.data(), b.size(), 0);
  b.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return b;
}

// The datagram must not be empty: the child takes length 0 as the parent being gone and exits.
void send(const std::vector<std::uint8_t>& datagram) { (void)!::send(g_data, datagram.data(), datagram.size(), 0); }

// pump runs before each 1 ms wait, so traffic the command depends on keeps moving. A command that
// prints nothing still ends the wait: its zero-length message gives an empty string.
std::string run(const std::string& command, const std::function<void()>& pump) {
  (void)!::send(g_ctl, command.data(), command.size(), 0);
  for (;;) {
    pollfd p{g_ctl, POLLIN, 0};
    pump();
    if (poll(&p, 1, 1) > 0) {
      char out[65536];
      const ssize_t n = recv(g_ctl, out, sizeof out, 0);
      return n > 0 ? std::string(out, static_cast<std::size_t>(n)) : std::string();
    }
  }
}

}  // namespace tun_peer
