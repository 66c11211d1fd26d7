// Analog-to-digital request handler: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_ha2d_Idle[];  // initial state
void ha2d1_0Init();                                // creates the process instance
