// AT command parser: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor a_atp_Init[];  // initial state
void atp1_100InitInstance();                      // creates the process instance
