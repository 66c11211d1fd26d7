// The phonebook's conversions and number matching: card alpha identifiers and the handset store's
// UCS-2 names into UTF-8, UTF-8 into UCS-2, the comparison length of the serving country.
#include <cstring>

#include "Unicode.h"
#include "basictypes.h"
#include "dir.h"
#include "dsc0low.h"
#include "kre0comb.h"

namespace {

// Latin letters upper-cased (ASCII, Latin-1 and the Latin Extended-A pairs), the rest kept.
u16 Upper(u16 c) {
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<u16>(c - 0x20);
  if (c >= 0x100 && c <= 0x17F && (c & 1) == 1 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F)
    return static_cast<u16>(c - 1);
  return c;
}
}  // namespace

u16 dir_Utf8ToUcs2(const char* pp_Text, u16* pp_Out, u16 vp_Max, bool vp_Upper) {
  u16 n = 0;
  const auto* p = reinterpret_cast<const u8*>(pp_Text);
  while (p != nullptr && *p != 0 && n < vp_Max) {
    u16 c;
    if (*p < 0x80) {
      c = *p++;
    } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
      c = static_cast<u16>((p[0] & 0x1F) << 6 | (p[1] & 0x3F));
      p += 2;
    } else if ((*p & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
      c = static_cast<u16>((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
      p += 3;
    } else {
      // A malformed or 4-octet sequence: one replacement character for its lead octet.
      c = '?';
      ++p;
      while ((*p & 0xC0) == 0x80) ++p;
    }
    pp_Out[n++] = vp_Upper ? Upper(c) : c;
  }
  return n;
}

void DecodeSimData(const u8* pp_Alpha, u16 vp_Length, char* pp_Out, u16 vp_Size) {
  pp_Out[0] = '\0';
  if (pp_Alpha == nullptr || vp_Length == 0 || vp_Size < 2) return;
  bool all_ff = true;
  for (u16 i = 0; i < vp_Length; ++i) all_ff = all_ff && pp_Alpha[i] == 0xFF;
  if (all_ff) return;
  UCS2 units[128];
  const u16 n =
      UI_ConvertAlphaIDToUnicode(units, pp_Alpha, static_cast<u16>(sizeof units / sizeof units[0] - 1), vp_Length);
  units[n] = 0;
  const u16 w = UCS2toUTF8byLen(units, n, reinterpret_cast<u8*>(pp_Out), static_cast<u16>(vp_Size - 1));
  pp_Out[w] = '\0';
}

void dir2_7ConvNameUCS2toUTF8(const u8* pp_Name, u16 vp_MaxChars, char* pp_Out, u16 vp_Size) {
  pp_Out[0] = '\0';
  if (pp_Name == nullptr || vp_Size < 2) return;
  UCS2 units[64];
  u16 count = pp_Name[0];
  if (count > vp_MaxChars) count = vp_MaxChars;
  if (count > sizeof units / sizeof units[0] - 1) count = static_cast<u16>(sizeof units / sizeof units[0] - 1);
  u16 n = 0;
  for (; n < count; ++n) {
    const u16 c = static_cast<u16>(pp_Name[1 + 2 * n] << 8 | pp_Name[2 + 2 * n]);
    if (c == 0 || c == 0xFFFF) break;
    units[n] = c;
  }
  units[n] = 0;
  const u16 w = UCS2toUTF8byLen(units, n, reinterpret_cast<u8*>(pp_Out), static_cast<u16>(vp_Size - 1));
  pp_Out[w] = '\0';
}

u8 dir_CompareLength(u16 vp_MccHex) {
  static constexpr u16 kSeven[] = {0x216, 0x219, 0x247, 0x250, 0x255, 0x259, 0x274, 0x415, 0x422, 0x424, 0x427, 0x617};
  for (const u16 m : kSeven)
    if (m == vp_MccHex) return 7;
  if (vp_MccHex == 0x262 || vp_MccHex == 0x310) return 10;
  return 8;
}

u16 MatchingStrlen(const char* pp_A, const char* pp_B) {
  std::size_t a = strnlen(pp_A, DIR_NUMBER_SIZE), b = strnlen(pp_B, DIR_NUMBER_SIZE);
  u16 n = 0;
  while (a > 0 && b > 0 && pp_A[a - 1] == pp_B[b - 1]) --a, --b, ++n;
  return n;
}

// ---- Number comparison of the sender's name (task 65) --------------------------------------------
// The message's number names the entry when their ends agree on the comparison length, or when
// both are as long and agree entirely.
bool dir_NumbersMatch(const char* pp_Message, const char* pp_Entry) {
  const std::size_t lm = strnlen(pp_Message, DIR_NUMBER_SIZE), le = strnlen(pp_Entry, DIR_NUMBER_SIZE);
  if (lm == 0 || le == 0) return false;
  const u16 same = MatchingStrlen(pp_Message, pp_Entry);
  return same >= CLI_CMP_PHONENUM_LEN || (lm == le && same == lm);
}

// ---- A name fitted to a width --------------------------------------------------------------------
// Kept whole when it is narrower than the width; otherwise the characters that fit with "..." after
// them, a composed Thai cell kept or dropped whole. Widths are measured on the shaped text.
u16 CountImagLimitPhb(u8* pp_Text, u16 vp_Width, u8 vp_Font) {
  if (pp_Text == nullptr) return 0;
  constexpr u16 kMaxUnits = 250;
  const u16 bytes = static_cast<u16>(strnlen(reinterpret_cast<const char*>(pp_Text), 3 * kMaxUnits));
  UCS2 units[kMaxUnits + 2] = {};
  const u16 n = UTF8toUCS2byLen(pp_Text, bytes, units, kMaxUnits);
  units[n] = units[n + 1] = 0;
  if (CountImagLength(pp_Text, bytes, vp_Font) < vp_Width) return n;
  static const u8 kDots[] = "...";
  const u16 dots = CountImagLength(kDots, 3, vp_Font);
  const u16 room = vp_Width > dots ? static_cast<u16>(vp_Width - dots) : 0;
  u16 kept = 0;
  u8 out[3 * kMaxUnits + 4];
  while (kept < n) {
    u16 cell = kreGetCombinedCode(nullptr, units + kept);
    if (cell == 0) cell = 1;
    if (kept + cell > n) cell = static_cast<u16>(n - kept);
    const u16 w = UCS2toUTF8byLen(units, static_cast<u16>(kept + cell), out, sizeof out - 1);
    // What is kept and "..." stay within the octets the name took (the caller's buffer).
    if (w + 3u > bytes || CountImagLength(out, w, vp_Font) > room) break;
    kept = static_cast<u16>(kept + cell);
  }
  const u16 w = UCS2toUTF8byLen(units, kept, out, sizeof out - 1);
  if (w + 3u > bytes) return n;  // a name of fewer than four octets is left as it is
  std::memcpy(pp_Text, out, w);
  std::memcpy(pp_Text + w, kDots, 3);
  pp_Text[w + 3] = 0;
  return kept;
}
