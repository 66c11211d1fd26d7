// Supervisor utility library: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

void upv5_11InitUCSHashTable();
// When the pointer at pp_Pointer is not null, gives its block back to the
// kernel and sets the pointer to null.
void upv0_22FreeBuffer(void** pp_Pointer);
// The supervisor's verdict on access to a SIM file (MM's file index, plus
// 0x8000 to ask for update rights): in the low four bits, 2 = the file may be
// read (or written), any other value = it may not.
u8 upv1_13TestAllAccessFiles(u16 vp_FileIndex);
// The supervisor's configuration byte; bit 0: the user interface is ready.
extern u8 v_upv_ConfigMmi;
