// Call control: messages received from the network (MMCM_DATA_IND, or the
// SETUP of MMCM_EST_IND). The message type is looked up, the call's state
// must accept it (GSM 04.08 8.4: otherwise STATUS 98, or 97 for a type call
// control does not know), the message is checked by the layer-3 decoder
// (8.5) and then handled.
#include <cstring>

#include "cc_priv.h"
#include "din3def.h"
#include "dsm.h"
#include "l23mm.h"
#include "rtkconf.h"

namespace {

// The message being handled, a copy the decoder may shorten.
u8 a_cc_Msg[256];
// Length of the valid part of a_cc_Msg. cc24_52CheckMsg gets its address and may lower it, and
// cc_Ie uses it as the limit for the IEs it hands out.
u8 v_cc_MsgLen = 0;

// A row is both the index into a_cc_Types and the bit number in the acceptance masks. A new row
// needs its type at the same position there, and the count must stay within the 32 bits of a mask.
// R_NONE is the table size and also means "not found".
enum Row : u8 {
  R_SETUP,
  R_CONNECT,
  R_CONNECT_ACK,
  R_CALL_PROCEEDING,
  R_PROGRESS,
  R_ALERTING,
  R_NOTIFY,
  R_DISCONNECT,
  R_RELEASE,
  R_RELEASE_COMPLETE,
  R_FACILITY,
  R_START_DTMF_ACK,
  R_START_DTMF_REJ,
  R_STOP_DTMF_ACK,
  R_MODIFY,
  R_MODIFY_COMPLETE,
  R_MODIFY_REJECT,
  R_HOLD_ACK,
  R_HOLD_REJ,
  R_RETRIEVE_ACK,
  R_RETRIEVE_REJ,
  R_STATUS,
  R_STATUS_ENQ,
  R_CONGESTION,
  R_NONE
};
// Message types without the upper two bits, in the order of Row. Example: 0x25 stands at index 7,
// which is R_DISCONNECT, so its mask bit is 0x80.
constexpr u8 a_cc_Types[R_NONE] = {0x05, 0x07, 0x0F, 0x02, 0x03, 0x01, 0x3E, 0x25, 0x2D, 0x2A, 0x3A, 0x36,
                                   0x37, 0x32, 0x17, 0x1F, 0x13, 0x19, 0x1A, 0x1D, 0x1E, 0x3D, 0x34, 0x39};

constexpr u32 Bit(u8 r) { return 1u << r; }
// What a call can receive in nearly any phase: the clearing messages, facility and the status
// procedure.
constexpr u32 CLEAR =
    Bit(R_DISCONNECT) | Bit(R_RELEASE) | Bit(R_RELEASE_COMPLETE) | Bit(R_FACILITY) | Bit(R_STATUS) | Bit(R_STATUS_ENQ);
constexpr u32 ACTIVE = CLEAR | Bit(R_NOTIFY) | Bit(R_START_DTMF_ACK) | Bit(R_START_DTMF_REJ) | Bit(R_STOP_DTMF_ACK) |
                       Bit(R_MODIFY) | Bit(R_HOLD_ACK) | Bit(R_HOLD_REJ) | Bit(R_RETRIEVE_ACK) | Bit(R_RETRIEVE_REJ);
// DISCONNECT is left out because clearing has already gone past it in these states; a further one
// is answered with STATUS 98.
constexpr u32 RELEASING =
    Bit(R_RELEASE) | Bit(R_RELEASE_COMPLETE) | Bit(R_FACILITY) | Bit(R_STATUS) | Bit(R_STATUS_ENQ);
// Also accepted in the DTMF states, since tones may be played before the call is connected.
constexpr u32 ESTABLISHING = Bit(R_CONNECT) | Bit(R_CALL_PROCEEDING) | Bit(R_PROGRESS) | Bit(R_ALERTING);
// Accepted messages by internal state (CC_IS_*).
constexpr u32 a_cce_DataIndAction[CC_IS_OTHER + 1] = {
    ACTIVE,                                                      // Active
    CLEAR,                                                       // CallCnf
    CLEAR | Bit(R_CONNECT) | Bit(R_PROGRESS) | Bit(R_ALERTING),  // CallProc
    CLEAR | Bit(R_CONNECT_ACK),                                  // CnxReq
    CLEAR | Bit(R_CONNECT) | Bit(R_PROGRESS),                    // Deliver
    RELEASING,                                                   // DiscInd
    CLEAR,                                                       // DiscReq
    CLEAR | ESTABLISHING,                                        // Initiated
    CLEAR,                                                       // Present
    CLEAR,                                                       // Received
    RELEASING,                                                   // RelReq
    ACTIVE | ESTABLISHING,                                       // DTMF states
    Bit(R_SETUP) | Bit(R_STATUS) | Bit(R_STATUS_ENQ),            // Null
    CLEAR | Bit(R_NOTIFY),                                       // OpenData
    CLEAR | Bit(R_NOTIFY),                                       // CloseData
    0,
};

// The state of the call itself, unlike the function of the same name in cc03dtmf.cpp, which gives
// the DTMF state.
t_RtkState State() { return p_cmr_FsmState; }

void Status(u8 vp_Cause) { cc_SendCause(CC_MT_STATUS, vp_Cause); }

// The new state of an establishment step: during a DTMF sequence it is only
// remembered, the sequence goes on.
t_RtkState GoTo(t_RtkState vp_Next) {
  if (cc_IsDtmfState(State())) {
    // ReturnState in cc03dtmf.cpp hands this state out when the sequence is over. Returning
    // vp_Next here would leave the DTMF state with a tone still running.
    p_cc_return_state = vp_Next;
    return nullptr;
  }
  return vp_Next;
}

// 255 means that the message has no usable cause IE; callers must test for it before using the
// value.
u8 ReceivedCause() {
  const u8* ie = cc_Ie(CC_SLOT_CAUSE);
  return ie != nullptr ? cmr09_14CauseIeValue(ie) : 255;
}

void StoreCause() {
  // A message without a cause keeps the one stored earlier, for example from the DISCONNECT before
  // a RELEASE.
  const u8 c = ReceivedCause();
  if (c != 255) cc_Ctx().cm_cause_stored = c;
}

// Disconnect confirmation or indication in answer to a received message.
void DiscToSupervisor(bool vp_Cnf) {
  cc_ReportIes(false, true, true, false);
  cc_SendCallCause(vp_Cnf ? CAPI_CALL_DISCONNECT_CNF : CAPI_CALL_DISCONNECT_IND, 112);
  // Reports outcome 197 to the application if digits are still buffered; otherwise it just stops
  // the timers and resets the ring.
  cc32_06AbortDtmf(197);
}

// Clears the call at once from this side. RELEASE COMPLETE has to go out before MMCM_REL_REQ,
// which gives up the connection that carries it.
t_RtkState ForcedRelease() {
  DiscToSupervisor(false);
  cc_SendCcMsg(CC_MT_RELEASE_COMPLETE);
  cc_SendMm(MMCM_REL_REQ);
  return cc_Release();
}

// Ends tones and hold supervision before a call is cleared; in other than active states it does
// nothing. The DTMF state is read first because the abort resets it, and the other calls are told
// that the channel is free for their tones.
void StopActiveActivity() {
  if (!cc_IsActiveState(State())) return;
  const u8 s = cc_DtmfState(act_instance);
  if (s == CC_DTMF_START_SENT || s == CC_DTMF_TONE_ON) cc_SendCcMsg(CC_MT_STOP_DTMF);
  cc_SendToOthers(CC_DTMF_PREEMPT_END);
  cc_StopHoldRetrieveTimers();
  cc32_06AbortDtmf(197);
}

// ---- Establishment ----------------------------------------------------------------------------
t_RtkState Setup(u8 rc) {
  // Any result but usable refuses the call. No application has heard of it yet, so nothing is
  // reported there.
  if (rc == CC_CHECK_REL_COMP || rc != CC_CHECK_USABLE) {
    cc_SendCcMsg(CC_MT_RELEASE_COMPLETE);  // pending cause 96
    cc_SendMm(MMCM_REL_REQ);
    return cc_Release();
  }
  // The number of bearer capabilities offered: 0 without the IE, 2 if it is repeated in the
  // message, otherwise 1.
  const u8* bc = cc_Ie(CC_SLOT_BEARER);
  u8 count = 0;
  if (bc != nullptr) count = guf2_9RepeatIEPosition(CC_SLOT_BEARER) && sdl_base_offset != GUF_ABSENT ? 2 : 1;
  if (!cmr08_02CheckBearer(bc)) {
    cc_SendCcMsg(CC_MT_RELEASE_COMPLETE);  // pending cause 88
    cc_SendMm(MMCM_REL_REQ);
    return cc_Release();
  }
  T_cm_based_data& c = cc_Ctx();
  // The low three bits of the first content octet give the information transfer capability, with 0
  // for speech. A missing IE counts as speech; example: 0xA1 gives 1 and so a data call.
  const bool data = bc != nullptr && (bc[1] & 0x07) != 0 && (bc[1] & 0x07) != 6;
  // The length octet is stored too, so an IE of length 4 takes 5 bytes. If it is missing or too
  // long, a bearer is built from the codec priorities, and the saved one is filled in either way.
  if (bc != nullptr && bc[0] + 1u <= sizeof c.cm_saved_bearer_capab_ie) {
    std::memcpy(c.cm_saved_bearer_capab_ie, bc, 1u + bc[0]);
  } else {
    cmr09_LoadCodecPriorities();
    cmr09_FillBearerIE(c.cm_saved_bearer_capab_ie, CAPI_CALL_SETUP_IND, 0, false);
  }
  c.flags = static_cast<u16>(c.flags | CM_SAVED_BEARER_FLAG);
  // The speech channel is already there when the SETUP arrives, and the flag records this for the
  // rest of the call.
  if (cc_SpeechChannel()) c.flags = static_cast<u16>(c.flags | CM_EARLY_ASSIGNMENT_MODE);
  s_cm_inst_list.bearer_type[act_instance] = data ? 1 : 0;
  u8 capi[300];
  bool no_signal = true;
  const u16 n = cmr09_25BldSetupInd(a_cc_Msg, v_cc_MsgLen, cc_Ti(), count, data, Rtk_Identity(act_instance, PROCESS_CC),
                                    capi, sizeof capi, &no_signal);
  // Zero means that the indication could not be built. The application cannot be told of the call,
  // so the network gets cause 47.
  if (n == 0) {
    cc_SendCause(CC_MT_RELEASE_COMPLETE, 47);  // resources unavailable
    cc_SendMm(MMCM_REL_REQ);
    return cc_Release();
  }
  // The message needs memory of its own, since capi lies on the stack and is gone when this
  // function returns.
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(n));
  std::memcpy(m, capi, n);
  Rtk05_10SendFilledMsgToProcess(m);
  // Sent after the setup indication, so that the application knows the call before details about
  // it arrive.
  cc_ReportIes(true, true, true, false);
  return s_cc_Present;
}

