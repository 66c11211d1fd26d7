// Menus built from an application's list (MCC_DYNMENU and the one-instruction
// item families) and the one-item-at-a-time navigation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dsc0low.h"
#include "hsc0msg.h"
#include "lk1look.h"
#include "lk1text.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "lk7draw.h"
#include "lk8menu.h"
#include "look_rig.h"
#include "script_ops.h"

namespace {

using namespace script_ops;

void Key(u8 k) { look_rig::PostKey(k); }
u8 First() { return MenuId[0][CurrentMenu]; }
u8 Row() { return ScrollDspIndex[0][CurrentMenu]; }

// Key tones and refreshes are not looked at here.
void Drain() { look_rig::TakeSent(); }

// An application's list of named items.
struct AppList {
  std::vector<std::string> names;
  std::vector<t_LookListItem> items;
  t_LookList list{};
  AppList(int n, u16 selected, std::vector<u8> marks = {}) {
    for (int i = 0; i < n; ++i) names.push_back("Entry " + std::to_string(i + 1));
    for (int i = 0; i < n; ++i)
      items.push_back({static_cast<u8>(i < static_cast<int>(marks.size()) ? marks[i] : 0), names[i].data()});
    list = {static_cast<u16>(n), selected, items.data()};
  }
};

// The indicator, the dynamic level, its one item instruction (choosing runs
// kLeaf), its back handling.
const t_mcc kLeaf[] = {Mark(5), Op(MCC_RETMENU, 1)};
constexpr u16 kLevel1 = 1;
std::vector<t_mcc> DynamicLevel(u16 flags, u8 op) {
  return {Op(MCC_DYNMENU_INDICATOR), Op(MCC_DYNMENU, SG_SET, 1100, 0, static_cast<u16>(kLevel1 | flags)),
          Op(op, SG_SET, 0, 0, 0, kLeaf), Mark(2), Op(MCC_GETKEY)};
}

void Start(const std::vector<t_mcc>& chain, AppList& app) {
  GetMenuColor();
  look_rig::Arm(chain.data());
  lk3_9WritePointer(&app.list);
  look_rig::Post(kSomeInd);
  Drain();
}

struct OpenCase {
  const char* name;
  int count;
  u16 selected;
  u16 flags;
  int first, row;
};

TEST(LookMenuDynamic, AListOpensOnItsSelectedItem) {
  const OpenCase cases[] = {
      {"selected in the first page", 7, 3, 0, 0, 3},
      {"selected beyond the first page: on the last row", 7, 6, 0, 2, 4},
      {"a two-item radio list opens on the other item", 2, 0, LK_MENU_NO_FILL | LK_MENU_RADIO, 0, 1},
      {"a two-item radio list, second selected", 2, 1, LK_MENU_NO_FILL | LK_MENU_RADIO, 0, 0},
      {"a selected item past the list counts as the first", 3, 9, 0, 0, 0},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      AppList app(c.count, c.selected);
      const auto chain = DynamicLevel(c.flags, (c.flags & LK_MENU_RADIO) ? MCC_ENAVIGSD : MCC_NAVIGSD);
      Start(chain, app);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIGSD_S);
      EXPECT_EQ(gp_CurMenuList, &app.list);
      EXPECT_EQ(MaxItemMenu, c.count);
      EXPECT_EQ(First(), c.first);
      EXPECT_EQ(Row(), c.row);
      Drain();
    });
  }
}

TEST(LookMenuDynamic, ItemTextsComeFromTheListAndRadioMarksFromItsMarks) {
  look_rig::Run([] {
    AppList app(3, 0);
    const auto chain = DynamicLevel(0, MCC_NAVIGSD);  // kept while the look runs it
    Start(chain, app);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::string(MenuString[i]), app.names[i]) << i;
  });
  look_rig::Run([] {
    AppList app(3, 1, {0, 1, 0});
    const auto chain = DynamicLevel(LK_MENU_NO_FILL | LK_MENU_RADIO, MCC_ENAVIGSD);  // kept while the look runs it
    Start(chain, app);
    EXPECT_EQ(std::string(MenuString[0]), "  Entry 1");
    EXPECT_EQ(std::string(MenuString[1]), "* Entry 2");
    EXPECT_EQ(std::string(MenuString[2]), "  Entry 3");
  });
}

TEST(LookMenuDynamic, ANameIsCutToWhatTheRowsSlideThrough) {
  look_rig::Run([] {
    AppList app(2, 0);
    app.names[0] = std::string(200, 'W');  // far wider than 384 pixels, longer than an item text
    app.items[0].v_ItemName = app.names[0].data();
    const auto chain = DynamicLevel(0, MCC_NAVIGSD);  // kept while the look runs it
    Start(chain, app);
    const std::string cut = MenuString[0];
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut, std::string(cut.size(), 'W'));
    EXPECT_LT(cut.size(), LK_MENU_TEXT_SIZE);
    int width = 0;
    for (char c : cut) width += GetImageLength(static_cast<u8>(c), 7);
    EXPECT_LE(width, 384);
    EXPECT_GT(width + GetImageLength('W', 7), 384);  // one more letter would not fit
    EXPECT_EQ(std::string(MenuString[1]), "Entry 2");
    Drain();
  });
}

