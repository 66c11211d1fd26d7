// Fuzz target: the SIM access process's answer to an ENVELOPE as the toolkit reads it, in a
// buffer of exactly its size: the response data lies within the answer and is at most 255
// octets (the largest the card can give).
#include <cstdint>
#include <vector>

#include "stki.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFF) return 0;
  std::vector<u8> body(data, data + size);
  u8 sw1 = 0;
  const u8* d = nullptr;
  u16 n = 0xFFFF;
  stk30_20EnvelopeAnswer(body.empty() ? nullptr : body.data(), static_cast<u16>(size), &sw1, &d, &n);
  if (size >= 2 && sw1 != body[1]) __builtin_trap();
  if (n > 255) __builtin_trap();
  if (n != 0 && (d < body.data() || d + n > body.data() + size)) __builtin_trap();
  return 0;
}
