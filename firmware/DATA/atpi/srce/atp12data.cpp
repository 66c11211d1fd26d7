// AT parser: the line between command mode and online data, and the PC's
// circuit-switched data calls. The serial medium switch hands the PC's octets
// to the data path (the PPP server for a packet session, the data service
// manager for a circuit-switched call) and back; DTR (as &D says) and the "+++"
// escape with its guard times (the switch's detection) bring the line back to
// command mode. A data call placed by ATD carries the bearer capability of
// +CBST (GSM 04.08 10.5.4.5); the data service manager says when its link is
// through (CONNECT <rate>) and when it ended.
#include <cstring>

#include "atpctm.h"
#include "atppriv.h"
#include "din3def.h"
#include "dsm.h"
#include "mis.h"
#include "rtkconf.h"
#include "spvgcalli.h"
#include "upv0fct.h"
#include "upv3bcd.h"

namespace {

t_RtkState CurrentState() {
  t_RtkState s = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_ATP_PS, 0, &s);
  return s;
}

// The PC's circuit-switched call.
constexpr u8 k_NoCall = 0xFF;
constexpr u8 k_CallNone = 0, k_CallConfirmed = 1, k_CallConnected = 2, k_CallOffered = 17, k_CallAnswered = 18;
constexpr u32 k_RingTicks = 542, k_S1ResetTicks = 867;  // 5.0 s, 8.0 s
u8 v_atp_CurrentCallId = k_NoCall;
u8 v_atp_CurrentCallStatus = k_CallNone;
u8 v_atp_BearerRate = 5;          // the user rate field of the call's bearer
bool v_atp_ReleaseAsked = false;  // the parser released the call: NO CARRIER when it is gone
// The PC hung up (ATH taken by the fax adaptor in a fax call's online mode): the call's end is
// the hang-up's OK (V.250 6.3.6), not a connection lost.
bool v_atp_PcHangUp = false;
bool v_atp_KillPending = false;  // the user interface's MAPI_ATP_KILL_COM_REQ awaits its answer
u8 v_atp_KillId = 0;
char a_atp_DTMF[SPC_DTMF_SIZE] = {};     // the dial string's digits after its first pause
u8 v_atp_CallType = 0;                   // of the PC's call: 0 ASYNC, 2 REL ASYNC, 4 FAX
t_spc_AppiMoSetupReq s_atp_LastSetup{};  // the PC's last data call set-up, for its redial
bool v_atp_Redialled = false;            // it was dialled again once already
// The service and ring types of 27.007 (+CR, +CRING) by call type.
constexpr const char* k_RingType[12] = {"ASYNC",  "SYNC",       "REL ASYNC",  "REL SYNC",      "FAX",           "VOICE",
                                        "VOICE/", "ALT VOICE/", "ALT /VOICE", "ALT VOICE/FAX", "ALT FAX/VOICE", "GPRS"};

// The call waiting for the user interface's permission: its prepared answer.
bool v_atp_OfferWaits = false;
t_spc_AppiSetupRsp s_atp_OfferAnswer{};
u8 v_atp_OfferType = 0;
u8 v_atp_OfferReference = 0;

void ClearCall() {
  atp_StopTimer(MAPI_ATPCTM_RING_TIMER);
  v_atp_CurrentCallId = k_NoCall;
  v_atp_CurrentCallStatus = k_CallNone;
  v_atp_ReleaseAsked = false;
  v_atp_PcHangUp = false;
  v_atp_CallOfPc = false;
}

// The information transfer capability the PC asks for (octet 3 of 24.008 10.5.4.5): 3.1 kHz audio
// (2) also for autobauding, 3 for a fax (+FCLASS=1).
u8 AskedCapability() {
  const u32 v_Info = atp8_ReadBearer().v_InfoTrans;
  if (atp_Field(ATP_BLK_BITFIELDS1, 15, 1) == 1) return 3;
  return static_cast<u8>(v_Info == 5 ? 2 : v_Info);
}

