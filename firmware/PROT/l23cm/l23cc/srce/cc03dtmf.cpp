// Call control during an active call: DTMF tones (GSM 04.08 5.5.7) played
// from a ring of buffered digits with pauses, one call at a time on the
// single radio channel; hold and retrieve (GSM 04.83 2); call-related
// supplementary services with multiparty bookkeeping (GSM 04.84); and the
// call's timers kept over an MM re-establishment (GSM 04.08 5.5.4).
#include <cstring>

#include "cc_priv.h"
#include "din3def.h"
#include "dsm.h"
#include "l23mm.h"
#include "rtkconf.h"

namespace {
// One ring per call. A slot is kept free to tell a full ring from an empty one, so a ring holds
// CC_DTMF_BUFFER_SIZE - 1 digits.
u8 a_cc_DtmfRing[CMR_NB_CC][CC_DTMF_BUFFER_SIZE];
// Operation code of the multiparty request sent last for a call, needed because MptyAnswer is told
// just whether it succeeded. Zero means that no answer is awaited.
u8 a_cc_LastSsOp[CMR_NB_CC];
// Bit 7 is free in a buffered digit because ValidDigit lets through ASCII characters below 0x80.
// When set, the tone ends with its period timer; when clear, it lasts until a stop request or a
// further digit.
constexpr u8 STOP_MARK = 0x80;

u8* Ring() { return cc_Ctx().p_dtmf_buffer; }
// Equal indexes mean empty, and so does a buffer not yet set up, which lets the helpers below run
// before cc_InitDtmfBuffer.
bool Empty() {
  const T_cm_based_data& c = cc_Ctx();
  return c.p_dtmf_buffer == nullptr || c.v_dtmf_buffer_first_index == c.v_dtmf_buffer_last_index;
}
u8 Prev(u8 i) { return static_cast<u8>(i == 0 ? CC_DTMF_BUFFER_SIZE - 1 : i - 1); }
u8 Next(u8 i) { return static_cast<u8>((i + 1) % CC_DTMF_BUFFER_SIZE); }

// A digit the keypad facility IE can carry (GSM 04.08 10.5.4.17), or a pause.
bool ValidDigit(u8 d) {
  return (d >= '0' && d <= '9') || d == '*' || d == '#' || (d >= 'A' && d <= 'D') || (d >= 'a' && d <= 'd') ||
         d == 'p' || d == 'P';
}

// Appends a digit and puts the stop mark on the one before it, so at most the newest digit can be
// without a mark. Example: start requests for '1' and then '2' leave 0xB1 and 0x32 in the ring.
// Invalid characters are dropped without a report.
void Push(u8 vp_Digit, bool vp_Stop) {
  T_cm_based_data& c = cc_Ctx();
  if (c.p_dtmf_buffer == nullptr || !ValidDigit(vp_Digit)) return;
  const u8 next = Next(c.v_dtmf_buffer_last_index);
  if (next == c.v_dtmf_buffer_first_index) return;  // ring full: the digit is dropped
  // This comes after the check for a full ring, so a dropped digit does not cut short the tone of
  // the one before it.
  if (!Empty()) Ring()[Prev(c.v_dtmf_buffer_last_index)] |= STOP_MARK;
  if (vp_Digit >= 'a' && vp_Digit <= 'd') vp_Digit = static_cast<u8>(vp_Digit - 'a' + 'A');
  Ring()[c.v_dtmf_buffer_last_index] = static_cast<u8>(vp_Digit | (vp_Stop ? STOP_MARK : 0));
  c.v_dtmf_buffer_last_index = next;
}
// Zero for an empty ring carries no stop mark, so callers that test the mark take it as a digit
// without one.
u8 Current() { return Empty() ? 0 : Ring()[cc_Ctx().v_dtmf_buffer_first_index]; }
void Pop() {
  if (!Empty()) cc_Ctx().v_dtmf_buffer_first_index = Next(cc_Ctx().v_dtmf_buffer_first_index);
}
void MarkLast() {
  if (!Empty()) Ring()[Prev(cc_Ctx().v_dtmf_buffer_last_index)] |= STOP_MARK;
}

u8 State() { return cc_DtmfState(act_instance); }
// Any nonzero value blocks tones: 1 is a hold awaiting its answer, 2 a held call, 3 a retrieval
// awaiting its answer.
bool Held() { return s_cm_inst_list.hold_aux_state[act_instance] != 0; }
bool Preempted() { return (v_cmr_cce_dtmf_preempted_state & (1u << act_instance)) != 0; }

// Called after Pop. The flag is set when a digit starts and cleared here, so a drained ring gives
// one finish indication however often this runs.
void FinishIfDone() {
  if (Empty() && lv_dtmfFinishState != 0) {
    lv_dtmfFinishState = 0;
    cc_SendCausePair(CAPI_CALL_DTMF_FINISH_IND, CMR_CLASS_OK, 0);
  }
}

// The remembered establishment state is forgotten once the ring is empty. While digits remain it
// is kept, because the sequence must still find its way back after the last of them.
t_RtkState ReturnState() {
  t_RtkState s = p_cc_return_state != nullptr ? p_cc_return_state : s_cc_Active;
  if (Empty()) p_cc_return_state = nullptr;
  return s;
}

// The sequence goes on with the next digit, or ends.
t_RtkState DigitDone() {
  // The state must be idle before the next digit, since cc32_18TryPlayDTMF refuses in any other.
  // That digit is requested by an internal message, so the call first goes to the state returned
  // here.
  cc_SetDtmfState(CC_DTMF_IDLE);
  cc_SendToOthers(CC_DTMF_PREEMPT_END);
  if (!Empty()) cc_SendInternal(act_instance, CC_DTMF_PLAY);
  return ReturnState();
}

void StopTimer(u16 vp_Op) { cmr07_07StopTimer(vp_Op); }
}  // namespace

