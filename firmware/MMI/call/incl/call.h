// Call application: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

// True while a voice call is in progress.
bool CheckInCallState();
bool cal4_28IsSpeechCallInState(u8 vp_State);
// 1 while the call module sends a DTMF string, and its display mark.
extern u8 gv_SendDtmfInCall;
extern u8 gv_SendDtmfDisp;
// True while a call is in a state that keeps the display lit.
bool cal4_43IsCallInStateLcdOn();
