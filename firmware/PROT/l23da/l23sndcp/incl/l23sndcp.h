// Subnetwork dependent convergence: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_sn_Idle[];  // initial state
void sn0_01Init();                               // creates the process instance