// Three bits per call are packed in one word: instance 2 is found in bits 6 to 8. An instance out
// of range reads as 0.
u8 cc_DtmfState(u8 vp_Instance) {
  return vp_Instance < CMR_NB_CC ? static_cast<u8>((v_cmr_dtmf_state >> (3 * vp_Instance)) & 7) : 0;
}

// Writes the field of the current call and leaves the others alone: for instance 1 the shift is 3
// and the cleared bits are 0x38. Without a valid instance nothing is written.
void cc_SetDtmfState(u8 vp_State) {
  if (act_instance >= CMR_NB_CC) return;
  const u32 shift = 3u * act_instance;
  v_cmr_dtmf_state = (v_cmr_dtmf_state & ~(7u << shift)) | (static_cast<u32>(vp_State & 7) << shift);
}

// Also drops what was buffered, without a finish indication. Code that must report unplayed digits
// calls cc32_06AbortDtmf instead.
void cc_InitDtmfBuffer() {
  T_cm_based_data& c = cc_Ctx();
  c.p_dtmf_buffer = a_cc_DtmfRing[act_instance < CMR_NB_CC ? act_instance : 0];
  std::memset(c.p_dtmf_buffer, 0, CC_DTMF_BUFFER_SIZE);
  c.v_dtmf_buffer_first_index = c.v_dtmf_buffer_last_index = 0;
}

bool cc_DtmfBuffered() { return !Empty(); }

// Ends a sequence locally and sends nothing to the network. The finish indication goes out if
// digits are left, with cause 107 when the caller gives 0.
void cc32_06AbortDtmf(u8 vp_Outcome) {
  StopTimer(CC_DTMF_PERIOD_EXP);
  StopTimer(CC_DTMF_PAUSE_EXP);
  StopTimer(CC_DTMF_ACTION_EXP);
  cc_SetDtmfState(CC_DTMF_IDLE);
  if (!Empty()) {
    lv_dtmfFinishState = 0;
    cc_SendCallCause(CAPI_CALL_DTMF_FINISH_IND, vp_Outcome == 0 ? 107 : vp_Outcome);
  }
  // Reset last, because the test above needs the old indexes to see whether digits were pending.
  cc_InitDtmfBuffer();
}

