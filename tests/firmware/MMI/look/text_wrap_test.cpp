// Text measurement and wrapping: widths, the fit, character and word wrap
// (bottom weight), the one-line forms. The font of size 16 draws every Latin
// letter a to h, A and 0 in one width `cw` (its glyph table's width): expected line
// tables follow the wrap rules in multiples of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dsc0low.h"
#include "kre1text.h"

namespace {

// Measuring and wrapping take the same size and style, so the widths computed here match those the
// wrap sees. The style field in Wrap stays at its zero initial value, which equals STYLE.
constexpr u8 SIZE = KRE_FONTSIZE_16, STYLE = 0;

u16 Cw(u16 code = 'a') { return kreGetFontWidthNew(SIZE, STYLE, code); }

using Lines = std::vector<std::pair<int, int>>;

// Gives each line as a pair of byte offset and byte length into the text, so a skipped character
// shows up as a gap between one pair's end and the next pair's offset.
Lines Wrap(u16 wrap, u16 weight, const std::string& text, u16 w) {
  t_kdxTextStyle_t st{};
  st.fontsize = SIZE;
  st.wrap = wrap;
  st.Weight = weight;
  // Left uninitialised: only the first n entries, those kcp_Wrap reports, may be read. The 64 here
  // and the 64 passed as capacity must stay equal.
  kdxTextLineInfo_t lines[64];
  const u16 n = kcp_Wrap(w, &st, reinterpret_cast<const u8*>(text.c_str()), lines, 64);
  Lines v;
  for (u16 k = 0; k < n; ++k) v.emplace_back(lines[k].offset, lines[k].length);
  return v;
}

// The other tests state areas as multiples of cw, so their expected tables hold only while this
// test passes.
TEST(TextWrap, TheFontIsOfOneWidthForTheseTexts) {
  ASSERT_GT(Cw(), 0);
  for (char c : std::string("abcdefgh0A")) ASSERT_EQ(Cw(static_cast<u8>(c)), Cw()) << c;
  // The space is narrower (the word-wrap cases hold for a space up to one cw).
  ASSERT_LE(Cw(' '), Cw());
}

// Lengths show who owns a separator. "abc def" in 5 cw gives {0,4}, the space included, while in
// "abcd efg" byte 4 belongs to no line. A line feed counts in the line it closes ({0,3} for
// "ab\ncd"), a carriage return does not ({0,2}, then {3,2}). With bottom weight the first line is
// the short one: 20 - 16 = 4.
TEST(TextWrap, Lines) {
  const u16 cw = Cw();
  const struct {
    const char* what;
    u16 wrap, weight;
    std::string text;
    u16 w;
    Lines want;
  } cases[] = {
      {"word wrap of two words", KDX_TEXTWRAP_WORDWRAP, 0, "abc def", static_cast<u16>(5 * cw), {{0, 4}, {4, 3}}},
      {"word wrap, the space that does not fit is skipped",
       KDX_TEXTWRAP_WORDWRAP,
       0,
       "abcd efg",
       static_cast<u16>(4 * cw),
       {{0, 4}, {5, 3}}},
      {"overlong word split by characters",
       KDX_TEXTWRAP_WORDWRAP,
       0,
       "abcdefghab",
       static_cast<u16>(4 * cw),
       {{0, 4}, {4, 4}, {8, 2}}},
      {"a line feed at the start is one line", KDX_TEXTWRAP_WORDWRAP, 0, "\n", static_cast<u16>(4 * cw), {{0, 1}}},
      {"a line feed after a word closes its line",
       KDX_TEXTWRAP_WORDWRAP,
       0,
       "ab\ncd",
       static_cast<u16>(9 * cw),
       {{0, 3}, {3, 2}}},
      {"empty text", KDX_TEXTWRAP_WORDWRAP, 0, "", static_cast<u16>(9 * cw), {}},
      {"character wrap", KDX_TEXTWRAP_WRAP, 0, "abcdefghab", static_cast<u16>(4 * cw), {{0, 4}, {4, 4}, {8, 2}}},
      {"character wrap, a carriage return starts the next line after it",
       KDX_TEXTWRAP_WRAP,
       0,
       "ab\rcd",
       static_cast<u16>(9 * cw),
       {{0, 2}, {3, 2}}},
      {"character wrap narrower than a character: one per line",
       KDX_TEXTWRAP_WRAP,
       0,
       "abc",
       1,
       {{0, 1}, {1, 1}, {2, 1}}},
      {"bottom weight: 20 digits in 16",
       KDX_TEXTWRAP_WRAP,
       KDX_TEXTWEIGHT_BOTTOM,
       "00000000000000000000",
       static_cast<u16>(16 * cw),
       {{0, 4}, {4, 16}}},
      {"no wrap, bottom weight: the end stays",
       KDX_TEXTWRAP_NONE,
       KDX_TEXTWEIGHT_BOTTOM,
       "abcdefghab",
       static_cast<u16>(4 * cw),
       {{6, 4}}},
      {"no wrap, top: what fits", KDX_TEXTWRAP_NONE, 0, "abcdefghab", static_cast<u16>(4 * cw), {{0, 4}}},
      {"no wrap, abbreviated: one more",
       KDX_TEXTWRAP_NONE | KDX_TEXTWRAP_ABBREV,
       0,
       "abcdefghab",
       static_cast<u16>(4 * cw),
       {{0, 5}}},
      {"no wrap, abbreviated, all fits: the text",
       KDX_TEXTWRAP_NONE | KDX_TEXTWRAP_ABBREV,
       0,
       "abcd",
       static_cast<u16>(8 * cw),
       {{0, 4}}},
  };
  // Comparing whole vectors also catches a missing or surplus line.
  for (const auto& c : cases) EXPECT_EQ(Wrap(c.wrap, c.weight, c.text, c.w), c.want) << c.what;
}

TEST(TextWrap, WidthsAndFit) {
  const u16 cw = Cw();
  auto s = [](const char* t) { return reinterpret_cast<const u8*>(t); };
  EXPECT_EQ(kreGetTextWidth(SIZE, STYLE, nullptr, 0, 0), 0);
  // A start and count of 0 measure the whole string; 2 and 3 below measure "cde".
  EXPECT_EQ(kreGetTextWidth(SIZE, STYLE, s("abc"), 0, 0), 3 * cw);
  EXPECT_EQ(kreGetTextWidth(SIZE, STYLE, s("abcdef"), 2, 3), 3 * cw);
  EXPECT_EQ(kreGetTextWidth(SIZE, STYLE, s("A\x81"), 0, 0), Cw('A') + Cw(0x00B7));
  u16 bytes = 0;
  EXPECT_EQ(kreGetFontWidth(SIZE, STYLE, s("\x81"), &bytes), Cw(0x00B7));
  EXPECT_EQ(bytes, 1);
  EXPECT_EQ(kreGetFontWidth(SIZE, STYLE, s("\xC3\xA9x"), &bytes), Cw(0x00E9));
  EXPECT_EQ(bytes, 2);
  // The result is in bytes, not characters: two letters of two bytes each give 4. A leading line
  // break counts as 1 even in width 0, and a later carriage return stops the count before it.
  const struct {
    const char* text;
    u16 w;
    u16 want;
  } fit[] = {
      {"\nabc", 0, 1},
      {"\rabc", 100, 1},
      {"abcdef", static_cast<u16>(3 * cw), 3},
      {"abc", 0, 0},
      {"", 50, 1},
      {"ab\rcd", static_cast<u16>(9 * cw), 2},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", static_cast<u16>(2 * Cw(0xE9)), 4},
  };
  for (const auto& f : fit) EXPECT_EQ(kreGetEnableNbChar(f.w, SIZE, STYLE, s(f.text)), f.want) << f.text;
  // A composed Thai cell counts once, with its base's width: KO KAI, SARA I, then KO KAI.
  const char* thai = "\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB8\x81";
  // The first cell is two characters of three bytes, hence 6; the third character would need a
  // second base width.
  EXPECT_EQ(kreGetEnableNbChar(Cw(0x0E01), SIZE, STYLE, s(thai)), 6);
  u16 ww = 0;
  // A leading space is a word by itself. Below, the 0x81 byte ends the word and adds nothing to
  // its width.
  EXPECT_EQ(kreGetWordLength(SIZE, STYLE, s(" ab"), &ww), 1);
  EXPECT_EQ(ww, Cw(' '));
  EXPECT_EQ(kreGetWordLength(SIZE, STYLE, s("abc\x81x"), &ww), 3);
  EXPECT_EQ(ww, 3 * cw);
}

}  // namespace
