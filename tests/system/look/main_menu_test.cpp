// The main menu as the idle screen's menu key opens it: the look's root machine
// in the operational state draws the idle screen, the left soft key starts the
// engine's main-menu chain, and the screen is the 3 x 3 grid: the title band,
// the grid's background picture with the highlighted item's first animation
// frame in its cell (a golden ImageMagick draws from the pictures' colours,
// region compare, tolerance 0), the item's title and the soft keys (glyph
// boxes). The back key brings the idle screen again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "glyph_boxes.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk2edit.h"
#include "lk2key.h"
#include "lk4disp.h"
#include "lk7draw.h"
#include "lk8menu.h"
#include "lk9idle.h"
#include "lk9image.h"
#include "lkapps_stub.h"
#include "spvpapi_steer.h"
#include "look_rig.h"
#include "screen_region.h"

namespace {

using look_rig::g_stages;
using look_rig::Rect;

constexpr u16 kTitleBand = 0xCE79;
constexpr u16 kSoft = 0xD69A;  // the light colour set's soft-key colour
// The cells of the grid's items (the animation frames' rectangles: 42 x 30, 43 and 30 apart).
struct Cell {
  int x, y;
};
constexpr Cell kCells[9] = {{0, 21}, {43, 21}, {86, 21}, {0, 51}, {43, 51}, {86, 51}, {0, 81}, {43, 81}, {86, 81}};

// The golden grid: the background picture of the nine items (ICON_MENU_BACKGROUND, at (0, 21))
// and, in item i's cell, the first frame of its animation (the item highlighted), as drawn.
std::string Grid(int item) {
  const Cell c = kCells[item];
  return look_rig::Art("menu_background", 0, 21, false) + " " +
         look_rig::Art("ani_" + std::to_string(MenuIndex[MENU1_ANIMATION + item]), c.x, c.y, false);
}

std::string Glyphs(int top, u16 ink, u16 paper) {
  std::string s;
  for (const auto& g : look_rig::FindGlyphsInColours(
           7, u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", {top}, ink, paper))
    s += static_cast<char>(g.code);
  return s;
}

// The operational state's idle screen, drawn by the root machine with the look's own routing.
void Idle() {
  g_stages.engine_rout = true;
  g_stages.engine_queue = true;
  g_stages.on_root = [] { lk1_3root_fsm(); };
  GetMenuColor();
  LcdPattern = 1;
  gs_look.v_State = MMI_STATE_OPERATIONAL;
  gs_look.v_UpdateIdleScreen = true;
  lk1_4idle_screen();
  look_rig::TakeSent();
  look_rig::TakeKbdConfigs();
}

TEST(MainMenuScreen, TheMenuKeyAtIdleOpensTheGridOnItsCentreItem) {
  look_rig::Run([] {
    Idle();
    ASSERT_EQ(CurrentMenu, LK_NO_MENU);
    look_rig::PostKey(KBD_KEY_SOFTKEY1);
    // The machine waits on the main menu's items, level 0 of nine, the centre item highlighted.
    EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_S);
    EXPECT_GE(gs_look.s_me.p_mcc, mcc_lk_main_menu);
    EXPECT_LT(gs_look.s_me.p_mcc, mcc_lk_main_menu + LK_MAIN_MENU_CHAIN_LENGTH);
    EXPECT_EQ(CurrentMenu, 0);
    EXPECT_EQ(MaxItemMenu, 9);
    EXPECT_EQ(MenuId[0][0], 4);
    // The grid: the background picture and the highlighted item's first frame in its cell.
    EXPECT_TRUE(look_rig::RegionMatches("main_menu_grid", 0, Grid(4), 0, 21, 128, 90));
    // The title band around the title's window (5, 3, 118, 16), the title "5 Messages" in it.
    EXPECT_TRUE(look_rig::RegionMatches("main_menu_band_top", kTitleBand, "", 0, 0, 128, 3));
    EXPECT_TRUE(look_rig::RegionMatches("main_menu_band_bottom", kTitleBand, "", 0, 19, 128, 2));
    int ink = 0;
    for (int y = 3; y < 19; ++y)
      for (int x = 5; x < 123; ++x) ink += vScreenMem[0][y * 128 + x] != kTitleBand;
    EXPECT_GT(ink, 0);
    EXPECT_STREQ(MenuString[4], "Messages");
    // The soft-key bar: "Select" on the left in black, the exit key's "Back" on the right.
    EXPECT_EQ(vScreenMem[0][111 * 128 + 64], kSoft);
    EXPECT_EQ(Glyphs(112, DSC_BLACK, kSoft), "SelectBack");
    // The main menu's keypad configuration.
    EXPECT_EQ(gv_KbdConfig, KBD_MAIN_MENU);
    EXPECT_FALSE(look_rig::TakeKbdConfigs().empty());
    look_rig::TakeSent();
  });
}

// Moving in the grid follows the down order 0, 3, 6, 1, ... and Right with wrap; each move
// shows the new item's frame over the background and leaves the old cell bare.
TEST(MainMenuScreen, MovesRedrawTheGridOnTheNewItem) {
  look_rig::Run([] {
    Idle();
    look_rig::PostKey(KBD_KEY_SOFTKEY1);
    const struct {
      u8 key;
      int item;
    } moves[] = {{KBD_KEY_DOWN, 7}, {KBD_KEY_DOWN, 2}, {KBD_KEY_RIGHT, 3}, {KBD_KEY_UP, 0}, {KBD_KEY_LEFT, 8}};
    for (const auto& m : moves) {
      SCOPED_TRACE(m.item);
      look_rig::PostKey(m.key);
      EXPECT_EQ(MenuId[0][0], m.item);
      EXPECT_TRUE(look_rig::RegionMatches("main_menu_grid_" + std::to_string(m.item), 0, Grid(m.item), 0, 21, 128, 90));
    }
    look_rig::TakeSent();
    look_rig::TakeKbdConfigs();
  });
}

// Each of the nine items highlighted in turn (digit d highlights item d - 1): the grid shows the
// eight others as the background draws them and the highlighted one lit in its cell, with its title.
TEST(MainMenuScreen, EachOfTheNineItemsHighlightedInTurn) {
  static const char* const kTitles[9] = {"Phonebook", "Call services", "Call log", "Organiser", "Messages",
                                         "Internet",  "Multimedia",    "FM radio", "Settings"};
  look_rig::Run([] {
    Idle();
    look_rig::PostKey(KBD_KEY_SOFTKEY1);
    for (int item = 0; item < 9; ++item) {
      SCOPED_TRACE(item);
      look_rig::PostKey(KBD_KEY_DIGIT, 0, static_cast<u8>(item + 1));
      ASSERT_EQ(CurrentMenu, 0);
      EXPECT_EQ(MenuId[0][0], item);
      EXPECT_STREQ(MenuString[item], kTitles[item]);
      EXPECT_TRUE(look_rig::RegionMatches("main_menu_item_" + std::to_string(item), 0, Grid(item), 0, 21, 128, 90));
    }
    look_rig::TakeSent();
    look_rig::TakeKbdConfigs();
  });
}

// The messages item (main item 5) opens its levels: the messages (title "Messages"), the text
// messages (the inbox count in the bubble), back, then three levels down to the text messages'
// settings (the service centre in the bubble); back with CLEAR the messages level shows, once its
// highlight is on the first item again, the same pixels as at its first visit, and the main menu
// comes back on the messages item.
TEST(MainMenuScreen, TheMessagesBranchAndBackShowTheSamePixels) {
  look_rig::Run([] {
    lkapps_stub_SetMessageCounts(4, 2);
    lkapps_stub_SetMessageSettings({"+6281100000", 0, 0, 0, 0});
    Idle();
    look_rig::PostKey(KBD_KEY_SOFTKEY1);
    look_rig::PostKey(KBD_KEY_DIGIT, 0, 5);  // highlights the messages item only
    ASSERT_EQ(CurrentMenu, 0);
    EXPECT_EQ(MenuId[0][0], 4);
    look_rig::PostKey(KBD_KEY_OK);
    ASSERT_EQ(CurrentMenu, 1);
    EXPECT_EQ(MaxItemMenu, 6);
    EXPECT_STREQ(MenuString[0], "Text messages");
    EXPECT_STREQ(MenuString[5], "Message settings");
    EXPECT_STREQ(v_DefaultDispText, "");
    EXPECT_EQ(gv_KbdConfig, KBD_NORMAL_MENU);
    std::vector<u16> first(vScreenMem[0], vScreenMem[0] + 128 * 128);
    const auto differ = [&first] {
      int n = 0;
      for (int i = 0; i < 128 * 128; ++i) n += vScreenMem[0][i] != first[i];
      return n;
    };
    look_rig::PostKey(KBD_KEY_OK);
    ASSERT_EQ(CurrentMenu, 2);
    EXPECT_STREQ(MenuString[1], "Inbox");
    look_rig::PostKey(KBD_KEY_DOWN);
    EXPECT_STREQ(v_DefaultDispText, "4");
    look_rig::PostKey(KBD_KEY_CLEAR);
    ASSERT_EQ(CurrentMenu, 1);
    EXPECT_EQ(differ(), 0);
    look_rig::PostKey(KBD_KEY_UP);  // from the first item up to the last: message settings
    look_rig::PostKey(KBD_KEY_OK);
    ASSERT_EQ(CurrentMenu, 2);
    look_rig::PostKey(KBD_KEY_OK);
    ASSERT_EQ(CurrentMenu, 3);
    EXPECT_EQ(MaxItemMenu, 6);  // the five settings and the writing style
    EXPECT_STREQ(MenuString[0], "Service centre");
    EXPECT_STREQ(MenuString[5], "Writing style");
    EXPECT_STREQ(v_DefaultDispText, "+6281100000");
    look_rig::PostKey(KBD_KEY_CLEAR);
    look_rig::PostKey(KBD_KEY_CLEAR);
    ASSERT_EQ(CurrentMenu, 1);
    look_rig::PostKey(KBD_KEY_DOWN);
    EXPECT_EQ(differ(), 0);
    look_rig::PostKey(KBD_KEY_CLEAR);
    EXPECT_EQ(CurrentMenu, 0);
    EXPECT_EQ(MenuId[0][0], 4);
    EXPECT_EQ(gv_KbdConfig, KBD_MAIN_MENU);
    lkapps_stub_SetMessageCounts(0, 0);
    lkapps_stub_SetMessageSettings({});
    look_rig::TakeSent();
    look_rig::TakeKbdConfigs();
  });
}

// A SIM whose customer service profile offers no call barring (group 2 all clear) hides the call
// services' barring item: the list fogs its row, Down from the divert item steps over it to call
// waiting and its number is refused; with barring offered the same keys reach it.
TEST(MainMenuScreen, TheSimServiceProfileHidesTheCallBarringItem) {
  const struct {
    const char* name;
    u8 group2;
    int after_down;  // the item highlighted after Down from the first
    bool digit_2_opens;
  } cases[] = {{"no barring", 0x00, 2, false}, {"barring of outgoing calls", 0x80, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      // CPHS 4.2 B.4.7: (service group, services) pairs; call offering and completion all offered.
      const u8 csp[] = {0x01, 0xFF, 0x02, c.group2, 0x04, 0xFF, 0x08, 0xFF, 0xC0, 0xFF};
      spvpapi_SetCspFile(csp, sizeof csp);
      Idle();
      look_rig::PostKey(KBD_KEY_SOFTKEY1);
      look_rig::PostKey(KBD_KEY_DIGIT, 0, 2);
      look_rig::PostKey(KBD_KEY_OK);
      ASSERT_EQ(CurrentMenu, 1);
      EXPECT_STREQ(MenuString[1], "Call barring");
      look_rig::PostKey(KBD_KEY_DOWN);
      EXPECT_EQ(MenuId[0][1] + ScrollDspIndex[0][1], c.after_down);
      look_rig::PostKey(KBD_KEY_DIGIT, 0, 2);
      EXPECT_EQ(CurrentMenu, c.digit_2_opens ? 2 : 1);
      if (c.digit_2_opens) {
        EXPECT_STREQ(MenuString[0], "All outgoing");
      }
      spvpapi_SetCspFile(nullptr, 0);
      look_rig::TakeSent();
      look_rig::TakeKbdConfigs();
    });
  }
}

// The back key leaves the main menu: nothing was stacked, the chain ends (the machine is idle and asks for
// the idle screen), and the idle screen the idle stage then draws has no menu and the plain keypad.
TEST(MainMenuScreen, TheBackKeyBringsTheIdleScreen) {
  look_rig::Run([] {
    Idle();
    look_rig::PostKey(KBD_KEY_SOFTKEY1);
    ASSERT_EQ(CurrentMenu, 0);
    look_rig::TakeSent();
    look_rig::TakeKbdConfigs();
    g_stages.trace.clear();
    look_rig::PostKey(KBD_KEY_CLEAR);
    EXPECT_EQ(gs_look.s_me.v_State, 0);
    EXPECT_EQ(gv_idle_inout, 1);
    EXPECT_NE(std::find(g_stages.trace.begin(), g_stages.trace.end(), "idle"), g_stages.trace.end());
    lk1_4idle_screen();  // the idle stage (the rig's stage only notes it)
    EXPECT_EQ(CurrentMenu, LK_NO_MENU);
    EXPECT_EQ(AnimationTimerId, IDLE_ANIMATION);
    EXPECT_EQ(gv_KbdConfig, KBD_NORMAL);
    look_rig::TakeSent();
    look_rig::TakeKbdConfigs();
  });
}

}  // namespace