void cc_StopToneAndAbort(u8 vp_Outcome) {
  // Read before the abort, which sets the state to idle. In CC_DTMF_STOP_SENT the STOP DTMF is
  // already on its way, so no second one is sent.
  const u8 s = State();
  if (s == CC_DTMF_START_SENT || s == CC_DTMF_TONE_ON) cc_SendCcMsg(CC_MT_STOP_DTMF);
  cc32_06AbortDtmf(vp_Outcome);
}

void cc_StopHoldRetrieveTimers() {
  StopTimer(CC_HOLD_EXP);
  StopTimer(CC_RETRIEVE_EXP);
}

// Starts the digit at the head of the ring and returns the state to enter, or nullptr if nothing
// can start now. The digit stays in the ring while it sounds; the period timeout, a reject or the
// end of a pause removes it.
t_RtkState cc32_18TryPlayDTMF(t_RtkState vp_Current) {
  if (Empty() || State() != CC_DTMF_IDLE || Held() || Preempted()) return nullptr;
  // Active and DTMF states are not remembered, as ReturnState falls back to s_cc_Active by itself.
  // Remembering a DTMF state would lead the call back into a finished sequence.
  if (vp_Current != s_cc_Active && !cc_IsDtmfState(vp_Current) && vp_Current != s_cc_ActiveDTMFPreempted)
    p_cc_return_state = vp_Current;  // establishment: back there after the sequence
  // Removes the stop mark, which is for local use: 0xB1 becomes 0x31, the character '1'.
  const u8 digit = Current() & 0x7F;
  lv_dtmfFinishState = 1;
  cc_SendToOthers(CC_DTMF_PREEMPTED);
  // A pause sends nothing to the network, so there is no acknowledgement to wait for and the call
  // goes straight to the state that waits for a timer.
  if (digit == 'p' || digit == 'P') {
    cc_SetDtmfState(CC_DTMF_PAUSE);
    cc24_28TimerStart(CCE_DTMF_PAUSE);
    return s_cc_ActiveDTMFCurrentEnd;
  }
  cc_SetDtmfState(CC_DTMF_START_SENT);
  // Supervises the wait for the network's answer. The tone period starts later, with the
  // acknowledgement.
  cc24_28TimerStart(CCE_DTMF_ACTION);
  cc_SendCcMsg(CC_MT_START_DTMF, digit);
  return s_cc_ActiveDTMFCurrent;
}

// ---- DTMF requests ---------------------------------------------------------------------------
namespace {
void BufferRequest() {
  if (v_cm_OpType == CAPI_CALL_DTMF_START_REQ) {
    // The digit gets no stop mark, since its length is decided by a later stop request.
    if (act_msg_param_len >= 2) Push(act_msg_addr[1], false);
    return;
  }
  // Send request: the digits (length-prefixed), each with its stop mark.
  if (act_msg_param_len < 2) return;
  const u8 n = act_msg_addr[1];
  // Limited by the stated count and by the bytes received: with a count of 5 in a parameter of 4
  // bytes, the digits at offsets 2 and 3 are taken.
  for (u8 i = 0; i < n && 2u + i < act_msg_param_len; ++i) Push(act_msg_addr[2 + i], true);
}

t_RtkState Request() {
  const t_RtkState s = p_cmr_FsmState;
  // Must be worked out before BufferRequest, which may fill the ring. An empty ring with the tone
  // on means that the period has run out and the digit has been removed, but its tone was left
  // sounding.
  const bool tone_left_on = s == s_cc_ActiveDTMFCurrent && State() == CC_DTMF_TONE_ON && Empty();
  BufferRequest();
  if (tone_left_on && !Empty()) {
    // The tone of a digit without its stop mark is still on: end it first.
    cc24_28TimerStart(CCE_DTMF_ACTION);
    cc_SendCcMsg(CC_MT_STOP_DTMF);
    cc_SetDtmfState(CC_DTMF_STOP_SENT);
    return nullptr;
  }
  // In a DTMF state the new digits just wait in the ring; DigitDone or the end of a pause gets to
  // them.
  if (s == s_cc_Active) return cc32_18TryPlayDTMF(s);
  return nullptr;
}
}  // namespace

