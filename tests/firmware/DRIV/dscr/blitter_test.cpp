// Picture formats and their raster operations: small pictures built here, the
// expected screen pixels written out from the format rules (colour of a bit,
// grey levels, the RRRGGGBB conversion, the transparent and key colours).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display_rig.h"
#include "dsc0bitmap.h"
#include "dsc0low.h"

using namespace display_rig;

namespace {

constexpr std::uint16_t G = 0x1234;  // the screen before each drawing
constexpr std::uint16_t KEY = 0x07E0, MAG = 0xF81F, WH = 0xFFFF, BK = 0x0000, RED = 0xF800;

std::vector<std::uint8_t> Pixels16(const std::vector<std::uint16_t>& px) {
  std::vector<std::uint8_t> v;
  for (std::uint16_t p : px) {
    v.push_back(static_cast<std::uint8_t>(p));
    v.push_back(static_cast<std::uint8_t>(p >> 8));
  }
  return v;
}

Bitmap_t Pic(std::int16_t w, std::int16_t h, std::uint8_t version, const std::vector<std::uint8_t>& data) {
  return Bitmap_t{w, h, static_cast<std::uint32_t>(data.size()), 3, version, data.data()};
}

// Row y of screen s from column x0, n pixels.
std::vector<std::uint16_t> Row(int s, int x0, int y, int n) {
  std::vector<std::uint16_t> v;
  for (int x = x0; x < x0 + n; ++x) v.push_back(Screen(s, x, y));
  return v;
}

std::string Hex(const std::vector<std::uint16_t>& v) {
  std::string s;
  char b[8];
  for (auto p : v) {
    std::snprintf(b, sizeof b, "%04X ", p);
    s += b;
  }
  return s;
}

class Blitter : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int s = 0; s < DSC_NB_SCREEN; ++s) FillScreen(s, G);
    lcd_SetWorkingScreen(2);
    LcdPattern = 0;
    dsc0_SetOneColour(0x001F);
  }
};

TEST_F(Blitter, SixteenBitRasterOperations) {
  const std::vector<std::uint16_t> px = {0x4321, MAG, WH, BK, RED};
  const auto data = Pixels16(px);
  const struct {
    std::uint8_t rop;
    std::vector<std::uint16_t> want;
  } cases[] = {
      {0, {0x4321, G, WH, BK, RED}},
      {39, {0x4321, G, WH, BK, RED}},
      {6, {G, MAG, WH, BK, RED}},
      {7, {0x4321, G, G, BK, RED}},
      {8, {G, G, G, WH, G}},
      {16, {G, G, G, BK, G}},
      {21, {0x4321, MAG, 0x001F, BK, RED}},
      {22, {0x4321, MAG, WH, BK, RED}},
      {23, {0x4321, 0x4321, 0x4321, 0x4321, 0x4321}},
      {35, {0x4321, MAG, WH, BK, G}},
      {36, {0x4321, MAG, WH, G, RED}},
      {37, {WH, WH, G, WH, WH}},
      {5, {G, G, G, G, G}},
  };
  for (const auto& c : cases) {
    FillScreen(2, G);
    lcd_DrawBitmap(10, 7, Pic(5, 1, BITMAP_16BIT_COLOR, data), c.rop, 0);
    EXPECT_EQ(Hex(Row(2, 10, 7, 5)), Hex(c.want)) << "rop " << int(c.rop);
    EXPECT_EQ(Screen(2, 9, 7), G);
    EXPECT_EQ(Screen(2, 15, 7), G);
  }
}

