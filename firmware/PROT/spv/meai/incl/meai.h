// Volume and application-directory manager: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor ar_mea_Init[];  // initial state
void mea0_0InitInstance();                         // creates the process instance
