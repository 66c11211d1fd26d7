// Side channel of UART0's host endpoint: the modem lines as text over TCP
// (127.0.0.1), for a test or a PC tool. A pseudo-terminal has no modem lines
// of its own on this host, so the lines always travel here.
//
// Protocol, one line each way per command or change:
//   client -> board  "DTR 1" / "DTR 0"   assert / drop DTR (the firmware sees the change on external interrupt 1)
//                    "?"                 ask for every line
//   board -> client  "DTR d DCD c RI r RTS t CTS s"  (answer to "?", and once on connection)
//                    "DCD c" / "RI r"    each change the handset makes
// Every board action runs on the board's thread (posted through Cpu::post).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace board {

class SystemDevices;

class ModemLines {
 public:
  // "tcp:PORT" (PORT 0 picks a free one). nullptr and `error` when it cannot listen.
  static std::unique_ptr<ModemLines> open(const std::string& endpoint, SystemDevices& devices,
                                          std::function<void(std::function<void()>)> post, std::string* error);
  ~ModemLines();
  ModemLines(const ModemLines&) = delete;
  ModemLines& operator=(const ModemLines&) = delete;
  std::uint16_t port() const { return port_; }
  // Board side: the state line ("DTR d DCD c RI r RTS t CTS s").
  std::string state() const;
  // Board side: runs one command line; answers what goes back to the client ("" for none).
  std::string command(const std::string& line);

 private:
  ModemLines(SystemDevices& devices) : devices_(devices) {}
  void io_loop();
  void send(const std::string& text);  // to the client, from any thread

  SystemDevices& devices_;
  std::function<void(std::function<void()>)> post_;
  std::uint16_t port_ = 0;
  int listen_fd_ = -1;
  int wake_pipe_[2] = {-1, -1};
  std::mutex fd_mu_;
  int client_fd_ = -1;
  std::atomic<bool> stop_{false};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::thread thread_;
};

}  // namespace board