// atp5_101FillBcList: the bearer capability contents of a data call from +CBST and +FCLASS.
void FillBcList(t_upv_BcList* pp_List) {
  *pp_List = t_upv_BcList{};
  upv3_72ResetBearer(&pp_List->s_BcList1);
  upv3_72ResetBearer(&pp_List->s_BcList2);
  const t_atp_Bearer s = atp8_ReadBearer();
  const u32 v_Rate = s.v_Rate, v_Async = s.v_SyncAsync, v_Mode = s.v_TransferMode, v_Info = s.v_InfoTrans,
            v_Ce = s.v_ConnElm;
  const bool v_Fax = atp_Field(ATP_BLK_BITFIELDS1, 15, 1) == 1;
  const u32 v_Cap = AskedCapability();
  u8* b = pp_List->s_BcList1.a_Contents;
  b[0] = static_cast<u8>(0xA0 | v_Mode << 3 | (v_Cap & 7));  // full rate only
  b[1] = v_Fax || v_Ce == 0 ? 0xB8 : 0x88;                   // duplex, structure
  b[2] = v_Info == 2 || v_Info == 5 ? 0x81 : 0x89;           // rate adaption
  b[3] = static_cast<u8>(0x20 | (v_Fax ? 0 : v_Async));      // layer 1 V.110
  b[4] = static_cast<u8>(0x10 | (v_Rate & 15));              // 8 data bits, 1 stop bit
  b[5] = v_Rate == 5 ? 0x63 : 0x43;                          // intermediate rate, no parity
  u8 v_Modem = 0;
  if (!v_Fax && v_Info != 1) v_Modem = v_Info == 5 ? 8 : (v_Rate == 3 ? 3 : 6);  // autobauding, V.22 bis, V.32
  b[6] = static_cast<u8>(0x80 | (v_Fax ? 0 : (v_Ce & 3) << 5) | v_Modem);
  pp_List->s_BcList1.v_Length = 7;
}

// The result of a call's end: BUSY (cause 17), NO ANSWER (18, 19) for the network's release.
u8 EndResult(bool vp_Async, u8 vp_Cause) {
  if (vp_Async && vp_Cause == 17) return ATP_BUSY;
  if (vp_Async && (vp_Cause == 18 || vp_Cause == 19)) return ATP_NO_ANSWER;
  return ATP_NO_CARRIER;
}

// Releases the PC's call (normal clearing); its end is NO CARRIER.
void ReleaseCall() {
  if (v_atp_CurrentCallId == k_NoCall) return;
  t_spc_AppiDisconnectReq r{};
  r.v_CallId = v_atp_CurrentCallId;
  r.v_DisconnectType = 16;
  v_atp_ReleaseAsked = true;
  atp_SendAppi(PROCESS_SPC, APPI_CALL_DISCONNECT_REQ, &r, sizeof r);
}

// atp1_105BearerNegociation: the offered bearer list of an incoming call as this handset takes it
// (GSM 04.08 10.5.4.5 contents, octet 3 first: 3 capability, 4 structure, 5 rate adaption, 6
// layer 1 and synchronism, 6a stop and data bits and user rate, 6b intermediate rate and parity,
// 6c connection element and modem type); false when it is refused.
bool NegotiateBearer(const t_upv_BcList& pp_Offered, t_upv_BcList* pp_Accepted, u8* pp_CallType) {
  const auto Capability = [](const t_upv_Bc& b) { return b.v_Length > 0 ? static_cast<u8>(b.a_Contents[0] & 7) : 0; };
  const bool v_Repeat = pp_Offered.v_RepeatIndicator != 0;
  const t_upv_Bc* o = &pp_Offered.s_BcList1;
  if (Capability(*o) == 0 && !v_Repeat) return false;  // speech only
  if (Capability(*o) == 0 || Capability(*o) == 6) {
    if (!v_Repeat) return false;
    o = &pp_Offered.s_BcList2;
    if (Capability(*o) == 0) return false;
  }
  // A data bearer carries octets 3 to 6c.
  if (o->v_Length < 7 || o->v_Length > UPV_BC_SIZE) return false;
  *pp_Accepted = t_upv_BcList{};
  upv3_72ResetBearer(&pp_Accepted->s_BcList2);
  t_upv_Bc& a = pp_Accepted->s_BcList1;
  upv3_42BearerCapability(o, &a);
  u8* b = a.a_Contents;
  const u8 v_Cap = static_cast<u8>(b[0] & 7);
  b[0] = static_cast<u8>((b[0] & 0x9F) | 0xA0);  // full rate only
  // 8 data bits, 1 stop bit, no parity: what the PC's link carries.
  if ((b[4] & 0x10) == 0) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x74016900);
  if ((b[4] & 0x40) != 0) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x74016901);
  if ((b[5] & 7) != 3) din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x74016902);
  b[4] = static_cast<u8>((b[4] & ~0x40) | 0x10);
  b[5] = static_cast<u8>((b[5] & ~7) | 3);
  if (v_Cap == 1 || v_Cap == 3) b[6] &= 0xE0;  // no modem
  const bool v_Sync = (b[3] & 1) == 0;
  if (v_Sync && v_Cap != 3) return false;
  const u8 v_Ce = static_cast<u8>(b[6] >> 5 & 3);
  bool v_Transparent;
  if (v_Cap != 3) {
    if (v_Ce == 0) return false;  // transparent data is not offered
    u8 v_Rate = static_cast<u8>(b[4] & 15);
    if (v_Rate > 5) return false;
    if (v_Rate < 5) {
      v_Rate = 5;                                    // raised to 9600 bit/s
      b[5] = static_cast<u8>((b[5] & 0x9F) | 0x60);  // its intermediate rate 16 kbit/s
    }
    b[4] = static_cast<u8>((b[4] & 0xF0) | v_Rate);
    const u8 v_Modem = static_cast<u8>(b[6] & 0x1F);
    b[6] = static_cast<u8>(0x80 | 1 << 5 | (v_Cap == 1 ? 0 : (v_Modem == 8 ? 8 : (v_Rate == 3 ? 3 : 6))));
    v_Transparent = false;
  } else {
    if (v_Ce != 0) return false;  // a fax is transparent
    b[6] = static_cast<u8>(b[6] & 0x9F);
    v_Transparent = true;
  }
  b[1] = static_cast<u8>(v_Transparent ? (b[1] | 0x30) : (b[1] & ~0x30));
  *pp_CallType = v_Cap == 3 ? 4 : (v_Transparent ? 0 : 2);
  return true;
}

