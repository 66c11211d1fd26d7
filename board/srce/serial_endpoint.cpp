#include "board/serial_endpoint.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "board/host_stream.h"

namespace board {

std::unique_ptr<SerialEndpoint> SerialEndpoint::open(const std::string& endpoint, Uart& uart, std::string* error) {
  std::unique_ptr<SerialEndpoint> ep(new SerialEndpoint(uart));
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return nullptr;
  };
  if (::pipe2(ep->wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return fail("pipe");
  if (!open_host_stream(endpoint, kSocketBuffer, &ep->host_, error)) return nullptr;
  if (ep->host_.pty_fd >= 0) ep->client_fd_ = ep->host_.pty_fd;
  // The UART outlives nothing here: both hooks reach the endpoint only while it exists.
  std::weak_ptr<SerialEndpoint*> self = ep->self_;
  uart.set_rx_source([self] {
    auto p = self.lock();
    return p ? (*p)->next_char() : Uart::kNoChar;
  });
  uart.add_tx_listener([self](std::uint8_t b) {
    if (auto p = self.lock()) (*p)->send_byte(b);
  });
  SerialEndpoint* raw = ep.get();
  ep->thread_ = std::thread([raw, self] { raw->io_loop(self); });
  ep->arm();
  return ep;
}

SerialEndpoint::~SerialEndpoint() {
  self_.reset();  // the UART's hooks go quiet
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  if (wake_pipe_[1] >= 0) {
    char c = 0;
    [[maybe_unused]] auto n = ::write(wake_pipe_[1], &c, 1);
  }
  if (thread_.joinable()) thread_.join();
  int c = client_fd_.exchange(-1);
  if (c >= 0 && c != host_.pty_fd) ::close(c);
  for (int fd : {host_.listen_fd, host_.pty_fd, wake_pipe_[0], wake_pipe_[1]})
    if (fd >= 0) ::close(fd);
}

void SerialEndpoint::set_poster(std::function<void(std::function<void()>)> post) {
  std::lock_guard<std::mutex> lock(mu_);
  post_ = std::move(post);
}

// ---- Board side ------------------------------------------------------------------

int SerialEndpoint::next_char() {
  if (in_.empty()) read_client();
  if (in_.empty()) {
    rx_waiting_ = true;
    watch_idle();
    arm();
    return Uart::kNoChar;
  }
  int c = in_.front();
  in_.pop_front();
  if (c == Uart::kBreak) {
    since_break_ = 0;
  } else {
    ++since_break_;
    last_char_ = uart_.events().now();
  }
  return c;
}

void SerialEndpoint::read_client() {
  int fd = client_fd_.load();
  if (fd < 0 || in_.size() >= kInCapacity) return;
  std::uint8_t buf[kInCapacity];
  ssize_t n = ::read(fd, buf, kInCapacity - in_.size());
  if (n > 0) {
    in_.insert(in_.end(), buf, buf + n);
    return;
  }
  if (fd == host_.pty_fd) return;  // a pty without a reader: nothing to read yet
  if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) drop_client();
}

void SerialEndpoint::accept_clients() {
  if (host_.listen_fd < 0) return;
  for (;;) {
    int c = ::accept4(host_.listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (c < 0) return;
    if (client_fd_.load() >= 0) {
      // The line has one far end: a second client is told so, not kept waiting.
      std::string msg = "handset: " + host_.where + " already has a client; connection refused\n";
      [[maybe_unused]] auto n = ::send(c, msg.data(), msg.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      ::close(c);
      ++refused_;
      continue;
    }
    // A new far end: what the line carried before ends with a break, so the
    // reception does not take a previous client's half frame as a beginning.
    if (since_break_ > 0 || std::any_of(in_.begin(), in_.end(), [](int x) { return x != Uart::kBreak; }))
      in_.push_back(Uart::kBreak);
    std::lock_guard<std::mutex> lock(mu_);
    client_fd_ = c;
  }
}

void SerialEndpoint::drop_client() {
  int fd = client_fd_.load();
  if (fd < 0 || fd == host_.pty_fd) return;
  {
    // The I/O thread must be out of poll() before the descriptor is closed.
    // It stays out (paused) until the descriptor is gone.
    std::unique_lock<std::mutex> lock(mu_);
    paused_ = true;
    if (polling_) {
      char c = 0;
      [[maybe_unused]] auto n = ::write(wake_pipe_[1], &c, 1);
      cv_.wait(lock, [this] { return !polling_; });
    }
    client_fd_ = -1;
    ::close(fd);
    paused_ = false;
  }
  cv_.notify_all();
  out_.clear();
}

void SerialEndpoint::send_byte(std::uint8_t b) {
  if (client_fd_.load() < 0) return;  // no client: the byte leaves an unplugged line
  if (out_.size() >= kOutCapacity) {
    // The client does not read: the line goes on at its pace and what the
    // client cannot take is lost, as on a serial cable nobody reads.
    ++dropped_out_;
    return;
  }
  out_.push_back(b);
  flush_out();
}

void SerialEndpoint::flush_out() {
  int fd = client_fd_.load();
  if (fd < 0) {
    out_.clear();
    return;
  }
  while (!out_.empty()) {
    std::uint8_t buf[1024];
    std::size_t n = std::min(out_.size(), sizeof buf);
    std::copy_n(out_.begin(), n, buf);
    ssize_t w = fd == host_.pty_fd ? ::write(fd, buf, n) : ::send(fd, buf, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w > 0) {
      out_.erase(out_.begin(), out_.begin() + w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;  // the client is not reading
    if (fd == host_.pty_fd) {
      out_.clear();  // no reader on the pty: an unplugged line
      break;
    }
    drop_client();  // the client went away
    return;
  }
  if (!out_.empty()) arm();
}

// A silence of kIdleBreak after characters ends the burst with a break.
void SerialEndpoint::watch_idle() {
  if (idle_watch_ || since_break_ == 0) return;
  idle_watch_ = true;
  std::weak_ptr<SerialEndpoint*> self = self_;
  EventQueue& ev = uart_.events();
  ev.at(std::max(ev.now(), last_char_ + kIdleBreak), [self] {
    auto p = self.lock();
    if (!p) return;
    SerialEndpoint& e = **p;
    e.idle_watch_ = false;
    if (e.since_break_ == 0) return;
    e.read_client();
    if (!e.in_.empty()) {
      // Characters came within the idle time: the burst goes on. The line takes them
      // now (nothing else may kick it), and the watch starts again once they are taken.
      e.rx_waiting_ = false;
      e.uart_.rx_kick();
      return;
    }
    if (e.uart_.events().now() < e.last_char_ + kIdleBreak) {
      e.watch_idle();
      return;
    }
    e.in_.push_back(Uart::kBreak);
    e.rx_waiting_ = false;
    e.uart_.rx_kick();
  });
}

bool SerialEndpoint::pump() {
  std::size_t in_before = in_.size(), out_before = out_.size();
  int client_before = client_fd_.load();
  // A client whose connection was reset (a killed tool) takes what it had not
  // yet got onto the line with it: its socket is not read to the end at the
  // line's pace. A client that closed normally has its bytes delivered first.
  if (client_before >= 0 && client_before != host_.pty_fd) {
    pollfd p{client_before, 0, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR))) drop_client();
  }
  read_client();  // also notices a client that has closed
  if (client_fd_.load() < 0) {
    accept_clients();
    read_client();
  } else {
    accept_clients();  // refuses a second one
  }
  if (!in_.empty()) {
    rx_waiting_ = false;
    uart_.rx_kick();
  }
  flush_out();
  arm();
  return in_.size() != in_before || out_.size() != out_before || client_fd_.load() != client_before;
}

// Tells the I/O thread what to wait for: new clients always, input while the
// line waits for characters (otherwise the line reads the socket itself as it
// goes), output room while bytes wait for the client.
void SerialEndpoint::arm() {
  std::lock_guard<std::mutex> lock(mu_);
  bool want_out = !out_.empty();
  bool want_in = rx_waiting_;
  if (polling_ && (want_out != want_out_ || want_in != want_in_)) {
    char c = 0;
    [[maybe_unused]] auto n = ::write(wake_pipe_[1], &c, 1);
  }
  want_out_ = want_out;
  want_in_ = want_in;
  armed_ = true;
  cv_.notify_all();
}

// ---- I/O thread --------------------------------------------------------------------

void SerialEndpoint::io_loop(std::weak_ptr<SerialEndpoint*> self) {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stop_ || (armed_ && !paused_); });
    if (stop_) return;
    pollfd fds[3];
    nfds_t n = 0;
    fds[n++] = {wake_pipe_[0], POLLIN, 0};
    if (host_.listen_fd >= 0) fds[n++] = {host_.listen_fd, POLLIN, 0};
    int client = client_fd_.load();
    short events = static_cast<short>((want_in_ ? POLLIN : 0) | (want_out_ ? POLLOUT : 0));
    if (client >= 0 && events) fds[n++] = {client, events, 0};
    polling_ = true;
    lock.unlock();
    ::poll(fds, n, -1);
    lock.lock();
    polling_ = false;
    cv_.notify_all();
    if (fds[0].revents) {
      char drain[64];
      while (::read(wake_pipe_[0], drain, sizeof drain) > 0) {
      }
    }
    bool ready = false;
    for (nfds_t i = 1; i < n; ++i) {
      short r = fds[i].revents;
      if (fds[i].fd == host_.pty_fd && (r & POLLHUP) && !(r & (POLLIN | POLLOUT))) {
        // A pty nobody has opened: look again a little later.
        lock.unlock();
        ::poll(nullptr, 0, 50);
        lock.lock();
        continue;
      }
      if (r) ready = true;
    }
    if (!ready || stop_) continue;
    armed_ = false;
    auto post = post_;
    lock.unlock();
    if (post) {
      post([self] {
        if (auto p = self.lock()) (*p)->pump();
      });
    }
    lock.lock();
  }
}

}  // namespace board
