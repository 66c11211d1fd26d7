// Customer processes: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_cust1_Init[];  // initial state
extern const t_OperationDescriptor a_cust2_Init[];  // initial state
extern const t_OperationDescriptor a_cust3_Init[];  // initial state
extern const t_OperationDescriptor a_cust4_Init[];  // initial state
