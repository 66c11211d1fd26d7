// Application-interface router: delivery of service messages to applications.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

// Delivers `pp_Message` (header filled by the call) from a service process to
// an application process; for an indication registered for broadcasting, to
// every registered application. Returns 10 on success.
u8 rap1_1SendAppiMessage(u8 vp_TransmitterProcess, u8 vp_TransmitterInstance, u8 vp_ReceiverProcess,
                         u8 vp_ReceiverInstance, t_OperationType vp_OperationType, t_MsgHeader* pp_Message);
// Initialises the router's tables (no application registered for broadcasts);
// called once by task 0 as it leaves the start region.
void rap1_7Init();
