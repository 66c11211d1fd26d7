// Supervisor network: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_spn_Init[];  // initial state
void spn0_0Init();                                // creates the process instance
