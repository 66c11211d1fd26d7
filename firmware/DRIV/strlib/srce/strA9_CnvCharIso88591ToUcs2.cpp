#include "str_intern.h"

u8 strA9_CnvCharIso88591ToUcs2(u16 vp_Char, u16* pp_Out) {
  if (vp_Char > 0xFF) {
    *pp_Out = '?';
    return STR_OUT_OF_SET;
  }
  *pp_Out = vp_Char;
  return STR_OK;
}
