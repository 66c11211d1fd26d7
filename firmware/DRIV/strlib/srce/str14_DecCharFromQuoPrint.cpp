#include "str_intern.h"

u8 str14_DecCharFromQuoPrint(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used) {
  if (vp_InLength < 1) {
    *pp_Used = 0;
    return STR_BAD_INPUT;
  }
  const u8 c = pp_In[0];
  if (c == '=' && vp_InLength >= 2) {
    const u8 v_Next = pp_In[1];
    if (vp_InLength >= 3) {
      const int v_High = str_HexValue(v_Next);
      const int v_Low = str_HexValue(pp_In[2]);
      if (v_High >= 0 && v_Low >= 0) {
        *pp_Char = static_cast<u16>(v_High * 16 + v_Low);
        *pp_Used = 3;
        return STR_OK;
      }
      if ((v_Next == '\r' && pp_In[2] == '\n') || (v_Next == '\n' && pp_In[2] == '\r')) {
        *pp_Used = 3;  // soft line break
        return STR_NO_CHAR;
      }
    }
    if (v_Next == '\r' || v_Next == '\n') {
      *pp_Used = 2;
      return STR_NO_CHAR;
    }
  }
  *pp_Used = 1;
  if ((c >= 0x20 && c <= 0x7E) || c >= 0xA1 || c == '\r' || c == '\n') {
    *pp_Char = c;
    return STR_OK;
  }
  return STR_NO_CHAR;  // not printable: dropped
}
