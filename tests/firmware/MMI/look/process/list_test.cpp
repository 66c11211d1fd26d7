// Lists held in memory: the layout of the page, the moves that wrap at both
// ends, the choice by digit, the marks of the radio, check, check-all and
// alarm-day lists, and the items' memory given back.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "hmel.h"
#include "lk1look.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "lk7draw.h"
#include "lk8list.h"
#include "lk8menu.h"
#include "key_tones.h"
#include "look_rig.h"
#include "screen_region.h"
#include "rtkconf.h"
#include "script_ops.h"

namespace {

using namespace script_ops;

// A list of n items of the type laid out in the menu area (0, 21, 128, 90), opening on `current`.
struct Fixture {
  List_t list{};
  std::vector<std::string> texts;
  Fixture(u8 type, u8 n, u16 current = LK_LIST_NO_POSITION, u16 first = 0) {
    // The remembered position reaches the list through these two globals, so both are written
    // before the list is created and laid out. With LK_LIST_NO_POSITION a numbered list opens on
    // item 0.
    CurrentList = current;
    CurrentFirstDspList = first;
    CreateList(&list, type, n, 0);
    for (u8 i = 0; i < n; ++i) {
      texts.push_back("Item " + std::to_string(i + 1));
      // The vector may move its strings as it grows, which would leave earlier pointers dangling.
      // The fixture relies on AddList taking its own copy, which the last argument 0 of CreateList
      // selects.
      AddList(&list, i, LK_LIST_ADD_TEXT, texts.back().c_str(), 0);
    }
    // SetListComponent derives the index, text, value and scroll bar areas from TotalPos, so the
    // area must be filled in before the call.
    list.TotalPos = lk8_Pos(0, 21, 128, 90);
    SetListComponent(&list);
  }
  // Runs inside the rig's Run when the fixture leaves scope, so the list's blocks go back while
  // the kernel is still there. The globals return to no position so that a later list does not
  // inherit this one's.
  ~Fixture() {
    List_ListDestroy(&list);
    CurrentList = LK_LIST_NO_POSITION;
    CurrentFirstDspList = 0;
  }
  // One character per item in list order, '1' for any non-zero state: item 2 alone marked in a
  // list of four gives "0010".
  std::string States() const {
    std::string s;
    for (u16 i = 0; i < list.NumberOfList; ++i) s += list.pList[i].state ? '1' : '0';
    return s;
  }
};

TEST(LookList, TheLayoutLeavesTheIndexColumnAndTheScrollBar) {
  look_rig::Run([] {
    Fixture f(KCP_LISTINDEX_NUMBER, 3);
    const List_t& l = f.list;
    EXPECT_EQ(l.IndexPos.x, 0);
    EXPECT_EQ(l.IndexPos.w, 18);
    EXPECT_EQ(l.ListPos.x, 18);
    EXPECT_EQ(l.ListPos.y, 21);
    // The index column takes 18 pixels and the scroll bar 4, which leaves 106 for the text. The
    // text then ends at 18 + 106 = 124, exactly where the scroll bar begins.
    EXPECT_EQ(l.ListPos.w, 128 - 22);
    EXPECT_EQ(l.ListPos.h, 90);
    EXPECT_EQ(l.ScrollbarPos.x, 124);
    EXPECT_EQ(l.ScrollbarPos.w, 4);
    EXPECT_EQ(l.ValuePos.w, 128 - 22 - 20);
    EXPECT_EQ(l.CurList, 0);
    EXPECT_EQ(l.Scrollbar.Total, 3);
    // A boxed list keeps two pixels inside its frame.
    Fixture boxed(KCP_LISTINDEX_NONE, 2);
    boxed.list.FrameStyle = KCP_FRAMESTYLE_BOX;
    // The frame style takes effect in the layout, so the areas are computed again after it
    // changes. Two pixels on each side give y 21 + 2 = 23, height 90 - 4 = 86 and width 128 - 4 -
    // 22 = 102.
    SetListComponent(&boxed.list);
    EXPECT_EQ(boxed.list.IndexPos.x, 2);
    EXPECT_EQ(boxed.list.ListPos.y, 23);
    EXPECT_EQ(boxed.list.ListPos.w, 128 - 26);
    EXPECT_EQ(boxed.list.ListPos.h, 86);
  });
}

struct MoveCase {
  const char* name;
  u8 count;
  // Event 5 moves down and event 4 moves up; they are applied in order to a list that opens on
  // item 0.
  std::vector<u16> events;
  int cur, first;
};

TEST(LookList, MovesWrapAtBothEndsAndThePageFollows) {
  // Five rows fit the page, so of seven items the last page starts at 2. Five downs reach item 5,
  // one past page 0 to 4, and the page shifts just enough: 5 - 4 = 1. Five ups wrap to 6 and go
  // back to 2, still the top row of page 2 to 6, so the page stays. Three items fit whole and the
  // page start stays 0.
  const MoveCase cases[] = {
      {"down within the page", 7, {5, 5, 5, 5}, 4, 0},
      {"down past the page's last row", 7, {5, 5, 5, 5, 5}, 5, 1},
      {"down to the last item", 7, std::vector<u16>(6, 5), 6, 2},
      {"down from the last item", 7, std::vector<u16>(7, 5), 0, 0},
      {"up from the first item", 7, {4}, 6, 2},
      {"up above the page", 7, {4, 4, 4, 4, 4}, 2, 2},
      {"three items wrap", 3, {4}, 2, 0},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Fixture f(KCP_LISTINDEX_NUMBER, c.count);
      // ListMove returns the event it handled and 0 for one it does not, which lets a caller tell
      // a move from other input.
      for (u16 e : c.events) EXPECT_EQ(ListMove(&f.list, e, 0), e);
      EXPECT_EQ(f.list.CurList, c.cur);
      EXPECT_EQ(f.list.FirstDspList, c.first);
      EXPECT_EQ(f.list.Scrollbar.Cur, c.cur);
      EXPECT_EQ(ListMove(&f.list, LK_LIST_EVENT_DIGIT, 0), 0);  // not a move
    });
  }
}