// atp1_111SendRing: RING, or +CRING: <type> with +CRC on; the S0th ring answers.
bool SendRing() {
  if (atp_Field(ATP_BLK_BITFIELDS, 11, 1) == 1) {
    char* w = atp3_215AddCRLF(a_atp_Result);
    w = atp_AddText(w, "+CRING: ");
    w = atp_AddText(w, k_RingType[v_atp_CallType < 5 ? v_atp_CallType : 0]);
    atp_SendUpTo(atp3_215AddCRLF(w));
  } else {
    atp1_102SendResult(ATP_RING, ATP_RSP_PLAIN);
  }
  const u8 v_S1 = static_cast<u8>(atp_Get8(ATP_BLK_S1) + 1);
  atp_Set8(ATP_BLK_S1, v_S1);
  if (v_S1 != atp_Get8(ATP_BLK_S0)) {
    atp_StartTimer(MAPI_ATPCTM_RING_TIMER, k_RingTicks);
    return false;
  }
  atp_StopTimer(MAPI_ATPCTM_RING_TIMER);
  atp_StartTimer(MAPI_ATPCTM_S1_RESET_TIMER, k_S1ResetTicks);
  return true;
}

}  // namespace

// A new parser instance: no call, offer, kill or redial of an earlier one is still the PC's.
void atp12_Forget() {
  v_atp_CurrentCallId = k_NoCall;
  v_atp_CurrentCallStatus = k_CallNone;
  v_atp_BearerRate = 5;
  v_atp_ReleaseAsked = v_atp_KillPending = v_atp_Redialled = v_atp_OfferWaits = false;
  v_atp_KillId = v_atp_CallType = v_atp_OfferType = v_atp_OfferReference = 0;
  std::memset(a_atp_DTMF, 0, sizeof a_atp_DTMF);
  s_atp_LastSetup = t_spc_AppiMoSetupReq{};
  s_atp_OfferAnswer = t_spc_AppiSetupRsp{};
}

void atp12_LinkEnded() {
  ClearCall();
  v_atp_OfferWaits = false;
  v_atp_KillPending = false;
}

// A kill of the user interface is answered once neither the call nor a session remains.
void atp12_KillProgress() {
  if (!v_atp_KillPending || v_atp_CurrentCallId != k_NoCall || atp11_OpenSession() != 0 || atp11_SessionClosing())
    return;
  v_atp_KillPending = false;
  atp_SendAppi(PROCESS_MMI, MAPI_ATP_KILL_COM_CNF, &v_atp_KillId, 1);
}

// atp1_92KillComReq: the user interface takes the line back: the call is released, the
// sessions closed; the answer when nothing remains.
t_RtkState atp12_KillComReq(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  v_atp_KillId = upv_BodyLen(m) >= 1 ? upv_Body(m)[0] : 0;
  v_atp_KillPending = true;
  if (v_atp_CurrentCallId != k_NoCall && !v_atp_ReleaseAsked) ReleaseCall();
  atp5_133CloseAllContexts(2);
  atp12_KillProgress();
  return nullptr;
}

