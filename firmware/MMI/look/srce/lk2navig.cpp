// The menu and navigation instructions. MCC_MENU describes a level and the
// item instructions that follow it (one per item, a family from its first to
// its last instruction) carry each item's label and chain. The first item
// instruction draws the level and waits in MCC_NAVIG_S: the arrows move the
// highlight (the script follows it onto the item's instruction), a choice runs
// the item's chain with the level pushed on the machine's menu stack, and the
// back keys go on after the family, where the script places its back handling
// (usually MCC_RETMENU, which pops levels again).
#include <cstdio>
#include <cstring>

#include "basictypes.h"
#include "lk1appdata.h"
#include "lk1appfn.h"
#include "lk1appvar.h"
#include "din3def.h"
#include "hmel.h"
#include "hmelif.h"
#include "lk0trace.h"
#include "lk1look.h"
#include "lk1hook.h"
#include "lk1stage.h"
#include "lk1text.h"
#include "lk2edit.h"
#include "lk2key.h"
#include "lk2wait.h"
#include "lk2wstate.h"
#include "lk3ebuf.h"
#include "lk4disp.h"
#include "lk8menu.h"
#include "lk7icon.h"
#include "lk8wid.h"
#include "lk1ops.h"
#include "lk1rout.h"
#include "lk6rest.h"
#include "lk9idle.h"
#include "lk9mcfn.h"
#include "kre1draw.h"
#include "dsc0low.h"

using lk2w::Is;
using lk2w::IsInd;
using lk2w::IsKey;
using lk2w::KeepForLater;
using lk2w::Next;
using lk2w::ResetStoring;
using lk2w::ResetWithoutStore;

