#include "board/host_stream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace board {

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

bool open_host_stream(const std::string& endpoint, int socket_buffer, HostStream* out, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  if (endpoint.rfind("tcp:", 0) == 0) {
    int port = std::atoi(endpoint.c_str() + 4);
    if (port < 0 || port > 65535) {
      if (error) *error = "bad port in " + endpoint;
      return false;
    }
    out->listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (out->listen_fd < 0) return fail("socket");
    int one = 1;
    ::setsockopt(out->listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Fixed socket buffers (inherited by the clients' sockets): what a client floods or does not
    // read waits in a bounded space before flow control holds it back.
    ::setsockopt(out->listen_fd, SOL_SOCKET, SO_RCVBUF, &socket_buffer, sizeof socket_buffer);
    ::setsockopt(out->listen_fd, SOL_SOCKET, SO_SNDBUF, &socket_buffer, sizeof socket_buffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(out->listen_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return fail("bind " + endpoint);
    if (::listen(out->listen_fd, 4) != 0) return fail("listen");
    socklen_t len = sizeof a;
    ::getsockname(out->listen_fd, reinterpret_cast<sockaddr*>(&a), &len);
    out->port = ntohs(a.sin_port);
    out->where = "127.0.0.1:" + std::to_string(out->port);
    return true;
  }
  if (endpoint == "pty") {
    out->pty_fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (out->pty_fd < 0 || ::grantpt(out->pty_fd) != 0 || ::unlockpt(out->pty_fd) != 0) return fail("pty");
    termios t{};
    if (::tcgetattr(out->pty_fd, &t) == 0) {
      ::cfmakeraw(&t);
      ::tcsetattr(out->pty_fd, TCSANOW, &t);
    }
    set_nonblocking(out->pty_fd);
    out->where = ::ptsname(out->pty_fd);
    return true;
  }
  if (error) *error = "unknown endpoint '" + endpoint + "' (tcp:PORT or pty)";
  return false;
}

}  // namespace board
