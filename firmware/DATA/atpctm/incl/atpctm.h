// AT command text telephone: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_atpctm_Idle[];  // initial state
void atpctm1_0InitInstance();                        // creates the process instance
