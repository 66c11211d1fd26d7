// The menus of the screen scripts: the menu state of the shown level (two
// sets of per-level arrays, 0 outside calls and 1 in a call), the moves of the
// selection in the 3 x 3 main menu and in the five-row lists, the preparation
// of a level from its menu instruction and again on a return, and the menu and
// navigation instructions that run them (MCC_MENU, the item families, the
// navigation wait, MCC_RETMENU and its kin).
#pragma once

#include "basictypes.h"
#include "kre1text.h"
#include "kre_text.h"
#include "lk1look.h"

inline constexpr u8 LK_MENU_SETS = 2, LK_MENU_LEVELS = 11, LK_MENU_ITEMS = 80;
inline constexpr u16 LK_MENU_TEXT_SIZE = 151, LK_MENU_LIST_COPY = 96;
inline constexpr u8 LK_NO_MENU = 0xFF;
inline constexpr u8 LK_LIST_ROWS = 5;  // rows of a list page
// Timer of the direct choice by digit in the phone-book main menu.
inline constexpr u8 LK_TIMER_DMENU = TIMER_DMENU;
inline constexpr u32 LK_DMENU_TICKS = 44;
// Presentation flags of a level (MenuAttrib4).
inline constexpr u16 LK_MENU_LEVEL_MASK = 0x000F, LK_MENU_NO_FILL = 0x0010, LK_MENU_RADIO = 0x0020,
                     LK_MENU_NUMBERED = 0x0040, LK_MENU_RADIO_MARKS = 0x0080, LK_MENU_RING_PREVIEW = 0x0100,
                     LK_MENU_TITLE_TEXT = 0x0200, LK_MENU_NO_FILL2 = 0x0400, LK_MENU_KEEP_NUMBER = 0x0800,
                     LK_MENU_PREVIEW_A = 0x1000, LK_MENU_PREVIEW_B = 0x2000, LK_MENU_PREVIEW_C = 0x4000,
                     LK_MENU_PREVIEWS = 0x7100, LK_MENU_ICONS = 0x8000;
// MenuAttrib5 bits that make a radio list the skin chooser.
inline constexpr u16 LK_MENU_SKIN_CHOOSER = 0xF000;
inline constexpr u16 LK_LABEL_SKIN = 784;
// Lists of more items show no numbers.
inline constexpr u8 LK_NUMBERED_ITEMS_MAX = 30;
inline constexpr u16 LK_VALUE_TEXT_SIZE = 97;
// MenuStartId of a level.
inline constexpr u8 LK_LEVEL_DRAWN = 0, LK_LEVEL_FRESH = 1, LK_LEVEL_RETURNED = 3, LK_LEVEL_RETURNED_LIST = 4;
// A push beyond the stack's last entry replaces the top entry and reports this non-blocking error.
inline constexpr u32 LK_ERR_MENU_STACK_FULL = 0x86013C00;
// MCC_RETMENU's mode (a2) that builds the level again from its scenario's MCC_SCEN_BEGIN, found
// within LK_SCENARIO_WALK instructions before the stacked one (none: blocking error).
inline constexpr u16 LK_RETMENU_REBUILD = 1;
inline constexpr u16 LK_SCENARIO_WALK = 512;
inline constexpr u32 LK_ERR_RETMENU_NO_SCENARIO = 0x86013D00;

// The engine's main-menu chain (the idle screen's left soft key starts it): level 0 of nine
// items labelled from LK_LABEL_MAIN_MENU, its back handling a return that ends the chain.
inline constexpr u16 LK_LABEL_MAIN_MENU = 1900;
// Levels whose item texts depend on an application: the call costs' level (first label 3142; its
// last item only while the call-cost entry is offered), the messages' levels with the transfer
// item (item 4 of the level from label 1353, the last item of the level from 1338; labels 3272
// with a choice, 3273 without), the toolkit prompt level (label 3218, two items: the second the
// toolkit's prompt, at most 18 bytes, else label 3219's first 18 bytes); the main menu's
// toolkit entry (initial item 10).
inline constexpr u16 LK_LABEL_CALL_COSTS = 3142, LK_LABEL_SMS_MENU_A = 1353, LK_LABEL_SMS_MENU_B = 1338,
                     LK_LABEL_TRANSFER_CHOICE = 3272, LK_LABEL_TRANSFER_NO_CHOICE = 3273, LK_LABEL_ST_ITEMS = 3218,
                     LK_LABEL_ST_PROMPT_ITEM = 3219;
