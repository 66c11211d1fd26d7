// Host end of a board UART: a TCP listener on 127.0.0.1 or a pseudo-terminal,
// so a PC tool (a terminal, the trace reader) connects as to a real phone.
//
// An I/O thread accepts the client and queues what it sends; pump() moves the
// queued bytes into the UART at the board's next idle point, where they are
// received one per character time. Bytes the UART sends are written to the
// client as they leave the line (dropped while nobody is connected).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/uart.h"

namespace board {

class SerialEndpoint {
 public:
  // endpoint: "tcp:PORT" (127.0.0.1, PORT 0 picks a free one) or "pty".
  // Returns nullptr and fills `error` when the endpoint cannot be opened.
  static std::unique_ptr<SerialEndpoint> open(const std::string& endpoint, Uart& uart, std::string* error);
  ~SerialEndpoint();
  SerialEndpoint(const SerialEndpoint&) = delete;
  SerialEndpoint& operator=(const SerialEndpoint&) = delete;

  // Where a client connects: "127.0.0.1:PORT" or the pty's slave path.
  const std::string& where() const { return where_; }
  std::uint16_t port() const { return port_; }
  // Moves bytes received from the client into the UART; true when there were any.
  bool pump();
  // Instead of waiting for pump(), hand each batch of received bytes to `post`
  // (from the I/O thread); it runs the given action at the board's next idle
  // point (board::Cpu::post).
  void set_poster(std::function<void(std::function<void()>)> post);
  // Blocks (wall clock) until input is queued or `ms` elapse; for real-time pacing.
  bool wait_input(int ms);
  bool connected() const { return client_fd_.load() >= 0; }

 private:
  SerialEndpoint(Uart& uart) : uart_(uart) {}
  void io_loop();

  Uart& uart_;
  std::string where_;
  std::uint16_t port_ = 0;
  int listen_fd_ = -1;
  int pty_fd_ = -1;
  int wake_pipe_[2] = {-1, -1};
  std::atomic<int> client_fd_{-1};
  // The UART's listener holds this and writes there; -1 once the endpoint is gone.
  std::shared_ptr<std::atomic<int>> out_fd_ = std::make_shared<std::atomic<int>>(-1);
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::vector<std::uint8_t> in_;
  std::function<void(std::function<void()>)> post_;
  std::thread thread_;
};

}  // namespace board
