// Steering of the supervisor data's stand-in (tests only): the card's EF CSP
// the customer service profile is read from (null: no profile, every service
// allowed). At most 64 octets are kept.
#pragma once

#include "basictypes.h"

void spvpapi_SetCspFile(const u8* pp_File, u16 vp_Length);
