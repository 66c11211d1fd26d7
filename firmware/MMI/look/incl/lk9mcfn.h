// The screen-script instructions of sound, light, images, indicators, texts,
// boxes, soft keys, script timers and frame animations. None waits: each acts,
// moves the machine to the next instruction and answers 0 (go on).
#pragma once

#include "basictypes.h"
#include "lk1look.h"

u16 MCFN_MCC_MELODY(t_me* pp_Me);
u16 MCFN_MCC_MUTE(t_me* pp_Me);
u16 MCFN_MCC_LED(t_me* pp_Me);
u16 MCFN_MCC_SWITCH_OFF(t_me* pp_Me);
u16 MCFN_MCC_CHANGE_ORGAN(t_me* pp_Me);
u16 MCFN_MCC_STOPMELODY(t_me* pp_Me);
u16 MCFN_MCC_STOP_TIMER(t_me* pp_Me);
u16 MCFN_MCC_SET_ANIMATION(t_me* pp_Me);
u16 MCFN_MCC_SET_IMAGE(t_me* pp_Me);
u16 MCFN_MCC_SET_KEYBOARD(t_me* pp_Me);
u16 MCFN_MCC_SET_INDICATOR(t_me* pp_Me);
u16 MCFN_MCC_DISPLAY_INDICATOR(t_me* pp_Me);
u16 MCFN_MCC_WHISPER(t_me* pp_Me);

u16 MCFN_MCC_ICON(t_me* pp_Me);
u16 MCFN_MCC_ICON_ENABLE(t_me* pp_Me);
u16 MCFN_MCC_ICON1LINE(t_me* pp_Me);
u16 MCFN_MCC_CURSOR(t_me* pp_Me);
u16 MCFN_MCC_DISPLAY(t_me* pp_Me);
u16 MCFN_MCC_DISPLAYINVALID(t_me* pp_Me);
u16 MCFN_MCC_STATIC_REPORT(t_me* pp_Me);
u16 MCFN_MCC_FILLSCREEN(t_me* pp_Me);
u16 MCFN_MCC_FILLSCREEN_INVALID(t_me* pp_Me);
u16 MCFN_MCC_CLEAR_FMT(t_me* pp_Me);
u16 MCFN_MCC_CLEAR_FMTINVALID(t_me* pp_Me);
u16 MCFN_MCC_BACKDISPLAY(t_me* pp_Me);
u16 MCFN_MCC_SCREEN_DISPLAY(t_me* pp_Me);
u16 MCFN_MCC_SETFMT(t_me* pp_Me);
u16 MCFN_MCC_FMTDISPLAY(t_me* pp_Me);
u16 MCFN_MCC_BOXDSP(t_me* pp_Me);
u16 MCFN_MCC_BOXFILL(t_me* pp_Me);
u16 MCFN_MCC_SETICON(t_me* pp_Me);
u16 MCFN_MCC_SKDISPLAYINVALID(t_me* pp_Me);
u16 MCFN_MCC_SG_SKDISPLAY(t_me* pp_Me);
u16 MCFN_MCC_CLEAR_DISPLAY(t_me* pp_Me);
u16 MCFN_MCC_CLEAR_DISPLAYINVALID(t_me* pp_Me);
u16 MCFN_MCC_SKDISPLAY(t_me* pp_Me);
u16 MCFN_MCC_SCREEN_NOSIM(t_me* pp_Me);
u16 MCFN_MCC_TIMER(t_me* pp_Me);
u16 MCFN_MCC_ANIMATION(t_me* pp_Me);
u16 MCFN_MCC_DSPANIM(t_me* pp_Me);
u16 MCFN_MCC_DSPICON(t_me* pp_Me);
u16 MCFN_MCC_DSPANIMICON(t_me* pp_Me);

// Colour codes of the box instructions.
enum : u16 {
  GB_MAIN_BG_COLOR = 65520,
  GB_TITLE_COLOR = 65521,
  GB_SOFT_COLOR = 65522,
  GB_LIST_NORMAL_COLOR = 65523,
  GB_LIST_ACTIVE_COLOR = 65524,
  GB_LIST_ONELINE_COLOR = 65525,
};
u16 lk9_BoxColour(u16 vp_Code);
// The idle screen drawn under the idle animation's current frame, the whole screen refreshed.
void lk9_DrawIdleAnimationFrame();
// Forgets the running animation and animated icon: the screen's marks and the look's own.
void lk9_ClearAnimationMarks(t_me* pp_Me);
// Look timers the instructions name.
inline constexpr u8 TIMER_TEXT_SHIFT = 17, TIMER_CURSOR = 27, TIMER_VIB = 31, TIMER_SMS_VIB = 44;
// Vibration state the melody instruction reads and stops (the settings'
// and messaging application's marks).
extern u8 mmi_alert_type, mmi_vib_counter, mmi_sms_vib_counter, mmi_vib_on_flag;
extern u8 gv_power_onoff, gv_ConnectionTone;
// The message alert kind the messaging application reports (1: kind of the message alert).
u8 sms2_41GetSmsAlertInfo(u8 vp_What);
// The wallpaper setting and the picture-or-animation choice of the idle screen.
extern u8 gv_wallpaper, gv_AniOrPicture, gv_isORGVoiceRC;
// The message-sending screen slides the recipient's name under its picture.
extern u8 SmsSendingSliding;
// The running animated icon (0 none) and its frame counter.
extern u8 AnimIconTimerId, AnimIconTimerV;
// Forgets the instruction that started animated icon vp_Id.
void lk9_ClearAnimIconRecord(u8 vp_Id);
inline constexpr u8 LK_WALLPAPER_DOWNLOADED = 50;  // gv_wallpaper from here on: a wallpaper file
// The vibrator motor: bit 3 of the port.
inline constexpr u32 LK_VIBRATOR_PORT = 0xFFFF840A;
inline constexpr u16 LK_VIBRATOR_BIT = 0x0008;
