// Session management: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_sm_Idle[];  // initial state
void sm0_01InitProcess();                        // creates the process instance
