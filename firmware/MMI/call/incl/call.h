// Call application: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

// True while a voice call is in progress.
bool CheckInCallState();
// What CheckInCallState answers while the call application is a stand-in
// (false: no call); tests set it.
extern bool v_cal_StandInCallState;
bool cal4_28IsSpeechCallInState(u8 vp_State);
