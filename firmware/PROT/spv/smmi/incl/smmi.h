// Supervisor mobility: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor ar_smm_Init[];  // initial state
void smm1_0InitProcess();                          // creates the process instance
