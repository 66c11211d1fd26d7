// Layer 1 asynchronous task: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

// L1A's mode: 0 null, 1 synchronisation, 2 idle, 3 access, 4 dedicated,
// 5 packet idle, 6 packet access, 7 packet transfer.
extern u8 v_l1a_Mode;
void l1a0_2AsynchTask();
extern u8 v_l1a_Mode;  // layer 1's mode