struct DigitCase {
  u8 type, count, digit;
  int chosen;  // -1: refused
  int first;
};

TEST(LookList, DigitsChooseInNumberedListsOnly) {
  // The digit is the item's number counted from 1 and may exceed 9: 10 chooses item 9, and the
  // page moves so that it is the bottom row, 9 - 4 = 5. Zero and numbers above the count are
  // refused. A T9 menu accepts digits too, a check list does not.
  const DigitCase cases[] = {
      {KCP_LISTINDEX_NUMBER, 12, 3, 2, 0},   {KCP_LISTINDEX_NUMBER, 12, 10, 9, 5},
      {KCP_LISTINDEX_NUMBER, 12, 12, 11, 7}, {KCP_LISTINDEX_NUMBER, 12, 13, -1, 0},
      {KCP_LISTINDEX_NUMBER, 3, 4, -1, 0},   {KCP_LISTINDEX_T9MENU, 4, 4, 3, 0},
      {KCP_LISTINDEX_CHECK, 4, 2, -1, 0},    {KCP_LISTINDEX_NUMBER, 3, 0, -1, 0},
  };
  for (const DigitCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.digit));
    look_rig::Run([&c] {
      Fixture f(c.type, c.count);
      EXPECT_EQ(ListSelect(&f.list, LK_LIST_EVENT_DIGIT, c.digit), c.chosen >= 0 ? 1 : 0);
      // A refused digit must leave the position untouched, so the list is still on item 0 with its
      // first page.
      EXPECT_EQ(f.list.CurList, c.chosen >= 0 ? c.chosen : 0);
      EXPECT_EQ(f.list.FirstDspList, c.first);
    });
  }
}

struct ToggleCase {
  const char* name;
  u8 type, count;
  std::vector<u8> chosen;  // items chosen in turn
  std::string states;
};

