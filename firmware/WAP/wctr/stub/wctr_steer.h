// Steering of the browser controller's stand-in (tests only). Its WAP push settings are the
// SMS supervisor's (v_spm_WapPushMode, a_spm_WapPushCentre, spvmsgi.h), which a test sets there.
#pragma once

#include "basictypes.h"

// The browser interface state wpi_GetState answers (0 at the start).
void wcr_SetState(u16 vp_State);