t_RtkState cc10_02CapiCallDtmfStartReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return Request();
}

t_RtkState cc10_18CapiCallDtmfSendReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  return Request();
}

t_RtkState cc10_19CapiCallDtmfStartInEstablishment(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  if (v_cm_OpType != CAPI_CALL_DTMF_START_REQ && v_cm_OpType != CAPI_CALL_DTMF_SEND_REQ) {
    din3_0GeneralDefense(2, 0x090A1301);
    return nullptr;
  }
  // Only for a speech call whose network gives in-band tones on a speech channel.
  if (cc_IsDataCall() || v_cc_progr_indicat_IE_received == 0 || !cc_SpeechChannel()) return nullptr;
  BufferRequest();
  return cc32_18TryPlayDTMF(p_cmr_FsmState);
}

t_RtkState cc10_03CapiCallDtmfStopReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  const t_RtkState s = p_cmr_FsmState;
  if (s == s_cc_ActiveDTMFCurrent) {
    // The digit has already left the ring, so its minimum length is over and the tone can be
    // stopped at once. Otherwise the mark set below lets the period timer stop it, and a short key
    // press still gives a full tone.
    if (Empty() && State() != CC_DTMF_STOP_SENT) {
      cc24_28TimerStart(CCE_DTMF_ACTION);
      cc_SendCcMsg(CC_MT_STOP_DTMF);
      cc_SetDtmfState(CC_DTMF_STOP_SENT);
      return nullptr;
    }
    MarkLast();
    return nullptr;
  }
  // A pause without a mark has no end of its own, so the stop request does here what
  // cc10_11DtmfPauseTimeout does for a marked one.
  if (s == s_cc_ActiveDTMFCurrentEnd && State() == CC_DTMF_PAUSE && (Current() & STOP_MARK) == 0) {
    StopTimer(CC_DTMF_PAUSE_EXP);
    Pop();
    FinishIfDone();
    cc_SetDtmfState(CC_DTMF_IDLE);
    const t_RtkState back = ReturnState();
    const t_RtkState next = cc32_18TryPlayDTMF(back);
    if (next != nullptr) return next;
    cc_SendToOthers(CC_DTMF_PREEMPT_END);
    return back;
  }
  MarkLast();
  return nullptr;
}

// One timer measures both the tone and the silence after it. In s_cc_ActiveDTMFCurrent it ends the
// tone; otherwise it ends the gap, and DigitDone moves on to the next digit.
t_RtkState cc10_10DtmfPeriodTimeout(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  if (p_cmr_FsmState == s_cc_ActiveDTMFCurrent) {
    if (State() != CC_DTMF_TONE_ON) return nullptr;
    // Read before Pop, after which Current() would give the next digit.
    const bool stop = (Current() & STOP_MARK) != 0;
    Pop();
    if (stop) {
      cc24_28TimerStart(CCE_DTMF_ACTION);
      cc_SendCcMsg(CC_MT_STOP_DTMF);
      cc_SetDtmfState(CC_DTMF_STOP_SENT);
    }
    // For the last digit the finish indication goes out here, before the network has acknowledged
    // the STOP DTMF.
    FinishIfDone();
    return nullptr;
  }
  if (State() != CC_DTMF_TONE_OFF) return nullptr;
  return DigitDone();
}

t_RtkState cc10_11DtmfPauseTimeout(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  if (State() != CC_DTMF_PAUSE || (Current() & STOP_MARK) == 0) return nullptr;  // lasts until a stop request
  Pop();
  FinishIfDone();
  // Idle must be set before cc32_18TryPlayDTMF below, or the next digit would be refused.
  cc_SetDtmfState(CC_DTMF_IDLE);
  const t_RtkState back = ReturnState();
  const t_RtkState next = cc32_18TryPlayDTMF(back);
  if (next != nullptr) return next;
  cc_SendToOthers(CC_DTMF_PREEMPT_END);
  return back;
}