namespace {
constexpr u16 LK_NAVIG_REPLAY = 4;
constexpr u16 LK_NAVIG_KEYS = 0x4FFF, LK_NAVIG_KEYS_KEYPAD_CHECK = 0x5FFF;
// The call-log lists take the ear key too, and the long presses of the ear and send keys.
constexpr u16 LK_NAVIG_KEYS_CALLLOG = 0xCFFF;
constexpr u32 LK_NAVIG_LONG_KEYS_CALLLOG = 0x8001;
// The call-log lists emptied meanwhile (their entries are the call log's): reported, and left.
constexpr u32 LK_ERR_CALLLOG_EMPTY = 0x86013B19;
constexpr u32 LK_MENU_WATCHDOG_TICKS = 217, LK_MENU_WATCHDOG_PRECISION = 3;
constexpr u8 LK_MAIN_MENU_CENTRE = 4;
// Zero items at a choice: reported, and the level is left as by the back keys.
constexpr u32 LK_ERR_MENU_EMPTY = 0x86013A17;
constexpr u8 LK_MAX_FAMILY = LK_MENU_ITEMS;

bool IsFirst(u8 op) {
  return op == MCC_NAVIGSA || op == MCC_INAVIGSA || op == MCC_ENAVIGSA || op == MCC_NAVIGS || op == MCC_ENAVIGS;
}
bool IsMiddle(u8 op) {
  return op == MCC_NAVIGA || op == MCC_INAVIGA || op == MCC_ENAVIGA || op == MCC_NAVIG || op == MCC_ENAVIG ||
         op == MCC_CNAVIG;
}
// One instruction standing for every item of an application's list.
bool IsDynamic(u8 op) { return op == MCC_NAVIGSD || op == MCC_ENAVIGSD || op == MCC_INAVIGSD; }
// The one-item-at-a-time navigation: each instruction shows its item alone.
bool IsOneItem(u8 op) {
  return op == MCC_CNAVIG || op == MCC_NAVIG || op == MCC_NAVIGS || op == MCC_NAVIGE || op == MCC_ENAVIG ||
         op == MCC_ENAVIGS || op == MCC_ENAVIGE;
}
bool IsLast(u8 op) {
  return op == MCC_NAVIGE || op == MCC_NAVIGEA || op == MCC_INAVIGEA || op == MCC_ENAVIGEA || op == MCC_ENAVIGE;
}

u8 Set() { return lk_MenuSet(); }
u8 Level() { return CurrentMenu < LK_MENU_LEVELS ? CurrentMenu : 0; }
u16 Flags() { return MenuAttrib4[Set()][Level()]; }
bool Previews() { return (Flags() & LK_MENU_PREVIEWS) != 0; }
bool CallLogShown(const t_me* pp_Me) { return pp_Me->s_MenuStack.v_MenuType == MENU_CALLLOG && MenuDisth_CallLog == 1; }
bool MainGrid(const t_me* pp_Me) { return Level() == 0 && pp_Me->s_MenuStack.v_MenuType != MENU_PHONEBOOK; }
bool PhonebookTabs(const t_me* pp_Me) { return Level() == 0 && pp_Me->s_MenuStack.v_MenuType == MENU_PHONEBOOK; }
u8 Highlighted() {
  const u8 s = Set(), l = Level();
  return MaxItemMenu == 0 ? 0 : static_cast<u8>((MenuId[s][l] + ScrollDspIndex[s][l]) % MaxItemMenu);
}

// The first instruction of the item family the script is on: the menu
// instruction always comes before it, so the walk stops there.
const t_mcc* FamilyStart(const t_mcc* pp_Mcc) {
  const t_mcc* m = pp_Mcc;
  for (u8 n = 0; n < LK_MAX_FAMILY && !IsFirst(m->v_ctrl_code); ++n) {
    const u8 before = (m - 1)->v_ctrl_code;
    if (!IsFirst(before) && !IsMiddle(before)) break;
    --m;
  }
  return m;
}
// The instruction after the family's last.
const t_mcc* AfterFamily(const t_mcc* pp_Mcc) {
  if (IsDynamic(pp_Mcc->v_ctrl_code)) return pp_Mcc + 1;
  const t_mcc* m = pp_Mcc;
  for (u16 n = 0; n < 255 && !IsLast(m->v_ctrl_code); ++n) ++m;
  return m + 1;
}
void PutOnHighlighted(t_me* pp_Me) {
  if (IsDynamic(pp_Me->p_mcc->v_ctrl_code)) return;
  pp_Me->p_mcc = FamilyStart(pp_Me->p_mcc) + Highlighted();
}
// The MCC_DYNMENU_INDICATOR before a dynamic menu's instruction (null: none
// within the walk's bound).
const t_mcc* IndicatorBefore(const t_mcc* pp_Mcc) {
  const t_mcc* m = pp_Mcc;
  for (u16 n = 0; n < 255; ++n) {
    --m;
    if (m->v_ctrl_code == MCC_DYNMENU_INDICATOR) return m;
    if (m->v_ctrl_code == MCC_DYNMENU || m->v_ctrl_code == MCC_MENU) {
      const t_mcc* before = m - 1;
      return before->v_ctrl_code == MCC_DYNMENU_INDICATOR ? before : nullptr;
    }
  }
  return nullptr;
}

void StopMenuTimers() {
  lk_StopTimer(LK_TIMER_DMENU);
  lk_StopTimer(TIMER_DISP);
  lk_StopTimer(TIMER_DEFAULT);
  lk_StopTimer(TIMER_ANIMATION);
  lk_StopTimer(TIMER_TITLE_SLIDING);
}

// A level with previews stops the one playing (melody 0, stop type 3).
// The settings' alert-type lists: radio lists whose item instructions are the
// settings application's of case 30 (the incoming-call alert) or 49 (the message alert).
constexpr u8 LK_APP_SETTINGS = 10;
constexpr u16 LK_CASE_RING_ALERT = 30, LK_CASE_SMS_ALERT = 49;
u16 AlertList(const t_mcc* pp_Item) {
  if ((Flags() & LK_MENU_RADIO) == 0 || pp_Item == nullptr || pp_Item->v_attrib1 != LK_APP_SETTINGS) return 0;
  return pp_Item->v_attrib2 == LK_CASE_RING_ALERT || pp_Item->v_attrib2 == LK_CASE_SMS_ALERT ? pp_Item->v_attrib2 : 0;
}
// The highlighted row's alert plays (the previous row's stopped first).
void PlayAlertPreview(const t_mcc* pp_Item) {
  const u16 list = AlertList(pp_Item);
  if (list == 0) return;
  lk8_StopAlertPreview();
  if (list == LK_CASE_RING_ALERT) {
    MelodyOrVib_InRingtoneAlertTypeMenu(Highlighted());
  } else {
    MelodyOrVib_InSMSAlertTypeMenu(Highlighted());
  }
}

void StopPreview(const t_me* pp_Me) {
  if (AlertList(pp_Me->p_mcc) != 0) lk8_StopAlertPreview();
  if (!Previews()) return;
  hmel1_21SendStopMessage(0, 3);
  lk_StopTimer(TIMER_USER_DELAY);
}

u16 Reject() {
  generate_key_tone(LK_TONE_REJECT);
  return LK_CONSUMED;
}

// An item instruction whose label text is empty leaves its item empty, so
// that the moves and the drawing skip it.
void ClearEmptyItems(const t_mcc* pp_First) {
  const t_mcc* m = pp_First;
  for (u8 i = 0; i < MaxItemMenu; ++i, ++m) {
    const u8 op = m->v_ctrl_code;
    if (!IsFirst(op) && !IsMiddle(op) && !IsLast(op)) return;
    if (lk_get_text(m->v_attrib5)[0] == 0) MenuString[i][0] = '\0';
    if (IsLast(op)) return;
  }
}

// The texts of a static radio list: "* " before the chosen item's label (the
// application's condition hook decides; flag 0x2000 draws no marker), "  "
// before the others. OnPosition is the chosen item, in a two-item list the other one.
void FillRadioItems(const t_mcc* pp_First, u16 vp_Flags) {
  constexpr u16 LK_MENU_NO_MARKER = 0x2000;
  OnPosition = 0;
  int chosen = -1;
  const t_mcc* m = pp_First;
  for (u8 i = 0; i < MaxItemMenu; ++i, ++m) {
    if (m->v_ctrl_code < MCC_ENAVIGSA || m->v_ctrl_code > MCC_ENAVIGEA) break;
    const if_func test = m->v_attrib1 < LK_NB_SERVICE_GROUPS ? if_func_tab[m->v_attrib1] : nullptr;
    const bool is_chosen = test != nullptr && test(s_mes.v_Inparam, m);
    if (is_chosen) chosen = i;
    const char* mark = is_chosen && (vp_Flags & LK_MENU_NO_MARKER) == 0 ? "* " : "  ";
    std::snprintf(MenuString[i], LK_MENU_TEXT_SIZE, "%s%s", mark,
                  reinterpret_cast<const char*>(lk_get_text(m->v_attrib5)));
    if (IsLast(m->v_ctrl_code)) break;
  }
  if (chosen < 0) return;
  OnPosition = static_cast<u8>(MaxItemMenu == 2 ? 1 - chosen : chosen);
}

// The texts of a static icon list: the icon the application's task hook sets
// for the item (in ga_MenuIndexImage), a space, the label.
void FillIconItems(const t_mcc* pp_First) {
  const t_mcc* m = pp_First;
  for (u8 i = 0; i < MaxItemMenu; ++i, ++m) {
    if (m->v_ctrl_code < MCC_INAVIGSA || m->v_ctrl_code > MCC_INAVIGEA) break;
    MenuString[i][0] = '\0';
    const task_func hook = m->v_attrib1 < LK_NB_SERVICE_GROUPS ? task_func_tab[m->v_attrib1] : nullptr;
    if (hook != nullptr) hook(m);
    std::snprintf(MenuString[i], LK_MENU_TEXT_SIZE, "%c %s", static_cast<char>(ga_MenuIndexImage[i]),
                  reinterpret_cast<const char*>(lk_get_text(m->v_attrib5)));
    if (IsLast(m->v_ctrl_code)) break;
  }
}

// The texts of a dynamic radio list: "* " before a marked item's name, "  " before the others.
void FillDynamicRadioItems(const t_LookList* pp_List) {
  if (pp_List == nullptr || pp_List->v_ListItems == nullptr) return;
  for (u8 i = 0; i < MaxItemMenu; ++i) {
    const t_LookListItem& it = pp_List->v_ListItems[i];
    std::snprintf(MenuString[i], LK_MENU_TEXT_SIZE, "%c %s", it.v_Marked != 0 ? '*' : ' ',
                  it.v_ItemName != nullptr ? it.v_ItemName : "");
  }
}

// Draws the shown level: in full when fresh or returned to (title, list, soft
// keys, value, the whole screen refreshed), else the list and the value.
void DrawLevel(const t_me* pp_Me, bool vp_Full) {
  constexpr u16 kSoftApp = 22, kSoftLeft = 45, kSoftRight = 44;
  if (MainGrid(pp_Me)) {
    lk8_DrawMainMenu();
    return;
  }
  if (PhonebookTabs(pp_Me)) {
    lk8_DrawPhonebookMenu(vp_Full);
    return;
  }
  if (vp_Full) {
    SubMenuTitle();
    DisplaySubMenu();
    if (!CallLogShown(pp_Me)) SoftkeyDisplayInvalid(kSoftApp, kSoftLeft, kSoftRight);
    DisplayMenuNumberAndValue(0);
    lk4_9LcdInvalidate(0, 0, LCD_WIDTH, LCD_HEIGHT, 0, 0);
    return;
  }
  DisplaySubMenu();
  DisplayMenuNumberAndValue(0);
  lk4_9LcdInvalidate(0, 21, LCD_WIDTH, (Flags() & LK_MENU_RADIO) != 0 ? 90 : 107, 0, 0);
}

// The keypad configuration of a level: the main menu's (the arrows all repeat)
// at level 0, the menus' in the call-log menu, the plain one outside any menu
// type, else the menus'.
u8 LevelKeypad(const t_me* pp_Me, u8 vp_Level) {
  if (vp_Level == 0) return KBD_MAIN_MENU;
  if (pp_Me->s_MenuStack.v_MenuType == MENU_CALLLOG) return KBD_NORMAL_MENU;
  if (pp_Me->s_MenuStack.v_MenuType == MENU_NONE) return KBD_NORMAL;
  return KBD_NORMAL_MENU;
}

// Draws the level and enters the wait.
u16 Navig(t_me* pp_Me) {
  lk_StopTimer(TIMER_ANIMATION);
  lk_StopTimer(TIMER_ICON);
  lk_StopTimer(TIMER_DEFAULT);
  lk_StopTimer(TIMER_DISP);
  // What the screen animated before its menu (an animation, an animated icon) is forgotten: a
  // stored screen brings back the menu alone (the main menu starts its item's animation again).
  lk9_ClearAnimationMarks(pp_Me);
  gv_CurrentTextSliding = gv_CurrentBubbleSliding = 0;
  const u8 s = Set(), l = Level();
  const u8 start = MenuStartId[s][l];
  // A radio list opens on OnPosition.
  if ((Flags() & LK_MENU_RADIO) != 0 && start == LK_LEVEL_FRESH) {
    const bool one_page = MaxItemMenu < LK_LIST_ROWS + 1;
    MenuId[s][l] = one_page ? 0 : OnPosition;
    ScrollDspIndex[s][l] = one_page ? OnPosition : 0;
  }
  if (l != 0 && MaxItemMenu != 0 && !lk_MenuItemShown(Highlighted())) ScrollDown();
  if (l == 0 && start != LK_LEVEL_DRAWN) DirectMenuActiveId = 1;
  DrawLevel(pp_Me, start != LK_LEVEL_DRAWN);
  MenuStartId[s][l] = LK_LEVEL_DRAWN;
  PutOnHighlighted(pp_Me);
  PlayAlertPreview(pp_Me->p_mcc);
  pp_Me->v_State = IsDynamic(pp_Me->p_mcc->v_ctrl_code) ? MCC_NAVIGSD_S : MCC_NAVIG_S;
  const bool calllog = CallLogShown(pp_Me);
  pp_Me->v_KeyFilter = gv_CheckKeypadLock == 1 ? LK_NAVIG_KEYS_KEYPAD_CHECK
                       : calllog               ? LK_NAVIG_KEYS_CALLLOG
                                               : LK_NAVIG_KEYS;
  pp_Me->v_LongKeyFlag = calllog ? LK_NAVIG_LONG_KEYS_CALLLOG : 0;
  lk2_set_keyboard(LevelKeypad(pp_Me, l));
  pp_Me->v_MsgToBeRestored = LK_NAVIG_REPLAY;
  return LK_CONSUMED;
}

// Pushes the shown level (a dynamic one resumes at its indicator).
void PushLevel(t_me* pp_Me) {
  const t_mcc* indicator = nullptr;
  if (IsDynamic(pp_Me->p_mcc->v_ctrl_code) || gv_ActiveMenu_WaitingEvent_StatusFlag != 0)
    indicator = IndicatorBefore(pp_Me->p_mcc);
  lk2_PushMenuLevel(pp_Me, indicator != nullptr ? indicator : pp_Me->p_mcc,
                    indicator != nullptr ? MCC_DYNMENU_INDICATOR : MCC_NAVIG_S, pp_Me->p_List);
}

u16 GoBack(t_me* pp_Me, u8 vp_Key) {
  StopPreview(pp_Me);
  if (vp_Key == KBD_KEY_END) {
    if (lk_MenuSet() == 1) {
      std::memset(MenuId[1], 0, sizeof MenuId[1]);
    } else {
      std::memset(MenuId, 0, sizeof MenuId);
      std::memset(ScrollDspIndex, 0, sizeof ScrollDspIndex);
    }
  }
  generate_key_tone(LK_TONE_ACCEPT);
  StopMenuTimers();
  pp_Me->p_mcc = AfterFamily(pp_Me->p_mcc);
  return LK_GO_ON;
}

// A digit in the phone-book main menu: while the menu is freshly drawn it
// picks tab d (nothing chosen; LK_CONSUMED), later entry d of the tab's
// preview, which is then chosen (LK_GO_ON).
u16 PhonebookDigit(t_me* pp_Me, u8 vp_Digit) {
  const u8 s = Set();
  if (DirectMenuActiveId == 1) {
    if (vp_Digit == 0 || vp_Digit > MaxItemMenu || vp_Digit > LK_PB_TABS) return Reject();
    const u8 tab = static_cast<u8>(vp_Digit - 1);
    MenuId[s][0] = tab;
    ScrollDspIndex[s][0] = 0;
    MainSubMenuId[s][tab] = MainSubScrollDspIndex[s][tab] = 0;
    MenuStartId[s][0] = LK_LEVEL_FRESH;
    generate_key_tone(LK_TONE_ACCEPT);
    return Navig(pp_Me);
  }
  const u8 tab = MenuId[s][0] < LK_PB_TABS ? MenuId[s][0] : 0;
  const u8 count = MaxItemMainSub[s][tab];
  if (vp_Digit == 0 || vp_Digit > count) return Reject();
  if (lk2_menu_CSPcheck(vp_Digit) == 0) return Reject();
  u8& first = MainSubMenuId[s][tab];
  u8& row = MainSubScrollDspIndex[s][tab];
  if (count <= LK_PB_ROWS) {
    first = 0;
    row = static_cast<u8>(vp_Digit - 1);
  } else if (vp_Digit > count - LK_PB_ROWS) {
    first = static_cast<u8>(count - LK_PB_ROWS);
    row = static_cast<u8>(vp_Digit - 1 - first);
  } else {
    first = static_cast<u8>(vp_Digit - 1);
    row = 0;
  }
  generate_key_tone(LK_TONE_ACCEPT);
  return LK_GO_ON;
}

// A digit at a deeper level puts the highlight on its item; false when refused.
bool DigitHighlight(u8 vp_Digit) {
  const u8 s = Set(), l = Level();
  const u16 base = NumberCtrl[s][l];
  if ((Flags() & LK_MENU_NUMBERED) == 0 || vp_Digit <= base || vp_Digit > base + MaxItemMenu) return false;
  const u8 item = static_cast<u8>(vp_Digit - 1 - base);
  const u8 old_first = MenuId[s][l], old_row = ScrollDspIndex[s][l];
  if (MaxItemMenu < LK_LIST_ROWS + 1 || item < LK_LIST_ROWS) {
    MenuId[s][l] = 0;
    ScrollDspIndex[s][l] = item;
  } else {
    MenuId[s][l] = static_cast<u8>(item - (LK_LIST_ROWS - 1));
    ScrollDspIndex[s][l] = LK_LIST_ROWS - 1;
  }
  if (lk_MenuItemShown(item)) return true;
  MenuId[s][l] = old_first;
  ScrollDspIndex[s][l] = old_row;
  return false;
}

u16 Choose(t_me* pp_Me, u8 vp_Key) {
  if (vp_Key != KBD_KEY_DIGIT) {
    StopPreview(pp_Me);
    generate_key_tone(LK_TONE_ACCEPT);
  } else if (PhonebookTabs(pp_Me)) {
    const u16 answer = PhonebookDigit(pp_Me, s_mes.v_DigitValue);
    if (answer != LK_GO_ON) return answer;
  } else if (MainGrid(pp_Me)) {
    const u8 d = s_mes.v_DigitValue;
    if (d == 0 || d > MaxItemMenu) return Reject();
    MenuId[Set()][0] = static_cast<u8>(d - 1);
    ScrollDspIndex[Set()][0] = 0;
    MenuStartId[Set()][0] = LK_LEVEL_DRAWN;
    return Navig(pp_Me);  // only highlighted
  } else {
    if (Previews()) return LK_CONSUMED;
    if (!DigitHighlight(s_mes.v_DigitValue)) return Reject();
    generate_key_tone(LK_TONE_ACCEPT);
  }
  StopMenuTimers();
  if (MaxItemMenu == 0) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LK_ERR_MENU_EMPTY);
    pp_Me->p_mcc = AfterFamily(pp_Me->p_mcc);
    return LK_GO_ON;
  }
  gv_SelectedMenu = Highlighted();
  PutOnHighlighted(pp_Me);
  if (pp_Me->p_mcc->v_attrib1 == SG_ST && MenuId[Set()][0] < LK_PB_TAB_SLOTS) {
    // The toolkit's menu memory: the tab's first shown entry and row.
    gv_StDefaultMainMenu_base = MainSubMenuId[Set()][MenuId[Set()][0]];
    gv_StDefaultMainMenu_offset = MainSubScrollDspIndex[Set()][MenuId[Set()][0]];
  }
  const t_mcc* link = static_cast<const t_mcc*>(pp_Me->p_mcc->p_link);
  if (link == nullptr) return LK_CONSUMED;
  PushLevel(pp_Me);
  pp_Me->p_mcc = link;
  return LK_GO_ON;
}

