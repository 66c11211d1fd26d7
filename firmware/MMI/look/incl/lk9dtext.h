// Display texts: a boxed text of a screen, framed or not, with a scroll bar
// or sliding along its line, laid out by one of the look's 40 predefined
// layouts (or the caller's own), and the look's variable colour codes that
// the layouts and the scripts name.
#pragma once

#include "basictypes.h"
#include "kre_text.h"
#include "lk6recs.h"

// The predefined layouts; DT_EXTINFO_USERSETTING keeps the caller's record.
enum t_DspTextExtInfo_Index : u8 {
  DT_EXTINFO_NORMAL = 0,
  DT_EXTINFO_CLASS0 = 1,
  DT_EXTINFO_CLASS0_2 = 2,
  DT_EXTINFO_USSD = 3,
  DT_EXTINFO_USSD_NOTIFY = 4,
  DT_EXTINFO_CBMSG = 5,
  DT_EXTINFO_CBMSG_WHITE = 6,
  DT_EXTINFO_CBMSG_WITH_TWO_LINE_TITLE = 7,
  DT_EXTINFO_SAT_DISP_TXT = 8,
  DT_EXTINFO_SAT_INPUT_TXT = 9,
  DT_EXTINFO_SAT_NOTIF_TXT = 10,
  DT_EXTINFO_EMAIL = 11,
  DT_EXTINFO_PBNAME_SEARCH = 12,
  DT_EXTINFO_PBSELECT_NUMBER = 13,
  DT_EXTINFO_ALERT = 14,
  DT_EXTINFO_PB_TEXT = 15,
  DT_EXTINFO_PB_TEXT2 = 16,
  DT_EXTINFO_GROUP_VIEW = 17,
  DT_EXTINFO_PB_ME_TYPE1 = 18,
  DT_EXTINFO_PB_ME_TYPE6 = 23,
  DT_EXTINFO_TYPE_PAGE_VIEW = 24,
  DT_EXTINFO_SMS_SENDING_NAME = 25,
  DT_EXTINFO_ORG_MEMO_SLIDING = 26,
  DT_EXTINFO_ORG_MEMO = 27,
  DT_EXTINFO_ORG_MEMO_PATTERN1 = 28,
  DT_EXTINFO_ORG_MEMO_PATTERN2 = 29,
  DT_EXTINFO_MIDDLE_CENTER = 30,
  DT_EXTINFO_MBOX_SLIDING = 31,
  DT_EXTINFO_MBOX_SLIDING2 = 32,
  DT_EXTINFO_MBOX_SLIDING3 = 33,
  DT_EXTINFO_POPUP_SCROLL = 34,
  DT_EXTINFO_POPUP_SCROLL2 = 35,
  DT_EXTINFO_PB_EMAIL_MEMO_TEXT = 36,
  DT_EXTINFO_MOBILE_TRACKER_AGREEMENT = 37,
  DT_EXTINFO_MOBILE_TRACKER_AGREEMENT2 = 38,
  DT_EXTINFO_ONE_LINE_SLIDE = 39,
  DT_EXTINFO_MAX = 40,
  DT_EXTINFO_USERSETTING = 255,
};

