#include "str_intern.h"

// The prefix of a UCS-2 string with length, as a byte count.
u16 str06_ExtractLenFromUcs2WithLen(const u8* pp_Ucs2WithLen) {
  if (pp_Ucs2WithLen == nullptr) {
    return 0;
  }
  return static_cast<u16>(((pp_Ucs2WithLen[0] << 8) | pp_Ucs2WithLen[1]) * 2);
}
