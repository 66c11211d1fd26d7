// Fonts and text: the fallback chain of the glyph lookup, widths, glyphs with
// outline, shadow and inverse, the list-area clipping, string measuring and
// abbreviation, sliding strips. The expected pixels are worked out here from
// the glyph bitmaps by the format's definition (band b, byte x, bit k = row 8b + k).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "display_rig.h"
#include "dsc0low.h"
#include "kre1draw.h"
#include "kre_text.h"

using namespace display_rig;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Set pixels of a 1-bit glyph, placed at (x, y).
Pixels GlyphPixels(const std::uint8_t* g, int h, int x, int y) {
  Pixels p;
  const int w = g[0] & 0x7F;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      if (g[1 + (r / 8) * w + c] >> (r % 8) & 1) p.insert({x + c, y + r});
  return p;
}

const std::uint8_t* Glyph(int size, int style, std::uint16_t code) {
  const kreFontIndex_t* r = GetFontIdx(static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(style), code);
  if (!r) return nullptr;
  const std::uint16_t off = r->OffsetTable[code - r->CodeFirst];
  return off == 0xFFFF ? nullptr : r->BitmapTable + off;
}

std::vector<std::uint16_t> Ucs2(const std::u16string& s) {
  std::vector<std::uint16_t> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}

class Text : public ::testing::Test {
 protected:
  void SetUp() override {
    FillScreen(0, DSC_GREY);
    lcd_SetWorkingScreen(0);
    lcd_SetFont(DSC_DEFAULT_FONT, 0);
    f_font = 0;
  }
  // Every pixel of screen 0 in the box is `in` where `set` holds it, else the background.
  ::testing::AssertionResult Shows(const std::map<std::pair<int, int>, std::uint16_t>& want, int x0, int y0, int x1,
                                   int y1, std::uint16_t back = DSC_GREY) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        auto it = want.find({x, y});
        const std::uint16_t v = it == want.end() ? back : it->second;
        if (Screen(0, x, y) != v)
          return ::testing::AssertionFailure()
                 << "(" << x << "," << y << ") is 0x" << std::hex << Screen(0, x, y) << ", expected 0x" << v;
      }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(Text, EveryNamedSizeStyleAndScriptHasItsGlyphs) {
  struct Case {
    int size, style;
    std::uint16_t code;
  } cases[] = {{0, 0, 'A'},    {0, 0, 0xE9},   {1, 0, 'A'},    {1, 1, 0x416},  {1, 2, 0x3A9},  {2, 0, 0x1EA1},
               {3, 0, 0x0E01}, {3, 1, 0x20AC}, {3, 2, 0x2026}, {3, 0, 0xE810}, {3, 1, 0xE8E5}, {3, 0, 0xE970},
               {4, 0, 0x1EF9}, {5, 2, 0x0151}, {6, 0, 'z'},    {9, 0, 'Q'},    {11, 0, '5'},   {12, 0, 'A'},
               {13, 0, '@'},   {5, 0, 0xF001}, {2, 1, 0x0E3F}};
  for (const auto& c : cases) {
    const std::uint8_t* g = Glyph(c.size, c.style, c.code);
    ASSERT_NE(g, nullptr) << "size " << c.size << " style " << c.style << " code " << std::hex << c.code;
    EXPECT_GT(g[0] & 0x7F, 0);
    const kreFontIndex_t* r = GetFontIdx(static_cast<std::uint8_t>(c.size), static_cast<std::uint8_t>(c.style), c.code);
    EXPECT_EQ(kreFontTable[c.size][c.style == 3 ? 2 : c.style] != nullptr, true);
    EXPECT_TRUE(r >= kreFontTable[c.size][c.style]) << "found in its own size and style";
  }
  // The 2-bit ranges of size 3.
  EXPECT_EQ(GetFontIdx(3, 0, 0xE815)->bpp, 2);
  EXPECT_EQ(GetFontIdx(3, 0, 0xE975)->bpp, 1);
}

TEST_F(Text, LookupFallsBackToStyleZeroThenToSizeThree) {
  // Style 2 of size 1 has no Thai: style 0 of size 1 serves it.
  EXPECT_EQ(GetFontIdx(1, 2, 0x0E01), GetFontIdx(1, 0, 0x0E01));
  // Size 11 (font 25) has no Cyrillic: size 3 style 0 serves it.
  const kreFontIndex_t* r = GetFontIdx(11, 0, 0x0416);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r, GetFontIdx(3, 0, 0x0416));
  // Sizes 7, 8 and 10 have no fonts at all.
  EXPECT_EQ(GetFontIdx(7, 0, 'A'), GetFontIdx(3, 0, 'A'));
  // No range anywhere: none; the search gives the space for codes from 32, nothing below.
  EXPECT_EQ(GetFontIdx(3, 0, 0x4E00), nullptr);
  EXPECT_EQ(SearchFontTablebyCode(3, 0, 0x4E00), Glyph(3, 0, ' '));
  EXPECT_EQ(SearchFontTablebyCode(3, 0, 0x0007), nullptr);
}

