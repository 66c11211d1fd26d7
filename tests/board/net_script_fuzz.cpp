// Fuzz target: `--net` files and the uplink messages the scripted network
// takes; a file is refused or loaded, a message answered or ignored, nothing
// is read past its end.
#include <cstdint>
#include <string>
#include <vector>

#include "board/net_msc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // First octet: how many of the last octets are uplink messages (cut into
  // pieces by their own first octet: bits 6-0 the length, bit 7 SAPI 3 instead
  // of SAPI 0); the rest is the file. Simulated time goes on a second a message.
  if (size < 1) return 0;
  const std::size_t tail = data[0] < size - 1 ? data[0] : size - 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1 - tail);
  board::NetScript s;
  if (!s.parse(text, nullptr) &&
      !s.parse("cell arfcn=20\nsubscriber imsi=001010000000001 ki=000102030405060708090a0b0c0d0e0f\n"
               "authenticate no\ncipher none\nmt-call at=3\nmt-sms at=9 text=hi\nclear after=2\n",
               nullptr))
    return 0;
  board::NetMsc msc(s);
  const std::uint8_t* p = data + size - tail;
  std::size_t left = tail;
  double now = 0;
  while (left > 0) {
    const std::size_t want = p[0] & 0x7F;
    const std::size_t n = want < left - 1 ? want : left - 1;
    const std::uint8_t sapi = (p[0] & 0x80) != 0 ? 3 : 0;
    msc.receive_on(sapi, std::vector<std::uint8_t>(p + 1, p + 1 + n), s.cells.front());
    msc.tick(now += 1.0, s.cells.front());
    msc.take_pages();
    msc.take_assignment();
    msc.take_sapi3();
    p += 1 + n;
    left -= 1 + n;
  }
  return 0;
}
