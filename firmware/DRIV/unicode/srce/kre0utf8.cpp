// UTF-8 of the user interface's texts and the shaping of decoded text into
// glyph codes (see kre0utf8.h).
#include "kre0utf8.h"

#include "kre0comb.h"

namespace {

// The character at s with `left` bytes available: its code and byte count, or
// false for an invalid or cut sequence.
bool kre_Utf8(const u8* s, u16 left, u16* code, u16* used) {
  const u8 b0 = s[0];
  auto cont = [&](u16 k) { return k < left && (s[k] & 0xC0) == 0x80; };
  if (b0 < 0x80) {
    *code = b0;
    *used = 1;
    return true;
  }
  if ((b0 & 0xE0) == 0xC0 && cont(1)) {
    *code = static_cast<u16>((b0 & 0x1F) << 6 | (s[1] & 0x3F));
    *used = 2;
    return true;
  }
  if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    *code = static_cast<u16>((b0 & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F));
    *used = 3;
    return true;
  }
  return false;
}

// Bytes of the UTF-8 form of a unit.
u16 kre_Utf8Bytes(u16 u) { return u < 0x80 ? 1 : u < 0x800 ? 2 : 3; }

u8* kre_PutUtf8(u8* d, u16 u) {
  if (u < 0x80) {
    *d++ = static_cast<u8>(u);
  } else if (u < 0x800) {
    *d++ = static_cast<u8>(0xC0 | u >> 6);
    *d++ = static_cast<u8>(0x80 | (u & 0x3F));
  } else {
    *d++ = static_cast<u8>(0xE0 | u >> 12);
    *d++ = static_cast<u8>(0x80 | ((u >> 6) & 0x3F));
    *d++ = static_cast<u8>(0x80 | (u & 0x3F));
  }
  return d;
}

// UCS-2 units (high byte first) to UTF-8 in place: the units are read from a
// copy, so a result longer than the input never overwrites units not yet read.
u16 kre_Ucs2ToUtf8(u8* t, u16 n_units, u16 cap) {
  constexpr u16 KRE_UCS2_WORK = 512;  // units converted at most
  u16 a_Units[KRE_UCS2_WORK];
  if (n_units > KRE_UCS2_WORK) n_units = KRE_UCS2_WORK;
  for (u16 k = 0; k < n_units; ++k) a_Units[k] = static_cast<u16>(t[2 * k] << 8 | t[2 * k + 1]);
  u16 n = 0;
  for (u16 k = 0; k < n_units; ++k) {
    const u16 b = kre_Utf8Bytes(a_Units[k]);
    if (n + b + 1 > cap) break;
    kre_PutUtf8(t + n, a_Units[k]);
    n = static_cast<u16>(n + b);
  }
  t[n] = 0;
  return n;
}

}  // namespace

u16 kre_DecodeChar(const u8* s, u16 left, u16* code) {
  u16 used = 0;
  if (!kre_Utf8(s, left, code, &used)) {
    *code = s[0];  // an invalid sequence shows its lead byte
    used = 1;
  }
  return used;
}

int UTF8DecodeOneChar(const u8* in, u16* out, u16 left) {
  if (!in || !out || left == 0) return 0;
  u16 code = 0, used = 0;
  if (!kre_Utf8(in, left, &code, &used)) {
    code = ' ';
    used = 1;
  }
  *out = code;
  return used;
}

u16 UTF8Decode(const u8* s, u16* d, u16 len, u16 cap) {
  if (!s || !d || cap == 0 || len == 0) return 0;
  const u16 v_Max = cap - 1 < KRE_UTF8_MAX_CHARS ? static_cast<u16>(cap - 1) : KRE_UTF8_MAX_CHARS;
  u16 n = 0, i = 0;
  while (i < len && n < v_Max && s[i] != 0) {
    u16 code = 0;
    const u16 used = kre_DecodeChar(s + i, static_cast<u16>(len - i), &code);
    d[n++] = code;
    i = static_cast<u16>(i + used);
  }
  d[n] = 0;
  return n;
}

void UTF8Encode(u8* t, u16 len, u16 cap) {
  if (!t || cap == 0) return;
  if (len == 1) {
    const u16 u = t[0];  // one Latin-1 byte
    const u16 b = kre_Utf8Bytes(u);
    u16 n = 0;
    if (b + 1u <= cap) {
      kre_PutUtf8(t, u);
      n = b;
    }
    t[n] = 0;
    return;
  }
  kre_Ucs2ToUtf8(t, static_cast<u16>(len / 2), cap);
}

u16 ConvUCS2UTF8(u8* t, u16 len, u16 cap) {
  if (!t || cap == 0) return 0;
  return kre_Ucs2ToUtf8(t, static_cast<u16>(len / 2), cap);
}

