#include "str_intern.h"

u8 str11_DecCharFromNone2(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used) {
  if (vp_InLength < 2) {
    // An odd byte left over.
    *pp_Char = '?';
    *pp_Used = vp_InLength;
    return STR_BAD_INPUT;
  }
  *pp_Char = static_cast<u16>((pp_In[0] << 8) | pp_In[1]);
  *pp_Used = 2;
  return STR_OK;
}
