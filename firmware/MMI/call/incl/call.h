// Call application: what other modules call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"

bool CheckInCallState();
bool cal4_28IsSpeechCallInState(std::uint8_t vp_State);
