// Supervisor cell broadcast: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_spo_Idle[];      // initial state
extern const t_OperationDescriptor a_spb_InitIdle[];  // initial state of the cell broadcast supervisor (40)
void spb0_0InitProcess();                             // creates the process instance
