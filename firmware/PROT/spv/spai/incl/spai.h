// Application file API process: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_spa_Ready[];  // initial state
void spa0_0InitInstance();                         // creates the process instance
