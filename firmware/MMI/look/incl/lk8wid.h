// The look's widgets over the drawing primitives: the soft-key bar (rows 111
// to 127), the title band (rows 0 to 20) with the vertical sliding of a title
// that does not fit, and the popups (window (8, 14, 112, 95) over the dimmed
// screen): reports, confirmations and the supplementary-service report.
// Texts are UTF-8; a null text is an empty one.
#pragma once

#include "basictypes.h"
#include "kre_text.h"

// ---- Soft keys ----------------------------------------------------------------------------
// The bar: a text wins over the icon of its side; SK_EXIT shows soft key 14
// ("Back"); too-long labels are cut to 35 pixels and end with "."; the middle
// icons ICON_MUTE / ICON_MUTE_BLACK select the speaker layout. invalid 1
// refreshes the bar.
void DrawSoftkey(const u8* S_skl, u8 I_skl, const u8* S_skr, u8 I_skr, const u8* S_sketc, u16 I_sketc, u8 invalid);
void Reg_Draw_Softkey(const u8* S_skl, u8 I_skl, const u8* S_skr, u8 I_skr, const u8* S_sketc, u16 I_sketc, u8 invalid);
// The bar from a script instruction's soft-key ids (application number, left, right).
void SoftkeyDisplay(u8 v_attrib1, u16 v_attrib3, u16 v_attrib4);
void SoftkeyDisplayInvalid(u8 v_attrib1, u16 v_attrib3, u16 v_attrib4);
void DspOkExitSoftkey();
// Cuts the text in place to what fits in `width` pixels of the font; its new byte length.
u16 lk_PackedString(u8* text, u16 width, u8 font);
// Set while the bar shows the loudspeaker labels (DrawSoftkey clears it).
extern u8 gv_Loud_Spk_flag2;
inline constexpr u16 LK_SOFTKEY_LABEL_MAX = 54;

// ---- Titles -------------------------------------------------------------------------------
enum : u8 {
  TITLE_FILLBOX1 = 0,
  TITLE_POPUP = 1,
  TITLE_FILLBOX_TWOLINE = 2,
  TITLE_NO_WRAP = 3,
  TITLE_FILLBOX_ARROW = 4,
  TITLE_FILLBOX_ARROW_WITH_ATTACHMENT = 5
};
inline constexpr u16 LK_TITLE_MAX = 270;
// Draws a title of the type (invalid 1 refreshes (0, 0, 128, 21)); a title
// wider than its window slides vertically through its lines on screen 1.
void DrawTitle(const u8* S_Title, u8 Type, u8 Invalid);
// DrawTitle of the text of label Index; SG is not used.
void DisplayTitle(u16 SG, u16 Index, u8 Type, u8 Invalid);
void Reg_Draw_Title(const u8* s_Title, u8 Type, u8 Invalid);
// The sub-menu title bar picture at (0, 0), no refresh.
void DrawTitleBG();
// The title sliding timer's expiry: the next row of the sliding title.
void lk8_TitleSlidingExpiry();
extern t_Position_t Title_SwingPos;
extern u16 Title_SwingCount, Title_SwingLines;
inline constexpr u32 LK_TITLE_SLIDE_TICKS = 11, LK_TITLE_PAUSE_TICKS = 217;

// ---- Popups and reports -------------------------------------------------------------------
enum : u8 {
  REPORTTYPE_NONE = 0,
  REPORTTYPE_INFO = 1,
  REPORTTYPE_SAVE = 2,
  REPORTTYPE_DELETE = 3,
  REPORTTYPE_CONFIRM = 4,
  REPORTTYPE_WARNING = 5,
  REPORTTYPE_ERROR = 6,
  REPORTTYPE_SS = 7,
  REPORTTYPE_SS_STATUS = 8,
  REPORTTYPE_PROCESS = 9,
  REPORTTYPE_LOW_BATTERY = 10,
  REPORTTYPE_LOCKED = 11,
  REPORTTYPE_UNLOCKED = 12,
  REPORTTYPE_KEYLOCK_TYPE1 = 13,
  REPORTTYPE_KEYLOCK_TYPE2 = 14,
  REPORTTYPE_KEYLOCK = 15,
  REPORTTYPE_KEYUNLOCK = 16,
  REPORTTYPE_QUIET_OFF = 17,
  REPORTTYPE_CHANGE = 18
};
enum : u8 { REPORT_DSP_ALL = 0, REPORT_DSP_ICON = 1 };
inline constexpr u16 LK_REPORT_TEXT_MAX = 676;
// The type of the report on screen.
extern u8 ReportType;
extern u8 DspReportStr1[LK_REPORT_TEXT_MAX + 1], DspReportStr2[LK_REPORT_TEXT_MAX + 1],
    DspReportStr3[LK_REPORT_TEXT_MAX + 1], DspReportStr[2032];

