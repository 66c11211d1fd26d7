// Steering of the RLC uplink's stand-in, for tests only: what the RLC downlink hands it.
#pragma once

#include "basictypes.h"

// Called with every PACKET UPLINK ACK/NACK the RLC downlink passes on (null message: uplink
// completion); nullptr: dropped.
typedef void (*t_rlu_StubPuanObserver)(const u8* pp_Message, u32 vp_Frame, u16 vp_Length);
void rlu_stub_SetPuanObserver(t_rlu_StubPuanObserver pp_Observer);
