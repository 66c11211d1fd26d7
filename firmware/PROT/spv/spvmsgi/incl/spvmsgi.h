// Supervisor messages: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_spm_InitWithoutSmsPpMt[];  // initial state
void spm0_0InitProcess();                                       // creates the process instance
