// The phone-book main menu: tabs (level 0's items), each a list of entries
// seen through three rows; the digits pick a tab while the menu is freshly
// drawn (TIMER_DMENU, 44 ticks) and an entry afterwards; MCC_JUMPMAIN runs
// the chain of the entry chosen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "error_probe.h"
#include "lk1look.h"
#include "lk2key.h"
#include "lk7draw.h"
#include "lk8menu.h"
#include "look_rig.h"
#include "screen_region.h"
#include "script_ops.h"

namespace {

using namespace script_ops;

u16 Pixel(int x, int y) { return vScreenMem[0][y * LCD_WIDTH + x]; }
void Key(u8 k) { look_rig::PostKey(k); }
void Digit(u8 d) { look_rig::PostKey(KBD_KEY_DIGIT, 0, d); }
int Tab() { return MenuId[0][0]; }
int First() { return MainSubMenuId[0][Tab()]; }
int Row() { return MainSubScrollDspIndex[0][Tab()]; }
int Depth() { return gs_look.s_me.s_MenuStack.v_Index; }

// Each entry of a tab runs a chain that marks flag 4 + entry (entries 0 to 4).
const t_mcc kEntry0[] = {Mark(4), Op(MCC_RETMENU, 1)};
const t_mcc kEntry1[] = {Mark(5), Op(MCC_RETMENU, 1)};
const t_mcc kEntry2[] = {Mark(6), Op(MCC_RETMENU, 1)};
const t_mcc kEntry3[] = {Mark(7), Op(MCC_RETMENU, 1)};
const t_mcc kEntry4[] = {Mark(8), Op(MCC_RETMENU, 1)};
const t_mcc kJump[] = {Op(MCC_JUMPMAIN),
                       Op(MCC_JUMPMENU, 0, 0, 0, 0, kEntry0),
                       Op(MCC_JUMPMENU, 0, 0, 0, 0, kEntry1),
                       Op(MCC_JUMPMENU, 0, 0, 0, 0, kEntry2),
                       Op(MCC_JUMPMENU, 0, 0, 0, 0, kEntry3),
                       Op(MCC_JUMPMENU, 0, 0, 0, 0, kEntry4)};
// Three tabs: five entries, two entries, none.
const t_mcc kTabs[] = {Op(MCC_MENU, SG_SET, 1300, 3, 0),
                       Op(MCC_NAVIGSA, SG_SET, 0, 0, 0, kJump, 1300),
                       Op(MCC_NAVIGA, SG_SET, 1, 0, 0, kJump, 1301),
                       Op(MCC_NAVIGEA, SG_SET, 2, 0, 0, kJump, 1302),
                       Mark(2),
                       Op(MCC_GETKEY)};
constexpr u8 kCounts[3] = {5, 2, 0};

void Start() {
  GetMenuColor();
  LcdPattern = 1;
  gs_look.s_me.s_MenuStack.v_MenuType = MENU_PHONEBOOK;
  for (u8 t = 0; t < 3; ++t) {
    MaxItemMainSub[0][t] = kCounts[t];
    for (u8 e = 0; e < kCounts[t]; ++e) std::snprintf(SubMenu[0][t][e], LK_MENU_TEXT_SIZE, "Tab%u entry%u", t, e);
  }
  look_rig::Arm(kTabs);
  look_rig::Post(kSomeInd);
  look_rig::TakeSent();
}

struct MoveCase {
  const char* name;
  std::vector<u8> keys;
  int tab, first, row;
};

TEST(LookMenuPhonebook, TheKeysMoveThroughTheTabsAndTheirThreeRows) {
  const MoveCase cases[] = {
      {"a fresh menu shows the first tab's top", {}, 0, 0, 0},
      {"down to the third row", {KBD_KEY_DOWN, KBD_KEY_DOWN}, 0, 0, 2},
      {"down past the third row scrolls", {KBD_KEY_DOWN, KBD_KEY_DOWN, KBD_KEY_DOWN}, 0, 1, 2},
      {"down from the last entry to the top", std::vector<u8>(5, KBD_KEY_DOWN), 0, 0, 0},
      {"up from the top to the last page", {KBD_KEY_UP}, 0, 2, 2},
      {"right to the next tab", {KBD_KEY_DOWN, KBD_KEY_RIGHT}, 1, 0, 0},
      {"left from the first tab wraps", {KBD_KEY_LEFT}, 2, 0, 0},
      {"up in a tab of two entries", {KBD_KEY_RIGHT, KBD_KEY_UP}, 1, 0, 1},
      {"down in a tab of two entries wraps", {KBD_KEY_RIGHT, KBD_KEY_DOWN, KBD_KEY_DOWN}, 1, 0, 0},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Start();
      for (u8 k : c.keys) Key(k);
      EXPECT_EQ(Tab(), c.tab);
      EXPECT_EQ(First(), c.first);
      EXPECT_EQ(Row(), c.row);
      EXPECT_EQ(Depth(), 0);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_S);
      look_rig::TakeSent();
    });
  }
}