TEST_F(Text, CyrillicInFont25IsDrawnFromSizeThree) {
  lcd_SetFont(25, 0xFF);
  const std::uint16_t w = dsc0_DrawChar(10, 20, 0x0416, DSC_BLACK, 0, 0);
  const std::uint8_t* g = Glyph(3, 0, 0x0416);
  EXPECT_EQ(w, g[0] & 0x7F);
  std::map<std::pair<int, int>, std::uint16_t> want;
  // Drawn with font 25's line height (22 rows) over the 16-row glyph's bands.
  for (const auto& p : GlyphPixels(g, 16, 10, 20)) want[p] = DSC_BLACK;
  EXPECT_TRUE(Shows(want, 0, 0, 60, 60));
}

TEST_F(Text, ArabicIsDrawnAndMeasuredAsGlyph0221) {
  EXPECT_EQ(GetImageLengthNew(0x0627, DSC_DEFAULT_FONT), GetImageLengthNew(0x0221, DSC_DEFAULT_FONT));
  dsc0_DrawChar(30, 30, 0x0221, DSC_BLACK, 0, 0);
  std::vector<std::uint16_t> expected(vScreenMem[0], vScreenMem[0] + 128 * 128);
  FillScreen(0, DSC_GREY);
  dsc0_DrawChar(30, 30, 0x0645, DSC_BLACK, 0, 0);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), vScreenMem[0]));
  // A code of 32 or more without any glyph is drawn as 0x0221 too; below 32 nothing.
  FillScreen(0, DSC_GREY);
  EXPECT_EQ(dsc0_DrawChar(30, 30, 0x4E00, DSC_BLACK, 0, 0), GetImageLengthNew(0x0221, DSC_DEFAULT_FONT));
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), vScreenMem[0]));
}

TEST_F(Text, ControlCodesMeasureZero) {
  for (std::uint16_t c : {0, 10, 13, 129, 130}) EXPECT_EQ(GetImageLengthNew(c, DSC_DEFAULT_FONT), 0) << c;
  EXPECT_GT(GetImageLengthNew('M', DSC_DEFAULT_FONT), 0);
  // A missing glyph measures as the space, or as 0x0221 when the engine asks for it.
  const std::uint16_t space = GetImageLengthNew(' ', DSC_DEFAULT_FONT);
  EXPECT_EQ(GetImageLengthNew(0x4E00, DSC_DEFAULT_FONT), space);
  f_font = 1;
  EXPECT_EQ(GetImageLengthNew(0x4E00, DSC_DEFAULT_FONT), GetImageLengthNew(0x0221, DSC_DEFAULT_FONT));
}

TEST_F(Text, OutlineShadowAndInverse) {
  const std::uint8_t* g = Glyph(3, 0, 'H');
  const Pixels body = GlyphPixels(g, 16, 40, 40);
  struct Case {
    std::uint16_t flags, colour;
    std::vector<std::pair<int, int>> around;  // offsets of the effect's copies
    std::uint16_t effect_colour, text_colour;
  } cases[] = {
      {0, DSC_BLUE, {}, 0, DSC_BLUE},
      {DSC_FMT_INVERSE, DSC_BLUE, {}, 0, DSC_WHITE},
      {DSC_FMT_GREY, DSC_BLUE, {}, 0, DSC_GREY},
      {DSC_FMT_OUTLINE,
       DSC_RED,
       {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}},
       DSC_WHITE,
       DSC_RED},
      {DSC_FMT_OUTLINE | DSC_FMT_INVERSE,
       DSC_RED,
       {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}},
       DSC_BLACK,
       DSC_WHITE},
      {DSC_FMT_SHADOW, DSC_RED, {{1, 1}}, DSC_BLACK, DSC_RED},
      {DSC_FMT_SHADOW, DSC_BLACK, {{1, 1}}, DSC_WHITE, DSC_BLACK},
      {DSC_FMT_SHADOW | DSC_FMT_INVERSE, DSC_BLACK, {{1, 1}}, DSC_BLACK, DSC_WHITE},
  };
  for (const auto& c : cases) {
    FillScreen(0, c.flags & DSC_FMT_GREY ? DSC_BLUE : DSC_GREY);
    const std::uint16_t back = c.flags & DSC_FMT_GREY ? DSC_BLUE : DSC_GREY;
    dsc0_DrawChar(40, 40, 'H', c.colour, c.flags, 0);
    std::map<std::pair<int, int>, std::uint16_t> want;
    for (const auto& d : c.around)
      for (const auto& p : body) want[{p.first + d.first, p.second + d.second}] = c.effect_colour;
    for (const auto& p : body) want[p] = c.text_colour;
    EXPECT_TRUE(Shows(want, 30, 30, 70, 70, back)) << "flags 0x" << std::hex << c.flags;
  }
}