u16 Move(t_me* pp_Me, u8 vp_Key) {
  const bool up = vp_Key == KBD_KEY_UP;
  if (!Previews()) generate_key_tone(LK_TONE_ACCEPT);
  if ((Flags() & LK_MENU_RING_PREVIEW) != 0) {
    // The ring preview stops; it starts again once the highlight rests.
    hmel1_21SendStopMessage(0, 3);
    lk_StopTimer(TIMER_USER_DELAY);
  }
  lk_StopTimer(LK_TIMER_DMENU);
  lk_StopTimer(TIMER_DISP);
  lk_StopTimer(TIMER_DEFAULT);
  if (MainGrid(pp_Me)) {
    up ? MainMenuScrollUp() : MainMenuScrollDown();
  } else if (PhonebookTabs(pp_Me)) {
    up ? ScrollUpPhonebookMainSubMenu() : ScrollDownPhonebookMainSubMenu();
  } else {
    up ? ScrollUp() : ScrollDown();
  }
  return Navig(pp_Me);
}

u16 Side(t_me* pp_Me, u8 vp_Key) {
  const bool right = vp_Key == KBD_KEY_RIGHT;
  if (MainGrid(pp_Me)) {
    right ? MainMenuScrollRight() : MainMenuScrollLeft();
    return Navig(pp_Me);
  }
  if (PhonebookTabs(pp_Me)) {
    generate_key_tone(LK_TONE_ACCEPT);
    right ? ScrollRightPhonebookMainMenu() : ScrollLeftPhonebookMainSubMenu();
    MenuStartId[Set()][0] = LK_LEVEL_FRESH;  // another tab: drawn in full
    return Navig(pp_Me);
  }
  // At the first level below the main menu outside calls the side keys go to
  // the main menu's neighbouring item and leave the level as the back keys do.
  const u8 type = pp_Me->s_MenuStack.v_MenuType;
  const u16 main_count = MenuAttrib3[0][0];
  if (Level() == 1 && Set() == 0 && (type <= 6 || type >= 15) && main_count != 0) {
    const u8 count = static_cast<u8>(main_count < LK_MENU_ITEMS ? main_count : LK_MENU_ITEMS);
    u8& item = MenuId[0][0];
    item = right ? static_cast<u8>((item + 1) % count) : static_cast<u8>(item == 0 ? count - 1 : item - 1);
    return GoBack(pp_Me, vp_Key);
  }
  if (Previews()) return LK_CONSUMED;
  return Reject();
}