TEST(LookList, ChoicesToggleTheMarksOfCheckLists) {
  // In a check-all list item 0 mirrors the others: {0, 2} sets 1111, then clearing item 2 also
  // clears item 0, giving 0101. In an alarm-day list item 0 is every day, item 1 is once and items
  // 2 to 8 are the days. Once excludes the days and every day, so {3, 4, 1} ends with item 1
  // alone, and setting all seven days sets item 0 but not item 1.
  const ToggleCase cases[] = {
      {"check: an item toggles", KCP_LISTINDEX_CHECK, 4, {2}, "0010"},
      {"check: twice is off again", KCP_LISTINDEX_CHECK, 4, {2, 2}, "0000"},
      {"check-all: item 0 checks all", KCP_LISTINDEX_CHECK_ALL, 4, {0}, "1111"},
      {"check-all: item 0 again clears all", KCP_LISTINDEX_CHECK_ALL, 4, {0, 0}, "0000"},
      {"check-all: the last other item sets item 0", KCP_LISTINDEX_CHECK_ALL, 4, {1, 2, 3}, "1111"},
      {"check-all: one cleared clears item 0", KCP_LISTINDEX_CHECK_ALL, 4, {0, 2}, "0101"},
      {"pre-read check: as check-all", KCP_LISTINDEX_PRE_READ_CHECK, 3, {1, 2}, "111"},
      {"alarm days: every day", KCP_LISTINDEX_ALARMDAY, 9, {0}, "101111111"},
      {"alarm days: every day again clears", KCP_LISTINDEX_ALARMDAY, 9, {0, 0}, "000000000"},
      {"alarm days: once clears the days", KCP_LISTINDEX_ALARMDAY, 9, {3, 4, 1}, "010000000"},
      {"alarm days: a day clears once", KCP_LISTINDEX_ALARMDAY, 9, {1, 5}, "000001000"},
      {"alarm days: all days set every day", KCP_LISTINDEX_ALARMDAY, 9, {2, 3, 4, 5, 6, 7, 8}, "101111111"},
      {"radio: a choice changes no mark", KCP_LISTINDEX_RADIO, 3, {1}, "000"},
  };
  for (const ToggleCase& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Fixture f(c.type, c.count);
      for (u8 i : c.chosen) {
        // The select event acts on the current item, so the test places the cursor directly
        // instead of moving to it. The return value is 1 even for a radio list, whose marks do not
        // change here.
        f.list.CurList = i;
        EXPECT_EQ(ListSelect(&f.list, LK_LIST_EVENT_SELECT_A, 0), 1);
      }
      EXPECT_EQ(f.States(), c.states);
    });
  }
}

TEST(LookList, RadioListsMarkTheirItemAndATwoItemListOpensOnTheOther) {
  struct Case {
    u8 type, count;
    u16 current;
    int cur;
    std::string states;
  };
  // The mark shows the remembered item, while the cursor may open elsewhere. With two items, the
  // radio and set-tone lists open on the unmarked one, so a single select switches the setting:
  // remembered 0 gives mark "10" and cursor 1. Ringtone and AM/PM lists of two items, and the
  // radio list of three, open on the marked item.
  const Case cases[] = {{KCP_LISTINDEX_RADIO, 3, 2, 2, "001"},
                        {KCP_LISTINDEX_RADIO, 2, 0, 1, "10"},
                        {KCP_LISTINDEX_SET_TONE, 2, 1, 0, "01"},
                        {KCP_LISTINDEX_RINGTONE, 2, 0, 0, "10"},
                        {KCP_LISTINDEX_AMPM_RADIO, 2, 1, 1, "01"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.count));
    look_rig::Run([&c] {
      Fixture f(c.type, c.count, c.current);
      EXPECT_EQ(f.list.CurList, c.cur);
      EXPECT_EQ(f.States(), c.states);
    });
  }
}

TEST(LookList, ThePageOfARememberedPositionShowsIt) {
  look_rig::Run([] {
    // The page from 3 covers items 3 to 7.
    Fixture kept(KCP_LISTINDEX_NUMBER, 10, 6, 3);  // item 6 on the page from 3: kept
    EXPECT_EQ(kept.list.CurList, 6);
    EXPECT_EQ(kept.list.FirstDspList, 3);
    Fixture moved(KCP_LISTINDEX_NUMBER, 10, 9, 0);  // item 9 is not on the page from 0
    // The page moves until item 9 is its bottom row: 9 - 4 = 5.
    EXPECT_EQ(moved.list.FirstDspList, 5);
    Fixture beyond(KCP_LISTINDEX_NUMBER, 4, 7, 2);  // past the list: the first item
    EXPECT_EQ(beyond.list.CurList, 0);
    // An item past the end discards the remembered page start as well; keeping 2 would open the
    // list with its current item off the page.
    EXPECT_EQ(beyond.list.FirstDspList, 0);
  });
}

