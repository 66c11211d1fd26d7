// What the start-up and the interrupt layer use of the user-interface engine:
// the last clock reading and the global tick (the power-on cause copy is the
// display driver's, lcd.h).
#pragma once

#include "basictypes.h"

// Last reading of the real-time clock (kept through a watchdog reset: the
// start-up packs it into the post-mortem record).
extern u8 dbgYear, dbgMonth, dbgDay, dbgHour, dbgMin;
// The look's global tick: timer 1's compare channel 0 every 4 ms (1,000
// counts) while it runs; the interrupt treatment calls lk4_13TimerInterrupt on
// each compare event. It stops itself at a full second while the stopwatch is
// not in use.
void lk4_13TimerInterrupt();
