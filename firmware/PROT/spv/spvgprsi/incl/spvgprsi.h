// GPRS context supervisor: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_spg_Init[];  // initial state
void spg0_01InitInstance();                       // creates the process instance