TEST_F(Text, StringsAdvanceByTheGlyphWidths) {
  auto s = Ucs2(u"Hi");
  const std::uint16_t w = dsc0_DrawString(5, 50, s.data(), DSC_BLACK, 0, 0);
  const std::uint8_t *h = Glyph(3, 0, 'H'), *i = Glyph(3, 0, 'i');
  EXPECT_EQ(w, (h[0] & 0x7F) + (i[0] & 0x7F));
  std::map<std::pair<int, int>, std::uint16_t> want;
  for (const auto& p : GlyphPixels(h, 16, 5, 50)) want[p] = DSC_BLACK;
  for (const auto& p : GlyphPixels(i, 16, 5 + (h[0] & 0x7F), 50)) want[p] = DSC_BLACK;
  EXPECT_TRUE(Shows(want, 0, 40, 60, 70));
  EXPECT_EQ(CountImagLengthNew(s.data(), 2, DSC_DEFAULT_FONT), w);
}

TEST_F(Text, GlyphsAtTheEdgesAreClipped) {
  auto s = Ucs2(u"WWWWWWWWWWWWWWWWWWWWW");
  dsc0_DrawString(100, 120, s.data(), DSC_BLACK, 0, 0);  // runs off the right and the bottom
  dsc0_DrawChar(-3, 0, 'W', DSC_BLACK, 0, 0);
  dsc0_DrawChar(0, 200, 'W', DSC_BLACK, 0, 0);
  SUCCEED();  // nothing is written outside the screen memory (checked by the sanitizer build)
}

TEST_F(Text, ListAreaClippingRemovesTheTopRowsOfAGlyphAbove14) {
  // Font 7 is size 3: 16-row glyphs. At y 10 its four top rows disappear.
  const std::uint8_t* g = Glyph(3, 0, 'E');
  FillScreen(0, DSC_WHITE);
  lcd_WriteCharNew(20, 10, 'E', DSC_DEFAULT_FONT, DSC_ROP_LIST_CLIP, 1);
  std::map<std::pair<int, int>, std::uint16_t> want;
  for (const auto& p : GlyphPixels(g, 16, 20, 10))
    if (p.second >= 14) want[p] = DSC_BLACK;
  EXPECT_TRUE(Shows(want, 10, 0, 40, 40, DSC_WHITE));
  // Above the list area entirely: skipped, its width still returned.
  FillScreen(0, DSC_WHITE);
  EXPECT_EQ(lcd_WriteCharNew(20, -2, 'E', DSC_DEFAULT_FONT, DSC_ROP_LIST_CLIP, 1), g[0] & 0x7F);
  EXPECT_TRUE(Shows({}, 0, 0, 60, 30, DSC_WHITE));
  // At the bottom: rows from 111 on are cut.
  lcd_WriteCharNew(20, 100, 'E', DSC_DEFAULT_FONT, DSC_ROP_LIST_CLIP, 1);
  for (int x = 0; x < 128; ++x)
    for (int y = 111; y < 128; ++y) ASSERT_EQ(Screen(0, x, y), DSC_WHITE);
}

TEST_F(Text, CountImagLength2StopsPast256) {
  std::string s(40, 'M');
  const std::uint16_t m = GetImageLengthNew('M', DSC_DEFAULT_FONT);
  const int fit = 256 / m;  // glyphs that end at or before 256
  EXPECT_EQ(CountImagLength2(reinterpret_cast<const std::uint8_t*>(s.data()), 40, DSC_DEFAULT_FONT), fit * m);
  EXPECT_EQ(CountImagLength(reinterpret_cast<const std::uint8_t*>(s.data()), 40, DSC_DEFAULT_FONT), 40 * m);
  EXPECT_GT(40 * m, 256);
}

TEST_F(Text, AbbreviationCutsOnTheLastLineWithTheSuffix) {
  // A text that fits is left as it is.
  std::uint8_t a[64] = "Short";
  StringAbbreviation(a, DSC_DEFAULT_FONT, 120, 16);
  EXPECT_STREQ(reinterpret_cast<char*>(a), "Short");
  // One that needs three lines in a two-line box ends on the second line with "... ".
  std::uint8_t b[128] = "The quick brown fox jumps over the lazy dog again and again";
  StringAbbreviation(b, DSC_DEFAULT_FONT, 100, 32);
  const std::string r(reinterpret_cast<char*>(b));
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(r.substr(r.size() - 4), "... ");
  const auto first = kreGetEnableNbChar(100, 3, 0, b);
  EXPECT_LE(CountImagLength(b + first, static_cast<std::uint16_t>(r.size() - first), DSC_DEFAULT_FONT), 100);
  EXPECT_LT(r.size(), std::strlen("The quick brown fox jumps over the lazy dog again and again"));
}

