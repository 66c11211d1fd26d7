// The widgets' drawing primitives as pixels of screen 0: the skin rule of the
// neutral colour, lines and outlines, rounded boxes, the bevelled frame, fog,
// the two-colour bands, and the character-width conversions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "lk7draw.h"

namespace {

constexpr u16 G = 0x1234;

u16 Px(int x, int y, int s = 0) { return vScreenMem[s][y * 128 + x]; }
void Fill(u16 c, int s = 0) {
  for (auto& p : vScreenMem[s]) p = c;
}
t_Position_t P(u16 x, u16 y, u16 w, u16 h) {
  t_Position_t p{};
  p.x = x, p.y = y, p.w = w, p.h = h;
  return p;
}
// The screen as rows of characters: '.' the background G, else the letter the colour maps to.
std::string Rows(int x0, int y0, int w, int h, const std::vector<std::pair<u16, char>>& key) {
  std::string s;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      char c = '?';
      if (Px(x, y) == G) c = '.';
      for (const auto& k : key)
        if (Px(x, y) == k.first) c = k.second;
      s += c;
    }
    s += '\n';
  }
  return s;
}

struct Skin {
  u8 saved = LcdPattern;
  explicit Skin(u8 v) { LcdPattern = v; }
  ~Skin() { LcdPattern = saved; }
};

TEST(Primitives, TheNeutralColourIsTheSkinBackground) {
  const struct {
    u8 pattern;
    u16 colour, painted;
  } cases[] = {{1, 0xFFFF, 0xF79F}, {0, 0xFFFF, 0x0000}, {1, 0x1F00, 0x1F00}, {0, 0xF79F, 0xF79F}};
  for (const auto& c : cases) {
    Skin skin(c.pattern);
    Fill(G);
    FillBoxColorInvalid(10, 20, 3, 2, c.colour);
    EXPECT_EQ(Px(10, 20), c.painted);
    EXPECT_EQ(Px(12, 21), c.painted);
    EXPECT_EQ(Px(13, 21), G);
    EXPECT_EQ(Px(12, 22), G);
    // The clears paint the skin background; the black-and-white clear black on the dark skin.
    Fill(G);
    const t_Position_t p = P(0, 0, 2, 1);
    ClearScreen(&p);
    EXPECT_EQ(Px(1, 0), c.pattern ? 0xF79F : 0x0000);
    Fill(G);
    ClearScreen_bw(&p);
    EXPECT_EQ(Px(1, 0), c.pattern ? 0xF79F : 0x0000);
  }
  // Other screen buffers take the colour as given.
  Skin skin(1);
  Fill(G, 2);
  FillBoxColorInvalidArea(2, 5, 5, 1, 1, 0xFFFF);
  EXPECT_EQ(Px(5, 5, 2), 0xFFFF);
  Fill(G);
  FillBoxColorInvalidArea(7, 5, 5, 1, 1, 0xFFFF);
  EXPECT_EQ(Px(5, 5), 0xF79F);
}

TEST(Primitives, LinesBoxesAndTheFrame) {
  Skin skin(1);
  Fill(G);
  const t_Position_t p = P(2, 1, 6, 5);
  Draw_Box(&p, 1, 0x0001, 0, 1, 0, 0, 1);  // upper and right sides
  EXPECT_EQ(Rows(0, 0, 10, 7, {{0x0001, '#'}}),
            "..........\n"
            "..######..\n"
            ".......#..\n"
            ".......#..\n"
            ".......#..\n"
            ".......#..\n"
            "..........\n");
  Fill(G);
  DrawBoxInvalidColor(1, 1, 6, 5, 2, 0x0001);
  EXPECT_EQ(Rows(0, 0, 8, 7, {{0x0001, '#'}}),
            "........\n"
            ".######.\n"
            ".######.\n"
            ".##..##.\n"
            ".######.\n"
            ".######.\n"
            "........\n");
  // The frame: two pixels of 0x8410, a black line inside at the top left, light grey at the bottom right.
  Fill(G);
  DspFrame(P(0, 0, 8, 7), KCP_FRAMESTYLE_BOX);
  EXPECT_EQ(Rows(0, 0, 8, 7, {{0x8410, 'g'}, {0x0000, 'k'}, {0xC618, 'l'}}),
            "gggggggg\n"
            "gkkkkkgg\n"
            "gk....lg\n"
            "gk....lg\n"
            "gk....lg\n"
            "gglllllg\n"
            "gggggggg\n");
  Fill(G);
  DspFrame(P(0, 0, 8, 7), KCP_FRAMESTYLE_NONE);
  EXPECT_EQ(Px(0, 0), G);
}

