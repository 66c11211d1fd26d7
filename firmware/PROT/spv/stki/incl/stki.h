// SIM toolkit: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_stk_Init[];  // initial state
void stk0_0InitProcess();                         // creates the process instance