TEST_F(Blitter, SixteenBitOperationsThatReadScreensZeroAndThree) {
  const auto data = Pixels16({0x4321, MAG, WH, BK, RED});
  // rop 9: white where screen 0 is black.
  for (int x = 0; x < 5; ++x) vScreenMem[0][7 * 128 + 10 + x] = x % 2 ? G : BK;
  lcd_DrawBitmap(10, 7, Pic(5, 1, BITMAP_16BIT_COLOR, data), 9, 0);
  EXPECT_EQ(Hex(Row(2, 10, 7, 5)), Hex({WH, MAG, WH, BK, WH}));
  // rop 24 and 26: the picture where the idle layer has the key colour.
  const std::uint16_t layer[5] = {KEY, 0x1111, KEY, 0x2222, KEY};
  for (int x = 0; x < 5; ++x) vScreenMem[3][7 * 128 + 10 + x] = layer[x];
  for (std::uint8_t rop : {24, 26}) {
    FillScreen(2, G);
    lcd_DrawBitmap(10, 7, Pic(5, 1, BITMAP_16BIT_COLOR, data), rop, 0);
    EXPECT_EQ(Hex(Row(2, 10, 7, 5)), Hex({0x4321, 0x1111, WH, 0x2222, RED})) << int(rop);
  }
  // rop 25 rebuilds the whole screen: outside the picture the layer, or where it
  // has the key colour white on the light skin and black on the dark one.
  FillScreen(3, KEY);
  vScreenMem[3][0] = 0x5555;
  vScreenMem[3][7 * 128 + 11] = 0x1111;
  for (std::uint8_t skin : {0, 1}) {
    LcdPattern = skin;
    FillScreen(2, G);
    lcd_DrawBitmap(10, 7, Pic(5, 1, BITMAP_16BIT_COLOR, data), 25, 0);
    const std::uint16_t none = skin ? WH : BK;
    EXPECT_EQ(Screen(2, 0, 0), 0x5555);
    EXPECT_EQ(Screen(2, 127, 127), none);
    EXPECT_EQ(Screen(2, 9, 7), none);
    EXPECT_EQ(Hex(Row(2, 10, 7, 5)), Hex({0x4321, 0x1111, WH, BK, RED})) << int(skin);
  }
}

TEST_F(Blitter, SixteenBitPicturesAreClippedToTheScreen) {
  // 16 x 16, pixel (c, r) = r * 256 + c + 1, at (120, 0): its left 8 columns.
  std::vector<std::uint16_t> px;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) px.push_back(static_cast<std::uint16_t>(r * 256 + c + 1));
  const auto data = Pixels16(px);
  lcd_DrawBitmap(120, 0, Pic(16, 16, BITMAP_16BIT_COLOR, data), 0, 0);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 8; ++c) ASSERT_EQ(Screen(2, 120 + c, r), r * 256 + c + 1) << c << "," << r;
  EXPECT_EQ(Screen(2, 0, 1), G);  // nothing wrapped onto the next row
  EXPECT_EQ(Screen(2, 119, 0), G);
  EXPECT_EQ(Screen(2, 120, 16), G);
  // At (-2, -1): screen (0, 0) shows picture pixel (2, 1).
  FillScreen(2, G);
  lcd_DrawBitmap(-2, -1, Pic(16, 16, BITMAP_16BIT_COLOR, data), 0, 0);
  EXPECT_EQ(Screen(2, 0, 0), 1 * 256 + 2 + 1);
  EXPECT_EQ(Screen(2, 13, 14), 15 * 256 + 15 + 1);
  EXPECT_EQ(Screen(2, 14, 14), G);
  // Bottom edge: at (0, 120) 8 rows.
  FillScreen(2, G);
  lcd_DrawBitmap(0, 120, Pic(16, 16, BITMAP_16BIT_COLOR, data), 0, 0);
  EXPECT_EQ(Screen(2, 0, 127), 7 * 256 + 1);
}

TEST_F(Blitter, OneColourBandRasterOperations) {
  // 2 x 1: column 0 ink, column 1 no ink.
  const std::vector<std::uint8_t> data = {0x01, 0x00};
  const struct {
    std::uint8_t version, rop;
    std::vector<std::uint16_t> want;
  } cases[] = {
      {1, 0, {BK, WH}}, {1, 1, {BK, G}}, {1, 7, {BK, G}}, {1, 2, {G, WH}}, {1, 3, {G, 0xEDCB}},
      {1, 4, {WH, BK}}, {1, 8, {WH, G}}, {1, 17, {G, G}}, {2, 0, {BK, G}}, {2, 1, {BK, G}},
      {2, 4, {WH, G}},  {2, 2, {G, G}},  {2, 25, {G, G}},
  };
  for (const auto& c : cases) {
    FillScreen(2, G);
    lcd_DrawBitmap(30, 40, Pic(2, 1, c.version, data), c.rop, 0);
    EXPECT_EQ(Hex(Row(2, 30, 40, 2)), Hex(c.want)) << "v" << int(c.version) << " rop " << int(c.rop);
  }
  // Height 12 is two bands: rows 8 to 11 from the second band, its bits 4 to 7 never drawn.
  FillScreen(2, G);
  const std::vector<std::uint8_t> tall = {0xFF, 0xFF};
  lcd_DrawBitmap(0, 0, Pic(1, 12, BITMAP_BW, tall), 0, 0);
  for (int y = 0; y < 12; ++y) EXPECT_EQ(Screen(2, 0, y), BK) << y;
  EXPECT_EQ(Screen(2, 0, 12), G);
  // A size too small for the bands draws nothing.
  FillScreen(2, G);
  lcd_DrawBitmap(0, 0, Bitmap_t{1, 12, 1, 3, BITMAP_BW, tall.data()}, 0, 0);
  EXPECT_EQ(Screen(2, 0, 0), G);
}

