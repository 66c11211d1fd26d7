// What the control opcodes use of the editing side of the look.
#pragma once

#include "basictypes.h"

// The keypad configuration of the current screen.
void lk2_set_keyboard(u8 vp_Config);
// In a call: sends a DTMF digit that waits in the scratch pad.
void lk2_ChaeckStartDTMF();
