// GPRS mobility management: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_gmm_Null[];  // initial state
void gmm44_08InitGmmBirth();                      // creates the process instance
