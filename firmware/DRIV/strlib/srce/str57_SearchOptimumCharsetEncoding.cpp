#include "str_intern.h"

u8 str57_SearchOptimumCharsetEncoding(const u8* pp_Ucs2WithLen, u8* pp_Set, u8* pp_Encoding) {
  if (pp_Ucs2WithLen == nullptr || pp_Set == nullptr || pp_Encoding == nullptr) {
    return 1;
  }
  *pp_Set = STR_SET_ISO88591;
  *pp_Encoding = STR_ENC_NONE;
  const u16 v_Bytes = str06_ExtractLenFromUcs2WithLen(pp_Ucs2WithLen);
  for (u16 i = 0; i + 2u <= v_Bytes; i += 2) {
    const u16 v_Char = static_cast<u16>((pp_Ucs2WithLen[2 + i] << 8) | pp_Ucs2WithLen[3 + i]);
    u8 a_Bytes[3];
    u16 v_Count = 1;
    a_Bytes[0] = static_cast<u8>(v_Char);
    if (v_Char > 0xFF) {
      *pp_Set = STR_SET_UTF8;
      v_Count = str_Utf8Bytes(v_Char, a_Bytes);
    }
    for (u16 k = 0; k < v_Count; ++k) {
      if (str81_CvtCharLenToQuoPrint(a_Bytes[k]) == 3) {
        *pp_Encoding = STR_ENC_QUOPRINT;
      }
    }
    if (*pp_Set == STR_SET_UTF8 && *pp_Encoding == STR_ENC_QUOPRINT) {
      break;
    }
  }
  return 0;
}
