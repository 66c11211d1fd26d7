// Private helpers of the layer-1 task's sources.
#pragma once

#include "basictypes.h"

#include "din3def.h"

// Reports a consistency error of layer 1 (type 1 blocking, 2 reported and
// execution continues). A blocking report does not return on the handset;
// callers still leave the function right after it.
inline void l1a_Defense(u8 vp_Type, u32 vp_Code) { din3_0GeneralDefense(vp_Type, vp_Code); }