TEST(LookList, TheItemsAndTheirCopiesAreGivenBack) {
  look_rig::Run([] {
    const int before = look_rig::HeldBlocks();
    {
      // The inner scope makes the destructor run before the blocks are counted again.
      Fixture f(KCP_LISTINDEX_NUMBER, 3);
      AddList(&f.list, 1, LK_LIST_ADD_VALUE, "On", 0);
      AddList(&f.list, 1, LK_LIST_ADD_VALUE, "Off", 0);  // the old value is released
      AddList(&f.list, 0, LK_LIST_ADD_TEXT, "Renamed", 0);
      AddList(&f.list, 2, LK_LIST_ADD_ICON, nullptr, 42);
      // Index 3 is one past the last of three items; writing there would run over the end of the
      // item array.
      AddList(&f.list, 3, LK_LIST_ADD_TEXT, "beyond the list", 0);  // ignored
      EXPECT_STREQ(f.list.pList[1].pValue, "Off");
      EXPECT_STREQ(f.list.pList[0].pText, "Renamed");
      EXPECT_NE(f.list.pList[1].pText, f.texts[1].c_str());  // a copy of its own
      EXPECT_EQ(f.list.pList[2].ExtItem, 42);
      // Shows that the count does see the list's blocks; without this the equality after the scope
      // would prove nothing.
      EXPECT_GT(look_rig::HeldBlocks(), before);
    }
    EXPECT_EQ(look_rig::HeldBlocks(), before);
    // With NoRelease the caller's texts are kept and not released.
    List_t l{};
    static const char kText[] = "Caller's text";
    CreateList(&l, KCP_LISTINDEX_NONE, 1, 1);
    AddList(&l, 0, LK_LIST_ADD_TEXT, kText, 0);
    // This compares addresses, not characters: the item must point at the caller's own array. That
    // array is static and not from the pool, so releasing it would be an error.
    EXPECT_EQ(l.pList[0].pText, kText);
    List_ListDestroy(&l);
    EXPECT_EQ(l.pList, nullptr);
    // The item array itself is still given back; NoRelease spares the texts alone.
    EXPECT_EQ(look_rig::HeldBlocks(), before);
    // No items: nothing taken.
    List_t none{};
    CreateList(&none, KCP_LISTINDEX_NONE, 0, 0);
    EXPECT_EQ(none.pList, nullptr);
  });
}

// Reads the first screen memory, stored row by row. There is no bounds check, so x must stay below
// LCD_WIDTH and y within the screen.
u16 Pixel(int x, int y) { return vScreenMem[0][y * LCD_WIDTH + x]; }

struct DrawCase {
  const char* name;
  u8 type;
  // A value of 3 or more, such as 9, marks no item of the three-item list.
  u8 marked;                      // the item whose mark is set
  std::vector<const char*> icon;  // each row's index icon (its drawn picture), at (x, 22 + 18 r)
  int x;
};

TEST(LookList, RowsShowTheIndexIconOfTheirType) {
  const char *on = "listindex_check_on_16", *off = "listindex_check_off_16", *radio_on = "listindex_radio_on_16",
             *radio_off = "listindex_radio_off_16", *none = "listindex_none_16";
  const DrawCase cases[] = {
      {"numbers", KCP_LISTINDEX_NUMBER, 9, {"listindex_number_01", "listindex_number_02", "listindex_number_03"}, 1},
      {"checks", KCP_LISTINDEX_CHECK, 1, {off, on, off}, 0},
      {"alarm days", KCP_LISTINDEX_ALARMDAY, 2, {off, off, on}, 0},
      {"radio", KCP_LISTINDEX_RADIO, 1, {radio_off, radio_on, radio_off}, 0},
      {"plain", KCP_LISTINDEX_NONE, 9, {none, none, none}, 0},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      GetMenuColor();
      LcdPattern = 1;
      Fixture f(c.type, 3);
      // The mark is written straight into the item, so the drawing is tested apart from the rules
      // by which ListSelect toggles marks.
      if (c.marked < 3) f.list.pList[c.marked].state = 1;
      DisplayList(&f.list);
      for (int r = 0; r < 3; ++r) {
        // Rows are 90 / 5 = 18 pixels high and the icon sits one pixel below the row's top: 22, 40
        // and 58 for rows starting at 21, 39 and 57.
        EXPECT_TRUE(look_rig::ShowsArt(c.icon[r], c.x, 22 + 18 * r)) << r;
      }
      EXPECT_EQ(f.list.stObj, 0);
      EXPECT_EQ(f.list.nbDspList, 3);
      look_rig::TakeSent();
    });
  }
}

