// RLC uplink: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_rlu_UplinkIdle[];  // initial state
void rlu00_00Init();                                    // creates the process instance
