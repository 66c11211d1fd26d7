// PPP server: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

extern const t_OperationDescriptor s_ppp_LinkDead[];  // initial state
void ppp0_0PppInit();                                 // creates the process instance
