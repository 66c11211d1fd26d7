// Fuzz target: UCS-2 and 8-bit text to SIM alpha identifiers, GSM bytes and
// counts, each coding mode, with the output bound taken from the input.
#include <cstdint>
#include <vector>

#include "Unicode.h"
#include "error_probe.h"

// The fuzzer engine calls this once, before the first input, so the pools are set up per process
// and not per input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitKernelPoolsForTest();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  // A bound of 0 to 255, which is also the exact size of out below, so a write past the bound
  // leaves the heap block.
  const u16 v_Max = data[0];
  const u8 a_Modes[5] = {UI_UCS2_MODE_80, UI_UCS2_MODE_81, UI_UCS2_MODE_82, UI_UCS2_MODE_AUTO, UI_UCS2_MODE_BARE};
  const u8 v_Mode = a_Modes[data[1] % 5];
  // Two control bytes come first; an odd last byte is dropped: size 7 gives 2 units.
  const std::size_t v_Units = (size - 2) / 2 > 1024 ? 1024 : (size - 2) / 2;
  // The extra unit stays 0 and ends the text, even when there are no units.
  std::vector<UCS2> in(v_Units + 1);
  for (std::size_t i = 0; i < v_Units; ++i) {
    in[i] = static_cast<UCS2>((data[2 + 2 * i] << 8) | data[3 + 2 * i]);
  }
  std::vector<u8> out(v_Max);
  UI_ConvertUnicodeToUCS2(out.data(), in.data(), v_Max, 0, v_Mode);
  UI_ConvertUnicodeToUCS2Dalcor(out.data(), in.data(), v_Max, 0, v_Mode);
  UI_ConvertUnicodeToAlphaID(out.data(), in.data(), v_Max, 0);
  UI_ConvertUnicodeToAlphaIDDalcor(out.data(), in.data(), v_Max, 0);
  UI_UnicodeToGsm(out.data(), in.data(), v_Max, 0);
  UI_UnicodeToGsm_Dalcor(out.data(), in.data(), v_Max, 0);
  // The flag shares its byte with the mode: data[1] = 7 picks mode index 2 and flag 1.
  UI_UnicodeToPackedGsm(out.data(), in.data(), v_Max, 0, data[1] & 1);
  for (u8 kind = 0; kind <= 4; ++kind) {
    UI_GetRemainChar(in.data(), 0, v_Max, kind);
    UI_GetRemainCharDalcor(in.data(), 0, v_Max, kind);
  }
  std::vector<UCS2> masked(v_Units + 1);
  ui_AnalyseEntry(masked.data(), in.data(), static_cast<u16>(v_Units));
  u8 a_Addr[1 + UI_SMS_ADDRESS_MAX_DIGITS / 2];
  ui_Ucs2SmsAddressString(in.data(), a_Addr);
  // The same bytes again as 8-bit text, without the cap of 1024 units.
  std::vector<u8> text(data + 2, data + size);
  text.push_back(0);
  UI_ConvertAsciiToAlphaID(out.data(), text.data(), v_Max, 0);
  UI_AsciiToGsm(out.data(), text.data(), v_Max, 0);
  UI_AsciiToPackedGsm(out.data(), text.data(), v_Max, 0, data[1] & 1);
  return 0;
}
