// The host end of a byte stream a PC program connects to: a TCP listener on 127.0.0.1 (PORT 0
// picks a free one) or a pseudo-terminal in raw mode, both non-blocking. Shared by the serial
// line endpoints and the network's interworking endpoint.
#pragma once

#include <cstdint>
#include <string>

namespace board {

struct HostStream {
  int listen_fd = -1;  // the TCP listener (tcp:PORT)
  int pty_fd = -1;     // the pty's master (pty)
  std::uint16_t port = 0;
  std::string where;  // "127.0.0.1:PORT" or the pty's slave path
};

// Opens "tcp:PORT" or "pty"; a TCP listener's sockets get `socket_buffer` octets each way.
// False with `error` set when it cannot be opened (the descriptors opened so far are in `out`).
bool open_host_stream(const std::string& endpoint, int socket_buffer, HostStream* out, std::string* error);
void set_nonblocking(int fd);

}  // namespace board
