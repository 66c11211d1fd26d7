// Text measurement and string drawing of the display driver: the widths of
// UTF-8 text in the proportional fonts, how much of it fits in a width, the
// dial colours and the drawing of one line glyph by glyph (see kre_text.h).
#include <cstring>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "kre0comb.h"
#include "kre0utf8.h"
#include "kre1draw.h"
#include "kre_text.h"

bool kre_IsBreak(u8 c) { return c == '\n' || c == '\r'; }

u16 kre_Len(const u8* s) {
  u16 n = 0;
  while (s[n] != 0 && n < 0xFFFF) ++n;
  return n;
}

namespace {

// The first bytes of a text decoded unit by unit: units, the byte offset of
// each, ended by a 0 unit.
struct t_Decoded {
  u16 n = 0;
  u16 units[KRE_TEXT_MAX_BYTES + 1];
  u16 offsets[KRE_TEXT_MAX_BYTES + 1];
};
void kre_Decode(const u8* s, u16 len, t_Decoded* d) {
  if (len > KRE_TEXT_MAX_BYTES) len = KRE_TEXT_MAX_BYTES;
  u16 i = 0;
  d->n = 0;
  while (i < len && s[i] != 0) {
    d->offsets[d->n] = i;
    i = static_cast<u16>(i + kre_DecodeChar(s + i, static_cast<u16>(len - i), &d->units[d->n]));
    ++d->n;
  }
  d->offsets[d->n] = i;
  d->units[d->n] = 0;
}

// Units of the cell starting at k (a composed Thai cell counts once).
u16 kre_Cell(const u16* units, u16 k, u16 n) {
  if (!kreIsCombineChar(units + k)) return 1;
  u16 c = kreGetCombinedCode(nullptr, units + k);
  if (c < 1) c = 1;
  return k + c > n ? static_cast<u16>(n - k) : c;
}

}  // namespace

u16 kreGetFontHeight(u8 size) { return size < sizeof kreFontHeight ? kreFontHeight[size] : 0; }

u16 kreGetTextWidth(u8 size, u8 style, const u8* s, u16 start, u16 length) {
  if (!s) return 0;
  const u16 len = kre_Len(s);
  if (start >= len) return 0;
  u16 n = static_cast<u16>(len - start);
  if (length != 0 && length < n) n = length;
  if (n > KRE_TEXT_MAX_BYTES) n = KRE_TEXT_MAX_BYTES;
  u16 a_Units[KRE_UTF8_MAX_CHARS + 1];
  u16 v_Units = UTF8Decode(s + start, a_Units, n, KRE_UTF8_MAX_CHARS + 1);
  u16 a_Glyphs[KRE_UTF8_MAX_CHARS * 3 + 1] = {};
  u16 v_Glyphs = v_Units;
  kreGlyphRendering(a_Glyphs, KRE_UTF8_MAX_CHARS * 3, a_Units, &v_Glyphs);
  a_Glyphs[v_Glyphs] = 0;
  u32 w = 0;
  for (u16 k = 0; k < v_Glyphs;) {
    w += kreGetFontWidthNew(size, style, a_Glyphs[k]);
    k = static_cast<u16>(k + kre_Cell(a_Glyphs, k, v_Glyphs));
  }
  if (v_Glyphs > 0 && a_Glyphs[v_Glyphs - 1] == KRE_ABBREV_MARK) w += kreGetFontWidthNew(size, style, KRE_MIDDLE_DOT);
  return w > 0xFFFF ? u16{0xFFFF} : static_cast<u16>(w);
}

u16 kreGetEnableNbChar(u16 width, u8 size, u8 style, const u8* s) {
  if (!s) return 0;
  if (kre_IsBreak(s[0])) return 1;
  static t_Decoded s_Text;  // the engine's task only
  kre_Decode(s, kre_Len(s), &s_Text);
  u32 total = 0;
  u16 k = 0;
  while (k < s_Text.n && s_Text.units[k] != '\r') {
    const u16 cell = kre_Cell(s_Text.units, k, s_Text.n);
    const u16 w = kreGetFontWidthNew(size, style, s_Text.units[k]);
    if (total + w > width) break;
    total += w;
    k = static_cast<u16>(k + cell);
  }
  if (k == 0) return k < s_Text.n && s_Text.units[0] != '\r' ? 0 : 1;  // too wide, or nothing to take
  return s_Text.offsets[k];
}

u8 gv_MonoFontColor;
u16 gv_DialFontColor[KRE_NB_DIAL_COLOUR];
u16 gv_TextCharOffset;

u16 mms3_312GetCurrentTextEffectColor() { return LcdPattern ? DSC_BLACK : DSC_WHITE; }

