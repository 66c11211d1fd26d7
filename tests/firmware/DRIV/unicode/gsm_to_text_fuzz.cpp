// Fuzz target: unpacked and packed GSM (with escapes) to UCS-2, 8-bit text and GSM bytes.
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
  const u16 v_Max = data[0];
  const u8 v_SeptetFlag = data[1] & 1;
  const u16 n = static_cast<u16>(size - 2 > 4096 ? 4096 : size - 2);
  std::vector<u8> in(data + 2, data + 2 + n);
  // A septet count may claim no more septets than the bytes hold.
  const u16 v_Length = v_SeptetFlag ? static_cast<u16>((n * 8u) / 7u) : n;
  // A maximum of 0 means the source length for the GSM readers.
  const std::size_t v_Room = (v_Max == 0 ? n : v_Max) + 1u;
  std::vector<UCS2> ucs(v_Room);
  std::vector<u8> bytes(v_Room);
  UI_GsmToUnicode(ucs.data(), in.data(), v_Max, n);
  UI_GsmToAscii(bytes.data(), in.data(), v_Max, n);
  UI_PackedGsmToUnicode(ucs.data(), in.data(), v_Max, v_Length, v_SeptetFlag);
  UI_PackedGsmToAscii(bytes.data(), in.data(), v_Max, v_Length, v_SeptetFlag);
  UI_PackedGsmToGsm(bytes.data(), in.data(), v_Max, v_Length, v_SeptetFlag);
  std::vector<u8> out(v_Max);
  UI_GsmToPackedGsm(out.data(), in.data(), v_Max, n, v_SeptetFlag);
  std::vector<UCS2> digits(2u * n + 1u);
  UI_BcdToUcs(digits.data(), in.data(), static_cast<u16>(2 * n));
  return 0;
}
