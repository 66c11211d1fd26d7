// Session management relay: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_smr_Idle[];  // initial state
void smr0_01InitProcess();                        // creates the process instance
