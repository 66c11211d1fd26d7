// The menu screens in screen memory: the five-row lists with their number
// icons, the scroll bar, the sliding highlighted row, the value bubble, the
// radio marks and the skin chooser, and the 3 x 3 main-menu screen. Expected
// pixels come from the screen geometry (rows of 18 pixels from y 21, the
// scroll bar at (124, 21, 4, 89), the bubble from x 116 - width) and from the
// colours of the icon pictures listed in the look's icons.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "dsc0bitmap.h"
#include "dpcpmu.h"
#include "dsc0low.h"
#include "hfd2pro.h"
#include "hmel.h"
#include "hsc0msg.h"
#include "hw.h"
#include "rtkconf.h"
#include "lk1hook.h"
#include "lk1look.h"
#include "lk1text.h"
#include "edptypes.h"
#include "lk2edit.h"
#include "lk2key.h"
#include "lk4disp.h"
#include "lk7draw.h"
#include "lk7icon.h"
#include "lk8menu.h"
#include "lk8wid.h"
#include "lk9image.h"
#include "lkapps.h"
#include "lkapps_stub.h"
#include "lkroutapp.h"
#include "net.h"
#include "look_rig.h"
#include "screen_region.h"
#include "script_ops.h"

namespace {

using namespace script_ops;

constexpr u8 kFont = 7;
constexpr u16 kMainLabel = 1000, kSetLabel = 1100, kListLabel = 1200;
// The settings level's items are labels 2304 to 2306: "SCA missing", "Invalid
// service Centre Number" (wider than the 104-pixel row), "Not available".
constexpr u16 kLongLabel = 2305;
constexpr u16 kMainBand = 0xCE79;

// The drawn pictures of the icon table's rows (tools/artwork/look_art.py), by name.
constexpr const char *kNumber01 = "listindex_number_01", *kNumber02 = "listindex_number_02",
                     *kNumber05 = "listindex_number_05", *kNumber10 = "listindex_number_10",
                     *kNumber00 = "listindex_number_00", *kNoNumber = "listindex_none_16",
                     *kRadioOn = "listindex_radio_on_16", *kRadioOff = "listindex_radio_off_16";

u16 Pixel(int x, int y) { return vScreenMem[0][y * LCD_WIDTH + x]; }
u16 Skin(u16 c) { return c == 0xFFFF ? 0xF79F : c; }  // the light skin's background for 0xFFFF
int Width(const char* s) {
  int w = 0;
  for (; *s; ++s) w += GetImageLength(static_cast<u8>(*s), kFont);
  return w;
}
void Key(u8 k) { look_rig::PostKey(k); }
void Digit(u8 d) { look_rig::PostKey(KBD_KEY_DIGIT, 0, d); }

// The refresh rectangles asked for since the last call (other messages ignored).
std::vector<std::vector<int>> Refreshes() {
  std::vector<std::vector<int>> out;
  for (const look_rig::Sent& m : look_rig::TakeSent()) {
    if (m.to != PROCESS_HSC || m.op != MOBI_LCD_INVALID_REQ || m.body.size() < 8) continue;
    std::vector<int> r;
    for (int k = 0; k < 4; ++k) r.push_back(m.body[2 * k] | m.body[2 * k + 1] << 8);
    out.push_back(r);
  }
  return out;
}

// A level of `count` items (labels from `label`, item 1 of the settings level
// labelled with the long label) followed by its back handling.
struct Level {
  std::vector<t_mcc> m;
  Level(u16 level, u16 label, u16 count, u16 flags = 0, u8 family = MCC_NAVIGSA,
        const std::vector<const t_mcc*>& links = {}, const std::vector<u16>& labels = {}) {
    m.push_back(Op(MCC_MENU, SG_SET, label, count, static_cast<u16>(level | flags)));
    for (u16 i = 0; i < count; ++i) {
      const u8 op = i == 0 ? family : i + 1 == count ? static_cast<u8>(family + 2) : static_cast<u8>(family + 1);
      const void* link = i < links.size() ? links[i] : nullptr;
      const u16 text = i < labels.size() ? labels[i] : static_cast<u16>(label + i);
      m.push_back(Op(op, SG_SET, i, 0, 0, link, text));
    }
    m.push_back(Op(MCC_RETMENU, 1));
    m.push_back(Op(MCC_GETKEY));
  }
  const t_mcc* data() const { return m.data(); }
};

void Start(const t_mcc* chain) {
  GetMenuColor();
  LcdPattern = 1;
  look_rig::Arm(chain);
  look_rig::Post(kSomeInd);
  look_rig::TakeSent();
}

// The main menu whose second item opens a settings level of three items.
struct Tree {
  Level settings{1, kLongLabel - 1, 3};
  Level main{0, kMainLabel, 9, 0, MCC_NAVIGSA, {nullptr, settings.data()}};
};

struct NumberCase {
  const char* name;
  u16 count;
  int downs;
  int row;           // the row looked at
  const char* icon;  // the picture of the icon expected there
  int x;             // where the icon starts
  bool lit = false;  // the row is the highlighted one
};

TEST(LookMenuDraw, RowsShowTheNumberIconsOfTheirItems) {
  const NumberCase cases[] = {
      {"first item of seven", 7, 0, 0, kNumber01, 1, true},
      {"second item of seven", 7, 0, 1, kNumber02, 1},
      {"fifth item of seven", 7, 0, 4, kNumber05, 1},
      {"item 9 of ten shows 0", 10, 9, 4, kNumber00, 1, true},
      {"item 9 of twelve shows 10", 12, 9, 4, kNumber10, 1, true},
      {"item 8 of twelve", 12, 9, 3, "listindex_number_09", 1},
      {"thirty-one items show no numbers", 31, 0, 1, kNoNumber, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      const Level list(1, kListLabel, c.count);
      Start(list.data());
      for (int k = 0; k < c.downs; ++k) Key(KBD_KEY_DOWN);
      const int y = 22 + 18 * c.row;
      EXPECT_EQ(ScrollDspIndex[0][1] == c.row, c.lit);
      // 14 x 15 number icons from x 1 (16 x 16 from x 0 for the plain one).
      EXPECT_TRUE(look_rig::ShowsArt(c.icon, c.x, y));
      look_rig::TakeSent();
    });
  }
}

