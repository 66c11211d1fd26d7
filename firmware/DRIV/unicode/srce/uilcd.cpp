// The user interface's GSM strings and the display's UTF-8, converted in place.
#include <cstring>

#include "Unicode.h"

// ---- Character sets ------------------------------------------------------------------------------
u16 GsmToLcd(u8* InString, u16 length, u16 vp_Capacity) {
  if (InString == nullptr || vp_Capacity == 0) return 0;
  if (length > vp_Capacity) length = vp_Capacity;
  // Unicode of each code first (the source is read before it is overwritten).
  u16 ucs[256];
  u16 n = 0;
  for (u16 i = 0; i < length && n < 256; ++i) {
    const u8 c = InString[i];
    u16 u = c <= 128 ? ui_GsmToUnicodeTab[c % 128] : ui_EXT_GsmToUnicodeTab[c - 128];
    if (c > 128 && u == 0) u = c;  // an empty extension entry keeps the code as the character
    ucs[n++] = u;
  }
  u16 k = 0;
  for (u16 i = 0; i < n; ++i) {
    u8 b[3];
    u16 len = 0;
    const u16 u = ucs[i];
    if (u < 0x80) {
      b[len++] = static_cast<u8>(u);
    } else if (u < 0x800) {
      b[len++] = static_cast<u8>(0xC0 | (u >> 6));
      b[len++] = static_cast<u8>(0x80 | (u & 0x3F));
    } else {
      b[len++] = static_cast<u8>(0xE0 | (u >> 12));
      b[len++] = static_cast<u8>(0x80 | ((u >> 6) & 0x3F));
      b[len++] = static_cast<u8>(0x80 | (u & 0x3F));
    }
    if (k + len + 1 > vp_Capacity) break;
    std::memcpy(InString + k, b, len);
    k = static_cast<u16>(k + len);
  }
  InString[k] = 0;
  return k;
}

void LcdToGsm(u8* InString, u16 length) {
  if (InString == nullptr) return;
  for (u16 i = 0; i < length; ++i) {
    const u8 g = ui_UnicodeToGsmTab[InString[i]];
    InString[i] = g == 0 ? 128 : g;
  }
  InString[length] = 0;
}

bool ChkAllASCII(const u16* Ptr) {
  if (Ptr == nullptr) return true;
  for (; *Ptr != 0; ++Ptr)
    if (*Ptr > 0xFF || ui_UnicodeToGsmTab[*Ptr] >= 138) return false;
  return true;
}