t_RtkState cc10_15DtmfActionTimeout(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  // The network did not answer a START or STOP DTMF in time. The whole rest of the sequence is
  // given up with cause 199, not just the current digit.
  cc32_06AbortDtmf(199);
  cc_SendToOthers(CC_DTMF_PREEMPT_END);
  const t_RtkState s = p_cc_return_state != nullptr ? p_cc_return_state : s_cc_Active;
  p_cc_return_state = nullptr;
  return s;
}

t_RtkState cc10_41DtmfOn(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  if (Held() || cmr10_20IsDTMFRunning()) return nullptr;
  return cc32_18TryPlayDTMF(p_cmr_FsmState);
}

t_RtkState cc10_42DtmfPreempted(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  // Digits buffered from now on are kept but not started, because cc32_18TryPlayDTMF checks this
  // bit.
  v_cmr_cce_dtmf_preempted_state = static_cast<u8>(v_cmr_cce_dtmf_preempted_state | (1u << act_instance));
  return nullptr;
}

t_RtkState cc10_43DtmfPreemptedOff(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  v_cmr_cce_dtmf_preempted_state = static_cast<u8>(v_cmr_cce_dtmf_preempted_state & ~(1u << act_instance));
  if (!Empty()) cc_SendInternal(act_instance, CC_DTMF_PLAY);
  return nullptr;
}

// DTMF acknowledgements from the network (called from the received-message dispatch).
t_RtkState cc_StartDtmfAck() {
  // An acknowledgement in any other state, such as one arriving after an abort, is ignored. A
  // valid one swaps the action timer for the period timer, so the tone length counts from the
  // network's answer.
  if (State() != CC_DTMF_START_SENT) return nullptr;
  StopTimer(CC_DTMF_ACTION_EXP);
  cc_SetDtmfState(CC_DTMF_TONE_ON);
  cc24_28TimerStart(CCE_DTMF_PERIOD);
  return nullptr;
}

t_RtkState cc_StartDtmfReject() {
  if (State() == CC_DTMF_IDLE) return nullptr;
  StopTimer(CC_DTMF_ACTION_EXP);
  // Drops the refused digit alone; DigitDone goes on with those behind it. The failure is reported
  // to the application if no digit is left.
  Pop();
  if (Empty() && lv_dtmfFinishState != 0) {
    lv_dtmfFinishState = 0;
    cc_SendCallCause(CAPI_CALL_DTMF_FINISH_IND, 103);  // the network refused the tone
  }
  return DigitDone();
}

t_RtkState cc_StopDtmfAck() {
  if (State() != CC_DTMF_STOP_SENT) return nullptr;
  StopTimer(CC_DTMF_ACTION_EXP);
  if (p_cmr_FsmState != s_cc_ActiveDTMFCurrent) return nullptr;
  // The period timer now runs a second time, for the silence that separates this tone from the
  // next.
  cc_SetDtmfState(CC_DTMF_TONE_OFF);
  cc24_28TimerStart(CCE_DTMF_PERIOD);
  return s_cc_ActiveDTMFCurrentEnd;
}

// ---- Hold and retrieve -----------------------------------------------------------------------
t_RtkState cc10_05CapiCallHoldReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  // Covers a hold still waiting for its answer as well as a held call, so a repeated request is
  // refused locally and nothing is sent.
  if (Held()) {
    cc_SendCausePair(CAPI_CALL_HOLD_CNF, CMR_CLASS_LOCAL, CMR_LOCAL_NO_CALL);
    return nullptr;
  }
  cc_InitDtmfBuffer();
  cc_SendCcMsg(CC_MT_HOLD);
  cmr10_13SetHoldAuxState(1);
  cc24_28TimerStart(CCE_HOLD_ACTION);
  return nullptr;
}

