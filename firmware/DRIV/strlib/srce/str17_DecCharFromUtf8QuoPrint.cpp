#include "str_intern.h"

// Quoted-printable bytes that together form one UTF-8 character.
u8 str17_DecCharFromUtf8QuoPrint(const u8* pp_In, u16 vp_InLength, u16* pp_Char, u16* pp_Used) {
  u8 a_Bytes[4];
  u16 v_Count = 0;
  u16 v_Used = 0;
  u16 v_Needed = 1;
  while (v_Count < v_Needed) {
    u16 v_Byte;
    u16 v_Step;
    const u8 v_Status =
        str14_DecCharFromQuoPrint(pp_In + v_Used, static_cast<u16>(vp_InLength - v_Used), &v_Byte, &v_Step);
    if (v_Status == STR_NO_CHAR && v_Count == 0) {
      *pp_Used = v_Step;
      return STR_NO_CHAR;
    }
    if (v_Status != STR_OK && v_Status != STR_NO_CHAR) {
      break;
    }
    v_Used = static_cast<u16>(v_Used + v_Step);
    if (v_Status == STR_OK) {
      a_Bytes[v_Count++] = static_cast<u8>(v_Byte);
      if (v_Count == 1) {
        v_Needed = str61_EncCharLenFromUtf8(a_Bytes[0]);
        if (v_Needed == 0) {
          v_Needed = 1;
        }
      }
    }
    if (v_Used >= vp_InLength) {
      break;
    }
  }
  u16 v_Inner = 0;
  const u8 v_Status = str13_DecCharFromUtf8(a_Bytes, v_Count, pp_Char, &v_Inner);
  if (v_Status == STR_BAD_INPUT) {
    // Step over the first encoded byte only.
    u16 v_Char;
    str14_DecCharFromQuoPrint(pp_In, vp_InLength, &v_Char, pp_Used);
    *pp_Char = '?';
    return STR_BAD_INPUT;
  }
  *pp_Used = v_Used;
  return v_Status;
}
