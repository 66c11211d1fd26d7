// Steering of the call application's stand-in, for tests only: the stand-in answers that no call
// is in progress unless a test says that one is.
#pragma once

#include <string>
#include <vector>

#include "basictypes.h"

void cal_stub_SetInCallState(bool vp_InCall);
// The calls present, as a set of call states (bit n: a call in state n); none unless a test says so.
void cal_stub_SetCallStates(u32 vp_States);
// A call in a state that keeps the display lit (none unless a test says so).
void cal_stub_SetLcdOnCall(bool vp_LcdOn);
// The speech calls present, as a set of call states (none unless a test says so).
void cal_stub_SetSpeechCallStates(u32 vp_States);
// The DTMF operations asked of the call application (cal1_22DtmfReq) since the last call.
std::vector<u8> cal_stub_TakeDtmfOps();
// The dial requests asked of the call application (cal1_01MoSetupReq) since the last call.
struct cal_stub_Dial {
  u8 ton_npi;
  std::string digits;
};
std::vector<cal_stub_Dial> cal_stub_TakeDials();
// The calling-line display modes set (cal4_30CliShowMode) since the last call.
std::vector<u8> cal_stub_TakeCliModes();
