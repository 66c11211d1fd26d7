// The menus written as script chains: the 3 x 3 main menu and its column
// order, the five-row lists and their wrap, the digits, the choice that pushes
// the level on the menu stack and the returns that pop it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "dsc0bitmap.h"
#include "hmel.h"
#include "hsc0msg.h"
#include "dsc0low.h"
#include "error_probe.h"
#include "lk1look.h"
#include "lk1text.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk6ctx.h"
#include "lk7draw.h"
#include "lk8menu.h"
#include "lkapps.h"
#include "lkapps_stub.h"
#include "look_rig.h"
#include "script_ops.h"

namespace {

using look_rig::g_stages;
using namespace script_ops;

using Tones = std::vector<int>;

// A small menu tree: a main menu of nine items whose second item opens a
// settings level of three items, whose first opens a list of seven; the
// second settings item runs a leaf chain. Labels 1000 and up are plain labels.
constexpr u16 kMainLabel = 1000, kSetLabel = 1100, kListLabel = 1200;
constexpr u16 kLevel1 = 1, kLevel2 = 2;

const t_mcc kLeaf[] = {Mark(5), Op(MCC_GETKEY)};

// A level of three items (the first two with the chains given, the second
// labelled label1) whose back handling is MCC_RETMENU of `back` levels.
using Three = std::array<t_mcc, 5>;
constexpr Three ThreeItems(u16 level, u16 label, const t_mcc* link0, const t_mcc* link1, u16 label1, u8 back) {
  return {Op(MCC_MENU, SG_SET, label, 3, level), Op(MCC_NAVIGSA, SG_SET, 0, 0, 0, link0, label),
          Op(MCC_NAVIGA, SG_SET, 1, 0, 0, link1, label1), Op(MCC_NAVIGEA, SG_SET, 2, 0, 0, nullptr, label + 2),
          Op(MCC_RETMENU, back)};
}
// A level of N items labelled from `label` on, item i running links[i], with
// the two instructions after the family.
template <std::size_t N>
constexpr std::array<t_mcc, N + 3> Items(u16 level, u16 label, const std::array<const t_mcc*, N>& links, t_mcc after1,
                                         t_mcc after2) {
  std::array<t_mcc, N + 3> m{};
  m[0] = Op(MCC_MENU, SG_SET, label, static_cast<u16>(N), level);
  for (std::size_t i = 0; i < N; ++i) {
    const u8 op = i == 0 ? MCC_NAVIGSA : i + 1 == N ? MCC_NAVIGEA : MCC_NAVIGA;
    m[i + 1] = Op(op, SG_SET, static_cast<u16>(i), 0, 0, links[i], static_cast<u16>(label + i));
  }
  m[N + 1] = after1;
  m[N + 2] = after2;
  return m;
}
constexpr auto kList7 = Items<7>(kLevel2, kListLabel, {nullptr, nullptr, kLeaf}, Op(MCC_RETMENU, 1), Op(MCC_GETKEY));
constexpr Three kSettings = ThreeItems(kLevel1, kSetLabel, kList7.data(), kLeaf, kSetLabel + 1, 1);
constexpr auto kMain = Items<9>(0, kMainLabel, {nullptr, kSettings.data()}, Mark(1), Op(MCC_RETMENU, 1));

// The key tones asked for; the menus' screen refreshes are not looked at here.
std::vector<int> TakeTones() {
  std::vector<int> tones;
  for (const look_rig::Sent& m : look_rig::TakeSent()) {
    if (m.to == PROCESS_HSC && m.op == MOBI_LCD_INVALID_REQ) continue;
    constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
    if (m.to != PROCESS_MEL || m.body.size() < kFile + 2 || m.body[0] != 0) {
      ADD_FAILURE() << "message 0x" << std::hex << m.op << " to process " << std::dec << int(m.to);
      continue;
    }
    tones.push_back(m.body[kFile] | m.body[kFile + 1] << 8);
  }
  return tones;
}

void Start(const t_mcc* chain) {
  look_rig::Arm(chain);
  look_rig::Post(kSomeInd);
  g_stages.trace.clear();
  TakeTones();  // the level's drawing
}
void Digit(u8 d) { look_rig::PostKey(KBD_KEY_DIGIT, 0, d); }
void Key(u8 k) { look_rig::PostKey(k); }

u8 Set() { return (gs_look.v_flag & FL_INCALL) != 0 ? 1 : 0; }
// The highlighted item of the shown level: first shown item + highlighted row.
int Highlighted() { return MenuId[Set()][CurrentMenu] + ScrollDspIndex[Set()][CurrentMenu]; }
int Depth() { return gs_look.s_me.s_MenuStack.v_Index; }

struct GridCase {
  const char* name;
  u8 from;  // digit that highlights item from - 1 first (0: the fresh menu)
  std::vector<u8> keys;
  int item;
};

TEST(LookMenu, TheMainMenuMovesThroughItsThreeColumns) {
  const GridCase cases[] = {
      {"a fresh main menu highlights its centre", 0, {}, 4},
      {"up from item 1", 2, {KBD_KEY_UP}, 6},
      {"up from item 2", 3, {KBD_KEY_UP}, 7},
      {"down from item 7", 8, {KBD_KEY_DOWN}, 2},
      {"down from the last item", 9, {KBD_KEY_DOWN}, 0},
      {"up from item 0", 1, {KBD_KEY_UP}, 8},
      {"up from item 5", 6, {KBD_KEY_UP}, 2},
      {"right from the last item", 9, {KBD_KEY_RIGHT}, 0},
      {"left from item 0", 1, {KBD_KEY_LEFT}, 8},
      {"left from the centre", 0, {KBD_KEY_LEFT}, 3},
      {"digit 3 only highlights item 2", 3, {}, 2},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Start(kMain.data());
      if (c.from != 0) Digit(c.from);
      for (u8 k : c.keys) Key(k);
      EXPECT_EQ(CurrentMenu, 0);
      EXPECT_EQ(Highlighted(), c.item);
      EXPECT_EQ(Depth(), 0);  // nothing was opened
      EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_S);
      TakeTones();
    });
  }
}

