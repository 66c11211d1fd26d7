// The ringing-alarm screen of the screen scripts: MCC_DISP_ALARM_OUT draws it
// (title 934 + the alarm, "Confirm" and "Snooze" while a snooze is allowed),
// blinks its picture every 76 ticks, starts the melody 11 ticks later and
// waits in MCC_DISP_ALARM_OUT_S: Confirm ends it, another key snoozes it for
// 5 minutes, a minute without a key for 4; a call stores it for after the call.
#pragma once

#include "basictypes.h"
#include "lk1look.h"

inline constexpr u16 LK_ALARM_BLINK_TICKS = 76, LK_ALARM_MELODY_TICKS = 11;
inline constexpr u32 LK_ALARM_NO_INPUT_MS = 60000;
inline constexpr u8 LK_ALARM_MELODY = 117, LK_ALARM_SNOOZE_KEY_MIN = 5, LK_ALARM_SNOOZE_IDLE_MIN = 4;

// A snooze is allowed for the morning call not yet passed and for the current-time alarm below 5 snoozes.
bool lk_AlarmSnoozeAllowed();

u16 MCFN_MCC_DISP_ALARM_OUT(t_me* pp_Me);
u16 MCFN_MCC_DISP_ALARM_OUT_S(t_me* pp_Me);