TEST(LookMenuDynamic, AChoiceStacksTheIndicatorAndTheReturnRebuildsTheLevelOnItsHighlight) {
  look_rig::Run([] {
    AppList app(7, 0);
    const auto chain = DynamicLevel(0, MCC_NAVIGSD);
    Start(chain, app);
    Key(KBD_KEY_DOWN);
    Key(KBD_KEY_DOWN);
    EXPECT_EQ(gs_look.s_me.p_mcc, &chain[2]);  // the script stays on the one item instruction
    Key(KBD_KEY_OK);
    EXPECT_EQ(gv_SelectedMenu, 2);
    EXPECT_TRUE(Marked(5));
    const t_MenuStack& st = gs_look.s_me.s_MenuStack;
    EXPECT_EQ(st.v_Index, 0);  // kLeaf's MCC_RETMENU popped it again
    EXPECT_EQ(st.a_Mcc[0], &chain[0]);
    EXPECT_EQ(st.a_State[0], MCC_DYNMENU_INDICATOR);
    EXPECT_EQ(st.a_List[0], &app.list);
    // Back on the level: built again from the list, the highlight kept.
    EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIGSD_S);
    EXPECT_EQ(First() + Row(), 2);
    EXPECT_FALSE(Marked(2));
    Key(KBD_KEY_CLEAR);  // the instruction after the dynamic one
    EXPECT_TRUE(Marked(2));
    Drain();
  });
}

TEST(LookMenuDynamic, AnEmptyListRefusesAChoiceAndGoesBack) {
  look_rig::Run([] {
    AppList app(0, 0);
    const auto chain = DynamicLevel(0, MCC_NAVIGSD);  // kept while the look runs it
    Start(chain, app);
    EXPECT_EQ(MaxItemMenu, 0);
    Key(KBD_KEY_OK);
    EXPECT_FALSE(Marked(5));
    EXPECT_TRUE(Marked(2));
    Drain();
  });
}

// One item at a time: three items, the middle one a conditional item whose
// condition the test sets.
TEST(LookMenuOneItem, TheKeysStepThroughTheItemsAndChooseOne) {
  look_rig::Run([] {
    bool show_middle = false;
    look_rig::FakeModule(SG_SET, {}, [&show_middle](const t_mcc* m) { return m->v_attrib2 != 1 || show_middle; });
    static const t_mcc chain[] = {Op(MCC_NAVIGS, SG_SET, 0, 0, 0, nullptr, 1100),
                                  Op(MCC_CNAVIG, SG_SET, 1, 0, 0, nullptr, 1101),
                                  Op(MCC_NAVIGE, SG_SET, 2, 0, 0, kLeaf, 1102), Mark(2), Op(MCC_GETKEY)};
    look_rig::Arm(chain);
    look_rig::Post(kSomeInd);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_S);
    EXPECT_EQ(gs_look.s_me.p_mcc, &chain[0]);
    Key(KBD_KEY_DOWN);  // the conditional item is passed over
    EXPECT_EQ(gs_look.s_me.p_mcc, &chain[2]);
    Key(KBD_KEY_UP);  // and passed over backwards
    EXPECT_EQ(gs_look.s_me.p_mcc, &chain[0]);
    Key(KBD_KEY_UP);  // the first wraps to the last
    EXPECT_EQ(gs_look.s_me.p_mcc, &chain[2]);
    show_middle = true;
    Key(KBD_KEY_UP);
    EXPECT_EQ(gs_look.s_me.p_mcc, &chain[1]);
    Key(KBD_KEY_OK);  // no chain: nothing happens
    EXPECT_EQ(gv_SelectedMenu, 1);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_NAVIG_S);
    Key(KBD_KEY_DOWN);
    Key(KBD_KEY_OK);
    EXPECT_EQ(gv_SelectedMenu, 2);
    EXPECT_TRUE(Marked(5));
    Drain();
  });
}

TEST(LookMenuOneItem, TheBackKeysGoOnAfterTheFamily) {
  look_rig::Run([] {
    static const t_mcc chain[] = {Op(MCC_ENAVIGS, SG_SET, 0, 0, 0, nullptr, 1100),
                                  Op(MCC_ENAVIGE, SG_SET, 1, 0, 0, nullptr, 1101), Mark(2), Op(MCC_GETKEY)};
    look_rig::Arm(chain);
    look_rig::Post(kSomeInd);
    Key(KBD_KEY_DOWN);
    EXPECT_FALSE(Marked(2));
    Key(KBD_KEY_SOFTKEY2);
    EXPECT_TRUE(Marked(2));
    Drain();
  });
}

}  // namespace