// ---- One item at a time ----
constexpr u16 LK_ONE_ITEM_KEYS = 0x0F3F, LK_ONE_ITEM_KEYS_KEYPAD_CHECK = 0x1F3F;
constexpr u8 LK_ONE_ITEM_WINDOW = 0x27;
bool g_OneItemBackwards;  // the last move was up: a skipped item steps backwards

bool ItemChosen(const t_mcc* m) {
  const if_func test = m->v_attrib1 < LK_NB_SERVICE_GROUPS ? if_func_tab[m->v_attrib1] : nullptr;
  return test != nullptr && test(s_mes.v_Inparam, m);
}
const t_mcc* FamilyEnd(const t_mcc* pp_Mcc) {
  const t_mcc* m = pp_Mcc;
  for (u16 n = 0; n < LK_MAX_FAMILY && !IsLast(m->v_ctrl_code); ++n) ++m;
  return m;
}

u16 OneItemKey(t_me* pp_Me, u8 vp_Key) {
  switch (vp_Key) {
    case KBD_KEY_CANCEL:
    case KBD_KEY_CLEAR:
    case KBD_KEY_END:
    case KBD_KEY_SOFTKEY2:
      return GoBack(pp_Me, vp_Key);
    case KBD_KEY_UP:
    case KBD_KEY_DOWN: {
      generate_key_tone(LK_TONE_ACCEPT);
      const t_mcc* first = FamilyStart(pp_Me->p_mcc);
      const t_mcc* last = FamilyEnd(pp_Me->p_mcc);
      g_OneItemBackwards = vp_Key == KBD_KEY_UP;
      if (g_OneItemBackwards) {
        pp_Me->p_mcc = pp_Me->p_mcc == first ? last : pp_Me->p_mcc - 1;
      } else {
        pp_Me->p_mcc = pp_Me->p_mcc == last ? first : pp_Me->p_mcc + 1;
      }
      return LK_GO_ON;
    }
    case KBD_KEY_SEND:
    case KBD_KEY_OK:
    case KBD_KEY_SOFTKEY1:
    case KBD_KEY_INT: {
      generate_key_tone(LK_TONE_ACCEPT);
      StopMenuTimers();
      gv_SelectedMenu = static_cast<u8>(pp_Me->p_mcc - FamilyStart(pp_Me->p_mcc));
      const t_mcc* link = static_cast<const t_mcc*>(pp_Me->p_mcc->p_link);
      if (link == nullptr) return LK_CONSUMED;
      PushLevel(pp_Me);
      pp_Me->p_mcc = link;
      return LK_GO_ON;
    }
    default:
      return Reject();
  }
}

