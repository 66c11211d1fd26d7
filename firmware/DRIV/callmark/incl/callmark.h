// The calls' marks the drivers read: whether a voice call is in progress, and the states the
// speech calls are in. The call application keeps the calls and writes the marks as they change;
// the keypad handler, the SIM handler, the DSP driver and the environment manager only read them.
#pragma once

#include "basictypes.h"

// True while a voice call is in progress (false until the call application says one is).
bool cmk_InCall();
void cmk_SetInCall(bool vp_InCall);
// True when a speech call is in call state vp_State (the call application's states: 1 mobile
// originated set-up, 2 mobile terminated set-up, 4 ringing, 5 active, 7 waiting); none at start.
bool cmk_IsSpeechCallInState(u8 vp_State);
// The states the speech calls are in, as a set (bit n: a speech call in state n).
void cmk_SetSpeechCallStates(u32 vp_States);
