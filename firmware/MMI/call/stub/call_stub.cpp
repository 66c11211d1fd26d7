// Stand-in for the call application until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "basictypes.h"
#include "call.h"

#include "plh.h"
#include "rtkconf.h"

// Neutral answer: no call, unless a test says otherwise.
bool v_cal_StandInCallState = false;
bool CheckInCallState() { return v_cal_StandInCallState; }
bool cal4_28IsSpeechCallInState(u8) { return false; }
