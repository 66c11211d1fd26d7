// Fuzz target: `--net` files and the uplink messages the scripted network
// takes; a file is refused or loaded, a message answered or ignored, nothing
// is read past its end.
#include <cstdint>
#include <string>
#include <vector>

#include "board/net_msc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // First octet: how many of the last octets are uplink messages (cut into
  // pieces by their own first octet as a length); the rest is the file.
  if (size < 1) return 0;
  const std::size_t tail = data[0] < size - 1 ? data[0] : size - 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1 - tail);
  board::NetScript s;
  if (!s.parse(text, nullptr) &&
      !s.parse("cell arfcn=20\nsubscriber imsi=001010000000001 ki=000102030405060708090a0b0c0d0e0f\n", nullptr))
    return 0;
  board::NetMsc msc(s);
  const std::uint8_t* p = data + size - tail;
  std::size_t left = tail;
  while (left > 0) {
    const std::size_t n = p[0] < left - 1 ? p[0] : left - 1;
    msc.receive(std::vector<std::uint8_t>(p + 1, p + 1 + n), s.cells.front());
    p += 1 + n;
    left -= 1 + n;
  }
  return 0;
}
