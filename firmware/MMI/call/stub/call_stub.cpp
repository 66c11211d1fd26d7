// Stand-in for the call application until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "call_stub.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "basictypes.h"
#include "call.h"
#include "callmark.h"

#include "plh.h"
#include "rap.h"
#include "rtkconf.h"
#include "spvgcallif.h"
#include "upv0fct.h"

namespace {
bool v_LcdOnCall = false;
u32 v_CallStates = 0;  // neutral: no call
u32 v_SpeechCallStates = 0;
}  // namespace
void cal_stub_SetCallStates(u32 vp_States) { v_CallStates = vp_States; }
bool cal4_3IsCallInState(u8 vp_State) {
  return (vp_State < 32 && (v_CallStates >> vp_State & 1) != 0) || (vp_State != 0 && cal4_OperCallState() == vp_State);
}
bool cal4_4AreAnyCallsPresent() { return v_CallStates != 0 || cal4_OperCallState() != 0; }
// Neutral: the ring stopped, DTMF tones on, no automatic redial.
u8 gv_CallStopRingtone = 1, gv_DtmfSet = 1, gv_AutoRedialInProgress = 0;
void cal_stub_SetLcdOnCall(bool vp_LcdOn) { v_LcdOnCall = vp_LcdOn; }
bool cal4_43IsCallInStateLcdOn() { return v_LcdOnCall; }
// The in-call mark and the speech calls' states are the drivers' (callmark.h): the stand-in writes
// them and answers from them, so the drivers and the user interface see the same calls.
void cal_stub_SetInCallState(bool vp_InCall) { cmk_SetInCall(vp_InCall); }
bool CheckInCallState() { return cmk_InCall(); }
bool cal4_28IsSpeechCallInState(u8 vp_State) { return cmk_IsSpeechCallInState(vp_State); }
u8 gv_SendDtmfInCall = 0;  // neutral: no DTMF string being sent
u8 gv_AlsLine_info = 0;    // neutral: no alternate line
u8 gv_SendDtmfDisp = 0;
u16 gv_Mute = 0;  // neutral: not muted, no call waiting, none recorded
u8 gv_waitstate_flag = 0, gv_call_on_rec = 0;
u8 gv_CallShiftFlag = 0;  // neutral: no calling line slides
namespace {
std::vector<u8> g_CliModes;  // recorded: the call screen is not built
}  // namespace
void cal4_30CliShowMode(u8 vp_Mode) {
  gv_CallShiftFlag = vp_Mode;
  g_CliModes.push_back(vp_Mode);
}
std::vector<u8> cal_stub_TakeCliModes() { return std::exchange(g_CliModes, {}); }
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

char ga_EmergencyNumber[CAL_EMERGENCY_NUMBER_SIZE];
u8 gv_CheckEmergNum = 0;
namespace {
// The check's restriction command: the number is only checked, not dialled (no call barring).
constexpr u8 k_CheckOnly = 3, k_TonNpiNone = 0;
}  // namespace
void cal1_20CheckEmergencyReq(const char* pp_Number) {
  t_spc_AppiCheckEmergencyReq r = {};
  r.s_CalledNumber.v_TonNpi = k_TonNpiNone;
  std::strncpy(r.s_CalledNumber.a_PhoneNumber, pp_Number, sizeof r.s_CalledNumber.a_PhoneNumber - 1);
  r.v_RestrictionCmd = k_CheckOnly;
  rap1_10SendAppiBody(PROCESS_MMI, PROCESS_SPC, 0, APPI_CALL_CHECK_EMERGENCY_REQ, &r, sizeof r);
}

// The incoming speech call: its record (the call supervisor's id, the state, the caller's
// number) and the call last offered, which a refusal names.
namespace {
constexpr u8 k_CallTypeSpeech = 1, k_CauseSelectNone = 0, k_CauseUserBusy = 26;  // TS 24.008 10.5.4.11
constexpr u8 k_DisconnectIncoming = 17, k_DisconnectOther = 16;
constexpr u8 k_PresentationRestricted = 0x20, k_PresentationMask = 0x60;  // TS 24.008 10.5.4.9 octet 3a
constexpr u8 k_TransferCapabilityMask = 0x07, k_TransferSpeech = 0;       // TS 24.008 10.5.4.5 octet 3
constexpr char k_Unknown[] = "Unknown";
struct t_cal_Record {
  u8 v_CallId;
  u8 v_State;
  char a_Number[UPV_PHONE_NUMBER_SIZE];
};
t_cal_Record s_Call;
u8 v_OfferedCallId = 0;
bool v_RefuseOffer = false;

// The speech calls' states as the drivers read them: those the steering gives, and the operated
// call's (which is a speech call: no other is kept). Written after every change of either.
void PublishSpeechCalls() {
  const u8 s = s_Call.v_State;
  cmk_SetSpeechCallStates(v_SpeechCallStates | (s != 0 && s < 32 ? 1u << s : 0u));
}

// The record of a message body, zero-filled past what the message carries.
template <typename T>
T Record(const void* pp_Msg) {
  T r = {};
  const auto* m = static_cast<const t_MsgHeader*>(pp_Msg);
  if (m == nullptr) return r;
  const u16 n = upv_BodyLen(m);
  if (n != 0) std::memcpy(&r, upv_Body(m), n < sizeof r ? n : sizeof r);
  return r;
}
// A speech call: no bearer capability (the default, TS 24.008 5.2.2.3.1) or a first capability
// whose information transfer capability is speech.
bool Speech(const t_upv_BcList& sp_Bc) {
  if (sp_Bc.s_BcList1.v_Length == 0) return true;
  return (sp_Bc.s_BcList1.a_Contents[0] & k_TransferCapabilityMask) == k_TransferSpeech;
}
void SendToSupervisor(t_OperationType vp_Op, const void* pp_Body, u16 vp_Len) {
  rap1_10SendAppiBody(PROCESS_MMI, PROCESS_SPC, 0, vp_Op, pp_Body, vp_Len);
}
}  // namespace

