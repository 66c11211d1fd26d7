// Fuzz target: the text a client sends on UART0's modem-line port
// (--uart0-lines), cut at the input's own boundaries as a socket may. Every line
// that comes out is at most 64 bytes (a '\r' aside) or the too-long mark, and
// every answer to one that is no command is printable text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/modem_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  board::ModemLineSplitter split;
  std::vector<std::string> lines;
  // The first byte sets the size of the pieces the bytes arrive in.
  const std::size_t piece = size ? data[0] % 64 + 1 : 1;
  for (std::size_t at = 1; at < size; at += piece)
    split.feed(reinterpret_cast<const char*>(data + at), std::min(piece, size - at), &lines);
  for (const std::string& l : lines) {
    if (l.empty() || l.size() > board::ModemLineSplitter::kMaxLine + 1) __builtin_trap();
    const std::string answer = board::ModemLines::error_answer(l);
    for (std::size_t i = 0; i + 1 < answer.size(); ++i)
      if (static_cast<unsigned char>(answer[i]) < 0x20 || static_cast<unsigned char>(answer[i]) >= 0x7F)
        __builtin_trap();
    if (answer.back() != '\n') __builtin_trap();
  }
  return 0;
}
