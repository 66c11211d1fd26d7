#include "str_intern.h"

u8 strA3_CnvCharUcs2ToIso88591(u16 vp_Char, u16* pp_Out) {
  if (vp_Char > 0xFF) {
    *pp_Out = '?';
    return STR_REPLACED;
  }
  *pp_Out = vp_Char;
  return STR_OK;
}
