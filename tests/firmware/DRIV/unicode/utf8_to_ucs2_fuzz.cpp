// Fuzz target: UTF-8 readers of the user-interface conversions.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Unicode.h"
#include "error_probe.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitKernelPoolsForTest();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const u16 n = static_cast<u16>(size > 0xFFFF ? 0xFFFF : size);
  std::vector<u8> in(data, data + n);
  // Well-formed UTF-8 never yields more UCS-2 units than it has bytes, so n units and a spare one
  // are enough.
  std::vector<UCS2> out(n + 1u);
  UTF8toUCS2(in.data(), n, out.data());
  // A bound from 0 to n: with n = 9, a first byte of 25 gives 5. Empty input has no first byte to
  // read, hence the 0.
  const u16 v_Max = n == 0 ? 0 : static_cast<u16>(data[0] % (n + 1u));
  std::vector<UCS2> bounded(v_Max + 1u);
  UTF8toUCS2byLen(in.data(), n, bounded.data(), v_Max);
  // Terminated copies for the functions that stop at a NUL.
  std::vector<u8> text(in);
  text.push_back(0);
  UCS2 c;
  // Starts at each offset, so also in the middle of a sequence.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    UTF8toUCS2_char(&c, text.data() + i);
  }
  GetNbUTF8Char(text.data(), n);
  GetNbUTF8Byte(text.data(), n);
  u16 v_Len = 0;
  const u8* p = text.data();
  while (*p != 0) {
    const u8* p_Next = FindNextUTF8Combined(p, &v_Len);
    // Without progress the walk would never end.
    if (p_Next == p) {
      break;
    }
    p = p_Next;
  }
  std::vector<u8> alpha(n + 1u);
  UI_ConvertUTF8ToAlphaID(alpha.data(), text.data(), n, n);
  return 0;
}
