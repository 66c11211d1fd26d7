#include "str_intern.h"

// GSM default alphabet to ASCII, accented letters approximated by their base
// letter. 0x09 is 'Ç' (3GPP TS 23.038), approximated by 'C'.
u8 strA8_CnvCharGsmToAscii(u16 vp_Char, u16* pp_Out) {
  if (vp_Char >= 0x80) {
    *pp_Out = '?';
    return STR_OUT_OF_SET;
  }
  switch (vp_Char) {
    case 0:
      *pp_Out = '@';
      return STR_OK;
    case 2:
      *pp_Out = '$';
      return STR_OK;
    case 17:
      *pp_Out = '_';
      return STR_OK;
    default:
      break;
  }
  struct st_Approx {
    u8 v_Gsm;
    char v_Ascii;
  };
  static const st_Approx a_Approx[] = {
      {1, 'L'},  {3, 'Y'},  {4, 'e'},  {5, 'e'},  {6, 'u'},   {7, 'i'},   {8, 'o'},   {9, 'C'},   {11, 'O'},
      {12, 'o'}, {14, 'A'}, {15, 'a'}, {28, 'A'}, {29, 'a'},  {30, 's'},  {31, 'E'},  {64, '!'},  {91, 'A'},
      {92, 'O'}, {93, 'N'}, {94, 'U'}, {96, '?'}, {123, 'a'}, {124, 'o'}, {125, 'n'}, {126, 'u'}, {127, 'a'},
  };
  for (const st_Approx& s_Row : a_Approx) {
    if (s_Row.v_Gsm == vp_Char) {
      *pp_Out = static_cast<u8>(s_Row.v_Ascii);
      return STR_APPROXIMATED;
    }
  }
  if (vp_Char == 16 || (vp_Char >= 18 && vp_Char <= 26) || vp_Char == 36 || vp_Char == 95) {
    *pp_Out = '?';
    return STR_REPLACED;
  }
  *pp_Out = vp_Char;
  return STR_OK;
}