TEST_F(Text, SlidingTextIsDrawnIntoItsStripAndCopiedWindowByWindow) {
  const std::string s = "Sliding text of a list line";
  const std::uint16_t w =
      dsc0_DisplaySlidingText(reinterpret_cast<const std::uint8_t*>(s.c_str()), static_cast<std::uint16_t>(s.size()),
                              DSC_DEFAULT_FONT, TEXT_SLIDING_SCREEN, DSC_WHITE, DSC_BLACK);
  EXPECT_GT(w, 128);
  // The strip holds the glyphs one after the other from column 0.
  const std::uint8_t* g = Glyph(3, 0, 'S');
  for (const auto& p : GlyphPixels(g, 16, 0, 0)) ASSERT_EQ(ListTextSlidingImage[p.second * 384 + p.first], DSC_BLACK);
  EXPECT_EQ(ListTextSlidingImage[15 * 384 + 383], DSC_WHITE);
  // A window of the strip at offset 20 lands on screen 0 as it is.
  dsc0_CopyScreen(0, 4, 30, 120, 16, SCREEN_LIST_TEXT_SLIDING, 20, 0, 120, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(Screen(0, 4 + x, 30 + y), ListTextSlidingImage[y * 384 + 20 + x]);
  // A window past the strip's end copies nothing.
  FillScreen(1, DSC_GREY);
  dsc0_CopyScreen(1, 0, 0, 120, 16, SCREEN_LIST_TEXT_SLIDING, 300, 0, 120, 16);
  EXPECT_EQ(Screen(1, 0, 0), DSC_GREY);
}

TEST_F(Text, FontAndScreenChoicesArePerTask) {
  lcd_SetFont(25, 0xFF);
  EXPECT_EQ(lcd_GetFont(), 25);
  lcd_SetFont(0xFF, 3);
  EXPECT_EQ(lcd_GetFont(), 25);
  lcd_SetFont(DSC_NB_FONT, 0xFF);  // out of range: unchanged
  EXPECT_EQ(lcd_GetFont(), 25);
}

TEST_F(Text, BitmapFormatsDispatchAndRefuseWhatTheyCannotDraw) {
  // 16-bit picture with a magenta pixel under raster operation 0 (magenta transparent).
  std::uint8_t px[2 * 2 * 2] = {0x00, 0xF8, 0x1F, 0xF8, 0xE0, 0x07, 0x1F, 0x00};  // red, magenta, green, blue
  lcd_DrawBitmap(10, 10, Bitmap_t{2, 2, sizeof px, BMP_SIZE_16_COLOR, BITMAP_16BIT_COLOR, px}, 0, 0);
  EXPECT_EQ(Screen(0, 10, 10), DSC_RED);
  EXPECT_EQ(Screen(0, 11, 10), DSC_GREY);
  EXPECT_EQ(Screen(0, 10, 11), DSC_GREEN);
  EXPECT_EQ(Screen(0, 11, 11), DSC_BLUE);
  // A size too small for the picture, an unknown format and format 8 draw nothing.
  FillScreen(0, DSC_GREY);
  lcd_DrawBitmap(10, 10, Bitmap_t{2, 2, 7, BMP_SIZE_16_COLOR, BITMAP_16BIT_COLOR, px}, 0, 0);
  lcd_DrawBitmap(10, 10, Bitmap_t{2, 2, 8, BMP_SIZE_16_COLOR, 13, px}, 0, 0);
  lcd_DrawBitmap(10, 10, Bitmap_t{2, 2, 8, BMP_SIZE_16_COLOR, BITMAP_1COLOR_BW, px}, 0, 0);
  dsc0_05DisplayGraphic(10, 10, 2, 2, 8, BMP_SIZE_16_COLOR, BITMAP_16BIT_COLOR, 0, nullptr, 0);
  EXPECT_TRUE(Shows({}, 0, 0, 127, 127));
  // dsc0_DrawImage always skips magenta.
  dsc0_DrawImage(0, 0, Bitmap_t{2, 2, sizeof px, BMP_SIZE_16_COLOR, BITMAP_16BIT_COLOR, px});
  EXPECT_EQ(Screen(0, 1, 0), DSC_GREY);
  EXPECT_EQ(Screen(0, 0, 0), DSC_RED);
}

}  // namespace

