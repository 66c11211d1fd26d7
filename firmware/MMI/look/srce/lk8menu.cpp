// The menu state and the moves of the selection: the main menu is a 3 x 3
// grid walked by columns (down order 0, 3, 6, 1, 4, 7, 2, 5, 8), a list shows
// five rows of its items and scrolls by one item, wrapping at both ends. A
// move steps on while the reached item cannot be highlighted.
#include <cstring>

#include "basictypes.h"
#include "lk1appvar.h"
#include "dsc0low.h"
#include "din3def.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk1text.h"
#include "lk7draw.h"
#include "lk8list.h"
#include "lk8llist.h"
#include "lk8menu.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1chain.h"
#include "spvpapi.h"

u8 CurrentMenu = LK_NO_MENU, PreviousMenu = LK_NO_MENU, MaxItemMenu;
u8 MenuStartId[LK_MENU_SETS][LK_MENU_LEVELS];
u8 MenuId[LK_MENU_SETS][LK_MENU_LEVELS];
u8 ScrollDspIndex[LK_MENU_SETS][LK_MENU_LEVELS];
u8 MenuAttrib1[LK_MENU_SETS][LK_MENU_LEVELS];
u16 MenuAttrib2[LK_MENU_SETS][LK_MENU_LEVELS], MenuAttrib3[LK_MENU_SETS][LK_MENU_LEVELS],
    MenuAttrib4[LK_MENU_SETS][LK_MENU_LEVELS], MenuAttrib5[LK_MENU_SETS][LK_MENU_LEVELS],
    NumberCtrl[LK_MENU_SETS][LK_MENU_LEVELS];
char MenuString[LK_MENU_ITEMS][LK_MENU_TEXT_SIZE];
char TitleText[LK_MENU_SETS][LK_MENU_LEVELS][LK_MENU_TEXT_SIZE];
t_LookList* gp_CurMenuList;
u8 OnPosition, gv_SelectedMenu, gv_SetSelectedItem, DirectMenuActiveId;
u8 gv_StSelectedItem, gv_StDefaultMainMenu_offset, gv_StDefaultMainMenu_base;
u8 gv_CheckKeypadLock;
u8 MenuDisth_CallLog;
u8 gv_ActiveMenu_WaitingEvent_ArrivalFlag, gv_ReturnedDynMenuFlag, PushMessageList;
u8 ga_MenuIndexImage[LK_MENU_ITEMS];
char SubMenu[LK_MENU_SETS][LK_PB_TABS][LK_PB_ENTRIES][LK_MENU_TEXT_SIZE];
u8 MainSubMenuId[LK_MENU_SETS][LK_PB_TAB_SLOTS];
u8 MainSubScrollDspIndex[LK_MENU_SETS][LK_PB_TAB_SLOTS];
u8 MaxItemMainSub[LK_MENU_SETS][LK_PB_TAB_SLOTS];

