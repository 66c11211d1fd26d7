// Steering of the logical link control's stand-in, for tests only. Neutral until a test steers
// it: every frame the RLC uplink confirms as sent may be released at once, and nothing is
// recorded.
#pragma once

#include "basictypes.h"

// What the stand-in's llm01_03DataCnf answers (true: release now).
void llc_stub_SetDataCnfAnswer(bool vp_Release);
// Called with each frame the RLC uplink confirms: vp_Sent true for llm01_03DataCnf, false for
// llm01_27FlushBufferCnf (before the RLC uplink releases the buffer). nullptr: nobody records.
typedef void (*t_llc_StubFrameCnf)(const u8* pp_Frame, bool vp_Sent);
void llc_stub_SetFrameCnfObserver(t_llc_StubFrameCnf pp_Observer);