u16 kre_DialColour(u16 k) {
  if (gv_MonoFontColor == 0) return mms3_312GetCurrentTextEffectColor();
  if (gv_MonoFontColor == 1) {
    const u16 r = static_cast<u16>((gv_TextCharOffset + k) % 13);
    return gv_DialFontColor[(r + KRE_NB_DIAL_COLOUR - 1) % KRE_NB_DIAL_COLOUR];
  }
  if (gv_MonoFontColor <= 10) return gv_DialFontColor[gv_MonoFontColor + 12];
  return mms3_312GetCurrentTextEffectColor();
}

namespace {
bool kre_IsDialSize(u8 size) {
  return size == KRE_FONTSIZE_HUGE || size == KRE_FONTSIZE_DIAL_SMALL || size == KRE_FONTSIZE_DIAL_MEDIUM ||
         size == KRE_FONTSIZE_DIAL_LARGE;
}
u8 kre_Font(u8 size, u8 style) {
  const u16 i = static_cast<u16>(size * DSC_NB_FONT_STYLE + (style & 3));
  return i < DSC_NB_FONT_ID ? kreFontIdTable[i] : DSC_DEFAULT_FONT;
}
}  // namespace

namespace {
// Raster operation of a glyph for the font mode: reverse 16, reverse and
// outline 48, outline 32.
u16 kre_GlyphRop(u16 mode) {
  const bool rev = mode & KRE_FONTMODE_REVERSE, out = mode & KRE_FONTMODE_OUTLINE;
  return static_cast<u16>((rev ? DSC_FMT_INVERSE : 0) | (out ? DSC_FMT_OUTLINE : 0));
}
// Underline at the font's last row, strike-through at half its height, across
// the glyph's width in the glyph's colour (white when reversed, as the driver
// draws a reversed glyph), clipped to the screen.
void kre_GlyphLines(const t_Position_t* a, u8 size, u16 mode, u16 w, u16 colour) {
  if ((mode & (KRE_FONTMODE_UNDERLINE | KRE_FONTMODE_STRIKETHROUGH)) == 0 || w == 0) return;
  const u16 h = kreGetFontHeight(size);
  const bool rev = mode & KRE_FONTMODE_REVERSE;
  const u16 c = rev ? DSC_WHITE : colour, rop = rev ? KRE_ROP_INVERSE : 0;
  auto line = [&](u32 y) {
    if (y >= LCD_HEIGHT || a->x >= LCD_WIDTH) return;
    const u16 n = static_cast<u16>(a->x + w > LCD_WIDTH ? LCD_WIDTH - a->x : w);
    dsc0_FillBox(a->x, static_cast<u16>(y), n, 1, c, rop, 0);
  };
  if (h == 0) return;
  if (mode & KRE_FONTMODE_UNDERLINE) line(u32{a->y} + h - 1);
  if (mode & KRE_FONTMODE_STRIKETHROUGH) line(u32{a->y} + h / 2);
}
// One glyph, or a composed bitmap when pp_Comb is set.
u16 kre_DrawGlyph(const t_Position_t* a, u8 size, u8 style, u16 mode, u16 code, const u8* comb, u16 colour, u8 target) {
  if (!a || target != 0) return 0;
  lcd_SetFont(kre_Font(size, style), 0xFF);
  lcd_SetWorkingScreen(0);
  const s16 x = static_cast<s16>(a->x), y = static_cast<s16>(a->y);
  const u8 font = kre_Font(size, style);
  const int times = (style & 3) == KRE_FONTSTYLE_BOLDITALIC ? 2 : 1;
  u16 w = 0;
  for (int k = 0; k < times; ++k) {
    const s16 gx = static_cast<s16>(x + k);
    if (mode & KER_FONTMODE_COLOR)
      w = comb ? lcd_WriteCharNew2(gx, y, code, comb, font, DSC_ROP_WAP, 1)
               : lcd_WriteCharNew(gx, y, code, font, DSC_ROP_WAP, 1);
    else
      w = comb ? dsc0_DrawChar2(gx, y, code, comb, colour, kre_GlyphRop(mode), 0)
               : dsc0_DrawChar(gx, y, code, colour, kre_GlyphRop(mode), 0);
  }
  kre_GlyphLines(a, size, mode, w, (mode & KER_FONTMODE_COLOR) ? gv_LcdTextColor : colour);
  return w;
}
// The initials of the phone-book search: the second typed initial starts the second box.
inline constexpr u16 KRE_SECOND_INITIAL_X = 71;

// What the engine registered (nothing before its start: no editor inset, no second initial).
const t_kre_TextHooks* p_kre_TextHooks = nullptr;
bool kre_EditorInset() {
  return p_kre_TextHooks != nullptr && p_kre_TextHooks->p_EditorInset != nullptr && p_kre_TextHooks->p_EditorInset();
}
bool kre_TakeSecondInitial() {
  return p_kre_TextHooks != nullptr && p_kre_TextHooks->p_TakeSecondInitial != nullptr &&
         p_kre_TextHooks->p_TakeSecondInitial();
}
}  // namespace

