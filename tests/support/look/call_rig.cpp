/*
 * Feeds hand-built supervisor messages to the call application, so that its own handlers fill the
 * call table. Message lays out the bytes, Indicate and Answer pass them to the two hooks, and the
 * single-step functions wrap these for one event each. PutCalls chains those steps to reach a
 * wanted set of states, and SpeechStates reads the table back in the same bit form, so the two can
 * be compared.
 */
#include "call_rig.h"

#include <cstring>

#include "cal0if.h"
#include "call.h"
#include "lk1mcc.h"
#include "spvgcallif.h"

namespace call_rig {

std::vector<u8> Message(u16 op, const void* body, std::size_t len) {
  constexpr std::size_t kHeader = 12;
  std::vector<u8> m(kHeader + len, 0);
  auto* h = reinterpret_cast<t_MsgHeader*>(m.data());
  h->v_Length = static_cast<u16>(m.size());
  h->s_Transmitter = Rtk_Identity(0, 45);
  h->s_Receiver = Rtk_Identity(0, 51);
  h->v_OperationType = op;
  if (len != 0) std::memcpy(m.data() + kHeader, body, len);
  return m;
}

void Indicate(u16 ip_case, const std::vector<u8>& msg) {
  const t_mcc step = {MCC_IP, SG_CALL, ip_case, 0, 0, nullptr, 0};
  // The hook takes a writable pointer, so it gets a copy and the caller's message stays as built.
  std::vector<u8> copy = msg;
  cal0_3ip(copy.data(), &step);
}

void Answer(u16 bsrp_case, u8 kind, const std::vector<u8>& msg) {
  const t_mcc step = {MCC_BSRP, SG_CALL, bsrp_case, 0, 0, nullptr, 0};
  std::vector<u8> copy = msg;
  cal0_2rp(copy.data(), kind, &step);
}

void Offer(u8 id, const std::string& number, u8 presentation, bool data) {
  t_spc_AppiSetupInd ind = {};
  ind.v_CallId = id;
  ind.v_CallType = 1;
  if (data) {
    // A 9600 bit/s data call's bearer capability (3GPP TS 24.008 10.5.4.5).
    const u8 bc[] = {0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA6};
    ind.s_BcList.s_BcList1.v_Length = sizeof bc;
    std::memcpy(ind.s_BcList.s_BcList1.a_Contents, bc, sizeof bc);
  }
  ind.s_CallingNumber.v_PresentationIndicator = presentation;
  // The structure starts zeroed and the copy stops one byte short of the field, so a number that
  // is too long is cut but still ends in a zero.
  std::strncpy(ind.s_CallingNumber.s_PhoneNumber.a_PhoneNumber, number.c_str(),
               sizeof ind.s_CallingNumber.s_PhoneNumber.a_PhoneNumber - 1);
  Indicate(IP_CAL_SETUP, Message(APPI_CALL_SETUP_IND, ind));
}

void Alert(u8 id) {
  const t_spc_AppiUserAlertInd a = {id, 1};
  Indicate(IP_CAL_USER_ALERT, Message(APPI_CALL_USER_ALERT_IND, a));
}

void AnswerCnf() {
  const t_spc_AppiCallCnf c = {};
  Answer(BSRP_CAL_ANSWER, 1, Message(APPI_CALL_ANSWER_CNF, c));
}

void MoSetupCnf(u8 id, const std::string& number) {
  // The number and the dialling state go in before the confirmation, which is then handled with an
  // outgoing setup already pending on the unassigned record.
  cal4_8MoCheckSetup(number.c_str());
  cal4_5SetCallEntryState(CALL_ID_UNASSIGNED, CALL_MO_SETUP_STATE);
  t_spc_AppiMoSetupCnf c = {};
  c.v_CallId = id;
  std::strncpy(c.s_CalledNumber.a_PhoneNumber, number.c_str(), sizeof c.s_CalledNumber.a_PhoneNumber - 1);
  Answer(BSRP_CAL_MO_SETUP, 1, Message(APPI_CALL_MO_SETUP_CNF, c));
}

void Release(u8 id, u8 cause_select, u8 cause) {
  t_spc_AppiAsyncDisconnectInd d = {};
  d.v_CauseSelect = cause_select;
  d.v_Cause = cause;
  d.v_CallId = id;
  Indicate(IP_CAL_ASYNC_DISCONNECT, Message(APPI_CALL_ASYNC_DISCONNECT_IND, d));
}

namespace {
std::string NumberOf(u8 id) { return "555000" + std::to_string(id); }
}  // namespace

// The order of the blocks matters, since what a newly offered call becomes depends on the calls
// already there. Ids are given out in the order of creation: with only the active and on-hold bits
// set, the active call gets id 1 and the held one id 2.
void PutCalls(u32 states) {
  u8 id = 1;
  // The shift binds tighter than the mask: for states 0x0A, bits 1 and 3 answer true and bit 2
  // false.
  const auto has = [states](u8 s) { return (states >> s & 1) != 0; };
  // Incoming calls alone first (a call offered beside an active one would be waiting).
  if (has(CALL_MT_SETUP_STATE)) {
    Offer(id, NumberOf(id));
    ++id;
  }
  if (has(CALL_MT_ALERT_STATE)) {
    Offer(id, NumberOf(id));
    Alert(id++);
  }
  for (u8 s : {CALL_ACTIVE_STATE, CALL_ONHOLD_STATE}) {
    if (!has(s)) continue;
    const u8 c = id++;
    Offer(c, NumberOf(c));
    Alert(c);
    AnswerCnf();
    if (s == CALL_ONHOLD_STATE) {
      t_spc_AppiCallCnf h = {};
      h.v_CallId = c;
      Answer(BSRP_CAL_HOLD, 1, Message(APPI_CALL_HOLD_CNF, h));
    }
  }
  // A waiting call needs a call in progress: an active call that goes again when none is asked for.
  u8 anchor = 0;
  if ((has(CALL_MT_WAITING_STATE) || has(CALL_WAITING_STATE)) && !has(CALL_ACTIVE_STATE) && !has(CALL_ONHOLD_STATE)) {
    // Takes its id from the top of the range, while the requested calls count up from 1.
    anchor = CALL_NB_RECORDS - 1;
    Offer(anchor, NumberOf(anchor));
    Alert(anchor);
    AnswerCnf();
  }
  if (has(CALL_MT_WAITING_STATE)) {
    Offer(id, NumberOf(id));
    ++id;
  }
  if (has(CALL_WAITING_STATE)) {
    Offer(id, NumberOf(id));
    Alert(id++);
  }
  if (has(CALL_MO_SETUP_STATE)) {
    MoSetupCnf(id, NumberOf(id));
    ++id;
  }
  // Released last, because the waiting calls above have to arrive while this one is still in
  // progress.
  if (anchor != 0) Release(anchor);
}

void Clear() { cal0_0init(); }

u32 SpeechStates() {
  u32 s = 0;
  // Idle records and calls that are not speech are left out. Two calls in the same state set one
  // bit, so the result tells which states occur and not how many calls there are.
  for (const t_CallTrackElement& r : ga_CallTrack)
    if (r.v_CallInfo == CALL_INFO_SPEECH && r.v_State != CALL_IDLE_STATE) s |= 1u << r.v_State;
  return s;
}

}  // namespace call_rig