// atp1_114SendCrResult: "+CR: <service>" before CONNECT when +CR asks (a fax call reports SYNC).
void atp12_SendCrResult(u8 vp_CallType) {
  if (atp_Field(ATP_BLK_BITFIELDS, 31, 1) != 1) return;
  char* w = atp3_215AddCRLF(a_atp_Result);
  w = atp_AddText(w, "+CR: ");
  w = atp_AddText(w, vp_CallType == 4 ? "SYNC" : k_RingType[vp_CallType < 12 ? vp_CallType : 0]);
  atp_SendUpTo(atp3_215AddCRLF(w));
}

// ---- Calls offered to the PC ------------------------------------------------------------------------
namespace {
// atp1_169RejectIncomingCSCall: cause 2 when the PC is busy with a call, else 26.
void RejectCall(u8 vp_CallId, u8 vp_Reference, bool vp_Busy) {
  const t_spc_AppiSetupRjt j{18, static_cast<u8>(vp_Busy ? 2 : 26), vp_CallId, vp_Reference};
  atp_SendAppi(PROCESS_SPC, APPI_CALL_SETUP_RJT, &j, sizeof j);
}
}  // namespace

// atp1_4IncomingCall: a data or fax call the negotiation accepts is offered to the PC while it has
// its link, no call, no session and no permission request pending: the user interface is asked
// first (event 1); the others, speech calls among them, are refused (cause 2 when the PC is busy,
// else 26).
t_RtkState atp12_IncomingCall(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  if (upv_BodyLen(m) < offsetof(t_spc_AppiSetupInd, s_CallingNumber)) return nullptr;
  t_spc_AppiSetupInd r{};
  std::memcpy(&r, upv_Body(m), upv_BodyLen(m) < sizeof r ? upv_BodyLen(m) : sizeof r);
  // Without the PC's link no call is the PC's: refused (cause 26), the call supervisor waits for
  // every application it offered the call to.
  if (v_atp_ManTransactionId == 0xFF) {
    RejectCall(r.v_CallId, r.v_CallType, false);
    return nullptr;
  }
  const bool v_Busy = v_atp_CurrentCallId != k_NoCall || atp11_OpenSession() != 0 || v_atp_OfferWaits;
  t_spc_AppiSetupRsp a{};
  u8 v_Type = 0;
  if (v_Busy || atp_PermissionPending() || !NegotiateBearer(r.s_BcList, &a.s_BcList, &v_Type)) {
    // A speech call is the handset's: the parser refuses it for the PC (cause 26) and keeps its
    // state, so that the call supervisor, which waits for every application it offered the call
    // to, alerts the user once the handset's own call application has taken it.
    RejectCall(r.v_CallId, r.v_CallType, v_Busy);
    return nullptr;
  }
  a.v_CallId = r.v_CallId;
  a.v_CallType = r.v_CallType;
  a.v_ALSLineId = r.v_ALSLineId;
  s_atp_OfferAnswer = a;
  v_atp_OfferType = v_Type;
  v_atp_OfferReference = r.v_CallType;
  v_atp_OfferWaits = true;
  atp2_AskPermission(ATP_PERMISSION_INCOMING_CALL);
  return nullptr;
}

// atp1_97MapiAtpGetPermissionRsp for event 1: an inhibit value of 1 refuses the call, any other
// takes it.
t_RtkState atp12_OfferAnswered(bool vp_Accepted) {
  if (!v_atp_OfferWaits) return nullptr;  // the caller gave up meanwhile
  v_atp_OfferWaits = false;
  const t_spc_AppiSetupRsp& a = s_atp_OfferAnswer;
  if (!vp_Accepted || v_atp_CurrentCallId != k_NoCall) {
    RejectCall(a.v_CallId, v_atp_OfferReference, v_atp_CurrentCallId != k_NoCall);
    return nullptr;
  }
  v_atp_CurrentCallId = a.v_CallId;
  v_atp_CurrentCallStatus = k_CallOffered;
  v_atp_CallType = v_atp_OfferType;
  v_atp_BearerRate = static_cast<u8>(a.s_BcList.s_BcList1.a_Contents[4] & 15);
  v_atp_CallOfPc = true;
  atp_SendAppi(PROCESS_SPC, APPI_CALL_SETUP_RSP, &a, sizeof a);
  // Asking changed no state; one entered meanwhile (a drain of output) is kept.
  return nullptr;
}