t_RtkState CallProceeding() {
  u8 c = 0, o = 0;
  if (cmr09_15InfoIndHead(102, v_cm_info_mask_1_clr, v_cm_info_mask_2_clr, &c, &o) && o != 0)
    cc_InfoInd(102, nullptr, 0);
  cc_ReportIes(true, true, false, false);
  // T303 covers the wait for a first answer to SETUP. From here T310 limits the wait for ALERTING,
  // CONNECT or PROGRESS.
  cc24_29TimerStop(T303_DURATION);
  cc24_28TimerStart(T310_DURATION);
  return GoTo(s_cc_CallProc);
}

t_RtkState Alerting() {
  // During a DTMF sequence the establishment state is the remembered one, so the test below must
  // look there and not at the DTMF state.
  const t_RtkState s = cc_IsDtmfState(State()) && p_cc_return_state != nullptr ? p_cc_return_state : State();
  cc_ReportIes(true, true, true, false);
  u8 c = 0, o = 0;
  // If ALERTING comes without a CALL PROCEEDING before it, the indication is sent whatever the
  // information masks say.
  if (s != s_cc_CallProc || (cmr09_15InfoIndHead(101, v_cm_info_mask_1_clr, v_cm_info_mask_2_clr, &c, &o) && o != 0))
    cc_InfoInd(101, nullptr, 0);
  // Either timer may be running, depending on whether CALL PROCEEDING came first, so both are
  // stopped.
  cc24_29TimerStop(T303_DURATION);
  cc24_29TimerStop(T310_DURATION);
  return GoTo(s_cc_Deliver);
}

