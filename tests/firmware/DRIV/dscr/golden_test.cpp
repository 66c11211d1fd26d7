// Golden pictures: scenes drawn into a screen memory by the display driver are
// compared pixel for pixel with the PNG files in golden/ (reviewed by eye
// against the drawing rules when they were made: golden/README.md). A scene
// that differs is written next to the build (build/golden_actual_NAME.png) for
// a person to compare. HANDSET_UPDATE_GOLDEN=1 writes the golden files anew
// (then they must be reviewed again before they are committed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "display_rig.h"
#include "dsc0low.h"
#include "kre1draw.h"

using namespace display_rig;

namespace {

std::filesystem::path GoldenDir() {
  return std::filesystem::path(HANDSET_SOURCE_DIR) / "tests/firmware/DRIV/dscr/golden";
}

std::vector<std::uint16_t> Ucs2(const std::u16string& s) {
  std::vector<std::uint16_t> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}

const std::uint8_t* Utf8(const char* s) { return reinterpret_cast<const std::uint8_t*>(s); }

// Screen 0 against golden/NAME.png, pixel for pixel.
::testing::AssertionResult MatchesGolden(const std::string& name) {
  const auto path = GoldenDir() / (name + ".png");
  const char* update = std::getenv("HANDSET_UPDATE_GOLDEN");
  std::string err;
  if (update && std::string(update) == "1") {
    if (!board::write_png_rgb565(path.string(), 128, 128, vScreenMem[0], &err))
      return ::testing::AssertionFailure() << err;
    return ::testing::AssertionSuccess();
  }
  Picture p;
  if (!board::read_png_rgb565(path.string(), &p.w, &p.h, &p.px, &err))
    return ::testing::AssertionFailure() << "no golden picture " << path << ": " << err;
  if (p.w != 128 || p.h != 128) return ::testing::AssertionFailure() << path << " is not 128 x 128";
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      if (Screen(0, x, y) != p.at(x, y)) {
        const std::string actual = std::string(HANDSET_BINARY_DIR) + "/golden_actual_" + name + ".png";
        board::write_png_rgb565(actual, 128, 128, vScreenMem[0], &err);
        return ::testing::AssertionFailure()
               << name << ": pixel (" << x << ", " << y << ") is 0x" << std::hex << Screen(0, x, y) << ", golden 0x"
               << p.at(x, y) << " (see " << actual << ")";
      }
  return ::testing::AssertionSuccess();
}

class Golden : public ::testing::Test {
 protected:
  void SetUp() override {
    FillScreen(0, DSC_WHITE);
    lcd_SetWorkingScreen(0);
    lcd_SetFont(DSC_DEFAULT_FONT, 0);
    f_font = 0;
  }
};

// Strings with every effect of the text format word, on white (rows 0..47) and
// on a blue band below.
TEST_F(Golden, StringsWithOutlineShadowAndInverse) {
  dsc0_FillBox(0, 48, 128, 80, DSC_BLUE, 0, 0);
  struct Row {
    const char16_t* text;
    std::uint16_t flags, colour;
  } rows[] = {
      {u"Plain", 0, DSC_BLACK},
      {u"Shadow", DSC_FMT_SHADOW, DSC_RED},
      {u"Grey text", DSC_FMT_GREY, DSC_BLACK},
      {u"Outline", DSC_FMT_OUTLINE, DSC_BLACK},
      {u"Shadow on blk", DSC_FMT_SHADOW, DSC_BLACK},
      {u"Inverse", DSC_FMT_INVERSE, DSC_BLACK},
      {u"Inv outline", DSC_FMT_INVERSE | DSC_FMT_OUTLINE, DSC_BLACK},
      {u"Inv shadow", DSC_FMT_INVERSE | DSC_FMT_SHADOW, DSC_BLACK},
  };
  for (int i = 0; i < 8; ++i) {
    auto s = Ucs2(rows[i].text);
    dsc0_DrawString(4, static_cast<std::int16_t>(i * 16), s.data(), rows[i].colour, rows[i].flags, 0);
  }
  EXPECT_TRUE(MatchesGolden("text_effects"));
}

// Glyphs of the older family with the list-area bit (rows 14 to 111): a line
// straddling row 14 loses its top rows, one straddling 111 its bottom rows,
// one wholly above 14 or below 111 is skipped; the same lines without the bit
// are drawn whole at the right.
TEST_F(Golden, ClippingAtTheListArea) {
  dsc0_FillBox(0, 14, 128, 98, DSC_YELLOW, 0, 0);  // the list area, for the eye
  lcd_SetFont(DSC_DEFAULT_FONT, 0xFF);
  const std::int16_t ys[] = {-4, 6, 40, 104, 112};
  for (std::int16_t y : ys) {
    lcd_WriteText(2, y, Utf8("Clip"), DSC_ROP_LIST_CLIP, 1);
    lcd_WriteText(64, y, Utf8("Whole"), 0, 1);
  }
  EXPECT_TRUE(MatchesGolden("list_clip"));
}

// A sliding strip holding a line longer than the screen, shown through
// windows at three offsets, one under the other.
TEST_F(Golden, SlidingStripCopy) {
  const char* line = "A list line longer than the screen slides";
  dsc0_DisplaySlidingText(Utf8(line), static_cast<std::uint16_t>(std::string(line).size()), DSC_DEFAULT_FONT,
                          TEXT_SLIDING_SCREEN, DSC_YELLOW, DSC_BLUE);
  const std::uint16_t offsets[] = {0, 40, 80, 200};
  for (int i = 0; i < 4; ++i)
    dsc0_CopyScreen(0, 4, static_cast<std::uint16_t>(10 + 24 * i), 120, 16, SCREEN_LIST_TEXT_SLIDING, offsets[i], 0,
                    120, 16);
  EXPECT_TRUE(MatchesGolden("sliding_copy"));
}

// Magenta (0xF81F) is transparent: in a 16-bit image drawn by dsc0_DrawImage
// (also where the screen's right edge cuts it), and in a copy between screens,
// where a magenta source pixel in columns 2..126 takes the destination row's
// pixel at the copy's left edge.
TEST_F(Golden, MagentaTransparency) {
  // Background: vertical stripes of four colours.
  const std::uint16_t stripes[] = {DSC_RED, DSC_GREEN, DSC_BLUE, DSC_YELLOW};
  for (int x = 0; x < 128; ++x) dsc0_FillBox(static_cast<std::int16_t>(x), 0, 1, 128, stripes[(x / 8) % 4], 0, 0);
  // A 24 x 24 image: a black frame, a magenta inside with a white cross.
  std::vector<std::uint8_t> img(24 * 24 * 2);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      std::uint16_t v = DSC_MAGENTA;
      if (x < 2 || y < 2 || x > 21 || y > 21) v = DSC_BLACK;
      if (x == 11 || x == 12 || y == 11 || y == 12) v = DSC_WHITE;
      img[2 * (y * 24 + x)] = static_cast<std::uint8_t>(v);
      img[2 * (y * 24 + x) + 1] = static_cast<std::uint8_t>(v >> 8);
    }
  const Bitmap_t b{24, 24, static_cast<std::uint32_t>(img.size()), BMP_SIZE_16_COLOR, BITMAP_16BIT_COLOR, img.data()};
  dsc0_DrawImage(8, 8, b);
  dsc0_DrawImage(116, 8, b);  // its left 12 columns, each row from the image's row start
  // Screen 1: the image on white, copied to screen 0 at (8, 56) and (100, 56)
  // (the second copy reaches column 123).
  FillScreen(1, DSC_WHITE);
  lcd_SetWorkingScreen(1);
  lcd_DrawBitmap(0, 0, b, 22, 0);  // opaque: the magenta pixels are written
  lcd_SetWorkingScreen(0);
  dsc0_CopyScreen(0, 8, 56, 24, 24, 1, 0, 0, 24, 24);
  dsc0_CopyScreen(0, 100, 56, 24, 24, 1, 0, 0, 24, 24);
  EXPECT_TRUE(MatchesGolden("magenta"));
}

