// Call application: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

// True while a voice call is in progress.
bool CheckInCallState();
bool cal4_28IsSpeechCallInState(u8 vp_State);
