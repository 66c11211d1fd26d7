#include "str_intern.h"

// Bytes with the top bit set, plus the one that ends the character.
u16 str60_EncCharLenFromMsb(const u8* pp_In, u16 vp_Available) {
  u16 n = 0;
  while (n < vp_Available && (pp_In[n] & 0x80) != 0) {
    ++n;
  }
  return n < vp_Available ? static_cast<u16>(n + 1) : n;
}