TEST(LookMenu, DownWalksTheGridByColumnsAndComesBackToTheFirstItem) {
  look_rig::Run([] {
    Start(kMain.data());
    Digit(1);
    std::vector<int> order;
    for (int n = 0; n < 9; ++n) {
      Key(KBD_KEY_DOWN);
      order.push_back(Highlighted());
    }
    EXPECT_EQ(order, (std::vector<int>{3, 6, 1, 4, 7, 2, 5, 8, 0}));
    TakeTones();
  });
}

struct ListCase {
  const char* name;
  u8 level;              // 1: the three-item settings level (main item 2); 2: the seven-item list below it
  std::vector<u8> keys;  // after opening the list
  int first, row;
};

TEST(LookMenu, ListsWrapAtBothEnds) {
  const ListCase cases[] = {
      {"three items: down from the last row", kLevel1, std::vector<u8>(3, KBD_KEY_DOWN), 0, 0},
      {"three items: up from the first row", kLevel1, {KBD_KEY_UP}, 0, 2},
      {"seven items: down to the last item scrolls the page", kLevel2, std::vector<u8>(6, KBD_KEY_DOWN), 2, 4},
      {"seven items: down from the last item", kLevel2, std::vector<u8>(7, KBD_KEY_DOWN), 0, 0},
      {"seven items: up from the first item", kLevel2, {KBD_KEY_UP}, 2, 4},
      {"seven items: up from the first row of a scrolled page", kLevel2, std::vector<u8>(6, KBD_KEY_UP), 1, 0},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Start(kMain.data());
      Digit(2);
      for (u8 l = 0; l < c.level; ++l) Key(KBD_KEY_OK);
      ASSERT_EQ(CurrentMenu, c.level);
      for (u8 k : c.keys) Key(k);
      EXPECT_EQ(MenuId[0][c.level], c.first);
      EXPECT_EQ(ScrollDspIndex[0][c.level], c.row);
      TakeTones();
    });
  }
}