namespace {
// atp5_2ACommand's work: the offered call is answered (return state 1).
u8 AnswerCall() {
  const u8 b[2] = {v_atp_CurrentCallId, static_cast<u8>(v_atp_CallType == 4 ? 1 : 0)};
  atp_SendAppi(PROCESS_MMI, MAPI_ATP_COM_INFO_IND, b, sizeof b);
  atp_StopTimer(MAPI_ATPCTM_RING_TIMER);
  const t_spc_AppiAnswerReq r{v_atp_CurrentCallId};
  return atp6_AskSpv(PROCESS_SPC, APPI_CALL_ANSWER_REQ, &r, sizeof r);
}
}  // namespace

// atp1_5AlertInd: the offered call rings: the first RING; the ring timer rings again.
t_RtkState atp12_AlertInd(t_RtkObject*) {
  if (v_atp_CurrentCallStatus != k_CallOffered) return nullptr;
  atp_Set8(ATP_BLK_S1, 0);
  if (!SendRing()) return nullptr;
  AnswerCall();
  return a_atp_SpvWait;
}
t_RtkState atp12_RingTimer(t_RtkObject*) {
  if (v_atp_CurrentCallStatus != k_CallOffered) return nullptr;
  if (!SendRing()) return nullptr;
  AnswerCall();
  return a_atp_SpvWait;
}

u8 atp12_ACommand() {
  if (v_atp_CurrentCallStatus != k_CallOffered) return ATP_ERROR;
  return AnswerCall();
}

// The call supervisor's answer to ATA: the data service manager's link is awaited for S7 seconds.
t_RtkState atp12_AnswerCnf(bool vp_Error, const u8* pp_Body, u16 vp_Len) {
  if (vp_Error) {
    if (vp_Len >= 2) {
      atp_Set8(0x110A, pp_Body[0]);
      atp_Set8(0x110B, pp_Body[1]);
    }
    ClearCall();
    return atp6_EndSpvCommand(ATP_NO_CARRIER);
  }
  v_atp_CurrentCallStatus = k_CallAnswered;
  atp6_WaitFor(DSM_CONNECT_IND & ~7u, (atp_Get8(ATP_BLK_S7) * 1000000u / 4615u) / 2u + 1u);
  return nullptr;
}

// ---- Circuit-switched data calls ------------------------------------------------------------------
u8 atp12_DialData(const char* pp_Number, const char* pp_Dtmf) {
  t_spc_AppiMoSetupReq r{};
  std::memset(a_atp_DTMF, 0, sizeof a_atp_DTMF);
  const std::size_t v_Dtmf = std::strlen(pp_Dtmf);
  std::memcpy(a_atp_DTMF, pp_Dtmf, v_Dtmf < sizeof a_atp_DTMF ? v_Dtmf : sizeof a_atp_DTMF - 1);
  r.v_RepeatCallAttemptNumber = 1;
  r.v_CallType = 3;
  const std::size_t n = std::strlen(pp_Number);
  const bool v_International = n > 0 && pp_Number[0] == '+';
  if (n >= sizeof r.s_CalledNumber.a_PhoneNumber) return ATP_ERROR;
  std::memcpy(r.s_CalledNumber.a_PhoneNumber, pp_Number, n);
  r.s_CalledNumber.v_TonNpi = static_cast<u8>(v_International ? 145 : atp_Field(ATP_BLK_BITFIELDS, 30, 8));
  FillBcList(&r.s_BcList);
  r.s_LlcList = t_spc_LlcList{};
  const t_atp_Bearer s = atp8_ReadBearer();
  const u32 v_Info = s.v_InfoTrans;
  if (v_Info == 1 || v_Info == 5) {
    const u8 k_Udi[6] = {0x88, 0x90, 0x21, 0x48, 0x40, 0xBB}, k_Auto[6] = {0x90, 0x90, 0x23, 0x48, 0x00, 0xBB};
    r.s_LlcList.v_Llc1Length = 6;
    std::memcpy(r.s_LlcList.a_Llc1Contents, v_Info == 1 ? k_Udi : k_Auto, 6);
  }
  r.v_CugIndex = 0xFFFF;
  v_atp_BearerRate = static_cast<u8>(s.v_Rate);
  const bool v_Fax = atp_Field(ATP_BLK_BITFIELDS1, 15, 1) == 1;
  v_atp_CallType = v_Fax ? 4 : (s.v_ConnElm == 0 ? 0 : 2);
  v_atp_CallOfPc = true;
  s_atp_LastSetup = r;
  v_atp_Redialled = false;
  return atp6_AskSpv(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ, &r, sizeof r);
}