namespace {

// Every font number draws text of every script it is meant for; the specimen is
// saved for a person to look at (build/display_specimen_N.png).
TEST_F(Text, SpecimenOfEveryFontAndScript) {
  const std::u16string scripts[] = {u"Latin Aa\u00e9\u0151",
                                    u"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac",
                                    u"\u0420\u0443\u0441\u0441\u043a\u0438\u0439",
                                    u"Vi\u1ec7t \u1ea0\u1ef9",
                                    u"\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22",
                                    u"\u20ac 5\u2026"};
  int page = 0;
  FillScreen(0, DSC_WHITE);
  int y = 0;
  for (std::uint8_t font = 0; font < DSC_NB_FONT; ++font) {
    lcd_SetFont(font, 0xFF);
    const int h = aFontHeight[font];
    for (const auto& s : scripts) {
      if (y + h > 128) {
        board::write_png_rgb565(
            std::string(HANDSET_BINARY_DIR) + "/display_specimen_" + std::to_string(page++) + ".png", 128, 128,
            vScreenMem[0]);
        FillScreen(0, DSC_WHITE);
        y = 0;
      }
      auto u = Ucs2(s);
      std::vector<std::uint16_t> before(vScreenMem[0], vScreenMem[0] + 128 * 128);
      const std::uint16_t w = dsc0_DrawString(0, static_cast<std::int16_t>(y), u.data(), DSC_BLACK, 0, 0);
      EXPECT_GT(w, 0) << "font " << int(font);
      EXPECT_EQ(w, CountImagLengthNew(u.data(), static_cast<std::uint16_t>(s.size()), font)) << "font " << int(font);
      EXPECT_FALSE(std::equal(before.begin(), before.end(), vScreenMem[0])) << "font " << int(font) << " drew nothing";
      y += h;
    }
  }
  board::write_png_rgb565(std::string(HANDSET_BINARY_DIR) + "/display_specimen_" + std::to_string(page) + ".png", 128,
                          128, vScreenMem[0]);
}

}  // namespace

namespace {

TEST_F(Text, ThaiMarkCombinesWithItsBaseIntoOneGlyph) {
  const std::uint8_t *base = Glyph(3, 0, 0x0E01), *mark = Glyph(3, 0, 0x0E35);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(mark, nullptr);
  auto s = Ucs2(u"\u0e01\u0e35");
  FillScreen(0, DSC_WHITE);
  const std::uint16_t w = dsc0_DrawString(10, 30, s.data(), DSC_BLACK, 0, 0);
  EXPECT_EQ(w, base[0] & 0x7F) << "the mark takes no width of its own";
  EXPECT_EQ(CountImagLengthNew(s.data(), 2, DSC_DEFAULT_FONT), w);
  std::map<std::pair<int, int>, std::uint16_t> want;
  const int bw = base[0] & 0x7F, mw = mark[0] & 0x7F;
  for (const auto& p : GlyphPixels(base, 16, 10, 30)) want[p] = DSC_BLACK;
  // The mark is set against the base's right end, cut to the base's width.
  for (const auto& p : GlyphPixels(mark, 16, 10 + bw - mw, 30))
    if (p.first >= 10 && p.first < 10 + bw) want[p] = DSC_BLACK;
  EXPECT_TRUE(Shows(want, 0, 20, 60, 60, DSC_WHITE));
}

TEST_F(Text, BackwardFittingFindsWhereTheLastLinesBegin) {
  const std::uint16_t a = GetImageLengthNew('a', DSC_DEFAULT_FONT);
  std::string s(50, 'a');
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
  const int per_line = 60 / a;
  // Two lines of 60 pixels (an area of 32 rows in a 16-row font).
  EXPECT_EQ(CountOffset(p, 50, 60, 32, DSC_DEFAULT_FONT, 0), 50 - 2 * per_line);
  EXPECT_EQ(CountOffsetRight(p, 50, 60, 32, DSC_DEFAULT_FONT, 0), 60 - per_line * a);
  // A short text starts at its beginning; an area lower than a line still counts one line.
  EXPECT_EQ(CountOffset(p, 3, 60, 32, DSC_DEFAULT_FONT, 0), 0);
  EXPECT_EQ(CountOffset(p, 50, 60, 4, DSC_DEFAULT_FONT, 0), 50 - per_line);
}

TEST_F(Text, DisplayStringDrawsAPartOfTheTextAlignedInItsArea) {
  auto s = Ucs2(u"xxHixx");
  FillScreen(0, DSC_WHITE);
  // Size 3 style 0, centred in 0..127, bytes 2..3 ("Hi").
  const std::uint8_t *h = Glyph(3, 0, 'H'), *i = Glyph(3, 0, 'i');
  const int w = (h[0] & 0x7F) + (i[0] & 0x7F), x0 = (128 - w) / 2;
  EXPECT_EQ(dsc0_DisplayString(0, 40, 128, 16, 3, 0, KDX_ALIGN_CENTRE, 0, s.data(), 2, 2), w);
  std::map<std::pair<int, int>, std::uint16_t> want;
  for (const auto& p : GlyphPixels(h, 16, x0, 40)) want[p] = DSC_BLACK;
  for (const auto& p : GlyphPixels(i, 16, x0 + (h[0] & 0x7F), 40)) want[p] = DSC_BLACK;
  EXPECT_TRUE(Shows(want, 0, 30, 127, 70, DSC_WHITE));
  // A start past the end draws nothing.
  FillScreen(0, DSC_WHITE);
  EXPECT_EQ(dsc0_DisplayString(0, 40, 128, 16, 3, 0, KDX_ALIGN_LEFT, 0, s.data(), 200, 5), 0);
  EXPECT_TRUE(Shows({}, 0, 0, 127, 127, DSC_WHITE));
}

}  // namespace

