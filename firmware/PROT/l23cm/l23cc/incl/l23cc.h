// Call control: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_cc_Null[];  // initial state
void cc_InitTask();                              // creates the process instance