t_RtkState Progress() {
  cc_ReportIes(true, false, true, false);
  const t_RtkState s = cc_IsDtmfState(State()) && p_cc_return_state != nullptr ? p_cc_return_state : State();
  // The network has shown that it is working on the call, so the wait is no longer limited. The
  // call state does not change.
  if (s == s_cc_CallProc) cc24_29TimerStop(T310_DURATION);
  return nullptr;
}

t_RtkState ConnectDone() {
  // A data call is not active yet: its data path has to be opened first, and the active indication
  // is not sent here.
  if (cc_IsDataCall()) {
    cc_SendDsm(DSM_CC_OPEN_REQ, 0);
    return GoTo(s_cc_OpenData);
  }
  const u8* num = cc_Ie(CC_SLOT_CONNECTED_NUMBER);
  const u8* sub = cc_Ie(CC_SLOT_CONNECTED_SUB);
  // Numbers are passed with their length octet, hence 1 + num[0]. An absent one is a null pointer
  // with length 0.
  const t_guf_CapiValue v[3] = {{cc_Ti(), nullptr, 0},
                                {0, num, static_cast<u16>(num != nullptr ? 1 + num[0] : 0)},
                                {0, sub, static_cast<u16>(sub != nullptr ? 1 + sub[0] : 0)}};
  cc_SendCapi(CAPI_CALL_CONNECT_ACTIVE_IND, v, 3);
  return GoTo(s_cc_Active);
}