TEST(LookMenuDraw, TheHighlightedRowOfAListOfMoreThanThirtyShowsNoIcon) {
  look_rig::Run([] {
    const Level list(1, kListLabel, 31);
    Start(list.data());
    // The plain icon is drawn white-on-black only (rop 8): its picture has no black, so nothing shows.
    EXPECT_EQ(Pixel(0, 22), ListActiveColor);
    EXPECT_EQ(Pixel(8, 30), ListActiveColor);
    look_rig::TakeSent();
  });
}

struct BarCase {
  const char* name;
  u16 count;
  int downs;
  int top, height;  // of the thumb
};

TEST(LookMenuDraw, TheScrollBarThumbShowsThePageOfTheList) {
  // Thumb height 5 x 89 / count (the track when all fit); at the last page it
  // sits at the bottom, else at 21 + first x (89 - height) / (count - 5).
  const BarCase cases[] = {
      {"three items fill the track", 3, 0, 21, 89},
      {"seven items at the top", 7, 0, 21, 63},
      {"seven items at the last page", 7, 6, 21 + 89 - 63, 63},
      {"twelve items at first 5", 12, 9, 21 + 5 * (89 - 37) / 7, 37},
      {"thirty-one items at the top", 31, 0, 21, 14},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      const Level list(1, kListLabel, c.count);
      Start(list.data());
      for (int k = 0; k < c.downs; ++k) Key(KBD_KEY_DOWN);
      const std::string draw = look_rig::Art("scroll_bg_02", 124, 21, false) + " " +
                               look_rig::Rect(125, c.top, 2, c.height, ScrollBarMainColor) + " " +
                               look_rig::Rect(125, 21, 1, 89, ScrollBarShadowColor);
      EXPECT_TRUE(look_rig::RegionMatches(
          std::string("menu_scrollbar_") + std::to_string(c.count) + "_" + std::to_string(c.downs), DSC_WHITE, draw,
          124, 21, 4, 89));
      look_rig::TakeSent();
    });
  }
}

TEST(LookMenuDraw, AScrollBarWithoutItemsShowsAFullThumbAndNoAreaNothing) {
  look_rig::Run([] {
    GetMenuColor();
    for (auto& p : vScreenMem[0]) p = DSC_WHITE;
    t_Position_t none{};
    none.x = 124;
    none.y = 21;
    none.h = 89;  // no width
    kdxScrollbar_t bar{KDX_SCROLLBAR_BAR, 0, 5, 0, 0};
    DisplayScrollbar(&none, &bar);
    EXPECT_EQ(Pixel(125, 50), DSC_WHITE);
    EXPECT_EQ(bar.Total, 0);
    t_Position_t pos = none;
    pos.w = 4;
    DisplayScrollbar(&pos, &bar);
    EXPECT_EQ(bar.Total, 1);
    EXPECT_EQ(bar.nbDsp, 1);
    for (int y : {21, 60, 109}) EXPECT_EQ(Pixel(126, y), ScrollBarMainColor) << y;
    EXPECT_EQ(Pixel(125, 21), ScrollBarShadowColor);
    EXPECT_EQ(Pixel(126, 110), DSC_WHITE);
    // Unknown types draw nothing.
    for (auto& p : vScreenMem[0]) p = DSC_WHITE;
    kdxScrollbar_t other{KDX_SCROLLBAR_NONE, 3, 1, 0, 0};
    DisplayScrollbar(&pos, &other);
    EXPECT_EQ(Pixel(126, 21), DSC_WHITE);
  });
}

TEST(LookMenuDraw, AHighlightedTextWiderThanItsRowSlidesOnePixelAStep) {
  look_rig::Run([] {
    const Tree t;
    Start(t.main.data());
    Digit(2);
    Key(KBD_KEY_OK);
    EXPECT_EQ(gv_CurrentTextSliding, 0);  // "SCA missing" fits
    Key(KBD_KEY_DOWN);                    // the long label
    const char* text = reinterpret_cast<const char*>(lk_get_text(kLongLabel));
    ASSERT_GT(Width(text), 104);
    EXPECT_EQ(gv_CurrentTextSliding, 1);
    EXPECT_EQ(D_SwingPos.x, 20);
    EXPECT_EQ(D_SwingPos.y, 40);
    EXPECT_EQ(D_SwingPos.w, 104);
    EXPECT_EQ(D_SwingWidth, Width(text) - 104);
    for (int step = 1; step <= 2; ++step) {
      lk8_ChoiceSlidingExpiry();
      EXPECT_EQ(D_SwingCount, step);
      int differ = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 104; ++x)
          differ += Pixel(20 + x, 40 + y) != ListTextSlidingImage[y * DSC_LIST_TEXT_SLIDING_WIDTH + step + x];
      EXPECT_EQ(differ, 0) << "the row shows the strip from pixel " << step;
    }
    // The strip holds the text white on the highlight.
    int ink = 0;
    for (u16 p : ListTextSlidingImage) ink += p == DSC_WHITE;
    EXPECT_GT(ink, 0);
    Key(KBD_KEY_DOWN);  // a short text again: the slide ends
    EXPECT_EQ(gv_CurrentTextSliding, 0);
    look_rig::TakeSent();
  });
}

// The engine's main menu: settings (item 9), phone settings (its item 3), the language (item 1).
TEST(LookMenuDraw, TheValueBubbleShowsTheSettingUnderTheHighlightedItem) {
  look_rig::Run([] {
    gv_TextLanguage = 0;
    Start(mcc_lk_main_menu);
    Digit(9);
    Key(KBD_KEY_OK);
    Key(KBD_KEY_DOWN);
    Key(KBD_KEY_DOWN);
    Key(KBD_KEY_OK);  // phone settings item 1: the display language
    ASSERT_EQ(CurrentMenu, 2);
    EXPECT_STREQ(v_DefaultDispText, "English");
    const int shown = Width("English"), x = 116 - shown, row = 22 + 19;
    EXPECT_EQ(Dfy_Choice, row);
    // Left cap (the drawn picture, 2 wide), the lines over and under the body, the body from x + 2.
    const std::string draw =
        look_rig::Art("set02_value_left", x, row - 3) + " " + look_rig::Rect(x, row - 3, 4, 1, ValueLineColor) + " " +
        look_rig::Rect(x, row + 16, 4, 1, ValueLineColor) + " " + look_rig::Rect(x + 2, row - 2, 2, 18, ValueMainColor);
    EXPECT_TRUE(look_rig::RegionMatches("menu_value_left", DSC_WHITE, draw, x, row - 3, 4, 20));
    EXPECT_EQ(Pixel(x + shown + 5, row - 2), ValueMainColor);  // the body's right end
    EXPECT_EQ(Pixel(x + shown + 7, row + 16), ValueLineColor);
    EXPECT_EQ(gv_CurrentBubbleSliding, 0);
    Key(KBD_KEY_CLEAR);  // the settings again, on "Phone settings", which shows no value: no bubble under row 2
    ASSERT_EQ(CurrentMenu, 1);
    EXPECT_STREQ(v_DefaultDispText, "");
    EXPECT_EQ(Pixel(110, 22 + 36 + 19), Skin(ListNormalColor));
    look_rig::TakeSent();
  });
}

