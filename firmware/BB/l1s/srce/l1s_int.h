// Private helpers of L1S's sources.
#pragma once

#include "basictypes.h"

#include "din3def.h"

// Reports a consistency error of L1S (type 1 blocking, 2 reported and
// execution continues), after the defence record of the layer-1 trace. A
// blocking report does not return on the handset; callers still leave the
// function right after it.
void l1s_Defense(u8 vp_Type, u32 vp_Code);

// Forgets the uplink frames handed out last (they belong to a previous start)
// and restarts the SACCH's SAPI alternation.
void l1s9_ResetLapdmPick();
// Forgets the frame of the last queue check (no sleep to make up for).
void l1s59_ResetQueueCheck();
// Entering packet idle from a circuit mode: `ba_index` moves to the BA carrier measured next (from
// itself, past empty slots, back to the start after the list's end), so that the result side,
// which starts from the same index, takes each sample for the carrier it was measured on.
void l1s_BaIndexToNextCarrier();

// RNTABLE of GSM 05.02 (pseudo-random hopping).
extern const u8 a_l1s_RnTable[114];
