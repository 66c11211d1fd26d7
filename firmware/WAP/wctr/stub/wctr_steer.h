// Steering of the browser controller's stand-in (tests only): the WAP push settings it answers.
#pragma once

#include "basictypes.h"

// Acceptance mode (WAP_PUSH_MESSAGE_*) and the accepted centre of the optional mode.
void wcr_SetPushSettings(u8 vp_Mode, const char* pp_Centre);
// The browser interface state wpi_GetState answers (0 at the start).
void wcr_SetState(u16 vp_State);
