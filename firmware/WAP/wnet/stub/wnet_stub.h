// Steering of the browser network's stand-in, for tests only.
#pragma once

#include "basictypes.h"

// The selected profile's bearer setting as stored (0 at the start: counted as GPRS only).
void wnet_stub_SetBearerSetting(u8 vp_Setting);
