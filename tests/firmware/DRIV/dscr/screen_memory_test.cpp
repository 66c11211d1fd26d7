// Screen memory: the box fill on the screens and the sliding strips, the copy
// between screens, and the refresh of a rectangle to the board's LCD
// controller (window commands, one data write per pixel, the panel's frame).
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/lcd.h"
#include "display_rig.h"
#include "dsc0low.h"
#include "kre1draw.h"
#include "lcd.h"

using namespace display_rig;

namespace {

class ScreenMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    board::lcd().reset();
    MainLcdDisp_sema1_test_sw = 0;
    lcd_MainInit();
    lcd_SetWorkingScreen(0);
    for (int s = 0; s < DSC_NB_SCREEN; ++s) FillScreen(s, 0x1234);
  }
};

TEST_F(ScreenMemory, RefreshStreamsTheClippedRectangle) {
  // Screen 0 with a pattern so that every pixel's place shows.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) vScreenMem[0][y * 128 + x] = static_cast<std::uint16_t>(y * 131 + x * 7);
  const struct {
    const char* what;
    std::uint16_t l, t, r, b;
    std::uint64_t pixels, windows;
  } cases[] = {
      {"full screen", 0, 0, 128, 128, 16384, 2}, {"10 x 10 at (124, 124), clipped", 124, 124, 134, 134, 16, 2},
      {"left > right", 20, 0, 10, 10, 0, 0},     {"top > bottom", 0, 20, 10, 10, 0, 0},
      {"top = bottom", 0, 10, 10, 10, 0, 0},     {"one row", 3, 7, 13, 8, 10, 2},
  };
  for (const auto& c : cases) {
    board::lcd().reset();
    lcd_MainInit();
    const auto p0 = board::lcd().pixels_written(), w0 = board::lcd().windows_set();
    board::lcd().clear_log();
    lcd_InvalidateGraphicSub(c.l, c.t, c.r, c.b);
    EXPECT_EQ(board::lcd().pixels_written() - p0, c.pixels) << c.what;
    EXPECT_EQ(board::lcd().windows_set() - w0, c.windows) << c.what;
    EXPECT_TRUE(board::lcd().protocol_errors().empty()) << c.what;
  }
  // The window commands: columns (0x43) then rows (0x42), each corner + 2.
  board::lcd().clear_log();
  lcd_InvalidateGraphicSub(3, 7, 13, 8);
  const std::vector<std::uint8_t> want = {0x43, 3 + 2, 12 + 2, 0x42, 7 + 2, 7 + 2};
  EXPECT_EQ(board::lcd().command_log(), want);
  // After a full refresh the panel's frame equals screen 0.
  lcd_InvalidateGraphicSub(0, 0, 128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) ASSERT_EQ(board::lcd().pixel(x, y), Screen(0, x, y)) << x << "," << y;
}

TEST_F(ScreenMemory, RefreshReadsTheWorkingScreen) {
  FillScreen(2, 0x07E0);
  lcd_SetWorkingScreen(2);
  lcd_InvalidateGraphicSub(10, 20, 12, 21);
  EXPECT_EQ(board::lcd().pixel(10, 20), 0x07E0);
  EXPECT_EQ(board::lcd().pixel(11, 20), 0x07E0);
  EXPECT_NE(board::lcd().pixel(12, 20), 0x07E0);
  // The unclipped forms refuse what they cannot send.
  const auto p0 = board::lcd().pixels_written();
  lcd_InvalidateGraphicSubFast(0, 0, 6, 1);    // not a multiple of 4
  lcd_InvalidateGraphicSubSlow(0, 0, 129, 1);  // past the panel
  EXPECT_EQ(board::lcd().pixels_written(), p0);
  lcd_InvalidateGraphicSubFast(0, 0, 8, 2);
  lcd_InvalidateGraphicSubSlow(0, 2, 1, 3);
  EXPECT_EQ(board::lcd().pixels_written() - p0, 17u);
  EXPECT_TRUE(board::lcd().protocol_errors().empty());
}