TEST(LookMenu, AChoicePushesTheLevelAndTheBackKeyReturnsToItsHighlight) {
  look_rig::Run([] {
    Start(kMain.data());
    Digit(2);
    EXPECT_EQ(TakeTones(), Tones{});
    Key(KBD_KEY_OK);
    EXPECT_EQ(TakeTones(), (Tones{62}));
    EXPECT_EQ(gv_SelectedMenu, 1);
    EXPECT_EQ(Depth(), 1);
    EXPECT_EQ(CurrentMenu, kLevel1);
    Key(KBD_KEY_DOWN);
    Key(KBD_KEY_DOWN);
    Key(KBD_KEY_UP);  // settings item 1
    Key(KBD_KEY_UP);  // settings item 0
    Key(KBD_KEY_SOFTKEY1);
    EXPECT_EQ(Depth(), 2);
    EXPECT_EQ(CurrentMenu, kLevel2);
    Key(KBD_KEY_DOWN);
    Key(KBD_KEY_CLEAR);  // the list's back handling: MCC_RETMENU 1
    EXPECT_EQ(Depth(), 1);
    EXPECT_EQ(CurrentMenu, kLevel1);
    EXPECT_EQ(Highlighted(), 0);
    EXPECT_EQ(MenuId[0][kLevel2] + ScrollDspIndex[0][kLevel2], 0);  // the level left behind starts afresh
    EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_S);
    Key(KBD_KEY_SOFTKEY2);
    EXPECT_EQ(Depth(), 0);
    EXPECT_EQ(CurrentMenu, 0);
    EXPECT_EQ(Highlighted(), 1);  // the main menu comes back on the item chosen
    EXPECT_FALSE(Marked(1));
    Key(KBD_KEY_CLEAR);  // the main menu's back handling with nothing stacked: idle
    EXPECT_TRUE(Marked(1));
    EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
    TakeTones();
  });
}

TEST(LookMenu, TheSideKeysBelowTheMainMenuGoToItsNeighbouringItem) {
  struct Case {
    u8 key;
    int item;
  };
  const Case cases[] = {{KBD_KEY_RIGHT, 2}, {KBD_KEY_LEFT, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    look_rig::Run([&c] {
      Start(kMain.data());
      Digit(2);
      Key(KBD_KEY_OK);  // the settings level below main item 1
      Key(c.key);
      EXPECT_EQ(CurrentMenu, 0);
      EXPECT_EQ(Depth(), 0);
      EXPECT_EQ(Highlighted(), c.item);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_S);
      TakeTones();
    });
  }
  look_rig::Run([] {  // two levels down they are refused
    Start(kMain.data());
    Digit(2);
    Key(KBD_KEY_OK);
    Key(KBD_KEY_OK);
    TakeTones();
    Key(KBD_KEY_RIGHT);
    EXPECT_EQ(TakeTones(), (Tones{86}));
    EXPECT_EQ(CurrentMenu, kLevel2);
  });
}

TEST(LookMenu, EndLeavesTheLevelWithEveryHighlightCleared) {
  look_rig::Run([] {
    Start(kMain.data());
    Digit(2);
    Key(KBD_KEY_OK);
    Key(KBD_KEY_DOWN);
    Key(KBD_KEY_END);  // the settings' back handling pops to the main menu
    EXPECT_EQ(CurrentMenu, 0);
    EXPECT_EQ(Highlighted(), 0);
    EXPECT_EQ(MenuId[0][kLevel1] + ScrollDspIndex[0][kLevel1], 0);
    TakeTones();
  });
}

TEST(LookMenu, AnIndicationDuringTheWaitResetsTheMachineAndGoesOn) {
  look_rig::Run([] {
    Start(kMain.data());
    look_rig::Post(kSomeInd);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
    EXPECT_NE(std::find(g_stages.trace.begin(), g_stages.trace.end(), "root"), g_stages.trace.end());
  });
}

TEST(LookMenu, DigitsChooseInANumberedList) {
  struct Case {
    u8 digit;
    bool chosen;
    Tones tones;
  };
  const Case cases[] = {{3, true, {62}}, {8, false, {86}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digit);
    look_rig::Run([&c] {
      Start(kMain.data());
      Digit(2);
      Key(KBD_KEY_OK);
      Key(KBD_KEY_OK);
      TakeTones();
      Digit(c.digit);
      EXPECT_EQ(TakeTones(), c.tones);
      EXPECT_EQ(Marked(5), c.chosen);  // list item 2 runs the leaf chain
      EXPECT_EQ(Depth(), c.chosen ? 3 : 2);
    });
  }
}

TEST(LookMenu, AMainMenuDigitBeyondItsItemsIsRefused) {
  look_rig::Run([] {
    static constexpr Three kSmall = ThreeItems(0, kMainLabel, nullptr, nullptr, kMainLabel + 1, 1);
    Start(kSmall.data());
    TakeTones();
    Digit(4);
    EXPECT_EQ(TakeTones(), (Tones{86}));
    EXPECT_EQ(Highlighted(), 0);
  });
}