void kre_SetTextHooks(const t_kre_TextHooks* sp_Hooks) { p_kre_TextHooks = sp_Hooks; }

u16 DisplayCh(const t_Position_t* a, u8 size, u8 style, u16 mode, u16 code, u16 colour, u8 target) {
  return kre_DrawGlyph(a, size, style, mode, code, nullptr, colour, target);
}

u16 DisplayCh2(const t_Position_t* a, u8 size, u8 style, u16 mode, u16 code, const u8* comb, u16 colour, u8 target) {
  if (!comb) return 0;
  return kre_DrawGlyph(a, size, style, mode, code, comb, colour, target);
}

u16 kdx_DisplayString(const t_Position_t* a, const t_kdxTextStyle_t* st, const u8* s, u16 start, u16 length, u16 colour,
                      u8 target) {
  if (!a || !st || !s || target != 0) return 0;
  const u16 len = kre_Len(s);
  if (start >= len) return 0;
  u16 n = static_cast<u16>(len - start);
  if (length != 0 && length < n) n = length;
  if (n > KRE_TEXT_MAX_BYTES) n = KRE_TEXT_MAX_BYTES;
  const u8 size = static_cast<u8>(st->fontsize), style = static_cast<u8>(st->fontstyle);
  // One pixel in from the left for size 14 centred vertically, and in the editors that ask for it.
  const u16 offset = (size == KRE_FONTSIZE_14 && st->align == KDX_ALIGN_MIDDLE) || kre_EditorInset() ? 1 : 0;
  u16 a_Units[KRE_UTF8_MAX_CHARS + 1];
  const u16 v_Units = UTF8Decode(s + start, a_Units, n, KRE_UTF8_MAX_CHARS + 1);
  u16 a_Glyphs[KRE_UTF8_MAX_CHARS * 3 + 1] = {};
  u16 v_Glyphs = v_Units;
  kreGlyphRendering(a_Glyphs, KRE_UTF8_MAX_CHARS * 3, a_Units, &v_Glyphs);
  a_Glyphs[v_Glyphs] = 0;
  const u16 width = kreGetTextWidth(size, style, s, start, n);
  u16 x = a->x;
  if (width <= a->w) {
    if ((st->align & 7) == KDX_ALIGN_CENTER) x = static_cast<u16>(x + (a->w - width) / 2);
    if ((st->align & 7) == KDX_ALIGN_RIGHT) x = static_cast<u16>(x + a->w - width);
  }
  const bool dial = kre_IsDialSize(size);
  const u16 room = a->w > offset ? static_cast<u16>(a->w - offset) : 0;
  u16 drawn = 0;
  for (u16 k = 0; k < v_Glyphs && a_Glyphs[k] != 0;) {
    u16 code = a_Glyphs[k];
    if (k + 1 == v_Glyphs && code == KRE_ABBREV_MARK) code = KRE_MIDDLE_DOT;
    const u16 cell = kre_Cell(a_Glyphs, k, v_Glyphs);
    const u16 gw = kreGetFontWidthNew(size, style, code);
    if (drawn + gw > room) break;
    u16 c = colour, mode = st->fontmode;
    if (dial) {
      c = gv_LcdTextColor = kre_DialColour(k);
      mode = static_cast<u16>(mode | KER_FONTMODE_COLOR);
    }
    t_Position_t g = *a;
    g.x = static_cast<u16>(x + drawn + offset);
    g.w = static_cast<u16>(room - drawn);
    if ((k == 1 || k == 2) && kre_TakeSecondInitial()) g.x = KRE_SECOND_INITIAL_X;
    u16 used = 0;
    if (cell > 1) {
      u8 a_Comb[KRE_COMBINED_MAX];
      if (kreGetCombinedFont(size, style, a_Comb, a_Glyphs + k, static_cast<u16>(v_Glyphs - k)) > 1)
        used = DisplayCh2(&g, size, style, mode, code, a_Comb, c, target);
      else
        used = DisplayCh(&g, size, style, mode, code, c, target);
    } else {
      used = DisplayCh(&g, size, style, mode, code, c, target);
    }
    drawn = static_cast<u16>(drawn + (used ? used : gw));
    k = static_cast<u16>(k + cell);
  }
  return drawn;
}