inline constexpr u8 LK_SMS_TRANSFER_ITEM = 4, LK_ST_PROMPT_ITEM_MAX = 18, LK_MAIN_MENU_ST_ITEM = 10;
inline constexpr u16 LK_MAIN_MENU_CHAIN_LENGTH = 11;
extern const t_mcc mcc_lk_main_menu[LK_MAIN_MENU_CHAIN_LENGTH];

// An application's list that a dynamic menu shows (the item names stay the application's).
struct st_LookListItem {
  u8 v_Marked;  // radio lists: the item is marked; icon lists: the item's icon
  char* v_ItemName;
};
typedef struct st_LookListItem t_LookListItem;
struct st_LookList {
  u16 v_NumberOfItems;
  u16 v_SelectedItem;
  t_LookListItem* v_ListItems;
};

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
// The SIM toolkit's menu memory: the item chosen, and the first shown entry and row of the tab
// of a toolkit item chosen last (the toolkit's main-menu entry opens on that row once). The
// eighth tab keeps its preview row on a fresh main menu.
extern u8 gv_StSelectedItem, gv_StDefaultMainMenu_offset, gv_StDefaultMainMenu_base;
inline constexpr u8 LK_KEPT_TAB = 8;
// 1 while the call-log application shows its lists in the call-log menu (menu type
// MENU_CALLLOG): the ear key and the long presses of the ear and send keys are taken there,
// the volume keys move, and the application draws its own soft keys.
extern u8 MenuDisth_CallLog;
extern u8 gv_CheckKeypadLock;
// A dynamic menu's event arrived (it is then rebuilt), the level came back from
// a return, a message list asks its level to open on its selected item.
extern u8 gv_ActiveMenu_WaitingEvent_ArrivalFlag, gv_ReturnedDynMenuFlag, PushMessageList;
// The icon of each icon-list item (the applications' task hooks fill it).
extern u8 ga_MenuIndexImage[LK_MENU_ITEMS];

// ---- The phone-book main menu: level 0's items are tabs, each a list of
// entries (texts in SubMenu) seen through three rows.
inline constexpr u8 MENU_NONE = 0, MENU_MAIN = 1, MENU_PHONEBOOK = 2, MENU_CALLLOG = 3;
inline constexpr u8 LK_PB_TABS = 10, LK_PB_TAB_SLOTS = 51, LK_PB_ENTRIES = 51, LK_PB_ROWS = 3;
extern char SubMenu[LK_MENU_SETS][LK_PB_TABS][LK_PB_ENTRIES][LK_MENU_TEXT_SIZE];
extern u8 MainSubMenuId[LK_MENU_SETS][LK_PB_TAB_SLOTS];          // first shown entry of each tab
extern u8 MainSubScrollDspIndex[LK_MENU_SETS][LK_PB_TAB_SLOTS];  // highlighted row (0 to 2)
extern u8 MaxItemMainSub[LK_MENU_SETS][LK_PB_TAB_SLOTS];         // entries of each tab
// A tab without entries: the moves report this (non-blocking) and change nothing.
inline constexpr u32 LK_ERR_PB_TAB_EMPTY_UP = 0x86091340, LK_ERR_PB_TAB_EMPTY_DOWN = 0x86091441,
                     LK_ERR_PB_TAB_EMPTY_LEFT = 0x86091524, LK_ERR_PB_TAB_EMPTY_RIGHT = 0x86091628,
                     LK_ERR_PB_NO_TABS = 0x86090022, LK_ERR_PB_NO_SEGMENTS = 0x86090021,
                     LK_ERR_PB_JUMP_EMPTY = 0x86010B0A;
inline constexpr u16 LK_LABEL_LIST_EMPTY = 2282;
void ScrollUpPhonebookMainSubMenu();
void ScrollDownPhonebookMainSubMenu();
void ScrollLeftPhonebookMainSubMenu();
void ScrollRightPhonebookMainMenu();
// The phone-book main menu's body: the page strip of the tabs, the three rows
// of the current tab (from y 86) and their scroll bar at (124, 86, 4, 54).
void MainScreen();
void DisplayInitialProgressBar(u8 Index);
// Title, body and soft keys (vp_Full) or the body alone; starts TIMER_DMENU.
void lk8_DrawPhonebookMenu(bool vp_Full);
// TIMER_DMENU's expiry over a menu of the type: in the phone-book main menu
// while digits pick a tab, the page strip steps (LK_DMENU_STEPS of
// LK_DMENU_TICKS each, the strip alone refreshed); after the last step the
// direct choice ends and the body is drawn again.
inline constexpr u8 LK_DMENU_STEPS = 4;
inline constexpr s16 LK_PB_STRIP_HEIGHT = 5;
void lk8_DirectMenuExpiry(u8 vp_MenuType);
// The messaging application's preset mode changes the left soft key of the phone-book main menu.
extern u8 gv_SmsPresetMode;
u16 MCFN_MCC_JUMPMAIN(t_me* pp_Me);
// Pushes a level on the machine's menu stack (resume instruction, state, list;
// not growing in a toolkit session); a push beyond the last entry replaces the
// top entry with the non-blocking report LK_ERR_MENU_STACK_FULL.
void lk2_PushMenuLevel(t_me* pp_Me, const t_mcc* pp_Resume, u8 vp_State, t_LookList* pp_List);
// MCC_LIST: the selected item of the list in the edit buffer's pointer slot
// on one line ("*" before a marked one), Up and Down choosing the previous or
// next item with wrap; the choice keys write the index into the script
// variable and go on (with a1 1 the level is pushed first).
u16 MCFN_MCC_LIST(t_me* pp_Me);
u16 MCFN_MCC_LIST_S(t_me* pp_Me);