u16 Key(t_me* pp_Me) {
  const u8 key = s_mes.v_KeyInfo;
  if (!lk2_33key_in_filter(key, s_mes.v_DigitValue, pp_Me->v_KeyFilter, pp_Me->v_LongKeyFlag, s_mes.v_TypeOfPress))
    return Reject();
  if (IsOneItem(pp_Me->p_mcc->v_ctrl_code)) {
    const u16 answer = OneItemKey(pp_Me, key);
    gv_CheckKeypadLock = 0;
    return answer;
  }
  if (CallLogShown(pp_Me) && MaxItemMenu == 0) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LK_ERR_CALLLOG_EMPTY);
    DisplayReport(REPORTTYPE_INFO, lk_get_text(LK_LABEL_LIST_EMPTY), SK_EXIT, REPORT_DSP_ALL);
    gv_CheckKeypadLock = 0;
    pp_Me->p_mcc = AfterFamily(pp_Me->p_mcc);
    return LK_GO_ON;
  }
  u16 answer = LK_CONSUMED;
  switch (key) {
    case KBD_KEY_CANCEL:
    case KBD_KEY_CLEAR:
    case KBD_KEY_END:
    case KBD_KEY_SOFTKEY2:
      answer = GoBack(pp_Me, key);
      break;
    case KBD_KEY_DIGIT:
    case KBD_KEY_SEND:
    case KBD_KEY_OK:
    case KBD_KEY_SOFTKEY1:
    case KBD_KEY_INT:
      answer = Choose(pp_Me, key);
      break;
    case KBD_KEY_UP:
    case KBD_KEY_DOWN:
      answer = Move(pp_Me, key);
      break;
    case KBD_KEY_LEFT:
    case KBD_KEY_RIGHT:
      answer = Side(pp_Me, key);
      break;
    case KBD_KEY_VOLUP:
    case KBD_KEY_VOLDOWN:
      if (CallLogShown(pp_Me)) {
        answer = Move(pp_Me, key == KBD_KEY_VOLUP ? KBD_KEY_UP : KBD_KEY_DOWN);
      } else if ((Flags() & LK_MENU_RING_PREVIEW) != 0) {
        // The preview's volume, 1 to 5; the preview goes on playing.
        if (key == KBD_KEY_VOLUP && mel_vol < 5) ++mel_vol;
        if (key == KBD_KEY_VOLDOWN && mel_vol > 1) --mel_vol;
        hmel1_73AdjustMidiMelodyVolume(mel_vol);
      } else if (!Previews()) {
        answer = Reject();
      }
      break;
    case KBD_KEY_EAR:
      gv_SelectedMenu = Highlighted();
      generate_key_tone(LK_TONE_ACCEPT);
      StopMenuTimers();
      lk_StopTimer(TIMER_ICON);
      answer = Next(pp_Me);
      break;
    default:
      break;
  }
  gv_CheckKeypadLock = 0;
  return answer;
}

// Back on a stacked level: its list and state come back, it is prepared
// again and its item instruction runs again, which redraws it.
u16 Resume(t_me* pp_Me, u8 vp_Entry) {
  const t_MenuStack& st = pp_Me->s_MenuStack;
  const u8 s = Set();
  const u8 left = CurrentMenu;
  CurrentMenu = st.CurrentMenuIndex[vp_Entry];
  if (left != LK_NO_MENU && left < LK_MENU_LEVELS && left > CurrentMenu) MenuId[s][left] = ScrollDspIndex[s][left] = 0;
  pp_Me->p_List = st.a_List[vp_Entry];
  gp_CurMenuList = pp_Me->p_List;
  ReturnMenuNew();
  pp_Me->p_mcc = st.a_Mcc[vp_Entry];
  return LK_GO_ON;
}

// The MCC_SCEN_BEGIN that a level's scenario starts with, before its stacked
// instruction (null: none within the walk's bound).
const t_mcc* ScenarioBegin(const t_mcc* pp_Mcc) {
  const t_mcc* m = pp_Mcc;
  for (u16 n = 0; m != nullptr && n < LK_SCENARIO_WALK; ++n, --m)
    if (m->v_ctrl_code == MCC_SCEN_BEGIN) return m;
  return nullptr;
}

// The return of mode 1: the level is built again by its whole scenario (which
// makes its list anew), its list current again and the level marked as
// returned to, so that it keeps its highlight.
u16 Rebuild(t_me* pp_Me, u8 vp_Entry) {
  const t_MenuStack& st = pp_Me->s_MenuStack;
  const t_mcc* begin = ScenarioBegin(st.a_Mcc[vp_Entry]);
  if (begin == nullptr) {
    // The scenarios are firmware data: a level returned to in this mode starts with one.
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, LK_ERR_RETMENU_NO_SCENARIO);
    return LK_CONSUMED;
  }
  const u8 s = Set();
  const u8 left = CurrentMenu, level = st.CurrentMenuIndex[vp_Entry];
  if (left != LK_NO_MENU && left < LK_MENU_LEVELS && left > level) MenuId[s][left] = ScrollDspIndex[s][left] = 0;
  if (level < LK_MENU_LEVELS) MenuStartId[s][level] = LK_LEVEL_RETURNED;
  pp_Me->p_List = st.a_List[vp_Entry];
  gp_CurMenuList = pp_Me->p_List;
  pp_Me->p_mcc = begin;
  return LK_GO_ON;
}
}  // namespace

