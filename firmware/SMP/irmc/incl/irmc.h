// Infrared synchronisation: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_imc_Init[];  // initial state
void imc1_10CreateInstance();                     // creates the process instance
