// Network application: state that other modules read.
#pragma once

#include "basictypes.h"

// 0 while the handset is not registered to a network.
extern u8 gv_RegState;
// 1 after a no-registration indication (the count of consecutive ones).
extern u8 gv_Count_NoRegi_IND;
// 2 while GPRS is available in the cell.
extern u8 gv_GprsAvailability;