namespace {
constexpr u16 LK_MENU_NAME_PIXELS = 384;
u8 Level() { return CurrentMenu < LK_MENU_LEVELS ? CurrentMenu : 0; }
u8& First() { return MenuId[lk_MenuSet()][Level()]; }
u8& Row() { return ScrollDspIndex[lk_MenuSet()][Level()]; }

// Copies at most vp_Max bytes of a text into a slot of vp_Size bytes, terminated.
void CopyCut(char* pp_Dst, u16 vp_Size, const char* pp_Src, u16 vp_Max) {
  if (pp_Src == nullptr) pp_Src = "";
  const std::size_t max = vp_Max < vp_Size ? vp_Max : vp_Size - 1;
  const std::size_t n = strnlen(pp_Src, max);
  std::memcpy(pp_Dst, pp_Src, n);
  pp_Dst[n] = '\0';
}

// As CopyCut, the cut moved back before a UTF-8 character that does not fit whole.
void CopyCutChars(char* pp_Dst, u16 vp_Size, const char* pp_Src, u16 vp_Max) {
  if (pp_Src == nullptr) pp_Src = "";
  const u16 n = lk8_CharCut(pp_Src, vp_Max < vp_Size ? vp_Max : static_cast<u16>(vp_Size - 1u));
  std::memcpy(pp_Dst, pp_Src, n);
  pp_Dst[n] = '\0';
}

// Repeats a one-item move while the reached item is hidden, at most once round the list.
template <typename Step>
void MoveWhileHidden(Step step) {
  const u8 count = MaxItemMenu;
  if (count == 0) return;
  for (u8 n = 0; n < count; ++n) {
    step(count);
    if (lk_MenuItemShown(static_cast<u8>((First() + Row()) % count))) return;
  }
}

// One step up in a page of `rows` rows: the row moves up, then the page; from
// the top to the last item. A list that fits its page keeps its first item.
void PageUp(u8& first, u8& row, u8 count, u8 rows) {
  if (count <= rows) {
    first = 0;
    row = row == 0 ? static_cast<u8>(count - 1) : static_cast<u8>(row - 1);
  } else if (row > 0) {
    --row;
  } else if (first > 0) {
    --first;
  } else {
    first = static_cast<u8>(count - rows);
    row = static_cast<u8>(rows - 1);
  }
}

bool MainMenuUsable(const char* pp_Name) {
  if (MaxItemMenu != 0 && CurrentMenu == 0) return true;
  LK_TRACE(51, "DevFail : %s(%d : %d)", pp_Name, MaxItemMenu, CurrentMenu);
  return false;
}
}  // namespace

u8 lk_MenuSet() { return lka_CheckInCallState() ? 1 : 0; }

u8 gv_SsDivertGrouping;

namespace {
// A main-menu item the SIM's customer service profile can hide: the path of
// highlighted items above it (main item, then levels 1 to 3, all from 1; 0
// for any), the level it is on, its number and the services of which one
// must be allowed (group, mask; up to five pairs, any one suffices).
struct CspRow {
  u8 m, s, t, f;
  u8 level, item;
  u8 n;
  u8 group[5], mask[5];
};
constexpr CspRow kCspRows[] = {
    {2, 0, 0, 0, 1, 2, 5, {2, 2, 2, 2, 2}, {8, 16, 32, 64, 128}},
    {2, 0, 0, 0, 1, 3, 1, {4}, {64}},
    {2, 0, 0, 0, 1, 4, 1, {192}, {128}},
    {2, 0, 0, 0, 1, 5, 2, {8, 8}, {1, 2}},
    {2, 2, 0, 0, 2, 1, 1, {2}, {128}},
    {2, 2, 0, 0, 2, 2, 1, {2}, {64}},
    {2, 2, 0, 0, 2, 3, 1, {2}, {32}},
    {2, 2, 0, 0, 2, 5, 1, {2}, {16}},
    {2, 5, 0, 0, 2, 2, 1, {8}, {1}},
    {2, 5, 0, 0, 2, 3, 1, {8}, {2}},
    {5, 0, 0, 0, 1, 4, 1, {192}, {64}},
    {5, 0, 0, 0, 1, 5, 1, {5}, {32}},
    {5, 1, 0, 0, 2, 1, 1, {5}, {64}},
    {5, 1, 0, 0, 2, 2, 1, {5}, {128}},
    {5, 6, 1, 0, 3, 2, 1, {5}, {2}},
    {5, 6, 1, 0, 3, 3, 1, {5}, {4}},
    {5, 6, 1, 0, 3, 4, 1, {5}, {16}},
    {5, 6, 1, 0, 3, 5, 1, {5}, {8}},
    {5, 6, 1, 3, 4, 6, 1, {192}, {16}},
    {9, 3, 0, 0, 2, 1, 1, {192}, {1}},
};
// The call-forwarding items (main item 2, its first item) unless the divert services are grouped.
constexpr u8 kDivertGroup = 1, kDivertMasks[4] = {128, 64, 32, 16};

u8 PathItem(u8 vp_Set, u8 vp_Level) {
  return static_cast<u8>(MenuId[vp_Set][vp_Level] + ScrollDspIndex[vp_Set][vp_Level] + 1);
}
}  // namespace

