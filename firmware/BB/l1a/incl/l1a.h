// Layer 1 asynchronous task: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

// L1A's mode: 0 null, 1 synchronisation, 2 idle, 3 access, 4 dedicated,
// 5 packet idle, 6 packet access, 7 packet transfer.
extern u8 v_l1a_Mode;
void l1a0_2AsynchTask();
// The MP_* confirmation L1A awaits from L1S; 0 = none (set when a mode-queue order is allocated).
extern t_OperationType v_l1a_WaitMsg;
// The serving cell's current frame number modulo 42432, as last learned.
extern u16 v_l1a_RefTime;
// The main cell's fn_div42432 (its 42432-wrap count against the serving reference).
u16 l1a_MainCellFnDiv42432();