u16 lk_Navig(t_me* pp_Me) { return Navig(pp_Me); }
const t_mcc* lk2_DynMenuIndicator(const t_mcc* pp_Mcc) { return IndicatorBefore(pp_Mcc); }

namespace {
// The initial highlight of a dynamic level from its list's selected item s:
// a two-item radio list highlights the other item, else s is shown in the
// first page or on the last row of its page.
void DynamicHighlight(u8 vp_Set, u8 vp_Level, u16 vp_Flags, const t_LookList* pp_List) {
  const u16 count = MaxItemMenu;
  const u16 sel = pp_List->v_SelectedItem < count ? pp_List->v_SelectedItem : 0;
  u8& first = MenuId[vp_Set][vp_Level];
  u8& row = ScrollDspIndex[vp_Set][vp_Level];
  if ((vp_Flags & LK_MENU_RADIO) != 0 && count == 2) {
    first = 0;
    row = static_cast<u8>(sel == 0 ? 1 : 0);
  } else if (sel < LK_LIST_ROWS) {
    first = 0;
    row = static_cast<u8>(sel);
  } else {
    first = static_cast<u8>(sel - (LK_LIST_ROWS - 1));
    row = LK_LIST_ROWS - 1;
  }
  // The radio drawing opens on OnPosition: the highlighted item (in a two-item
  // radio list the other one than the list's selected item).
  OnPosition = static_cast<u8>(first + row);
  MenuStartId[vp_Set][vp_Level] = LK_LEVEL_FRESH;
}

// MCC_MENU and MCC_DYNMENU: the level described by the instruction, its items
// from the instruction's labels or from the application's list.
u16 DescribeLevel(t_me* pp_Me, t_LookList* pp_List, bool vp_Dynamic) {
  const t_mcc* m = pp_Me->p_mcc;
  const u8 s = Set();
  lk_StopTimer(LK_TIMER_DMENU);
  DirectMenuActiveId = 0;
  pp_Me->v_MsgToBeRestored = LK_NAVIG_REPLAY;
  std::memset(ga_MenuIndexImage, 0, sizeof ga_MenuIndexImage);
  gv_ActiveMenu_WaitingEvent_StatusFlag = gv_ActiveMenu_WaitingEvent_ArrivalFlag = 0;
  gp_CurMenuList = pp_List;
  pp_Me->p_List = pp_List;
  u16 count = m->v_attrib3;
  if (vp_Dynamic) count = pp_List != nullptr ? pp_List->v_NumberOfItems : 0;
  u16 flags = m->v_attrib4;
  if ((flags & 0xFF) == 0xFF) {
    CurrentMenu = PreviousMenu = LK_NO_MENU;
    if (gv_MMIWatchdog != 0) MMIWatchdogDisable();
    return Next(pp_Me);
  }
  if (gv_MMIWatchdog == 0) {
    MMIWatchdogEnable();
    lk_StartTimer(TIMER_WATCHDOG, LK_MENU_WATCHDOG_TICKS, LK_MENU_WATCHDOG_PRECISION);
  }
  u8 l = static_cast<u8>(flags & LK_MENU_LEVEL_MASK);
  if (l >= LK_MENU_LEVELS) l = LK_MENU_LEVELS - 1;
  if (l > 0 && (flags & LK_MENU_RADIO) == 0) flags |= LK_MENU_NUMBERED;
  if ((flags & LK_MENU_KEEP_NUMBER) == 0) NumberCtrl[s][l] = 0;
  MenuAttrib1[s][l] = m->v_attrib1;
  MenuAttrib2[s][l] = m->v_attrib2;
  MenuAttrib3[s][l] = count;
  MenuAttrib4[s][l] = flags;
  MenuAttrib5[s][l] = m->v_attrib5;
  MenuSetting(m->v_attrib1, m->v_attrib2, count, flags, m->v_attrib5, 5);
  if ((flags & (LK_MENU_NO_FILL | LK_MENU_NO_FILL2)) == LK_MENU_NO_FILL) {
    if (vp_Dynamic) {
      FillDynamicRadioItems(pp_List);
    } else {
      FillRadioItems(m + 1, flags);
    }
  }
  if (!vp_Dynamic && (flags & LK_MENU_ICONS) != 0) FillIconItems(m + 1);
  if (!vp_Dynamic) ClearEmptyItems(m + 1);
  const u8 start = MenuStartId[s][l];
  const bool returned = start == LK_LEVEL_RETURNED || start == LK_LEVEL_RETURNED_LIST;
  if (vp_Dynamic && pp_List != nullptr && MaxItemMenu != 0 && (!returned || PushMessageList != 0)) {
    DynamicHighlight(s, l, flags, pp_List);
  } else if (vp_Dynamic && returned && MaxItemMenu != 0 && MenuId[s][l] + ScrollDspIndex[s][l] >= MaxItemMenu) {
    // The list shrank meanwhile: the highlight is pulled back onto its last item.
    MenuId[s][l] = MaxItemMenu < LK_LIST_ROWS ? 0 : static_cast<u8>(MaxItemMenu - LK_LIST_ROWS);
    ScrollDspIndex[s][l] = static_cast<u8>(MaxItemMenu - 1 - MenuId[s][l]);
  } else if (!returned) {
    MenuId[s][l] = MainGrid(pp_Me) && MaxItemMenu > LK_MAIN_MENU_CENTRE ? LK_MAIN_MENU_CENTRE : 0;
    ScrollDspIndex[s][l] = 0;
    MenuStartId[s][l] = LK_LEVEL_FRESH;
    // A fresh phone-book main menu shows its first tab from the top.
    if (PhonebookTabs(pp_Me)) MainSubMenuId[s][0] = MainSubScrollDspIndex[s][0] = 0;
    // The highlighted tab's preview row starts at the top; the toolkit's entry opens on the row
    // its menu memory kept (once), the eighth tab keeps its own.
    const u8 tab = MenuId[s][0];
    if (l == 0 && tab == LK_MAIN_MENU_ST_ITEM && !PhonebookTabs(pp_Me)) {
      MainSubScrollDspIndex[s][tab] = gv_StDefaultMainMenu_offset;
      gv_StDefaultMainMenu_offset = 0;
    } else if (l == 0 && tab != LK_KEPT_TAB && tab < LK_PB_TAB_SLOTS) {
      MainSubScrollDspIndex[s][tab] = 0;
    }
  }
  PushMessageList = 0;
  return Next(pp_Me);
}
}  // namespace

