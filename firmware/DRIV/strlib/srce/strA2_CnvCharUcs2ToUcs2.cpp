#include "str_intern.h"

u8 strA2_CnvCharUcs2ToUcs2(u16 vp_Char, u16* pp_Out) {
  *pp_Out = vp_Char;
  return STR_OK;
}
