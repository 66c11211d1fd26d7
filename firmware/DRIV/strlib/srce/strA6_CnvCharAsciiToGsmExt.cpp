#include "str_intern.h"

// ASCII to the GSM-extended single-byte code: the GSM default codes with the
// extension characters folded into 0x90-0xEF and '@' as 0x80.
u8 strA6_CnvCharAsciiToGsmExt(u16 vp_Char, u16* pp_Out) {
  if (vp_Char > 0x7F) {
    *pp_Out = '?';
    return STR_OUT_OF_SET;
  }
  if ((vp_Char >= 1 && vp_Char <= 9) || vp_Char == 11 || vp_Char == 12 || (vp_Char >= 14 && vp_Char <= 31) ||
      vp_Char == 127) {
    *pp_Out = '?';
    return STR_REPLACED;
  }
  switch (vp_Char) {
    case '$':
      *pp_Out = 0x02;
      break;
    case '@':
      *pp_Out = 0x80;
      break;
    case '[':
      *pp_Out = 0x90;
      break;
    case '^':
      *pp_Out = 0x91;
      break;
    case ']':
      *pp_Out = 0x92;
      break;
    case '\\':
      *pp_Out = 0x93;
      break;
    case '_':
      *pp_Out = 0x11;
      break;
    case '{':
      *pp_Out = 0xA2;
      break;
    case '|':
      *pp_Out = 0xA3;
      break;
    case '}':
      *pp_Out = 0xB2;
      break;
    case '~':
      *pp_Out = 0xEF;
      break;
    default:
      *pp_Out = vp_Char;
      break;
  }
  return STR_OK;
}