// Variable colour codes: the look's skin colours by name, resolved when a layout is loaded.
enum : u16 {
  VAR_COLOR_TITLE = 0xFF00,
  VAR_COLOR_TITLE_BOTTOM_LINE,
  VAR_COLOR_SOFTKEY,
  VAR_COLOR_LIST_NORMAL,
  VAR_COLOR_LIST_ACTIVE,
  VAR_COLOR_LIST_ONELINE,
  VAR_COLOR_LIST_ACTIVE_FONT,
  VAR_COLOR_LIST_NORMAL_FONT,
  VAR_COLOR_VALUE_LINE,
  VAR_COLOR_VALUE_MAIN,
  VAR_COLOR_VALUE_SHADOW,
  VAR_COLOR_SCROLLBACK_BOX,
  VAR_COLOR_SCROLLBACK_MAIN,
  VAR_COLOR_SCROLLBACK_SHADOW,
  VAR_COLOR_SCROLLBAR_BOX,
  VAR_COLOR_SCROLLBAR_MAIN,
  VAR_COLOR_SCROLLBAR_SHADOW,
  VAR_COLOR_REPORT,
  VAR_COLOR_REPORT_TITLE,
  VAR_COLOR_PB_MAIN,
  VAR_COLOR_PB_NUMDISP,
  VAR_COLOR_PB_SHADOW1,
  VAR_COLOR_PB_SHADOW2,
  VAR_COLOR_PB_HIGHLIGHT,
  VAR_COLOR_ORG_MEMO_MAIN,
  VAR_COLOR_ORG_MEMO_LINE,
  VAR_COLOR_ORG_COLOR12,
  VAR_COLOR_ORG_MEMO_MLINE,
  VAR_COLOR_PB_VIEW_TYPE_NAME,
  VAR_COLOR_MENU_TEXT_COLOR,
  VAR_COLOR_MENU_TEXT_COLOR2,
  VAR_COLOR_TEXT_BLACK_WHITE,
  VAR_COLOR_PB_RECORD_VIEW_BG,
  VAR_COLOR_LAST = VAR_COLOR_PB_RECORD_VIEW_BG,
};
// The scroll-back colours of the skin (the box, face and shadow behind a scroll bar).
extern u16 ScrollBackBoxColor, ScrollBackMainColor, ScrollBackShadowColor;

// Writable: the SIM toolkit sizes the prompt of its input (layout 9) to the box below it.
extern t_DspTextExtInfo ga_DspTextExtInfoTable[DT_EXTINFO_MAX];
// 1 while the sliding strip of that number is taken by a display text.
inline constexpr u8 LK_NB_SLIDING_STRIP = 4;
extern u8 fScreenID[LK_NB_SLIDING_STRIP];
// Text objects that slide (2048) or shift (512) move on a 1000 ms user timer.
inline constexpr u32 LK_DSPTEXT_MOVE_MS = 1000;

u16 lk_GetGlobalColor(u16 vp_Code);
// The layouts that on the light skin take the next row.
bool IsPatternDspTextExtInfo(u8 vp_Index);
void lk_GetDspTextExtInfo(t_DspTextExtInfo* pp_Info, u8 vp_Index);
// Loads the layout (unless 255; layout 3 always has scroll type 1) and a pool
// copy of the text (a null text an empty one).
void lk_SetDspText(t_DspText* pp_Dt, u8 vp_Index, const char* pp_Text);
// The areas of the text and scroll bar in the layout's box, the text object,
// a sliding strip and move timer when the text slides or shifts.
void MakeDspTextComData(t_DspText* pp_Dt);
u16 kcp_MakeTextObjWithTimer(const t_Position_t* pp_Pos, const t_kdxTextStyle_t* pp_Style, kdxText_t* pp_Text,
                             u16 vp_Back, u16 vp_Colour);
// Draws the marked parts (stObj): background and frame, the text, the scroll
// bar; Display2 draws over what is there (no background fills).
void DspText_Display(t_DspText* pp_Dt);
void DspText_Display2(t_DspText* pp_Dt);
// Lays out and draws a text in (x, y, w, h) on the target; refreshes the box with vp_Invalid on target 0.
void lk_TextDisplay(u16 x, u16 y, u16 w, u16 h, u8 vp_Target, t_DspText* pp_Dt, u8 vp_Index, const char* pp_Text,
                    u8 vp_Invalid);
void lk_TextDisplay2(u16 x, u16 y, u16 w, u16 h, u8 vp_Target, t_DspText* pp_Dt, u8 vp_Index, const char* pp_Text,
                     u8 vp_Invalid);
// Scrolls by one line for the up (4) or down (5) key; the key when it moved, else 0 (nothing is redrawn).
inline constexpr u8 LK_KEY_UP = 4, LK_KEY_DOWN = 5;
u16 lk_MoveText(t_DspText* pp_Dt, u8 vp_Key);
// One step of a moving text by its wrap mode: a shifting text moves its first
// character (with the marks composed on it) to its end when its line does not
// hold it whole, a toggling text shows its next line (after the last the
// first), a sliding text moves one pixel, from its widest position on to the
// way back; other modes do nothing.
void ChangeTextShift(u16 vp_Wrap, kdxText_t* pp_Text);
// Releases the text object, the copy of the text, the sliding strip and the move timer.
void lk_DspText_TextDestroy(t_DspText* pp_Dt);
