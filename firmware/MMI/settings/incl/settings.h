// Phone settings: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

extern u8 gv_MainContrastLevel;
extern u8 gv_MainUfbContrastLevel;
extern u8 gv_Lm4946_receiver_ear;
extern u8 gv_Lowbattery_off;
// FM radio application: status (0 off, 1 and 2 other states, 3 playing on the headset, 4 on the
// loudspeaker) and the melody's temporary switch-off mark (3).
extern u8 gv_FmRadioStatus;
extern u8 gv_FmTempOff;