TEST(LookList, TheListDrawsItsRowsHighlightAndScrollBarAndRefreshesTheScreen) {
  look_rig::Run([] {
    GetMenuColor();
    LcdPattern = 1;
    const u16 normal = 0xF79F;  // ListNormalColor 0xFFFF on the light skin
    Fixture f(KCP_LISTINDEX_NUMBER, 7);
    ListMove(&f.list, LK_LIST_EVENT_DOWN, 0);  // item 1 current
    // Discards what was sent so far, so that the messages examined at the end come from
    // DisplayList.
    look_rig::TakeSent();
    DisplayList(&f.list);
    // Lines 18 pixels apart under the rows from y 21; the current row highlighted.
    for (int k = 1; k <= 5; ++k)
      EXPECT_EQ(Pixel(60, 21 + 18 * k - 1), k == 2 ? ListActiveBottomColor : ListOneLineColor) << k;
    EXPECT_EQ(Pixel(60, 21), normal);
    // Item 1 is the second row, from y 39 to 56. Its last line, y 56, has the bottom colour
    // checked above, so the highlight is sampled at 39 and 55.
    EXPECT_EQ(Pixel(100, 39), ListActiveColor);
    EXPECT_EQ(Pixel(100, 55), ListActiveColor);
    // Five of seven shown: thumb 5 x 90 / 7 = 64 rows from the top of the track.
    EXPECT_EQ(f.list.nbDspList, 5);
    EXPECT_EQ(Pixel(126, 21), ScrollBarMainColor);
    EXPECT_EQ(Pixel(126, 21 + 63), ScrollBarMainColor);
    EXPECT_NE(Pixel(126, 21 + 64), ScrollBarMainColor);
    const auto sent = look_rig::TakeSent();
    ASSERT_FALSE(sent.empty());
    // A body too short to hold the field yields 0 and fails the comparison instead of being read
    // past its end.
    EXPECT_EQ(sent.back().body.size() >= 8 ? sent.back().body[4] : 0, 128);  // the whole screen's width
  });
}

TEST(LookList, TheCurrentItemsValueShowsInABubbleUnderItsRowOrAboveTheLast) {
  look_rig::Run([] {
    GetMenuColor();
    LcdPattern = 1;
    Fixture f(KCP_LISTINDEX_NUMBER, 5);
    AddList(&f.list, 0, LK_LIST_ADD_VALUE, "On", 0);
    AddList(&f.list, 4, LK_LIST_ADD_VALUE, "Off", 0);
    DisplayList(&f.list);
    EXPECT_STREQ(v_DefaultDispText, "On");
    EXPECT_EQ(Dfy_Choice, 22 + 19);  // under the first row
    for (int k = 0; k < 4; ++k) ListMove(&f.list, LK_LIST_EVENT_DOWN, 0);
    DisplayList(&f.list);
    EXPECT_STREQ(v_DefaultDispText, "Off");
    // Below the last row the bubble would start at 94 + 19 = 113, past the list area's end at 21 +
    // 90 = 111. Above it, it starts at 94 - 18 = 76.
    EXPECT_EQ(Dfy_Choice, 22 + 4 * 18 - 18);  // the last row's bubble goes above it
    look_rig::TakeSent();
  });
}

// MCC_LIST: the one-line list of an application's list in the edit buffer's pointer slot.
struct OneLine {
  std::vector<std::string> names{"Red", "Green", "Blue"};
  std::vector<t_LookListItem> items;
  t_LookList list{};
  OneLine() {
    // Each item points into a string held by names, so names must not change afterwards and a
    // OneLine must not be copied: the copy's items would still point into the original.
    for (auto& n : names) items.push_back({0, n.data()});
    // The array's address is taken once items is complete, as growth could move it. The count 3
    // must match names.
    list = {3, 0, items.data()};
  }
};

