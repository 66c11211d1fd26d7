// Editor process: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_edp_StandbyEd[];  // initial state
void edp0_0Init();                                     // creates the process instance
