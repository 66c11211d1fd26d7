#include "str_intern.h"

// A UTF-8 sequence of 1 to 3 bytes gives its value; a valid 4-byte sequence
// (beyond the Basic Multilingual Plane) gives 0xFFFF, never a value cut to 16
// bits; anything else, overlong forms and encoded surrogates included, gives
// '?' with status 6 after one byte.
u8 str13_DecCharFromUtf8(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used) {
  *pp_Used = 1;
  *pp_Char = '?';
  if (vp_InLength < 1) {
    *pp_Used = 0;
    return STR_BAD_INPUT;
  }
  const u8 v_Lead = pp_In[0];
  if (v_Lead < 0x80) {
    *pp_Char = v_Lead;
    return STR_OK;
  }
  const u16 v_Length = str61_EncCharLenFromUtf8(v_Lead);
  if (v_Length < 2 || v_Length > vp_InLength) {
    return STR_BAD_INPUT;
  }
  u32 v_Code = v_Lead & (0x7F >> v_Length);
  for (u16 i = 1; i < v_Length; ++i) {
    if ((pp_In[i] & 0xC0) != 0x80) {
      return STR_BAD_INPUT;
    }
    v_Code = (v_Code << 6) | (pp_In[i] & 0x3F);
  }
  static const u32 a_Min[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (v_Code < a_Min[v_Length] || v_Code > 0x10FFFF || (v_Code >= 0xD800 && v_Code <= 0xDFFF)) {
    return STR_BAD_INPUT;
  }
  *pp_Used = v_Length;
  if (v_Length == 4) {
    *pp_Char = 0xFFFF;
    return STR_REPLACED;
  }
  *pp_Char = static_cast<u16>(v_Code);
  return STR_OK;
}
