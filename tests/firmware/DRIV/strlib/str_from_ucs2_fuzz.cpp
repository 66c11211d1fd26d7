// Fuzz target: the string library's writing side (UCS-2 with length to every set and encoding).
#include <cstdint>
#include <vector>

#include "error_probe.h"
#include "strlib.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitKernelPoolsForTest();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) {
    return 0;
  }
  const u8 a_Sets[4] = {STR_SET_UCS2, STR_SET_UTF8, STR_SET_ISO88591, STR_SET_11};
  const u8 a_Encodings[9] = {0, 2, 4, 6, 16, 18, 20, 22, 1};
  const u8 v_Set = a_Sets[data[0] % 4];
  const u8 v_Encoding = a_Encodings[data[1] % 9];
  const u16 v_Max = data[2];
  // A well-formed UCS-2 string with length built from the rest.
  const u16 v_Bytes = static_cast<u16>((size - 3 > 4096 ? 4096 : size - 3) & ~1u);
  std::vector<u8> in(2u + v_Bytes);
  str07_AddLenToUcs2WithLen(in.data(), v_Bytes);
  for (u16 i = 0; i < v_Bytes; ++i) {
    in[2 + i] = data[3 + i];
  }
  std::vector<u8> out(v_Max);
  u16 n = 0;
  strC7_CnvFromUcs2WithLen(in.data(), v_Set, v_Encoding, v_Max, out.data(), &n);
  u8 v_OptSet = 0;
  u8 v_OptEnc = 0;
  str57_SearchOptimumCharsetEncoding(in.data(), &v_OptSet, &v_OptEnc);
  return 0;
}