// The frame, the title and the soft band over the screen dimmed outside the window; no refresh.
void lk_DrawPopup(const u8* p_Title, const u8* pskl, u8 Icon_skl, const u8* pskr, u8 Icon_skr);
void lk_DrawWatermark_Popup(u8 id);
// The watermark of a report type and of a confirmation type on the current skin.
u8 lk8_ReportWatermark(u8 type);
u8 lk8_ConfirmWatermark(u8 type);
void DisplayReport(u8 type, const u8* Str, u8 Icon_skr, u8 dspmode);
// DisplayReport, then the report's tone (Melody 1) and the display light (BackLight 1).
void lk_DisplayReport(u8 type, const u8* Str, u8 Icon_skr, u8 dspmode, u8 Melody, u8 BackLight);
void DisplayReportMore(u8 type, const u8* Str1, const u8* Str2, const u8* Str3, u8 dspmode);
// The notice: a popup without title or keys, the skin's notice picture (built-in image 8 dark, 9
// light) and the text in (10, 73, 108, 35); the whole screen refreshed.
inline constexpr u8 LK_NOTICE_STORE = 3;
inline constexpr u16 LK_NOTICE_IMAGE_DARK = 8, LK_NOTICE_IMAGE_LIGHT = 9, LK_NOTICE_IMAGE_MODE = 32;
void DisplayNotice(u8 type, const u8* Str);
// A question popup; a main text of 5 lines or more selects the menu keyboard so the keys scroll it.
void DrawConfirm(u8 reporttype, const u8* str_title, const u8* str_skl, u8 icon_skl, const u8* str_skr, u8 icon_skr,
                 const u8* str_main, u8 invalid);
void Reg_Draw_Confirm(u8 reporttype, const u8* str_title, const u8* str_skl, u8 icon_skl, const u8* str_skr,
                      u8 icon_skr, const u8* str_main, u8 invalid);
// The supplementary-service report from the edit buffer (lines at 1, 2, 2, title at 2).
void DisplaySSReport();
// Static reports: the report's animated icon (id 3 none and information, 4 save, 5 delete, 6 warning;
// other types keep the id; ids without frames show none) over its text, TIMER_ICON started for the
// frame's 700 ms (76 ticks; moving the frames on comes with the animations).
void StartStaticReport(u8 type, const u8* string);
void StopStaticReport(u8 type);
void DisplayStaticReport(u8 type, const u8* string);
// Loads frame `frame` of the animated icon into the animated-icon registers; false for an id without
// frames. A frame of duration 0xFFFF or more ends the animation (TIMER_ICON stopped).
bool DisplayAnimIcon(u8 frame);
extern u8 AnimIconId;
extern s16 AnimIx_pos, AnimIy_pos, AnimIwidth, AnimIheight;
extern u16 AnimIsize;
extern u8 AnimIbit_size, AnimIversion, AnimIrop;
extern u16 AnimIduration;
extern const u8* AnimIGraphic;
struct AnimIconFrame_t {
  s16 x, y, width, height;
  u16 duration;  // milliseconds
  const u8* bitmap;
};
inline constexpr u8 LK_ANIM_ICON_IDS = 6, LK_ANIM_ICON_FRAMES = 13;
extern const u8 AnimIconIndex[LK_ANIM_ICON_IDS];
extern const AnimIconFrame_t AnimIconTable[LK_ANIM_ICON_FRAMES];

// The boxed text report (at most 4 lines of 17 bytes).
void DspTimeReport(const u8* v_String, u8 v_Format, u8 v_LcdId);

// ---- The idle screen's answers the widgets ask (lk9idle.cpp) ----
// The idle screen is shown with no menu, its animation running and the picture under the bars
// (a wallpaper below 8 or an animation 98 rows or taller).
bool Chk_Idle_state();
// The soft-key bar keeps its own background: no wallpaper (8), or an animation shorter than 98 rows.
bool Chk_SoftBack_state();
// The indicator bar takes its plain background: a full-size wallpaper, or the access application
// in a failure state.
bool Chk_IndicatorBack_state_on();
// The indicator bar shows the picture under it: with the folder closed outside calls (the picture
// under the bars), or on the idle screen itself with the picture under the bars.
bool Chk_IndicatorBack_state_off();
