// Steering of the logical link control's stand-in, for tests only. Neutral until a test steers
// it: every frame the RLC uplink confirms as sent may be released at once, the PDUs the RLC
// downlink hands over are released, and nothing is recorded.
#pragma once

#include "basictypes.h"

// What the stand-in's llm01_03DataCnf answers (true: release now).
void llc_stub_SetDataCnfAnswer(bool vp_Release);
// Called with each frame the RLC uplink confirms: vp_Sent true for llm01_03DataCnf, false for
// llm01_27FlushBufferCnf (before the RLC uplink releases the buffer). nullptr: nobody records.
typedef void (*t_llc_StubFrameCnf)(const u8* pp_Frame, bool vp_Sent);
void llc_stub_SetFrameCnfObserver(t_llc_StubFrameCnf pp_Observer);
// Called with every PDU of the RLC downlink (vp_Ack 1: acknowledged RLC mode) before the
// stand-in releases it; nullptr: released unseen.
typedef void (*t_llm_StubPduObserver)(u8 vp_Ack, u32 vp_Tlli, const u8* pp_Pdu, u16 vp_Length, u8 vp_Offset);
void llm_stub_SetPduObserver(t_llm_StubPduObserver pp_Observer);