t_RtkState Connect() {
  // An outgoing call is answered: the timers stop, whichever phase was reached, and CONNECT
  // ACKNOWLEDGE goes out before the application is told.
  cc_StopCallTimers();
  cc_SendCcMsg(CC_MT_CONNECT_ACK);
  cc_ReportIes(true, true, true, false);
  return ConnectDone();
}

t_RtkState ConnectAck() {
  // T313 has run since this side sent CONNECT on an incoming call; the acknowledgement ends that
  // wait.
  cc24_29TimerStop(T313_DURATION);
  return ConnectDone();
}

// ---- Clearing by the network ------------------------------------------------------------------
t_RtkState ClearingTerm() {
  T_cm_based_data& c = cc_Ctx();
  c.flags = static_cast<u16>(c.flags | CM_CLEAR_TERM_FLAG);
  StoreCause();
  cc_ReportIes(true, true, true, true);
  // Progress description 8 announces in-band information. If the user can hear it, on a speech
  // channel and with the call not held, RELEASE is put off and the call waits in s_cc_DiscInd so
  // that the announcement can be played.
  const bool inband = v_cc_progr_indicat_IE_received != 0 && v_cc_progr_indicat_oct4_progr_descr == 8 &&
                      cc_SpeechChannel() && s_cm_inst_list.hold_aux_state[act_instance] == 0;
  if (inband) return s_cc_DiscInd;
  cc_SendCcMsg(CC_MT_RELEASE);  // the pending cause
  cc24_28TimerStart(T308_DURATION);
  return s_cc_RelReq;
}

