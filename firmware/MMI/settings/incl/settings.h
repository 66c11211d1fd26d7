// Phone settings: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

extern u8 gv_MainContrastLevel;
extern u8 gv_MainUfbContrastLevel;
extern u8 gv_Lm4946_receiver_ear;
extern u8 gv_Lowbattery_off;
