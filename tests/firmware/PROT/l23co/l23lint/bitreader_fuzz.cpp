// Fuzz target: the CSN.1 bit reader over outside octets. The first octets
// choose field widths; the rest is the message, copied into a buffer of its
// exact size so that any read past it is caught. Every value must fit its
// width and match a bit-by-bit reading (the padding standing in past the end),
// and the overrun flag must be set exactly when a read passed the end.
#include <cstdint>
#include <cstring>
#include <memory>

#include "l23lint.h"

namespace {

std::uint32_t reference_bit(const std::uint8_t* p, std::uint32_t bits, std::uint32_t q) {
  if (q < bits) return (p[q >> 3] >> (7 - (q & 7))) & 1u;
  return (LINT_SPARE_PADDING >> (7 - (q & 7))) & 1u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t n_widths = (data[0] & 0x0F) + 1;
  if (size < 1 + n_widths) return 0;
  const std::uint8_t* widths = data + 1;
  const std::size_t len = size - 1 - n_widths;
  auto msg = std::make_unique<std::uint8_t[]>(len ? len : 1);
  if (len) std::memcpy(msg.get(), data + 1 + n_widths, len);
  // The declared length may cut the last octet short.
  const std::uint32_t bits = len ? static_cast<std::uint32_t>(len * 8 - (data[0] >> 5)) : 0;

  std::uint32_t cursor = (data[0] & 0x10) ? 3 : 0;
  bool overrun = false;
  bool passed = false;
  for (int round = 0; round < 64 && cursor < bits + 64; ++round) {
    const std::uint32_t n = (widths[round % n_widths] & 0x1F) + 1;  // 1 to 32
    const std::uint32_t at = cursor;
    std::uint32_t v;
    if (widths[round % n_widths] & 0x80) {
      v = lint03_02InterperateLHvalue(msg.get(), &cursor, bits, &overrun) ? 1 : 0;
      const std::uint32_t pad = (LINT_SPARE_PADDING >> (7 - (at & 7))) & 1u;
      if (v != (reference_bit(msg.get(), bits, at) != pad ? 1u : 0u) || cursor != at + 1) __builtin_trap();
      passed = passed || at >= bits;
    } else {
      v = lint03_01Get1to32Bits(msg.get(), &cursor, n, bits, &overrun);
      std::uint32_t ref = 0;
      for (std::uint32_t i = 0; i < n; ++i) ref = (ref << 1) | reference_bit(msg.get(), bits, at + i);
      if (v != ref || cursor != at + n) __builtin_trap();
      passed = passed || at + n > bits;
    }
    if (overrun != passed) __builtin_trap();
  }
  return 0;
}