// Settings (item 9), display settings (its item 2), the wallpaper (item 1).
TEST(LookMenuDraw, AValueWiderThanTheBubbleSlides) {
  look_rig::Run([] {
    u8* name = hfd2_30ReadBlockNameInRamImage(0x0F74);
    ASSERT_NE(name, nullptr);
    const char kName[] = "holiday_at_the_seaside_2026.wpp";
    std::memcpy(name, kName, sizeof kName);
    Start(mcc_lk_main_menu);
    Digit(9);
    Key(KBD_KEY_OK);
    Key(KBD_KEY_DOWN);
    Key(KBD_KEY_OK);  // the wallpaper's name
    EXPECT_STREQ(v_DefaultDispText, kName);
    ASSERT_GT(Width(kName), 84);
    EXPECT_EQ(gv_CurrentBubbleSliding, 1);
    EXPECT_EQ(Df_SwingPos.x, 116 - 84 + 4);
    EXPECT_EQ(Df_SwingPos.y, 22 + 19);
    EXPECT_EQ(Df_SwingPos.w, 84);
    EXPECT_EQ(Df_SwingWidth, Width(kName) - 84);
    lk8_BubbleSlidingExpiry();
    int differ = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 84; ++x)
        differ += Pixel(36 + x, 41 + y) != ListValueSlidingImage[y * DSC_SLIDING_WIDTH + 1 + x];
    EXPECT_EQ(differ, 0);
    std::memset(name, 0, sizeof kName);
    look_rig::TakeSent();
  });
}

TEST(LookMenuDraw, GoingDownThreeLevelsAndBackShowsTheSameScreenAgain) {
  look_rig::Run([] {
    const Level list(2, kListLabel, 7);
    const Level settings(1, kSetLabel, 3, 0, MCC_NAVIGSA, {list.data()});
    const Level main(0, kMainLabel, 9, 0, MCC_NAVIGSA, {nullptr, settings.data()});
    Start(main.data());
    const std::vector<u16> grid(vScreenMem[0], vScreenMem[0] + LCD_WIDTH * LCD_HEIGHT);
    Digit(2);
    Key(KBD_KEY_OK);  // the settings level
    Key(KBD_KEY_DOWN);
    Key(KBD_KEY_UP);
    const std::vector<u16> first(vScreenMem[0], vScreenMem[0] + LCD_WIDTH * LCD_HEIGHT);
    Key(KBD_KEY_OK);  // the list below it
    ASSERT_EQ(CurrentMenu, 2);
    Key(KBD_KEY_DOWN);
    Key(KBD_KEY_DOWN);
    EXPECT_NE(std::vector<u16>(vScreenMem[0], vScreenMem[0] + LCD_WIDTH * LCD_HEIGHT), first);
    Key(KBD_KEY_CLEAR);  // back: the settings level as it was first drawn
    ASSERT_EQ(CurrentMenu, 1);
    EXPECT_EQ(std::vector<u16>(vScreenMem[0], vScreenMem[0] + LCD_WIDTH * LCD_HEIGHT), first);
    Key(KBD_KEY_CLEAR);  // and the main menu on the item chosen
    ASSERT_EQ(CurrentMenu, 0);
    EXPECT_EQ(MenuId[0][0], 1);
    EXPECT_NE(std::vector<u16>(vScreenMem[0], vScreenMem[0] + LCD_WIDTH * LCD_HEIGHT), grid);  // not the centre
    look_rig::TakeSent();
  });
}

TEST(LookMenuDraw, AFreshLevelRefreshesTheScreenAndAMoveTheListArea) {
  look_rig::Run([] {
    const Level list(1, kListLabel, 7);
    GetMenuColor();
    look_rig::Arm(list.data());
    look_rig::Post(kSomeInd);
    const auto fresh = Refreshes();
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(fresh.back(), (std::vector<int>{0, 0, 128, 128}));
    Key(KBD_KEY_DOWN);
    const auto moved = Refreshes();
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.back(), (std::vector<int>{0, 21, 128, 107}));
  });
}

TEST(LookMenuDraw, RadioRowsShowTheirMarks) {
  look_rig::Run([] {
    look_rig::FakeModule(SG_SET, {}, [](const t_mcc* m) { return m->v_attrib2 == 1; });
    const Level radio(1, kSetLabel, 3, LK_MENU_NO_FILL | LK_MENU_RADIO, MCC_ENAVIGSA);
    Start(radio.data());
    EXPECT_EQ(ScrollDspIndex[0][1], 1);  // opens on the chosen item
    // 16 x 16 from x 0.
    EXPECT_TRUE(look_rig::ShowsArt(kRadioOff, 0, 22));
    EXPECT_TRUE(look_rig::ShowsArt(kRadioOn, 0, 40));
    EXPECT_TRUE(look_rig::ShowsArt(kRadioOff, 0, 58));
    look_rig::TakeSent();
  });
}

TEST(LookMenuDraw, AnIconListShowsEachItemsIconInPlaceOfItsNumber) {
  look_rig::Run([] {
    look_rig::FakeModule(SG_SET, {});
    // The settings module's task hook names item i's icon: the radio pictures, on and off in turn.
    task_func_tab[SG_SET] = [](const t_mcc* m) {
      ga_MenuIndexImage[m->v_attrib2] = m->v_attrib2 % 2 == 0 ? ICON_RADIO_ON : ICON_RADIO_OFF;
    };
    const Level icons(1, kSetLabel, 3, LK_MENU_ICONS, MCC_INAVIGSA);
    Start(icons.data());
    EXPECT_EQ(std::string(MenuString[1] + 2), reinterpret_cast<const char*>(lk_get_text(kSetLabel + 1)));
    // 14 x 15 icons at (0, y - 1) for the rows at text y 22 + 18 r.
    for (int r = 0; r < 3; ++r) {
      const int top = 21 + 18 * r;
      EXPECT_TRUE(look_rig::ShowsArt(r % 2 == 0 ? "radio_on" : "radio_off", 0, top)) << r;
      // No number icon in its place.
      EXPECT_FALSE(look_rig::ShowsArt(r == 1 ? kNumber02 : kNumber01, 1, 22 + 18 * r)) << r;
    }
    look_rig::TakeSent();
  });
}