// A screen rectangle (the message header of the record left empty).
t_Position_t lk8_Pos(s16 x, s16 y, s16 w, s16 h);

// The set of arrays in use: 1 while a call is up, else 0.
u8 lk_MenuSet();
// Whether item i (from 0) of the shown level can be highlighted: its label is
// not empty and the SIM's service profile does not hide it.
bool lk_MenuItemShown(u8 vp_Item);
// 0 when the SIM's customer service profile hides item vp_Item (from 1) of
// the shown main-menu level, else 1 (always 1 in a call and in the phone-book,
// call-log and other menus of types 2 to 5).
u8 lk2_menu_CSPcheck(u8 vp_Item);
// The bytes of a text kept when it is cut to at most vp_Max bytes: its end, or the start of the
// first UTF-8 character that does not fit whole; nothing past vp_Max bytes is read.
u16 lk8_CharCut(const char* pp_Text, u16 vp_Max);
// The supplementary-services application groups the divert services: their items are never hidden.
extern u8 gv_SsDivertGrouping;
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
// The menu type of the current machine (MENU_NONE when the screen is no menu of its own).
u8 lk_GetMenuType();
// ---- Drawing (lk8mdraw.cpp), into screen memory ----------------------------------------
// The list presentations: the area (0, 21, 128, 90), six row lines 18 pixels
// apart from y 20, five rows from text y 22 (number icons from the level's
// NumberCtrl, none beyond 30 items; the highlighted row in ListActiveColor
// with its text sliding when wider than 104 pixels; hidden items fogged) and
// the scroll bar at (124, 21, 4, 89). The icon list draws each item's icon in
// place of the number, the radio list the radio marks; the skin chooser also
// switches the skin to the highlighted row.
void TitleAndLineMode();
void ImageMenu();
void RadioMenu(u8 MelStart);
// The presentation of the shown level by its flags.
void DisplaySubMenu();
void SubMenuTitle();
void MainMenuTitle();
// The 3 x 3 main-menu screen of the highlighted item: band, background, the
// item's animation, title and soft keys; the whole screen refreshed.
void lk8_DrawMainMenu();
// The highlighted text (v_DispText) at y in the format window's x; wider than
// validwidth it slides on TIMER_DISP (11 ticks a step).
void DisplayChoice(s16 y_pos, s16 validwidth);
void SaveCurListTextImage(const char* Text, u8 FontStyle, u8 Type);
// The slide steps of the highlighted text and of the value bubble (their timers' expiries).
void lk8_ChoiceSlidingExpiry();
void lk8_BubbleSlidingExpiry();
void DisplayScrollbar(const t_Position_t* pos, kdxScrollbar_t* obj);
void DispScrollBar(u16 SelectedIndex, u16 TotalIndex, u16 MaxItem, u16 StartY, u16 Height);
void DispPBScrollBar(u16 SelectedIndex, u16 TotalIndex, u16 MaxItem, u16 StartY, u16 Height);
extern u8 gv_Dir_Graphic_Id_List_View;
// The value of the setting at a menu path (main item, then vp_Depth levels'
// items, all from 1) into v_DefaultDispText; empty when the path shows none.
// The decimal form of a value (radix 10: up to six decimals, trailing zeros dropped; another
// radix from 2 to 36 the whole part only) written into buffer, which holds LK_DTOA_SIZE bytes.
inline constexpr u16 LK_DTOA_SIZE = 80;
char* dtoa(double value, char* buffer, int radix);
void GetDefaultMenuValue(u8 vp_MainItem, const u8* pp_Path, u8 vp_Depth);
// The value bubble under (or above, below y 93) the row at y_pos.
void DisplayDefault(s16 y_pos, s16 validwidth);
// The bubble of v_DefaultDispText with its text at row `row` (sliding when wider than validwidth on
// TIMER_DEFAULT). A list's bubble (pp_Window given) leaves the slide to the list, which gets the
// bubble's text window.
void lk8_DrawValueBubble(s16 row, s16 validwidth, t_Position_t* pp_Window = nullptr);
void DisplayMenuNumberAndValue(u8 RadioMenuId);
// The preview of a radio list's highlighted row (ring tones and alert melodies).
void lk8_RadioPreview(u8 MelStart);
// The previews of the settings' alert-type lists (the row highlighted): the incoming-call alert
// (0 the ring melody, 1 and 2 the vibration, 3 both) and the message alert (0 none, 1 its
// melody, 2 and 3 the vibration); the vibration goes on on the look's timers 61 and 62.
void MelodyOrVib_InRingtoneAlertTypeMenu(u8 Current_position);
void MelodyOrVib_InSMSAlertTypeMenu(u8 Current_position);
// The downloaded ring tone of the selected line (its incoming melody none of the built-in ones):
// its file name, at most 36 characters from settings block 0x0F01, becomes the multimedia sound name.
void lk8_TakeDownloadedRingName();
// Stops both previews: the melody, the vibration and their timers.
void lk8_StopAlertPreview();
// The ring preview's volume (1 to 5), stepped by the volume keys.
extern u8 mel_vol;
// The melody volume of the sound settings: bits 19 to 17 of block 0x0F01's first word.
u8 lk8_PreviewVolume();
extern char v_DispText[LK_MENU_TEXT_SIZE];
extern s16 y_Choice, Dfy_Choice;
extern t_Position_t D_SwingPos, Df_SwingPos;
extern u16 D_SwingWidth, D_SwingCount, Df_SwingWidth, Df_SwingCount;
extern u8 D_SwingDirection, Df_SwingDirection;
extern u8 gv_CurrentTextSliding, gv_TextSlidingStopandStart, gv_CurrentBubbleSliding;
extern char v_DefaultDispText[LK_VALUE_TEXT_SIZE];
// Copies a text as the title of level vp_MenuId (not 0), cut to 150 bytes.
void CopyMenuTextTitle(const char* Text, u16 vp_MenuId);
// Copies at most 96 bytes of a text as item vp_Index of the shown level (level not 0).
void CopyMenuTextList(const char* Text, u16 vp_MenuId, u16 vp_Index);
extern char TitleText[LK_MENU_SETS][LK_MENU_LEVELS][LK_MENU_TEXT_SIZE];

