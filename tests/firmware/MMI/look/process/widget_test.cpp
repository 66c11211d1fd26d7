// The soft-key bar and the title band as a person sees them: the labels by
// glyph-box dump (which glyphs where, their positions from the bar's text
// window and the driver's glyph widths), the icons, fills and lines against
// golden pictures ImageMagick draws from the bar's and band's geometry and
// colours (region compare, tolerance 0), and the title's sliding by the
// refresh requests the look sends as its timer runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dpcpmu.h"
#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "glyph_boxes.h"
#include "hsc0msg.h"
#include "lk1text.h"
#include "lk4disp.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk8wid.h"
#include "look_rig.h"
#include "rtkconf.h"
#include "screen_region.h"

namespace {

using look_rig::V;
constexpr u8 kFont = 7;
constexpr u16 kSoft = 0xD69A;  // the colour set's soft-key colour

// MOBI_LCD_INVALID_REQ's body for the rectangle.
V Invalid(int x, int y, int w, int h) {
  V v;
  for (int f : {x, y, w, h, 0}) {
    v.push_back(static_cast<u8>(f));
    v.push_back(static_cast<u8>(f >> 8));
  }
  v.push_back(0);
  v.push_back(0);
  return v;
}

int Width(const std::string& s) {
  int w = 0;
  for (char c : s) w += GetImageLength(static_cast<u8>(c), kFont);
  return w;
}

// The glyph boxes a text leaves from x at row `y` (blanks leave none).
std::string Boxes(const std::string& s, int x, int y) {
  std::vector<look_rig::GlyphBox> v;
  for (char c : s) {
    if (c != ' ') v.push_back({static_cast<u16>(c), x, y});
    x += GetImageLength(static_cast<u8>(c), kFont);
  }
  return look_rig::Describe(v);
}

// The letters of s kept while their widths' running sum stays below px (the bar's cut).
std::string Cut(const std::string& s, int px) {
  std::string out;
  int sum = 0;
  for (char c : s) {
    sum += GetImageLength(static_cast<u8>(c), kFont);
    if (sum >= px) break;
    out += c;
  }
  return out;
}

std::string Found(int y, u16 ink = DSC_BLACK, u16 paper = kSoft) {
  return look_rig::Describe(
      look_rig::FindGlyphsInColours(kFont, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.", {y}, ink, paper));
}

void ExpectOneRefresh(int x, int y, int w, int h, const char* what) {
  const auto sent = look_rig::TakeSent();
  ASSERT_EQ(sent.size(), 1u) << what;
  EXPECT_EQ(sent[0].to, PROCESS_HSC) << what;
  EXPECT_EQ(sent[0].op, MOBI_LCD_INVALID_REQ) << what;
  EXPECT_EQ(sent[0].body, Invalid(x, y, w, h)) << what;
}

void Start() {
  GetMenuColor();
  LcdPattern = 1;
  for (auto& p : vScreenMem[0]) p = DSC_WHITE;
}

TEST(Widgets, SoftKeysFromScriptIds) {
  look_rig::Run([] {
    Start();
    const struct {
      u8 app;
      u16 left, right;
      const char *l, *r;
    } cases[] = {
        {0, 5, 44, "Options", "Back"},  // an "Exit" id on the right: the exit position, shown as "Back"
        {22, 44, 44, "Back", "Back"},   // the toolkit's 44 on either side
        {22, 45, 14, "Select", "Back"},
        {3, 11, 48, "Exit", "Options"},  // an "Exit" id on the left is its text
    };
    for (const auto& c : cases) {
      for (auto& p : vScreenMem[0]) p = DSC_WHITE;
      SoftkeyDisplay(c.app, c.left, c.right);
      EXPECT_EQ(Found(112), Boxes(c.l, 2, 112) + Boxes(c.r, 126 - Width(c.r), 112)) << int(c.app) << " " << c.left;
      ExpectOneRefresh(0, 111, 128, 17, c.l);
    }
    DspOkExitSoftkey();
    EXPECT_EQ(Found(112), Boxes("Select", 2, 112) + Boxes("Back", 126 - Width("Back"), 112));
    ExpectOneRefresh(0, 111, 128, 17, "DspOkExitSoftkey");
  });
}

TEST(Widgets, SoftKeyLabelsTooLongAreCut) {
  look_rig::Run([] {
    Start();
    const struct {
      std::string l, r;
      bool cut_l, cut_r;
    } cases[] = {
        {"ABCDEFGHIJ", "abcdefghijk", true, true},  // both over half of 120, together over 120
        {"ABCDEFGHIJKLMNOP", "abcd", true, false},  // only the left one over half
        {"ABCDEFG", "abcdefg", false, false},       // together within 120
    };
    for (const auto& c : cases) {
      ASSERT_EQ(Width(c.l) + Width(c.r) > 120, c.cut_l || c.cut_r) << c.l;
      ASSERT_EQ(Width(c.l) > 60, c.cut_l) << c.l;
      ASSERT_EQ(Width(c.r) > 60, c.cut_r) << c.r;
      for (auto& p : vScreenMem[0]) p = DSC_WHITE;
      DrawSoftkey(reinterpret_cast<const u8*>(c.l.c_str()), 0, reinterpret_cast<const u8*>(c.r.c_str()), 0, nullptr, 0,
                  0);
      const std::string l = c.cut_l ? Cut(c.l, 35) + "." : c.l, r = c.cut_r ? Cut(c.r, 35) + "." : c.r;
      EXPECT_EQ(Found(112), Boxes(l, 2, 112) + Boxes(r, 126 - Width(r), 112)) << c.l;
    }
    EXPECT_TRUE(look_rig::TakeSent().empty());  // invalid 0: no refresh
  });
}

TEST(Widgets, SpeakerLayoutShortensOptions) {
  look_rig::Run([] {
    Start();
    // The room of the left label: 112 - the longer of "Spkr on" / "Spkr off" - 14 (the icon).
    const int wide = std::max(Width("Spkr on"), Width("Spkr off")), room = 112 - wide - 14;
    const std::string cut = Cut("Options", room);
    ASSERT_TRUE(!cut.empty() && cut.size() < 7) << "\"Options\" is cut in this layout";
    DrawSoftkey(reinterpret_cast<const u8*>("Options"), 0, lk_get_sofk(LK_SOFK_SPKR_OFF), 0, nullptr, ICON_MUTE_BLACK,
                1);
    EXPECT_EQ(Found(112), Boxes("Opt.", 2, 112) + Boxes("Spkr off", 126 - Width("Spkr off"), 112));
    ExpectOneRefresh(0, 111, 128, 17, "speaker layout");
    // The middle icon at 119 - wide - 14, one row down (15 of 16 rows), its dark body drawn (rop 7: all but
    // white and magenta).
    const int ix = 119 - wide - 14;
    EXPECT_TRUE(look_rig::RegionMatches(
        "speaker_icon", DSC_WHITE, look_rig::Rect(0, 111, 128, 17, kSoft) + " " + look_rig::Art("mute_black", ix, 112),
        ix - 2, 111, 18, 17));
    // Another label keeps its cut.
    for (auto& p : vScreenMem[0]) p = DSC_WHITE;
    DrawSoftkey(reinterpret_cast<const u8*>("Speaker"), 0, nullptr, 0, nullptr, ICON_MUTE, 0);
    EXPECT_EQ(Found(112), Boxes(Cut("Speaker", room), 2, 112));
  });
}

TEST(Widgets, SoftKeyIconsOnBothSides) {
  look_rig::Run([] {
    Start();
    // The black exit picture (its body black on magenta) drawn white (rop 8) at x 4 and 124 - 12, one row
    // down (13 of 16 rows, rounded down).
    DrawSoftkey(nullptr, ICON_EXIT_SOFT_BLACK, nullptr, ICON_EXIT_SOFT_BLACK, nullptr, 0, 0);
    EXPECT_TRUE(look_rig::RegionMatches("softkey_icons", DSC_WHITE,
                                        look_rig::Rect(0, 111, 128, 17, kSoft) + " " +
                                            look_rig::ArtInk("exit", 4, 113, DSC_WHITE) + " " +
                                            look_rig::ArtInk("exit", 112, 113, DSC_WHITE),
                                        0, 100, 128, 28));
    // Nothing on any side: the bar is filled and nothing else.
    DrawSoftkey(nullptr, 0, reinterpret_cast<const u8*>(""), 0, nullptr, 0, 1);
    EXPECT_TRUE(
        look_rig::RegionMatches("softkey_empty", DSC_WHITE, look_rig::Rect(0, 111, 128, 17, kSoft), 0, 100, 128, 28));
    ExpectOneRefresh(0, 111, 128, 17, "empty bar");
  });
}

TEST(Widgets, TitleBands) {
  look_rig::Run([] {
    Start();
    const struct {
      u8 type;
      std::string draw;  // the band, over the white screen
    } cases[] = {
        {TITLE_FILLBOX1, look_rig::Rect(0, 0, 128, 21, 0xCE79) + " " + look_rig::Rect(0, 20, 128, 1, 0x8C51)},
        {TITLE_NO_WRAP, look_rig::Rect(0, 0, 128, 21, 0xCE79) + " " + look_rig::Rect(0, 20, 128, 1, 0x8C51)},
        {9, look_rig::Rect(0, 0, 128, 21, 0xCE79) + " " + look_rig::Rect(0, 20, 128, 1, 0x8C51)},
        {TITLE_POPUP, ""},
        {TITLE_FILLBOX_TWOLINE, ""},
        {TITLE_FILLBOX_ARROW, look_rig::Rect(0, 19, 128, 1, 0x8C51)},
        {TITLE_FILLBOX_ARROW_WITH_ATTACHMENT, look_rig::Rect(10, 20, 108, 1, 0x8C51)},
    };
    for (const auto& c : cases) {
      for (auto& p : vScreenMem[0]) p = DSC_WHITE;
      DrawTitle(reinterpret_cast<const u8*>(""), c.type, 1);
      EXPECT_TRUE(look_rig::RegionMatches("title_band_" + std::to_string(c.type), DSC_WHITE, c.draw, 0, 0, 128, 40))
          << int(c.type);
      ExpectOneRefresh(0, 0, 128, 21, "title");
    }
  });
}

TEST(Widgets, ALongTitleSlidesAfterItsPause) {
  look_rig::Run([] {
    Start();
    v_din_LcdlightOn = 1;  // the display lit: a title swings only then
    // TITLE_FILLBOX_ARROW: text window (12, 2, 104, 16); a title of exactly 104 pixels.
    std::string fits;
    for (char c = 'A'; c <= 'z' && fits.empty(); ++c)
      if (GetImageLength(static_cast<u8>(c), kFont) > 0 && 104 % GetImageLength(static_cast<u8>(c), kFont) == 0)
        fits.assign(104 / GetImageLength(static_cast<u8>(c), kFont), c);
    ASSERT_EQ(Width(fits), 104);
    const std::string longer = "ABCDEFGHIJ KLMNOPQRST";
    ASSERT_GT(Width(longer), 104);
    DrawTitle(reinterpret_cast<const u8*>(fits.c_str()), TITLE_FILLBOX_ARROW, 1);
    ExpectOneRefresh(0, 0, 128, 21, "a title that fits");
    look_rig::Wait(LK_TITLE_SLIDE_TICKS + LK_TITLE_PAUSE_TICKS + 50);
    EXPECT_TRUE(look_rig::TakeSent().empty()) << "a title that fits does not slide";

    DrawTitle(reinterpret_cast<const u8*>(longer.c_str()), TITLE_FILLBOX_ARROW, 0);
    EXPECT_TRUE(look_rig::TakeSent().empty());
    // The sliding window: x - 1, y, w + 2, 17 (a wait of the rig lasts its ticks and up to one more).
    look_rig::Wait(LK_TITLE_SLIDE_TICKS - 4);
    EXPECT_TRUE(look_rig::TakeSent().empty());
    look_rig::Wait(5);
    ExpectOneRefresh(11, 2, 106, 17, "the first line again");
    look_rig::Wait(LK_TITLE_PAUSE_TICKS - 4);
    EXPECT_TRUE(look_rig::TakeSent().empty()) << "the pause on the first line";
    look_rig::Wait(5);
    ExpectOneRefresh(11, 2, 106, 17, "one row on");
    // The window shows the text of screen 1's strip one row further down (row 18 of the strip at the
    // window's top; the strip's magenta is transparent).
    int ink = 0;
    for (int y = 0; y < 17; ++y)
      for (int x = 11; x < 11 + 106; ++x) {
        const u16 strip = vScreenMem[1][(18 + y) * 128 + x];
        if (strip == KRE_COLOUR_TRANSPARENT) continue;
        ++ink;
        ASSERT_EQ(vScreenMem[0][(2 + y) * 128 + x], strip) << x << "," << y;
      }
    EXPECT_GT(ink, 0) << "the strip holds the title";
    // Then a row every 11 ticks, through the two lines' 16 x 2 + 17 rows of strip, round to row 0.
    EXPECT_EQ(Title_SwingLines, 2);
    EXPECT_EQ(Title_SwingCount, 19);
    std::size_t rows = 0;
    for (int k = 0; k < 400 && Title_SwingCount != 0; ++k) {
      look_rig::Wait(1);
      rows += look_rig::TakeSent().size();
    }
    EXPECT_EQ(Title_SwingCount, 0);
    EXPECT_EQ(rows, 16u * 2 + 17 - 19);
    // A new title stops the sliding.
    DrawTitle(reinterpret_cast<const u8*>(longer.c_str()), TITLE_FILLBOX_TWOLINE, 0);
    look_rig::Wait(LK_TITLE_SLIDE_TICKS + LK_TITLE_PAUSE_TICKS + 50);
    EXPECT_TRUE(look_rig::TakeSent().empty()) << "a two-line title never slides";
  });
}

}  // namespace
