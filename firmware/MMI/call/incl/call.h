// Call application: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

bool CheckInCallState();
bool cal4_28IsSpeechCallInState(u8 vp_State);
