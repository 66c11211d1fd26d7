// The user interface's GSM strings and the display's UTF-8, converted in place.
#include <cstring>

#include "Unicode.h"

// ---- Character sets ------------------------------------------------------------------------------
namespace {
constexpr u16 kMaxChars = 256;

// The Unicode value of a GSM code of the look's strings: up to 128 the basic alphabet ("@" as 128),
// above it the extension table (an empty entry keeps the code as the character).
u16 UnicodeOfGsm(u16 vp_Code) {
  if (vp_Code <= 128) return ui_GsmToUnicodeTab[vp_Code % 128];
  if (vp_Code <= 255) {
    const u16 u = ui_EXT_GsmToUnicodeTab[vp_Code - 128];
    return u != 0 ? u : vp_Code;
  }
  return vp_Code;
}

// The characters as UTF-8 into a buffer of vp_Capacity bytes, zero-terminated, cut before a
// character that does not fit; returns the UTF-8 length.
u16 PutUtf8(const u16* pp_Ucs, u16 vp_Count, u8* pp_Out, u16 vp_Capacity) {
  u16 k = 0;
  for (u16 i = 0; i < vp_Count; ++i) {
    u8 b[3];
    u16 len = 0;
    const u16 u = pp_Ucs[i];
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
    std::memcpy(pp_Out + k, b, len);
    k = static_cast<u16>(k + len);
  }
  pp_Out[k] = 0;
  return k;
}
}  // namespace

u16 GsmToLcd(u8* InString, u16 length, u16 vp_Capacity) {
  if (InString == nullptr || vp_Capacity == 0) return 0;
  if (length > vp_Capacity) length = vp_Capacity;
  // Unicode of each code first (the source is read before it is overwritten).
  u16 ucs[kMaxChars];
  u16 n = 0;
  for (u16 i = 0; i < length && n < kMaxChars; ++i) ucs[n++] = UnicodeOfGsm(InString[i]);
  return PutUtf8(ucs, n, InString, vp_Capacity);
}

u16 GsmToLcdUcs2(u8* InString, u16 length, u16 vp_Capacity) {
  if (InString == nullptr || vp_Capacity == 0) return 0;
  if (length > vp_Capacity) length = vp_Capacity;
  u16 ucs[kMaxChars];
  u16 n = 0;
  for (u16 i = 0; i + 1 < length && n < kMaxChars; i = static_cast<u16>(i + 2))
    ucs[n++] = UnicodeOfGsm(static_cast<u16>(InString[i] << 8 | InString[i + 1]));
  return PutUtf8(ucs, n, InString, vp_Capacity);
}

void LcdToGsmUcs2(u16* InString, u16 length) {
  if (InString == nullptr) return;
  for (u16 i = 0; i < length; ++i) {
    if (InString[i] >= 129) continue;
    const u8 g = ui_UnicodeToGsmTab[InString[i]];
    InString[i] = g == 0 ? 128 : g;
  }
  InString[length] = 0;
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