TEST(LookMenuPhonebook, DigitsPickATabFirstAndAnEntryOnceTheDirectChoiceIsOver) {
  look_rig::Run([] {
    Start();
    EXPECT_EQ(DirectMenuActiveId, 1);
    Digit(2);  // tab 2, nothing chosen
    EXPECT_EQ(Tab(), 1);
    EXPECT_EQ(Depth(), 0);
    Digit(1);
    EXPECT_EQ(Tab(), 0);
    look_rig::TakeSent();
    look_rig::Wait(LK_DMENU_TICKS + 1);
    EXPECT_EQ(DirectMenuActiveId, 0);
    // Entry 4 of five: the last three shown, entry 4 on the middle row; chosen.
    Digit(4);
    EXPECT_TRUE(Marked(7));
    EXPECT_EQ(First(), 2);
    EXPECT_EQ(Row(), 1);
    EXPECT_EQ(Depth(), 0);  // the entry's chain returned
    look_rig::TakeSent();
  });
}

// With the look's own routing the direct choice's time is the page strip's
// progress: four steps of 44 ticks each alternate its segments (3 tabs: 40
// pixels from x 2, 42 apart, red where the segment's parity is the step's);
// after the fourth the tabs' strip comes back (118 / 3 = 39 pixels from x 6,
// the current tab red) and the digits choose entries.
TEST(LookMenuPhonebook, TheDirectChoiceStepsThePageStripFourTimes) {
  look_rig::Run([] {
    Start();
    look_rig::g_stages.engine_rout = true;
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    const u16 kRed = 0xF800, kGrey = 0x8410;
    EXPECT_EQ(Pixel(12, 82), kRed);  // the first tab's segment
    for (int step = 0; step < 4; ++step) {
      SCOPED_TRACE(step);
      look_rig::Wait(LK_DMENU_TICKS + 1);
      EXPECT_EQ(DirectMenuActiveId, 1);
      EXPECT_EQ(Pixel(12, 82), step % 2 == 0 ? kRed : kGrey);
      EXPECT_EQ(Pixel(50, 82), step % 2 == 0 ? kGrey : kRed);
    }
    look_rig::Wait(LK_DMENU_TICKS + 1);
    EXPECT_EQ(DirectMenuActiveId, 0);
    EXPECT_EQ(Pixel(12, 82), kRed);
    EXPECT_EQ(Pixel(50, 82), kGrey);
    Digit(4);  // an entry now: the first tab's fourth
    EXPECT_TRUE(Marked(7));
    look_rig::TakeSent();
    look_rig::TakeTones();
  });
}

TEST(LookMenuPhonebook, TheChosenRowRunsItsEntrysChain) {
  struct Case {
    std::vector<u8> keys;
    int mark;
  };
  const Case cases[] = {{{KBD_KEY_OK}, 4},
                        {{KBD_KEY_DOWN, KBD_KEY_DOWN, KBD_KEY_DOWN, KBD_KEY_OK}, 7},
                        {{KBD_KEY_RIGHT, KBD_KEY_DOWN, KBD_KEY_SOFTKEY1}, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    look_rig::Run([&c] {
      Start();
      for (u8 k : c.keys) Key(k);
      for (int m = 4; m <= 8; ++m) EXPECT_EQ(Marked(m), m == c.mark) << m;
      look_rig::TakeSent();
    });
  }
}

TEST(LookMenuPhonebook, AnEmptyTabShowsTheEmptyReportAndGoesBackWithoutStoppingTheHandset) {
  look_rig::Run([] {
    Start();
    Key(KBD_KEY_LEFT);  // the third tab: no entries
    ErrorProbe probe;
    Key(KBD_KEY_OK);
    EXPECT_TRUE(probe.Reported());
    EXPECT_FALSE(probe.Blocking(LK_ERR_PB_JUMP_EMPTY));
    EXPECT_EQ(Depth(), 0);
    EXPECT_EQ(CurrentMenu, 0);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_S);
    for (int m = 4; m <= 8; ++m) EXPECT_FALSE(Marked(m));
    // Moving in it changes nothing and reports the same way.
    Key(KBD_KEY_DOWN);
    EXPECT_EQ(Row(), 0);
    look_rig::TakeSent();
  });
}