void cal_stub_SetSpeechCallStates(u32 vp_States) {
  v_SpeechCallStates = vp_States;
  PublishSpeechCalls();
}

void cal3_0SetupInd(const void* pp_Msg) {
  const auto ind = Record<t_spc_AppiSetupInd>(pp_Msg);
  v_OfferedCallId = ind.v_CallId;
  v_RefuseOffer = s_Call.v_State != 0;
  if (v_RefuseOffer || ind.v_CallId == 0 || !Speech(ind.s_BcList)) return;
  s_Call = {};
  s_Call.v_CallId = ind.v_CallId;
  s_Call.v_State = CALL_MT_SETUP_STATE;
  PublishSpeechCalls();
  const t_upv_PhoneNumber& n = ind.s_CallingNumber.s_PhoneNumber;
  const bool restricted =
      (ind.s_CallingNumber.v_PresentationIndicator & k_PresentationMask) == k_PresentationRestricted;
  const std::size_t len = strnlen(n.a_PhoneNumber, sizeof n.a_PhoneNumber - 1);
  const char* shown = restricted || len == 0 ? k_Unknown : n.a_PhoneNumber;
  std::strncpy(s_Call.a_Number, shown, sizeof s_Call.a_Number - 1);
  if (shown == n.a_PhoneNumber) s_Call.a_Number[len] = '\0';
}
bool cal4_9CheckSetupRjt() { return v_RefuseOffer; }
void cal1_2MtSetupRsp() {
  if (s_Call.v_State != CALL_MT_SETUP_STATE) return;
  t_spc_AppiSetupRsp r = {};
  r.v_CallId = s_Call.v_CallId;
  r.v_CallType = k_CallTypeSpeech;
  SendToSupervisor(APPI_CALL_SETUP_RSP, &r, sizeof r);
}
void cal1_3MtSetupRjt() {
  if (v_OfferedCallId == 0) return;
  const t_spc_AppiSetupRjt r = {k_CauseSelectNone, k_CauseUserBusy, v_OfferedCallId, k_CallTypeSpeech};
  SendToSupervisor(APPI_CALL_SETUP_RJT, &r, sizeof r);
  v_RefuseOffer = false;
}
void cal3_1UserAlertInd(const void* pp_Msg) {
  const auto a = Record<t_spc_AppiUserAlertInd>(pp_Msg);
  if (s_Call.v_State != 0 && a.v_CallId == s_Call.v_CallId) s_Call.v_State = CALL_MT_ALERT_STATE;
  PublishSpeechCalls();
}
void cal1_5AnswerReq() {
  if (s_Call.v_State == 0) return;
  const t_spc_AppiAnswerReq r = {s_Call.v_CallId};
  SendToSupervisor(APPI_CALL_ANSWER_REQ, &r, sizeof r);
}
void cal1_6AnswerCnf() {
  if (s_Call.v_State == CALL_MT_SETUP_STATE || s_Call.v_State == CALL_MT_ALERT_STATE)
    s_Call.v_State = CALL_ACTIVE_STATE;
  PublishSpeechCalls();
}
void cal1_8DisconnectReq() {
  if (s_Call.v_State == 0) return;
  t_spc_AppiDisconnectReq r = {};
  r.v_CallId = s_Call.v_CallId;
  const bool incoming = s_Call.v_State == CALL_MT_SETUP_STATE || s_Call.v_State == CALL_MT_ALERT_STATE;
  r.v_DisconnectType = incoming ? k_DisconnectIncoming : k_DisconnectOther;
  SendToSupervisor(APPI_CALL_DISCONNECT_REQ, &r, sizeof r);
}
u8 cal4_OperCallState() { return s_Call.v_State; }
const char* cal4_OperCallNumber() { return s_Call.a_Number; }
void cal4_ClearOperCall() {
  s_Call = {};
  PublishSpeechCalls();
}
void cal1_21CheckEmergencyCnf(const void* pp_Msg) {
  const auto* m = static_cast<const t_MsgHeader*>(pp_Msg);
  const bool whole = m != nullptr && upv_BodyLen(m) >= sizeof(t_spc_AppiCheckEmergencyCnf);
  gv_CheckEmergNum = whole && Record<t_spc_AppiCheckEmergencyCnf>(pp_Msg).v_EmergencyStatus == 1 ? 1 : 0;
}
