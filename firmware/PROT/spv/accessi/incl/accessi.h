// Accessory access: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor ar_acc_FirstState[];  // initial state
void acc1_100InitInstance();                             // creates the process instance
