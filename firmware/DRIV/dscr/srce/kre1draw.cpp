// Box fill, screen copies, the transfer to the panel, the refresh request and
// the composed glyphs of the display driver (see kre_text.h, kre1draw.h).
#include "kre1draw.h"

#include <cstring>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "hsc0msg.h"
#include "kre0comb.h"
#include "lcd.h"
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
