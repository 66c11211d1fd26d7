// Drawing lines of text: vertical and horizontal alignment, the line ending at
// a glyph wider than what remains, the target, the dial colours. The expected
// screen is the glyphs drawn one by one at the places the alignment rules give
// (x advancing by each glyph's width `cw`, the letters a to h sharing it).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "kre1text.h"

namespace {

constexpr u8 SIZE = KRE_FONTSIZE_16;
u16 Cw() { return kreGetFontWidthNew(SIZE, 0, 'a'); }

std::vector<u16> Snapshot() { return std::vector<u16>(vScreenMem[0], vScreenMem[0] + 128 * 128); }
void Clear() {
  for (auto& p : vScreenMem[0]) p = DSC_WHITE;
}
// The expected screen: the letters drawn one by one from (x, y).
std::vector<u16> Expected(const char* text, int x, int y, u16 colour = DSC_BLACK) {
  Clear();
  lcd_SetFont(kreFontIdTable[SIZE * 4], 0xFF);
  lcd_SetWorkingScreen(0);
  for (const char* p = text; *p; ++p)
    x += dsc0_DrawChar(static_cast<s16>(x), static_cast<s16>(y), static_cast<u8>(*p), colour, 0, 0);
  auto v = Snapshot();
  Clear();
  return v;
}

t_kdxTextStyle_t Style(u16 align) {
  t_kdxTextStyle_t st{};
  st.fontsize = SIZE;
  st.align = align;
  return st;
}

t_Position_t Area(u16 x, u16 y, u16 w, u16 h) {
  t_Position_t a{};
  a.x = x, a.y = y, a.w = w, a.h = h;
  return a;
}

TEST(TextDraw, AlignmentAndClipping) {
  const u16 cw = Cw(), fh = kreGetFontHeight(SIZE);
  const auto s = reinterpret_cast<const u8*>("abcd");
  const struct {
    const char* what;
    t_Position_t area;
    u16 align;
    u16 start, length;
    const char* drawn;
    int x, y;
  } cases[] = {
      {"left, top", Area(3, 20, 100, static_cast<u16>(fh + 10)), 0, 0, 0, "abcd", 3, 20},
      {"middle", Area(3, 20, 100, static_cast<u16>(fh + 10)), KDX_ALIGN_MIDDLE, 0, 0, "abcd", 3, 25},
      {"bottom", Area(3, 20, 100, static_cast<u16>(fh + 10)), KDX_ALIGN_BOTTOM, 0, 0, "abcd", 3, 30},
      {"centred", Area(0, 0, static_cast<u16>(10 * cw), fh), KDX_ALIGN_CENTER, 0, 0, "abcd", 3 * cw, 0},
      {"right", Area(0, 0, static_cast<u16>(10 * cw), fh), KDX_ALIGN_RIGHT, 0, 0, "abcd", 6 * cw, 0},
      {"a part", Area(0, 0, 100, fh), 0, 1, 2, "bc", 0, 0},
      {"a glyph wider than what remains ends the line", Area(0, 0, static_cast<u16>(2 * cw + 1), fh), 0, 0, 0, "ab", 0,
       0},
  };
  for (const auto& c : cases) {
    const auto want = Expected(c.drawn, c.x, c.y);
    const auto st = Style(c.align);
    kdxDisplayStr(&c.area, &st, s, c.start, c.length, DSC_BLACK, 0);
    EXPECT_TRUE(Snapshot() == want) << c.what;
  }
  // Nothing: an area lower than the font, another target, a start past the end.
  const auto blank = Expected("", 0, 0);
  const auto st = Style(0);
  const t_Position_t low = Area(0, 0, 100, static_cast<u16>(fh - 1)), ok = Area(0, 0, 100, fh);
  kdxDisplayStr(&low, &st, s, 0, 0, DSC_BLACK, 0);
  kdxDisplayStr(&ok, &st, s, 0, 0, DSC_BLACK, 1);
  kdxDisplayStr(&ok, &st, s, 9, 0, DSC_BLACK, 0);
  EXPECT_TRUE(Snapshot() == blank);
}

TEST(TextDraw, DialColours) {
  for (u16 k = 0; k < KRE_NB_DIAL_COLOUR; ++k) gv_DialFontColor[k] = static_cast<u16>(0x100 + k);
  gv_TextCharOffset = 0;
  LcdPattern = 0;
  gv_MonoFontColor = 0;
  EXPECT_EQ(kre_DialColour(3), DSC_WHITE);  // dark skin
  LcdPattern = 1;
  EXPECT_EQ(kre_DialColour(3), DSC_BLACK);
  gv_MonoFontColor = 1;  // the cycle: entry (index mod 13) - 1, the last entry at multiples of 13
  const struct {
    u16 offset, index, entry;
  } cycle[] = {{0, 1, 0}, {0, 12, 11}, {0, 13, 22}, {0, 14, 0}, {10, 3, 22}, {10, 4, 0}};
  for (const auto& c : cycle) {
    gv_TextCharOffset = c.offset;
    EXPECT_EQ(kre_DialColour(c.index), 0x100 + c.entry) << c.offset << "+" << c.index;
  }
  for (u8 setting = 2; setting <= 10; ++setting) {
    gv_MonoFontColor = setting;
    EXPECT_EQ(kre_DialColour(0), 0x100 + setting + 12);
  }
  gv_MonoFontColor = 0;
  LcdPattern = 0;
}

}  // namespace
