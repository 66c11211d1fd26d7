// Supervisor phone parameters: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_spp_Init[];  // initial state
void spp0_0InitProcess();                         // creates the process instance
