// Fuzz target: the table-driven string conversion between every pair of formats.
#include <cstdint>
#include <vector>

#include "dmn2conv.h"
#include "error_probe.h"

// Runs arbitrary bytes through the converter and releases each result, with the pools set up once
// beforehand. The first input byte picks both formats, the low bit of the second picks the origin,
// and the rest, cut at 8000 bytes, is the string.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitKernelPoolsForTest();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const u8 a_Formats[5] = {DMN_FORMAT_UCS2, DMN_FORMAT_GSM, DMN_FORMAT_ASCII_IRV, DMN_FORMAT_ONE_BYTE, 9};
  const u8 v_From = a_Formats[data[0] % 5];
  // The quotient picks the target independently of the source: byte 7 gives index 2, ASCII IRV, to
  // index 1, GSM.
  const u8 v_To = a_Formats[(data[0] / 5) % 5];
  const u8 v_Origin = (data[1] & 1) ? DMN_ORIGIN_COUNTED : DMN_ORIGIN_PLAIN;
  const std::size_t v_Bytes = size - 2 > 8000 ? 8000 : size - 2;
  const u16 v_Width = dmn2_102CharacterLength(v_From);
  const u16 v_Prefix = (v_Origin == DMN_ORIGIN_COUNTED && v_From == DMN_FORMAT_UCS2) ? 2 : 0;
  if (v_Bytes < v_Prefix) {
    return 0;
  }
  const u16 v_Chars = static_cast<u16>((v_Bytes - v_Prefix) / v_Width);
  // Exactly the bytes the input claims.
  std::vector<u8> in(data + 2, data + 2 + v_Prefix + v_Chars * v_Width);
  const t_dmn_String s = {in.data(), v_Chars, v_From};
  t_dmn_ConvertedString* r = dmn2_00ConvertString(&s, v_To, v_Origin);
  dmn2_01DesallocConvertString(r);
  return 0;
}
