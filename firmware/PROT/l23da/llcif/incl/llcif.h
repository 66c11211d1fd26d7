// LLC management's entry functions that the RLC uplink calls from its task (4) for each LLC
// frame it was handed: one of the two, once per frame. LLC management defines them.
#pragma once

#include "basictypes.h"

// The frame (its data-path buffer, 12-octet header first) has been sent on the air. True: the
// RLC uplink releases the buffer now; false: it keeps it until its blocks are acknowledged.
bool llm01_03DataCnf(u8* pp_Frame);
// The frame is discarded unsent (flush, given up); the RLC uplink releases the buffer afterwards.
void llm01_27FlushBufferCnf(u8* pp_Frame);
