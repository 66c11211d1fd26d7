// The look's seven user timers (look timers TIMER_00 to TIMER_06): the screen
// elements that move on their own (images with frames, sliding and shifting
// display texts) each take one while they are shown and give it back when
// they are stored or destroyed. An entry's code is the event code its expiry
// reaches the elements' parsers with (EVT_TIMER_0 + entry).
#pragma once

#include "basictypes.h"

inline constexpr u8 LK_NB_USER_TIMER = 7;
inline constexpr u32 LK_NO_USER_TIMER = 0;               // the answer when all seven are taken
inline constexpr u32 LK_ERR_NO_USER_TIMER = 0x86010E00;  // its non-blocking report
extern u32 lk2_TimerList[LK_NB_USER_TIMER];

// All seven entries free (the look's start).
void lk2_InitTimer();
// Takes the first free entry and answers its code; with all seven taken
// LK_NO_USER_TIMER with the non-blocking report LK_ERR_NO_USER_TIMER (the
// caller goes without: no animation, no time-out).
u32 lk2_GetTimer();
// True when an entry is free (an element that must not share a timer asks first).
bool lk2_IsTimerFree();
// Starts the entry's timer for vp_Ms milliseconds (one-shot); nothing for code 0 or a free entry.
void lk2_StartTimer(u32 vp_Id, u32 vp_Ms);
// Stops the entry's timer; the entry stays taken.
void lk2_StopTimer(u32 vp_Id);
// Frees the entry (the caller stops its timer first).
void lk2_EndTimer(u32 vp_Id);
