// Fax adaptation: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_fax_Close[];  // initial state
void fax0_01Init();                                // creates the process instance
