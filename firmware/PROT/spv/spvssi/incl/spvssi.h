// Supervisor supplementary services: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor ar_sps_Idle[];  // initial state
void sps1_0InitProcess();                          // creates the process instance
