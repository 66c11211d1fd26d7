// LAPDm data link: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_l2m_NULL[];  // initial state
void l2m11_05InitTask();                          // creates the process instance
