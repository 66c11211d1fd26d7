// Browser network: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"

#include "rtkgener.h"

extern const t_OperationDescriptor s_wnt_IDLE[];  // initial state
void wnt3_6FctCreateAndInitWNET();                // creates the process instance
// The bearer setting of the selected WAP profile (1 GPRS preferred, 2 GPRS only, 3 circuit-switched
// only; a setting of 0 counts as 2).
inline constexpr u8 WNT_BEARER_GPRS_PREFERRED = 1, WNT_BEARER_GPRS_ONLY = 2, WNT_BEARER_CSD_ONLY = 3;
u8 wnt3_27CheckBearerTypeOfCurrentProxy();