t_RtkState cc10_06CapiCallRetrieveReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  // Only a call that is fully held can be retrieved. State 3, a retrieval already under way, is
  // refused too.
  if (s_cm_inst_list.hold_aux_state[act_instance] != 2) {
    cc_SendCausePair(CAPI_CALL_RETRIEVE_CNF, CMR_CLASS_LOCAL, CMR_LOCAL_NO_CALL);
    return nullptr;
  }
  cc_SendCcMsg(CC_MT_RETRIEVE);
  cmr10_13SetHoldAuxState(3);
  cc24_28TimerStart(CCE_RETRIEVE_ACTION);
  return nullptr;
}

t_RtkState cc10_16HoldTimeout(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  // Without an answer the call counts as not held, the same result as a reject. A retrieval that
  // times out goes back to 2, still held.
  cmr10_13SetHoldAuxState(0);
  cc_SendCausePair(CAPI_CALL_HOLD_CNF, CMR_CLASS_LOCAL, CMR_LOCAL_TIMEOUT);
  return nullptr;
}

t_RtkState cc10_17RetrieveTimeout(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  cmr10_13SetHoldAuxState(2);
  cc_SendCausePair(CAPI_CALL_RETRIEVE_CNF, CMR_CLASS_LOCAL, CMR_LOCAL_TIMEOUT);
  return nullptr;
}

t_RtkState cc_HoldAnswer(bool vp_Ack, u8 vp_Cause) {
  StopTimer(CC_HOLD_EXP);
  if (vp_Ack) {
    cmr10_13SetHoldAuxState(2);
    cc_SendCausePair(CAPI_CALL_HOLD_CNF, CMR_CLASS_OK, 0);
    return nullptr;
  }
  cmr10_13SetHoldAuxState(0);
  cc_SendCausePair(CAPI_CALL_HOLD_CNF, CMR_CLASS_CC, vp_Cause);
  // Digits requested while the hold was pending were buffered but not started. The call stays
  // active, so they can be played now.
  if (!Empty()) cc_SendInternal(act_instance, CC_DTMF_PLAY);
  return nullptr;
}

t_RtkState cc_RetrieveAnswer(bool vp_Ack, u8 vp_Cause) {
  StopTimer(CC_RETRIEVE_EXP);
  if (!vp_Ack) {
    cmr10_13SetHoldAuxState(2);
    cc_SendCausePair(CAPI_CALL_RETRIEVE_CNF, CMR_CLASS_CC, vp_Cause);
    return nullptr;
  }
  // Cleared before the attempt to play, because cc32_18TryPlayDTMF refuses as long as the hold
  // state is nonzero.
  cmr10_13SetHoldAuxState(0);
  cc_SendCausePair(CAPI_CALL_RETRIEVE_CNF, CMR_CLASS_OK, 0);
  return cc32_18TryPlayDTMF(p_cmr_FsmState);
}

// ---- Call-related supplementary services -----------------------------------------------------
namespace {
constexpr u8 OP_SPLIT_MPTY = 121, OP_RETRIEVE_MPTY = 122, OP_HOLD_MPTY = 123, OP_BUILD_MPTY = 124;

// Applies to calls with a transaction whose multiparty state is nonzero. That includes a call
// being joined (1) or split off (3), not just full members (2).
void SetMembersHold(u8 vp_Value) {
  for (u8 i = 0; i < CMR_NB_CC; ++i)
    if (a_cm_process_trans_id[i] != CMR_FREE_TI && s_cm_inst_list.mpty_aux_state[i] != 0)
      s_cm_inst_list.hold_aux_state[i] = vp_Value;
}

// The network answered the multiparty operation sent last.
void MptyAnswer(bool vp_Result) {
  const u8 me = act_instance;
  switch (a_cc_LastSsOp[me]) {
    case OP_SPLIT_MPTY:
      if (vp_Result) {
        // The split call leaves the group first, so that SetMembersHold puts the others on hold
        // without it; it then becomes the active call.
        s_cm_inst_list.mpty_aux_state[me] = 0;
        SetMembersHold(2);
        s_cm_inst_list.hold_aux_state[me] = 0;
      } else {
        // On refusal the group is active as before. The call that was to be split still has state
        // 3, so it is covered here and then made a member again.
        SetMembersHold(0);
        s_cm_inst_list.mpty_aux_state[me] = 2;
      }
      break;
    case OP_RETRIEVE_MPTY:
      SetMembersHold(vp_Result ? 0 : 2);
      break;
    case OP_HOLD_MPTY:
      SetMembersHold(vp_Result ? 2 : 0);
      break;
    case OP_BUILD_MPTY:
      for (u8 i = 0; i < CMR_NB_CC; ++i) {
        // State 1 marks the calls put forward by this request. They become members or go back to
        // 0; existing members are not touched.
        if (s_cm_inst_list.mpty_aux_state[i] != 1) continue;
        s_cm_inst_list.mpty_aux_state[i] = vp_Result ? 2 : 0;
        if (vp_Result) s_cm_inst_list.hold_aux_state[i] = 0;
      }
      break;
    default:
      break;
  }
  // Clears the operation, so a repeated answer changes nothing.
  a_cc_LastSsOp[me] = 0;
}
}  // namespace

