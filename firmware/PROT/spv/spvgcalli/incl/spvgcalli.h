// Supervisor calls: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_spc_Init[];  // initial state
void spc0_0Init();                                // creates the process instance
