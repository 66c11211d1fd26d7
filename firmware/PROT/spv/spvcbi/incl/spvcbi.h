// Supervisor cell broadcast: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_spo_Idle[];  // initial state
