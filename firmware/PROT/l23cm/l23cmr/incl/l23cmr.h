// Connection management router: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_cmr_Idle[];  // initial state
void cmr_InitTask();                              // creates the process instance
