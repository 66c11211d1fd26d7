// What the look asks of the display process and the environment manager.
#pragma once

#include "basictypes.h"
#include "kre1draw.h"
#include "kre_text.h"

// The look's drawing mutex (kernel semaphore LK_DRAW_SEMAPHORE, 1 in the start
// configuration): every entry point that touches screen memory or the format
// window holds it for the call, so that the browser's task and the
// multimedia messaging device layer do not draw into a half-drawn widget.
// A task that holds it may take it again (the widgets call the primitives);
// with no task running (the start, the host tests) there is nothing to exclude.
inline constexpr u8 LK_DRAW_SEMAPHORE = 104;
void lk4_DrawLock();
void lk4_DrawUnlock();
struct LkDrawGuard {
  LkDrawGuard() { lk4_DrawLock(); }
  ~LkDrawGuard() { lk4_DrawUnlock(); }
  LkDrawGuard(const LkDrawGuard&) = delete;
  LkDrawGuard& operator=(const LkDrawGuard&) = delete;
};

// Has the display process initialise the display.
void lk4_0InitLCD();
// The hold of the refresh requests (lk4_HoldRefresh, lk4_RefreshHeld) is the display driver's
// (kre1draw.h): a display asleep is drawn into screen memory and refreshed whole when it wakes.
// Sends a message of the look (process 51) with a copy of the body to a process.
void lk4_SendToProcess(u8 vp_To, u16 vp_Op, const u8* pp_Body, u16 vp_Length);
// Tells the environment manager whether the key lock is on (1) or off.
void lk4_KeylockInd(u8 v_status);
// Copies a rectangle between screens (and from a sliding strip) through the display driver.
void lk4_CopyScreen(u8 DstScreenId, u16 DstPos_x, u16 DstPos_y, u16 DstPos_w, u16 DstPos_h, u8 SrcScreenId,
                    u16 SrcPos_x, u16 SrcPos_y, u16 SrcPos_w, u16 SrcPos_h);
// Fills the rectangle on a screen (0..3) or sliding strip (16..19) through the box fill.
void lk4_20DrawFillBox(t_Position_t Pos, u16 color, u16 rop, u8 ScreenId);
// Draws a picture on the area's screen; with `invalid` the rectangle is then
// refreshed (first, while the low-battery switch-off animation runs, the
// "Recharge battery" label is written over the top). A null picture draws nothing.
void lk4_8GraphicWindow(u8 v_AreaId, s16 x_pos, s16 y_pos, s16 width, s16 height, u32 size, u8 bit_size, u8 version,
                        const u8* Graphic, u8 rop, u8 invalid);
// The refresh request from the background screen's choice with mainsub 0.
void lk4_14BackLcdInvalidate(s16 x_pos, s16 y_pos, s16 width, s16 height, u8 v_back);
// The display control: nothing to do in this one-display handset.
void lk4_LcdCtrlReq(u16 ctrl, u16 temp);
// kdx_DisplayString without a result.
void kdxDisplayString(const t_Position_t* area, const t_kdxTextStyle_t* style, const u8* str, u16 startpos, u16 length,
                      u16 v_FontColor, u8 Target);
// Renders at most StrLength bytes (never more than 152) of a text into a sliding strip.
inline constexpr u16 LK_SLIDING_TEXT_MAX = 152;
void lk4_SlidingText(const u8* p_Text, u16 StrLength, u8 FontStyle, u8 ScreenId, u16 BackColor, u16 TextColor);

// The format window the text window draws into; each line lk4_10WriteWindow
// draws moves it down (fy_pos) and shrinks it (f_height) unless the format
// asks for a single line. The font is f_font (kre_text.h).
extern s16 fx_pos, fy_pos, f_width, f_height;
// Format word bits this layer acts on; all bits go on to the string drawing.
inline constexpr u16 LK_FMT_WORDWRAP = 0x0002, LK_FMT_CENTRE = 0x0004, LK_FMT_RIGHT = 0x0100, LK_FMT_SHOW_END = 0x0200,
                     LK_FMT_SINGLE_LINE = 0x0800;
inline constexpr u32 LK_ERR_SPACE_WIDTH = 0x86040706, LK_ERR_RIGHT_ALIGN_WIDTH = 0x86040B3A;
// Lines of at most 96 units are drawn.
inline constexpr u16 LK_LINE_MAX = 96;
// UTF-8 text of v_StrLen bytes into the format window: wrapped (by words with
// format bit 0x0002, a combined Thai cell kept whole), centred (0x0004), right
// aligned (0x0100) or ending visible (0x0200); with v_Invalid each line's
// window is refreshed.
void lk4_10WriteWindow(const u8* v_String, int v_StrLen, u16 v_Format, u8 v_Invalid, u8 v_back, u16 v_Color,
                       u8 v_LcdId);
void lk4_10WriteWindow1(s16 xpos, s16 ypos, s16 width, s16 height, u8 font, const u8* v_String, int v_StrLen,
                        u16 v_Format, u8 v_Invalid, u8 v_back, u16 v_Color, u8 v_LcdId);