TEST_F(ScreenMemory, FillTargetsAndTheToggle) {
  // Targets 0 to 3 are screens, 16 to 19 the strips; 4 and 20 are none.
  for (std::uint8_t s : {0, 1, 2, 3}) {
    dsc0_FillBox(5, 6, 2, 3, 0x00F0, 0, s);
    EXPECT_EQ(Screen(s, 5, 6), 0x00F0);
    EXPECT_EQ(Screen(s, 6, 8), 0x00F0);
    EXPECT_EQ(Screen(s, 7, 8), 0x1234);
    EXPECT_EQ(Screen(s, 6, 9), 0x1234);
  }
  dsc0_FillBox(0, 0, 128, 128, 0x00F0, 0, 4);
  EXPECT_EQ(Screen(4, 0, 0), 0x1234);
  dsc0_FillBox(0, 0, 384, 16, 0xAAAA, 0, 16);
  EXPECT_EQ(ListTextSlidingImage[15 * 384 + 383], 0xAAAA);
  dsc0_FillBox(0, 0, 256, 16, 0xBBBB, 0, 17);
  EXPECT_EQ(ListValueSlidingImage[15 * 256 + 255], 0xBBBB);
  TextSlidingScreenExt[0][0] = TextSlidingScreenExt[1][0] = 0;
  dsc0_FillBox(0, 0, 256, 16, 0xCCCC, 0, 19);
  EXPECT_EQ(TextSlidingScreenExt[1][0], 0xCCCC);
  EXPECT_EQ(TextSlidingScreenExt[0][0], 0);
  dsc0_FillBox(0, 0, 256, 16, 0xDDDD, 0, 18);
  EXPECT_EQ(TextSlidingScreenExt[0][15 * 256 + 255], 0xDDDD);
  dsc0_FillBox(0, 0, 10, 10, 0xEEEE, 0, 20);
  dsc0_FillBox(0, 0, 0, 10, 0xEEEE, 0, 0);  // width 0
  EXPECT_EQ(Screen(0, 0, 0), 0x1234);
  // Rop 3 with black on a screen half white, half black: the halves swap.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) vScreenMem[1][y * 128 + x] = x < 64 ? 0xFFFF : 0x0000;
  dsc0_FillBox(0, 0, 128, 128, 0x0000, 3, 1);
  EXPECT_EQ(Screen(1, 0, 0), 0x0000);
  EXPECT_EQ(Screen(1, 63, 127), 0x0000);
  EXPECT_EQ(Screen(1, 64, 0), 0xFFFF);
  EXPECT_EQ(Screen(1, 127, 127), 0xFFFF);
  // A box reaching past the screen is cut at its edge.
  dsc0_FillBox(120, 120, 100, 100, 0x0F0F, 0, 2);
  EXPECT_EQ(Screen(2, 127, 127), 0x0F0F);
  EXPECT_EQ(Screen(2, 119, 127), 0x1234);
  EXPECT_EQ(Screen(2, 0, 0), 0x1234);
}

TEST_F(ScreenMemory, CopyBetweenScreens) {
  vScreenMem[0][10 * 128 + 20] = 0x1111;
  vScreenMem[0][11 * 128 + 21] = 0x2222;
  t_Position_t pos = {};
  pos.x = 20;
  pos.y = 10;
  pos.w = 2;
  pos.h = 2;
  CopyMemToMem(pos, 0, 1);
  EXPECT_EQ(Screen(1, 20, 10), 0x1111);
  EXPECT_EQ(Screen(1, 21, 11), 0x2222);
  FillScreen(0, 0);
  CopyMemToMem(pos, 1, 0);
  EXPECT_EQ(Screen(0, 21, 11), 0x2222);
  EXPECT_EQ(Screen(0, 22, 11), 0);
  // Screens past 4 and rectangles past the edge.
  CopyMemToMem(pos, 1, 5);
  pos.x = 127;
  pos.y = 127;
  pos.w = 50;
  pos.h = 50;
  vScreenMem[3][127 * 128 + 127] = 0x3333;
  CopyMemToMem(pos, 3, 4);
  EXPECT_EQ(Screen(4, 127, 127), 0x3333);
}

TEST_F(ScreenMemory, EveryScreenMemoryWritesAsAPicture) {
  for (int s = 0; s < DSC_NB_SCREEN; ++s) {
    for (int i = 0; i < 128 * 128; ++i) vScreenMem[s][i] = static_cast<std::uint16_t>(i * (s + 3) + s);
    const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_screen" + std::to_string(s) + ".png";
    std::string err;
    ASSERT_TRUE(SaveScreenPng(s, path, &err)) << err;
    // Read back (RGB565 through 8-bit channels and back is exact).
    const Picture p = [&] {
      Picture q;
      EXPECT_TRUE(board::read_png_rgb565(path, &q.w, &q.h, &q.px, &err)) << err;
      return q;
    }();
    ASSERT_EQ(p.w, 128);
    ASSERT_EQ(p.h, 128);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) ASSERT_EQ(p.at(x, y), Screen(s, x, y)) << s << ": " << x << "," << y;
  }
}

}  // namespace