constexpr Three kFar = ThreeItems(kLevel1, kSetLabel, nullptr, nullptr, kSetLabel + 1, 3);
constexpr Three kTop = ThreeItems(0, kMainLabel, kFar.data(), nullptr, kMainLabel + 1, 1);

TEST(LookMenu, RetmenuBeyondTheStackedLevelsLeavesTheMachineIdleWithFreshLevels) {
  look_rig::Run([] {
    Start(kTop.data());
    Key(KBD_KEY_OK);
    ASSERT_EQ(Depth(), 1);
    Key(KBD_KEY_DOWN);
    Key(KBD_KEY_CLEAR);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
    EXPECT_EQ(Depth(), 0);
    for (int l = 0; l < LK_MENU_LEVELS; ++l) {
      EXPECT_EQ(MenuStartId[0][l], LK_LEVEL_FRESH) << l;
      EXPECT_EQ(MenuId[0][l] + ScrollDspIndex[0][l], 0) << l;
    }
    TakeTones();
  });
}

// Every MCC_RETMENU discards the screen stored for the level left (context 3): a return to the
// stacked level, one with nothing stacked, one beyond the stacked levels.
TEST(LookMenu, EachReturnDiscardsTheStoredScreenOfTheLevelLeft) {
  auto discards = [] {
    const auto& t = g_stages.trace;
    const int n = static_cast<int>(std::count(t.begin(), t.end(), "clear one 3 0"));
    g_stages.trace.clear();
    return n;
  };
  look_rig::Run([&discards] {
    Start(kMain.data());
    Digit(2);
    Key(KBD_KEY_OK);
    ASSERT_EQ(Depth(), 1);
    discards();
    Key(KBD_KEY_SOFTKEY2);  // back to the main menu
    EXPECT_EQ(Depth(), 0);
    EXPECT_EQ(discards(), 1);
    Key(KBD_KEY_CLEAR);  // the main menu's return with nothing stacked
    EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
    EXPECT_EQ(discards(), 1);
    TakeTones();
  });
  look_rig::Run([&discards] {
    Start(kTop.data());
    Key(KBD_KEY_OK);
    ASSERT_EQ(Depth(), 1);
    Key(KBD_KEY_DOWN);
    discards();
    Key(KBD_KEY_CLEAR);  // two levels back with one stacked
    EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
    EXPECT_EQ(discards(), 1);
    TakeTones();
  });
}

// MCC_RETMENU's two returns from an item's chain: mode 0 runs the stacked item instruction
// again (the level as it was), mode 1 builds the level again by its whole scenario from its
// MCC_SCEN_BEGIN (here: mark 6 set again before the level), keeping the highlight.
struct ReturnCase {
  const char* name;
  u16 mode;
  bool rebuilt;
};
template <u16 Mode>
struct Scenario {
  // The item's chain clears mark 6 and returns one level in the mode.
  t_mcc back[2] = {Op(MCC_2ND_FLAG, 0, 0, 0, 1u << 6), Op(MCC_RETMENU, 1, Mode)};
  t_mcc ops[8] = {Op(MCC_SCEN_BEGIN),
                  Mark(6),
                  Op(MCC_MENU, SG_SET, kSetLabel, 3, kLevel1),
                  Op(MCC_NAVIGSA, SG_SET, 0, 0, 0, nullptr, kSetLabel),
                  Op(MCC_NAVIGA, SG_SET, 1, 0, 0, back, kSetLabel + 1),
                  Op(MCC_NAVIGEA, SG_SET, 2, 0, 0, nullptr, kSetLabel + 2),
                  Op(MCC_RETMENU, 1),
                  Op(MCC_GETKEY)};
};

