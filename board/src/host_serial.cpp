/*
 * Bridges one loopback TCP client to the simulated UART. A background thread accepts the client
 * and collects its bytes in in_ under mu_; pump() later hands them to the UART on its caller's
 * thread, so the background thread makes no UART calls. Bytes the UART sends go straight from its
 * listener to the socket whose number client_fd_ holds.
 */
#include "board/host_serial.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "board/uart.h"

namespace board {

TcpSerialEndpoint::TcpSerialEndpoint(Uart& uart, std::uint16_t port) : uart_(uart), port_(port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) {
    std::fprintf(stderr, "handset: cannot listen on 127.0.0.1:%u\n", port);
    ::close(fd);
    return;
  }
  // Port 0 lets the kernel choose a free port, so the number actually bound is read back into
  // port_.
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  listen_fd_ = fd;
  uart_.set_tx_listener([this](std::uint8_t b) {
    int c = client_fd_.load();
    // MSG_DONTWAIT drops the byte when the socket buffer is full instead of stalling the
    // simulation; MSG_NOSIGNAL keeps a vanished client from raising SIGPIPE.
    if (c >= 0) (void)::send(c, &b, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  });
  thread_ = std::thread([this] { run(); });
}

// The thread is joined before the descriptors are closed, because run() polls and reads them.
TcpSerialEndpoint::~TcpSerialEndpoint() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  uart_.set_tx_listener(nullptr);
  if (int c = client_fd_.exchange(-1); c >= 0) ::close(c);
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

void TcpSerialEndpoint::run() {
  while (!stop_) {
    int c = client_fd_.load();
    pollfd p{c >= 0 ? c : listen_fd_, POLLIN, 0};
    // The 50 ms limit bounds how long a set stop_ goes unnoticed.
    if (::poll(&p, 1, 50) <= 0) continue;
    if (c < 0) {
      int n = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (n >= 0) client_fd_ = n;
      continue;
    }
    std::uint8_t buf[256];
    ssize_t got = ::recv(c, buf, sizeof buf, 0);
    if (got <= 0) {  // client gone: wait for the next one
      client_fd_ = -1;
      ::close(c);
      continue;
    }
    std::lock_guard<std::mutex> lock(mu_);
    in_.insert(in_.end(), buf, buf + got);
  }
}

bool TcpSerialEndpoint::wait_for_client(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!connected() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return connected();
}

void TcpSerialEndpoint::pump() {
  std::deque<std::uint8_t> bytes;
  {
    std::lock_guard<std::mutex> lock(mu_);
    bytes.swap(in_);
  }
  for (auto b : bytes) uart_.send_to_handset(b);
}

}  // namespace board