t_RtkState Disconnect(u8 rc) {
  const t_RtkState s = State();
  T_cm_based_data& c = cc_Ctx();
  // Counted so that Release can tell whether it is the first clearing message, which must carry a
  // cause.
  ++c.cm_clearing_msg_nr;
  cc_StopCallTimers();
  StopActiveActivity();
  // The DTMF sequence has been aborted, so there is no establishment state left to go back to.
  p_cc_return_state = nullptr;
  // Cause 16 is normal clearing. After a faulty message the cause set by the check stays pending
  // and goes out with the next message.
  if (rc == CC_CHECK_USABLE) cmr10_07SetCause(16);
  if (s == s_cc_DiscReq) {
    // Clear collision (GSM 04.08 5.4.5): answered with RELEASE.
    StoreCause();
    cc_ReportIes(true, true, true, true);
    cc_SendCcMsg(CC_MT_RELEASE);
    cc24_28TimerStart(T308_DURATION);
    // The network cleared as well, so cc32_15ReleaseConnection will report a disconnect indication
    // and not a confirmation of the user's request.
    c.flags = static_cast<u16>(c.flags & ~CM_UAF_CLEAR_FLAG);
    return s_cc_RelReq;
  }
  // The data path is closed before the call is released. In s_cc_CloseData this is already under
  // way, so nothing is started twice; from s_cc_OpenData the release goes on at once without
  // waiting for the close.
  if (cc_IsDataCall() && (cc_IsActiveState(s) || s == s_cc_OpenData || s == s_cc_CloseData)) {
    if (s == s_cc_CloseData) return nullptr;
    c.flags = static_cast<u16>(c.flags | CM_CLEAR_TERM_FLAG);
    StoreCause();
    a_cc_CloseNext[act_instance] = 0;
    cc_SendDsm(DSM_CC_CLOSE_REQ, s == s_cc_OpenData ? 1 : 0);
    if (s == s_cc_OpenData) return ClearingTerm();
    return s_cc_CloseData;
  }
  return ClearingTerm();
}

t_RtkState Release(u8 rc) {
  const t_RtkState s = State();
  T_cm_based_data& c = cc_Ctx();
  cc_StopCallTimers();
  if (rc == CC_CHECK_USABLE) cmr10_07SetCause(16);
  // After a DISCONNECT the counter is nonzero, and a RELEASE without a cause is then accepted.
  if (c.cm_clearing_msg_nr == 0 && cc_Ie(CC_SLOT_CAUSE) == nullptr) {
    // The first clearing message must carry a cause (GSM 04.08 9.3.18.1).
    cmr10_07SetCause(96);
    cmr10_01CreDiagnosticField(0x08);
    v_cm_return_code = 0;
  }
  ++c.cm_clearing_msg_nr;
  StoreCause();
  // The DISCONNECT was received earlier and the call kept for its announcement; the RELEASE now
  // ends it.
  if (s == s_cc_DiscInd) {
    cc_SendCcMsg(CC_MT_RELEASE_COMPLETE);
    DiscToSupervisor(false);
    cc_SendMm(MMCM_REL_REQ);
    return cc_Release();
  }
  // The user asked for this clearing, so the application gets a confirmation and not an
  // indication.
  if (s == s_cc_DiscReq) {
    DiscToSupervisor(true);
    cc_SendCcMsg(CC_MT_RELEASE_COMPLETE);
    cc_SendMm(MMCM_REL_REQ);
    return cc_Release();
  }
  // Both sides have sent RELEASE. Neither has to be answered, so the connection is given up
  // without a further message.
  if (s == s_cc_RelReq) return cc32_15ReleaseConnection();
  if (cc_IsDataCall() && (cc_IsActiveState(s) || s == s_cc_OpenData || s == s_cc_CloseData)) {
    StopActiveActivity();
    cc_SendCcMsg(CC_MT_RELEASE_COMPLETE);
    c.flags = static_cast<u16>(c.flags | CM_CLEAR_TERM_FLAG);
    c.flags = static_cast<u16>(c.flags & ~CM_UAF_CLEAR_FLAG);
    // RELEASE COMPLETE has already been sent, so nothing is owed to the network once the data path
    // is closed. Disconnect stores 0 here, as its RELEASE is still to come.
    a_cc_CloseNext[act_instance] = 1;
    // The close was requested before; the values stored above are enough to change what follows
    // it.
    if (s == s_cc_CloseData) return nullptr;
    cc_SendDsm(DSM_CC_CLOSE_REQ, s == s_cc_OpenData ? 1 : 0);
    return s_cc_CloseData;
  }
  StopActiveActivity();
  return ForcedRelease();
}

