// Accessory access: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor ar_acc_FirstState[];  // initial state
void acc1_100InitInstance();                             // creates the process instance

// The SIM card type recorded by the SIM access process (128: the value that
// makes the CM router map MM causes 0, 14 and 15 of a call to 44, not 43).
u8 acc3_20GetSimConfig();
