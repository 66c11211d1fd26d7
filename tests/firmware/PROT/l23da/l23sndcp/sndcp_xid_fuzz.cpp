// Fuzz target: SNDCP XID blocks from the network into the answer and the confirmation check
// (3GPP TS 44.065 6.8). The block lies in a buffer of its own size, so AddressSanitizer sees any
// read past it; the answer must stay within its room and read back as an acceptable
// confirmation (every entity rejected, Version 0).
#include <cstdint>
#include <vector>

#include "sndcp_xid.h"

namespace {
void Require(bool vp_Ok) {
  if (!vp_Ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 254) return 0;
  std::vector<std::uint8_t> block(data, data + size);
  const u8 n = static_cast<u8>(size);
  (void)sn5_37CheckXidCnf(block.data(), n);
  for (u8 room : {u8{6}, u8{254}}) {
    std::vector<std::uint8_t> out(room);
    const u8 a = sn5_14ProcessXidInd(block.data(), n, out.data(), room);
    if (a == 255) continue;
    Require(a <= room);
    out.resize(a);
    Require(sn5_37CheckXidCnf(out.data(), a));
  }
  return 0;
}