// atp1_43AbortMoCall: the set-up confirmation of the PC's dial when no dial waits for it any more
// (the link went, or the dial had given up): the call would connect with nobody behind it, so it
// is released at once.
t_RtkState atp12_AbortMoCall(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  atp6_LateAnswer(pp_Obj);
  if (upv_BodyLen(m) < 1) return nullptr;
  t_spc_AppiDisconnectReq r{};
  r.v_CallId = upv_Body(m)[0];
  r.v_DisconnectType = 16;
  atp_SendAppi(PROCESS_SPC, APPI_CALL_DISCONNECT_REQ, &r, sizeof r);
  return nullptr;
}

t_RtkState atp12_SetupCnf(const u8* pp_Body, u16 vp_Len) {
  if (vp_Len < 1 || v_atp_CurrentCallId != k_NoCall) return nullptr;
  v_atp_CurrentCallId = pp_Body[0];
  v_atp_CurrentCallStatus = k_CallConfirmed;
  // The data service manager's link is awaited for S7 seconds.
  const u32 v_Ticks = (atp_Get8(ATP_BLK_S7) * 1000000u / 4615u) / 2u + 1u;
  atp6_WaitFor(DSM_CONNECT_IND & ~7u, v_Ticks);
  return nullptr;
}

namespace {
// atp1_160BearerSupported: the negotiation takes the bearer as it is.
bool BearerSupported(const t_upv_BcList& pp_List) {
  t_upv_BcList a{};
  u8 v_Type = 0;
  if (!NegotiateBearer(pp_List, &a, &v_Type)) return false;
  const t_upv_Bc& o = pp_List.s_BcList1;
  return a.s_BcList1.v_Length == o.v_Length && std::memcmp(a.s_BcList1.a_Contents, o.a_Contents, o.v_Length) == 0;
}
}  // namespace

// atp1_8SetupErr: a bearer the network or the card does not take (cause select 71, cause 4, no
// further reason) comes back with the one that would go: a data bearer of the kind the PC asked
// for that this handset supports is dialled again once; a speech bearer makes the call the
// handset's. Any other error ends the dial.
t_RtkState atp12_SetupErr(const u8* pp_Body, u16 vp_Len) {
  const u8 v_Select = vp_Len >= 2 ? pp_Body[0] : 0, v_Cause = vp_Len >= 2 ? pp_Body[1] : 0;
  constexpr u16 k_Echoed =
      offsetof(t_spc_AppiMoSetupErr, u_RestrictionData) + sizeof(t_spc_AppiMoSetupErr{}.u_RestrictionData);
  if (v_Select == 71 && v_Cause == 4 && vp_Len >= k_Echoed &&
      pp_Body[offsetof(t_spc_AppiMoSetupErr, v_RestrictionType)] == 0 && v_atp_CurrentCallId == k_NoCall) {
    t_spc_AppiMoSetupErr e;
    std::memcpy(&e, pp_Body, k_Echoed);
    const t_upv_Bc& b = e.u_RestrictionData.s_BcList.s_BcList1;
    if (b.v_Length >= 1 && b.v_Length <= UPV_BC_SIZE && (b.a_Contents[0] & 7) == 0) {
      ClearCall();
      char a_Number[sizeof s_atp_LastSetup.s_CalledNumber.a_PhoneNumber + 1] = {};
      std::memcpy(a_Number, s_atp_LastSetup.s_CalledNumber.a_PhoneNumber, sizeof a_Number - 1);
      atp8_SpeechToHandset(a_Number);
      atp6_EndSpvCommand(ATP_OK);
      return a_atp_Blocked;
    }
    if (!v_atp_Redialled && b.v_Length <= UPV_BC_SIZE && (b.a_Contents[0] & 7) == AskedCapability() &&
        BearerSupported(e.u_RestrictionData.s_BcList)) {
      v_atp_Redialled = true;
      t_spc_AppiMoSetupReq r = s_atp_LastSetup;
      r.s_BcList = e.u_RestrictionData.s_BcList;
      r.s_BcList.v_RepeatIndicator = 0;
      upv3_72ResetBearer(&r.s_BcList.s_BcList2);
      v_atp_BearerRate = static_cast<u8>(b.a_Contents[4] & 15);
      atp6_AskSpv(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ, &r, sizeof r);
      return nullptr;
    }
  }
  atp_Set8(0x110A, v_Select);
  atp_Set8(0x110B, v_Cause);
  ClearCall();
  if (v_Select == 16 && v_Cause == 8) return atp6_EndSpvCommand(atp5_117ReturnCMEError(27));
  return atp6_EndSpvCommand(ATP_NO_CARRIER);
}

