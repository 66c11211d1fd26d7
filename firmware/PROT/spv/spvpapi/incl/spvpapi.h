// Supervisor data: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_spd_InitProcess[];  // initial state
void spd0_0InitInstance();                               // creates the process instance
