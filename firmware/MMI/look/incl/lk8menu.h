// The menus of the screen scripts: the menu state of the shown level (two
// sets of per-level arrays, 0 outside calls and 1 in a call), the moves of the
// selection in the 3 x 3 main menu and in the five-row lists, the preparation
// of a level from its menu instruction and again on a return, and the menu and
// navigation instructions that run them (MCC_MENU, the item families, the
// navigation wait, MCC_RETMENU and its kin).
#pragma once

#include "basictypes.h"
#include "lk1look.h"

inline constexpr u8 LK_MENU_SETS = 2, LK_MENU_LEVELS = 11, LK_MENU_ITEMS = 80;
inline constexpr u16 LK_MENU_TEXT_SIZE = 151, LK_MENU_LIST_COPY = 96;
inline constexpr u8 LK_NO_MENU = 0xFF;
inline constexpr u8 LK_LIST_ROWS = 5;  // rows of a list page
// Timer of the direct choice by digit in the phone-book main menu.
inline constexpr u8 LK_TIMER_DMENU = 12;
inline constexpr u32 LK_DMENU_TICKS = 44;
// Presentation flags of a level (MenuAttrib4).
inline constexpr u16 LK_MENU_LEVEL_MASK = 0x000F, LK_MENU_NO_FILL = 0x0010, LK_MENU_RADIO = 0x0020,
                     LK_MENU_NUMBERED = 0x0040, LK_MENU_RING_PREVIEW = 0x0100, LK_MENU_NO_FILL2 = 0x0400,
                     LK_MENU_KEEP_NUMBER = 0x0800, LK_MENU_PREVIEWS = 0x7100, LK_MENU_ICONS = 0x8000;
// MenuStartId of a level.
inline constexpr u8 LK_LEVEL_DRAWN = 0, LK_LEVEL_FRESH = 1, LK_LEVEL_RETURNED = 3, LK_LEVEL_RETURNED_LIST = 4;
// A push beyond the stack's last entry replaces the top entry and reports this non-blocking error.
inline constexpr u32 LK_ERR_MENU_STACK_FULL = 0x86013C00;

extern u8 CurrentMenu, PreviousMenu, MaxItemMenu;
extern u8 MenuStartId[LK_MENU_SETS][LK_MENU_LEVELS];
extern u8 MenuId[LK_MENU_SETS][LK_MENU_LEVELS];          // first shown item (main menu: the selected item)
extern u8 ScrollDspIndex[LK_MENU_SETS][LK_MENU_LEVELS];  // highlighted row of the page
extern u8 MenuAttrib1[LK_MENU_SETS][LK_MENU_LEVELS];
extern u16 MenuAttrib2[LK_MENU_SETS][LK_MENU_LEVELS], MenuAttrib3[LK_MENU_SETS][LK_MENU_LEVELS],
    MenuAttrib4[LK_MENU_SETS][LK_MENU_LEVELS], MenuAttrib5[LK_MENU_SETS][LK_MENU_LEVELS],
    NumberCtrl[LK_MENU_SETS][LK_MENU_LEVELS];
extern char MenuString[LK_MENU_ITEMS][LK_MENU_TEXT_SIZE];
extern t_LookList* gp_CurMenuList;
extern u8 OnPosition, gv_SelectedMenu, gv_SetSelectedItem, DirectMenuActiveId;
extern u8 gv_CheckKeypadLock;

// The set of arrays in use: 1 while a call is up, else 0.
u8 lk_MenuSet();
// Whether item i (from 0) of the shown level can be highlighted: its label is
// not empty and the SIM's service profile does not hide it.
bool lk_MenuItemShown(u8 vp_Item);
// 0 when the SIM's customer service profile hides item vp_Item (from 1), else 1.
u8 lk2_menu_CSPcheck(u8 vp_Item);
// The menu state as at the look's start.
void lk8_InitMenus();

void MenuSetting(u8 v_attrib1, u16 v_attrib2, u16 v_attrib3, u16 v_attrib4, u16 v_attrib5, u8 p_EntryType);
void ReturnMenuNew();
void ScrollUp();
void ScrollDown();
void MainMenuScrollUp();
void MainMenuScrollDown();
void MainMenuScrollLeft();
void MainMenuScrollRight();
u8 GetSelectedIndex();
// The frame of a text list: the area in ListNormalColor, the six row lines in
// ListOneLineColor, the highlighted row (of the five shown, 18 pixels apart from
// y 21) in ListActiveColor over its bottom line in ListActiveBottomColor; into
// screen memory, without a refresh.
void TitleAndLineMode();
// Copies a text as the title of level vp_MenuId (not 0), cut to 150 bytes.
void CopyMenuTextTitle(const char* Text, u16 vp_MenuId);
// Copies at most 96 bytes of a text as item vp_Index of the shown level (level not 0).
void CopyMenuTextList(const char* Text, u16 vp_MenuId, u16 vp_Index);
extern char TitleText[LK_MENU_SETS][LK_MENU_LEVELS][LK_MENU_TEXT_SIZE];

u16 MCFN_MCC_MENU(t_me* pp_Me);
u16 MCFN_MCC_NAVIGX(t_me* pp_Me);  // the item instructions of the static lists
u16 MCFN_MCC_NAVIG_S(t_me* pp_Me);
u16 MCFN_MCC_TITLE(t_me* pp_Me);
u16 MCFN_MCC_SET_SELECTED_ITEM(t_me* pp_Me);
u16 MCFN_MCC_RESET_MENU_STACK(t_me* pp_Me);
u16 MCFN_MCC_REDUCE_MENU_STACK(t_me* pp_Me);
u16 MCFN_MCC_RETMENU(t_me* pp_Me);
u16 MCFN_MCC_RET_MAINMENU(t_me* pp_Me);
u16 MCFN_MCC_JUMPMENU(t_me* pp_Me);
u16 MCFN_MCC_ENAVIG_S(t_me* pp_Me);
u16 MCFN_MCC_INIT_DISPLAY_CONTEXT(t_me* pp_Me);
