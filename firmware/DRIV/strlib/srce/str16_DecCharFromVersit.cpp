#include "str_intern.h"

u8 str16_DecCharFromVersit(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used) {
  if (vp_InLength < 1) {
    *pp_Used = 0;
    return STR_BAD_INPUT;
  }
  if (pp_In[0] == '\\' && vp_InLength >= 2) {
    *pp_Char = pp_In[1];
    *pp_Used = 2;
    return STR_OK;
  }
  *pp_Char = pp_In[0];
  *pp_Used = 1;
  return STR_OK;
}