void StartOneLine(OneLine& o, const t_mcc* chain) {
  GetMenuColor();
  look_rig::Arm(chain);
  // The list's address must be in the slot before the message is posted, since that message sets
  // the chain going and MCC_LIST finds its list there. The list is used in place, so the caller
  // keeps it alive while the chain runs.
  lk3_9WritePointer(&o.list);
  look_rig::Post(kSomeInd);
  look_rig::TakeSent();
}

std::vector<int> Tones() { return KeyTonesAmongRefreshes(); }

TEST(LookList, TheOneLineListStepsWithWrapAndHandsTheChoiceToTheScript) {
  look_rig::Run([] {
    OneLine o;
    // Mark(3) records that the chain went past the list, and the final MCC_GETKEY holds it there
    // so that the results can be examined.
    static const t_mcc chain[] = {Op(MCC_LIST), Mark(3), Op(MCC_GETKEY)};
    StartOneLine(o, chain);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_LIST_S);
    look_rig::PostKey(KBD_KEY_UP);  // from the first item to the last
    EXPECT_EQ(o.list.v_SelectedItem, 2);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_LIST_S);
    look_rig::PostKey(KBD_KEY_DOWN);  // from the last to the first
    EXPECT_EQ(o.list.v_SelectedItem, 0);
    look_rig::PostKey(KBD_KEY_DOWN);
    // Reading the tones also consumes them: three steps give three tones here, and the refused
    // digit below gives just its own.
    EXPECT_EQ(Tones(), (std::vector<int>{62, 62, 62}));
    look_rig::PostKey(KBD_KEY_DIGIT, 0, 5);  // not in the wait's keys
    EXPECT_EQ(Tones(), (std::vector<int>{86}));
    EXPECT_FALSE(Marked(3));
    look_rig::PostKey(KBD_KEY_SEND);
    EXPECT_TRUE(Marked(3));
    // Up, down, down runs 0, 2, 0, 1, so the script receives index 1.
    EXPECT_EQ(lk3_6ReadVariable(), 1);
    // Without the 1 in MCC_LIST's first argument, no menu level is stacked.
    EXPECT_EQ(gs_look.s_me.s_MenuStack.v_Index, 0);
    look_rig::TakeSent();
  });
}

TEST(LookList, TheOneLineListWithA1StacksItsLevelAndShowsTheMarkedItem) {
  look_rig::Run([] {
    OneLine o;
    o.items[2].v_Marked = 1;
    o.list.v_SelectedItem = 7;  // past the list: the first item
    static const t_mcc chain[] = {Op(MCC_LIST, 1), Mark(3), Op(MCC_GETKEY)};
    StartOneLine(o, chain);
    EXPECT_EQ(o.list.v_SelectedItem, 0);
    look_rig::PostKey(KBD_KEY_UP);
    EXPECT_EQ(o.list.v_SelectedItem, 2);
    // "*Blue" on the line from y 16 (label row 2): ink where nothing else is drawn.
    int ink = 0;
    // The background is taken from the same column at y 40, so a backdrop that varies across the
    // screen does not count as ink.
    for (int y = 16; y < 32; ++y)
      for (int x = 0; x < 128; ++x) ink += vScreenMem[0][y * LCD_WIDTH + x] != vScreenMem[0][40 * LCD_WIDTH + x];
    EXPECT_GT(ink, 0);
    look_rig::PostKey(KBD_KEY_SOFTKEY1);
    EXPECT_TRUE(Marked(3));
    const t_MenuStack& st = gs_look.s_me.s_MenuStack;
    EXPECT_EQ(st.v_Index, 1);
    // The stacked level holds the instruction's address, its state and the list, not copies of
    // them, so chain and list must outlive the level.
    EXPECT_EQ(st.a_Mcc[0], &chain[0]);
    EXPECT_EQ(st.a_State[0], MCC_LIST_S);
    EXPECT_EQ(st.a_List[0], &o.list);
    EXPECT_EQ(lk3_6ReadVariable(), 2);
    look_rig::TakeSent();
  });
}

}  // namespace