u16 MCFN_MCC_MENU(t_me* pp_Me);
u16 MCFN_MCC_DYNMENU(t_me* pp_Me);  // MCC_MENU over the list in the edit buffer's pointer slot
u16 MCFN_MCC_DYNMENU_INDICATOR(t_me* pp_Me);
u16 MCFN_MCC_CNAVIG(t_me* pp_Me);  // one item at a time (MCC_CNAVIG, MCC_NAVIG*, MCC_ENAVIG*)
u16 MCFN_MCC_NAVIGX(t_me* pp_Me);  // the item instructions of the static lists and MCC_*NAVIGSD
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

// ---- The menu state of a stored menu screen ----------------------------------------------
// Two saved copies of MenuString (0 outside calls, 1 in a call).
extern char gs_SavedMenuString[LK_MENU_SETS][LK_MENU_ITEMS][LK_MENU_TEXT_SIZE];
// Saving (with vp_Nav): the awaited events of a dynamic menu moved to the inactive table, the
// menu's slide timers stopped, a pool record of the level's state in pp_Me's user data and the
// item texts copied aside; without vp_Nav the user data is null.
void lk_menu_api_SaveMenuData_NoCall(t_me* pp_Me, u8 vp_Nav);
// Restoring: the level's state back and the level drawn again as returned to; a dynamic menu that
// waited for events is built again from its indicator instruction. Nothing without a record.
void lk_menu_api_RestoreMenuData_NoCall(t_me* pp_Me);
// Draws the current machine's menu level again from its item instruction.
void lk_menu_api_DisplayMenu();
// Ends a menu screen: its record released, the menu timers, the vibrator and the alert previews
// stopped, the call-log display mark cleared in the call-log menu.
void lk_menu_api_TerminateMenu(t_me* pp_Me);
// Gives back the saved menu record of pp_Me, if any.
void lk_menu_api_ReleaseMenuData(t_me* pp_Me);
// The navigation wait's entry (draws the level of the machine's item instruction and waits), and
// the dynamic menu's indicator instruction before pp_Mcc (null: none).
u16 lk_Navig(t_me* pp_Me);
const t_mcc* lk2_DynMenuIndicator(const t_mcc* pp_Mcc);
