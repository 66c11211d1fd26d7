// The idle screen's text block (operator and service-provider names, date,
// time and up to two information lines) in the idle text layer (screen 3),
// redrawn only when something it shows changed; the idle soft keys; the
// start-up greeting and name popups; "Searching" while no network is found.
#pragma once

#include "basictypes.h"
#include "lk1mcc.h"

// Layouts of the text block (the settings' gv_idletext).
inline constexpr u8 IDLE_TEXT_OFF = 0, IDLE_TEXT_TOP = 1, IDLE_TEXT_BOTTOM = 2;
// The key colour of the idle text layer: the wallpaper shows through it.
inline constexpr u16 LK_IDLE_KEY_COLOUR = 0x07E0;
inline constexpr u8 LK_IDLE_LINE_HEIGHT = 13, LK_IDLE_TEXT_FONT = 4;
// Line positions (y) of the two layouts; index 0 unused: 1-3 three main lines,
// 5-6 their information lines, 8-11 four lines, 13-14, 16-20 five lines, 21-22.
extern const u8 IDLE_TEXT_TOP_POS[23], IDLE_TEXT_BOTTOM_POS[23];

// The idle screen's texts, rebuilt at each drawing, and the operator line saved under "Searching".
inline constexpr unsigned LK_IDLE_TEXT_SIZE = 100;
extern char ga_TimeString[LK_IDLE_TEXT_SIZE], ga_DateString[LK_IDLE_TEXT_SIZE], ga_PLMNsaver[LK_IDLE_TEXT_SIZE];
// The saved FM channel's name as the idle screen last took it (31 octets).
extern char ga_FmChannelNemeIdle[31];
// Change detection of the last drawing.
extern u8 BackupSmsCount, BackupMclCount;
extern u32 IdleScreenFlag, IdleScreenFlag2;
extern char Backup_PLMNString[LK_IDLE_TEXT_SIZE];
// Forces one redraw (cleared by it); cleared after each drawing; 0 no search
// display, 1 one asked for, 2 "Searching" shown.
extern u8 gv_idle_cb_update, MustUpdate_Idle, idle_search_disp;

// The engine's idle chain (the idle hook starts it in the operational state):
// the organiser's restore when it asks, keypad configuration 1, no menu, the
// date/time and operator chains called, the idle animation (or the text
// block's redraw while it runs), the main indicator bar, the screen refreshed.
inline constexpr u16 LK_IDLE_CHAIN_LENGTH = 11;
extern const t_mcc mcc_lk_idle_screen[LK_IDLE_CHAIN_LENGTH];

// The clock tick's date and time texts, rebuilt from the clock at each minute in the stored
// date and time formats: the date in style D_TYPE_YMDW_02 (40 bytes) and D_TYPE_MDW (11 bytes,
// cut at a character), the time in the forms 0 and 1 (8 bytes each).
inline constexpr u16 LK_CLOCK_DATE_SIZE = 40, LK_CLOCK_DATE_SHORT_SIZE = 11, LK_CLOCK_TIME_SIZE = 8;
extern char ga_ClockDate[LK_CLOCK_DATE_SIZE], ga_ClockDateShort[LK_CLOCK_DATE_SHORT_SIZE];
extern char ga_ClockTime[2][LK_CLOCK_TIME_SIZE];
void lk9_ClockTickTexts();

// Draws the text block into the idle text layer when something changed or a redraw is forced.
void IdleDisplay();
// One line: the format window (0, yPos, 128, 13) in the font, on screen 3.
void IdleDisplayOneLine(s16 yPos, u16 textStyle, const char* textString, u8 textFont);
// The idle soft keys: "Unlock" under the key lock, else "Menu" and the context key.
void idle_SK_part();
// The idle screen's right soft key for the look's flags (missed call, unread message, voice mail, cell broadcast).
u16 idle_RightSoftKey();

// Start-up popups: the greeting (from the phone settings, "Hello" when none is
// set; drawn when vp_Show is not 0), the service-provider name, the SIM's operator name.
void GreetingDisplay(u8 vp_Show, u8 vp_Unused);
void SPN_Display();
void ONS_Display();
void Init_popup_draw(const char* pp_Text);
// The greeting text as GreetingDisplay reads it (UTF-8, at most 100 bytes with its 0).
void lk_GetGreetingText(char* pp_Out);

// The network-search display: asked for on a key release while no network is
// found, started by the next drawing ("Searching" for 217 ticks), stopped on
// the expiry of TIMER_IDLE_SEARCH or by the network application.
void idle_search_check();
void idle_search_start();
void idle_search_stop();

// With the folder closed and the display asleep (sleep state 1): the display wakes on TIMER_IDLE after 217 ticks.
void LCD_wakeup_folder_closed();
// With the display off (power saving) and the folder open: the caller draws into screen memory
// only, and the display wakes (true). Otherwise false.
extern u8 v_LcdUpdate_InLcdOffMode;
bool Check_Now_InLcdOffMode();
// The idle screen the clock's minute redraws while the display sleeps (its light fully off; with
// the folder open through Check_Now_InLcdOffMode and its wake-up marks): lk9_BeginIdleDrawing holds the refresh
// requests (the drawing stays in screen memory; nothing reaches the panel at a minute nobody sees) and
// lk9_EndIdleDrawing lets them go again; the key that
// wakes the display then refreshes the whole screen, which shows the idle screen current
// (lk9_ShowIdleDrawnAsleep, when the idle screen is the one shown).
void lk9_BeginIdleDrawing();
void lk9_EndIdleDrawing();
void lk9_ShowIdleDrawnAsleep(bool vp_IdleShown);
extern u8 gv_IdleDrawnAsleep;
// The display's wake-up: with it off, the folder open and a drawing made meanwhile, TIMER_IDLE
// (163 ticks) switches it on; with the folder closed and no call, TIMER_IDLE restarts for 326 ticks.
void lcd_wake_from_lcdoff_to_wakeupsub();
// State tests of the indicator and soft-key drawing: the browser's state; a name one line wide in font 4.
bool chk_wap_state();
bool chk_oneline_plmn_display(const char* pp_Text);
// The battery is low: reported (flag bit 7), the low-battery mark set and the level 0. Reported
// otherwise, the report and the mark are cleared.
inline constexpr u32 FL_LOW_BATTERY_REPORTED = 1u << 7;
bool check_low_info();