TEST(LookMenuPhonebook, TheBodyShowsThePageStripTheRowsAndTheScrollBar) {
  look_rig::Run([] {
    Start();
    // Three tabs: segments of 118 / 3 = 39 pixels from x 6 (118 mod 39 = 1, halved: 0), 37 wide at y 82.
    for (int i = 0; i < 3; ++i) {
      const int x = 39 * i + 6;
      EXPECT_EQ(Pixel(x, 82), i == 0 ? 0xF800 : 0x8410) << i;
      EXPECT_EQ(Pixel(x + 36, 84), i == 0 ? 0xF800 : 0x8410) << i;
      EXPECT_NE(Pixel(x + 37, 83), i == 0 ? 0xF800 : 0x8410) << i;
    }
    // The highlighted first row, the separators, the number icons of entries 2 and 3 at (1, 87 + 18 r).
    EXPECT_EQ(Pixel(0, 86), ListActiveColor);
    EXPECT_EQ(Pixel(0, 102), ListActiveColor);
    EXPECT_EQ(Pixel(60, 103), ListOneLineColor);
    // (entry 2's icon, the drawn listindex_number_02, down to the soft keys at 111)
    int differ = 0, shown = 0;
    for (int y = 105; y < 111; ++y)
      for (int x = 1; x < 15; ++x) {
        const u16 c = look_rig::ArtPixel("listindex_number_02", x - 1, y - 105);
        if (c == 0xF81F) continue;
        ++shown;
        differ += Pixel(x, y) != c;
      }
    EXPECT_GT(shown, 0);
    EXPECT_EQ(differ, 0);
    // Scroll bar: thumb 3 x 54 / 5 = 32 high at the top of the track.
    EXPECT_EQ(Pixel(124, 86), look_rig::ArtPixel("scroll_bg_02", 0, 0));  // the track's left edge
    EXPECT_EQ(Pixel(126, 86), ScrollBarMainColor);
    EXPECT_EQ(Pixel(126, 110), ScrollBarMainColor);
    // The soft keys stay over the rows below 111, after a move too.
    EXPECT_EQ(Pixel(0, 111), SoftColor);
    Key(KBD_KEY_DOWN);
    EXPECT_EQ(Pixel(0, 111), SoftColor);
    EXPECT_EQ(Pixel(0, 104), ListActiveColor);  // the second row highlighted
    // The second tab highlighted after Right.
    Key(KBD_KEY_RIGHT);
    EXPECT_EQ(Pixel(6, 82), 0x8410);
    EXPECT_EQ(Row(), 0);
    EXPECT_EQ(Pixel(45, 82), 0xF800);
    look_rig::TakeSent();
  });
}

// Choosing an entry of a toolkit tab (its item the SIM toolkit's, application 12) keeps the tab's
// first shown entry and row in the toolkit's menu memory; another application's tab leaves it.
TEST(LookMenuPhonebook, AToolkitTabsChoiceIsKeptInTheToolkitsMenuMemory) {
  for (const u8 app : {u8{SG_ST}, u8{SG_SET}}) {
    SCOPED_TRACE(int(app));
    look_rig::Run([app] {
      static t_mcc tabs[6];
      std::copy(std::begin(kTabs), std::end(kTabs), tabs);
      tabs[1].v_attrib1 = app;
      gv_StDefaultMainMenu_base = gv_StDefaultMainMenu_offset = 0xEE;
      GetMenuColor();
      LcdPattern = 1;
      gs_look.s_me.s_MenuStack.v_MenuType = MENU_PHONEBOOK;
      for (u8 t = 0; t < 3; ++t) MaxItemMainSub[0][t] = kCounts[t];
      look_rig::Arm(tabs);
      look_rig::Post(kSomeInd);
      Key(KBD_KEY_DOWN);
      Key(KBD_KEY_DOWN);
      Key(KBD_KEY_DOWN);  // entry 3: first shown 1, row 2
      ASSERT_EQ(First(), 1);
      ASSERT_EQ(Row(), 2);
      Key(KBD_KEY_OK);
      EXPECT_TRUE(Marked(7));
      EXPECT_EQ(gv_StDefaultMainMenu_base, app == SG_ST ? 1 : 0xEE);
      EXPECT_EQ(gv_StDefaultMainMenu_offset, app == SG_ST ? 2 : 0xEE);
      gv_StDefaultMainMenu_base = gv_StDefaultMainMenu_offset = 0;
      look_rig::TakeSent();
    });
  }
}

}  // namespace