TEST(LookMenu, RetmenuModeOneBuildsTheLevelAgainFromItsScenario) {
  const ReturnCase cases[] = {{"mode 0", 0, false}, {"mode 1", LK_RETMENU_REBUILD, true}};
  for (const ReturnCase& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Scenario<0> s0;
      Scenario<LK_RETMENU_REBUILD> s1;
      Start(c.mode == 0 ? s0.ops : s1.ops);
      ASSERT_TRUE(Marked(6));
      Key(KBD_KEY_DOWN);
      Key(KBD_KEY_OK);  // item 1's chain: back again
      EXPECT_EQ(Marked(6), c.rebuilt);
      EXPECT_EQ(Depth(), 0);
      EXPECT_EQ(CurrentMenu, kLevel1);
      EXPECT_EQ(Highlighted(), 1);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_S);
      Key(KBD_KEY_DOWN);  // the level works on
      EXPECT_EQ(Highlighted(), 2);
      gs_look.v_flag2 &= ~(1u << 6);
      TakeTones();
    });
  }
}

TEST(LookMenu, AChoiceInAToolkitSessionDoesNotGrowTheStack) {
  look_rig::Run([] {
    Start(kMain.data());
    gs_look.v_flag |= FL_STK_SESSION_ACTIVE;
    Digit(2);
    Key(KBD_KEY_OK);
    EXPECT_EQ(CurrentMenu, kLevel1);
    EXPECT_EQ(Depth(), 0);
    gs_look.v_flag &= ~FL_STK_SESSION_ACTIVE;
    TakeTones();
  });
}

TEST(LookMenu, ATwentyFirstPushReplacesTheTopEntryWithAReport) {
  // A level whose one item opens the same level again.
  static const t_mcc kLoop[] = {
      Op(MCC_MENU, SG_SET, kSetLabel, 1, kLevel1),
      Op(MCC_NAVIGEA, SG_SET, 0, 0, 0, kLoop, kSetLabel),
      Op(MCC_RETMENU, 1),
  };
  look_rig::Run([] {
    Start(kLoop);
    for (int n = 0; n < LK_MENU_STACK_SIZE; ++n) Key(KBD_KEY_OK);
    EXPECT_EQ(Depth(), LK_MENU_STACK_SIZE);
    ErrorProbe probe;
    Key(KBD_KEY_OK);
    EXPECT_TRUE(probe.Reported());
    EXPECT_FALSE(probe.Blocking(LK_ERR_MENU_STACK_FULL));
    EXPECT_EQ(Depth(), LK_MENU_STACK_SIZE);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_S);
    for (int n = 0; n < LK_MENU_STACK_SIZE; ++n) Key(KBD_KEY_CLEAR);
    EXPECT_EQ(Depth(), 0);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_S);  // back on the first level
    TakeTones();
  });
}

TEST(LookMenu, AnItemWithAnEmptyLabelIsSkipped) {
  look_rig::Run([] {
    // The second item has label 0, which is empty.
    static constexpr Three kGap = ThreeItems(kLevel1, kSetLabel, nullptr, kLeaf, 0, 1);
    Start(kGap.data());
    Key(KBD_KEY_DOWN);
    EXPECT_EQ(Highlighted(), 2);
    Key(KBD_KEY_UP);
    EXPECT_EQ(Highlighted(), 0);
    Digit(2);  // the empty item cannot be chosen by its number either
    EXPECT_FALSE(Marked(5));
    EXPECT_EQ(Highlighted(), 0);
    TakeTones();
  });
}

// A level whose items are all gone (its count 0), its back handling setting mark 1.
const t_mcc kNoItems[] = {
    Op(MCC_MENU, SG_SET, kSetLabel, 0, kLevel1),
    Op(MCC_NAVIGEA, SG_SET, 0, 0, 0, kLeaf, kSetLabel),
    Mark(1),
    Op(MCC_GETKEY),
};

TEST(LookMenu, AMenuWithoutItemsGoesBackWithoutStoppingTheHandset) {
  look_rig::Run([] {
    Start(kNoItems);
    ErrorProbe probe;
    Key(KBD_KEY_OK);
    EXPECT_TRUE(probe.Reported());
    EXPECT_FALSE(probe.Blocking(0x86013A17));
    EXPECT_TRUE(Marked(1));
    EXPECT_FALSE(Marked(5));
    TakeTones();
  });
}

// The keys a level takes: the call-log lists (menu type MENU_CALLLOG while the call log shows
// them) take the ear key (a choice without a push) and the long presses of the ear and send
// keys, and their volume keys move the highlight; other levels refuse them (tone 86).
struct CallLogKeyCase {
  const char* name;
  bool calllog;
  u8 key, press;
  int tone;
  int highlighted;
};

