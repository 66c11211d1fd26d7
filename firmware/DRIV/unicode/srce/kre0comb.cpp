// Thai text shaping: classes of U+0E01-U+0E5B and of the presentation forms
// U+F000-U+F05D, composed cells, and the rewrite into presentation forms.
#include "kre0comb.h"

#include "basictypes.h"
#include "kre0utf8.h"

namespace {

constexpr u16 THAI_SARA_AA = 0x0E32, THAI_SARA_AM = 0x0E33, THAI_SARA_I = 0x0E34, THAI_SARA_U = 0x0E38,
              THAI_NIKHAHIT = 0x0E4D, THAI_THANTHAKHAT = 0x0E4C, THAI_FIRST_TONE = 0x0E48;
constexpr u16 THAI_YO_YING = 0x0E0D, THAI_DO_CHADA = 0x0E0E, THAI_TO_PATAK = 0x0E0F, THAI_THO_THAN = 0x0E10;

struct t_ThaiClass {
  u8 type;
  u8 property;
};

t_ThaiClass kre_ThaiClass(u16 c) {
  using T = t_ThaiClass;
  if (c >= 0x0E01 && c <= 0x0E5B) {
    if ((c >= 0x0E01 && c <= 0x0E23) || c == 0x0E25 || (c >= 0x0E27 && c <= 0x0E2E)) return T{THAI_CHTYPE_CONS, 0};
    if (c == 0x0E24 || c == 0x0E26) return T{THAI_CHTYPE_FV3, 0};
    if (c == 0x0E30 || c == 0x0E32 || c == 0x0E33) return T{THAI_CHTYPE_FV1, 0};
    if (c == 0x0E31 || c == 0x0E36) return T{THAI_CHTYPE_AV2, THAI_DEAD};
    if (c == 0x0E34) return T{THAI_CHTYPE_AV1, THAI_DEAD};
    if (c == 0x0E35 || c == 0x0E37) return T{THAI_CHTYPE_AV3, THAI_DEAD};
    if (c == 0x0E38) return T{THAI_CHTYPE_BV1, THAI_DEAD};
    if (c == 0x0E39) return T{THAI_CHTYPE_BV2, THAI_DEAD};
    if (c == 0x0E3A) return T{THAI_CHTYPE_BD, THAI_DEAD};
    if (c >= 0x0E40 && c <= 0x0E44) return T{THAI_CHTYPE_LV, 0};
    if (c == 0x0E45) return T{THAI_CHTYPE_FV2, 0};
    if (c == 0x0E47) return T{THAI_CHTYPE_AD2, THAI_DEAD};
    if (c >= 0x0E48 && c <= 0x0E4B) return T{THAI_CHTYPE_TONE, THAI_DEAD};
    if (c == 0x0E4C || c == 0x0E4D) return T{THAI_CHTYPE_AD1, THAI_DEAD};
    if (c == 0x0E4E) return T{THAI_CHTYPE_AD3, THAI_DEAD};
    return T{THAI_CHTYPE_NON, 0};  // U+0E2F, U+0E3B-U+0E3F, U+0E46, U+0E4F-U+0E5B
  }
  if (c >= 0xF000 && c <= 0xF05D) {
    if ((c >= 0xF026 && c <= 0xF029)) return T{THAI_CHTYPE_TONE, THAI_DEAD};
    if (c <= 0xF018 || (c >= 0xF020 && c <= 0xF045)) return T{THAI_CHTYPE_AD3, THAI_DEAD};
    if (c == 0xF050 || c == 0xF051) return T{THAI_CHTYPE_CONS, 0};
    if (c == 0xF052 || c == 0xF053) return T{THAI_CHTYPE_MIX_CONS_BV1, 0};
    if (c == 0xF056 || c == 0xF057) return T{THAI_CHTYPE_MIX_CONS_BV2, 0};
  }
  return T{THAI_CHTYPE_NON, 0};
}

bool kre_IsTone(u16 c) { return kreGetThaiChType(c) == THAI_CHTYPE_TONE; }
bool kre_IsAboveVowel(u16 c) {
  const u8 t = kreGetThaiChType(c);
  return t >= THAI_CHTYPE_AV1 && t <= THAI_CHTYPE_AV3;
}
// Position of an above vowel in (U+0E31, U+0E34, U+0E35, U+0E36, U+0E37).
u16 kre_AboveVowelIndex(u16 c) { return c == 0x0E31 ? 0 : static_cast<u16>(c - 0x0E33); }

// Shifted form of a mark, or the mark itself when it has none.
u16 kre_Shifted(u16 c) {
  static const u16 a_Shiftable[13] = {0x0E31, 0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E47, 0x0E48,
                                      0x0E49, 0x0E4A, 0x0E4B, 0x0E4C, 0x0E4D, 0x0E4E};
  for (u16 k = 0; k < 13; ++k)
    if (a_Shiftable[k] == c) return static_cast<u16>(0xF020 + k);
  return c;
}

}  // namespace

