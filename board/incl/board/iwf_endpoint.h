// The remote party of the scripted network's data calls on the host (`handset --iwf`): a TCP
// listener on 127.0.0.1 or a pty, whose client is the modem, server or fax machine behind the
// network's interworking function. The network pumps it before each downlink block of a call:
// it accepts a client (one at a time; a second is closed), offers the call's service what the
// client sent (the service takes what its framing allows; the rest waits here, at most kInCapacity
// octets, then in the socket, whose flow control holds the client back) and writes what the
// handset sent. Octets for a client that does not read wait up to kOutCapacity, then are dropped
// and counted, as on a line nobody reads. Everything runs on the board's thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "board/host_stream.h"
#include "board/net_iwf.h"

namespace board {

class IwfEndpoint {
 public:
  static constexpr std::size_t kInCapacity = 4096, kOutCapacity = 65536;
  static constexpr int kSocketBuffer = 64 * 1024;
  // "tcp:PORT" or "pty"; nullptr with `error` when it cannot be opened.
  static std::unique_ptr<IwfEndpoint> open(const std::string& endpoint, std::string* error);
  ~IwfEndpoint();
  IwfEndpoint(const IwfEndpoint&) = delete;
  IwfEndpoint& operator=(const IwfEndpoint&) = delete;

  const std::string& where() const { return host_.where; }
  std::uint16_t port() const { return host_.port; }
  bool connected() const { return client_fd_ >= 0; }
  // Before a downlink block: accept, read, offer to the service, write.
  void pump(IwfService& service);
  // Octets the handset sent (the service's to_remote).
  void to_remote(const std::uint8_t* data, std::size_t len);
  std::uint64_t dropped_out() const { return dropped_out_; }
  std::uint64_t refused() const { return refused_; }

 private:
  IwfEndpoint() = default;
  void accept_client();
  void drop_client();
  void flush();
  HostStream host_;  // the listener or the pty
  int client_fd_ = -1;
  std::vector<std::uint8_t> in_;
  std::deque<std::uint8_t> out_;
  std::uint64_t dropped_out_ = 0, refused_ = 0;
};

}  // namespace board