// The network has dropped the call, so no answer is sent. A data call still waits for its data
// path to close; any other is released at once.
t_RtkState ReleaseComplete() {
  const t_RtkState s = State();
  T_cm_based_data& c = cc_Ctx();
  cc_StopCallTimers();
  StoreCause();
  if (cc_IsDataCall() && (cc_IsActiveState(s) || s == s_cc_OpenData)) {
    StopActiveActivity();
    c.flags = static_cast<u16>(c.flags | CM_CLEAR_TERM_FLAG);
    c.flags = static_cast<u16>(c.flags & ~CM_UAF_CLEAR_FLAG);
    a_cc_CloseNext[act_instance] = 1;
    cc_SendDsm(DSM_CC_CLOSE_REQ, s == s_cc_OpenData ? 1 : 0);
    return s_cc_CloseData;
  }
  if (s == s_cc_CloseData) {
    a_cc_CloseNext[act_instance] = 1;
    c.flags = static_cast<u16>((c.flags | CM_CLEAR_TERM_FLAG) & ~CM_UAF_CLEAR_FLAG);
    return nullptr;
  }
  StopActiveActivity();
  return cc32_15ReleaseConnection();
}

// ---- Other messages ----------------------------------------------------------------------------
t_RtkState Facility() {
  cc_AnalyseFacility(cc_Ie(CC_SLOT_FACILITY));
  const t_RtkState s = State();
  // The call state still belongs to a DTMF sequence although no tone step is in progress, so the
  // call is put back to s_cc_Active.
  if (cc_IsActiveState(s) && s != s_cc_Active && cc_DtmfState(act_instance) == CC_DTMF_IDLE &&
      s != s_cc_ActiveDTMFPreempted)
    return s_cc_Active;
  return nullptr;
}

t_RtkState Notify() {
  // The notification indicator is the octet after the message type.
  if (v_cc_MsgLen < 3) return nullptr;
  // The indicator comes without a length octet, so one is put in front to give
  // cmr09_32InfoIndValue the layout of the other IEs.
  const u8 ie[2] = {1, a_cc_Msg[2]};
  u8 info[4];
  u8 c = 0, o = 0;
  if (!cmr09_15InfoIndHead(99, v_cm_info_mask_1_clr, v_cm_info_mask_2_clr, &c, &o) || o == 0) return nullptr;
  const u8 n = cmr09_32InfoIndValue(99, ie, false, info, sizeof info);
  if (n != 0) cc_InfoInd(99, info, n);
  return nullptr;
}

t_RtkState Modify() {
  u8 saved[2];
  const bool ok = cmr08_25CheckCompModify(cc_Ie(CC_SLOT_BEARER), saved);
  T_cc_MsgFacts f{};
  f.v_Ti = cc_Ti();
  // The answer carries a bearer in both cases: the one in use if the change is accepted, otherwise
  // the bytes that the check put into saved.
  f.p_SavedBearer = ok ? cc_Ctx().cm_saved_bearer_capab_ie : saved;
  u8 buf[64];
  const u8 n = cmr10_BuildCcMsg(ok ? CC_MT_MODIFY_COMPLETE : CC_MT_MODIFY_REJECT, &f, buf, sizeof buf);
  if (n != 0) cc_SendL3(buf, n);
  return nullptr;
}

