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
// A line is at most ModemLineSplitter::kMaxLine characters (a longer one is
// answered "ERROR line too long" and skipped to its end); at most kMaxQueued
// lines wait for the board, after which the client's socket is left unread
// (its flow control holds the client back), so a flood costs bounded memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace board {

class SystemDevices;

// Cuts what a client sends into command lines ('\n' ends one, a '\r' before
// it is dropped, empty lines are skipped), keeping at most kMaxLine bytes of
// an unfinished line: a longer line comes out once as kTooLong.
class ModemLineSplitter {
 public:
  static constexpr std::size_t kMaxLine = 64;
  static constexpr const char* kTooLong = "\x01too long";
  void feed(const char* data, std::size_t n, std::vector<std::string>* lines);
  void clear() {
    pending_.clear();
    skipping_ = false;
  }

 private:
  std::string pending_;
  bool skipping_ = false;  // inside a line that was too long
};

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
  // The answer to a line that is no command: "ERROR " and the line, its
  // unprintable bytes as \xNN.
  static std::string error_answer(const std::string& line);
  static constexpr int kMaxQueued = 32;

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
  std::atomic<int> queued_{0};  // lines posted to the board and not yet run
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::thread thread_;
};

}  // namespace board
