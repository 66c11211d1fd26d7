// Steering of the data call manager's stand-in (tests only): its view of the packet network.
#pragma once

#include "basictypes.h"

// What dcm2_5GetGprsNetworkAvailability answers from now on (DCM_GPRS_AVAILABLE: packet service).
void dcm_SetGprsNetworkAvailability(u8 vp_Availability);
