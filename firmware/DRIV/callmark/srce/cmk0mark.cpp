// The calls' marks: two words the call application writes and the drivers read.
#include "callmark.h"

namespace {
bool v_cmk_InCall = false;       // no call until the call application says so
u32 v_cmk_SpeechCallStates = 0;  // no speech call
}  // namespace

bool cmk_InCall() { return v_cmk_InCall; }
void cmk_SetInCall(bool vp_InCall) { v_cmk_InCall = vp_InCall; }

bool cmk_IsSpeechCallInState(u8 vp_State) { return vp_State < 32 && (v_cmk_SpeechCallStates >> vp_State & 1) != 0; }
void cmk_SetSpeechCallStates(u32 vp_States) { v_cmk_SpeechCallStates = vp_States; }
