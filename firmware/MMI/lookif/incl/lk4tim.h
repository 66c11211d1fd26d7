// What the start-up and the interrupt layer use of the user-interface engine:
// the power-on cause copy, the last clock reading and the running-timer tick.
#pragma once

#include "basictypes.h"

extern u8 v_MMI_InitCause;
// Last reading of the real-time clock (kept through a watchdog reset: the
// start-up packs it into the post-mortem record).
extern u8 dbgYear, dbgMonth, dbgDay, dbgHour, dbgMin;
// Running-timer tick on timer 1, channel 0 (interrupt treatment).
void lk4_13TimerInterrupt();
// Running-timer state: accumulator and units counted.
extern u32 v_lk4_TimerAccumulator;
extern u32 v_lk4_RunningTimerUnits;
extern bool v_lk4_TimedApplicationActive;
