// Data services manager: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_dsm_Close[];  // initial state
void dsm0_01Init();                                // creates the process instance
