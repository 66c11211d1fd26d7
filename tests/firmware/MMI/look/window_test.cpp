// The text windows as glyph boxes: the format window (lines wrapped, aligned
// and flowing down the window) and the label rows, the glyphs found in screen
// memory by the look rig's dump and compared with where the window rules put
// them (x advancing by each glyph's width in the window's font).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "glyph_boxes.h"
#include "lk4disp.h"

namespace {

using look_rig::Describe;
using look_rig::FindGlyphsInFont;
using look_rig::GlyphBox;

constexpr u8 FONT = 7;
const std::u16string LETTERS = u"abcdefgh1";

int W(char16_t c) { return GetImageLengthNew(c, FONT); }
int W(const std::string& s) {
  int w = 0;
  for (char c : s) w += W(static_cast<char16_t>(c));
  return w;
}
// The boxes of a line of text drawn from (x, y).
std::vector<GlyphBox> At(const std::string& s, int x, int y) {
  std::vector<GlyphBox> v;
  for (char c : s) {
    if (c != ' ') v.push_back({static_cast<std::uint16_t>(c), x, y});
    x += W(static_cast<char16_t>(c));
  }
  return v;
}
std::vector<GlyphBox> operator+(std::vector<GlyphBox> a, const std::vector<GlyphBox>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
void White() {
  for (auto& p : vScreenMem[0]) p = DSC_WHITE;
}
std::vector<GlyphBox> Found(std::vector<int> tops) { return FindGlyphsInFont(FONT, LETTERS, tops); }
const u8* U(const char* s) { return reinterpret_cast<const u8*>(s); }
int Len(const char* s) { return static_cast<int>(std::string(s).size()); }

TEST(Window, FormatWindowLines) {
  const int fh = aFontHeight[FONT];
  const char* two = "abc def";
  const struct {
    const char* what;
    const char* text;
    u16 format;
    int w, h;
    std::vector<GlyphBox> want;
    int moved;  // lines the window moved down
  } cases[] = {
      {"word wrap: two words on two lines", two, LK_FMT_WORDWRAP, W(two) - 1, 3 * fh,
       At("abc", 10, 20) + At("def", 10, 20 + fh), 2},
      {"no word wrap: cut where the width is reached", two, 0, W("abc d") + 1, 3 * fh,
       At("abc d", 10, 20) + At("ef", 10, 20 + fh), 2},
      {"lines past the window are not drawn", "abcdefgh", 0, W("abc") + 1, 2 * fh,
       At("abc", 10, 20) + At("def", 10, 20 + fh), 2},
      {"a window lower than the font still draws one line", two, LK_FMT_WORDWRAP, W(two) - 1, fh - 3, At("abc", 10, 20),
       1},
      {"centred", "ab", LK_FMT_CENTRE, 100, fh, At("ab", 10 + (100 - W("ab")) / 2, 20), 1},
      {"right aligned", "ab", LK_FMT_RIGHT, 100, fh, At("ab", 10 + 100 - W("ab"), 20), 1},
  };
  for (const auto& c : cases) {
    White();
    lk4_10WriteWindow1(10, 20, static_cast<s16>(c.w), static_cast<s16>(c.h), FONT, U(c.text), Len(c.text), c.format, 0,
                       0, DSC_BLACK, 0);
    EXPECT_EQ(Describe(Found({20, 20 + fh, 20 + 2 * fh})), Describe(c.want)) << c.what;
    EXPECT_EQ(fy_pos, 20 + c.moved * fh) << c.what;
    EXPECT_EQ(f_height, c.h - c.moved * fh) << c.what;
  }
  // Consecutive writes flow down the window.
  White();
  lk4_10WriteWindow1(0, 0, 100, 3 * fh, FONT, U("ab"), 2, 0, 0, 0, DSC_BLACK, 0);
  lk4_10WriteWindow(U("cd"), 2, 0, 0, 0, DSC_BLACK, 0);
  EXPECT_EQ(Describe(Found({0, fh})), Describe(At("ab", 0, 0) + At("cd", 0, fh)));
  // A single line (0x0800): every line at the same y, the window does not move.
  White();
  lk4_10WriteWindow1(0, 30, static_cast<s16>(W(two) - 1), static_cast<s16>(3 * fh), FONT, U(two), Len(two),
                     LK_FMT_WORDWRAP | LK_FMT_SINGLE_LINE, 0, 0, DSC_BLACK, 0);
  EXPECT_EQ(fy_pos, 30);
  EXPECT_EQ(f_height, 3 * fh);
  EXPECT_TRUE(Found({30 + fh}).empty());
  bool ink = false;
  for (int y = 30; y < 30 + fh; ++y)
    for (int x = 0; x < 128; ++x) ink = ink || vScreenMem[0][y * 128 + x] != DSC_WHITE;
  EXPECT_TRUE(ink);
  // Nothing for a null text or a length of 0.
  White();
  lk4_10WriteWindow1(0, 0, 100, fh, FONT, U("ab"), 0, 0, 0, 0, DSC_BLACK, 0);
  lk4_10WriteWindow1(0, 0, 100, fh, FONT, nullptr, 2, 0, 0, 0, DSC_BLACK, 0);
  EXPECT_TRUE(Found({0}).empty());
  EXPECT_EQ(fy_pos, 0);
}

TEST(Window, LabelRows) {
  constexpr u16 G = 0x1234;
  auto fill = [] {
    for (auto& p : vScreenMem[0]) p = G;
  };
  auto row_untouched = [](int y) {
    for (int r = y; r < y + 16; ++r)
      for (int x = 0; x < 128; ++x)
        if (vScreenMem[0][r * 128 + x] != G) return false;
    return true;
  };
  // 0x23: rows 2 to 4 (y 16, 32, 48); one short line leaves the lower two untouched, its row blanked white.
  fill();
  lk4_7WriteWindow(0x23, U("abc"), 3, 0, 0, 0);
  EXPECT_EQ(vScreenMem[0][20 * 128 + 127], DSC_WHITE);
  EXPECT_TRUE(row_untouched(0));
  EXPECT_TRUE(row_untouched(32));
  EXPECT_TRUE(row_untouched(48));
  for (auto& p : vScreenMem[0])
    if (p == G) p = DSC_WHITE;
  EXPECT_EQ(Describe(Found({16})), Describe(At("abc", 0, 16)));
  // A row of exactly 128 pixels: k letters a and j ones.
  std::string exact;
  for (int k = 0; k * W(u'a') <= 128 && exact.empty(); ++k)
    if ((128 - k * W(u'a')) % W(u'1') == 0)
      exact = std::string(k, 'a') + std::string((128 - k * W(u'a')) / W(u'1'), '1');
  ASSERT_FALSE(exact.empty());
  ASSERT_EQ(W(exact), 128);
  White();
  lk4_7WriteWindow(0x22, U((exact + "b").c_str()), Len((exact + "b").c_str()), 0, 0, 0);
  EXPECT_EQ(Describe(Found({16, 32})), Describe(At(exact, 0, 16) + At("b", 0, 32)));
  // With word wrap and a space in the row, the word that reaches 128 moves to the next row.
  const std::string words = "ab " + exact.substr(0, exact.size() - 3);
  ASSERT_GE(W(words), 128);
  White();
  lk4_7WriteWindow(0x22, U(words.c_str()), Len(words.c_str()), LK_FMT_WORDWRAP, 0, 0);
  EXPECT_EQ(Describe(Found({16, 32})), Describe(At("ab", 0, 16) + At(words.substr(3), 0, 32)));
  // 0x99: row 2 and 8 rows.
  White();
  lk4_7WriteWindow(0x99, U("ab"), 2, 0, 0, 0);
  EXPECT_EQ(Describe(Found({0, 16})), Describe(At("ab", 0, 16)));
}

// A Thai cell is never split: at exactly the window's width the marks that
// join the last consonant stay on its line.
TEST(Window, ThaiCellsStayWhole) {
  const int fh = aFontHeight[FONT];
  // KO KAI, SARA I, MAI EK twice: each cell one glyph wide (the composed marks take no width).
  const char* text = "\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB9\x88\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB9\x88";
  const u16 cell[] = {0x0E01, 0x0E34, 0x0E48, 0};
  const int cw = CountImagLengthNew(cell, 3, FONT);
  ASSERT_GT(cw, 0);
  ASSERT_EQ(CountImagLengthNew(cell, 1, FONT), cw);
  const struct { int width, lines; } cases[] = {{2 * cw, 1}, {2 * cw - 1, 2}, {cw, 2}};
  for (const auto& c : cases) {
    White();
    lk4_10WriteWindow1(0, 0, static_cast<s16>(c.width), static_cast<s16>(4 * fh), FONT, U(text), Len(text), 0, 0, 0,
                       DSC_BLACK, 0);
    EXPECT_EQ(fy_pos, c.lines * fh) << "width " << c.width;
  }
}

}  // namespace
