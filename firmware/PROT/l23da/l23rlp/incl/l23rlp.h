// Radio link protocol: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_rlp_Close[];  // initial state
void rlp0_01Init();                                // creates the process instance
