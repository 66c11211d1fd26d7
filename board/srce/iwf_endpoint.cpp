/*
 * Carries bytes between an IwfService and one remote party, reached through a listening socket or
 * a pty. pump() drives it: it takes a waiting client, reads into in_, offers that to the service
 * and then flushes out_, while to_remote() queues output and flushes at once. Both queues are
 * bounded. For a pty, client_fd_ is the pty descriptor itself, so the code compares the two before
 * it closes or drops a client.
 */
#include "board/iwf_endpoint.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "board/host_stream.h"

namespace board {

std::unique_ptr<IwfEndpoint> IwfEndpoint::open(const std::string& endpoint, std::string* error) {
  std::unique_ptr<IwfEndpoint> ep(new IwfEndpoint());
  if (!open_host_stream(endpoint, kSocketBuffer, &ep->host_, error)) return nullptr;
  if (ep->host_.pty_fd >= 0) ep->client_fd_ = ep->host_.pty_fd;
  return ep;
}

IwfEndpoint::~IwfEndpoint() {
  // A pty descriptor is held in both fields and must be closed only once, by the loop below.
  if (client_fd_ >= 0 && client_fd_ != host_.pty_fd) ::close(client_fd_);
  for (int fd : {host_.listen_fd, host_.pty_fd})
    if (fd >= 0) ::close(fd);
}

void IwfEndpoint::accept_client() {
  if (host_.listen_fd < 0) return;
  // Runs until accept4 fails, which relies on a non-blocking listening socket.
  for (;;) {
    const int fd = ::accept4(host_.listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    if (client_fd_ >= 0) {
      static const char kBusy[] = "busy: the remote party is connected\r\n";
      [[maybe_unused]] auto n = ::send(fd, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL);
      ::close(fd);
      ++refused_;
      continue;
    }
    client_fd_ = fd;
  }
}

void IwfEndpoint::drop_client() {
  if (client_fd_ < 0 || client_fd_ == host_.pty_fd) return;
  ::close(client_fd_);
  client_fd_ = -1;
  in_.clear();
}

void IwfEndpoint::pump(IwfService& service) {
  accept_client();
  // The room check also keeps the read length above zero, so a result of 0 really means end of
  // stream.
  if (client_fd_ >= 0 && in_.size() < kInCapacity) {
    std::uint8_t buf[kInCapacity];
    const ssize_t n = ::read(client_fd_, buf, kInCapacity - in_.size());
    if (n > 0) {
      in_.insert(in_.end(), buf, buf + n);
    } else if (client_fd_ != host_.pty_fd && (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))) {
      drop_client();
    }
  }
  if (!in_.empty()) {
    // The service may take only part; the rest stays at the front of in_ and is offered again at
    // the next pump.
    const std::size_t taken = service.from_remote(in_.data(), in_.size());
    in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(std::min(taken, in_.size())));
  }
  flush();
}

void IwfEndpoint::to_remote(const std::uint8_t* data, std::size_t len) {
  for (std::size_t i = 0; i < len; ++i) {
    if (out_.size() >= kOutCapacity) {
      // The oldest bytes win: with room for 2 and len 5, two are queued and 3 are counted as
      // dropped.
      dropped_out_ += len - i;
      break;
    }
    out_.push_back(data[i]);
  }
  flush();
}

void IwfEndpoint::flush() {
  if (client_fd_ < 0) {
    if (host_.listen_fd >= 0) out_.clear();  // an unplugged line: nobody hears it
    return;
  }
  while (!out_.empty()) {
    std::uint8_t buf[4096];
    const std::size_t n = std::min(out_.size(), sizeof buf);
    std::copy(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(n), buf);
    // A socket whose client went raises no SIGPIPE: the write fails and the client is dropped.
    const ssize_t w =
        client_fd_ == host_.pty_fd ? ::write(client_fd_, buf, n) : ::send(client_fd_, buf, n, MSG_NOSIGNAL);
    // Bytes that could not be written stay in out_ for the next flush.
    if (w <= 0) {
      if (client_fd_ != host_.pty_fd && w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        drop_client();
      return;
    }
    out_.erase(out_.begin(), out_.begin() + w);
  }
}

}  // namespace board
