// Fuzz target: SIM alpha identifiers (0x80, 0x81, 0x82 and any other coding
// octet) of any length through the supervisor library's record conversions.
// No restart, no read past the record or write past an output: every buffer
// is an exact-size copy.
#include <cstdint>
#include <vector>

#include "error_probe.h"
#include "upvi.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const u16 v_Out = static_cast<u16>(data[0] + 1);
  const u16 n = static_cast<u16>(size - 1 > 512 ? 512 : size - 1);
  const std::vector<u8> rec(data + 1, data + 1 + n);
  std::vector<u8> out(v_Out), appi(v_Out), back(v_Out), gui(2u * 255 + 2);
  const u16 chars = upv5_2AllUcs2RecStrToUcs2RecStrType80(out.data(), rec.data(), v_Out, n);
  if (chars * 2u + 1u > v_Out && out[0] == 0x80) __builtin_trap();
  (void)upv5_5GetLengthUcs2RecStrInChar(rec.data(), n);
  upv5_3Ucs2RecStrToUcs2AppiStr(appi.data(), rec.data() + 1, v_Out, static_cast<u16>(n - 1), rec[0]);
  upv5_4AppiToUcs2WithoutTypeByte(back.data(), appi.data(), v_Out, v_Out);
  upv5_6Ucs2AppiStrToUcs2RecStrType80WithLength(back.data(), appi.data(), v_Out, v_Out);
  if (v_Out >= 2 && v_Out >= 2u * appi[1] + 2u) upv5_7AppiToUcs2Type80ForGUI(gui.data(), appi.data());
  upv5_0Type81ToType80(out.data(), rec.data(), v_Out, n);
  upv5_1Type82ToType80(out.data(), rec.data(), v_Out, n);
  std::vector<u8> text(v_Out);
  (void)upv0_8DecodGsmFormat(rec.data(), n, text.data(), v_Out);
  for (u16 i = 0; i < n && i < 64; ++i) {
    (void)upv5_13GetPCCAlphabeticalWeight(static_cast<u16>((rec[i] << 8) | rec[(i + 1) % n]));
    (void)upv5_12IsUCS2CharInRange(static_cast<u16>((rec[i] << 8) | rec[(i + 1) % n]));
  }
  return 0;
}
