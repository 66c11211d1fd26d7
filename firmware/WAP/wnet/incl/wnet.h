// Browser network: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_wnt_IDLE[];  // initial state
void wnt3_6FctCreateAndInitWNET();                // creates the process instance
