// Supplementary services: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_ss_Idle[];  // initial state
void ss03_1InitTask();                           // creates the process instance
