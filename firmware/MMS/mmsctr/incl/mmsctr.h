// Multimedia messaging controller: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_mmsctr_Init[];  // initial state
void mmsctr0_0Init();                                // creates the process instance