u16 strlenutf8(const u8* s, u16 len) {
  if (!s) return 0;
  u16 n = 0, i = 0;
  while (i < len && n < KRE_UTF8_MAX_CHARS) {
    const u8 b = s[i];
    i = static_cast<u16>(i + ((b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 1));
    ++n;
  }
  return n;
}

namespace {

// Vietnamese composition: the Unicode canonical composition (NFC) of each base
// letter with each combining mark, 0 where Unicode has no precomposed letter.
constexpr u16 a_kre_CombBody[24] = {0x0041, 0x0045, 0x0049, 0x004F, 0x0055, 0x0059, 0x0061, 0x0065,
                                    0x0069, 0x006F, 0x0075, 0x0079, 0x00C2, 0x00CA, 0x00D4, 0x00E2,
                                    0x00EA, 0x00F4, 0x0102, 0x0103, 0x01A0, 0x01AF, 0x01A1, 0x01B0};
constexpr u16 a_kre_CombAccent[8] = {0x0300, 0x0301, 0x0302, 0x0303, 0x0306, 0x0309, 0x031B, 0x0323};
constexpr u16 a_kre_CombCombine[24][8] = {
    {0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x0102, 0x1EA2, 0x0000, 0x1EA0},
    {0x00C8, 0x00C9, 0x00CA, 0x1EBC, 0x0114, 0x1EBA, 0x0000, 0x1EB8},
    {0x00CC, 0x00CD, 0x00CE, 0x0128, 0x012C, 0x1EC8, 0x0000, 0x1ECA},
    {0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x014E, 0x1ECE, 0x01A0, 0x1ECC},
    {0x00D9, 0x00DA, 0x00DB, 0x0168, 0x016C, 0x1EE6, 0x01AF, 0x1EE4},
    {0x1EF2, 0x00DD, 0x0176, 0x1EF8, 0x0000, 0x1EF6, 0x0000, 0x1EF4},
    {0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x0103, 0x1EA3, 0x0000, 0x1EA1},
    {0x00E8, 0x00E9, 0x00EA, 0x1EBD, 0x0115, 0x1EBB, 0x0000, 0x1EB9},
    {0x00EC, 0x00ED, 0x00EE, 0x0129, 0x012D, 0x1EC9, 0x0000, 0x1ECB},
    {0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x014F, 0x1ECF, 0x01A1, 0x1ECD},
    {0x00F9, 0x00FA, 0x00FB, 0x0169, 0x016D, 0x1EE7, 0x01B0, 0x1EE5},
    {0x1EF3, 0x00FD, 0x0177, 0x1EF9, 0x0000, 0x1EF7, 0x0000, 0x1EF5},
    {0x1EA6, 0x1EA4, 0x0000, 0x1EAA, 0x0000, 0x1EA8, 0x0000, 0x1EAC},
    {0x1EC0, 0x1EBE, 0x0000, 0x1EC4, 0x0000, 0x1EC2, 0x0000, 0x1EC6},
    {0x1ED2, 0x1ED0, 0x0000, 0x1ED6, 0x0000, 0x1ED4, 0x0000, 0x1ED8},
    {0x1EA7, 0x1EA5, 0x0000, 0x1EAB, 0x0000, 0x1EA9, 0x0000, 0x1EAD},
    {0x1EC1, 0x1EBF, 0x0000, 0x1EC5, 0x0000, 0x1EC3, 0x0000, 0x1EC7},
    {0x1ED3, 0x1ED1, 0x0000, 0x1ED7, 0x0000, 0x1ED5, 0x0000, 0x1ED9},
    {0x1EB0, 0x1EAE, 0x0000, 0x1EB4, 0x0000, 0x1EB2, 0x0000, 0x1EB6},
    {0x1EB1, 0x1EAF, 0x0000, 0x1EB5, 0x0000, 0x1EB3, 0x0000, 0x1EB7},
    {0x1EDC, 0x1EDA, 0x0000, 0x1EE0, 0x0000, 0x1EDE, 0x0000, 0x1EE2},
    {0x1EEA, 0x1EE8, 0x0000, 0x1EEE, 0x0000, 0x1EEC, 0x0000, 0x1EF0},
    {0x1EDD, 0x1EDB, 0x0000, 0x1EE1, 0x0000, 0x1EDF, 0x0000, 0x1EE3},
    {0x1EEB, 0x1EE9, 0x0000, 0x1EEF, 0x0000, 0x1EED, 0x0000, 0x1EF1},
};

// The letter of `body` with `accent`, or 0.
u16 kre_Compose(u16 body, u16 accent) {
  if (accent == 0x0340) accent = 0x0300;
  if (accent == 0x0341) accent = 0x0301;
  for (u16 b = 0; b < 24; ++b)
    if (a_kre_CombBody[b] == body)
      for (u16 a = 0; a < 8; ++a)
        if (a_kre_CombAccent[a] == accent) return a_kre_CombCombine[b][a];
  return 0;
}

}  // namespace

// Copies the text, merging combining marks (U+0300-U+037F) into the letter
// before them (the precomposed letter where Unicode has one, else the mark is
// dropped; a mark with no letter before it is kept) and rewriting each Thai
// run (codes of U+0E00-U+0E7F and U+F000-U+F07F) into presentation forms;
// stops at a 0 code or when the next step does not fit.
void kreGlyphRendering(u16* d, u16 cap, const u16* s, u16* len) {
  u16 n = 0;
  if (d && s && len) {
    const u16 v_Length = *len;
    auto thai = [](u16 c) { return (c >= 0x0E00 && c <= 0x0E7F) || (c >= 0xF000 && c <= 0xF07F); };
    u16 i = 0;
    while (i < v_Length && n < cap && s[i] != 0) {
      if (s[i] >= 0x0300 && s[i] <= 0x037F && n > 0) {
        const u16 v_Letter = kre_Compose(d[n - 1], s[i]);
        if (v_Letter != 0) d[n - 1] = v_Letter;
        ++i;
        continue;
      }
      if (!thai(s[i])) {
        d[n++] = s[i++];
        continue;
      }
      u16 run = 0;
      while (i + run < v_Length && s[i + run] != 0 && thai(s[i + run])) ++run;
      u16 v_Used = 0;
      n = static_cast<u16>(n + kreThaiGlyphRendering(d + n, static_cast<u16>(cap - n), s + i, run, &v_Used));
      if (v_Used < run) break;  // the rest did not fit
      i = static_cast<u16>(i + run);
    }
  }
  if (len) *len = n;
}

// The composed Thai cell at the codes: the glyph of each code OR-ed into one
// bitmap of the first code's width, each set against its right edge. Codes that start no composed cell give 1 (nothing
// built).
