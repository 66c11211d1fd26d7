// Fuzz target: the display character coding between every pair of character sets.
#include <cstdint>
#include <vector>

#include "dsc1char.h"
#include "error_probe.h"

// Runs arbitrary bytes through the dsc1 measuring, converting, case, type and stepping functions,
// and traps if a conversion reports more bytes than were measured for it. The kernel pools are set
// up once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitKernelPoolsForTest();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  const u8 a_Sets[6] = {DSC_CHARSET_GSM_DISPLAY, DSC_CHARSET_US_ASCII, DSC_CHARSET_ISO_8859_1,
                        DSC_CHARSET_ISO_8859_2,  DSC_CHARSET_UTF8,     77};
  const u8 v_From = a_Sets[data[0] % 6];
  // One byte picks both sets: 8 gives source 8 % 6 = 2 and target 8 / 6 = 1, ISO-8859-1 to
  // US-ASCII.
  const u8 v_To = a_Sets[(data[0] / 6) % 6];
  const u16 n = static_cast<u16>(size - 1 > 4096 ? 4096 : size - 1);
  std::vector<u8> in(data + 1, data + 1 + n);
  const u32 v_Needed = dsc1_01GetConvLength(in.data(), n, v_From, v_To);
  std::vector<u8> out(v_Needed + 1);
  u16 v_Out = 0;
  dsc1_04Convert_String(in.data(), n, v_From, out.data(), &v_Out, v_To);
  if (v_Out > v_Needed) {
    __builtin_trap();  // the measured length must bound the conversion
  }
  std::vector<u8> text(in);
  // The character functions below take no length, so the text needs a terminating zero.
  text.push_back(0);
  u8 a_Char[4];
  u16 v_Len = 0;
  s16 v_Type = 0;
  for (u16 i = 0; i < n; ++i) {
    dsc1_12ConvertCase(text.data() + i, a_Char, &v_Len, v_From, data[0] & 1);
    dsc1_09GetTypeOfChar(text.data() + i, v_From, &v_Type);
    dsc1_03EncodedCharLen(text.data() + i, v_From);
    dsc1_10SrchPrevEncodedChar(text.data() + i, text.data(), v_From);
  }
  dsc1_11SearchNextBreak(text.data(), n, v_From);
  return 0;
}
