// Fuzz target: UCS-2 to UTF-8 with an output bound.
#include <cstdint>
#include <vector>

#include "Unicode.h"
#include "error_probe.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitKernelPoolsForTest();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  // Big-endian, reduced to 0 to 4095: 0x12, 0x34 gives 4660 % 4096 = 564.
  const u16 v_Max = static_cast<u16>((data[0] << 8) | data[1]) % 4096;
  // The cap keeps the count within u16 for the casts below.
  const std::size_t v_Units = (size - 2) / 2 > 0x7FFF ? 0x7FFF : (size - 2) / 2;
  std::vector<UCS2> in(v_Units + 1);
  for (std::size_t i = 0; i < v_Units; ++i) {
    in[i] = static_cast<UCS2>((data[2 + 2 * i] << 8) | data[3 + 2 * i]);
  }
  std::vector<u8> out(v_Max);
  UCS2toUTF8byLen(in.data(), static_cast<u16>(v_Units), out.data(), v_Max);
  UCS2toUTF8byLen(in.data(), static_cast<u16>(v_Units), nullptr, v_Max);
  // A UCS-2 unit takes at most three UTF-8 bytes (0xFFFF becomes EF BF BF); one byte is spare.
  std::vector<u8> full(3 * v_Units + 1);
  UCS2toUTF8(in.data(), static_cast<u16>(v_Units), full.data());
  return 0;
}