namespace {

// The font of each size and style is the font number whose size and style
// tables name them; a style the size lacks, and style 3, give a font of the
// same size.
TEST_F(Text, FontIdTableNamesTheFontOfEachSizeAndStyle) {
  for (std::uint8_t f = 0; f < DSC_NB_FONT; ++f)
    EXPECT_EQ(kreFontIdTable[FontSizeTable[f] * 4 + FontStyleTable[f]], f) << "font " << int(f);
  for (int size = 0; size < 14; ++size)
    for (int style = 0; style < 4; ++style) {
      const std::uint8_t f = kreFontIdTable[size * 4 + style];
      ASSERT_LT(f, DSC_NB_FONT);
      EXPECT_EQ(FontSizeTable[f], size) << size << "/" << style;
    }
  EXPECT_EQ(aFontHeight[kreFontIdTable[14 * 4]], 42) << "size 14 is served by the largest font";
}

// Format 11: 2-byte units, the marker followed by a count and a pixel; the
// header gives the run data's length and the pixel count.
std::vector<std::uint8_t> Rle(std::uint16_t marker, const std::vector<std::uint16_t>& units) {
  std::vector<std::uint8_t> v = {0, 0, 0, 0, static_cast<std::uint8_t>(marker), static_cast<std::uint8_t>(marker >> 8)};
  for (std::uint16_t u : units) {
    v.push_back(static_cast<std::uint8_t>(u));
    v.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  const std::size_t n = v.size() - 6;
  v[0] = static_cast<std::uint8_t>(n);
  v[1] = static_cast<std::uint8_t>(n >> 8);
  return v;
}

TEST_F(Text, RunLengthPicturesDecodeRunsAndRefuseBadData) {
  constexpr std::uint16_t M = 0x1234;  // the marker
  const std::uint16_t R = DSC_RED, G = DSC_GREEN, B = DSC_BLUE;
  // 4 x 2: red, a run of 3 green, a run of 0 (nothing), a run of 2 blue, red, green.
  const auto good = Rle(M, {R, M, 3, G, M, 0, B, M, 2, B, R, G});
  auto draw = [&](std::vector<std::uint8_t> data, std::int16_t w = 4, std::int16_t h = 2) {
    FillScreen(0, DSC_GREY);
    lcd_DrawBitmap(20, 30, Bitmap_t{w, h, static_cast<std::uint32_t>(data.size()), 3, BITMAP_COMPRESS, data.data()}, 0,
                   0);
  };
  draw(good);
  const std::uint16_t want[2][4] = {{R, G, G, G}, {B, B, R, G}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Screen(0, 20 + x, 30 + y), want[y][x]) << x << "," << y;
  EXPECT_EQ(Screen(0, 24, 30), DSC_GREY);
  // Magenta follows the 16-bit format's rule (skipped under raster operation 0).
  const auto magenta = Rle(M, {DSC_MAGENTA, R});
  FillScreen(0, DSC_GREY);
  lcd_DrawBitmap(0, 0, Bitmap_t{2, 1, static_cast<std::uint32_t>(magenta.size()), 3, BITMAP_COMPRESS, magenta.data()},
                 0, 0);
  EXPECT_EQ(Screen(0, 0, 0), DSC_GREY);
  EXPECT_EQ(Screen(0, 1, 0), DSC_RED);
  // Bad pictures draw nothing.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data;
    std::int16_t w, h;
  } bad[] = {
      {"run data longer than the picture",
       [&] {
         auto d = good;
         d.pop_back();
         return d;
       }(),
       4, 2},
      {"a run cut short", Rle(M, {R, R, R, R, R, R, R, M, 1}), 4, 2},
      {"fewer pixels than the picture", Rle(M, {R, G, B}), 4, 2},
      {"no header", {0x02, 0x00, 0x01}, 1, 1},
      {"larger than the screen", good, 200, 200},
  };
  for (const auto& c : bad) {
    draw(c.data, c.w, c.h);
    EXPECT_TRUE(Shows({}, 0, 0, 127, 127)) << c.what;
  }
  // More pixels than the picture: the picture's pixels are drawn, the rest dropped.
  draw(Rle(M, {M, 9, R}), 4, 2);
  EXPECT_EQ(Screen(0, 23, 31), DSC_RED);
  EXPECT_EQ(Screen(0, 24, 31), DSC_GREY);
}

// Thai text: KO KAI, SARA II, MAI THO is shaped into KO KAI and the stacked
// form U+F009, drawn as one cell as wide as KO KAI; its pixels are those of
// the two glyphs, the form set against the base's right edge.
TEST_F(Text, ThaiIsShapedAndDrawnAsOneCell) {
  const std::uint8_t *base = Glyph(3, 0, 0x0E01), *form = Glyph(3, 0, 0xF009);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(form, nullptr);
  auto s = Ucs2(u"\u0e01\u0e35\u0e49");
  FillScreen(0, DSC_WHITE);
  const std::uint16_t w = dsc0_DrawString(10, 30, s.data(), DSC_BLACK, 0, 0);
  const int bw = base[0] & 0x7F, fw = form[0] & 0x7F;
  EXPECT_EQ(w, bw);
  EXPECT_EQ(CountImagLengthNew(s.data(), 3, DSC_DEFAULT_FONT), bw);
  std::map<std::pair<int, int>, std::uint16_t> want;
  for (const auto& p : GlyphPixels(base, 16, 10, 30)) want[p] = DSC_BLACK;
  for (const auto& p : GlyphPixels(form, 16, 10 + bw - fw, 30))
    if (p.first >= 10 && p.first < 10 + bw) want[p] = DSC_BLACK;
  EXPECT_TRUE(Shows(want, 0, 20, 60, 60, DSC_WHITE));
  // The stacked form holds both marks: every pixel of SARA II and of MAI THO.
  const std::uint8_t *vowel = Glyph(3, 0, 0x0E35), *tone = Glyph(3, 0, 0x0E49);
  ASSERT_EQ(vowel[0] & 0x7F, fw);
  const Pixels all = GlyphPixels(form, 16, 0, 0);
  for (const auto& p : GlyphPixels(vowel, 16, 0, 0))
    EXPECT_TRUE(all.count(p)) << "vowel " << p.first << "," << p.second;
  for (const auto& p : GlyphPixels(tone, 16, 0, 0)) EXPECT_TRUE(all.count(p)) << "tone " << p.first << "," << p.second;
}

// A composed cell that crosses 256 pixels is left out of CountImagLength2 as a
// whole (the width up to the cell before it).
TEST_F(Text, CountImagLength2LeavesOutAThaiCellThatCrosses256) {
  const std::uint16_t ko = GetImageLengthNew(0x0E01, DSC_DEFAULT_FONT);
  ASSERT_GT(ko, 0);
  std::string s;
  const int n = 256 / ko;  // n cells of KO KAI fit; the next one with SARA I crosses
  for (int i = 0; i < n; ++i) s += "\xE0\xB8\x81";
  s += "\xE0\xB8\x81\xE0\xB8\xB4";
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.c_str());
  EXPECT_EQ(CountImagLength2(p, static_cast<std::uint16_t>(s.size()), DSC_DEFAULT_FONT), n * ko);
  EXPECT_EQ(CountImagLength(p, static_cast<std::uint16_t>(s.size()), DSC_DEFAULT_FONT), (n + 1) * ko);
}

}  // namespace

