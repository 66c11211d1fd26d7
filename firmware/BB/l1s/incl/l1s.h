// Layer 1 synchronous part: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

extern u8 RachFlagCount;
// 1 once layer 1 reports the frequency stable (the sleep clock may then be calibrated).
extern u8 v_l1s_FoiStabilized;
void l1s58_9TdmaInterrupt();
void l1s60_0HandleResults(u8 vp_Queue);
// ARFCN of the current packet data channel (uplink transmissions).
u16 l1s8_20GprsTxFreq();
