// Host endpoint of a serial port: a TCP listener on 127.0.0.1. One PC client at
// a time; what it sends enters the UART at the next idle point of the board
// (pump()), what the handset sends goes out to it as it leaves the UART.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace board {

class Uart;

class TcpSerialEndpoint {
 public:
  TcpSerialEndpoint(Uart& uart, std::uint16_t port);
  ~TcpSerialEndpoint();
  TcpSerialEndpoint(const TcpSerialEndpoint&) = delete;
  TcpSerialEndpoint& operator=(const TcpSerialEndpoint&) = delete;

  bool listening() const { return listen_fd_ >= 0; }
  std::uint16_t port() const { return port_; }
  // Waits (wall clock) up to `ms` for a client; true when one is connected.
  bool wait_for_client(int ms);
  bool connected() const { return client_fd_.load() >= 0; }
  // Moves received bytes into the UART.
  void pump();

 private:
  void run();
  Uart& uart_;
  std::uint16_t port_;
  int listen_fd_ = -1;
  std::atomic<int> client_fd_{-1};
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::deque<std::uint8_t> in_;
  std::thread thread_;
};

}  // namespace board