// atp1_15DsmConnectInd: the call's link is through: CONNECT <rate>, the line to the data path.
t_RtkState atp12_DsmConnect() {
  if (v_atp_CurrentCallStatus != k_CallConfirmed && v_atp_CurrentCallStatus != k_CallAnswered) return nullptr;
  v_atp_CurrentCallStatus = k_CallConnected;
  const u8 v_Id = v_atp_CurrentCallId;
  atp_SendAppi(PROCESS_MMI, MAPI_ATP_COM_START_IND, &v_Id, 1);
  atp12_SendCrResult(v_atp_CallType);
  u8 v_Code = ATP_CONNECT;
  if (atp_XLevel() > 0) v_Code = v_atp_BearerRate == 3 ? 10 : 12;  // CONNECT 2400, CONNECT 9600
  // A fax call's CONNECT is the fax adaptor's (class 1): once the remote's first flags arrive (the
  // handset called) or once the line is ready for the PC's first frame (it was called).
  if (v_atp_CallType != 4) atp1_102SendResult(v_Code, ATP_RSP_PLAIN);
  atp12_SetPath(ATP_PATH_CSD);
  return atp6_EndSpvCommand(ATP_CONNECTED);
}

// The set-up was not through in S7 seconds: the call is released.
t_RtkState atp12_ConnectTimedOut() {
  atp_Set8(0x110A, 0);
  atp_Set8(0x110B, 0);
  ReleaseCall();
  atp6_WaitFor(APPI_CALL_DISCONNECT_REQ, 19500);
  return nullptr;
}

void atp12_MoConnectInd(const u8* pp_Body, u16 vp_Len) {
  if (vp_Len < 1 || pp_Body[0] != v_atp_CurrentCallId || v_atp_CurrentCallStatus != k_CallConfirmed) return;
  if (a_atp_DTMF[0] == 0) return;
  t_spc_AppiDtmfSendReq r{};
  std::memcpy(r.a_DtmfBuffer, a_atp_DTMF, sizeof r.a_DtmfBuffer);
  std::memset(a_atp_DTMF, 0, sizeof a_atp_DTMF);
  atp_SendAppi(PROCESS_SPC, APPI_CALL_DTMF_SEND_REQ, &r, sizeof r);
}

bool atp12_CallConnected() { return v_atp_CurrentCallStatus == k_CallConnected; }
u8 atp12_CurrentCall() { return v_atp_CurrentCallId; }

// The call's end (release confirmed, or the network's release): true when it was the PC's call;
// the result to print in *pp_Result.
bool atp12_CallEnded(u16 vp_Op, const u8* pp_Body, u16 vp_Len, u8* pp_Result) {
  const bool v_Async = vp_Op == APPI_CALL_ASYNC_DISCONNECT_IND;
  const u16 v_IdAt =
      v_Async ? offsetof(t_spc_AppiAsyncDisconnectInd, v_CallId) : offsetof(t_spc_AppiCallDisconnectCnf, v_CallId);
  if (vp_Len > v_IdAt && v_atp_OfferWaits && pp_Body[v_IdAt] == s_atp_OfferAnswer.v_CallId) {
    v_atp_OfferWaits = false;  // released before the user interface answered: nothing to take
    return false;
  }
  if (vp_Len <= v_IdAt || v_atp_CurrentCallId == k_NoCall || pp_Body[v_IdAt] != v_atp_CurrentCallId) return false;
  if (v_Async) {
    atp_Set8(0x110A, pp_Body[0]);
    atp_Set8(0x110B, pp_Body[1]);
  }
  *pp_Result = EndResult(v_Async, v_Async ? pp_Body[1] : 0);
  const bool v_Asked = v_atp_ReleaseAsked;
  atp_SendAppi(PROCESS_MMI, MAPI_ATP_COM_STOP_IND, nullptr, 0);
  atp_SendAppi(PROCESS_MMI, MAPI_ATP_COM_NOINFO_IND, nullptr, 0);
  ClearCall();
  atp12_KillProgress();
  if (!v_Async && !v_Asked) *pp_Result = ATP_OK;  // released by ATH
  return true;
}

