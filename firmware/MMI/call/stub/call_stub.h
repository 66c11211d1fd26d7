// Steering of the call application's stand-in, for tests only: the stand-in answers that no call
// is in progress unless a test says that one is.
#pragma once

void cal_stub_SetInCallState(bool vp_InCall);