TEST(LookMenuDraw, TheSkinChooserShowsTheSkinOfTheHighlightedRow) {
  look_rig::Run([] {
    look_rig::FakeModule(SG_SET, {}, [](const t_mcc* m) { return m->v_attrib2 == 0; });
    Level chooser(1, kSetLabel, 2, LK_MENU_NO_FILL | LK_MENU_RADIO, MCC_ENAVIGSA);
    chooser.m[0].v_attrib5 = LK_MENU_SKIN_CHOOSER;
    Start(chooser.data());
    EXPECT_EQ(ScrollDspIndex[0][1], 1);  // a two-item list opens on the other item
    EXPECT_EQ(LcdPattern, 1);
    Key(KBD_KEY_UP);
    EXPECT_EQ(LcdPattern, 0);
    const auto shown = Refreshes();
    EXPECT_NE(std::find(shown.begin(), shown.end(), std::vector<int>{0, 0, 128, 128}), shown.end());
    EXPECT_STREQ(reinterpret_cast<const char*>(lk_get_text(LK_LABEL_SKIN)), "Skin");
    LcdPattern = 1;
  });
}

// The melody driver's requests since the last call: starts as {melody file, level}, and the count of stops.
struct Melodies {
  std::vector<std::vector<int>> starts;
  int stops = 0;
};
Melodies MelodyRequests() {
  constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
  Melodies out;
  for (const look_rig::Sent& m : look_rig::TakeSent()) {
    if (m.to != PROCESS_MEL || m.body.empty()) continue;
    if (m.body[0] == 0 && m.body.size() >= kFile + 2)
      out.starts.push_back({m.body[kFile] | m.body[kFile + 1] << 8, m.body[2]});
    if (m.body[0] == 1) ++out.stops;
  }
  return out;
}

struct PreviewCase {
  const char* name;
  u16 flag;
  int first_melody, second_melody;  // of items 0 and 1
};

TEST(LookMenuDraw, ARadioListWithPreviewsPlaysTheHighlightedItemOnceItRests) {
  // Ring previews play melody row + 1, the others 112, 118 or 128 + item, at
  // the sound settings' melody level (bits 19 to 17 of block 0x0F01's first
  // word), once the highlight has rested 44 ticks.
  const PreviewCase cases[] = {{"ring tones", LK_MENU_RING_PREVIEW, 1, 2},
                               {"first melody set", LK_MENU_PREVIEW_A, 112, 113},
                               {"third melody set", LK_MENU_PREVIEW_C, 128, 129}};
  for (const PreviewCase& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      u8* sound = hfd2_30ReadBlockNameInRamImage(0x0F01);
      ASSERT_NE(sound, nullptr);
      const u32 word = 4u << 17;
      for (int k = 0; k < 4; ++k) sound[k] = static_cast<u8>(word >> (24 - 8 * k));
      look_rig::FakeModule(SG_SET, {}, [](const t_mcc* m) { return m->v_attrib2 == 0; });
      const Level radio(1, kSetLabel, 3, LK_MENU_NO_FILL | LK_MENU_RADIO | c.flag, MCC_ENAVIGSA);
      Start(radio.data());
      EXPECT_TRUE(MelodyRequests().starts.empty());  // nothing before the highlight rests
      look_rig::Wait(43);
      EXPECT_TRUE(MelodyRequests().starts.empty());
      look_rig::Wait(1);
      EXPECT_EQ(MelodyRequests().starts, (std::vector<std::vector<int>>{{c.first_melody, 4}}));
      Key(KBD_KEY_DOWN);  // the next row: played again once it rests
      EXPECT_TRUE(MelodyRequests().starts.empty());
      look_rig::Wait(44);
      EXPECT_EQ(MelodyRequests().starts, (std::vector<std::vector<int>>{{c.second_melody, 4}}));
      Key(KBD_KEY_CLEAR);  // leaving the level: only the key's tone (62), no preview
      look_rig::Wait(44);
      const Melodies after = MelodyRequests();
      EXPECT_FALSE(after.starts.empty());
      for (const auto& st : after.starts) EXPECT_EQ(st[0], 62) << "only the key's tone plays";
      look_rig::TakeSent();
    });
  }
}

// The settings' alert-type lists (radio items of the settings application with case 30, the
// incoming-call alert, or 49, the message alert) play the highlighted row's alert at once:
// the ring melody and the vibrator (bit 3 of 0xFFFF840A) by the row, the message alert's
// melody 112 + its number; the back key stops the melody and the vibrator.
struct AlertCase {
  const char* name;
  u16 item_case;
  int downs;
  int melody;  // -1: none starts
  bool vibrates;
};

TEST(LookMenuDraw, AnAlertTypeListPlaysTheHighlightedAlertAndStopsItOnLeaving) {
  const AlertCase cases[] = {
      {"ring alert: melody", 30, 0, 7, false},
      {"ring alert: vibration", 30, 1, -1, true},
      {"ring alert: vibration then melody", 30, 2, -1, true},
      {"ring alert: both", 30, 3, 7, true},
      {"message alert: silent", 49, 0, -1, false},
      {"message alert: melody", 49, 1, 112, false},
      {"message alert: vibration", 49, 2, -1, true},
  };
  for (const AlertCase& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      look_rig::FakeModule(SG_SET, {}, [](const t_mcc*) { return false; });
      gv_RingerMelody = 7;
      mel_vol = 3;
      std::vector<t_mcc> list{Op(MCC_MENU, SG_SET, kSetLabel, 4, 1 | LK_MENU_NO_FILL | LK_MENU_RADIO)};
      for (u8 i = 0; i < 4; ++i)
        list.push_back(Op(i == 0   ? MCC_ENAVIGSA
                          : i == 3 ? MCC_ENAVIGEA
                                   : MCC_ENAVIGA,
                          SG_SET, c.item_case, 0, 0, nullptr, static_cast<u16>(kSetLabel + i)));
      list.push_back(Mark(1));
      list.push_back(Op(MCC_GETKEY));
      GetMenuColor();
      LcdPattern = 1;
      look_rig::Arm(list.data());
      look_rig::Post(kSomeInd);
      // What the last highlight played (the rows passed on the way played theirs).
      for (int k = 0; k < c.downs; ++k) {
        MelodyRequests();
        Key(KBD_KEY_DOWN);
      }
      const Melodies played = MelodyRequests();
      std::vector<int> alerts;
      for (const auto& st : played.starts)
        if (st[0] != 62) alerts.push_back(st[0]);
      if (c.melody < 0) {
        EXPECT_TRUE(alerts.empty());
      } else {
        ASSERT_FALSE(alerts.empty());
        EXPECT_EQ(alerts.back(), c.melody);
        EXPECT_EQ(played.starts.back(), (std::vector<int>{c.melody, 3}));
      }
      const bool on = (hw_read16(0xFFFF840A) & 0x0008) != 0;
      EXPECT_EQ(on, c.vibrates);
      Key(KBD_KEY_CLEAR);
      EXPECT_TRUE(Marked(1));
      EXPECT_GT(MelodyRequests().stops, 0);
      EXPECT_EQ(hw_read16(0xFFFF840A) & 0x0008, 0);
      look_rig::TakeSent();
    });
  }
}

