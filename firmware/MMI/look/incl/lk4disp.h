// What the look asks of the display process and the environment manager.
#pragma once

#include "basictypes.h"

// Has the display process initialise the display.
void lk4_0InitLCD();
// Tells the environment manager whether the key lock is on (1) or off.
void lk4_KeylockInd(u8 v_status);
// Copies a rectangle between screens (and from a sliding strip) through the display driver.
void lk4_CopyScreen(u8 DstScreenId, u16 DstPos_x, u16 DstPos_y, u16 DstPos_w, u16 DstPos_h, u8 SrcScreenId,
                    u16 SrcPos_x, u16 SrcPos_y, u16 SrcPos_w, u16 SrcPos_h);