// Thai text shaped into presentation forms: stacked vowel and tone, SARA AM,
// a consonant with a tall stroke (marks shifted left), consonants with a tail
// before a below vowel; the plain marks drawn without shaping below for comparison.
TEST_F(Golden, ThaiShaping) {
  const char16_t* lines[] = {
      u"\u0e01\u0e35\u0e49 \u0e01\u0e48\u0e33",       // KO KAI SARA II MAI THO, KO KAI MAI EK SARA AM
      u"\u0e1b\u0e35\u0e49 \u0e1b\u0e34",             // PO PLA SARA II MAI THO, PO PLA SARA I
      u"\u0e0d\u0e38 \u0e0e\u0e39 \u0e10\u0e38",      // YO YING SARA U, DO CHADA SARA UU, THO THAN SARA U
      u"\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22",  // "phasa thai"
  };
  for (int i = 0; i < 4; ++i) {
    auto s = Ucs2(lines[i]);
    dsc0_DrawString(4, static_cast<std::int16_t>(4 + 20 * i), s.data(), DSC_BLACK, 0, 0);
  }
  EXPECT_TRUE(MatchesGolden("thai"));
}

// The status icons as the status bar (rows 0..13 of screen 0) shows them,
// pass by pass, each pass copied below the previous one: every icon in its
// first set state, in its last state, then the icons that share a place with
// another (drawn first, so hidden above) in their first and last states, and
// last every icon in state 0 (places cleared), left in the bar.
TEST_F(Golden, StatusIconSet) {
  const std::uint8_t last[LCD_NB_ICON] = {6, 4, 1, 4, 1, 1, 1, 1, 1, 1, 1, 1, 4};
  const std::vector<std::uint8_t> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, shared = {2, 4, 7, 8, 11};
  struct Pass {
    const std::vector<std::uint8_t>* ids;
    int state;  // -1: the icon's last state
  } passes[] = {{&all, 1}, {&all, -1}, {&shared, 1}, {&shared, -1}, {&all, 0}};
  int row = 20;
  for (const auto& p : passes) {
    dsc0_FillBox(0, 0, 128, 14, DSC_WHITE, 0, 0);
    for (std::uint8_t id : *p.ids)
      lcd_SetMainLcdIcon(id, p.state < 0 ? last[id] : static_cast<std::uint8_t>(p.state), LCD_ICON_FLAG_NO_REFRESH);
    if (p.state != 0) {
      dsc0_CopyScreen(0, 0, static_cast<std::uint16_t>(row), 128, 14, 0, 0, 0, 128, 14);
      row += 20;
    }
  }
  EXPECT_TRUE(MatchesGolden("icons"));
}

}  // namespace
