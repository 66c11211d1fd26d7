// Drawing services of the engine for the display driver (see kre1draw.h).
#include "kre1draw.h"

#include <cstring>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "hsc1fsm.h"
#include "kre0comb.h"
#include "kre0utf8.h"
#include "lk4disp.h"
#include "rtkconf.h"
#include "rtkgener.h"

u16 SoftColor = DSC_BLUE;
u16 gv_LcdTextColor = DSC_BLACK;
u8 f_font;
u8 TempImage[KRE_TEMP_IMAGE_SIZE];

void dsc0_FillBox(u16 x, u16 y, u16 w, u16 h, u16 colour, u16 rop, u8 screen) {
  // Screens 0 to 3 and the strips; the status-bar copy (4) is not a fill target.
  const bool v_Target =
      screen < DSC_NB_SCREEN - 1 || (screen >= SCREEN_LIST_TEXT_SLIDING && screen <= SCREEN_TEXT_SLIDING_EXT2);
  if (w == 0 || h == 0 || !v_Target) return;
  u16 sw = 0, sh = 0;
  u16* p = dsc0_ScreenPixels(screen, &sw, &sh);
  if (!p || x >= sw || y >= sh) return;
  const u32 x1 = u32{x} + w > sw ? sw : u32{x} + w, y1 = u32{y} + h > sh ? sh : u32{y} + h;
  if (rop == DSC_FILL_TOGGLE) {
    for (u32 r = y; r < y1; ++r)
      for (u32 c = x; c < x1; ++c) {
        u16& q = p[r * sw + c];
        q = q == colour ? DSC_WHITE : colour;
      }
    return;
  }
  for (u32 r = y; r < y1; ++r)
    for (u32 c = x; c < x1; ++c) p[r * sw + c] = colour;
}

void CopyMemToMem(t_Position_t pos, u8 src, u8 dst) {
  if (src >= DSC_NB_SCREEN || dst >= DSC_NB_SCREEN || pos.x >= LCD_WIDTH || pos.y >= LCD_HEIGHT) return;
  const u32 x1 = u32{pos.x} + pos.w > LCD_WIDTH ? LCD_WIDTH : u32{pos.x} + pos.w;
  const u32 y1 = u32{pos.y} + pos.h > LCD_HEIGHT ? LCD_HEIGHT : u32{pos.y} + pos.h;
  for (u32 r = pos.y; r < y1; ++r)
    for (u32 c = pos.x; c < x1; ++c) vScreenMem[dst][r * LCD_WIDTH + c] = vScreenMem[src][r * LCD_WIDTH + c];
}

namespace {
// The window, then rows top..bottom-1 of columns left..right-1 of the working screen.
void kre_Stream(u16 l, u16 t, u16 r, u16 b) {
  const u8 s = lcd_GetWorkingScreen();
  if (s >= DSC_NB_SCREEN) return;
  const u16* p = vScreenMem[s];
  lcd_Lock();
  lcd_SetPixelArea(l, t, static_cast<u16>(r - 1), static_cast<u16>(b - 1));
  for (u16 y = t; y < b; ++y) {
    const u16* row = p + y * LCD_WIDTH;
    for (u16 x = l; x < r; ++x) LCDWriteDatCl(row[x]);
  }
  lcd_Unlock();
}
}  // namespace

void lcd_InvalidateGraphicSub(u16 l, u16 t, u16 r, u16 b) {
  if (l > r || t > b) return;
  if (r > LCD_WIDTH) r = LCD_WIDTH;
  if (b > LCD_HEIGHT) b = LCD_HEIGHT;
  // A rectangle without pixels opens no window: the controller refuses a
  // window whose last row or column comes before its first.
  if (l >= r || t >= b) return;
  kre_Stream(l, t, r, b);
}

void lcd_InvalidateGraphicSubFast(u16 l, u16 t, u16 r, u16 b) {
  SetMainLcd();
  if (r <= l || (r - l) % 4 != 0 || r > LCD_WIDTH || b > LCD_HEIGHT || t >= b) return;
  kre_Stream(l, t, r, b);
}

void lcd_InvalidateGraphicSubSlow(u16 l, u16 t, u16 r, u16 b) {
  SetMainLcd();
  if (r <= l || r > LCD_WIDTH || b > LCD_HEIGHT || t >= b) return;
  kre_Stream(l, t, r, b);
}

namespace {
bool g_RefreshHeld = false;
}  // namespace
void lk4_HoldRefresh(bool vp_Hold) { g_RefreshHeld = vp_Hold; }
bool lk4_RefreshHeld() { return g_RefreshHeld; }

void lk4_9LcdInvalidate(s16 x, s16 y, s16 w, s16 h, u8 back, u8 mainsub) {
  if (g_RefreshHeld) return;  // drawn into screen memory only
  auto* m = static_cast<t_LcdInvalid*>(RtkGetMemory(sizeof(t_LcdInvalid)));
  if (m == nullptr) return;  // refused by the kernel, which has reported it
  m->v_x_pos = x;
  m->v_y_pos = y;
  m->v_width = w;
  m->v_height = h;
  m->v_format = 0;
  m->v_back = back;
  m->v_mainsub = mainsub;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_MMI), Rtk_Identity(0, PROCESS_HSC), MOBI_LCD_INVALID_REQ,
                          &m->s_Header);
}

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
u8 kreGetCombinedFont(u8 size, u8 style, u8* out, const u16* codes, u16 left) {
  if (!codes || !out || left == 0) return 0;
  // The cell rules read up to three codes: a text cut at `left` ends there.
  const u16 a_Cell[4] = {codes[0], left > 1 ? codes[1] : u16{0}, left > 2 ? codes[2] : u16{0}, 0};
  if (!kreIsCombineChar(a_Cell)) return 1;
  u16 used = kreGetCombinedCode(nullptr, a_Cell);
  if (used <= 1) return 1;
  const u8* base = SearchFontTablebyCode(size, style, codes[0]);
  const kreFontIndex_t* r = GetFontIdx(size, style, codes[0]);
  if (!base || !r) return 1;
  const u8 h = dsc0_GlyphHeight(size, style, codes[0]);
  const s32 bw = base[0] & 0x7F, planes = r->bpp;
  const u32 n = dsc0_BandBytes(static_cast<s16>(bw), h, r->bpp);
  if (n + 1 > KRE_COMBINED_MAX) return 1;
  std::memcpy(out, base, n + 1);
  for (u16 k = 1; k < used; ++k) {
    const u8* mark = SearchFontTablebyCode(size, style, codes[k]);
    const kreFontIndex_t* mr = GetFontIdx(size, style, codes[k]);
    // A glyph of another depth or line height (a fallback size) is left out.
    if (!mark || !mr || mr->bpp != r->bpp || dsc0_GlyphHeight(size, style, codes[k]) != h) continue;
    const s32 mw = mark[0] & 0x7F;
    for (s32 band = 0; band < (h + 7) / 8; ++band)
      for (s32 c = 0; c < mw; ++c) {
        // Set against the base's right edge (the fonts draw a mark in a cell
        // whose right end is the base's); columns left of the base are dropped.
        const s32 dcol = bw - mw + c;
        if (dcol < 0 || dcol >= bw) continue;
        for (s32 pl = 0; pl < planes; ++pl)
          out[1 + (band * bw + dcol) * planes + pl] |= mark[1 + (band * mw + c) * planes + pl];
      }
  }
  return static_cast<u8>(used);
}