void lk2_PushMenuLevel(t_me* pp_Me, const t_mcc* pp_Resume, u8 vp_State, t_LookList* pp_List) {
  t_MenuStack& st = pp_Me->s_MenuStack;
  u8 i = st.v_Index;
  if (i >= LK_MENU_STACK_SIZE) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LK_ERR_MENU_STACK_FULL);
    i = LK_MENU_STACK_SIZE - 1;
  }
  st.a_Mcc[i] = pp_Resume;
  st.a_State[i] = vp_State;
  st.a_List[i] = pp_List;
  st.CurrentMenuIndex[i] = CurrentMenu;
  if ((gs_look.v_flag & FL_STK_SESSION_ACTIVE) == 0 && st.v_Index < LK_MENU_STACK_SIZE) ++st.v_Index;
}

u16 MCFN_MCC_MENU(t_me* pp_Me) { return DescribeLevel(pp_Me, nullptr, false); }

u16 MCFN_MCC_DYNMENU(t_me* pp_Me) {
  // The list stays the application's; a level returned to keeps its own.
  t_LookList* list = static_cast<t_LookList*>(lk3_8ReadPointer());
  if (list == nullptr) list = pp_Me->p_List;
  return DescribeLevel(pp_Me, list, true);
}

u16 MCFN_MCC_NAVIGX(t_me* pp_Me) { return Navig(pp_Me); }

namespace {
// Operation types the menu wait tells apart beyond those the look's other parts name.
constexpr t_OperationType kNetRegistrationCnf = 0x2C09, kAtpDisconnectInd = 0x340B, kStkSetupCallInd = 0x361B,
                          kStkDisplayTextInd = 0x362B, kStkGetInputInd = 0x3643, kStkSelectItemInd = 0x365B;
constexpr u8 kRingAlertTimer = 61, kSmsAlertTimer = 62;

// The light store: the screen kept without its display, the machine reset, the current
// screen's restore procedures and screen-memory copies set up again; the event passed on.
u16 LightStore() {
  lk6_0StoreContext(LK_CTX_CALL_STATE, 0);
  const u16 answer = ResetWithoutStore();
  lk6_InitRestoreProc();
  lk6_InitRestoreScrMem();
  lk6_RegisterRestoreScrMem();
  return answer;
}
// The full store: the animation, icon and direct-menu timers and the preview melody stopped,
// the screen kept with its display, the machine reset, the event passed on.
u16 FullStore() {
  lk_StopTimer(TIMER_ANIMATION);
  lk_StopTimer(TIMER_ICON);
  lk_StopTimer(LK_TIMER_DMENU);
  hmel1_21SendStopMessage(0, 3);
  return ResetStoring();
}
bool InCall() { return (gs_look.v_flag & (FL_INCALL | FL_AT_CALL)) != 0; }

// An indication while a menu waits: what it interrupts decides whether the menu screen is kept
// with its display (it will be shown again as it was) or only its script position.
u16 NavigIndication() {
  switch (s_mes.v_OperationType) {
    case kAtpDisconnectInd:
      return ResetStoring();
    case MAPI_ATP_CONNECT_IND:
    case APPI_CALL_NOTIFICATION_IND:
    case MOBI_CLK_ALARM_EVENT_IND:
    case MAPI_IRMC_INBOX_OBJECT_IND:
    case APPI_STK_NOTIFICATION_IND:
    case kStkSetupCallInd:
    case kStkDisplayTextInd:
    case kStkGetInputInd:
    case kStkSelectItemInd:
      return FullStore();
    case APPI_NET_REGISTRATION_IND:
    case MAPI_WCTR_PUSH_MSG_NOTIFY_IND:
      lk_StopTimer(TIMER_TITLE_SLIDING);
      lk_StopTimer(TIMER_LIST_TEXT_SLIDING);
      lk_StopTimer(TIMER_LIST_VALUE_SLIDING);
      return ResetStoring();
    case MOBI_CLK_EVENT_IND:
    case APPI_PAP_BAT_FIELD_STATUS_IND:
      return check_low_info() ? FullStore() : LightStore();
    case APPI_NET_NO_REGISTRATION_IND:
      if (lkv_gv_Count_NoRegi_IND() != 1) return LightStore();
      mmi_vib_on_flag = 0;
      lk_StopTimer(kRingAlertTimer);
      lk_StopTimer(kSmsAlertTimer);
      lk_rout::Vibrator(false);
      return FullStore();
    case APPI_CALL_MO_SETUP_IND:
    case APPI_CALL_USER_ALERT_IND:
      return !InCall() || (gs_look.v_flag & FL_STK_SESSION_ACTIVE) != 0 ? FullStore() : LightStore();
    default:
      return LightStore();
  }
}
}  // namespace

u16 MCFN_MCC_NAVIG_S(t_me* pp_Me) {
  if (s_mes.v_IsTimer) {
    // The ring preview of a radio list starts once the highlight rests.
    if (s_mes.v_TimerID == lk_TimerIdentity(TIMER_USER_DELAY) && Previews() && (Flags() & LK_MENU_RADIO) != 0)
      lk8_RadioPreview(1);
    // The direct choice of a tab by digit is over.
    if (s_mes.v_TimerID == lk_TimerIdentity(LK_TIMER_DMENU)) DirectMenuActiveId = 0;
    return LK_CONSUMED;
  }
  if (IsKey()) return Key(pp_Me);
  if (Is(APPI_CALL_ASYNC_DISCONNECT_IND)) {
    // The call's end interrupts the menu: its timers and preview stop, the screen is kept.
    lk9_ClearAnimationMarks(pp_Me);
    hmel1_21SendStopMessage(0, 3);
    StopMenuTimers();
    return ResetStoring();
  }
  // A registration confirmed: the screen is kept without its display and the event goes on.
  if (Is(kNetRegistrationCnf)) return LightStore();
  if (IsInd() && gv_ActiveMenu_WaitingEvent_StatusFlag != 0 && gv_ActiveMenu_WaitingEvent_ArrivalFlag != 0) {
    // The event the dynamic menu waited for has come: the menu is built again.
    const t_mcc* indicator = IndicatorBefore(pp_Me->p_mcc);
    if (indicator != nullptr) {
      gv_ActiveMenu_WaitingEvent_ArrivalFlag = 0;
      pp_Me->p_mcc = indicator;
      return LK_GO_ON;
    }
  }
  if (IsInd()) return NavigIndication();
  return KeepForLater();
}

u16 MCFN_MCC_TITLE(t_me* pp_Me) {
  const t_mcc* m = pp_Me->p_mcc;
  CopyMenuTextTitle(reinterpret_cast<const char*>(lk_get_text(m->v_attrib2)), m->v_attrib3);
  return Next(pp_Me);
}

