// Layer 1 asynchronous task: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"
#include "l1if.h"  // v_l1a_Mode, v_l1a_CsCallPending

#include "rtkgener.h"

void l1a0_2AsynchTask();
// The MP_* confirmation L1A awaits from L1S; 0 = none (set when a mode-queue order is allocated).
extern t_OperationType v_l1a_WaitMsg;
// The serving cell's current frame number modulo 42432, as last learned.
extern u16 v_l1a_RefTime;
// The main cell's fn_div42432 (its 42432-wrap count against the serving reference).
u16 l1a_MainCellFnDiv42432();