t_RtkState StatusMsg() {
  const t_RtkState s = State();
  if (s == s_cc_CnxReq) cc24_29TimerStop(T313_DURATION);
  // The reported call state against the handset's (3GPP TS 24.008 5.5.3.2.2), whatever cause the
  // STATUS carries: the standard states these rules for every STATUS, not only for the answer to a
  // STATUS ENQUIRY (cause 30).
  const bool peer_null = v_cc_call_state_call_state_value == 0 && v_cc_MsgLen >= 4;
  if (ReceivedCause() == 97) cc_Ctx().flags = static_cast<u16>(cc_Ctx().flags | CM_STATUS_NR97_FLAG);
  if (s == s_cc_Null) {
    // In the null state a call the peer still holds is refused with RELEASE COMPLETE, cause 101
    // (message not compatible with call state); a peer in the null state too asks for nothing.
    if (!peer_null) cc_SendCause(CC_MT_RELEASE_COMPLETE, 101);
    return cc_Release();
  }
  // The peer reports the null call state: the call no longer exists there.
  if (!peer_null) return nullptr;
  // From here on the call is cleared locally, as waiting for a peer that no longer has it would
  // lead nowhere. The branches differ in what the application hears: a confirmation if the user
  // was clearing, otherwise an indication.
  cc_StopCallTimers();
  if (s == s_cc_DiscReq) {
    DiscToSupervisor(true);
    cc_SendMm(MMCM_REL_REQ);
    return cc_Release();
  }
  if (s == s_cc_RelReq) return cc32_15ReleaseConnection();
  StopActiveActivity();
  return ForcedRelease();
}

t_RtkState Default(bool vp_Known) {
  // No call exists to report a status for, so the instance is freed without an answer.
  if (State() == s_cc_Null) return cc_Release();
  Status(vp_Known ? 98 : 97);
  return nullptr;
}

}  // namespace

// Returns the IE from its length octet on, so [0] is the length and [1] the first content byte.
// The pointer leads into a_cc_Msg and holds until the next message is copied there.
const u8* cc_Ie(u8 vp_Slot) {
  if (!guf2_6IEPosition(vp_Slot)) return nullptr;
  const u8 at = sdl_base_offset;
  // The tag, the length octet and the content must all lie within the message. Example: with 10
  // bytes and the tag at 5, a length of 3 just fits, as 5 + 2 + 3 = 10; a length of 4 gives
  // nullptr.
  if (at == GUF_ABSENT || at + 2u > v_cc_MsgLen || at + 2u + a_cc_Msg[at + 1] > v_cc_MsgLen) return nullptr;
  return a_cc_Msg + at + 1;
}

void cc_ReportIes(bool vp_Progress, bool vp_Facility, bool vp_UserUser, bool vp_InDisconnect) {
  u8 info[40];
  if (vp_Progress) {
    const u8* ie = cc_Ie(CC_SLOT_PROGRESS);
    // A length of 0 covers both an absent IE and one that yields no information; nothing is sent
    // in either case.
    const u8 n = ie != nullptr ? cmr09_32InfoIndValue(108, ie, vp_InDisconnect, info, sizeof info) : 0;
    if (n != 0) cc_InfoInd(108, info, n);
  }
  // More than a report: a result in the facility IE also stops the supplementary service timer and
  // updates the multiparty states.
  if (vp_Facility) cc_AnalyseFacility(cc_Ie(CC_SLOT_FACILITY));
  if (vp_UserUser) {
    const u8* ie = cc_Ie(CC_SLOT_USER_USER);
    const u8 n = ie != nullptr ? cmr09_32InfoIndValue(130, ie, false, info, sizeof info) : 0;
    if (n != 0) cc_InfoInd(130, info, n);
  }
}

t_RtkState cc32_15ReleaseConnection() {
  // The flag tells who cleared first: a confirmation answers the user's own request, an indication
  // reports clearing by the network.
  const bool user = (cc_Ctx().flags & CM_UAF_CLEAR_FLAG) != 0;
  DiscToSupervisor(user);
  cc_SendMm(MMCM_REL_REQ);
  return cc_Release();
}

