// sl3tool: watch the handset's test-tool object on UART0 and send it messages.
//
//   sl3tool PORT [--start normal|tat|customer|BYTE] [--delay MS] [--send RX:OP[:HEX]]...
//           [--lines LPORT --dtr on|off]
//
// Connects to `handset --uart0 tcp:PORT` (run it with --realtime), answers the
// start-mode handshake (default: normal), waits MS milliseconds (default 5000)
// for the handset to open its link, sends the given kernel messages (from the
// PC's process 87) in test-tool frames, then prints every frame the handset
// sends until the connection closes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "sl3link/sl3link.h"

namespace {

int connect_to(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool parse_send(const char* text, sl3link::Message* m) {
  unsigned rx = 0, op = 0;
  char hex[2048] = {};
  int n = std::sscanf(text, "%u:%x:%2047s", &rx, &op, hex);
  if (n < 2 || rx > 255 || op > 0xFFFF) return false;
  m->transmitter = 87;  // the PC's data process
  m->receiver = static_cast<std::uint16_t>(rx);
  m->operation = static_cast<std::uint16_t>(op);
  for (std::size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
    char b[3] = {hex[i], hex[i + 1], 0};
    m->body.push_back(static_cast<std::uint8_t>(std::strtoul(b, nullptr, 16)));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help")) {
    std::fprintf(stderr,
                 "usage: sl3tool PORT [--start normal|tat|customer|BYTE] [--delay MS] [--send RX:OP[:HEX]]... "
                 "[--lines LPORT --dtr on|off]\n");
    return argc < 2 ? 2 : 0;
  }
  int port = std::atoi(argv[1]), lines_port = 0;
  int start = -1, delay_ms = 5000;
  const char* dtr = nullptr;
  std::vector<sl3link::Message> sends;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--start" && v) {
      std::string s = v;
      start = s == "normal"     ? -1
              : s == "tat"      ? 'O'
              : s == "customer" ? 0xB0
                                : static_cast<int>(std::strtol(v, nullptr, 0));
      ++i;
    } else if (a == "--send" && v) {
      sl3link::Message m;
      if (!parse_send(v, &m)) {
        std::fprintf(stderr, "sl3tool: --send RX:OP[:HEX], e.g. 60:3C07:113C01\n");
        return 2;
      }
      sends.push_back(m);
      ++i;
    } else if (a == "--delay" && v) {
      delay_ms = std::atoi(v);
      ++i;
    } else if (a == "--lines" && v) {
      lines_port = std::atoi(v);
      ++i;
    } else if (a == "--dtr" && v) {
      dtr = v;
      ++i;
    } else {
      std::fprintf(stderr, "sl3tool: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  int fd = connect_to(port);
  if (fd < 0) {
    std::fprintf(stderr, "sl3tool: cannot connect to 127.0.0.1:%d\n", port);
    return 1;
  }
  // The handshake: the handset sends 'I'; the answer chooses the start.
  std::uint8_t c = 0;
  while (::recv(fd, &c, 1, 0) == 1 && c != 'I') {
  }
  if (start >= 0) {
    std::uint8_t b = static_cast<std::uint8_t>(start);
    (void)!::send(fd, &b, 1, 0);
  }
  if (lines_port && dtr) {
    int lf = connect_to(lines_port);
    if (lf >= 0) {
      std::string cmd = std::string("DTR ") + (!std::strcmp(dtr, "on") ? "1" : "0") + "\n";
      (void)!::send(lf, cmd.data(), cmd.size(), 0);
      ::close(lf);
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
  for (const auto& m : sends) {
    sl3link::Bytes f = sl3link::encode_frame(sl3link::kTestToolType, sl3link::encode_message(m));
    (void)!::send(fd, f.data(), f.size(), 0);
    std::printf("sent %s\n", sl3link::describe(m).c_str());
  }
  std::fflush(stdout);
  sl3link::Parser parser;
  std::uint8_t buf[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    parser.feed(buf, static_cast<std::size_t>(n));
    while (auto f = parser.next()) {
      auto m = f->type == sl3link::kTestToolType ? sl3link::decode_message(f->payload) : std::nullopt;
      if (m)
        std::printf("test tool: %s\n", sl3link::describe(*m).c_str());
      else
        std::printf("frame type 0x%02X, %zu bytes\n", f->type, f->payload.size());
      std::fflush(stdout);
    }
  }
  ::close(fd);
  return 0;
}
