// SIM access process: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_sap_CardOff[];  // initial state
void sap0_0Initialisation();                         // creates the process instance
