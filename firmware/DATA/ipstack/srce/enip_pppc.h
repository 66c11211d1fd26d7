// The PPP client over a circuit-switched data call as one of the IP stack's link drivers: the
// socket layer brings it up for an application entry with the link's description and takes it
// down again.
#pragma once

#include "basictypes.h"
#include "ipstack.h"

// Puts a PPP client into a free driver slot over the data service manager's byte stream, with
// the description's user name and password, and starts it; 0 on success, else 0x2061 (the link
// closed and the driver freed).
u16 _bsd_pppc_gsm_up(u8 instance, const t_IPNetDesc* desc);
// Removes the entry's link from the IP module and terminates it (Terminate-Requests first).
void _bsd_pppc_gsm_down(u8 instance);
