// The status-indicator bar (the top 14 rows): thirteen indicators, each off,
// on or flashing with its picture step, set from the applications' events,
// redrawn over the bar's background, copied to screen 4, and flashed on one
// shared periodic timer that runs while any indicator flashes.
#pragma once

#include "basictypes.h"
#include "lk1look.h"

enum : u8 {
  LK_IND_RSSI = 0,
  LK_IND_SOS = 1,
  LK_IND_OFFHOOK = 2,
  LK_IND_NOCALL = 3,
  LK_IND_ALS = 4,
  LK_IND_GPRS = 5,
  LK_IND_ALARM = 6,
  LK_IND_SMS = 7,
  LK_IND_VOICEMAIL = 8,
  LK_IND_DIVERT = 9,
  LK_IND_ZONE = 10,
  LK_IND_ALERT = 11,
  LK_IND_BATTERY = 12,
  NB_INDICATOR = 13,
};
enum : u8 { LK_IND_STATE_OFF = 0, LK_IND_STATE_ON = 1, LK_IND_STATE_FLASH = 2 };
// The flash timer (look timer 64): periodic, 109 ticks (about 1 s).
inline constexpr u8 TIMER_INDICATOR_FLASH = 64;
inline constexpr u32 LK_IND_FLASH_TICKS = 109;
inline constexpr u16 LK_IND_BAR_HEIGHT = 14;
// The icon state bit that keeps SOS and ALS off the bar.
inline constexpr u8 LK_ICON_STATE_HIDE_SOS = 26;

typedef struct st_MainIndicator {
  u8 State;
  u8 NbStep;
  u8 CurStep;    // the picture shown
  u8 FlashStep;  // the steps a flashing indicator cycles through
} t_MainIndicator;
typedef struct st_IndicatorExtInfo {
  s16 x, y, width, height;
  u16 size;
  u8 bit_size, version;
  const u8* const* pictures;  // one per step (null: nothing drawn)
} t_IndicatorExtInfo;

extern t_MainIndicator ga_MainIndicator[NB_INDICATOR];
extern const u8 ga_MainIndicatorNbStep[NB_INDICATOR];
extern const t_IndicatorExtInfo ga_MainIndicatorExtInfo[NB_INDICATOR];
extern u32 IconState;             // the look's icon state bits
extern u8 gv_fullsize_wallpaper;  // the wallpaper covers the bar too

void lk_InitIndicator();
// An application's event (see the table of events) turned off (0), on (1) or
// flashing (2); any other state switches it off.
void lk_ConvertIndicator(u8 vp_Event, u8 vp_State);
void lk_SetIndicator(u8 vp_Id, u8 vp_State, u8 vp_Step, u8 vp_FlashStep);
void lk_change_icon_flag(u8 vp_Id, u8 vp_State, u8 vp_Step, u8 vp_FlashStep);
void lk_DisplayIndicator(u8 vp_Main, u8 vp_Sub);
void lk_FlashIndicator();
const u8* lk_GetIndicatorBitmap(u8 vp_Display, u8 vp_Id, u8 vp_Step);
bool lk_GetIndicatorFlashState();
void lk_SetIndicatorFlag(t_me* pp_Me, u8 vp_Value);