// The ring alert's melody row previews the selected line's ring tone: a line whose incoming
// melody is none of the built-in ones (its field of block 0x0F01's first word 0) plays the
// downloaded ring tone, whose file name (line 1 from octet 4, line 2 from octet 48, at most 36
// characters) becomes the multimedia sound's name; a built-in melody leaves the name alone.
TEST(LookMenuDraw, TheRingPreviewTakesTheDownloadedRingTonesName) {
  const std::string longName = std::string(44, 'r');  // fills its 44 octets without an end
  const struct {
    const char* name;
    u8 line;
    u32 word;  // line 1's melody in bits 31-26, line 2's in 25-20
    std::string want;
  } cases[] = {
      {"line 1 downloaded", 0, 5u << 20, "line1.mmf"},
      {"line 2 downloaded", 1, 5u << 26, "line2.mid"},
      {"line 1 built in", 0, 5u << 26, "before"},
      {"line 2 name cut to 36", 1, 0, std::string(36, 'r')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c, &longName] {
      u8* b = hfd2_30ReadBlockNameInRamImage(0x0F01);
      ASSERT_NE(b, nullptr);
      const std::vector<u8> saved(b, b + 92);
      for (int k = 0; k < 4; ++k) b[k] = static_cast<u8>(c.word >> (24 - 8 * k));
      std::memset(b + 4, 0, 88);
      std::memcpy(b + 4, "line1.mmf", 9);
      if (c.want.size() == 36) {
        std::memcpy(b + 48, longName.data(), 44);
      } else {
        std::memcpy(b + 48, "line2.mid", 9);
      }
      gv_SelectedLine = c.line;
      gv_RingerMelody = 7;
      // The melody driver plays a new melody: no quiet mode, no replay of the one before at a new volume.
      mmi_quiet_mode_onoff = 0;
      Flag_For_Yamaha_Play_Continue = 0;
      gv_incomingMelody_Playing = 0;
      mel_vol = 3;
      std::snprintf(gv_MMSSoundFileName, sizeof gv_MMSSoundFileName, "before");
      MelodyOrVib_InRingtoneAlertTypeMenu(0);
      EXPECT_EQ(std::string(gv_MMSSoundFileName), c.want);
      const Melodies played = MelodyRequests();
      ASSERT_FALSE(played.starts.empty());
      EXPECT_EQ(played.starts.back()[0], 7);
      std::copy(saved.begin(), saved.end(), b);
      gv_SelectedLine = 0;
      lk8_StopAlertPreview();
      look_rig::TakeSent();
    });
  }
}

// What an event interrupting a menu does with the menu's screen: the full store keeps it with its
// display and stops the preview melody, the light store keeps only its place (kind 2 without
// display); both reset the machine and pass the event on. Other confirmations are kept for later.
TEST(LookMenuDraw, AnInterruptingEventKeepsTheMenuScreenByItsKind) {
  const struct {
    const char* name;
    u16 op;
    bool in_call;
    u8 no_registrations;
    const char* store;  // the context stored ("" none)
    bool melody_stopped;
  } cases[] = {
      {"alarm: full", 0x213B, false, 0, "store 2 1", true},
      {"toolkit display text: full", 0x362B, false, 0, "store 2 1", true},
      {"AT link's end: store only", 0x340B, false, 0, "store 2 1", false},
      {"registration: with display", 0x2C0B, false, 0, "store 2 1", false},
      {"clock minute, battery fine: light", 0x211B, false, 0, "store 2 0", false},
      {"first no-registration: full", 0x2C13, false, 1, "store 2 1", true},
      {"later no-registration: light", 0x2C13, false, 2, "store 2 0", false},
      {"outgoing call outside a call: full", 0x2D83, false, 0, "store 2 1", true},
      {"outgoing call in a call: light", 0x2D83, true, 0, "store 2 0", false},
      {"another indication: light", 0x2B43, false, 0, "store 2 0", false},
      {"registration confirmed: light", 0x2C09, false, 0, "store 2 0", false},
      {"another confirmation: kept", 0x2B09, false, 0, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      const Level list(1, kListLabel, 3);
      Start(list.data());
      MelodyRequests();
      if (c.in_call) gs_look.v_flag |= FL_INCALL;
      gv_Count_NoRegi_IND = c.no_registrations;
      smafplaying2 = 1;  // a preview plays: a stop of the polyphonic melody reaches the driver
      look_rig::g_stages.trace.clear();
      look_rig::Post(c.op);
      const auto& t = look_rig::g_stages.trace;
      const bool stored =
          std::find_if(t.begin(), t.end(), [](const std::string& e) { return e.rfind("store ", 0) == 0; }) != t.end();
      if (c.store[0] == 0) {
        EXPECT_FALSE(stored);
        EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_S);
      } else {
        EXPECT_NE(std::find(t.begin(), t.end(), std::string(c.store)), t.end());
        EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
      }
      EXPECT_EQ(MelodyRequests().stops > 0, c.melody_stopped);
      gs_look.v_flag &= ~FL_INCALL;
      gv_Count_NoRegi_IND = 0;
      smafplaying2 = 0;
      look_rig::TakeSent();
    });
  }
}

