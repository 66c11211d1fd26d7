// Serial medium switch: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_mis_Init[];  // initial state
void mis6_0MisModuleInit();                       // creates the process instance