// The call's end outside a waiting command: NO CARRIER (or BUSY, NO ANSWER), command mode.
t_RtkState atp12_CallEndedInd(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  u8 r = ATP_NO_CARRIER;
  const bool v_HangUp = v_atp_PcHangUp;
  if (!atp12_CallEnded(m->v_OperationType, upv_Body(m), upv_BodyLen(m), &r)) return nullptr;
  const t_RtkState s = CurrentState();
  if (s == a_atp_Data) atp12_SetPath(ATP_PATH_COMMAND);
  atp1_102SendResult(v_HangUp ? ATP_OK : r == ATP_OK ? ATP_NO_CARRIER : r, ATP_RSP_PLAIN);
  return s == a_atp_Data ? a_atp_Idle : nullptr;
}

// atp1_41DsmDisconnectInd: the data service manager's link ended: the call is released.
t_RtkState atp12_DsmDisconnectInd(t_RtkObject* pp_Obj) {
  // The cause is the body's last octet (behind the application header the manager's sending
  // puts first): FAX_DISCONNECT when the fax adaptor took the PC's ATH.
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  const u16 n = upv_BodyLen(m);
  const bool v_Fax = n >= sizeof(t_dsm_DisconnectInd) && upv_Body(m)[n - 1] == FAX_DISCONNECT;
  if (v_atp_CurrentCallStatus == k_CallConnected && !v_atp_ReleaseAsked) {
    ReleaseCall();
    v_atp_PcHangUp = v_Fax;
  }
  return nullptr;
}

// Returns the line to the connected call (ATO).
u8 atp12_OnlineAgain() {
  if (v_atp_CurrentCallStatus != k_CallConnected) return ATP_NO_CARRIER;
  atp1_102SendResult(ATP_CONNECT, ATP_RSP_PLAIN);
  atp12_SetPath(ATP_PATH_CSD);
  return ATP_CONNECTED;
}

void atp12_SetPath(u8 vp_Path) {
  if (v_atp_ManTransactionId == 0xFF) return;
  // Back in command mode: the reports kept in online data follow the result that ends it.
  if (vp_Path == ATP_PATH_COMMAND) atp12_FlushHeldReportsLater();
  t_mis_Status r{};
  r.v_Port = v_atp_ManTransactionId;
  r.v_StatusSelect = MIS_STATUS_SELECT_MODE;
  r.v_StatusValue = vp_Path;
  atp5_351SendOutgoingMsg(PROCESS_ATPCTM, 0, PROCESS_MIS, 0, MOBI_MIS_STATUS_REQ,
                          atp_NewMsg(sizeof(t_MsgHeader), reinterpret_cast<const u8*>(&r) + sizeof(t_MsgHeader),
                                     sizeof r - sizeof(t_MsgHeader)));
}

// atp1_6MisStatusInd: DTR dropped (value 22) or the escape sequence (23).
t_RtkState atp1_6MisStatusInd(t_RtkObject* pp_Obj) {
  const t_MsgHeader* m = pp_Obj->u_ReceivedObj.p_Message;
  if (m->v_Length < sizeof(t_mis_Status)) return nullptr;
  t_mis_Status r;
  std::memcpy(&r, m, sizeof r);
  if (r.v_StatusSelect != 1) return nullptr;
  const t_RtkState s = CurrentState();
  const bool v_Data = s == a_atp_Data;
  if (r.v_StatusValue == MIS_ESC_PLUS) {
    if (!v_Data) return nullptr;
    atp12_SetPath(ATP_PATH_COMMAND);
    atp1_102SendResult(ATP_OK, ATP_RSP_PLAIN);
    return a_atp_Idle;
  }
  if (r.v_StatusValue != MIS_ESC_DTR) return nullptr;
  switch (atp_Field(ATP_BLK_BITFIELDS1, 25, 2)) {
    case 1:  // &D1: command mode, the session kept
      if (!v_Data) return nullptr;
      atp12_SetPath(ATP_PATH_COMMAND);
      atp1_102SendResult(ATP_OK, ATP_RSP_PLAIN);
      return a_atp_Idle;
    case 2:  // &D2: the call is released, the sessions closed; NO CARRIER follows their end
      if (v_atp_CurrentCallStatus == k_CallConnected) {
        if (!v_atp_ReleaseAsked) ReleaseCall();
        return nullptr;
      }
      if (atp5_133CloseAllContexts(8) > 0) return nullptr;
      if (!v_Data) return nullptr;
      atp12_SetPath(ATP_PATH_COMMAND);
      atp1_102SendResult(ATP_NO_CARRIER, ATP_RSP_PLAIN);
      return a_atp_Idle;
    default:  // &D0: ignored
      return nullptr;
  }
}
