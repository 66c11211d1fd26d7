// Data call manager: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_dcm_Controller[];  // initial state
void dcm0_0InitProcess();                               // creates the process instance
