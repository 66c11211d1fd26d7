#include "str_intern.h"

// Writes the prefix of a UCS-2 string with length from a byte count.
void str07_AddLenToUcs2WithLen(u8* pp_Ucs2WithLen, u16 vp_Bytes) {
  if (pp_Ucs2WithLen == nullptr) {
    return;
  }
  const u16 v_Units = static_cast<u16>(vp_Bytes / 2);
  pp_Ucs2WithLen[0] = static_cast<u8>(v_Units >> 8);
  pp_Ucs2WithLen[1] = static_cast<u8>(v_Units);
}
