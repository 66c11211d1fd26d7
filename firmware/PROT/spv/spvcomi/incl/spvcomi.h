// Supervisor entry: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor ar_spe_Init[];  // initial state
void spe1_100InitInstance();                       // creates the process instance