t_RtkState cc10_01MmccDataInd(t_RtkObject* pp_Obj) {
  // Without an object the process information is left as the caller has set it up.
  if (pp_Obj != nullptr) cmr07_08UpdateProcessInfo(pp_Obj);
  if (act_msg_param_len < 2) return nullptr;
  // The length fits in a u8, so the 256 bytes of a_cc_Msg can take any message.
  v_cc_MsgLen = act_msg_param_len;
  std::memcpy(a_cc_Msg, act_msg_addr, v_cc_MsgLen);
  // The upper two bits do not belong to the type, as the send sequence number is carried there:
  // 0x65 and 0x25 are both DISCONNECT.
  const u8 type = a_cc_Msg[1] & 0x3F;
  u8 r = R_NONE;
  for (u8 i = 0; i < R_NONE && r == R_NONE; ++i)
    if (a_cc_Types[i] == type) r = i;
  if (r == R_NONE) v_cm_msg_header_msg_type = 253;
  const u8 is = cc_InternalState(State());
  if (r == R_NONE || r == R_CONGESTION || (a_cce_DataIndAction[is] & Bit(r)) == 0) {
    // The message is not decoded, so IE positions left from an earlier one must not be found by
    // cc_Ie.
    guf2_15ResetTheIETable();
    return Default(r != R_NONE);
  }
  // Fills the table that cc_Ie searches, so it has to run before any of the handlers below.
  const u8 rc = cc24_52CheckMsg(a_cc_Msg, &v_cc_MsgLen);
  // SETUP and the clearing messages are handled even if the check failed, because a call must be
  // refused or cleared in that case too. They come before the general STATUS answer for this
  // reason.
  switch (r) {
    case R_SETUP:
      return Setup(rc);
    case R_DISCONNECT:
      return Disconnect(rc);
    case R_RELEASE:
      return Release(rc);
    case R_RELEASE_COMPLETE:
      return ReleaseComplete();
    default:
      break;
  }
  if (rc != CC_CHECK_USABLE) {
    // A mandatory IE missing or wrong (GSM 04.08 8.5): STATUS 96.
    if (State() == s_cc_Null) return cc_Release();
    cc_SendCcMsg(CC_MT_STATUS);
    return nullptr;
  }
  switch (r) {
    case R_CONNECT:
      return Connect();
    case R_CONNECT_ACK:
      return ConnectAck();
    case R_CALL_PROCEEDING:
      return CallProceeding();
    case R_PROGRESS:
      return Progress();
    case R_ALERTING:
      return Alerting();
    case R_NOTIFY:
      return Notify();
    case R_FACILITY:
      return Facility();
    case R_START_DTMF_ACK:
      return cc_StartDtmfAck();
    case R_START_DTMF_REJ:
      return cc_StartDtmfReject();
    case R_STOP_DTMF_ACK:
      return cc_StopDtmfAck();
    case R_MODIFY:
      return Modify();
    case R_HOLD_ACK:
      return cc_HoldAnswer(true, 0);
    case R_HOLD_REJ:
      // A reject without a usable cause is passed on with 0, so that the internal value 255 does
      // not reach the application.
      return cc_HoldAnswer(false, ReceivedCause() == 255 ? 0 : ReceivedCause());
    case R_RETRIEVE_ACK:
      return cc_RetrieveAnswer(true, 0);
    case R_RETRIEVE_REJ:
      return cc_RetrieveAnswer(false, ReceivedCause() == 255 ? 0 : ReceivedCause());
    case R_STATUS:
      return StatusMsg();
    case R_STATUS_ENQ:
      Status(30);  // response to STATUS ENQUIRY
      // In the null state the instance exists just for this answer and is freed again afterwards.
      return State() == s_cc_Null ? cc_Release() : nullptr;
    default:  // MODIFY COMPLETE, MODIFY REJECT: nothing to do
      return nullptr;
  }
}