TEST_F(Blitter, OutlineAndShadowDrawTheNeighboursFirst) {
  const std::vector<std::uint8_t> dot = {0x01};  // 1 x 1 ink
  // Rop 17 at (0, 0): only the neighbours (0, 1), (1, 1), (1, 0) in white, then the letter.
  lcd_DrawBitmap(0, 0, Pic(1, 1, BITMAP_BW_EXT, dot), 17, 0);
  EXPECT_EQ(Hex(Row(2, 0, 0, 3)), Hex({BK, WH, G}));
  EXPECT_EQ(Hex(Row(2, 0, 1, 3)), Hex({WH, WH, G}));
  // Rop 18 at (5, 5): the eight neighbours black, the letter white.
  lcd_DrawBitmap(5, 5, Pic(1, 1, BITMAP_BW_EXT, dot), 18, 0);
  EXPECT_EQ(Hex(Row(2, 4, 4, 3)), Hex({BK, BK, BK}));
  EXPECT_EQ(Hex(Row(2, 4, 5, 3)), Hex({BK, WH, BK}));
  EXPECT_EQ(Hex(Row(2, 4, 6, 3)), Hex({BK, BK, BK}));
  // Rop 19 and 20: the shadow at (x + 1, y + 1).
  lcd_DrawBitmap(20, 20, Pic(1, 1, BITMAP_BW_EXT, dot), 19, 0);
  EXPECT_EQ(Screen(2, 20, 20), BK);
  EXPECT_EQ(Screen(2, 21, 21), WH);
  EXPECT_EQ(Screen(2, 19, 19), G);
  lcd_DrawBitmap(30, 30, Pic(1, 1, BITMAP_BW_EXT, dot), 20, 0);
  EXPECT_EQ(Screen(2, 30, 30), WH);
  EXPECT_EQ(Screen(2, 31, 31), BK);
}

TEST_F(Blitter, WallpaperCompositionAgainstTheIdleLayer) {
  FillScreen(3, KEY);
  vScreenMem[3][20 * 128 + 5] = 0x1111;  // a text pixel inside the picture's rows
  vScreenMem[3][15 * 128 + 7] = 0x2222;  // and one above them
  // 2 x 8 at (4, 20): column 0 ink, column 1 none.
  const std::vector<std::uint8_t> data = {0xFF, 0x00};
  lcd_DrawBitmap(4, 20, Pic(2, 8, BITMAP_BW, data), 25, 0);
  EXPECT_EQ(Screen(2, 0, 13), G);  // the indicator bar stays
  EXPECT_EQ(Screen(2, 0, 14), WH);
  EXPECT_EQ(Screen(2, 7, 15), 0x2222);
  EXPECT_EQ(Hex(Row(2, 3, 20, 4)), Hex({WH, BK, 0x1111, WH}));
  EXPECT_EQ(Hex(Row(2, 3, 21, 4)), Hex({WH, BK, WH, WH}));
  EXPECT_EQ(Screen(2, 127, 27), WH);
  EXPECT_EQ(Screen(2, 127, 28), WH);
  EXPECT_EQ(Screen(2, 127, 110), WH);
  EXPECT_EQ(Screen(2, 127, 111), G);  // the soft-key bar stays
}