TEST(LookMenuDraw, AnItemThatCannotBeHighlightedIsFogged) {
  look_rig::Run([] {
    const Level list(1, kListLabel, 4, 0, MCC_NAVIGSA, {}, {kListLabel, 0, kListLabel, kListLabel});
    Start(list.data());
    auto fog = [](int row) {
      int n = 0;
      for (int y = 21 + 18 * row; y < 38 + 18 * row; ++y)
        for (int x = 0; x < 124; ++x) n += Pixel(x, y) == 0xE79A;
      return n;
    };
    EXPECT_GT(fog(1), 0);
    EXPECT_EQ(fog(0), 0);
    EXPECT_EQ(fog(2), 0);
    look_rig::TakeSent();
  });
}

TEST(LookMenuDraw, TheMainMenuShowsTheHighlightedItemsAnimationOverTheBackground) {
  look_rig::Run([] {
    const Tree t;
    Start(t.main.data());
    // The first frame of item i's animation (MENU1_ANIMATION + i) in its cell of the 3 x 3 grid.
    auto frame = [](int item, int x, int y) {
      const IconTable_t& f = AnimationTable[MenuIndex[MENU1_ANIMATION + item]];
      return look_rig::PicturePixel(f.bitmap, f.width, x, y);
    };
    struct Cell {
      int x, y;
    };
    const Cell cells[] = {{0, 21}, {43, 21}, {86, 21}, {0, 51}, {43, 51}, {86, 51}, {0, 81}, {43, 81}, {86, 81}};
    for (int step = 0; step < 2; ++step) {
      const int item = 4 + step;
      SCOPED_TRACE(item);
      EXPECT_EQ(AnimationTimerId, MENU1_ANIMATION + item);
      for (int i = 0; i < 9; ++i) {
        // Elsewhere the grid's background picture (ICON_MENU_BACKGROUND at (0, 21)).
        const u16 want = i == item ? frame(item, 20, 15)
                                   : look_rig::ArtPixel("menu_background", cells[i].x + 20, cells[i].y + 15 - 21);
        EXPECT_EQ(Pixel(cells[i].x + 20, cells[i].y + 15), want) << "cell " << i;
      }
      EXPECT_EQ(Pixel(0, 0), kMainBand);
      EXPECT_EQ(Pixel(127, 20), kMainBand);
      EXPECT_EQ(Pixel(0, 111), SoftColor);
      // The title "n label" is written in (5, 3, 118, 16).
      int ink = 0;
      for (int y = 3; y < 19; ++y)
        for (int x = 5; x < 123; ++x) ink += Pixel(x, y) != kMainBand;
      EXPECT_GT(ink, 0);
      Key(KBD_KEY_RIGHT);
    }
    look_rig::TakeSent();
  });
}

// The title band's refreshes among those asked for since the last call.
std::vector<std::vector<int>> TitleRefreshes() {
  std::vector<std::vector<int>> out;
  for (const std::vector<int>& r : Refreshes())
    if (r[1] < 21) out.push_back(r);
  return out;
}

TEST(LookMenuDraw, ALongMainMenuTitleSlidesThroughItsLinesRedrawingOnlyTheTitle) {
  look_rig::Run([] {
    // The centre item, highlighted first, has the long label: "5 Invalid service Centre Number".
    const Level main(0, kLongLabel - 4, 9);
    const u8 light = v_din_LcdlightOn;
    v_din_LcdlightOn = 1;  // the title moves while the display is lit
    Start(main.data());
    ASSERT_GE(Width("5 ") + Width(reinterpret_cast<const char*>(lk_get_text(kLongLabel))), 119);
    EXPECT_EQ(Title_SwingPos.x, 4);
    EXPECT_EQ(Title_SwingPos.y, 3);
    EXPECT_EQ(Title_SwingPos.w, 120);
    EXPECT_EQ(Title_SwingPos.h, 17);
    EXPECT_EQ(Title_SwingCount, 17);
    const int lines = Title_SwingLines;
    ASSERT_GE(lines, 2);
    // Screen 1 holds the lines from row 17 on the band's colour.
    auto strip = [](int x, int y) { return vScreenMem[1][y * LCD_WIDTH + x]; };
    EXPECT_EQ(strip(0, 0), kMainBand);
    EXPECT_EQ(strip(127, 16 * lines + 33), kMainBand);
    int ink = 0;
    for (int y = 17; y < 17 + 16 * lines; ++y)
      for (int x = 5; x < 123; ++x) ink += strip(x, y) != kMainBand;
    EXPECT_GT(ink, 0);
    // The window shows the strip from row `from` of screen 1.
    auto shows = [&strip](int from) {
      int differ = 0;
      for (int y = 0; y < 17; ++y)
        for (int x = 4; x < 124; ++x) differ += Pixel(x, 3 + y) != strip(x, from + y);
      return differ;
    };
    const std::vector<int> window{4, 3, 120, 17};
    // Its timer runs 11 ticks, 217 on the first line.
    look_rig::Wait(10);
    EXPECT_TRUE(TitleRefreshes().empty());
    look_rig::Wait(2);  // the first step: the first line, then its rest
    EXPECT_EQ(TitleRefreshes(), std::vector<std::vector<int>>{window});
    EXPECT_EQ(shows(17), 0);
    look_rig::Wait(200);
    EXPECT_TRUE(TitleRefreshes().empty()) << "the first line rests 217 ticks";
    look_rig::Wait(17);
    EXPECT_EQ(TitleRefreshes(), std::vector<std::vector<int>>{window});
    EXPECT_EQ(shows(18), 0);
    // Then a row every 11 ticks up to the strip's end, back to row 0 and on to the first line.
    std::vector<int> seen{Title_SwingCount};
    for (int t = 0; t < 12 * (16 * lines + 20) && seen.back() != 17; ++t) {
      look_rig::Wait(1);
      if (Title_SwingCount != seen.back()) seen.push_back(Title_SwingCount);
      for (const std::vector<int>& r : TitleRefreshes()) EXPECT_EQ(r, window);
    }
    std::vector<int> want;
    for (int c = 20; c < 16 * lines + 17; ++c) want.push_back(c);
    for (int c = 0; c <= 17; ++c) want.push_back(c);
    EXPECT_EQ(std::vector<int>(seen.begin() + 1, seen.end()), want);
    // A short title ends the slide.
    Key(KBD_KEY_RIGHT);
    Refreshes();
    look_rig::Wait(300);
    EXPECT_TRUE(TitleRefreshes().empty());
    v_din_LcdlightOn = light;
    look_rig::TakeSent();
  });
}