u16 MCFN_MCC_SET_SELECTED_ITEM(t_me* pp_Me) {
  gv_SetSelectedItem = static_cast<u8>(pp_Me->p_mcc->v_attrib3);
  return Next(pp_Me);
}

u16 MCFN_MCC_RESET_MENU_STACK(t_me* pp_Me) {
  pp_Me->s_MenuStack.v_Index = 0;
  const u8 s = Set();
  std::memset(MenuId[s], 0, sizeof MenuId[s]);
  std::memset(ScrollDspIndex[s], 0, sizeof ScrollDspIndex[s]);
  std::memset(MainSubScrollDspIndex[s], 0, LK_MENU_LEVELS);
  std::memset(MainSubMenuId[s], 0, LK_MENU_LEVELS);
  return Next(pp_Me);
}

u16 MCFN_MCC_REDUCE_MENU_STACK(t_me* pp_Me) {
  t_MenuStack& st = pp_Me->s_MenuStack;
  const u8 levels = pp_Me->p_mcc->v_attrib1;
  if (st.v_Index != 0 && st.v_Index >= levels) st.v_Index = static_cast<u8>(st.v_Index - levels);
  return Next(pp_Me);
}

u16 MCFN_MCC_RETMENU(t_me* pp_Me) {
  t_MenuStack& st = pp_Me->s_MenuStack;
  // Zero levels would resume at an entry never pushed: it counts as one.
  const u8 levels = pp_Me->p_mcc->v_attrib1 == 0 ? 1 : pp_Me->p_mcc->v_attrib1;
  // The screen stored for the level left (context 3) is not come back to.
  lk6_ClearOneContext(LK_CTX_CURRENT, 0);
  pp_Me->v_IndicatorMainDisplay = 0;
  if (st.v_Index == 0) return lk1_run_mcc(MCC_EXIT, pp_Me);
  if (st.v_Index < levels) {
    const u8 s = Set();
    std::memset(MenuStartId[s], LK_LEVEL_FRESH, sizeof MenuStartId[s]);
    std::memset(MenuId[s], 0, sizeof MenuId[s]);
    std::memset(ScrollDspIndex[s], 0, sizeof ScrollDspIndex[s]);
    gp_CurMenuList = nullptr;
    st.v_Index = 0;  // the levels are all left
    pp_Me->v_State = MCC_ZERO_S;
    pp_Me->v_MsgToBeRestored = LK_REPLAY_ALL;
    return LK_CONSUMED;
  }
  st.v_Index = static_cast<u8>(st.v_Index - levels);
  if (pp_Me->p_mcc->v_attrib2 == LK_RETMENU_REBUILD) return Rebuild(pp_Me, st.v_Index);
  return Resume(pp_Me, st.v_Index);
}

u16 MCFN_MCC_RET_MAINMENU(t_me* pp_Me) {
  t_MenuStack& st = pp_Me->s_MenuStack;
  // With nothing stacked there is no main menu to return to.
  if (st.v_Index == 0) return lk1_run_mcc(MCC_EXIT, pp_Me);
  st.v_Index = 0;
  return Resume(pp_Me, 0);
}

u16 MCFN_MCC_JUMPMENU(t_me* pp_Me) { return Next(pp_Me); }

u16 MCFN_MCC_ENAVIG_S(t_me*) { return LK_CONSUMED; }
u16 MCFN_MCC_INIT_DISPLAY_CONTEXT(t_me*) { return LK_CONSUMED; }

u16 MCFN_MCC_CNAVIG(t_me* pp_Me) {
  const t_mcc* m = pp_Me->p_mcc;
  const u8 op = m->v_ctrl_code;
  if (op == MCC_CNAVIG && !ItemChosen(m)) {
    // An item whose condition is false is passed over in the direction of the move.
    const bool back = g_OneItemBackwards && m != FamilyStart(m);
    if (!back) g_OneItemBackwards = false;
    pp_Me->p_mcc = back ? m - 1 : m + 1;
    return LK_GO_ON;
  }
  char text[LK_MENU_TEXT_SIZE + 1];
  const bool radio = op == MCC_ENAVIG || op == MCC_ENAVIGS || op == MCC_ENAVIGE;
  std::snprintf(text, sizeof text, "%s%s", radio && ItemChosen(m) ? "*" : "",
                reinterpret_cast<const char*>(lk_get_text(m->v_attrib5)));
  lk4_7WriteWindow(LK_ONE_ITEM_WINDOW, reinterpret_cast<const u8*>(text), static_cast<int>(std::strlen(text)), 0, 1, 0);
  DspOkExitSoftkey();
  pp_Me->v_State = MCC_NAVIG_S;
  pp_Me->v_KeyFilter = gv_CheckKeypadLock == 1 ? LK_ONE_ITEM_KEYS_KEYPAD_CHECK : LK_ONE_ITEM_KEYS;
  pp_Me->v_LongKeyFlag = 0;
  pp_Me->v_MsgToBeRestored = LK_NAVIG_REPLAY;
  return LK_CONSUMED;
}

u16 MCFN_MCC_DYNMENU_INDICATOR(t_me* pp_Me) { return Next(pp_Me); }

u16 MCFN_MCC_JUMPMAIN(t_me* pp_Me) {
  const u8 s = Set();
  const u8 tab = MenuId[s][0] < LK_PB_TABS ? MenuId[s][0] : 0;
  const u8 count = MaxItemMainSub[s][tab];
  if (count == 0) {
    // The tab's entries come from the phone book and the card: none is reported and the level is left.
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, LK_ERR_PB_JUMP_EMPTY);
    DisplayReport(REPORTTYPE_INFO, lk_get_text(LK_LABEL_LIST_EMPTY), SK_EXIT, REPORT_DSP_ALL);
    return static_cast<u16>(lk1_run_mcc(MCC_RETMENU, pp_Me));
  }
  const u8 n = static_cast<u8>((MainSubScrollDspIndex[s][tab] + MainSubMenuId[s][tab]) % count);
  // The level shown takes the tab's position; at the tabs' own level that
  // would overwrite the tab chosen, so it is kept there.
  const u8 l = Level();
  if (l != 0) {
    MenuId[s][l] = MainSubMenuId[s][tab];
    ScrollDspIndex[s][l] = MainSubScrollDspIndex[s][tab];
  }
  const t_mcc* entry = pp_Me->p_mcc + 1 + n;
  const t_mcc* link = static_cast<const t_mcc*>(entry->p_link);
  if (link == nullptr) return Next(pp_Me);
  pp_Me->p_mcc = link;
  return LK_GO_ON;
}
