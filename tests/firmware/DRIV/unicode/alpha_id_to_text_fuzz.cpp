// Fuzz target: SIM alpha identifiers (GSM, 0x80, 0x81, 0x82) to UCS-2, UTF-8 and 8-bit text.
#include <cstdint>
#include <vector>

#include "Unicode.h"
#include "error_probe.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitKernelPoolsForTest();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  const u16 v_Max = data[0];
  const u16 n = static_cast<u16>(size - 1 > 2048 ? 2048 : size - 1);
  // An exact-size copy, so that any read past the record is seen.
  std::vector<u8> rec(data + 1, data + 1 + n);
  // A maximum of 0 means the source length for the GSM readers.
  const std::size_t v_Room = (v_Max == 0 ? n : v_Max) + 1u;
  std::vector<UCS2> ucs(v_Room);
  std::vector<u8> bytes(v_Room);
  UI_ConvertAlphaIDToUnicode(ucs.data(), rec.data(), v_Max, n);
  UI_ConvertUCS2ToUnicode(ucs.data(), rec.data(), v_Max, n);
  UI_ConvertUCS2ToUnicodeDalcor(ucs.data(), rec.data(), v_Max, n);
  UI_ConvertAlphaIDToUTF8(bytes.data(), rec.data(), v_Max, n);
  UI_ConvertAlphaIDToAscii(bytes.data(), rec.data(), v_Max, n);
  return 0;
}
