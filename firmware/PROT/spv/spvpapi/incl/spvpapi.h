// Supervisor data that other modules call: the SIM's customer service
// profile (the CPHS file EF CSP: pairs of a service group code and a byte of
// service bits, ended early by a group code of 255).
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

// Whether a customer service profile restricts the services.
bool pap1_0CspAvailable();
// Whether the profile allows a service of the group with a bit of vp_Mask:
// true when no profile applies, false for a group the profile does not list.
bool pap1_1GetCspTable(u8 vp_Group, u8 vp_Mask);