u8 kreGetThaiChType(u16 c) { return kre_ThaiClass(c).type; }
u8 kreGetThaiItemProperty(u16 c) { return kre_ThaiClass(c).property; }

u8 IsThaiShiftCONSCode(u16 c) {
  static const u16 a_Shift[12] = {0x0E0A, 0x0E0B, 0x0E10, 0x0E18, 0x0E1B, 0x0E1D,
                                  0x0E1F, 0x0E23, 0x0E28, 0x0E2A, 0x0E2C, 0x0E2E};
  for (u16 s : a_Shift)
    if (s == c) return 1;
  return 0;
}

u8 KreIsThaiCombine2Char(u16 c0, u16 c1) {
  const u8 t0 = kreGetThaiChType(c0), t1 = kreGetThaiChType(c1);
  switch (t0) {
    case THAI_CHTYPE_CONS:
      return kreGetThaiItemProperty(c1);
    case THAI_CHTYPE_BV1:
    case THAI_CHTYPE_AV1:
    case THAI_CHTYPE_MIX_CONS_BV1:
      return t1 == THAI_CHTYPE_TONE || t1 == THAI_CHTYPE_AD1;
    case THAI_CHTYPE_BV2:
    case THAI_CHTYPE_AV2:
    case THAI_CHTYPE_MIX_CONS_BV2:
      return t1 == THAI_CHTYPE_TONE;
    case THAI_CHTYPE_AV3:
      return t1 == THAI_CHTYPE_TONE || t1 == THAI_CHTYPE_AD2;
    default:
      return 0;
  }
}

u8 kreIsThaiCombineChar(const u16* p) {
  if (p == nullptr || p[0] == 0) return 0;
  const u8 t0 = kreGetThaiChType(p[0]);
  if (t0 != THAI_CHTYPE_CONS && t0 != THAI_CHTYPE_MIX_CONS_BV1 && t0 != THAI_CHTYPE_MIX_CONS_BV2) return 0;
  const u8 t1 = kreGetThaiChType(p[1]);
  if (t0 == THAI_CHTYPE_CONS) return kreGetThaiItemProperty(p[1]) == THAI_DEAD;
  if (t0 == THAI_CHTYPE_MIX_CONS_BV1) return t1 == THAI_CHTYPE_TONE || t1 == THAI_CHTYPE_AD1;
  return t1 == THAI_CHTYPE_TONE;
}

u16 kreGetThaiCombineChar(const u16* p) {
  if (p == nullptr || p[0] == 0) return 0;
  const u8 t0 = kreGetThaiChType(p[0]);
  if (t0 == THAI_CHTYPE_MIX_CONS_BV1 || t0 == THAI_CHTYPE_MIX_CONS_BV2) return kreIsThaiCombineChar(p) ? 2 : 1;
  if (t0 != THAI_CHTYPE_CONS || kreGetThaiItemProperty(p[1]) != THAI_DEAD) return 1;
  const u8 t1 = kreGetThaiChType(p[1]), t2 = p[2] == 0 ? u8{THAI_CHTYPE_NON} : kreGetThaiChType(p[2]);
  switch (t1) {
    case THAI_CHTYPE_BV1:
    case THAI_CHTYPE_AV1:
      return t2 == THAI_CHTYPE_TONE || t2 == THAI_CHTYPE_AD1 ? 3 : 2;
    case THAI_CHTYPE_BV2:
    case THAI_CHTYPE_AV2:
      return t2 == THAI_CHTYPE_TONE ? 3 : 2;
    case THAI_CHTYPE_TONE:
      return p[2] == THAI_SARA_U ? 3 : 2;
    case THAI_CHTYPE_AV3:
      return t2 == THAI_CHTYPE_TONE || t2 == THAI_CHTYPE_AD2 ? 3 : 2;
    default:
      return 2;
  }
}

static bool kre_InThaiBlocks(u16 c) { return (c >= 0x0E00 && c <= 0x0E7F) || (c >= 0xF000 && c <= 0xF07F); }

u8 kreIsCombineChar(const u16* p) {
  if (p == nullptr || !kre_InThaiBlocks(p[0])) return 0;
  if (kreGetThaiItemProperty(p[0]) == THAI_DEAD) return 1;  // a combining character
  return kreIsThaiCombineChar(p);
}

u16 kreGetCombinedCode(u16*, const u16* p) {
  if (p == nullptr || !kre_InThaiBlocks(p[0])) return 0;
  return kreGetThaiCombineChar(p);
}

