// Pictures drawn against references ImageMagick makes: the pictures and the
// screen behind them come from ImageMagick in RGB565, and so does the
// expected screen (its composite for the 16-bit pictures, with magenta made
// transparent; its dilation for the outline of the one-colour pictures).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display_rig.h"
#include "dsc0bitmap.h"
#include "dsc0low.h"

using namespace display_rig;

namespace {

const std::string BACK = "-size 128x128 gradient:yellow-navy";
const std::string ICON =
    "-size 16x16 gradient:red-blue -fill lime -draw 'circle 8,8 8,3' -fill magenta -draw 'rectangle 2,11 13,13'";

std::vector<std::uint8_t> LowByteFirst(const Picture& p) {
  std::vector<std::uint8_t> v;
  for (std::uint16_t x : p.px) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
  }
  return v;
}

void Show(int screen, const Picture& p) {
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) vScreenMem[screen][y * 128 + x] = p.at(x, y);
}

::testing::AssertionResult ScreenIs(int screen, const Picture& want) {
  if (want.w != 128 || want.h != 128) return ::testing::AssertionFailure() << "no 128 x 128 reference";
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      if (Screen(screen, x, y) != want.at(x, y))
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << Screen(screen, x, y) << ", expected " << want.at(x, y);
  return ::testing::AssertionSuccess();
}

std::string Geometry(int x, int y) {
  return std::string(x < 0 ? "" : "+") + std::to_string(x) + (y < 0 ? "" : "+") + std::to_string(y);
}

// A 16 x 16 icon with a magenta band drawn with rop 0: clipped at every edge,
// the magenta pixels transparent.
TEST(BlitterReference, SixteenBitIconOverTheScreen) {
  const Picture back = Magick(BACK), icon = Magick(ICON);
  ASSERT_EQ(icon.w, 16);
  ASSERT_EQ(back.w, 128);
  const auto data = LowByteFirst(icon);
  const struct { int x, y; } places[] = {{120, 0}, {-5, -3}, {60, 120}, {30, 40}, {127, 127}};
  for (const auto& at : places) {
    const Picture want =
        Magick(BACK + " \\( " + ICON + " -transparent magenta \\) -geometry " + Geometry(at.x, at.y) + " -composite");
    Show(2, back);
    lcd_SetWorkingScreen(2);
    lcd_DrawBitmap(static_cast<s16>(at.x), static_cast<s16>(at.y),
                   Bitmap_t{16, 16, static_cast<u32>(data.size()), 3, BITMAP_16BIT_COLOR, data.data()}, 0, 0);
    EXPECT_TRUE(ScreenIs(2, want)) << "at (" << at.x << ", " << at.y << ")";
  }
  lcd_SetWorkingScreen(0);
}

// The same icon as a run-length picture (format 11: the header with the run
// data's length and the marker, then 2-byte units, a marker unit followed by
// a count and a pixel): drawn as the 16-bit picture, against the same composite.
TEST(BlitterReference, RunLengthIconOverTheScreen) {
  const Picture back = Magick(BACK), icon = Magick(ICON);
  ASSERT_EQ(icon.w, 16);
  std::uint16_t marker = 0x0821;
  for (bool used = true; used;) {
    used = false;
    for (std::uint16_t p : icon.px) used = used || p == marker;
    if (used) ++marker;
  }
  std::vector<std::uint16_t> units;
  for (std::size_t i = 0; i < icon.px.size();) {
    std::size_t n = 1;
    while (i + n < icon.px.size() && icon.px[i + n] == icon.px[i]) ++n;
    if (n >= 3) {
      units.insert(units.end(), {marker, static_cast<std::uint16_t>(n), icon.px[i]});
    } else {
      units.insert(units.end(), icon.px.begin() + static_cast<std::ptrdiff_t>(i),
                   icon.px.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    i += n;
  }
  std::vector<std::uint8_t> data = {
      0, 0, 0, 0, static_cast<std::uint8_t>(marker), static_cast<std::uint8_t>(marker >> 8)};
  for (std::uint16_t u : units) {
    data.push_back(static_cast<std::uint8_t>(u));
    data.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  const std::size_t n = data.size() - 6;
  data[0] = static_cast<std::uint8_t>(n), data[1] = static_cast<std::uint8_t>(n >> 8);
  ASSERT_LT(units.size(), icon.px.size()) << "the icon has runs";
  const Picture want = Magick(BACK + " \\( " + ICON + " -transparent magenta \\) -geometry +100+50 -composite");
  Show(0, back);
  lcd_SetWorkingScreen(0);
  lcd_DrawBitmap(100, 50, Bitmap_t{16, 16, static_cast<u32>(data.size()), 3, BITMAP_COMPRESS, data.data()}, 0, 0);
  EXPECT_TRUE(ScreenIs(0, want));
}

// One-colour pictures (bands of 8 rows, bit 0 on top) with the outline
// operations: the picture at its eight neighbouring places (those one column
// left of column 0 or one row above row 0 left out), ImageMagick's union of
// the placed copies, in one colour, then the ink in the other, clipped to the screen.
TEST(BlitterReference, OutlineOfOneColourPictures) {
  const std::string INK =
      "-size 12x12 xc:black +antialias -fill white -draw 'line 0,0 11,11' -draw 'rectangle 6,1 9,3'";
  const Picture ink = Magick(INK);
  ASSERT_EQ(ink.w, 12);
  std::vector<std::uint8_t> bands(12 * 2, 0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      if (ink.at(x, y) == 0xFFFF) bands[(y / 8) * 12 + x] |= static_cast<std::uint8_t>(1 << (y % 8));
  const std::uint16_t G = 0x1234;
  const struct {
    u8 rop;
    std::uint16_t around, letter;
  } rops[] = {{17, DSC_WHITE, DSC_BLACK}, {18, DSC_BLACK, DSC_WHITE}};
  const struct { int x, y; } places[] = {{0, 0}, {50, 60}, {120, 122}};
  for (const auto& r : rops)
    for (const auto& at : places) {
      auto placed_at = [&](int x, int y) { return " \\( " + INK + " \\) -geometry " + Geometry(x, y) + " -composite"; };
      std::string union_of = "-size 128x128 xc:black -compose Lighten";
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if ((dx || dy) && (at.x > 0 || dx >= 0) && (at.y > 0 || dy >= 0)) union_of += placed_at(at.x + dx, at.y + dy);
      const Picture letter = Magick("-size 128x128 xc:black" + placed_at(at.x, at.y)), around = Magick(union_of);
      FillScreen(2, G);
      lcd_SetWorkingScreen(2);
      lcd_DrawBitmap(static_cast<s16>(at.x), static_cast<s16>(at.y),
                     Bitmap_t{12, 12, static_cast<u32>(bands.size()), 3, BITMAP_BW_EXT, bands.data()}, r.rop, 0);
      Picture want{128, 128, std::vector<std::uint16_t>(128 * 128, G)};
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
          auto& p = want.px[static_cast<std::size_t>(y) * 128 + x];
          if (around.at(x, y) == 0xFFFF) p = r.around;
          if (letter.at(x, y) == 0xFFFF) p = r.letter;
        }
      EXPECT_TRUE(ScreenIs(2, want)) << "rop " << int(r.rop) << " at (" << at.x << ", " << at.y << ")";
    }
  lcd_SetWorkingScreen(0);
}

}  // namespace
