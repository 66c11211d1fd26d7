#include "str_intern.h"

u8 str18_DecCharFromUtf8Versit(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used) {
  return str_DecodeAfterBackslash(pp_In, vp_InLength, pp_Char, pp_Used, str13_DecCharFromUtf8);
}