TEST(LookMenu, TheCallLogListsTakeTheEarKeyTheLongPressesAndTheVolumeKeys) {
  constexpr u8 kLong = EDP_LONG_PRESS;
  const CallLogKeyCase cases[] = {
      {"ear in the call log", true, KBD_KEY_EAR, 0, LK_TONE_ACCEPT, 0},
      {"long ear in the call log", true, KBD_KEY_EAR, kLong, LK_TONE_ACCEPT, 0},
      {"long send in the call log", true, KBD_KEY_SEND, kLong, LK_TONE_ACCEPT, 0},
      {"volume down in the call log", true, KBD_KEY_VOLDOWN, 0, LK_TONE_ACCEPT, 1},
      {"volume up in the call log", true, KBD_KEY_VOLUP, 0, LK_TONE_ACCEPT, 2},
      {"ear elsewhere", false, KBD_KEY_EAR, 0, LK_TONE_REJECT, 0},
      {"long send elsewhere", false, KBD_KEY_SEND, kLong, LK_TONE_REJECT, 0},
      {"volume down elsewhere", false, KBD_KEY_VOLDOWN, 0, LK_TONE_REJECT, 0},
  };
  static constexpr auto kLog = Items<3>(kLevel1, kSetLabel, {nullptr, nullptr, nullptr}, Mark(1), Op(MCC_GETKEY));
  for (const CallLogKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      gs_look.s_me.s_MenuStack.v_MenuType = c.calllog ? MENU_CALLLOG : 0;
      MenuDisth_CallLog = c.calllog ? 1 : 0;
      Start(kLog.data());
      gv_SelectedMenu = 0xFF;
      look_rig::PostKey(c.key, c.press);
      EXPECT_EQ(TakeTones(), Tones{c.tone});
      EXPECT_EQ(Highlighted(), c.highlighted);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_S);
      if (c.key == KBD_KEY_EAR) {
        EXPECT_EQ(gv_SelectedMenu, c.calllog ? 0 : 0xFF);
      }
      EXPECT_FALSE(Marked(1));
      MenuDisth_CallLog = 0;
      gs_look.s_me.s_MenuStack.v_MenuType = 0;
    });
  }
}

TEST(LookMenu, AnEmptiedCallLogListIsReportedAndLeft) {
  look_rig::Run([] {
    gs_look.s_me.s_MenuStack.v_MenuType = MENU_CALLLOG;
    MenuDisth_CallLog = 1;
    Start(kNoItems);
    ErrorProbe probe;
    Key(KBD_KEY_DOWN);
    EXPECT_TRUE(probe.Reported());
    EXPECT_FALSE(probe.Blocking(0x86013B19));
    EXPECT_TRUE(Marked(1));
    EXPECT_FALSE(Marked(5));
    MenuDisth_CallLog = 0;
    gs_look.s_me.s_MenuStack.v_MenuType = 0;
    look_rig::TakeSent();
  });
}

TEST(LookMenu, TheMenuSwitchesTheLooksWatchdogOnAndANoMenuLevelOff) {
  static const t_mcc kNoMenu[] = {Op(MCC_MENU, 0, 0, 0, 0xFF), Mark(2), Op(MCC_GETKEY)};
  look_rig::Run([] {
    gv_MMIWatchdog = 0;
    Start(kMain.data());
    EXPECT_EQ(gv_MMIWatchdog, 1);
    Start(kNoMenu);
    EXPECT_TRUE(Marked(2));
    EXPECT_EQ(gv_MMIWatchdog, 0);
    EXPECT_EQ(CurrentMenu, LK_NO_MENU);
  });
}

