// Where wrapped text lands: text objects made for an area and drawn, then the
// glyphs found in screen memory (the look rig's glyph-box dump) compared, code
// and position, with the lines the wrap rules give. The size-16 font draws the
// letters a to h and A in one width `cw` (text_wrap_test checks it); of the
// digits only 1 is narrower, which leaves the 20-digit case's lines as they are.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "glyph_boxes.h"
#include "kre1text.h"
#include "rtkgener.h"
#include "task_rig.h"

namespace {

using look_rig::Describe;
using look_rig::FindGlyphs;
using look_rig::GlyphBox;

constexpr u8 SIZE = KRE_FONTSIZE_16;

// Makes the object for the area, draws it on a white screen and dumps the glyphs of the candidates.
std::vector<GlyphBox> Drawn(const std::string& text, u16 wrap, u16 weight, u16 w, u16 h, const std::u16string& cand) {
  for (auto& p : vScreenMem[0]) p = DSC_WHITE;
  kdxText_t t{};
  t.textinfo.data = static_cast<u8*>(RtkGetMemory(static_cast<u16>(text.size() + 1)));
  std::memcpy(t.textinfo.data, text.c_str(), text.size() + 1);
  t_Position_t a{};
  a.w = w, a.h = h;
  t_kdxTextStyle_t st{};
  st.fontsize = SIZE;
  st.wrap = wrap;
  st.Weight = weight;
  kcp_MakeTextObj(&a, &st, &t);
  kdxDisplayText(&a, &st, &t, DSC_BLACK, 0);
  kcp_ReleaseTextObj(&t);
  const int fh = kreGetFontHeight(SIZE);
  std::vector<int> tops;
  for (int y = 0; y + fh <= 128; y += fh) tops.push_back(y);
  return FindGlyphs(SIZE, 0, cand, tops);
}

// Boxes of lines of text, each line at x 0 and one font height below the
// last, each glyph one width (the font's) after the one before.
std::vector<GlyphBox> Lines(const std::vector<std::u16string>& lines) {
  std::vector<GlyphBox> v;
  const int fh = kreGetFontHeight(SIZE);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    int x = 0;
    for (char16_t c : lines[l]) {
      if (c != u' ') v.push_back({c, x, static_cast<int>(l) * fh});
      x += kreGetFontWidthNew(SIZE, 0, c);
    }
  }
  return v;
}

TEST(TextLayout, WrappedLinesLandWhereTheRulesPutThem) {
  task_rig::run_in_task({}, [] {
    const int cw = kreGetFontWidthNew(SIZE, 0, 'a'), fh = kreGetFontHeight(SIZE);
    const std::u16string letters = u"abcdefghA0123456789";
    const struct {
      const char* what;
      std::string text;
      u16 wrap, weight;
      int w_in_cw, h_in_lines;
      std::vector<std::u16string> lines;
    } cases[] = {
        {"two words, word wrap", "abc def", KDX_TEXTWRAP_WORDWRAP, 0, 5, 3, {u"abc", u"def"}},
        {"an overlong word split by characters",
         "abcdefghab",
         KDX_TEXTWRAP_WORDWRAP,
         0,
         4,
         3,
         {u"abcd", u"efgh", u"ab"}},
        {"a line feed at the start takes a line of its own", "\nab", KDX_TEXTWRAP_WRAP, 0, 4, 3, {u"", u"ab"}},
        {"bottom weight: 20 digits in 16 give 4 then 16",
         "01234567890123456789",
         KDX_TEXTWRAP_WRAP,
         KDX_TEXTWEIGHT_BOTTOM,
         16,
         2,
         {u"0123", u"4567890123456789"}},
        {"character wrap", "abcdefgh", KDX_TEXTWRAP_WRAP, 0, 3, 3, {u"abc", u"def", u"gh"}},
        {"only the lines of a page", "abcdefgh", KDX_TEXTWRAP_WRAP, 0, 3, 2, {u"abc", u"def"}},
    };
    for (const auto& c : cases) {
      const auto got = Drawn(c.text, c.wrap, c.weight, static_cast<u16>(c.w_in_cw * cw),
                             static_cast<u16>(c.h_in_lines * fh), letters);
      EXPECT_EQ(Describe(got), Describe(Lines(c.lines))) << c.what;
    }
    // The abbreviation mark as the last character is drawn as the middle dot.
    const auto mark = Drawn("A\x81", KDX_TEXTWRAP_NONE, 0, 100, static_cast<u16>(fh), u"A\u00B7\u0081");
    EXPECT_EQ(Describe(mark), Describe({{u'A', 0, 0}, {0x00B7, cw, 0}}));
    // An area lower than the font draws nothing.
    EXPECT_TRUE(Drawn("abc", KDX_TEXTWRAP_WRAP, 0, 100, static_cast<u16>(fh - 1), letters).empty());
  });
}

}  // namespace
