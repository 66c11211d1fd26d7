#include "str_intern.h"

// Encoded bytes of one UTF-8 character written in quoted-printable.
u16 str63_EncCharLenFromUtf8QuoPrint(const u8* pp_In, u16 vp_Available) {
  u16 v_Char;
  u16 v_Used = 0;
  str17_DecCharFromUtf8QuoPrint(pp_In, vp_Available, &v_Char, &v_Used);
  return v_Used;
}
