// What the look asks of the display process and the environment manager.
#pragma once

#include "basictypes.h"

// Has the display process initialise the display.
void lk4_0InitLCD();
// Tells the environment manager whether the key lock is on (1) or off.
void lk4_KeylockInd(u8 v_status);
