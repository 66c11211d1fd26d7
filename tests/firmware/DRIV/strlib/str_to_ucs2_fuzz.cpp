// Fuzz target: the string library's reading side (every set and transfer encoding to UCS-2 with length).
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
  const u8 a_Sets[4] = {STR_SET_UCS2, STR_SET_UTF8, STR_SET_ISO88591, STR_SET_1};
  const u8 a_Encodings[9] = {0, 2, 4, 6, 16, 18, 20, 22, 1};
  const u8 v_Set = a_Sets[data[0] % 4];
  const u8 v_Encoding = a_Encodings[data[1] % 9];
  const u16 v_Max = data[2];
  const u16 n = static_cast<u16>(size - 3 > 4096 ? 4096 : size - 3);
  std::vector<u8> in(data + 3, data + 3 + n);
  std::vector<u8> out(v_Max);
  strC6_CnvToUcs2WithLen(in.data(), n, v_Set, v_Encoding, v_Max, out.data());
  str59_LenStringConverted(in.data(), n, v_Set, v_Encoding & 1, STR_SET_UCS2_WITH_LEN, 0, v_Max);
  u16 v_Used = 0;
  for (u16 i = 0; i < n;) {
    const u16 v_Len = str63_EncCharLenFromUtf8QuoPrint(in.data() + i, static_cast<u16>(n - i));
    v_Used = v_Len == 0 ? 1 : v_Len;
    i = static_cast<u16>(i + v_Used);
  }
  return 0;
}
