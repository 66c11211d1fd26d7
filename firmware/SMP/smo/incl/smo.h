// Organiser store: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor ar_smo_Init[];  // initial state
void smo2_00InitInstance();                        // creates the process instance