TEST(LookMenu, ATextListDrawsFiveRowsOfEighteenPixelsWithTheHighlightedOne) {
  look_rig::Run([] {
    GetMenuColor();
    LcdPattern = 1;  // the light skin: 0xFFFF paints 0xF79F
    const u16 normal = ListNormalColor == 0xFFFF ? 0xF79F : ListNormalColor;
    auto pixel = [](int x, int y) { return vScreenMem[0][y * LCD_WIDTH + x]; };
    Start(kMain.data());
    Digit(2);
    Key(KBD_KEY_OK);  // the three-item settings level, row 0 highlighted
    for (int k = 0; k <= 5; ++k)
      EXPECT_EQ(pixel(50, 20 + 18 * k), k == 1 ? ListActiveBottomColor : ListOneLineColor) << "line " << k;
    EXPECT_EQ(pixel(10, 21), ListActiveColor);
    EXPECT_EQ(pixel(10, 37), ListActiveColor);
    EXPECT_EQ(pixel(10, 38), ListActiveBottomColor);
    EXPECT_EQ(pixel(126, 38), ScrollBarMainColor);  // the bottom line stops at the scroll bar's thumb
    EXPECT_EQ(pixel(10, 39), normal);
    EXPECT_EQ(pixel(10, 100), normal);
    Key(KBD_KEY_DOWN);  // row 1: 18 pixels lower
    EXPECT_EQ(pixel(10, 21), normal);
    EXPECT_EQ(pixel(10, 38), ListOneLineColor);
    EXPECT_EQ(pixel(10, 39), ListActiveColor);
    EXPECT_EQ(pixel(10, 56), ListActiveBottomColor);
    LcdPattern = 0;
    TakeTones();
  });
}

TEST(LookMenu, ARadioListOpensOnItsChosenItemAndATwoItemOneOnTheOther) {
  struct Case {
    u16 count;
    int chosen;  // the item the settings module's condition names
    int highlighted;
  };
  const Case cases[] = {{2, 0, 1}, {2, 1, 0}, {3, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count * 10 + c.chosen);
    look_rig::Run([&c] {
      look_rig::FakeModule(SG_SET, {}, [&c](const t_mcc* m) { return m->v_attrib2 == c.chosen; });
      const u16 radio = kLevel1 | LK_MENU_NO_FILL | LK_MENU_RADIO;
      static t_mcc chain[5];
      chain[0] = Op(MCC_MENU, SG_SET, kSetLabel, c.count, radio);
      for (u16 i = 0; i < c.count; ++i) {
        const u8 op = i == 0 ? MCC_ENAVIGSA : i + 1 == c.count ? MCC_ENAVIGEA : MCC_ENAVIGA;
        chain[i + 1] = Op(op, SG_SET, i, 0, 0, nullptr, static_cast<u16>(kSetLabel + i));
      }
      chain[c.count + 1] = Op(MCC_RETMENU, 1);
      Start(chain);
      EXPECT_EQ(Highlighted(), c.highlighted);
      for (int i = 0; i < c.count; ++i) {
        const std::string text = MenuString[i];
        EXPECT_EQ(text.substr(0, 2), i == c.chosen ? "* " : "  ") << i;
        EXPECT_EQ(text.substr(2), reinterpret_cast<const char*>(lk_get_text(static_cast<u16>(kSetLabel + i)))) << i;
      }
    });
  }
}

// The item texts some applications' levels take from the application: the call costs' level
// loses its last item while the call-cost entry is not offered, the messages' transfer item reads
// by the transfer's mode, the toolkit's two-item level names its second item by the toolkit's
// prompt (at most 18 bytes, cut before a character that does not fit) or by label 3219.
TEST(LookMenu, SomeLevelsTakeTheirItemTextsFromTheirApplication) {
  const auto text = [](u16 label) { return std::string(reinterpret_cast<const char*>(lk_get_text(label))); };
  struct Case {
    const char* name;
    u8 app;
    u16 label, count;
    bool aoc_entry;
    u8 transfer;
    const char* prompt;
    u16 count_shown;
    int item;          // the item whose text is checked
    std::string want;  // its text
  };
  const Case cases[] = {
      {"call costs offered", SG_AOC, 3142, 3, true, 2, "", 3, 2, text(3144)},
      {"call costs not offered", SG_AOC, 3142, 3, false, 2, "", 2, 1, text(3143)},
      {"other level keeps its count", SG_SET, 3142, 3, false, 2, "", 3, 2, text(3144)},
      {"transfer with a choice", SG_SMS, 1353, 6, true, 1, "", 6, 4, text(3272)},
      {"transfer without a choice", SG_SMS, 1353, 6, true, 0, "", 6, 4, text(3273)},
      {"transfer's own label", SG_SMS, 1353, 6, true, 2, "", 6, 4, text(1357)},
      {"not the transfer item", SG_SMS, 1353, 6, true, 1, "", 6, 3, text(1356)},
      {"transfer as the last item", SG_SMS, 1338, 3, true, 0, "", 3, 2, text(3273)},
      {"toolkit prompt", SG_ORG, 3218, 2, true, 2, "Choose your network op", 2, 1, "Choose your networ"},
      {"prompt cut before a character", SG_ORG, 3218, 2, true, 2,
       "a\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89", 2, 1,
       "a\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89"},
      {"no prompt", SG_ORG, 3218, 2, true, 2, "", 2, 1, text(3219).substr(0, 18)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      lkapps_stub_SetAocMenuEntry(c.aoc_entry);
      gv_SmsTransferWithChoice = c.transfer;
      std::snprintf(ga_StPromptLabel, sizeof ga_StPromptLabel, "%s", c.prompt);
      static t_mcc chain[8];
      chain[0] = Op(MCC_MENU, c.app, c.label, c.count, kLevel1);
      for (u16 i = 0; i < c.count; ++i) {
        const u8 op = i == 0 ? MCC_NAVIGSA : i + 1 == c.count ? MCC_NAVIGEA : MCC_NAVIGA;
        chain[i + 1] = Op(op, c.app, i, 0, 0, nullptr, static_cast<u16>(c.label + i));
      }
      chain[c.count + 1] = Op(MCC_RETMENU, 1);
      Start(chain);
      EXPECT_EQ(MaxItemMenu, c.count_shown);
      EXPECT_EQ(std::string(MenuString[c.item]), c.want);
      lkapps_stub_SetAocMenuEntry(true);
      gv_SmsTransferWithChoice = 2;
      ga_StPromptLabel[0] = '\0';
    });
  }
}