TEST(Primitives, RoundBoxes) {
  Skin skin(1);
  const u16 C = 0x0003;
  const std::vector<std::pair<u16, char>> key = {{C, '#'}, {0x0000, 'k'}, {0xF79F, ' '}};
  // Smaller than 10: an empty box draws nothing, a filled one is a plain rectangle.
  Fill(G);
  t_Position_t small = P(0, 0, 9, 12);
  DrawRoundBox(&small, NORMAL_BOX, BOX_EMPTY, C, 0);
  EXPECT_EQ(Px(0, 0), G);
  EXPECT_EQ(Px(4, 11), G);
  DrawRoundBox(&small, NORMAL_BOX, BOX_FILL, C, 0);
  EXPECT_EQ(Px(0, 0), C);
  EXPECT_EQ(Px(8, 11), C);
  EXPECT_EQ(Px(9, 11), G);
  // A 12 x 11 outline: black sides, each 5 x 5 corner cleared to the skin and its arc painted.
  const char* bottom =
      "##   ..   ##\n"
      " #   ..   # \n"
      " ##  ..  ## \n"
      "  ###..###  \n"
      "    #kk#    \n";
  Fill(G);
  t_Position_t box = P(0, 0, 12, 11);
  DrawRoundBox(&box, NORMAL_BOX, BOX_EMPTY, C, 0);
  EXPECT_EQ(Rows(0, 0, 12, 11, key), std::string("    #kk#    \n"
                                                 "  ###..###  \n"
                                                 " ##  ..  ## \n"
                                                 " #   ..   # \n"
                                                 "##   ..   ##\n"
                                                 "k..........k\n") +
                                         bottom);
  // BOX_UP keeps the top corners square.
  Fill(G);
  DrawRoundBox(&box, BOX_UP, BOX_EMPTY, C, 0);
  EXPECT_EQ(Rows(0, 0, 12, 11, key), std::string("kkkkkkkkkkkk\n"
                                                 "k..........k\n"
                                                 "k..........k\n"
                                                 "k..........k\n"
                                                 "k..........k\n"
                                                 "k..........k\n") +
                                         bottom);
  // Filled: the whole box in the colour, the corner cells cleared and the quarter discs painted.
  Fill(G);
  DrawRoundBox(&box, BOX_LEFT, BOX_FILL, C, 0);
  EXPECT_EQ(Rows(0, 0, 12, 11, key),
            "########    \n"
            "##########  \n"
            "########### \n"
            "########### \n"
            "############\n"
            "############\n"
            "############\n"
            "########### \n"
            "########### \n"
            "##########  \n"
            "########    \n");
  // Another fill kind draws nothing.
  Fill(G);
  DrawRoundBox(&box, NORMAL_BOX, 2, C, 0);
  EXPECT_EQ(Px(0, 5), G);
}

TEST(Primitives, Fog) {
  // A known pattern: pixel (x, y) = 0x1234 + 7x + 300y.
  auto pattern = [] {
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) vScreenMem[0][y * 128 + x] = static_cast<u16>(0x1234 + 7 * x + 300 * y);
  };
  auto at = [](int x, int y) { return static_cast<u16>(0x1234 + 7 * x + 300 * y); };
  auto light = [](u16 p) { return static_cast<u16>((p >> 2) | 0xC618); };
  auto dark = [](u16 p) { return static_cast<u16>((p >> 2) & 0x39E7); };
  const t_Position_t r = P(10, 20, 30, 40);
  const struct {
    const char* what;
    u8 pos, type;
    int x, y;  // a pixel
    u16 want;
  } cases[] = {
      {"light inside", POS_INSIDE, FOGGYTYPE_LIGHT, 10, 20, light(at(10, 20))},
      {"light inside, outside pixel", POS_INSIDE, FOGGYTYPE_LIGHT, 40, 20, at(40, 20)},
      {"dark inside", POS_INSIDE, FOGGYTYPE_DARK, 39, 59, dark(at(39, 59))},
      {"another type is dark", POS_INSIDE, 7, 39, 59, dark(at(39, 59))},
      {"dark outside, above", POS_OUTSIDE, FOGGYTYPE_DARK, 12, 19, dark(at(12, 19))},
      {"dark outside, left", POS_OUTSIDE, FOGGYTYPE_DARK, 9, 30, dark(at(9, 30))},
      {"dark outside, right", POS_OUTSIDE, FOGGYTYPE_DARK, 40, 30, dark(at(40, 30))},
      {"dark outside, last row", POS_OUTSIDE, FOGGYTYPE_DARK, 127, 127, dark(at(127, 127))},
      {"dark outside, inside pixel", POS_OUTSIDE, FOGGYTYPE_DARK, 25, 30, at(25, 30)},
      {"grey, x + y odd", POS_OUTSIDE, FOGGYTYPE_GREY, 11, 20, 0xE79A},
      {"grey, x + y even", POS_INSIDE, FOGGYTYPE_GREY, 10, 20, at(10, 20)},
      {"grey, outside", POS_OUTSIDE, FOGGYTYPE_GREY, 9, 20, at(9, 20)},
  };
  for (const auto& c : cases) {
    pattern();
    kdxFoggy(&r, c.pos, c.type);
    EXPECT_EQ(Px(c.x, c.y), c.want) << c.what;
  }
  // Outside a rectangle covering the screen: nothing changes.
  pattern();
  const t_Position_t all = P(0, 0, 128, 128);
  kdxFoggy(&all, POS_OUTSIDE, FOGGYTYPE_DARK);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) ASSERT_EQ(Px(x, y), at(x, y));
  const u16 one = 0xFFFF;
  EXPECT_EQ(MakeFoggyPixel(&one, FOGGYTYPE_LIGHT), 0xFFFF);
  EXPECT_EQ(MakeFoggyPixel(&one, FOGGYTYPE_DARK), 0x39E7);
}

