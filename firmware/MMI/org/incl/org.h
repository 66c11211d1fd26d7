// Organiser application: what the drivers call.
#pragma once

#include "basictypes.h"

// Weekday of a date, 0 Sunday to 6 Saturday: the Julian calendar up to 1752,
// the Gregorian after it; 0 for a year outside 1..9999 or a month outside 1..12.
u8 org_GetWhatDay(u16 vp_Year, u8 vp_Month, u8 vp_Day);
// Reprograms the organiser's alarms after a change of the date or time.
void Org_ReloadAlarm();
// The stopwatch: running, and its stop count (the look's global tick runs on while it is in use).
extern bool fTimerOn;
extern u8 nbStop;
// Set while an alarm rings; the look clears it when it switches the display light on.
extern u8 gv_alarming;
// Days of a month by the Gregorian rules; 0 for a month outside 1..12.
u8 org_GetDaysOneMonth(u16 vp_Year, u8 vp_Month);
