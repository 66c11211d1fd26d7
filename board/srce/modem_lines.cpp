/*
 * Offers the modem control lines of uart0 to one TCP client on the loopback interface, as text
 * lines. An I/O thread accepts the client, reads and splits its input, and hands each line to the
 * board through post_, where command() runs and answers. send() and the I/O thread share
 * client_fd_ under fd_mu_. queued_ limits the lines waiting for the board, a pipe wakes the thread
 * from poll, and alive_ turns callbacks that outlive the object into no-ops.
 */
#include "board/modem_lines.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "board/host_file.h"
#include "board/sysdev.h"

namespace board {

std::unique_ptr<ModemLines> ModemLines::open(const std::string& endpoint, SystemDevices& devices,
                                             std::function<void(std::function<void()>)> post, std::string* error) {
  if (endpoint.rfind("tcp:", 0) != 0) {
    *error = "the modem lines need tcp:PORT";
    return nullptr;
  }
  char* end = nullptr;
  long port = std::strtol(endpoint.c_str() + 4, &end, 10);
  // strtol stops at the first character that is no digit, so "tcp:70x" leaves end on the x and is
  // refused.
  if (!end || *end || port < 0 || port > 65535) {
    *error = "bad port in " + endpoint;
    return nullptr;
  }
  std::unique_ptr<ModemLines> m(new ModemLines(devices));
  m->post_ = std::move(post);
  m->listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(m->listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::bind(m->listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m->listen_fd_, 1) != 0) {
    *error = "cannot listen on 127.0.0.1:" + std::to_string(port);
    return nullptr;
  }
  socklen_t len = sizeof a;
  ::getsockname(m->listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
  // With port 0 the system picks a free port; port_ then holds the real one.
  m->port_ = ntohs(a.sin_port);
  // Non-blocking on both ends: draining stops when the pipe is empty, and a wake-up write cannot
  // stall its caller.
  if (::pipe2(m->wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    *error = "cannot make a pipe";
    return nullptr;
  }
  // Every change of DCD or RI goes to the client.
  std::weak_ptr<bool> alive = m->alive_;
  ModemLines* self = m.get();
  // The listener stays registered after this object is gone; the weak pointer lets it notice that
  // before it touches self.
  devices.uart0.add_modem_listener([alive, self](std::uint8_t) {
    if (alive.expired()) return;
    static bool last_dcd = false, last_ri = false;
    bool dcd = self->devices_.uart0.dcd(), ri = self->devices_.uart0.ri();
    if (dcd != last_dcd) self->send(std::string("DCD ") + (dcd ? "1" : "0") + "\n");
    if (ri != last_ri) self->send(std::string("RI ") + (ri ? "1" : "0") + "\n");
    last_dcd = dcd;
    last_ri = ri;
  });
  // Started last, because the thread uses the sockets, the pipe and post_ at once.
  m->thread_ = std::thread([self] { self->io_loop(); });
  return m;
}

ModemLines::~ModemLines() {
  // The order matters: callbacks are disabled first, stop_ is set before the wake-up so that the
  // thread sees it on leaving poll, and the descriptors are closed only after the join because the
  // thread polls them.
  alive_.reset();
  stop_ = true;
  if (wake_pipe_[1] >= 0) (void)!::write(wake_pipe_[1], "x", 1);
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> l(fd_mu_);
  for (int fd : {listen_fd_, client_fd_, wake_pipe_[0], wake_pipe_[1]})
    if (fd >= 0) ::close(fd);
}

std::string ModemLines::state() const {
  const Uart& u = devices_.uart0;
  auto b = [](bool v) { return v ? "1" : "0"; };
  return std::string("DTR ") + b(devices_.dtr()) + " DCD " + b(u.dcd()) + " RI " + b(u.ri()) + " RTS " + b(u.rts()) +
         " CTS 1\n";
}

// Keeps an unfinished line between calls: "DT" and then "R 1\r\n" yield one line, "DTR 1". Empty
// lines yield nothing.
void ModemLineSplitter::feed(const char* data, std::size_t n, std::vector<std::string>* lines) {
  for (std::size_t i = 0; i < n; ++i) {
    const char c = data[i];
    if (c == '\n') {
      if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
      if (!skipping_ && !pending_.empty()) lines->push_back(pending_);
      pending_.clear();
      skipping_ = false;
      continue;
    }
    if (skipping_) continue;
    // One byte more than a line holds, for a '\r' before the newline.
    if (pending_.size() > kMaxLine || (pending_.size() == kMaxLine && c != '\r')) {
      // Reported once, as soon as the limit is passed; the rest of that line is discarded up to
      // its newline.
      lines->push_back(kTooLong);
      pending_.clear();
      skipping_ = true;
      continue;
    }
    pending_ += c;
  }
}

std::string ModemLines::error_answer(const std::string& line) {
  if (line == ModemLineSplitter::kTooLong) return "ERROR line too long\n";
  return "ERROR " + printable(line, ModemLineSplitter::kMaxLine + 1) + "\n";
}

// Returns the text to send back. Setting DTR succeeds silently, with an empty answer.
std::string ModemLines::command(const std::string& line) {
  if (line == "DTR 1" || line == "DTR 0") {
    devices_.set_dtr(line == "DTR 1");
    return "";
  }
  if (line == "?") return state();
  return error_answer(line);
}

void ModemLines::send(const std::string& text) {
  std::lock_guard<std::mutex> l(fd_mu_);
  // The lock keeps the I/O thread from closing the descriptor during the send. MSG_DONTWAIT means
  // that a client which does not read loses text instead of holding up the board.
  if (client_fd_ >= 0) (void)::send(client_fd_, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void ModemLines::io_loop() {
  ModemLineSplitter pending;
  std::vector<std::string> lines;
  std::weak_ptr<bool> alive = alive_;
  while (!stop_) {
    int client;
    {
      std::lock_guard<std::mutex> l(fd_mu_);
      // Only this thread changes client_fd_ while it runs, so the copy stays valid during the
      // poll.
      client = client_fd_;
    }
    // While the board has kMaxQueued lines to run, the client waits in its socket.
    const bool take = client >= 0 && queued_.load() < kMaxQueued;
    pollfd p[3] = {{listen_fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}, {client, POLLIN, 0}};
    if (::poll(p, take ? 3 : 2, -1) < 0) continue;
    if (stop_) break;
    if (p[1].revents & POLLIN) {
      char drain[64];
      // Emptied completely, or the next poll would return at once.
      while (::read(wake_pipe_[0], drain, sizeof drain) > 0) {
      }
    }
    if (p[0].revents & POLLIN) {
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        std::lock_guard<std::mutex> l(fd_mu_);
        if (client_fd_ >= 0) {
          ::close(fd);  // one client at a time
        } else {
          client_fd_ = fd;
          // Half a line left by the previous client must not join the new client's first line.
          pending.clear();
          // The line states are read where the board runs its work, not on this thread.
          post_([this, alive] {
            if (!alive.expired()) send(state());
          });
        }
      }
    }
    if (take && (p[2].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buf[256];
      ssize_t n = ::recv(client, buf, sizeof buf, 0);
      if (n <= 0) {
        std::lock_guard<std::mutex> l(fd_mu_);
        ::close(client_fd_);
        client_fd_ = -1;
        continue;
      }
      lines.clear();
      pending.feed(buf, static_cast<std::size_t>(n), &lines);
      for (const std::string& line : lines) {
        // Counted before posting, so the callback cannot subtract first. One read may carry
        // several lines and push the count past kMaxQueued; on the way down it passes that value
        // again, and the pipe write then makes poll include the client.
        ++queued_;
        post_([this, alive, line] {
          if (alive.expired()) return;
          std::string answer = command(line);
          if (!answer.empty()) send(answer);
          // A line less waits: the I/O thread may read the client again.
          if (queued_.fetch_sub(1) == kMaxQueued) (void)!::write(wake_pipe_[1], "x", 1);
        });
      }
    }
  }
}

}  // namespace board
