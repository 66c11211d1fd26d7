// The menu state of a menu screen that is stored: the level, its highlight and
// scroll place, the item texts and the dynamic menu's awaited events kept in a
// pool record of the stored screen, and brought back (or the dynamic menu built
// again) when the screen returns.
#include <cstring>

#include "basictypes.h"
#include "lk1look.h"
#include "lk1rout.h"
#include "lk2wait.h"
#include "lk8menu.h"
#include "lk9mcfn.h"
#include "rtkgener.h"

char gs_SavedMenuString[LK_MENU_SETS][LK_MENU_ITEMS][LK_MENU_TEXT_SIZE];

namespace {
constexpr u8 TIMER_INCOMING_ALERT_SET_MENU = 61, TIMER_SMS_ALERT_SET_MENU = 62;
constexpr u8 LK_SCROLL_KEPT_ITEMS = 5;  // a level of more items keeps its scroll place

struct t_lk_SavedMenu {
  u8 v_CurrentMenu, v_PreviousMenu, v_MaxItemMenu, v_OnPosition;
  u8 v_ScrollIndex, v_MenuId;  // of the current level, when it has more than five items
  u8 v_WaitingMark;            // the dynamic menu waited for events
  char (*p_Strings)[LK_MENU_TEXT_SIZE];
  t_LookList* p_List;
};

t_lk_SavedMenu* Record(const t_me* pp_Me) { return static_cast<t_lk_SavedMenu*>(pp_Me->s_UserData.p_Pointer); }
u8 Level(u8 vp_Menu) { return vp_Menu < LK_MENU_LEVELS ? vp_Menu : 0; }
void StopMenuTimers() {
  lk_StopTimer(TIMER_DISP);
  lk_StopTimer(TIMER_DEFAULT);
  lk_StopTimer(TIMER_TITLE_SLIDING);
}
}  // namespace

void lk_menu_api_ReleaseMenuData(t_me* pp_Me) {
  if (Record(pp_Me) != nullptr) RtkReleaseMemory(Record(pp_Me));
  pp_Me->s_UserData.p_Pointer = nullptr;
}

void lk_menu_api_SaveMenuData_NoCall(t_me* pp_Me, u8 vp_Nav) {
  if (vp_Nav == 0) {
    pp_Me->s_UserData.p_Pointer = nullptr;
    return;
  }
  if (gv_ActiveMenu_WaitingEvent_StatusFlag != 0) {
    // The events the interrupted menu waits for move aside; the next screen's menu has its own.
    std::memcpy(ga_InactiveMenu_WaitingEvent, ga_ActvieMenu_WaitingEvent, sizeof ga_InactiveMenu_WaitingEvent);
    std::memset(ga_ActvieMenu_WaitingEvent, 0, sizeof ga_ActvieMenu_WaitingEvent);
    gv_InactiveMenu_WaitingEvent_ArrivalFlag = 0;
  }
  StopMenuTimers();
  auto* r = static_cast<t_lk_SavedMenu*>(RtkGetMemory(sizeof(t_lk_SavedMenu)));
  pp_Me->s_UserData.p_Pointer = r;
  if (r == nullptr) return;  // no block: the menu comes back without its state
  *r = t_lk_SavedMenu{};
  const u8 set = lk_MenuSet(), level = Level(CurrentMenu);
  r->v_CurrentMenu = CurrentMenu, r->v_PreviousMenu = PreviousMenu, r->v_MaxItemMenu = MaxItemMenu;
  r->v_OnPosition = OnPosition;
  if (MaxItemMenu > LK_SCROLL_KEPT_ITEMS) {
    r->v_ScrollIndex = ScrollDspIndex[set][level];
    r->v_MenuId = MenuId[set][level];
  }
  r->v_WaitingMark = gv_ActiveMenu_WaitingEvent_StatusFlag;
  std::memset(gs_SavedMenuString[set], 0, sizeof gs_SavedMenuString[set]);
  std::memcpy(gs_SavedMenuString[set], MenuString, sizeof MenuString);
  r->p_Strings = gs_SavedMenuString[set];
  r->p_List = gp_CurMenuList;
}

void lk_menu_api_RestoreMenuData_NoCall(t_me* pp_Me) {
  t_lk_SavedMenu* r = Record(pp_Me);
  if (r == nullptr) return;
  CurrentMenu = r->v_CurrentMenu, PreviousMenu = r->v_PreviousMenu, MaxItemMenu = r->v_MaxItemMenu;
  OnPosition = r->v_OnPosition;
  gp_CurMenuList = r->p_List;
  gv_ActiveMenu_WaitingEvent_StatusFlag = r->v_WaitingMark;
  const u8 set = lk_MenuSet(), level = Level(CurrentMenu);
  const t_mcc* indicator =
      r->v_WaitingMark != 0 && pp_Me->p_mcc != nullptr ? lk2_DynMenuIndicator(pp_Me->p_mcc) : nullptr;
  if (indicator == nullptr) {
    if (MaxItemMenu > LK_SCROLL_KEPT_ITEMS) {
      ScrollDspIndex[set][level] = r->v_ScrollIndex;
      MenuId[set][level] = r->v_MenuId;
    }
    if (r->p_Strings != nullptr) std::memcpy(MenuString, r->p_Strings, sizeof MenuString);
    lk_menu_api_ReleaseMenuData(pp_Me);
    MenuStartId[set][level] = LK_LEVEL_RETURNED_LIST;
    lk_menu_api_DisplayMenu();
    return;
  }
  // The dynamic menu waited for events when it was interrupted: it is built again from its
  // indicator instruction (keeping its place unless an awaited event came meanwhile).
  if (gv_InactiveMenu_WaitingEvent_ArrivalFlag == 0) MenuStartId[set][level] = LK_LEVEL_RETURNED_LIST;
  std::memset(ga_InactiveMenu_WaitingEvent, 0, sizeof ga_InactiveMenu_WaitingEvent);
  lk_menu_api_ReleaseMenuData(pp_Me);
  pp_Me->p_mcc = indicator;
  pp_Me->v_State = MCC_DYNMENU_INDICATOR;
  lk1_2menu_edit_fsm();
}

void lk_menu_api_DisplayMenu() {
  t_me& me = gs_look.s_me;
  gv_ReturnedDynMenuFlag = gp_CurMenuList != nullptr ? 1 : 0;
  if (me.p_mcc == nullptr) return;
  me.v_State = me.p_mcc->v_ctrl_code;
  lk_Navig(&me);
}

void lk_menu_api_TerminateMenu(t_me* pp_Me) {
  lk_menu_api_ReleaseMenuData(pp_Me);
  StopMenuTimers();
  lk_StopTimer(TIMER_DMENU);
  mmi_vib_on_flag = 0;
  lk_rout::Vibrator(false);
  lk_StopTimer(TIMER_INCOMING_ALERT_SET_MENU);
  lk_StopTimer(TIMER_SMS_ALERT_SET_MENU);
  if (pp_Me->s_MenuStack.v_MenuType == MENU_CALLLOG && MenuDisth_CallLog == 1) MenuDisth_CallLog = 0;
}