t_RtkState cc10_04CapiCallInfoReq(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  T_capi_decode_table& d = s_cm_capi_dcd_table;
  if (guf3_1CapiDecodeMsg(v_cm_OpType, reinterpret_cast<u8*>(p_cm_act_msg), &d) == 0) return nullptr;
  const u8* p = guf3_3CapiGetParameter(3, &d);
  const u16 n = guf3_4CapiGetParameterLen(3, &d);
  // The parameter is length-prefixed: p[0] must be nonzero before p[1] can be read as the
  // operation code.
  if (p == nullptr || n < 2 || p[0] == 0) return nullptr;
  const u8 op = p[1];
  if (op < OP_SPLIT_MPTY || op > 126 || cmr08_17FillFacGsm(op, nullptr) != 0) {
    din3_0GeneralDefense(2, 0x090A0401);
    return nullptr;
  }
  T_cc_MsgFacts f{};
  f.v_Ti = cc_Ti();
  f.v_Facility = true;
  f.v_SsVersion = true;
  u8 buf[255];
  const u8 len = cmr10_BuildCcMsg(CC_MT_FACILITY, &f, buf, sizeof buf);
  // Nothing has been recorded up to here, so a message that cannot be built leaves the multiparty
  // and hold states as they were.
  if (len == 0) return nullptr;
  cc_SendL3(buf, len);
  cc24_28TimerStart(CALL_RELATED_SS_DURATION);
  a_cc_LastSsOp[act_instance] = op;
  const u8 me = act_instance;
  // Sets the interim states while the answer is awaited: hold state 1 for going on hold, 3 for
  // being retrieved. MptyAnswer later turns them into final ones or takes them back.
  switch (op) {
    case OP_SPLIT_MPTY:
      s_cm_inst_list.mpty_aux_state[me] = 3;
      SetMembersHold(1);
      break;
    case OP_RETRIEVE_MPTY:
      SetMembersHold(3);
      break;
    case OP_HOLD_MPTY:
      SetMembersHold(1);
      break;
    case OP_BUILD_MPTY:
      for (u8 i = 0; i < CMR_NB_CC; ++i)
        if (a_cm_process_trans_id[i] != CMR_FREE_TI && s_cm_inst_list.mpty_aux_state[i] == 0)
          s_cm_inst_list.mpty_aux_state[i] = 1;
      break;
    default:
      break;
  }
  return nullptr;
}

t_RtkState cc10_14CallRelatedSSTimeout(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  u8 info[CMR_INFO_CAUSE_SIZE];
  if (cmr09_26InfoIndCauseInfo(174, info)) cc_InfoInd(174, info, sizeof info);
  return nullptr;
}