// The generated bands: three bytes per column (c1, c2, the mask of the band's
// rows), the mask of the last band by the height; drawn as grey levels of the
// two bits, unmasked rows transparent.
TEST(Primitives, TwoColourBands) {
  EXPECT_EQ(CountTotalByte(5, 8), 15);
  EXPECT_EQ(CountTotalByte(5, 9), 30);
  EXPECT_EQ(CountTotalByte(0, 9), 0);
  EXPECT_EQ(FillImage(2, 8, 0xAA, 0x55), 6);
  EXPECT_EQ(std::vector<u8>(TempImage, TempImage + 6), (std::vector<u8>{0xAA, 0x55, 0xFF, 0xAA, 0x55, 0xFF}));
  EXPECT_EQ(FillImage(1, 9, 0x0F, 0xF0), 6);
  EXPECT_EQ(std::vector<u8>(TempImage, TempImage + 6), (std::vector<u8>{0x0F, 0xF0, 0xFF, 0x0F, 0xF0, 0x01}));
  EXPECT_EQ(TotalByte, 6);
  // c1 0x0F, c2 0x33: rows 0,1 (1,1) black, 2,3 (1,0) dark grey, 4,5 (0,1) light grey, 6,7 (0,0) untouched.
  Fill(G);
  FillImage(1, 8, 0x0F, 0x33);
  DrawBoxInvalidColor(0, 0, 0, 0, 0, 0);  // nothing
  FillBox(3, 3, 1, 8, 0x0F, 0x33);
  const u16 col[8] = {0x0000, 0x0000, 0x8410, 0x8410, 0xC618, 0xC618, G, G};
  for (int r = 0; r < 8; ++r) EXPECT_EQ(Px(3, 3 + r), col[r]) << r;
  EXPECT_EQ(Px(3, 11), G);
  EXPECT_EQ(FillImageColor(2, 1, 0x1234), 4);
  EXPECT_EQ(std::vector<u8>(TempImage, TempImage + 4), (std::vector<u8>{0x34, 0x12, 0x34, 0x12}));
}

TEST(Primitives, ColoursSkinsAndConversions) {
  GetMenuColor();
  EXPECT_EQ(TitleColor, 0x0529);
  EXPECT_EQ(SoftColor, 0xD69A);
  EXPECT_EQ(PB_FlashRocordColor1, 0xFFFF);
  EXPECT_EQ(OrgColor20, 0xFF5F);
  EXPECT_EQ(PopupIcon, 68);
  EXPECT_EQ(GreetingMsgIcon, 24);
  {
    Skin dark(0);
    EXPECT_EQ(Get_Skin_type(0), 0);
    EXPECT_EQ(Get_Skin_type(2), 0);
  }
  {
    Skin light(1);
    const u8 want[] = {7, 1, 6, 0};
    for (u16 t = 0; t < 4; ++t) EXPECT_EQ(Get_Skin_type(t), want[t]) << t;
  }
  EXPECT_EQ(ConvImage16To24(0xFFFF), 0xF8FCF8u);
  EXPECT_EQ(ConvImage16To24(0xF800), 0xF80000u);
  EXPECT_EQ(ConvImage16To24(0x07E0), 0x00FC00u);
  EXPECT_EQ(ConvImage16To24(0x001F), 0x0000F8u);
  // 8 to 16 bits and back.
  u8 ucs[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  ConvAsc2Ucs(reinterpret_cast<const u8*>("Ab\xFF"
                                          "c"),
              ucs, 4);
  EXPECT_EQ(std::vector<u8>(ucs, ucs + 8), (std::vector<u8>{0, 'A', 0, 'b', 9, 9, 9, 9}));
  const u8 in[] = {0x00, 'A', 0x4E, 0x00, 0x00, 'z', 0x00, 0x00, 0x00, 'q'};
  u8 out[6] = {9, 9, 9, 9, 9, 9};
  ConvUcs2Asc(in, out, sizeof in);
  EXPECT_EQ(std::vector<u8>(out, out + 4), (std::vector<u8>{'A', 0xFF, 'z', 9}));
  u8 one[2] = {9, 9};
  ConvUcs2Asc(in + 2, one, 2);  // U+4E00 alone
  EXPECT_EQ(one[0], 0xFF);
  EXPECT_EQ(one[1], 9);
  const u16 wide[] = {0x0141, 'x', 0xFFFF, 'y'};
  u8 narrow[4] = {9, 9, 9, 9};
  ConvT9(wide, narrow, 4);
  EXPECT_EQ(std::vector<u8>(narrow, narrow + 4), (std::vector<u8>{0x41, 'x', 9, 9}));
}

}  // namespace
