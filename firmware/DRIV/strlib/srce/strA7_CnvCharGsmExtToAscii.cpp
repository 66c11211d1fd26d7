#include "str_intern.h"

u8 strA7_CnvCharGsmExtToAscii(u16 vp_Char, u16* pp_Out) {
  if (vp_Char > 0xFF) {
    *pp_Out = '?';
    return STR_OUT_OF_SET;
  }
  switch (vp_Char) {
    case 0x02:
      *pp_Out = '$';
      return STR_OK;
    case 0x80:
      *pp_Out = '@';
      return STR_OK;
    case 0x90:
      *pp_Out = '[';
      return STR_OK;
    case 0x91:
      *pp_Out = '^';
      return STR_OK;
    case 0x92:
      *pp_Out = ']';
      return STR_OK;
    case 0x93:
      *pp_Out = '\\';
      return STR_OK;
    case 0x11:
      *pp_Out = '_';
      return STR_OK;
    case 0xA2:
      *pp_Out = '{';
      return STR_OK;
    case 0xA3:
      *pp_Out = '|';
      return STR_OK;
    case 0xB2:
      *pp_Out = '}';
      return STR_OK;
    case 0xEF:
      *pp_Out = '~';
      return STR_OK;
    default:
      break;
  }
  const bool v_NoAscii = vp_Char == 1 || (vp_Char >= 3 && vp_Char <= 9) || vp_Char == 11 || vp_Char == 12 ||
                         (vp_Char >= 14 && vp_Char <= 16) || (vp_Char >= 18 && vp_Char <= 31) || vp_Char == 36 ||
                         (vp_Char >= 91 && vp_Char <= 94) || vp_Char == 96 || vp_Char >= 123;
  if (v_NoAscii) {
    *pp_Out = '?';
    return STR_REPLACED;
  }
  *pp_Out = vp_Char;
  return STR_OK;
}