// The values under the settings: each read where it is kept (the sound settings' and ring
// blocks' first words high byte first, the quiet-mode bit of block 0x0F05, the language
// byte of the phone settings, the messaging application's counts and message settings, the
// settings application's predictive-text language).
struct ValueCase {
  const char* name;
  u8 main;                // the main item chosen (digit)
  std::vector<int> path;  // downs at each level below, an OK between levels
  std::string want;
};

// The engine's main menu, each case a main item and the highlighted item of each level below it
// (from 0), with the value the bubble shows, read from where the setting is kept.
TEST(LookMenuDraw, TheBubbleShowsEachSettingReadFromWhereItIsKept) {
  const ValueCase cases[] = {
      {"inbox count", 5, {0, 1}, "3"},
      {"outbox count", 5, {0, 2}, "7"},
      {"an item without a value", 5, {0, 0}, ""},
      {"cell-broadcast reception", 5, {4, 0}, "On"},
      {"cell-broadcast messages", 5, {4, 1}, "12"},
      {"service centre", 5, {5, 0, 0}, "+6281100000"},
      {"validity period", 5, {5, 0, 1}, reinterpret_cast<const char*>(lk_get_text(1451 + 2))},
      {"message type", 5, {5, 0, 2}, "Fax"},  // label 1456 + 1
      {"reply path", 5, {5, 0, 3}, "On"},
      {"delivery report", 5, {5, 0, 4}, "Off"},
      {"push inbox count", 6, {0}, "2"},
      {"last call's time", 3, {3, 0}, "00:01:05"},
      {"incoming calls' time", 3, {3, 1}, "01:00:00"},
      {"outgoing calls' time", 3, {3, 2}, "00:00:00"},
      {"total cost with the currency", 3, {4, 0}, "4.2 EUR"},
      {"cost limit in units", 3, {4, 1}, "500"},
      {"melody level", 9, {0, 0}, "4"},
      {"key-tone level", 9, {0, 1}, "2"},
      {"alerts during a call", 9, {0, 2}, reinterpret_cast<const char*>(lk_get_text(1270 + 5))},
      {"quiet mode", 9, {0, 3}, "On"},
      {"display language", 9, {2, 0}, "Indonesia"},
      {"predictive-text language", 9, {2, 1}, "ภาษาไทย"},  // setting 18 holds 2: Thai
      {"PIN check on", 9, {3, 0}, "On"},
      {"phone lock off", 9, {3, 1}, "Off"},
      {"SIM lock on", 9, {3, 2}, "On"},
      {"own number", 1, {0}, "+6281234567"},
      {"speed-dial keys set", 1, {1}, "2"},
      {"a caller group with a melody file", 1, {2}, "On"},
      {"service numbers", 1, {3}, "6"},
      {"search by initials", 1, {4}, "On"},
      {"writing style: large", 5, {5, 0, 5, 0}, "Large"},
      {"writing style: strikethrough", 5, {5, 0, 5, 1}, "Strikethrough"},
      {"writing style: bold", 5, {5, 0, 5, 2}, "On"},
      {"writing style: italic", 5, {5, 0, 5, 3}, "Off"},
      {"writing style: right aligned", 5, {5, 0, 5, 4}, "Right"},
      {"browser: the current profile", 6, {1, 5}, "Profile 3"},
      {"browser: the push inbox", 6, {1, 6, 0}, "2"},
      {"browser: an entry it gives no value", 6, {1, 0}, ""},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      // The blocks as they were, given back at the end (the cases share the process).
      struct Saved {
        u8* at;
        std::vector<u8> bytes;
      };
      std::vector<Saved> saved;
      auto keep = [&saved](u16 block, std::size_t n) {
        u8* b = hfd2_30ReadBlockNameInRamImage(block);
        if (b != nullptr) saved.push_back({b, std::vector<u8>(b, b + n)});
        return b;
      };
      auto word = [&keep](u16 block, u32 w) {
        u8* b = keep(block, 4);
        ASSERT_NE(b, nullptr);
        for (int k = 0; k < 4; ++k) b[k] = static_cast<u8>(w >> (24 - 8 * k));
      };
      word(0x0F01, (4u << 17) | (2u << 5));
      word(0x0F06, 5u << 3);
      word(0x0F05, 1u << 13);
      word(0x0F13, 65);    // the last call: 65 seconds
      word(0x0F0D, 3600);  // incoming calls: an hour
      word(0x0F0F, 0);
      u8* phone = keep(0x0F09, 70);
      ASSERT_NE(phone, nullptr);
      phone[69] = 1;  // the second text language
      lkapps_stub_SetMessageCounts(3, 7);
      lkapps_stub_SetMessageSettings({"+6281100000", 2, 1, 1, 0});
      lkapps_stub_SetCb(1, 12, {}, {});
      lkapps_stub_SetPushMessages(2);
      lkapps_stub_SetLockLevel(0b101);
      lkapps_stub_SetPuct(true);
      gv_AcmTotalCost = 42;
      gv_AcmMaxCost = 500;
      phone[68] = 2;  // the predictive-text language (setting 18): Thai
      // The phonebook's blocks: the own number, speed dial on keys 2 and 5 (the others blank or
      // empty), caller group 3 with a melody file, search by initials on; the SIM's service numbers.
      auto text = [&keep](u16 block, std::size_t size, std::size_t at, const char* t) {
        u8* b = keep(block, size);
        ASSERT_NE(b, nullptr);
        std::memset(b, 0, size);
        std::memcpy(b + at, t, std::strlen(t));
      };
      text(0x092E, 96, 0, "+6281234567");
      for (u16 k = 0; k < 8; ++k) text(static_cast<u16>(0x0904 + k), 96, 51, k == 0 || k == 3 ? "0812345" : "");
      for (u16 g = 0; g < 5; ++g) text(static_cast<u16>(0x0910 + g), 152, 105, g == 2 ? "tune.mid" : "");
      text(0x092F, 4, 0, "\x01");
      gv_NbSdnRecords = 6;
      // The writing style: large, strikethrough, bold, no italic, right aligned.
      gv_Mg4WriteStyleSize = 2, gv_Mg4WriteStyleMode = 2, gv_Mg4WriteStyleBold = 1, gv_Mg4WriteStyleItalic = 0,
      gv_Mg4WriteStyleAlignment = 2;
      // The browser's values: depth 3 item 6 the current profile, 7 then 1 the push inbox.
      lkapps_stub_SetWapValue({6}, "Profile 3");
      lkapps_stub_SetWapValue({7, 1}, "2");
      Start(mcc_lk_main_menu);
      Digit(c.main);
      Key(KBD_KEY_OK);
      for (std::size_t l = 0; l < c.path.size(); ++l) {
        if (l > 0) Key(KBD_KEY_OK);
        for (int k = 0; k < c.path[l]; ++k) Key(KBD_KEY_DOWN);
      }
      ASSERT_EQ(CurrentMenu, c.path.size());
      EXPECT_EQ(std::string(v_DefaultDispText), c.want);
      // A value's bubble body ends at x 121 on the text row under the row (above it below y 93);
      // without a value the list shows there.
      const int y = 22 + 18 * ScrollDspIndex[0][CurrentMenu], row = y > 93 ? y - 18 : y + 19;
      EXPECT_EQ(Pixel(121, row), c.want.empty() ? Skin(ListNormalColor) : ValueMainColor);
      for (const Saved& k : saved) std::copy(k.bytes.begin(), k.bytes.end(), k.at);
      lkapps_stub_SetMessageCounts(0, 0);
      lkapps_stub_SetMessageSettings({});
      lkapps_stub_SetCb(0, 0, {}, {});
      lkapps_stub_SetPushMessages(0);
      lkapps_stub_SetLockLevel(0);
      lkapps_stub_SetPuct(false);
      gv_AcmTotalCost = gv_AcmMaxCost = 0;
      gv_NbSdnRecords = 0;
      gv_Mg4WriteStyleSize = 1, gv_Mg4WriteStyleMode = gv_Mg4WriteStyleBold = gv_Mg4WriteStyleItalic = 0;
      gv_Mg4WriteStyleAlignment = 0;
      lkapps_stub_ClearWapValues();
      lkapps_stub_TakeWapValueCalls();
      look_rig::TakeSent();
    });
  }
}

