// The infrared exchange's screens of the screen scripts. MCC_DISP_IRDA_SERVER
// shows the receive screen and waits in MCC_DISP_IRDA_SERVER_S: Clear, End and
// the right soft key go on, the left soft key, Send and INT too unless the
// server runs; the server's end goes on, its abort resets, and calls, alarms,
// a lost registration and the SIM toolkit's screens leave it running without
// its screen. MCC_DISP_IRDA_CLIENT shows the send screen, sends the
// instruction's request through the PIM-synchronisation module and waits in
// MCC_DISP_IRDA_CLIENT_S for its answer (the error goes on at p_link when
// there is one) or a key of the filter a4; a call stops the exchange.
#pragma once

#include "basictypes.h"
#include "lk1look.h"

u16 MCFN_MCC_DISP_IRDA_SERVER(t_me* pp_Me);
u16 MCFN_MCC_DISP_IRDA_SERVER_S(t_me* pp_Me);
u16 MCFN_MCC_DISP_IRDA_CLIENT(t_me* pp_Me);
u16 MCFN_MCC_DISP_IRDA_CLIENT_S(t_me* pp_Me);
