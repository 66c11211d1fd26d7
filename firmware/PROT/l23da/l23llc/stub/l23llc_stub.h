// Steering of the logical link control's stand-in, for tests only: the LLC PDUs the RLC downlink
// hands to LLC management.
#pragma once

#include "basictypes.h"

// Called with every PDU (vp_Ack 1: acknowledged RLC mode) before the stand-in releases it;
// nullptr: released unseen.
typedef void (*t_llm_StubPduObserver)(u8 vp_Ack, u32 vp_Tlli, const u8* pp_Pdu, u16 vp_Length, u8 vp_Offset);
void llm_stub_SetPduObserver(t_llm_StubPduObserver pp_Observer);
