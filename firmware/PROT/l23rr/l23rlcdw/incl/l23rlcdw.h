// RLC downlink: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_rld_Idle[];  // initial state
void rld1_24InitRLCDown();                        // creates the process instance
