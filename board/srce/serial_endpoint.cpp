#include "board/serial_endpoint.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace board {

std::unique_ptr<SerialEndpoint> SerialEndpoint::open(const std::string& endpoint, Uart& uart, std::string* error) {
  std::unique_ptr<SerialEndpoint> ep(new SerialEndpoint(uart));
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return nullptr;
  };
  if (::pipe(ep->wake_pipe_) != 0) return fail("pipe");
  if (endpoint.rfind("tcp:", 0) == 0) {
    int port = std::atoi(endpoint.c_str() + 4);
    if (port < 0 || port > 65535) {
      if (error) *error = "bad port in " + endpoint;
      return nullptr;
    }
    ep->listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (ep->listen_fd_ < 0) return fail("socket");
    int one = 1;
    ::setsockopt(ep->listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(ep->listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return fail("bind " + endpoint);
    if (::listen(ep->listen_fd_, 1) != 0) return fail("listen");
    socklen_t len = sizeof a;
    ::getsockname(ep->listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    ep->port_ = ntohs(a.sin_port);
    ep->where_ = "127.0.0.1:" + std::to_string(ep->port_);
  } else if (endpoint == "pty") {
    ep->pty_fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ep->pty_fd_ < 0 || ::grantpt(ep->pty_fd_) != 0 || ::unlockpt(ep->pty_fd_) != 0) return fail("pty");
    termios t{};
    if (::tcgetattr(ep->pty_fd_, &t) == 0) {
      ::cfmakeraw(&t);
      ::tcsetattr(ep->pty_fd_, TCSANOW, &t);
    }
    ep->where_ = ::ptsname(ep->pty_fd_);
    ep->client_fd_ = ep->pty_fd_;
  } else {
    if (error) *error = "unknown endpoint '" + endpoint + "' (tcp:PORT or pty)";
    return nullptr;
  }
  SerialEndpoint* self = ep.get();
  *ep->out_fd_ = ep->client_fd_.load();
  uart.add_tx_listener([out = ep->out_fd_](std::uint8_t b) {
    int fd = out->load();
    if (fd < 0) return;
    if (::send(fd, &b, 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno == ENOTSOCK) {
      [[maybe_unused]] auto n = ::write(fd, &b, 1);
    }
  });
  ep->thread_ = std::thread([self] { self->io_loop(); });
  return ep;
}

SerialEndpoint::~SerialEndpoint() {
  stop_ = true;
  *out_fd_ = -1;
  if (wake_pipe_[1] >= 0) {
    char c = 0;
    [[maybe_unused]] auto n = ::write(wake_pipe_[1], &c, 1);
  }
  if (thread_.joinable()) thread_.join();
  int c = client_fd_.exchange(-1);
  if (c >= 0 && c != pty_fd_) ::close(c);
  for (int fd : {listen_fd_, pty_fd_, wake_pipe_[0], wake_pipe_[1]})
    if (fd >= 0) ::close(fd);
}

void SerialEndpoint::io_loop() {
  std::uint8_t buf[4096];
  while (!stop_) {
    pollfd fds[2] = {{wake_pipe_[0], POLLIN, 0}, {-1, POLLIN, 0}};
    int client = client_fd_.load();
    fds[1].fd = client >= 0 ? client : listen_fd_;
    if (::poll(fds, 2, 500) <= 0) continue;
    if (fds[0].revents) break;
    if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    if (client < 0) {
      int c = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) {
        client_fd_ = c;
        *out_fd_ = c;
      }
      continue;
    }
    ssize_t n = ::read(client, buf, sizeof buf);
    if (n > 0) {
      std::lock_guard<std::mutex> lock(mu_);
      if (post_) {
        Uart* uart = &uart_;
        post_([uart, bytes = std::vector<std::uint8_t>(buf, buf + n)] { uart->feed(bytes); });
      } else {
        in_.insert(in_.end(), buf, buf + n);
      }
    } else if (client != pty_fd_) {
      client_fd_ = -1;  // the PC tool went away; wait for the next one
      *out_fd_ = -1;
      ::close(client);
    } else {
      ::poll(nullptr, 0, 50);  // pty without a reader: keep waiting
    }
  }
}

void SerialEndpoint::set_poster(std::function<void(std::function<void()>)> post) {
  std::lock_guard<std::mutex> lock(mu_);
  post_ = std::move(post);
}

bool SerialEndpoint::pump() {
  std::vector<std::uint8_t> in;
  {
    std::lock_guard<std::mutex> lock(mu_);
    in.swap(in_);
  }
  if (in.empty()) return false;
  uart_.feed(in);
  return true;
}

bool SerialEndpoint::wait_input(int ms) {
  for (int waited = 0; waited < ms; waited += 5) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (!in_.empty()) return true;
    }
    ::poll(nullptr, 0, 5);
  }
  return false;
}

}  // namespace board
