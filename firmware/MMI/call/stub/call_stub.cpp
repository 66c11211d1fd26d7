// Stand-in for the call application until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "call_stub.h"

#include <string>
#include <utility>
#include <vector>

#include "basictypes.h"
#include "call.h"

#include "plh.h"
#include "rap.h"
#include "rtkconf.h"
#include "spvgcallif.h"

namespace {
bool v_InCallState = false;  // neutral: no call
bool v_LcdOnCall = false;
u32 v_CallStates = 0;  // neutral: no call
u32 v_SpeechCallStates = 0;
}  // namespace
void cal_stub_SetCallStates(u32 vp_States) { v_CallStates = vp_States; }
bool cal4_3IsCallInState(u8 vp_State) { return vp_State < 32 && (v_CallStates >> vp_State & 1) != 0; }
bool cal4_4AreAnyCallsPresent() { return v_CallStates != 0; }
// Neutral: the ring stopped, DTMF tones on, no automatic redial.
u8 gv_CallStopRingtone = 1, gv_DtmfSet = 1, gv_AutoRedialInProgress = 0;
void cal_stub_SetLcdOnCall(bool vp_LcdOn) { v_LcdOnCall = vp_LcdOn; }
bool cal4_43IsCallInStateLcdOn() { return v_LcdOnCall; }
void cal_stub_SetInCallState(bool vp_InCall) { v_InCallState = vp_InCall; }
bool CheckInCallState() { return v_InCallState; }
void cal_stub_SetSpeechCallStates(u32 vp_States) { v_SpeechCallStates = vp_States; }
bool cal4_28IsSpeechCallInState(u8 vp_State) { return vp_State < 32 && (v_SpeechCallStates >> vp_State & 1) != 0; }
u8 gv_SendDtmfInCall = 0;  // neutral: no DTMF string being sent
u8 gv_AlsLine_info = 0;    // neutral: no alternate line
u8 gv_SendDtmfDisp = 0;
u16 gv_Mute = 0;  // neutral: not muted, no call waiting, none recorded
u8 gv_waitstate_flag = 0, gv_call_on_rec = 0;
void cal4_30CliShowMode(u8) {}
u8 gv_IgnoreLongPress_Aftershort = 0;  // neutral: every long press counts
namespace {
std::vector<u8> g_DtmfOps;  // recorded: the call application's DTMF request is not built
}  // namespace
void cal1_22DtmfReq(u8 vp_Op) { g_DtmfOps.push_back(vp_Op); }
std::vector<u8> cal_stub_TakeDtmfOps() { return std::exchange(g_DtmfOps, {}); }
namespace {
std::vector<cal_stub_Dial> g_Dials;  // recorded: the call application's setup request is not built
}  // namespace
// The request goes to the call supervisor as the call application's set-up of a speech call: no
// bearer capability, no closed user group, no DTMF digits, the first line, sent from the user
// interface's process, which runs the applications. The call screens that follow the supervisor's
// answers are the call application's and are not built: the look drops those answers.
void cal1_01MoSetupReq(u8 vp_TonNpi, const char* pp_Digits) {
  g_Dials.push_back({vp_TonNpi, pp_Digits});
  t_spc_AppiMoSetupReq r = {};
  r.s_CalledNumber.v_TonNpi = vp_TonNpi;
  char* to = r.s_CalledNumber.a_PhoneNumber;
  for (std::size_t i = 0; pp_Digits[i] != '\0' && i + 1 < sizeof r.s_CalledNumber.a_PhoneNumber; ++i)
    to[i] = pp_Digits[i];
  r.v_CugIndex = 0xFFFF;
  rap1_10SendAppiBody(PROCESS_MMI, PROCESS_SPC, 0, APPI_CALL_MO_SETUP_REQ, &r, sizeof r);
}
std::vector<cal_stub_Dial> cal_stub_TakeDials() { return std::exchange(g_Dials, {}); }