// One line of the format window (centred with bit 0x0004), at most 96 units.
void lk4_11FmtWriteLCD(const u16* v_String, int v_StrLen, int v_ImgLen, u16 v_Format, u8 v_Invalid, u8 v_LcdId,
                       u8 v_back, u16 v_Color, int v_StartOffset);
// Label rows in font 7 (11 rows: y 0, 0, 16, 32 ... 144; 128 x 16): the high
// nibble of v_Window the first row, the low nibble the count (0x99: row 2, 8 rows).
void lk4_7WriteWindow(u8 v_Window, const u8* v_String, int v_StrLen, u16 v_Format, u8 v_Invalid, u8 v_LcdId);
// One label row at y = v_AreaId (centred with bit 0x0004), at most 96 units.
void lk4_2WriteLCD(u8 v_AreaId, const u16* v_String, int v_StrLen, int v_ImgLen, u16 v_Format, u8 v_Invalid, u8 v_LcdId,
                   int v_StartOffset);

// The global tick (lk4tim.h): seconds and microseconds counted since the start.
extern u32 v_Global_sec, v_Global_microsec;
enum : u8 {
  GLOBALTICK_SEC = 0,
  GLOBALTICK_100MILISEC = 1,
  GLOBALTICK_10MILISEC = 2,
  GLOBALTICK_MILISEC = 3,
  GLOBALTICK_MICROSEC = 4
};
void lk_StartGlobalTimer();
void lk_StopGlobalTimer();
// The count in the unit of the type (modulo 2^32); 0 for another type.
u32 lk_GetGlobalTickCount(u8 Type);

// Audio requests: the microphone muted (1) or not; the organ of an audio type.
void lk4_4Mute(u8 v_Mute);
void lk4_9ChangeOrgan(u8 v_AudioType, u8 v_Organ);
// The LED requests: nothing to do on this handset.
void lk4_5ActivateLed(u16 v_Loop, u16 v_ActiveTime, u16 v_PassiveTime);
void lk4_6DeactivateLed();
// Whisper mode on (1) or off: the audio driver's mark, applied by the audio
// process when its whisper timer (restarted here, 44 ticks) expires.
void lk4_Whisper(u8 v_Whisper);

// The display light (id 0) or the key light (any other id). With the stored
// settings the light and dimming times follow the settings and the handset's
// state (folder, low battery, editor, stopwatch, download, key lock, call,
// browser, SOS message); without them on-seconds 0 switches the light off and
// other values light it that long. Settings outside 0..4 take the nearest listed value.
void lk4_BackLight(u8 BackLightId, u16 OnSec, bool UseE2p_TimeValue);
// The display light asked of the cyclic process with its active and dim times in milliseconds (an SOS
// message run keeps it lit whatever is asked).
void lk4_MainLightReq(u32 vp_ActiveMs, u32 vp_DimMs);
// The light and dim times of the settings (gv_backlight, gv_dim; values above 4 as 4).
u32 lk4_SettingLightMs();
u32 lk4_SettingDimMs();
// The folder counts as closed when the engine's mark and the folder detector's both say so: a handset
// without a detector keeps the detector's mark open, and its keys light the display like an open folder's.
bool lk4_FolderClosed();
// Marks that keep the light on: set by the stopwatch and by a download, cleared by each stored-setting light request.
extern bool stopwatch_flag, java_download_flag;

// Key tones: 62 accepted key, 86 rejected key, 91 to 102 the digit keys (90 +
// the digit, 100 the key 0, 101 star, 102 hash), 109 and 110 played even with
// key tones off. Nothing while the FM radio is on, while an alerting call
// still rings, or for a digit while DTMF tones are off in a call; the level
// is the in-call key-tone level in a call, 1 during automatic redial, else the
// key-tone level; the key-tone mode picks what plays.
void generate_key_tone(u8 id);
inline constexpr u8 LK_TONE_ACCEPT = 62, LK_TONE_REJECT = 86, LK_TONE_DIGIT_FIRST = 91, LK_TONE_DIGIT_LAST = 102,
                    LK_TONE_ALWAYS_1 = 109, LK_TONE_ALWAYS_2 = 110;
// A melody started for the environment manager's test program, unless the
// state forbids it: switching off only melody 130; with the indicative tones
// off melodies 133 and 134 only for a toolkit play-tone command in a session.
// The duration and mark are not passed on.
void hmel1_20SendStartMessage_chk(u8 vp_MelodId, u8 vp_Level, u8 vp_Priority, u32 vp_Duration, u8 vp_STKMark);
// 1 while the indicative tones are on (the settings' tone choice).
u8 lk_Get_Indicative_Tones_State();
// The running animation (11: the low-battery switch-off animation).
extern u8 AnimationTimerId;
inline constexpr u8 LK_ANIM_LOW_BATTERY_OFF = 11;
// The display driver's light state (v_din_LcdlightOn) with the light fully off.
inline constexpr u8 LK_DISPLAY_LIGHT_OFF = 4;

// Set by the idle screen while digits typed there are being dialled.
extern u8 gv_DigitKeyInIdle;