TEST_F(Blitter, GreyLevelsAndTheirOperations) {
  // 4 x 1 with the levels (A, B) = (0, 0), (0, 1), (1, 0), (1, 1): entries plane A then plane B.
  const std::vector<std::uint8_t> data = {0, 0, 0, 1, 1, 0, 1, 1};
  const struct {
    std::uint8_t version, rop;
    std::vector<std::uint16_t> want;
  } cases[] = {
      {3, 0, {WH, 0xC618, 0x8410, BK}},
      {4, 0, {G, 0xC618, 0x8410, BK}},
      {5, 0, {G, 0xC618, 0x8410, BK}},
      {3, 4, {BK, 0x8410, 0xC618, WH}},
      {4, 4, {G, 0x8410, 0xC618, WH}},
      {3, 1, {G, 0x1234 & 0xC618, 0x1234 & 0x8410, BK}},
      {3, 2, {WH, 0x1234 | 0xC618, 0x1234 | 0x8410, G}},
      {3, 3, {0xEDCB, 0x1234 ^ 0xC618, 0x1234 ^ 0x8410, G}},
      {3, 17, {G, G, G, G}},
  };
  for (const auto& c : cases) {
    FillScreen(2, G);
    lcd_DrawBitmap(50, 60, Pic(4, 1, c.version, data), c.rop, 0);
    EXPECT_EQ(Hex(Row(2, 50, 60, 4)), Hex(c.want)) << "v" << int(c.version) << " rop " << int(c.rop);
  }
}

TEST_F(Blitter, OneColourBoxAndInversion) {
  const std::vector<std::uint8_t> colour = {0xFF, 0x00};  // 0x00FF
  const struct {
    std::uint8_t version, rop;
    std::uint16_t want;
  } cases[] = {
      {7, 0, 0x00FF}, {7, 23, 0x00FF}, {7, 1, 0x0034}, {7, 2, 0x12FF}, {7, 4, G}, {9, 0, 0xEDCB}, {9, 77, 0xEDCB},
  };
  for (const auto& c : cases) {
    FillScreen(2, G);
    lcd_DrawBitmap(126, 126, Pic(3, 3, c.version, colour), c.rop, 0);
    EXPECT_EQ(Screen(2, 126, 126), c.want) << "v" << int(c.version) << " rop " << int(c.rop);
    EXPECT_EQ(Screen(2, 127, 127), c.want);
    EXPECT_EQ(Screen(2, 125, 127), G);
  }
}

TEST_F(Blitter, EightBitColoursAndOperations) {
  // The conversion: 0xFF white, else red from bits 7-5, green 4-2, blue 1-0.
  const std::vector<std::uint8_t> data = {0xFF, 0xFE, 0x03, 0x00, 0x1C};
  const std::uint16_t fe = 0xE000 | 0x0700 | 0x0010;
  const struct {
    std::uint8_t rop;
    std::vector<std::uint16_t> want;
  } cases[] = {
      {0, {WH, fe, 0x0018, BK, 0x0700}},
      {6, {G, fe, 0x0018, BK, 0x0700}},
      {7, {G, fe, 0x0018, BK, 0x0700}},
      {8, {G, G, G, WH, G}},
      {16, {G, G, G, BK, G}},
      {21, {0x001F, fe, 0x0018, BK, 0x0700}},
      {23, {WH, WH, WH, WH, WH}},
      {22, {G, G, G, G, G}},
  };
  for (const auto& c : cases) {
    FillScreen(2, G);
    lcd_DrawBitmap(0, 0, Pic(5, 1, BITMAP_8BIT_COLOR, data), c.rop, 0);
    EXPECT_EQ(Hex(Row(2, 0, 0, 5)), Hex(c.want)) << "rop " << int(c.rop);
  }
}

TEST_F(Blitter, VersionsWithoutADrawerDrawNothing) {
  const auto data = Pixels16({RED, RED, RED, RED});
  for (std::uint8_t v : {0, 8, 13, 14, 255}) {
    lcd_DrawBitmap(0, 0, Pic(2, 2, v, data), 0, 0);
    EXPECT_TRUE(Row(2, 0, 0, 2) == std::vector<std::uint16_t>({G, G})) << int(v);
  }
  // A working screen that is no screen memory: nothing anywhere.
  lcd_SetWorkingScreen(DSC_NB_SCREEN);
  lcd_DrawBitmap(0, 0, Pic(2, 2, BITMAP_16BIT_COLOR, data), 0, 0);
  for (int s = 0; s < DSC_NB_SCREEN; ++s) EXPECT_EQ(Screen(s, 0, 0), G);
}

}  // namespace