u16 kreThaiGlyphRendering(u16* d, u16 cap, const u16* s, u16 len, u16* used) {
  u16 n = 0, i = 0;
  if (d != nullptr && s != nullptr) {
    while (i < len) {
      const u16 c0 = s[i], c1 = i + 1 < len ? s[i + 1] : 0, c2 = i + 2 < len ? s[i + 2] : 0;
      u16 a_Out[3];
      u16 nOut = 0, step = 1;
      auto put = [&](u16 a, u16 b = 0, u16 c = 0, u16 k = 1) {
        a_Out[0] = a;
        a_Out[1] = b;
        a_Out[2] = c;
        nOut = k;
      };
      const bool isCons = kreGetThaiChType(c0) == THAI_CHTYPE_CONS;
      const u16 t1 = static_cast<u16>(c1 - THAI_FIRST_TONE), t2 = static_cast<u16>(c2 - THAI_FIRST_TONE);
      bool done = false;
      if (isCons && IsThaiShiftCONSCode(c0)) {
        const u8 k1 = kreGetThaiChType(c1);
        done = true;
        if (c1 == THAI_SARA_AM) {
          put(c0, 0xF02B, THAI_SARA_AA, 3), step = 2;
        } else if (kre_IsTone(c1) && c2 == THAI_SARA_AM) {
          put(c0, static_cast<u16>(0xF041 + t1), THAI_SARA_AA, 3), step = 3;
        } else if (c1 == THAI_SARA_I && c2 == THAI_THANTHAKHAT) {
          put(c0, 0xF045, 0, 2), step = 3;
        } else if ((kre_IsAboveVowel(c1) && (c2 == 0 || !kre_IsTone(c2))) ||
                   (k1 >= THAI_CHTYPE_TONE && k1 <= THAI_CHTYPE_AD3)) {
          put(c0, kre_Shifted(c1), 0, 2), step = 2;
        } else if (kre_IsAboveVowel(c1) && kre_IsTone(c2)) {
          put(c0, static_cast<u16>(0xF02D + 4 * kre_AboveVowelIndex(c1) + t2), 0, 2), step = 3;
        } else if (c0 != THAI_THO_THAN && (k1 == THAI_CHTYPE_BV1 || k1 == THAI_CHTYPE_BV2) && kre_IsTone(c2)) {
          put(c0, c1, kre_Shifted(c2), 3), step = 3;
        } else {
          done = false;
        }
      } else if (isCons) {
        done = true;
        if (c1 == THAI_SARA_AM) {
          put(c0, THAI_NIKHAHIT, THAI_SARA_AA, 3), step = 2;
        } else if (kre_IsTone(c1) && c2 == THAI_SARA_AM) {
          put(c0, static_cast<u16>(0xF014 + t1), THAI_SARA_AA, 3), step = 3;
        } else if (kre_IsAboveVowel(c1) && kre_IsTone(c2)) {
          put(c0, static_cast<u16>(0xF000 + 4 * kre_AboveVowelIndex(c1) + t2), 0, 2), step = 3;
        } else if (c1 == THAI_SARA_I && c2 == THAI_THANTHAKHAT) {
          put(c0, 0xF018, 0, 2), step = 3;
        } else {
          done = false;
        }
      }
      if (!done) {
        // Consonants with a lower tail before a below mark.
        const bool below = c1 >= 0x0E38 && c1 <= 0x0E3A;
        const u16 k = static_cast<u16>(c1 - 0x0E38);
        if (c0 == THAI_YO_YING && below) {
          put(0xF050, c1, 0, 2), step = 2;
        } else if (c0 == THAI_DO_CHADA && below) {
          put(static_cast<u16>(0xF052 + 4 * k)), step = 2;
        } else if (c0 == THAI_TO_PATAK && below) {
          put(static_cast<u16>(0xF053 + 4 * k)), step = 2;
        } else if (c0 == THAI_THO_THAN && (c1 == 0x0E38 || c1 == 0x0E39) && kre_IsTone(c2)) {
          put(0xF051, c1, kre_Shifted(c2), 3), step = 3;
        } else if (c0 == THAI_THO_THAN && below) {
          put(0xF051, c1, 0, 2), step = 2;
        } else {
          put(c0), step = 1;
        }
      }
      if (i + step > len) step = static_cast<u16>(len - i);
      if (n + nOut > cap) break;  // the step does not fit: stop before it
      for (u16 k2 = 0; k2 < nOut; ++k2) d[n++] = a_Out[k2];
      i = static_cast<u16>(i + step);
    }
  }
  if (used != nullptr) *used = i;
  return n;
}

u16 kreNbLastThaiCombinedChar(const u16* s, u16 len, u8* last) {
  constexpr u16 KRE_LAST_CAPACITY = 175;  // 350 bytes
  u16 a_Shaped[KRE_LAST_CAPACITY + 1] = {};
  u16 n = len;
  kreGlyphRendering(a_Shaped, KRE_LAST_CAPACITY, s, &n);
  a_Shaped[n] = 0;
  u8 v_Last = 0;
  for (u16 i = 0; i < n;) {
    u16 cell = kreIsCombineChar(&a_Shaped[i]) ? kreGetCombinedCode(nullptr, &a_Shaped[i]) : 1;
    if (cell == 0) cell = 1;
    v_Last = cell > 1 ? static_cast<u8>(cell) : 0;
    i = static_cast<u16>(i + cell);
  }
  if (last != nullptr) *last = v_Last;
  return n;
}