// A menu screen stored with its menu state comes back on its level, its highlight and its page
// (a list of seven items keeps its scroll place) with its item texts, drawn and waiting; its saved
// record goes back to the pools whether the screen comes back or is discarded.
TEST(LookMenu, AStoredMenuComesBackOnItsLevelAndHighlight) {
  for (const bool back : {true, false}) {
    SCOPED_TRACE(back ? "restored" : "cleared");
    look_rig::Run([back] {
      g_stages.engine_contexts = true;
      Start(kMain.data());
      Digit(2);
      Key(KBD_KEY_OK);
      Key(KBD_KEY_OK);
      ASSERT_EQ(CurrentMenu, kLevel2);
      for (int i = 0; i < 6; ++i) Key(KBD_KEY_DOWN);
      ASSERT_EQ(MenuId[0][kLevel2], 2);
      ASSERT_EQ(ScrollDspIndex[0][kLevel2], 4);
      const std::string first = MenuString[0];
      ASSERT_FALSE(first.empty());
      TakeTones();
      const int held = look_rig::HeldBlocks();
      lk6_0StoreContext(LK_CTX_NOCALL, 1);
      ASSERT_EQ(gv_IndexContextNoCall, 1);
      EXPECT_NE(ga_ContextNoCall[0].s_UserData.p_Pointer, nullptr);
      // Another screen uses the menus meanwhile.
      MenuId[0][kLevel2] = ScrollDspIndex[0][kLevel2] = 0;
      MenuString[0][0] = 0;
      CurrentMenu = LK_NO_MENU;
      lk6_RunUserOperation(MSG_RESET_PASS, nullptr);
      look_rig::TakeSent();
      if (back) {
        lk6_1RestoreContext(LK_CTX_NOCALL, 0);
        EXPECT_EQ(CurrentMenu, kLevel2);
        EXPECT_EQ(MenuId[0][kLevel2], 2);
        EXPECT_EQ(ScrollDspIndex[0][kLevel2], 4);
        EXPECT_EQ(MenuStartId[0][kLevel2], LK_LEVEL_DRAWN);  // drawn again
        EXPECT_EQ(std::string(MenuString[0]), first);
        EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_S);
        EXPECT_EQ(gs_look.s_me.s_UserData.p_Pointer, nullptr);
        TakeTones();
        EXPECT_EQ(Highlighted(), 6);
        Key(KBD_KEY_DOWN);  // the menu goes on from its highlight: from the last item to the first
        EXPECT_EQ(Highlighted(), 0);
        TakeTones();
      } else {
        lk6_ClearOneContext(LK_CTX_NOCALL, 0);
      }
      EXPECT_EQ(gv_IndexContextNoCall, 0);
      EXPECT_EQ(look_rig::HeldBlocks(), held);
      lk6_RunUserOperation(MSG_RESET_PASS, nullptr);
      look_rig::TakeSent();
    });
  }
}

}  // namespace