u16 lk8_CharCut(const char* pp_Text, u16 vp_Max) {
  if (pp_Text == nullptr) return 0;
  u16 n = static_cast<u16>(strnlen(pp_Text, vp_Max));
  // The last character kept must end inside the n bytes (nothing past them is read).
  u16 lead = n;
  while (lead > 0 && (static_cast<u8>(pp_Text[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead > 0) {
    const u8 b = static_cast<u8>(pp_Text[lead - 1]);
    const u16 size = b < 0xC0 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (lead - 1 + size > n) n = static_cast<u16>(lead - 1);
  }
  return n;
}

u8 lk2_menu_CSPcheck(u8 vp_Item) {
  const u8 type = gs_look.s_me.s_MenuStack.v_MenuType;
  if (lk_MenuSet() == 1 || (type >= 2 && type <= 5)) return 1;
  const u8 s = 0, c = CurrentMenu;
  if (c == 0 || c >= LK_MENU_LEVELS) return 1;
  const u8 m = static_cast<u8>(MenuId[s][0] + 1);
  const u8 path[3] = {c > 1 ? PathItem(s, 1) : u8{0}, c > 2 ? PathItem(s, 2) : u8{0}, c > 3 ? PathItem(s, 3) : u8{0}};
  if (m == 2 && c == 2 && path[0] == 1) {
    if (gv_SsDivertGrouping != 0 || vp_Item < 1 || vp_Item > 4) return 1;
    return pap1_1GetCspTable(kDivertGroup, kDivertMasks[vp_Item - 1]) ? 1 : 0;
  }
  for (const CspRow& r : kCspRows) {
    if (r.m != m || r.level != c || r.item != vp_Item) continue;
    if ((r.s != 0 && r.s != path[0]) || (r.t != 0 && r.t != path[1]) || (r.f != 0 && r.f != path[2])) continue;
    for (u8 k = 0; k < r.n; ++k)
      if (pap1_1GetCspTable(r.group[k], r.mask[k])) return 1;
    return 0;
  }
  return 1;
}

bool lk_MenuItemShown(u8 vp_Item) {
  if (vp_Item >= LK_MENU_ITEMS) return false;
  // An application's list shows every item, named or not.
  // A static icon list's text starts with the icon and a space: the label follows.
  const bool icons = CurrentMenu < LK_MENU_LEVELS && (MenuAttrib4[lk_MenuSet()][CurrentMenu] & LK_MENU_ICONS) != 0;
  const char* label = icons && MenuString[vp_Item][0] != '\0' ? MenuString[vp_Item] + 2 : MenuString[vp_Item];
  const bool named = gp_CurMenuList != nullptr || label[0] != '\0';
  return named && lk2_menu_CSPcheck(static_cast<u8>(vp_Item + 1)) != 0;
}

void lk8_InitMenus() {
  CurrentMenu = PreviousMenu = LK_NO_MENU;
  MaxItemMenu = 0;
  std::memset(MenuStartId, LK_LEVEL_FRESH, sizeof MenuStartId);
  std::memset(MenuId, 0, sizeof MenuId);
  std::memset(ScrollDspIndex, 0, sizeof ScrollDspIndex);
  std::memset(MenuString, 0, sizeof MenuString);
  std::memset(TitleText, 0, sizeof TitleText);
  std::memset(MainSubMenuId, 0, sizeof MainSubMenuId);
  std::memset(MainSubScrollDspIndex, 0, sizeof MainSubScrollDspIndex);
  std::memset(MaxItemMainSub, 0, sizeof MaxItemMainSub);
  gv_StSelectedItem = gv_StDefaultMainMenu_offset = gv_StDefaultMainMenu_base = 0;
  gp_CurMenuList = nullptr;
  DspList = List_t{};  // no screen's list yet (its items came from pools of an earlier start)
  DspLongList = LongList_t{};
  OnPosition = gv_SelectedMenu = gv_SetSelectedItem = DirectMenuActiveId = gv_CheckKeypadLock = 0;
  MenuDisth_CallLog = 0;
  // Nothing slides yet (an earlier start's slide marks would step a strip that is not there).
  gv_CurrentTextSliding = gv_TextSlidingStopandStart = gv_CurrentBubbleSliding = 0;
}

namespace {
// The label of item i of a level: the messages' transfer item reads by the transfer's mode
// (with a choice, without one, else its own label).
u16 ItemLabel(u8 vp_App, u16 vp_First, u8 vp_Item) {
  const u16 label = static_cast<u16>(vp_First + vp_Item);
  const bool transfer = vp_App == SG_SMS && ((vp_First == LK_LABEL_SMS_MENU_A && vp_Item == LK_SMS_TRANSFER_ITEM) ||
                                             (vp_First == LK_LABEL_SMS_MENU_B && vp_Item + 1 == MaxItemMenu));
  if (!transfer) return label;
  if (gv_SmsTransferWithChoice == 1) return LK_LABEL_TRANSFER_CHOICE;
  if (gv_SmsTransferWithChoice == 0) return LK_LABEL_TRANSFER_NO_CHOICE;
  return label;
}
}  // namespace

void MenuSetting(u8 v_attrib1, u16 v_attrib2, u16 v_attrib3, u16 v_attrib4, u16 v_attrib5, u8 p_EntryType) {
  const u8 s = lk_MenuSet();
  PreviousMenu = CurrentMenu;
  MaxItemMenu = static_cast<u8>(v_attrib3 < LK_MENU_ITEMS ? v_attrib3 : LK_MENU_ITEMS);
  CurrentMenu = static_cast<u8>(v_attrib4 & LK_MENU_LEVEL_MASK);
  if (CurrentMenu >= LK_MENU_LEVELS) CurrentMenu = LK_MENU_LEVELS - 1;
  (void)v_attrib1;
  if ((v_attrib4 & (LK_MENU_NO_FILL | LK_MENU_NO_FILL2)) == 0 && gp_CurMenuList != nullptr) {
    // An application's list: its names, each cut to what 384 pixels show.
    if (p_EntryType == 5 && gp_CurMenuList->v_ListItems != nullptr) {
      for (u8 i = 0; i < MaxItemMenu; ++i) {
        char* t = MenuString[i];
        CopyCut(t, LK_MENU_TEXT_SIZE, gp_CurMenuList->v_ListItems[i].v_ItemName, LK_MENU_TEXT_SIZE - 1);
        u16 n = static_cast<u16>(std::strlen(t));
        while (n > 0 && CountImagLength(reinterpret_cast<const u8*>(t), n, 7) > LK_MENU_NAME_PIXELS) t[--n] = '\0';
      }
    }
  } else if ((v_attrib4 & (LK_MENU_NO_FILL | LK_MENU_NO_FILL2)) == 0) {
    // The call costs' level drops its last item when the call-cost entry is not offered.
    if (v_attrib1 == SG_AOC && v_attrib2 == LK_LABEL_CALL_COSTS && MaxItemMenu > 0 && !lka_get_aoc_number_of_menu())
      --MaxItemMenu;
    for (u8 i = 0; i < MaxItemMenu; ++i) {
      CopyCut(MenuString[i], LK_MENU_TEXT_SIZE,
              reinterpret_cast<const char*>(lk_get_text(ItemLabel(v_attrib1, v_attrib2, i))), LK_MENU_TEXT_SIZE - 1);
    }
    // The toolkit's two-item level names its second item by the toolkit's prompt when there is one.
    if (v_attrib1 == SG_ORG && v_attrib2 == LK_LABEL_ST_ITEMS && MaxItemMenu == 2) {
      const char* prompt = ga_StPromptLabel[0] != '\0'
                               ? ga_StPromptLabel
                               : reinterpret_cast<const char*>(lk_get_text(LK_LABEL_ST_PROMPT_ITEM));
      CopyCutChars(MenuString[1], LK_MENU_TEXT_SIZE, prompt, LK_ST_PROMPT_ITEM_MAX);
    }
  }
  if ((v_attrib4 & LK_MENU_ICONS) != 0 && MenuStartId[s][CurrentMenu] == LK_LEVEL_RETURNED) return;
  MenuId[s][CurrentMenu] = static_cast<u8>(v_attrib5 < LK_MENU_ITEMS ? v_attrib5 : 0);
  // The main menu's toolkit entry (item 10) is kept only on the way back to the toolkit.
  if (CurrentMenu == 0 && v_attrib5 == LK_MAIN_MENU_ST_ITEM && gs_look.s_me.s_MenuStack.v_MenuType != MENU_PHONEBOOK)
    MenuId[s][0] = gv_StReturnMainMenu != 0 ? LK_MAIN_MENU_ST_ITEM : 0;
}

void ReturnMenuNew() {
  lk_StopTimer(TIMER_ANIMATION);
  lk_StopTimer(TIMER_TITLE_SLIDING);
  if (CurrentMenu != LK_NO_MENU && CurrentMenu < LK_MENU_LEVELS) {
    const u8 s = lk_MenuSet();
    const u8 l = CurrentMenu;
    const u8 deeper = l == LK_MENU_LEVELS - 1 ? l : static_cast<u8>(l + 1);
    MenuStartId[s][deeper] = LK_LEVEL_FRESH;
    MenuAttrib5[s][l] = MenuId[s][l];
    MenuSetting(MenuAttrib1[s][l], MenuAttrib2[s][l], MenuAttrib3[s][l], MenuAttrib4[s][l], MenuAttrib5[s][l], 3);
    PreviousMenu = deeper;
    MenuStartId[s][l] = LK_LEVEL_RETURNED;
  }
}

void ScrollDown() {
  MoveWhileHidden([](u8 count) {
    u8& first = First();
    u8& row = Row();
    row = static_cast<u8>(row + 1);
    if (count < LK_LIST_ROWS) {
      first = 0;
      row = static_cast<u8>(row % count);
    } else if (row >= LK_LIST_ROWS) {
      first = static_cast<u8>((first + 1) % count);
      row = LK_LIST_ROWS - 1;
      if (first == count - (LK_LIST_ROWS - 1)) first = row = 0;
    }
  });
}

void ScrollUp() {
  MoveWhileHidden([](u8 count) { PageUp(First(), Row(), count, LK_LIST_ROWS); });
}

void MainMenuScrollRight() {
  if (!MainMenuUsable("MainMenuScrollRight")) return;
  u8& i = First();
  i = static_cast<u8>((i + 1) % MaxItemMenu);
}
void MainMenuScrollLeft() {
  if (!MainMenuUsable("MainMenuScrollLeft")) return;
  u8& i = First();
  i = i == 0 ? static_cast<u8>(MaxItemMenu - 1) : static_cast<u8>(i - 1);
}
void MainMenuScrollDown() {
  if (!MainMenuUsable("MainMenuScrollDown")) return;
  u8& i = First();
  const u8 last = static_cast<u8>(MaxItemMenu - 1);
  if (i >= last) {
    i = 0;
  } else {
    const u8 n = static_cast<u8>(i + 3);
    i = n > last ? static_cast<u8>(n - last) : n;
  }
}
void MainMenuScrollUp() {
  if (!MainMenuUsable("MainMenuScrollUp")) return;
  u8& i = First();
  if (i == 0) {
    i = static_cast<u8>(MaxItemMenu - 1);
  } else if (i < 3) {
    const int n = (static_cast<int>(i) + MaxItemMenu - 4) % MaxItemMenu;
    i = static_cast<u8>(n < 0 ? n + MaxItemMenu : n);
  } else {
    i = static_cast<u8>(i - 3);
  }
}

u8 GetSelectedIndex() { return gv_SelectedMenu; }
u8 lk_GetMenuType() { return gs_look.s_me.s_MenuStack.v_MenuType; }

void CopyMenuTextTitle(const char* Text, u16 vp_MenuId) {
  if (vp_MenuId == 0 || vp_MenuId >= LK_MENU_LEVELS) return;
  CopyCut(TitleText[lk_MenuSet()][vp_MenuId], LK_MENU_TEXT_SIZE, Text, LK_MENU_TEXT_SIZE - 1);
}

void CopyMenuTextList(const char* Text, u16 vp_MenuId, u16 vp_Index) {
  if (vp_MenuId == 0 || vp_Index >= LK_MENU_ITEMS) return;
  CopyCut(MenuString[vp_Index], LK_MENU_TEXT_SIZE, Text, LK_MENU_LIST_COPY);
}

// ---- The phone-book main menu ----------------------------------------------------------
namespace {
u8 Tab() {
  const u8 t = MenuId[lk_MenuSet()][0];
  return t < LK_PB_TAB_SLOTS ? t : 0;
}
u8& TabFirst() { return MainSubMenuId[lk_MenuSet()][Tab()]; }
u8& TabRow() { return MainSubScrollDspIndex[lk_MenuSet()][Tab()]; }
u8 TabCount() {
  const u8 n = MaxItemMainSub[lk_MenuSet()][Tab()];
  return n < LK_PB_ENTRIES ? n : LK_PB_ENTRIES;
}
// A tab's entries come from the phone book and the SIM: an empty one is reported and left alone.
bool TabUsable(u32 vp_Error) {
  if (TabCount() != 0) return true;
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Error);
  return false;
}
template <typename Step>
void TabMoveWhileHidden(Step step) {
  const u8 count = TabCount();
  for (u8 n = 0; n < count; ++n) {
    step(count);
    if (lk2_menu_CSPcheck(static_cast<u8>(TabFirst() + TabRow() + 1)) != 0) return;
  }
}
}  // namespace

void ScrollDownPhonebookMainSubMenu() {
  if (!TabUsable(LK_ERR_PB_TAB_EMPTY_DOWN)) return;
  TabMoveWhileHidden([](u8 count) {
    u8& first = TabFirst();
    u8& row = TabRow();
    if (first + row + 1 >= count) {
      first = row = 0;
    } else if (row < LK_PB_ROWS - 1) {
      ++row;
    } else {
      ++first;
    }
  });
}

void ScrollUpPhonebookMainSubMenu() {
  if (!TabUsable(LK_ERR_PB_TAB_EMPTY_UP)) return;
  TabMoveWhileHidden([](u8 count) { PageUp(TabFirst(), TabRow(), count, LK_PB_ROWS); });
}

namespace {
void NewTab(bool vp_Right, u32 vp_Error) {
  const u8 tabs = MaxItemMenu < LK_PB_TABS ? MaxItemMenu : LK_PB_TABS;
  if (tabs == 0) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Error);
    return;
  }
  u8& t = MenuId[lk_MenuSet()][0];
  t = vp_Right ? static_cast<u8>((t + 1) % tabs) : static_cast<u8>(t == 0 || t > tabs ? tabs - 1 : t - 1);
  TabFirst() = TabRow() = 0;
  if (TabCount() != 0 && lk2_menu_CSPcheck(1) == 0) ScrollDownPhonebookMainSubMenu();
}
}  // namespace

void ScrollLeftPhonebookMainSubMenu() { NewTab(false, LK_ERR_PB_TAB_EMPTY_LEFT); }
void ScrollRightPhonebookMainMenu() { NewTab(true, LK_ERR_PB_TAB_EMPTY_RIGHT); }

t_Position_t lk8_Pos(s16 x, s16 y, s16 w, s16 h) {
  t_Position_t p{};
  p.x = static_cast<u16>(x);
  p.y = static_cast<u16>(y);
  p.w = static_cast<u16>(w);
  p.h = static_cast<u16>(h);
  return p;
}
