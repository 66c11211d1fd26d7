/*
 * Finds text on screen 0 by comparing pixels with glyphs drawn by the display code itself. Render
 * draws each candidate in black on white on screen 4 and captures it, Recolour maps it to the
 * colours looked for, and Matches compares it with screen 0 at one position. The searches by size
 * and style or by font end in FindGlyphsInColours, which scans the given line tops from left to
 * right.
 */
#include "glyph_boxes.h"

#include <cstdio>

#include "dsc0bitmap.h"
#include "dsc0low.h"

namespace look_rig {

namespace {

constexpr int kW = LCD_WIDTH, kH = LCD_HEIGHT;

struct Glyph {
  std::uint16_t code;
  int w, h;
  std::vector<std::uint16_t> px;  // w x h, black ink on white
  // Set when no pixel differs from white; such a glyph would match any stretch of bare paper, so
  // the search drops it.
  bool blank;
};

// The candidate drawn alone into screen 4 (saved and put back).
Glyph Render(std::uint8_t font, std::uint16_t code) {
  std::vector<std::uint16_t> saved(vScreenMem[4], vScreenMem[4] + kW * kH);
  for (auto& p : vScreenMem[4]) p = DSC_WHITE;
  const u8 old_font = lcd_GetFont(), old_screen = lcd_GetWorkingScreen();
  lcd_SetFont(font, 0xFF);
  lcd_SetWorkingScreen(4);
  Glyph g{code, dsc0_DrawChar(0, 0, code, DSC_BLACK, 0, 4), aFontHeight[font], {}, true};
  // Keeps the reads below inside the screen when the font is taller than it.
  if (g.h > kH) g.h = kH;
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w && x < kW; ++x) {
      g.px.push_back(vScreenMem[4][y * kW + x]);
      if (g.px.back() != DSC_WHITE) g.blank = false;
    }
  lcd_SetFont(old_font, 0xFF);
  lcd_SetWorkingScreen(old_screen);
  std::copy(saved.begin(), saved.end(), vScreenMem[4]);
  return g;
}

bool Matches(const Glyph& g, int x0, int y0) {
  // Refuses a glyph that would cross the right or bottom edge before any pixel is read. Refusing
  // zero width also keeps the search moving, as it advances by the width of its match.
  if (g.w <= 0 || x0 + g.w > kW || y0 + g.h > kH) return false;
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x)
      if (vScreenMem[0][(y0 + y) * kW + x0 + x] != g.px[static_cast<std::size_t>(y) * g.w + x]) return false;
  return true;
}

// The glyph in other colours: its ink (black) and its paper (white).
void Recolour(Glyph* g, std::uint16_t ink, std::uint16_t paper) {
  // Both colours are mapped in one pass, so a pixel changes once at most and white ink on black
  // paper swaps correctly.
  for (auto& p : g->px) p = p == DSC_BLACK ? ink : p == DSC_WHITE ? paper : p;
}

}  // namespace

GlyphInk InkOf(std::uint8_t font, std::uint16_t code) {
  const Glyph g = Render(font, code);
  GlyphInk out;
  out.width = g.w;
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w && x < kW; ++x)
      if (g.px[static_cast<std::size_t>(y) * g.w + x] != DSC_WHITE) out.ink.emplace_back(x, y);
  return out;
}

std::vector<GlyphBox> FindGlyphs(std::uint8_t size, std::uint8_t style, const std::u16string& candidates,
                                 const std::vector<int>& line_tops) {
  // Only the low two bits of the style choose the font: style 5 selects the same one as style 1.
  return FindGlyphsInFont(kreFontIdTable[size * DSC_NB_FONT_STYLE + (style & 3)], candidates, line_tops);
}

std::vector<GlyphBox> FindGlyphsInFont(std::uint8_t font, const std::u16string& candidates,
                                       const std::vector<int>& line_tops) {
  return FindGlyphsInColours(font, candidates, line_tops, DSC_BLACK, DSC_WHITE);
}

std::vector<GlyphBox> FindGlyphsInColours(std::uint8_t font, const std::u16string& candidates,
                                          const std::vector<int>& line_tops, std::uint16_t ink, std::uint16_t paper) {
  std::vector<Glyph> glyphs;
  for (char16_t c : candidates) {
    Glyph g = Render(font, c);
    Recolour(&g, ink, paper);
    if (!g.blank) glyphs.push_back(std::move(g));
  }
  std::vector<GlyphBox> found;
  for (int top : line_tops)
    for (int x = 0; x < kW;) {
      const Glyph* best = nullptr;
      for (const auto& g : glyphs)
        if ((!best || g.w > best->w) && Matches(g, x, top)) best = &g;
      if (!best) {
        ++x;
        continue;
      }
      found.push_back({best->code, x, top});
      // Continues after the matched cell: a glyph 6 wide found at 10 resumes the scan at 16.
      x += best->w;
    }
  return found;
}

std::string Describe(const std::vector<GlyphBox>& boxes) {
  std::string s;
  char b[32];
  for (const auto& g : boxes) {
    // The space, 0x20, falls outside this range and is written as U+0020, which keeps it visible;
    // an A at 3,16 gives A@3,16.
    if (g.code >= 0x21 && g.code < 0x7F)
      std::snprintf(b, sizeof b, "%c@%d,%d ", static_cast<char>(g.code), g.x, g.y);
    else
      std::snprintf(b, sizeof b, "U+%04X@%d,%d ", g.code, g.x, g.y);
    s += b;
  }
  return s;
}

}  // namespace look_rig
