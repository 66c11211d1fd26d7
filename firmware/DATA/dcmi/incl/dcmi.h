// Data call manager: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor a_dcm_Controller[];  // initial state
void dcm0_0InitProcess();                               // creates the process instance
// The data call manager's view of the packet network: 2 when packet service is available.
inline constexpr u8 DCM_GPRS_AVAILABLE = 2;
u8 dcm2_5GetGprsNetworkAvailability();
