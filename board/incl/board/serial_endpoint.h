// Host end of a board UART: a TCP listener on 127.0.0.1 or a pseudo-terminal,
// so a PC tool (a terminal, the trace reader) connects as to a real phone.
//
// The endpoint is the far end of the serial line, and the line sets its pace:
//  - intake: the UART asks for the next character at each character time; the
//    endpoint then reads from the client, at most kInCapacity bytes ahead. What
//    the line cannot take stays in the socket, whose flow control holds the
//    sender back, so memory stays bounded whatever the client sends. A full
//    receive buffer in the UART is the UART's overrun, as on the handset;
//  - output: bytes leaving the UART go to the client; when the client does not
//    read and kOutCapacity bytes wait, further bytes are dropped and counted
//    (dropped_out()), as on a cable nobody reads: the transmitter never waits
//    for the PC, so a slow or silent client cannot stall the firmware. With no
//    client the bytes leave an unplugged line;
//  - one client at a time: a second one is told so and closed; a client whose
//    connection is reset takes what waits in its socket with it;
//  - framing: when the line has carried characters since its last break, a new
//    client and a silence of kIdleBreak put a break on the line, so the
//    firmware's reception starts afresh instead of taking a half frame left by
//    the previous client (or a stalled one) as the start of the next.
//
// Every socket operation runs on the board's thread (pump() and the UART's
// requests), so a descriptor is never used after it was closed. A small I/O
// thread only waits for the sockets to become ready and then asks the board to
// pump (set_poster); without a poster the owner pumps at its idle points.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "board/clock.h"
#include "board/host_stream.h"
#include "board/uart.h"

namespace board {

class SerialEndpoint {
 public:
  static constexpr std::size_t kInCapacity = 256;    // bytes read ahead of the line
  static constexpr std::size_t kOutCapacity = 4096;  // bytes waiting for the client
  static constexpr Cycles kIdleBreak = from_ms(50);  // silence that ends a burst
  static constexpr int kSocketBuffer = 64 * 1024;    // each way, per client socket

  // endpoint: "tcp:PORT" (127.0.0.1, PORT 0 picks a free one) or "pty".
  // Returns nullptr and fills `error` when the endpoint cannot be opened.
  static std::unique_ptr<SerialEndpoint> open(const std::string& endpoint, Uart& uart, std::string* error);
  ~SerialEndpoint();
  SerialEndpoint(const SerialEndpoint&) = delete;
  SerialEndpoint& operator=(const SerialEndpoint&) = delete;

  // Where a client connects: "127.0.0.1:PORT" or the pty's slave path.
  const std::string& where() const { return host_.where; }
  std::uint16_t port() const { return host_.port; }
  // Board side: accepts a waiting client (refusing a second one), reads what
  // the line can take next, sends what waits for the client. True when
  // anything moved.
  bool pump();
  // Asks `post` to run pump() at the board's next idle point (board::Cpu::post)
  // whenever a socket is ready (without it the owner calls pump() itself).
  void set_poster(std::function<void(std::function<void()>)> post);
  bool connected() const { return client_fd_.load() >= 0; }
  // Bytes read from the client and not yet on the line; bytes waiting for it.
  std::size_t buffered_in() const { return in_.size(); }
  std::size_t buffered_out() const { return out_.size(); }
  // Clients turned away because one was connected.
  std::uint64_t refused() const { return refused_; }
  // Bytes the connected client did not take in time (kOutCapacity waiting).
  std::uint64_t dropped_out() const { return dropped_out_; }

 private:
  explicit SerialEndpoint(Uart& uart) : uart_(uart) {}
  int next_char();  // the UART's receive source
  void send_byte(std::uint8_t b);
  void accept_clients();
  void read_client();
  void flush_out();
  void drop_client();
  void arm();
  void watch_idle();
  void io_loop(std::weak_ptr<SerialEndpoint*> self);

  Uart& uart_;
  HostStream host_;  // the listener or the pty, where a client connects
  int wake_pipe_[2] = {-1, -1};
  std::atomic<int> client_fd_{-1};

  // Board side.
  std::deque<int> in_;  // bytes and breaks (Uart::kBreak) for the line
  std::deque<std::uint8_t> out_;
  std::uint64_t since_break_ = 0;  // characters on the line since the last break
  Cycles last_char_ = 0;
  bool idle_watch_ = false;
  bool rx_waiting_ = false;  // the UART found nothing: kick it when bytes come
  std::uint64_t refused_ = 0;
  std::uint64_t dropped_out_ = 0;
  std::shared_ptr<SerialEndpoint*> self_ = std::make_shared<SerialEndpoint*>(this);

  // Shared with the I/O thread.
  std::mutex mu_;
  std::condition_variable cv_;
  bool armed_ = false;    // the board wants to hear when a socket is ready
  bool polling_ = false;  // the I/O thread is inside poll() on the descriptors
  bool paused_ = false;   // the board is closing a descriptor: no poll() meanwhile
  bool want_in_ = false;
  bool want_out_ = false;
  bool stop_ = false;
  std::function<void(std::function<void()>)> post_;
  std::thread thread_;
};

}  // namespace board