namespace {

// Sliding strips and the special string draw a composed Thai cell as one glyph:
// KO KAI with SARA I, then KO KAI, is two cells wide; the strip holds the
// combined glyph of the first cell (base and mark) and the plain second one.
TEST_F(Text, SlidingAndSpecialTextDrawThaiCells) {
  const std::uint8_t *base = Glyph(3, 0, 0x0E01), *mark = Glyph(3, 0, 0x0E34);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(mark, nullptr);
  const int bw = base[0] & 0x7F, mw = mark[0] & 0x7F;
  const char* s = "\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB8\x81";
  EXPECT_EQ(dsc0_DisplaySlidingText(reinterpret_cast<const std::uint8_t*>(s), 9, DSC_DEFAULT_FONT, TEXT_SLIDING_SCREEN,
                                    DSC_WHITE, DSC_BLACK),
            2 * bw);
  Pixels want = GlyphPixels(base, 16, 0, 0);
  for (const auto& p : GlyphPixels(mark, 16, bw - mw, 0))
    if (p.first >= 0 && p.first < bw) want.insert(p);
  for (const auto& p : GlyphPixels(base, 16, bw, 0)) want.insert(p);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 3 * bw; ++x)
      ASSERT_EQ(ListTextSlidingImage[y * 384 + x], want.count({x, y}) ? DSC_BLACK : DSC_WHITE) << x << "," << y;
  EXPECT_EQ(dsc0_DisplayStringSpecial(reinterpret_cast<const std::uint8_t*>(s), 0, 16), 2 * bw);
  lcd_SetWorkingScreen(0);
}

}  // namespace