// The browser is asked for the value under each of its settings entries with the item positions
// of depths 3 to 8 of the menu path; nothing is asked outside its settings.
TEST(LookMenuDraw, TheBrowserIsAskedForItsSettingsValuesByTheMenuPath) {
  look_rig::Run([] {
    lkapps_stub_TakeWapValueCalls();
    Start(mcc_lk_main_menu);
    Digit(6);
    Key(KBD_KEY_OK);
    Key(KBD_KEY_DOWN);  // the browser settings, level 1: no depth 3 yet
    EXPECT_TRUE(lkapps_stub_TakeWapValueCalls().empty());
    Key(KBD_KEY_OK);
    for (int k = 0; k < 6; ++k) Key(KBD_KEY_DOWN);  // its seventh entry: push messages
    Key(KBD_KEY_OK);
    Key(KBD_KEY_DOWN);  // the push acceptance
    const std::vector<std::vector<u8>> calls = lkapps_stub_TakeWapValueCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), (std::vector<u8>{7, 2, 0, 0, 0, 0}));
    EXPECT_NE(std::find(calls.begin(), calls.end(), std::vector<u8>{7, 1, 0, 0, 0, 0}), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), std::vector<u8>{1, 0, 0, 0, 0, 0}), calls.end());
    look_rig::TakeSent();
  });
}

// Thai text has no italic style: the italic entry's place shows the alignment, the last entry
// nothing; in input mode 3 the italic entry stays.
TEST(LookMenuDraw, ThaiTextShowsTheAlignmentInTheItalicPlace) {
  struct Case {
    const char* name;
    s32 module;
    u8 mode;
    int row;
    std::string want;
  };
  const Case cases[] = {
      {"Thai: the alignment in the italic place", 32, 0, 3, "Center"},
      {"Thai: the last place empty", 32, 0, 4, ""},
      {"Thai in input mode 3: italic", 32, 3, 3, "On"},
      {"English: italic", 8, 0, 3, "On"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      static s32 s_Module;
      s_Module = c.module;
      lk2_SetEditorModuleCall([]() -> s32 { return s_Module; });
      gv_CurT9Mode = c.mode;
      gv_Mg4WriteStyleItalic = 1, gv_Mg4WriteStyleAlignment = 1;
      Start(mcc_lk_main_menu);
      Digit(5);
      Key(KBD_KEY_OK);
      const int path[] = {5, 0, 5, c.row};
      for (std::size_t l = 0; l < 4; ++l) {
        if (l > 0) Key(KBD_KEY_OK);
        for (int k = 0; k < path[l]; ++k) Key(KBD_KEY_DOWN);
      }
      EXPECT_EQ(std::string(v_DefaultDispText), c.want);
      lk2_SetEditorModuleCall(nullptr);
      gv_CurT9Mode = 0;
      gv_Mg4WriteStyleItalic = gv_Mg4WriteStyleAlignment = 0;
      look_rig::TakeSent();
    });
  }
}

// Cost values as decimal text: the whole part, up to six decimals without trailing zeros, the sign.
TEST(LookMenuDraw, DtoaWritesTheDecimalFormOfAValue) {
  const struct {
    double value;
    int radix;
    const char* want;
  } cases[] = {
      {0, 10, "0"},
      {500, 10, "500"},
      {12.5, 10, "12.5"},
      {-3.25, 10, "-3.25"},
      {0.1, 10, "0.1"},
      {1.9999999, 10, "2"},
      {4294967296.0, 10, "4294967296"},
      {255, 16, "ff"},
      {1e30, 10, "9000000000000000000"},
  };
  for (const auto& c : cases) {
    char b[LK_DTOA_SIZE];
    EXPECT_STREQ(dtoa(c.value, b, c.radix), c.want) << c.value;
  }
}

}  // namespace

// A level below the main menu is not animated: the main menu's item animation is forgotten when
// the level is drawn (a stored copy of the level's screen brings no animation back), and the
// main menu starts its item's animation again when it comes back.
TEST(LookMenuDraw, ALevelBelowTheMainMenuForgetsTheItemsAnimation) {
  look_rig::Run([] {
    Start(mcc_lk_main_menu);
    Digit(5);
    EXPECT_EQ(AnimationTimerId, MENU1_ANIMATION + 4);
    Key(KBD_KEY_OK);
    ASSERT_EQ(CurrentMenu, 1);
    EXPECT_EQ(AnimationTimerId, 0);
    EXPECT_EQ(gs_look.s_me.v_TimerId, 0);
    EXPECT_EQ(gs_look.s_me.v_ITimerId, 0);
    Key(KBD_KEY_CLEAR);
    ASSERT_EQ(CurrentMenu, 0);
    EXPECT_EQ(AnimationTimerId, MENU1_ANIMATION + 4);
    look_rig::TakeSent();
  });
}
