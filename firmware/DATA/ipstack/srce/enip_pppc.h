// The PPP client link over a circuit-switched call, as the bearer links call it.
#pragma once

#include "basictypes.h"
#include "ipstack.h"

// Brings the PPP client up for the application entry; 0 or a BSD error.
u16 _bsd_pppc_gsm_up(u8 instance, const t_IPNetDesc* desc);
void _bsd_pppc_gsm_down(u8 instance);