namespace {

// Backward fitting counts a Thai cell as one character as wide as its base:
// with room for two cells on the line, the last two cells (KO KAI with SARA I,
// KO KAI with MAI EK) begin at index 1, and nothing of the line is left.
TEST_F(Text, BackwardFittingKeepsThaiCellsWhole) {
  const std::uint16_t ko = GetImageLengthNew(0x0E01, DSC_DEFAULT_FONT);
  auto s = Ucs2(u"\u0e01\u0e01\u0e34\u0e01\u0e48");
  EXPECT_EQ(CountOffsetNew(s.data(), 5, static_cast<std::uint16_t>(2 * ko), 16, DSC_DEFAULT_FONT, 0), 1);
  EXPECT_EQ(CountOffsetRightNew(s.data(), 5, static_cast<std::uint16_t>(2 * ko), 16, DSC_DEFAULT_FONT, 0), 0);
  EXPECT_EQ(CountOffsetNew(s.data(), 5, static_cast<std::uint16_t>(2 * ko + 1), 16, DSC_DEFAULT_FONT, 0), 1);
}

}  // namespace

// ---- What the string drawer asks of the engine above it --------------------------------------------------------
namespace {
int g_InsetAsked = 0, g_SecondAsked = 0;
bool g_Inset = false, g_SecondMark = false;
bool ScratchInset() {
  ++g_InsetAsked;
  return g_Inset;
}
bool ScratchSecondInitial() {
  ++g_SecondAsked;
  const bool v = g_SecondMark;
  g_SecondMark = false;  // used up, as the engine's mark is
  return v;
}
// "ab" in size 3 drawn through kdx_DisplayString into the area at (10, 20).
void DrawAb() {
  t_kdxTextStyle_t st{};
  st.fontsize = 3;
  t_Position_t a{};
  a.x = 10, a.y = 20, a.w = 100, a.h = 16;
  kdx_DisplayString(&a, &st, reinterpret_cast<const u8*>("ab"), 0, 0, DSC_BLACK, 0);
}
std::map<std::pair<int, int>, std::uint16_t> AbAt(int xa, int xb) {
  std::map<std::pair<int, int>, std::uint16_t> want;
  for (const auto& p : GlyphPixels(Glyph(3, 0, 'a'), 16, xa, 20)) want[p] = DSC_BLACK;
  for (const auto& p : GlyphPixels(Glyph(3, 0, 'b'), 16, xb, 20)) want[p] = DSC_BLACK;
  return want;
}
}  // namespace

// With nothing registered the string drawer takes no editor inset and places no second initial:
// the letters follow each other from the area's left edge.
TEST_F(Text, StringDrawerWithNothingRegisteredStartsAtTheAreaAndPlacesNoInitial) {
  kre_SetTextHooks(nullptr);
  const std::uint8_t* a = Glyph(3, 0, 'a');
  ASSERT_NE(a, nullptr);
  ASSERT_NE(Glyph(3, 0, 'b'), nullptr);
  DrawAb();
  EXPECT_TRUE(Shows(AbAt(10, 10 + (a[0] & 0x7F)), 0, 10, 127, 40));
  // A record with its entries left null answers the same.
  static const t_kre_TextHooks k_Empty = {nullptr, nullptr};
  kre_SetTextHooks(&k_Empty);
  FillScreen(0, DSC_GREY);
  DrawAb();
  EXPECT_TRUE(Shows(AbAt(10, 10 + (a[0] & 0x7F)), 0, 10, 127, 40));
  kre_SetTextHooks(nullptr);
}

// A registered record is asked: an editor inset moves the line one pixel right, the second
// initial's answer puts the second letter at the second box (x 71), once.
TEST_F(Text, StringDrawerAsksTheRegisteredRecord) {
  static const t_kre_TextHooks k_Scratch = {ScratchInset, ScratchSecondInitial};
  kre_SetTextHooks(&k_Scratch);
  const std::uint8_t* a = Glyph(3, 0, 'a');
  ASSERT_NE(a, nullptr);
  g_InsetAsked = g_SecondAsked = 0;
  g_Inset = true;
  g_SecondMark = true;
  DrawAb();
  EXPECT_TRUE(Shows(AbAt(11, 71), 0, 10, 127, 40));
  EXPECT_EQ(g_InsetAsked, 1);
  EXPECT_EQ(g_SecondAsked, 1) << "asked for the glyph at index 1 only";
  // The mark is spent: the same text again follows on from the inset.
  g_Inset = false;
  FillScreen(0, DSC_GREY);
  DrawAb();
  EXPECT_TRUE(Shows(AbAt(10, 10 + (a[0] & 0x7F)), 0, 10, 127, 40));
  kre_SetTextHooks(nullptr);
}
