// Supervisor phonebooks: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_spb_InitIdle[];  // initial state
void spb0_0InitProcess();                             // creates the process instance