// Expects the IE from its length octet on, so pp_Ie[0] is also the index of the last content byte.
void cc_AnalyseFacility(const u8* pp_Ie) {
  if (pp_Ie == nullptr || pp_Ie[0] < 2) return;
  // Components one after the other (tag, short length); a component that does
  // not fit the IE ends the analysis.
  u8 at = 1;
  while (at + 1u <= pp_Ie[0]) {
    const u8 tag = pp_Ie[at];
    const u8 len = pp_Ie[at + 1];
    // Lengths from 0x80 on are the long form, which is not handled. Example for the fit: in an IE
    // of length 10 a component at 1 may have 8 content bytes, as 1 + 1 + 8 = 10; with 9 the
    // analysis ends.
    if (len >= 0x80 || at + 1u + len > pp_Ie[0]) break;
    const u8* comp = pp_Ie + at;
    if (tag != 0xA1) {
      // Return result, error or reject ends the supervision of the operation sent.
      StopTimer(CC_SS_EXP);
      // A reject stops the timer above but leaves the multiparty states alone.
      if (tag == 0xA2 || tag == 0xA3) MptyAnswer(tag == 0xA2);
    }
    // The component is passed on whole, hence 2 more bytes for its tag and length.
    if ((v_cm_info_mask_1_clr & 0x20) != 0) cc_InfoInd(129, comp, static_cast<u8>(len + 2));
    at = static_cast<u8>(at + 2 + len);
  }
}

// ---- Re-establishment ------------------------------------------------------------------------
namespace {
// The position in this table is also the index into a_cc_SuspTimer, so suspend and resume must use
// the same order and count.
constexpr u16 a_cc_SuspOps[6] = {CC_DTMF_PERIOD_EXP, CC_DTMF_PAUSE_EXP, CC_DTMF_ACTION_EXP,
                                 CC_HOLD_EXP,        CC_RETRIEVE_EXP,   CC_SS_EXP};
}  // namespace

t_RtkState cc10_09MmccErrInd(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  for (u8 k = 0; k < 6; ++k) {
    const t_TimerID id = Rtk_TimerId(Rtk_Identity(act_instance, PROCESS_CC), a_cc_SuspOps[k]);
    const u32 left = RtkTimerExtractValue(id);
    // Zero stands for a timer that was not running, and the resume then does not start it.
    a_cc_SuspTimer[k] = left;
    if (left != 0) RtkStopTimer(id);
  }
  const t_guf_CapiValue v[1] = {{cc_Ti(), nullptr, 0}};
  cc_SendCapi(CAPI_CALL_CDUR_SUSPEND_IND, v, 1);
  if (cc_IsDataCall()) cc_SendDsm(DSM_CC_PAUSE_REQ, 0);
  cc_SendMm(MMCM_REEST_REQ);
  return s_cc_ReestCnf;
}

t_RtkState cc10_25MmccReestCnf(t_RtkObject* pp_Obj) {
  cmr07_08UpdateProcessInfo(pp_Obj);
  for (u8 k = 0; k < 6; ++k) {
    // Restarts with the time that was left, not the full duration.
    if (a_cc_SuspTimer[k] != 0) cmr07_06StartTimer(0, a_cc_SuspTimer[k], a_cc_SuspOps[k]);
    a_cc_SuspTimer[k] = 0;
  }
  const t_guf_CapiValue v[1] = {{cc_Ti(), nullptr, 0}};
  cc_SendCapi(CAPI_CALL_CDUR_RESUME_IND, v, 1);
  if (cc_IsDataCall()) cc_SendDsm(DSM_CC_RESUME_REQ, 0);
  // The DTMF state was kept during the re-establishment and tells which call state fits it. The
  // range test relies on the numeric order of the states from CC_DTMF_START_SENT to
  // CC_DTMF_STOP_SENT.
  const u8 s = State();
  if (s >= CC_DTMF_START_SENT && s <= CC_DTMF_STOP_SENT) return s_cc_ActiveDTMFCurrent;
  if (s == CC_DTMF_TONE_OFF || s == CC_DTMF_PAUSE) return s_cc_ActiveDTMFCurrentEnd;
  if (Preempted()) return s_cc_ActiveDTMFPreempted;
  return s_cc_Active;
}
