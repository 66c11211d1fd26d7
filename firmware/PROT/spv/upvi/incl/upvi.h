// Supervisor utility library: what other modules call.
#pragma once

#include "rtkgener.h"
#include "upv0fct.h"
#include "upv2tra.h"
#include "upv3bcd.h"
#include "upv5ucs2.h"

// The supervisor's verdict on access to a SIM file (MM's file index, plus
// 0x8000 to ask for update rights): in the low four bits, 2 = the file may be
// read (or written), any other value = it may not. Defined by the SIM file
// table (upvsap.h), which stands above the layers that ask it.
u8 upv1_13TestAllAccessFiles(u16 vp_FileIndex);
