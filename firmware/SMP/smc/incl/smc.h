// Calendar store: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor ar_gc_Idle[];  // initial state
void gc0_01InitInstance();                        // creates the process instance
