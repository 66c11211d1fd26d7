// Call supervisor: in-call services (hold, retrieve, swap, multiparty, explicit call
// transfer, DTMF), the facility components the network sends during a call, and advice
// of charge with the accumulated call meter on the card.
#include <cstring>

#include "accessi.h"
#include "din3def.h"
#include "hfd2blk.h"
#include "hfd2pro.h"
#include "l23cmr.h"
#include "rtkconf.h"
#include "smmi.h"
#include "spc_priv.h"
#include "upvsap.h"

namespace {

// Offset of the body in the message SendIncrease builds by hand. The message's v_Length counts
// this header as well as the body.
constexpr u16 k_Header = sizeof(t_MsgHeader);
// The low octet of both codes is zero because a call slot or a component tag is ORed into it when
// the error is reported.
constexpr u32 k_ErrCdurNoCall = 0x65013800u, k_ErrFacility = 0x65013900u;
constexpr u16 k_LastCallCostBlock = 0x0F15;
// The facility decoder accepts a component by the range from k_CompInvoke to k_CompReject, so
// return error (0xA3) passes without a name of its own.
constexpr u8 k_CompInvoke = 0xA1, k_CompResult = 0xA2, k_CompReject = 0xA4;  // 0xA3: return error
constexpr u8 k_OpNotifySs = 16, k_OpForwardChargeAdvice = 125;
constexpr u8 k_SsAocInformation = 0x71, k_SsAocCharging = 0x72, k_SsCallDeflection = 36;

// Who asked for the meter update in progress. Written by spc2_81AppiCallSaveReq once the request
// is on its way to the card, and read when the card's confirmation or error arrives.
t_upv_RcvObject s_spc_SaveProcessInfo = {};
u8 v_spc_SaveElement = 0;
// The value on its way to the card, at most 0xFFFFFF. The meter in memory takes it over when the
// card confirms, so a refused update leaves the meter unchanged.
u32 v_spc_NewAocValue = 0;

const t_MsgHeader* Msg(const t_RtkObject* o) { return o->u_ReceivedObj.p_Message; }
// An empty slot and a slot number out of range both give null, so callers need a single test.
t_spc_Call* Call(u8 vp_Slot) { return vp_Slot < SPC_NB_CALLS ? p_spc_Call[vp_Slot] : nullptr; }

// Copies a request's body into a zeroed record. Fields that a short message does not carry read as
// zero, and octets beyond the record are ignored.
template <class T>
T Req(const t_MsgHeader* m) {
  T r{};
  const u16 n = upv_BodyLen(m);
  std::memcpy(&r, upv_Body(m), n < sizeof r ? n : sizeof r);
  return r;
}

// Swap, transfer and multiparty share v_spc_CallOperationInstance and their answers are told apart
// by these indicators, not by an invoke id. A second operation must therefore not start before the
// first has ended.
bool Busy() {
  return s_spc_Indicators.v_SwapIndicator || s_spc_Indicators.v_EctIndicator ||
         s_spc_Indicators.v_MptyIndicator != SPC_NONE;
}
// Hold states: 0 not held, 1 hold requested, 2 held, 3 retrieve requested. In states 1 and 3 a
// call is neither Active nor Held, which keeps it out of new requests until the network has
// answered.
bool Active(const t_spc_Call* c) { return c != nullptr && c->v_CallState == SPC_ST_ACTIVE && c->v_HoldState == 0; }
bool Held(const t_spc_Call* c) { return c != nullptr && c->v_CallState == SPC_ST_ACTIVE && c->v_HoldState == 2; }
// Multiparty states: 0 single, 1 joining, 2 member, 3 being split off. States 1 and 3 do not count
// as membership.
bool Member(const t_spc_Call* c) { return c != nullptr && c->v_MptyState == 2; }

// The error carries a list of call states taken at this moment, so any change of state belonging
// to the failure has to be made before the call.
void CallErr(const t_upv_RcvObject* pp_To, t_OperationType vp_Op, u8 vp_Select, u8 vp_Cause, u8 vp_CallId) {
  t_spc_AppiCallErr e = {};
  e.v_CauseSelect = vp_Select, e.v_Cause = vp_Cause, e.v_CallId = vp_CallId;
  spc2_93SetCallIdListStatus(e.a_CallIdListStatus);
  spc0_Reply(pp_To, vp_Op, &e, sizeof e);
}
void CallCnf(const t_upv_RcvObject* pp_To, t_OperationType vp_Op, u8 vp_CallId) {
  t_spc_AppiCallCnf c = {};
  spc2_93SetCallIdListStatus(c.a_CallIdListStatus);
  c.v_CallId = vp_CallId;
  spc0_Reply(pp_To, vp_Op, &c, sizeof c);
}
// On success the cause selection and cause are ignored. In both cases the operation is echoed, so
// that the requester can match the answer to its request.
void MptyReply(const t_upv_RcvObject* pp_To, bool vp_Ok, u8 vp_Select, u8 vp_Cause, u8 vp_Op) {
  if (vp_Ok) {
    t_spc_AppiMptyCnf c = {};
    spc2_93SetCallIdListStatus(c.a_CallIdListStatus);
    c.v_MptyOperation = vp_Op;
    spc0_Reply(pp_To, APPI_CALL_MPTY_CNF, &c, sizeof c);
    return;
  }
  t_spc_AppiMptyErr e = {};
  e.v_CauseSelect = vp_Select, e.v_Cause = vp_Cause, e.v_MptyOperation = vp_Op;
  spc2_93SetCallIdListStatus(e.a_CallIdListStatus);
  spc0_Reply(pp_To, APPI_CALL_MPTY_ERR, &e, sizeof e);
}

// Sends a supplementary service operation as an invoke component on the call's transaction.
// Nothing is sent for an empty slot. The answer comes back through spc1_17DecodeFacility, so the
// caller sets the matching indicator first.
void SendOperation(u8 vp_Slot, u8 vp_Op) {
  const t_spc_Call* c = Call(vp_Slot);
  if (c == nullptr) return;
  const u8 fac[2] = {k_CompInvoke, vp_Op};
  const t_guf_CapiValue v[] = {{c->v_Ti, nullptr, 0}, {0x20, nullptr, 0}, {0, nullptr, 0}, {0, fac, 2}};
  spc0_SendCapi(CAPI_CALL_INFO_REQ, v, 4);
}

// spc1_91HoldRetrieveCall: a single call with HOLD or RETRIEVE, a multiparty member with the
// multiparty operation for all active members.
void spc1_91HoldRetrieveCall(u8 vp_Slot, bool vp_Hold) {
  t_spc_Call* c = Call(vp_Slot);
  if (c == nullptr) return;
  // Just the pending state is set here, 1 for hold and 3 for retrieve. HoldRetrieveCnf or
  // spc1_16DecodeMptyOperation later settles it to the new state or puts it back.
  const u8 target = vp_Hold ? 1 : 3;
  if (Member(c)) {
    // One operation moves the whole conference, so each member still in the opposite settled state
    // is marked, not just the one in vp_Slot.
    for (t_spc_Call* m : p_spc_Call)
      if (m != nullptr && m->v_CallState == SPC_ST_ACTIVE && Member(m) && m->v_HoldState == (vp_Hold ? 0 : 2))
        m->v_HoldState = target;
    // Must be set before the operation goes out: it makes spc1_17DecodeFacility hand the answer to
    // the multiparty decoder.
    s_spc_Indicators.v_MptyIndicator = vp_Hold ? SPC_MPTY_HOLD : SPC_MPTY_RETRIEVE;
    SendOperation(vp_Slot, s_spc_Indicators.v_MptyIndicator);
  } else {
    c->v_HoldState = target;
    const t_guf_CapiValue v[] = {{c->v_Ti, nullptr, 0}};
    spc0_SendCapi(vp_Hold ? CAPI_CALL_HOLD_REQ : CAPI_CALL_RETRIEVE_REQ, v, 1);
  }
  spc0_UpdateStatusList();
}

// Ends a swap once both halves are in. A hold adds 1 when done and 5 when failed, a retrieve 2 and
// 6. The sum 3 means both succeeded; 7 (1+6 or 5+2) means one failed and 11 (5+6) that both did.
// Sums of 1, 2, 5 or 6 mean that one half is still outstanding, and nothing happens yet.
void spc1_97EndOfSwapOperation(u8 vp_Select, u8 vp_Cause) {
  const u8 st = s_spc_Indicators.v_SwapStatus;
  if (st != 3 && st < 7) return;
  const t_spc_Call* c = Call(v_spc_CallOperationInstance);
  // The requester is remembered in the call that was active when the swap began. If that slot is
  // empty by now, the answer goes to the MMI process instead.
  const t_upv_RcvObject to = c != nullptr ? c->s_TransmitProcessInfo : t_upv_RcvObject{0, PROCESS_MMI, 0, 0, nullptr};
  if (st == 3) {
    u8 list[SPC_NB_CALLS];
    spc2_93SetCallIdListStatus(list);
    spc0_Reply(&to, APPI_CALL_SWAP_CNF, list, sizeof list);
  } else {
    t_spc_AppiSwapErr e = {};
    e.v_CauseSelect = vp_Select, e.v_Cause = vp_Cause;
    spc2_93SetCallIdListStatus(e.a_CallIdListStatus);
    spc0_Reply(&to, APPI_CALL_SWAP_ERR, &e, sizeof e);
  }
  // Cleared in one go with the indicator and the sum, so that Busy lets the next operation in and
  // no old half is counted in it.
  v_spc_CallOperationInstance = v_spc_CallHoldReqInstance = SPC_NONE;
  s_spc_Indicators.v_SwapIndicator = false;
  s_spc_Indicators.v_SwapStatus = 0;
}
// Cause of a failed half, kept because the other half may arrive later and succeed: the error is
// then sent from that second confirmation, which has no cause of its own.
u8 v_spc_SwapSelect = 0, v_spc_SwapCause = 0;
// Books one half of the swap. The swap indicator is not tested here, so callers must know that a
// swap is running.
void SwapHalf(u8 vp_Add, u8 vp_Select, u8 vp_Cause) {
  s_spc_Indicators.v_SwapStatus = static_cast<u8>(s_spc_Indicators.v_SwapStatus + vp_Add);
  // An increment of 4 or more marks a failed half. If both halves fail, the cause of the later one
  // is reported.
  if (vp_Add >= 4) v_spc_SwapSelect = vp_Select, v_spc_SwapCause = vp_Cause;
  spc1_97EndOfSwapOperation(v_spc_SwapSelect, v_spc_SwapCause);
}

// The call a confirmation names (TI, class, value).
u8 Confirmation(t_RtkObject* o, u8* pp_Select, u8* pp_Cause) {
  T_capi_decode_table t;
  // A message that cannot be decoded gives no slot. The caller then finds no call and drops the
  // confirmation.
  if (!spc0_Decode(o->u_ReceivedObj.p_Message, &t)) return SPC_NONE;
  *pp_Select = spc0_Octet(&t, 1);
  *pp_Cause = spc0_Octet(&t, 2);
  return spc3_44TiCheck(spc0_Octet(&t, 0, SPC_NONE));
}

// ---- Charging ---------------------------------------------------------------------------------
t_TimerID CdurTimer(u8 vp_Slot) {
  // Timer operations lie 8 apart per slot, so slot 2 uses SPC_TIMER_CDUR + 16.
  // spc1_56CdurTimerExpiry gets the slot back by dividing by 8, and both places must change
  // together.
  return Rtk_TimerId(spc0_Self(), static_cast<t_OperationType>(SPC_TIMER_CDUR + 8 * vp_Slot));
}
void StartCdur(u8 vp_Slot, u32 vp_Ticks, bool vp_Periodic) {
  RtkStartTimer(CdurTimer(vp_Slot), Rtk06_3DetermineTaskNumber(PROCESS_SPC), vp_Ticks,
                vp_Periodic ? RTK_TIMER_PERIODIC : RTK_TIMER_ONE_SHOT, 0);
}

// Both meters are needed: a limit cannot be checked with just one of them.
bool AcmKnown() { return v_spc_SimAcm != SPC_UNKNOWN && v_spc_SimAcmMax != SPC_UNKNOWN; }

// spc3_25DisconnectCallWithAoc: true when the call was released.
bool spc3_25DisconnectCallWithAoc(u8 vp_Slot) {
  t_spc_Call* c = Call(vp_Slot);
  // When charging on the card is not available the meters are not enforced, and the call goes on.
  if (c == nullptr || !s_spc_Indicators.v_AocAvailableInSim) return false;
  // States 2 and 3 are set by spc1_14DecodeChargingInfo for information and charging. Without
  // known meters neither can go on, so the call is released.
  if ((c->v_AocState == 2 || c->v_AocState == 3) && !AcmKnown()) {
    spc1_04SendCallDisconnectReq(vp_Slot, 16);
    c->v_CallState = SPC_ST_REL_ACM_UNKNOWN;
    spc0_UpdateStatusList();
    return true;
  }
  // The limit applies to charging (state 3) and not to information. A maximum of 0 means no limit,
  // hence its own test: otherwise any meter value would have reached it.
  if (c->v_AocState == 3 && AcmKnown() && v_spc_SimAcmMax != 0 && v_spc_SimAcm >= v_spc_SimAcmMax) {
    // This frees the call's charging block. A caller that gets true must not use a p_Aoc pointer
    // it fetched before.
    spc3_30DeleteCdurTimer(vp_Slot);
    spc1_04SendCallDisconnectReq(vp_Slot, 68);
    c->v_CallState = SPC_ST_REL_ACM_MAX;
    spc0_UpdateStatusList();
    return true;
  }
  return false;
}

// The body is the file, the length 3 and the units as three octets, high octet first: 300 units go
// out as 0, 1, 44. Bits above the 24th are not sent.
void SendIncrease(u32 vp_Units, bool vp_Priority) {
  u8 b[5] = {UPV_EF_ACM, 3, static_cast<u8>(vp_Units >> 16), static_cast<u8>(vp_Units >> 8), static_cast<u8>(vp_Units)};
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(k_Header + sizeof b)));
  if (m == nullptr) return;
  std::memcpy(reinterpret_cast<u8*>(m) + k_Header, b, sizeof b);
  m->v_Length = static_cast<u16>(k_Header + sizeof b);
  if (vp_Priority)
    Rtk05_5SendMsgPrioToProcess(spc0_Self(), Rtk_Identity(0, PROCESS_SAP), MOBI_SAP_RECORD_INCREASE_REQ, m);
  else
    Rtk05_2SendMsgToProcess(spc0_Self(), Rtk_Identity(0, PROCESS_SAP), MOBI_SAP_RECORD_INCREASE_REQ, m);
}

// spc1_08SendSimAcmIncreaseReq: false when the card cannot count any more.
bool spc1_08SendSimAcmIncreaseReq(bool vp_Priority, u32 vp_Units) {
  // With no increase possible, counting ends for every call: the timers go first so that no expiry
  // counts again, then the gathered units, and finally the calls are disconnected.
  if (upv1_10AcmFileIncrease() == 0) {
    for (u8 s = 0; s < SPC_NB_CALLS; ++s) spc3_30DeleteCdurTimer(s);
    v_spc_CurrentAcmIncrement = 0;
    s_spc_Indicators.v_AocAvailableInSim = false;
    // Has to follow the clearing of v_AocAvailableInSim, which the listen request reads to choose
    // its level.
    spc1_09SendCallListenReq();
    spc3_35DisconnectCalls(SPC_ST_REL_NO_COUNT);
    return false;
  }
  // While the pacing timer runs, units are gathered instead of sent. The meter in memory grows at
  // once, so the limit check in spc3_25DisconnectCallWithAoc already sees them.
  if (!vp_Priority && !s_spc_Indicators.v_SimIncreaseAllowed) {
    v_spc_CurrentAcmIncrement += vp_Units;
    if (v_spc_SimAcm != SPC_UNKNOWN) v_spc_SimAcm += vp_Units;
    return true;
  }
  // Gathered units were added to the meter when they were gathered. Sending them just clears the
  // store, or they would count twice. Example: 1 unit is sent at once, then 2 and 3 come during
  // the pause; the meter has grown by 6, and the expiry sends 5 without adding again.
  const bool pending = v_spc_CurrentAcmIncrement != 0;
  SendIncrease(vp_Units, vp_Priority);
  s_spc_Indicators.v_SimIncreaseAllowed = false;
  // Opens the way for the next increase when it expires, in spc1_55SimIncreaseTimerExpiry.
  RtkStartTimer(Rtk_TimerId(spc0_Self(), SPC_TIMER_PACING), Rtk06_3DetermineTaskNumber(PROCESS_SPC), SPC_PACING_TICKS,
                RTK_TIMER_ONE_SHOT, 0);
  if (pending)
    v_spc_CurrentAcmIncrement = 0;
  else if (v_spc_SimAcm != SPC_UNKNOWN)
    v_spc_SimAcm += vp_Units;
  return true;
}

// spc3_68Send_alert_ind: the remaining time at the present rate, to the AT customisation process.
void spc3_68SendAlertInd(u8 vp_Slot, bool vp_Initial) {
  const t_spc_Call* c = Call(vp_Slot);
  // No limit (a maximum of 0) or unknown meters mean there is no remaining time to tell, so
  // nothing is sent.
  if (c == nullptr || c->p_Aoc == nullptr || c->v_CallState < SPC_ST_ACTIVE || v_spc_SimAcmMax == 0 || !AcmKnown())
    return;
  const t_spc_AocParameter* a = c->p_Aoc;
  u64 t = 0;
  // The meter can lie above the maximum. Testing first keeps the unsigned difference from wrapping
  // to a huge remainder.
  const u64 left = v_spc_SimAcm > v_spc_SimAcmMax ? 0 : static_cast<u64>(v_spc_SimAcmMax - v_spc_SimAcm);
  // The remaining units are scaled by 10 to compare with e4, which counts tenths of a unit. If the
  // next initial increment no longer fits, the time left is zero.
  if (v_spc_SimAcm > v_spc_SimAcmMax || left * 10 < a->v_e[4]) {
    t = 0;
  } else if (a->v_e[1] == 0 || a->v_e[3] == 0) {
    // At a zero rate the credit never runs out. This branch also guards the divisions below.
    t = 0xFFFFFFFFu;
  } else {
    // Intervals left times the interval's length, plus the interval just beginning. With 10 units
    // left, e1 = 10, e2 = 50 and e3 = 100, that is 100 * 10 / 100 * 10 / 10 = 10 intervals, so
    // 500, plus 50 or the memorised e7. The result is in the unit of e2.
    t = static_cast<u64>(a->v_e[2]) * (((100 * left) / a->v_e[3]) * 10 / a->v_e[1]) +
        (vp_Initial ? a->v_memorized_e7 : a->v_e[2]);
    if (t > 0xFFFFFFFFu) t = 0xFFFFFFFFu;  // held at the largest time the message carries
  }
  const t_spc_AppiCostAlertInd ind = {static_cast<u32>(t)};
  spc0_SendAppi(PROCESS_ATPCTM, 0, APPI_CALL_COST_ALERT_IND, &ind, sizeof ind);
}

// spc3_22UpdateAcmInSim: counts the initial increment (vp_Units = e4) or one interval.
bool spc3_22UpdateAcmInSim(u8 vp_Slot, u16 vp_Units) {
  // Returns true when the units were counted, also when no whole unit was completed. After false
  // the call's charging block may already be freed, so callers must look at p_Aoc again.
  t_spc_Call* c = Call(vp_Slot);
  if (c == nullptr || c->p_Aoc == nullptr) return false;
  t_spc_AocParameter* a = c->p_Aoc;
  // Sent before counting, so the remaining time is worked out from the meter as it stood before
  // this increment.
  spc3_68SendAlertInd(vp_Slot, vp_Units != 0);
  u32 inc = 0;
  if (vp_Units != 0) {
    inc = static_cast<u32>(a->v_e[3]) * vp_Units;
  } else {
    // The interval that just ended is charged with the values saved when it began. The current
    // e-parameters are then saved for the next one, so that a new tariff received in mid-interval
    // does not change the price of that interval.
    inc = static_cast<u32>(a->v_ScalingFactor) * a->v_UnitsPerInterval;
    a->v_UnitsPerInterval = a->v_e[1];
    a->v_TimeInterval = a->v_e[2];
    a->v_ScalingFactor = a->v_e[3];
    a->v_memorized_e7 = a->v_e[7];
  }
  // Costs are kept in thousandths of a unit: e3 counts hundredths and the units counts tenths.
  c->v_Cost += inc;
  v_spc_CCM += inc;
  // Rounds the sum over the calls up to whole units, and just the growth goes to the card. With
  // 1500 counted the rounded value is 2 and 2 units are sent; 700 more makes 2200, rounded 3, so 1
  // more is sent. A further 500 gives 2700, still 3, and sends nothing.
  const u32 rounded = (v_spc_CCM + 999) / 1000;
  if (rounded == v_spc_PrevRoundCCM) return true;
  // The limit is checked first: a call that is to be released because of it must not put another
  // increase on the card.
  const bool ok =
      !spc3_25DisconnectCallWithAoc(vp_Slot) && spc1_08SendSimAcmIncreaseReq(false, rounded - v_spc_PrevRoundCCM);
  if (!ok) {
    c->v_Cost -= inc;
    // Releasing the last charged call resets v_spc_CCM to zero in spc3_30DeleteCdurTimer.
    // Subtracting then would wrap below zero.
    if (v_spc_CCM != 0) v_spc_CCM -= inc;
    return false;
  }
  v_spc_PrevRoundCCM = rounded;
  return true;
}

// spc1_14DecodeChargingInfo: e1..e7 as [n] context tags (GSM 04.86 ChargingInformation).
void spc1_14DecodeChargingInfo(u8 vp_Slot, const u16* pp_E, const bool* pp_Present, u8 vp_Code) {
  t_spc_Call* c = Call(vp_Slot);
  if (c == nullptr) return;
  // The kind of advice is recorded even for a call already being released, for which no block or
  // timer is set up any more.
  c->v_AocState = vp_Code == k_SsAocCharging ? 3 : 2;
  if (c->v_CallState == SPC_ST_RELEASE_REQ) return;
  bool created = false;
  if (c->p_Aoc != nullptr) {
    // e7 is a one-time first interval. Clearing it keeps the value of an earlier message from
    // being applied again, while other parameters missing from this message keep their old values.
    c->p_Aoc->v_e[7] = 0;
  } else {
    c->p_Aoc = static_cast<t_spc_AocParameter*>(RtkGetMemory(sizeof(t_spc_AocParameter)));
    if (c->p_Aoc == nullptr) return;
    std::memset(c->p_Aoc, 0, sizeof *c->p_Aoc);
    // Counts the charging blocks in use. spc3_30DeleteCdurTimer lowers it and resets the common
    // sums when the last block goes.
    ++v_spc_CdurTimers;
    created = true;
  }
  t_spc_AocParameter* a = c->p_Aoc;
  // e5 and e6 are skipped even when present; entry 0 is unused, so that the index equals the
  // parameter's number.
  for (u8 k = 1; k <= 7; ++k)
    if (pp_Present[k] && k != 5 && k != 6) a->v_e[k] = pp_E[k];
  // Timer states: 0 stopped, 1 single interval running or restart due at the next expiry, 2
  // periodic, 3 suspended.
  const bool stopped = a->v_CdurTimerState == 0;
  if (created || stopped) {
    a->v_memorized_e7 = a->v_e[7];
    const t_spc_AppiCostAlertInd ind = {0x1FFF};
    spc0_SendAppi(PROCESS_ATPCTM, 0, APPI_CALL_COST_ALERT_IND, &ind, sizeof ind);
  }
  // Charging needs a scaling factor, some units (e1 or e4) and a moment to count them (e2, e4 or
  // e7). For example e1 = 10 and e3 = 100 with e2, e4 and e7 all zero never counts anything. State
  // 1 takes the call out of the limit checks.
  if (!(a->v_e[3] != 0 && a->v_e[1] + a->v_e[4] != 0 && a->v_e[2] + a->v_e[4] + a->v_e[7] != 0)) c->v_AocState = 1;
  if (created || stopped) {
    // No interval is running, so the first one uses the new parameters at once. With a running
    // timer these copies stay until its expiry.
    a->v_UnitsPerInterval = a->v_e[1];
    a->v_TimeInterval = a->v_e[2];
    a->v_ScalingFactor = a->v_e[3];
    a->v_memorized_e7 = a->v_e[7];
    // The disconnection may have freed the block that a points to, so nothing below may run.
    if (spc3_25DisconnectCallWithAoc(vp_Slot)) return;
  }
  bool started = false;
  if (created || (stopped && (a->v_e[7] != 0 || a->v_e[2] != 0))) {
    // A first interval of its own length runs once. e7 is cleared after use, so that the expiry
    // goes on with the periodic e2.
    if (a->v_e[7] != 0) {
      StartCdur(vp_Slot, spc3_TicksOf(a->v_e[7]), false);
      a->v_e[7] = 0;
      a->v_CdurTimerState = 1;
      started = true;
    } else if (a->v_e[2] != 0) {
      StartCdur(vp_Slot, spc3_TicksOf(a->v_e[2]), true);
      a->v_CdurTimerState = 2;
      started = true;
    }
  }
  // A running timer is left to finish its interval. State 1 makes the next expiry restart it with
  // the new e2 instead of letting the old period repeat.
  if (!started && a->v_e[2] != 0 && !created && !stopped) a->v_CdurTimerState = 1;
  // The initial increment is counted on receipt, without waiting for a timer, and the cost is
  // reported only if it could be counted.
  if (a->v_e[4] != 0 && spc3_22UpdateAcmInSim(vp_Slot, a->v_e[4])) spc2_07SendAppiCallCostInd(vp_Slot);
}

// ---- Facility components ----------------------------------------------------------------------
// A BER element at p (n octets left): its tag, the value and its length; false when it
// does not fit (long lengths of one octet only).
bool Element(const u8* p, u16 n, u8* pp_Tag, const u8** pp_Value, u16* pp_Len) {
  // On false the outputs are not written, so callers preset them.
  if (n < 2) return false;
  u16 len = p[1], head = 2;
  // Lengths up to 127 stand in the second octet. 0x81 puts the length in a third one: 81 C8 means
  // 200 octets after a head of 3. Longer forms (0x82 and up) are refused.
  if (len == 0x81) {
    if (n < 3) return false;
    len = p[2], head = 3;
  } else if (len > 0x80) {
    return false;
  }
  // The value must lie wholly inside the n octets. As n is at least head here, the difference
  // cannot go negative.
  if (len > n - head) return false;
  *pp_Tag = p[0], *pp_Value = p + head, *pp_Len = len;
  return true;
}
// The unsigned value of an integer element of at most two octets.
u16 IntOf(const u8* p, u16 n) {
  // High octet first: 1F 40 gives 8000. Without octets the value is 0, and octets after the second
  // are not read.
  u16 v = 0;
  for (u16 i = 0; i < n && i < 2; ++i) v = static_cast<u16>(v << 8 | p[i]);
  return v;
}

void ReportBadFacility(u8 vp_Tag) { din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, k_ErrFacility | vp_Tag); }

// The result of the multiparty operation in progress (success: return result).
void spc1_16DecodeMptyOperation(u8 vp_Slot, u8 vp_Type, u8 vp_Code) {
  const u8 op = s_spc_Indicators.v_MptyIndicator;
  // Cleared before anything else, so the operation is over whichever way this function is left.
  s_spc_Indicators.v_MptyIndicator = SPC_NONE;
  const bool ok = vp_Type == k_CompResult;
  for (t_spc_Call* c : p_spc_Call) {
    if (c == nullptr) continue;
    switch (op) {
      // Each operation settles just the calls in its own pending state: forward on success, back
      // to the state before the request on failure. Calls not taking part keep theirs.
      case SPC_MPTY_SPLIT:
        if (c->v_MptyState == 3) c->v_MptyState = ok ? 0 : 2;
        break;
      case SPC_MPTY_RETRIEVE:
        if (c->v_HoldState == 3) c->v_HoldState = ok ? 0 : 2;
        break;
      case SPC_MPTY_HOLD:
        if (c->v_HoldState == 1) c->v_HoldState = ok ? 2 : 0;
        break;
      case SPC_MPTY_BUILD:
        if (c->v_MptyState == 1) {
          c->v_MptyState = ok ? 2 : 0;
          if (ok) c->v_HoldState = 0;
        } else if (ok && c->v_MptyState == 2) {
          c->v_HoldState = 0;
        }
        break;
      default:
        break;
    }
  }
  // The split call stays active and has already lost its membership above, so this puts the
  // remaining members on hold. It must therefore run after the loop.
  if (op == SPC_MPTY_SPLIT && ok)
    for (t_spc_Call* c : p_spc_Call)
      if (Member(c) && c->v_HoldState == 0) c->v_HoldState = 2;
  spc0_UpdateStatusList();
  // During a swap a conference's hold or retrieve is one half of the work. It is booked like the
  // confirmation of a single call, and the requester gets the swap's answer instead of a
  // multiparty one.
  if (s_spc_Indicators.v_SwapIndicator && (op == SPC_MPTY_RETRIEVE || op == SPC_MPTY_HOLD)) {
    const u8 add = op == SPC_MPTY_HOLD ? (ok ? 1 : 5) : (ok ? 2 : 6);
    SwapHalf(add, vp_Type, vp_Code);
    return;
  }
  const t_spc_Call* carrier = Call(v_spc_CallOperationInstance);
  const t_upv_RcvObject to =
      carrier != nullptr ? carrier->s_TransmitProcessInfo : t_upv_RcvObject{0, PROCESS_MMI, 0, 0, nullptr};
  // The audio follows the same rule as for a single call in HoldRetrieveCnf: it is switched after
  // a successful hold and after a failed retrieve.
  if (ok && op == SPC_MPTY_HOLD) spc3_02SwitchAudioReq(vp_Slot, 19, 1);
  if (!ok && op == SPC_MPTY_RETRIEVE) spc3_02SwitchAudioReq(vp_Slot, 17, 1);
  MptyReply(&to, ok, vp_Type, vp_Code, op);
  v_spc_CallOperationInstance = SPC_NONE;
}

// The network's notifySS arguments (3GPP TS 24.080 4.5, NotifySS-Arg) the call supervisor reads.
constexpr u8 k_TagSsCode = 0x81, k_TagSsStatus = 0x84, k_TagSsNotification = 0x85, k_TagCallWaiting = 0x8E,
             k_TagCallOnHold = 0x8F, k_TagMpty = 0x90, k_TagCugIndex = 0x91, k_TagClirRejected = 0x92, k_TagEct = 0xB3;
constexpr u8 k_SsEct = 0x31;  // explicit call transfer (3GPP TS 29.002 SS-Code)
// Notification bits, in the order they are reported (notification 5 + bit): call waiting, call
// on hold, call retrieved, multiparty, CLIR suppression rejected.
constexpr u8 k_NoteWaiting = 0x01, k_NoteOnHold = 0x02, k_NoteRetrieved = 0x04, k_NoteMpty = 0x08,
             k_NoteClirRejected = 0x10;

// Walks the elements of a constructed value (n octets at p), calling f(tag, value, length) for
// each; false (with a report) when one does not fit.
template <class F>
bool EachElement(const u8* p, u16 n, F f) {
  // Each round moves on by at least the two octets of tag and length, so the walk ends. f has
  // already run for the elements ahead of a bad one; callers therefore collect into locals and act
  // after the result.
  u16 at = 0;
  while (at < n) {
    u8 t = 0;
    const u8* e = nullptr;
    u16 l = 0;
    if (!Element(p + at, static_cast<u16>(n - at), &t, &e, &l)) {
      // Takes the raw octet, since Element leaves t unset when it fails.
      ReportBadFacility(p[at]);
      return false;
    }
    at = static_cast<u16>(at + (e - (p + at)) + l);
    f(t, e, l);
  }
  return true;
}

// ect-Indicator (24.080): ect-CallState [0] (0 alerting, 1 active), rdn [1] RDN: a choice of
// presentationAllowedAddress [0] {partyNumber [0] ISDN-AddressString, ...}, presentationRestricted
// [1], numberNotAvailableDueToInterworking [2], presentationRestrictedAddress [3].
void spc1_15DecodeEctInfo(u8 vp_Slot, const u8* p, u16 n) {
  const t_spc_Call* c = Call(vp_Slot);
  t_spc_AppiEctInd ind = {};
  // The indication is sent even for an empty slot, with SPC_NONE as the call id.
  ind.v_CallId = c != nullptr ? c->v_CallId : SPC_NONE;
  // Stays 255 when no usable party information follows, which tells the receiver apart from the
  // values 0 to 96 set below.
  ind.s_PartyNumber.v_PresentationIndicator = 255;
  const u8* number = nullptr;
  u16 number_len = 0;
  const bool ok = EachElement(p, n, [&](u8 t, const u8* e, u16 l) {
    if (t == 0x80 && l >= 1) ind.v_PartyState = e[l - 1] & 1;
    if (t != 0xA1) return;
    u8 ct = 0;
    const u8* cv = nullptr;
    u16 cl = 0;
    // A damaged party number drops the number alone; the transfer's state is still reported.
    if (!Element(e, l, &ct, &cv, &cl)) return;
    if (ct == 0xA0) {
      EachElement(cv, cl, [&](u8 pt, const u8* pv, u16 pl) {
        if (pt == 0x80 && pl >= 1) number = pv, number_len = pl;
      });
      ind.s_PartyNumber.v_PresentationIndicator = 0;
    } else if (ct == 0x81 || ct == 0x82 || ct == 0xA3) {
      // The choice's number times 32: tag 81 gives 32, 82 gives 64 and A3 gives 96.
      ind.s_PartyNumber.v_PresentationIndicator = static_cast<u8>((ct & 3) * 32);
    }
  });
  if (!ok) return;
  if (number != nullptr) {
    // The address string (type octet, BCD digits) as a BCD number with its length octet.
    u8 bcd[1 + 21] = {};
    // Cut to the 21 octets that fit behind the length octet, so a long address cannot run over the
    // buffer.
    const u16 len = number_len < sizeof bcd - 1 ? number_len : static_cast<u16>(sizeof bcd - 1);
    bcd[0] = static_cast<u8>(len);
    std::memcpy(bcd + 1, number, len);
    t_upv_PhoneNumber full;
    upv3_70ResetPhoneNumber(&full);
    upv3_20BcdToPhoneNum(bcd, &full, sizeof bcd);
    t_upv_LongPhoneNumber& out = ind.s_PartyNumber.s_PhoneNumber;
    out.v_TonNpi = full.v_TonNpi, out.v_Config = full.v_Config;
    // At most 39 digits, with the terminating zero the record starts with.
    std::memcpy(out.a_PhoneNumber, full.a_PhoneNumber, strnlen(full.a_PhoneNumber, sizeof out.a_PhoneNumber - 1));
  }
  spc3_01SendMsgAppiInd(vp_Slot, APPI_CALL_ECT_IND, &ind, sizeof ind);
}

// notifySS: the SS code with its status (deflection, forwarding, barring), the notification
// indicators or the ss-Notification octet, the closed user group's index and the transfer's
// information, each read within its element.
void NotifySs(u8 vp_Slot, const u8* p, u16 n) {
  // The elements may come in any order, so they are first collected, and what to report is decided
  // once the whole sequence has been read. A damaged sequence reports no notification at all.
  u8 tag = 0;
  const u8* v = nullptr;
  u16 len = 0;
  if (!Element(p, n, &tag, &v, &len) || tag != 0x30) return;
  u8 code = 0, notes = 0, ss_note = 0;
  bool status = false, has_note = false;
  const u8* cug = nullptr;
  u16 cug_len = 0;
  const u8* ect = nullptr;
  u16 ect_len = 0;
  const bool ok = EachElement(v, len, [&](u8 t, const u8* e, u16 l) {
    switch (t) {
      case k_TagSsCode:
        if (l >= 1) code = e[0];
        break;
      case k_TagSsStatus:
        status = l >= 1;
        break;
      case k_TagSsNotification:
        if (l >= 1) ss_note = e[0], has_note = true;
        break;
      case k_TagCallWaiting:
        notes |= k_NoteWaiting;
        break;
      case k_TagCallOnHold:
        // CallOnHold-Indicator: callRetrieved (0), callOnHold (1).
        if (l >= 1) notes |= (e[l - 1] & 1) != 0 ? k_NoteOnHold : k_NoteRetrieved;
        break;
      case k_TagMpty:
        notes |= k_NoteMpty;
        break;
      case k_TagClirRejected:
        notes |= k_NoteClirRejected;
        break;
      case k_TagCugIndex:
        // An index of another length is ignored, and the rest of the notification still counts.
        if (l == 1 || l == 2) cug = e, cug_len = l;
        break;
      case k_TagEct:
        ect = e, ect_len = l;
        break;
      default:
        break;
    }
  });
  if (!ok) return;
  // The high half of the code picks the group: 0x21 gives 2. Deflection must be tested first,
  // since its code 36 is 0x24 and would also fall into group 2.
  const u8 hi = code >> 4;
  if (code == k_SsCallDeflection) {
    // The deflection's own notification (its ss-Notification with bit 7), else "deflected".
    spc2_03SendAppiCallNotification(vp_Slot, has_note || notes != 0 ? static_cast<u8>(ss_note | 128) : 129);
  } else if ((hi == 2 || hi == 9) && status) {
    spc2_03SendAppiCallNotification(vp_Slot, code);
    t_spc_Call* c = Call(vp_Slot);
    if (hi == 9 && c != nullptr) c->v_DisconnectCause = 28;
  } else if (notes != 0) {
    // Reports one indicator, the lowest bit set. With on hold (0x02) and multiparty (0x08)
    // together, b becomes 1 and notification 6 is sent; the multiparty one is not.
    u8 b = 0;
    while ((notes & (1u << b)) == 0) ++b;
    spc2_03SendAppiCallNotification(vp_Slot, static_cast<u8>(5 + b));
  } else if (ss_note != 0) {
    spc2_03SendAppiCallNotification(vp_Slot, ss_note);
  }
  // Independent of the branches above: the group index and the transfer information go out in
  // addition to any notification.
  if (cug != nullptr) {
    const t_spc_AppiCugInfoInd ind = {IntOf(cug, cug_len),
                                      Call(vp_Slot) != nullptr ? Call(vp_Slot)->v_CallId : SPC_NONE};
    spc3_01SendMsgAppiInd(vp_Slot, APPI_CALL_CUG_INFO_IND, &ind, sizeof ind);
  }
  if (ect != nullptr && code == k_SsEct) spc1_15DecodeEctInfo(vp_Slot, ect, ect_len);
}

// forwardChargeAdvice (GSM 04.86): SS code [0], charging information [1] with e1..e7.
void ChargeAdvice(u8 vp_Slot, const u8* p, u16 n) {
  u8 tag = 0;
  const u8* v = nullptr;
  u16 len = 0;
  if (!Element(p, n, &tag, &v, &len) || tag != 0x30) return;
  u16 e[8] = {};
  bool present[8] = {};
  u8 code = 0;
  u16 at = 0;
  // Two nested walks: the outer one finds the SS code and the charging information, the inner one
  // the e-parameters. Values are collected locally, so a damaged element leaves the call's stored
  // parameters as they were.
  while (at < len) {
    u8 t = 0;
    const u8* d = nullptr;
    u16 l = 0;
    if (!Element(v + at, static_cast<u16>(len - at), &t, &d, &l)) {
      ReportBadFacility(t);
      return;
    }
    at = static_cast<u16>(at + (d - (v + at)) + l);
    if (t == 0x80 && l >= 1) code = d[0];
    if (t != 0xA1) continue;
    u16 k = 0;
    while (k < l) {
      u8 et = 0;
      const u8* ev = nullptr;
      u16 el = 0;
      if (!Element(d + k, static_cast<u16>(l - k), &et, &ev, &el)) {
        ReportBadFacility(et);
        return;
      }
      k = static_cast<u16>(k + (ev - (d + k)) + el);
      const u8 idx = static_cast<u8>(et & 0x1F);
      // Accepts the tags 81 to 87 with one or two octets, so 83 is e3. Others are skipped, not
      // refused.
      if ((et & 0xE0) != 0x80 || idx < 1 || idx > 7 || el < 1 || el > 2) continue;
      const u16 value = IntOf(ev, el);
      if (value > 8191) {  // outside the e-parameters' range: no charging for this call
        t_spc_Call* c = Call(vp_Slot);
        if (c != nullptr) c->v_AocState = 1;
        ReportBadFacility(et);
        return;
      }
      e[idx] = value, present[idx] = true;
    }
  }
  // Checked after the walk, as the code may follow the charging information.
  if (code != k_SsAocInformation && code != k_SsAocCharging) return;
  spc1_14DecodeChargingInfo(vp_Slot, e, present, code);
}

}  // namespace

void spc1_ResetServices() {
  s_spc_SaveProcessInfo = {};
  v_spc_SaveElement = 0;
  v_spc_NewAocValue = 0;
  v_spc_SwapSelect = v_spc_SwapCause = 0;
}

// A facility component on a call: the results of SPC's own operations first, then what the
// network tells (notifications, charging). Everything is read within the component's length.
void spc1_17DecodeFacility(u8 vp_Slot, const u8* pp_Comp, u16 vp_Len) {
  t_spc_Call* c = Call(vp_Slot);
  u8 tag = 0;
  const u8* v = nullptr;
  u16 len = 0;
  // A component needs an existing call, a complete element and a tag from A1 to A4. For an empty
  // component, the report carries tag 0 instead of reading an octet that is not there.
  if (c == nullptr || !Element(pp_Comp, vp_Len, &tag, &v, &len) || tag < k_CompInvoke || tag > k_CompReject) {
    ReportBadFacility(vp_Len != 0 ? pp_Comp[0] : 0);
    return;
  }
  // Invoke id first, then (invoke: operation; error: error code; reject: problem).
  u8 t = 0;
  const u8* e = nullptr;
  u16 l = 0;
  // The invoke id is stepped over and not compared. Answers are matched by the operation
  // indicators, which works because Busy keeps operations from overlapping.
  if (!Element(v, len, &t, &e, &l)) {
    ReportBadFacility(tag);
    return;
  }
  // Offset of the element after the invoke id. With 02 01 05 02 01 10 30 ... it is 3; code becomes
  // 16 and the offset then moves to 6, where the argument starts.
  u16 at = static_cast<u16>((e - v) + l);
  u8 code = 0;
  if (at < len && Element(v + at, static_cast<u16>(len - at), &t, &e, &l) && l >= 1) {
    // A return result wraps its operation code in a sequence, so it is read one level deeper than
    // in the other components.
    if (tag == k_CompResult && t == 0x30) {
      // The result's sequence: the operation code.
      u8 t2 = 0;
      const u8* e2 = nullptr;
      u16 l2 = 0;
      if (Element(e, l, &t2, &e2, &l2) && l2 >= 1) code = e2[0];
    } else {
      code = e[l - 1];
    }
    at = static_cast<u16>(at + (e - (v + at)) + l);
  }
  if (tag != k_CompInvoke) {
    // The pending multiparty operation takes any result, error or reject first, then the pending
    // transfer. For a result the cause is passed as 0.
    if (s_spc_Indicators.v_MptyIndicator != SPC_NONE) {
      spc1_16DecodeMptyOperation(vp_Slot, tag, tag == k_CompResult ? 0 : code);
      return;
    }
    if (s_spc_Indicators.v_EctIndicator) {
      s_spc_Indicators.v_EctIndicator = false;
      // The requester was remembered in the held call. If that slot is empty by now, the MMI
      // process gets the answer.
      const t_spc_Call* carrier = Call(v_spc_CallOperationInstance);
      const t_upv_RcvObject to =
          carrier != nullptr ? carrier->s_TransmitProcessInfo : t_upv_RcvObject{0, PROCESS_MMI, 0, 0, nullptr};
      v_spc_CallOperationInstance = SPC_NONE;
      if (tag == k_CompResult) {
        spc0_Reply(&to, APPI_CALL_ECT_CNF, nullptr, 0);
      } else {
        const u8 b[2] = {tag, code};
        spc0_Reply(&to, APPI_CALL_ECT_ERR, b, sizeof b);
      }
      return;
    }
    if (c->v_CallState == SPC_ST_DEFLECT_REQ) return;  // the disconnect confirmation reports the deflection
    if (tag == k_CompReject) ReportBadFacility(tag);
    return;
  }
  // Both need an argument after the operation code; without one the invoke is ignored.
  if (code == k_OpForwardChargeAdvice && at < len) ChargeAdvice(vp_Slot, v + at, static_cast<u16>(len - at));
  if (code == k_OpNotifySs && at < len) NotifySs(vp_Slot, v + at, static_cast<u16>(len - at));
}

// ---- Hold, retrieve, swap ---------------------------------------------------------------------
namespace {
// A hold or retrieve request of a single call: unknown call id 25, a swap or a multiparty
// operation in progress 33, the call not active (hold) or not held (retrieve) or a member 6.
void HoldOrRetrieve(t_RtkObject* o, bool vp_Hold) {
  const t_OperationType err = vp_Hold ? APPI_CALL_HOLD_ERR : APPI_CALL_RETRIEVE_ERR;
  t_upv_RcvObject from = {};
  // Storing the message also fills from, which every answer below needs as its address, so this
  // comes before the checks.
  const auto r = Req<t_spc_AppiHoldReq>(upv0_30StoreRcvMsg(o, &from));
  const u8 slot = spc3_47ReturnInstance(r.v_CallId);
  t_spc_Call* c = Call(slot);
  u8 cause = 0;
  if (c == nullptr)
    cause = SPC_CAUSE_UNKNOWN_ID;
  else if (s_spc_Indicators.v_SwapIndicator || s_spc_Indicators.v_MptyIndicator != SPC_NONE)
    cause = SPC_CAUSE_BUSY;
  else if (!(vp_Hold ? Active(c) : Held(c)) || c->v_MptyState != 0)
    cause = SPC_CAUSE_STATE;
  if (cause != 0) return CallErr(&from, err, SPC_SELECT_SPV, cause, r.v_CallId);
  // The confirmation arrives later and names just the call, so the requester is kept there for
  // HoldRetrieveCnf.
  c->s_TransmitProcessInfo = from;
  // The audio is switched before the retrieve is sent; if the retrieve fails, HoldRetrieveCnf
  // switches it back.
  if (!vp_Hold) spc3_02SwitchAudioReq(slot, 16, 0);
  spc1_91HoldRetrieveCall(slot, vp_Hold);
}
}  // namespace

t_RtkState spc2_40AppiCallHoldReq(t_RtkObject* o) {
  HoldOrRetrieve(o, true);
  return nullptr;
}
t_RtkState spc2_41AppiCallRetrieveReq(t_RtkObject* o) {
  HoldOrRetrieve(o, false);
  return nullptr;
}

t_RtkState spc2_42AppiCallSwapReq(t_RtkObject* o) {
  t_upv_RcvObject from = {};
  upv0_30StoreRcvMsg(o, &from);
  if (Busy()) {
    t_spc_AppiSwapErr e = {SPC_SELECT_SPV, SPC_CAUSE_BUSY, {}};
    spc2_93SetCallIdListStatus(e.a_CallIdListStatus);
    spc0_Reply(&from, APPI_CALL_SWAP_ERR, &e, sizeof e);
    return nullptr;
  }
  u8 active = SPC_NONE, held = SPC_NONE;
  for (u8 s = 0; s < SPC_NB_CALLS; ++s) {
    const t_spc_Call* c = p_spc_Call[s];
    // Calls that are joining or being split are passed over. Single calls and conference members
    // qualify, so a conference can be swapped with a single call.
    if (c == nullptr || (c->v_MptyState != 0 && c->v_MptyState != 2)) continue;
    // The first match in slot order stands for its side. For a conference any member will do,
    // since spc1_91HoldRetrieveCall extends the request to the others.
    if (active == SPC_NONE && Active(c)) active = s;
    if (held == SPC_NONE && Held(c)) held = s;
  }
  if (active == SPC_NONE || held == SPC_NONE) {
    t_spc_AppiSwapErr e = {SPC_SELECT_SPV, SPC_CAUSE_STATE, {}};
    spc2_93SetCallIdListStatus(e.a_CallIdListStatus);
    spc0_Reply(&from, APPI_CALL_SWAP_ERR, &e, sizeof e);
    return nullptr;
  }
  // The indicator, the sum and the carrier must be set before the requests go out, as the handlers
  // of the answers use them to recognise the halves of a swap.
  s_spc_Indicators.v_SwapIndicator = true;
  s_spc_Indicators.v_SwapStatus = 0;
  v_spc_SwapSelect = v_spc_SwapCause = 0;
  v_spc_CallOperationInstance = active;
  // Both calls keep the requester, while the final answer is taken from the one in
  // v_spc_CallOperationInstance.
  p_spc_Call[active]->s_TransmitProcessInfo = p_spc_Call[held]->s_TransmitProcessInfo = from;
  spc1_91HoldRetrieveCall(active, true);
  spc1_91HoldRetrieveCall(held, false);
  return nullptr;
}

namespace {
// Call control's answer to HOLD or RETRIEVE: during a swap one half of it (cause selection 65
// with cause 7 counts as done), else the requester's confirmation or error; a held call's
// audio is muted, a call that stays held has its audio closed.
void HoldRetrieveCnf(t_RtkObject* o, bool vp_Hold) {
  u8 sel = 0, cause = 0;
  const u8 slot = Confirmation(o, &sel, &cause);
  t_spc_Call* c = Call(slot);
  if (c == nullptr) return;
  // Settled states for success and failure: a failed hold returns to 0 and a failed retrieve to 2,
  // as before the request.
  const u8 done = vp_Hold ? 2 : 0, back = vp_Hold ? 0 : 2;
  if (s_spc_Indicators.v_SwapIndicator) {
    const bool ok = sel == 0 || (sel == 65 && cause == 7);
    c->v_HoldState = ok ? done : back;
    if (ok && vp_Hold) v_spc_CallHoldReqInstance = slot;
    spc0_UpdateStatusList();
    // Gives 1 or 2 for a half that is done and 5 or 6 for one that failed, the increments
    // spc1_97EndOfSwapOperation adds up.
    SwapHalf(static_cast<u8>((vp_Hold ? 1 : 2) + (ok ? 0 : 4)), sel, cause);
    return;
  }
  c->v_HoldState = sel == 0 ? done : back;
  // Comes before the reply, so that the requester does not get its answer ahead of the new call
  // states.
  spc0_UpdateStatusList();
  if (sel == 0)
    CallCnf(&c->s_TransmitProcessInfo, vp_Hold ? APPI_CALL_HOLD_CNF : APPI_CALL_RETRIEVE_CNF, c->v_CallId);
  else
    CallErr(&c->s_TransmitProcessInfo, vp_Hold ? APPI_CALL_HOLD_ERR : APPI_CALL_RETRIEVE_ERR, sel, cause, c->v_CallId);
  if (sel == 0 && vp_Hold) spc3_02SwitchAudioReq(slot, 19, 1);
  if (sel != 0 && !vp_Hold) spc3_02SwitchAudioReq(slot, 17, 1);
}
}  // namespace

t_RtkState spc1_40CallHoldCnf(t_RtkObject* o) {
  HoldRetrieveCnf(o, true);
  return nullptr;
}
t_RtkState spc1_41CallRetrieveCnf(t_RtkObject* o) {
  HoldRetrieveCnf(o, false);
  return nullptr;
}

// For use during a swap. A call released while its hold or retrieve is outstanding gets no
// confirmation any more, so its half counts as done and the swap can still end.
void spc1_98SwapCallReleased(u8 vp_Slot) {
  const t_spc_Call* c = Call(vp_Slot);
  if (c == nullptr) return;
  if (c->v_HoldState == 1) {
    SwapHalf(1, 0, 0);
  } else if (c->v_HoldState == 3) {
    SwapHalf(2, 0, 0);
  } else if (vp_Slot == v_spc_CallHoldReqInstance && (s_spc_Indicators.v_SwapStatus & 4) != 0) {
    s_spc_Indicators.v_SwapStatus = static_cast<u8>(s_spc_Indicators.v_SwapStatus & ~4);
    spc1_97EndOfSwapOperation(v_spc_SwapSelect, v_spc_SwapCause);
  }
}

// ---- Multiparty and transfer ------------------------------------------------------------------
t_RtkState spc2_43AppiCallMptyReq(t_RtkObject* o) {
  t_upv_RcvObject from = {};
  const auto r = Req<t_spc_AppiMptyReq>(upv0_30StoreRcvMsg(o, &from));
  const u8 op = r.v_MptyOperation;
  // Refused before any call's state is touched, since a pending state set here would not be
  // settled.
  if (Busy()) return MptyReply(&from, false, SPC_SELECT_SPV, SPC_CAUSE_BUSY, op), nullptr;
  u8 carrier = SPC_NONE;
  switch (op) {
    // Split is the one operation that names a call: it must be an active member. State 3 lasts
    // until the network's answer.
    case SPC_MPTY_SPLIT: {
      const u8 slot = spc3_47ReturnInstance(r.v_CallId);
      t_spc_Call* c = Call(slot);
      if (c == nullptr) return MptyReply(&from, false, SPC_SELECT_SPV, SPC_CAUSE_UNKNOWN_ID, op), nullptr;
      if (Active(c) && Member(c)) {
        c->v_MptyState = 3;
        carrier = slot;
      }
      break;
    }
    case SPC_MPTY_RETRIEVE:
    case SPC_MPTY_HOLD:
      for (u8 s = 0; s < SPC_NB_CALLS; ++s) {
        t_spc_Call* c = p_spc_Call[s];
        // Takes every member in the right hold state; the first one found carries the operation on
        // its transaction.
        if (!Member(c) || !(op == SPC_MPTY_RETRIEVE ? Held(c) : Active(c))) continue;
        c->v_HoldState = op == SPC_MPTY_RETRIEVE ? 3 : 1;
        if (carrier == SPC_NONE) carrier = s;
      }
      break;
    case SPC_MPTY_BUILD: {
      u8 active = SPC_NONE, held = SPC_NONE, member = SPC_NONE;
      for (u8 s = 0; s < SPC_NB_CALLS; ++s) {
        const t_spc_Call* c = p_spc_Call[s];
        if (c == nullptr || c->v_CallState != SPC_ST_ACTIVE) continue;
        if (c->v_MptyState == 0 && Active(c) && active == SPC_NONE) active = s;
        if (c->v_MptyState == 0 && Held(c) && held == SPC_NONE) held = s;
        if (Member(c) && member == SPC_NONE) member = s;
      }
      // One active and one held single call form a new conference, and both are marked as joining.
      // Failing that, a single call joins an existing conference, the active one being preferred,
      // and just that call is marked.
      if (active != SPC_NONE && held != SPC_NONE) {
        p_spc_Call[active]->v_MptyState = p_spc_Call[held]->v_MptyState = 1;
        carrier = active;
      } else if (member != SPC_NONE && (active != SPC_NONE || held != SPC_NONE)) {
        carrier = active != SPC_NONE ? active : held;
        p_spc_Call[carrier]->v_MptyState = 1;
      }
      break;
    }
    default:
      break;
  }
  // No carrier means that no call was marked above, so the refusal leaves nothing to undo. An
  // unknown operation ends here too.
  if (carrier == SPC_NONE) return MptyReply(&from, false, SPC_SELECT_SPV, SPC_CAUSE_STATE, op), nullptr;
  // Set before sending, as the answer is recognised by this indicator and its requester is found
  // through the carrier.
  s_spc_Indicators.v_MptyIndicator = op;
  v_spc_CallOperationInstance = carrier;
  p_spc_Call[carrier]->s_TransmitProcessInfo = from;
  if (op == SPC_MPTY_RETRIEVE) spc3_02SwitchAudioReq(carrier, 16, 0);
  SendOperation(carrier, op);
  spc0_UpdateStatusList();
  return nullptr;
}

t_RtkState spc2_44AppiCallEctReq(t_RtkObject* o) {
  t_upv_RcvObject from = {};
  upv0_30StoreRcvMsg(o, &from);
  if (Busy()) {
    const u8 b[2] = {SPC_SELECT_SPV, SPC_CAUSE_BUSY};
    spc0_Reply(&from, APPI_CALL_ECT_ERR, b, sizeof b);
    return nullptr;
  }
  u8 held = SPC_NONE, other = SPC_NONE;
  for (u8 s = 0; s < SPC_NB_CALLS; ++s) {
    const t_spc_Call* c = p_spc_Call[s];
    if (c == nullptr || c->v_MptyState != 0) continue;
    if (held == SPC_NONE && Held(c)) held = s;
    // The second party may still be alerting, so a transfer does not have to wait for its answer.
    // Conference members are left out on both sides.
    if (other == SPC_NONE && (Active(c) || c->v_CallState == SPC_ST_ALERTING)) other = s;
  }
  if (held == SPC_NONE || other == SPC_NONE) {
    const u8 b[2] = {SPC_SELECT_SPV, SPC_CAUSE_STATE};
    spc0_Reply(&from, APPI_CALL_ECT_ERR, b, sizeof b);
    return nullptr;
  }
  s_spc_Indicators.v_EctIndicator = true;
  // The held call carries the operation and keeps the requester. spc1_17DecodeFacility clears both
  // the indicator and this slot when the answer comes.
  v_spc_CallOperationInstance = held;
  p_spc_Call[held]->s_TransmitProcessInfo = from;
  SendOperation(held, SPC_ECT);
  return nullptr;
}

// ---- DTMF -------------------------------------------------------------------------------------
namespace {
// The active call with the lowest transaction identifier, else none.
u8 DtmfTarget() {
  u8 best = SPC_NONE;
  for (u8 s = 0; s < SPC_NB_CALLS; ++s)
    if (Active(p_spc_Call[s]) && (best == SPC_NONE || p_spc_Call[s]->v_Ti < p_spc_Call[best]->v_Ti)) best = s;
  return best;
}
// Relies on the numeric order of the call states from SPC_ST_RESTRICTION to SPC_ST_ANSWERED. A
// call without a transaction identifier cannot be addressed and is left out.
bool InSetup(const t_spc_Call* c) {
  return c != nullptr && c->v_CallState >= SPC_ST_RESTRICTION && c->v_CallState <= SPC_ST_ANSWERED &&
         c->v_Ti != SPC_NONE;
}
void spc3_65SendDtmfCapiMsg(u8 vp_Slot, u8 vp_Type, char vp_Digit) {
  const t_spc_Call* c = Call(vp_Slot);
  if (c == nullptr) return;
  // Type 1 starts a tone, type 0 stops it, and type 2 does both in that order for a single short
  // digit.
  if (vp_Type == 1 || vp_Type == 2) {
    const t_guf_CapiValue v[] = {{c->v_Ti, nullptr, 0}, {static_cast<u8>(vp_Digit), nullptr, 0}};
    spc0_SendCapi(CAPI_CALL_DTMF_START_REQ, v, 2);
  }
  if (vp_Type == 0 || vp_Type == 2) {
    const t_guf_CapiValue v[] = {{c->v_Ti, nullptr, 0}};
    spc0_SendCapi(CAPI_CALL_DTMF_STOP_REQ, v, 1);
  }
}
void spc3_66SendDtmfSendCapiMsg(u8 vp_Slot, const char* pp_Digits) {
  const t_spc_Call* c = Call(vp_Slot);
  if (c == nullptr) return;
  u16 n = 0;
  while (n < 41 && pp_Digits[n] != 0) ++n;
  // An empty digit string sends nothing.
  if (n == 0) return;
  const t_guf_CapiValue v[] = {{c->v_Ti, nullptr, 0}, {0, reinterpret_cast<const u8*>(pp_Digits), n}};
  spc0_SendCapi(CAPI_CALL_DTMF_SEND_REQ, v, 2);
}
}  // namespace

t_RtkState spc2_50AppiCallDtmfReq(t_RtkObject* o) {
  const auto r = Req<t_spc_AppiDtmfReq>(Msg(o));
  // An unknown type is dropped without an answer.
  if (r.v_TransmitType > 2) return nullptr;
  const u8 target = DtmfTarget();
  if (target != SPC_NONE) {
    spc3_65SendDtmfCapiMsg(target, r.v_TransmitType, r.v_Digit);
    return nullptr;
  }
  // Without an active call the digit goes to each call in set-up, since none of them is preferred.
  for (u8 s = 0; s < SPC_NB_CALLS; ++s)
    if (InSetup(p_spc_Call[s])) spc3_65SendDtmfCapiMsg(s, r.v_TransmitType, r.v_Digit);
  return nullptr;
}

t_RtkState spc2_51AppiCallDtmfSendReq(t_RtkObject* o) {
  const auto r = Req<t_spc_AppiDtmfSendReq>(Msg(o));
  // One octet more than the request's buffer, so that a completely filled one still ends with a
  // zero for the digit count.
  char digits[SPC_DTMF_SIZE + 1] = {};
  std::memcpy(digits, r.a_DtmfBuffer, SPC_DTMF_SIZE);
  const u8 target = DtmfTarget();
  if (target != SPC_NONE) {
    spc3_66SendDtmfSendCapiMsg(target, digits);
    return nullptr;
  }
  for (u8 s = 0; s < SPC_NB_CALLS; ++s)
    if (InSetup(p_spc_Call[s])) spc3_66SendDtmfSendCapiMsg(s, digits);
  return nullptr;
}

t_RtkState spc1_103DtmfSendFinishInd(t_RtkObject* o) {
  T_capi_decode_table t;
  if (!spc0_Decode(o->u_ReceivedObj.p_Message, &t)) return nullptr;
  const t_spc_AppiDtmfSendFinishInd ind = {spc0_Octet(&t, 0, SPC_NONE), spc0_Octet(&t, 1), spc0_Octet(&t, 2)};
  upv_SendSpv(PROCESS_SPC, PROCESS_STK, APPI_CALL_DTMF_SEND_FINISH_IND, &ind, sizeof ind);
  return nullptr;
}

// ---- Charging timers, pacing, suspension ------------------------------------------------------
void spc3_30DeleteCdurTimer(u8 vp_Slot) {
  t_spc_Call* c = Call(vp_Slot);
  // The block doubles as the mark that charging is running. A second call for the same slot finds
  // none and returns, so the cost is saved once and the counter drops once.
  if (c == nullptr || c->p_Aoc == nullptr) return;
  // The timer stops before the block it works on is released.
  RtkStopTimer(CdurTimer(vp_Slot));
  RtkReleaseMemory(c->p_Aoc);
  c->p_Aoc = nullptr;
  // The cost is rounded up to whole units, so 1500 thousandths are saved as 2, as four octets with
  // the high one first.
  const u32 units = (c->v_Cost + 999) / 1000;
  const u8 b[4] = {static_cast<u8>(units >> 24), static_cast<u8>(units >> 16), static_cast<u8>(units >> 8),
                   static_cast<u8>(units)};
  if (hfd2_30ReadBlockNameInRamImage(k_LastCallCostBlock) != nullptr) hee_SettingParam::v_hee_LastCallCostL1::save(b);
  if (v_spc_CdurTimers != 0) --v_spc_CdurTimers;
  // The common sums start again from zero when the last charged call has gone. While others still
  // run, their shared rounding must go on.
  if (v_spc_CdurTimers == 0) v_spc_CCM = v_spc_PrevRoundCCM = 0;
}

void spc2_07SendAppiCallCostInd(u8 vp_Slot) {
  const t_spc_Call* c = Call(vp_Slot);
  if (c == nullptr || c->v_CallState < SPC_ST_ACTIVE) return;
  const t_spc_AppiCostInd ind = {c->v_Cost, v_spc_SimAcm, v_spc_SimAcmMax, c->v_CallId};
  spc3_01SendMsgAppiInd(vp_Slot, APPI_CALL_COST_IND, &ind, sizeof ind);
}

void spc1_09SendCallListenReq() {
  // The full level needs known meters, no earlier increase error, access to both files and a card
  // that can increase. If one is missing, the lower level is asked for.
  const bool full = s_spc_Indicators.v_AocAvailableInSim && AcmKnown() && !s_spc_Indicators.v_SimIncreaseErrorStatus &&
                    (upv1_13TestAllAccessFiles(UPV_EF_ACM) & 0x0F) == 2 && upv1_10AcmFileIncrease() != 0 &&
                    (upv1_13TestAllAccessFiles(UPV_EF_ACMMAX) & 0x0F) == 2;
  const u8 level = full ? 2 : 1;
  // Sent on a change of level alone, so this may be called after any event that could affect one
  // of the conditions.
  if (level == s_spc_Indicators.v_AocConfiguration) return;
  s_spc_Indicators.v_AocConfiguration = level;
  const t_guf_CapiValue v[] = {{level == 2 ? 0x78u : 0x38u, nullptr, 0}, {0xE1, nullptr, 0}, {0xFF, nullptr, 0}};
  spc0_SendCapi(CAPI_CALL_LISTEN_REQ, v, 3);
}

void spc1_99FlushAcmIncrement(bool vp_Priority) {
  if (v_spc_CurrentAcmIncrement == 0) return;
  const u32 units = v_spc_CurrentAcmIncrement;
  // Opens the gate first. Otherwise the units would be gathered a second time instead of being
  // sent.
  s_spc_Indicators.v_SimIncreaseAllowed = true;
  spc1_08SendSimAcmIncreaseReq(vp_Priority, units);
}

t_RtkState spc1_55SimIncreaseTimerExpiry(t_RtkObject*) {
  s_spc_Indicators.v_SimIncreaseAllowed = true;
  spc1_99FlushAcmIncrement(false);
  return nullptr;
}

t_RtkState spc1_56CdurTimerExpiry(t_RtkObject* o) {
  // The low 16 bits of the timer id hold the operation that CdurTimer put in.
  const t_OperationType op = static_cast<t_OperationType>(o->u_ReceivedObj.v_TimerID & 0xFFFF);
  const u8 slot = static_cast<u8>((op - SPC_TIMER_CDUR) / 8);
  t_spc_Call* c = Call(slot);
  // An expiry can find no charged call in its slot. It is reported with the slot in the error
  // code, and the timer is stopped so that a periodic one does not come back.
  if (c == nullptr || c->p_Aoc == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, k_ErrCdurNoCall | slot);
    RtkStopTimer(CdurTimer(slot));
    return nullptr;
  }
  if (spc3_22UpdateAcmInSim(slot, 0)) {
    t_spc_AocParameter* a = c->p_Aoc;
    if (a == nullptr) return nullptr;  // released by the count
    // e7 is non-zero here when charging information came in during the interval; the new first
    // interval then runs once.
    if (a->v_e[7] != 0) {
      StartCdur(slot, spc3_TicksOf(a->v_e[7]), false);
      a->v_e[7] = 0;
      a->v_CdurTimerState = 1;
    } else if (a->v_e[2] != 0 && a->v_CdurTimerState == 1) {
      StartCdur(slot, spc3_TicksOf(a->v_e[2]), true);
      a->v_CdurTimerState = 2;
    } else if (a->v_e[2] == 0) {
      RtkStopTimer(CdurTimer(slot));
      a->v_CdurTimerState = 0;
    }
  } else if (c->p_Aoc != nullptr) {
    RtkStopTimer(CdurTimer(slot));
    c->p_Aoc->v_CdurTimerState = 0;
  }
  spc2_07SendAppiCallCostInd(slot);
  return nullptr;
}

t_RtkState spc1_57CallCdurSuspendInd(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8 slot = spc3_44TiCheck(upv_BodyLen(m) >= 1 ? upv_Body(m)[0] : SPC_NONE);
  t_spc_Call* c = Call(slot);
  // A second suspension is ignored, as it would overwrite the remaining time with that of a
  // stopped timer.
  if (c == nullptr || c->p_Aoc == nullptr || c->p_Aoc->v_CdurTimerState >= 3) return nullptr;
  // Read before the timer is stopped. A remainder of 0 is raised to 1, because the resumption
  // restarts the timer just for a non-zero value.
  u32 left = RtkTimerExtractValue(CdurTimer(slot));
  if (left == 0 && c->p_Aoc->v_TimeInterval != 0) left = 1;
  c->p_Aoc->v_CdurRemainTime = left;
  RtkStopTimer(CdurTimer(slot));
  c->p_Aoc->v_CdurTimerState = 3;
  spc3_02SwitchAudioReq(slot, 17, 1);
  return nullptr;
}

t_RtkState spc1_58CallCdurResumeInd(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  const u8 slot = spc3_44TiCheck(upv_BodyLen(m) >= 1 ? upv_Body(m)[0] : SPC_NONE);
  t_spc_Call* c = Call(slot);
  if (c == nullptr || c->p_Aoc == nullptr || c->p_Aoc->v_CdurTimerState != 3) return nullptr;
  if (c->p_Aoc->v_CdurRemainTime != 0) {
    // Runs what was left of the interval once; state 1 then makes the expiry go back to the full
    // e2. A 10 s interval suspended after 7 s goes on with 3 s and then every 10 s.
    StartCdur(slot, c->p_Aoc->v_CdurRemainTime, false);
    c->p_Aoc->v_CdurRemainTime = 0;
    c->p_Aoc->v_CdurTimerState = 1;
  }
  spc3_02SwitchAudioReq(slot, 16, 0);
  return nullptr;
}

// The INCREASE went through. The SIM access process's confirmation carries the last three
// octets of the card's answer, the value added (GSM 11.11 9.2.8: the record, then the
// increment), so the meter kept here (grown when each INCREASE was sent) stays as it is.
t_RtkState spc1_85SimIncreaseCnfForAcm(t_RtkObject*) { return nullptr; }

t_RtkState spc1_89SimIncreaseError(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  // With the pacing timer stopped and the gate closed, further units are gathered and no new
  // increase is sent to the failing card.
  RtkStopTimer(Rtk_TimerId(spc0_Self(), SPC_TIMER_PACING));
  s_spc_Indicators.v_SimIncreaseAllowed = false;
  t_sap_MobiErr e = {};
  // Copies at most what the message holds; the rest of the record stays zero.
  std::memcpy(&e, m, m->v_Length < sizeof e ? m->v_Length : sizeof e);
  v_spc_SimErrorCause = upv0_90DecodeSimErrorCause(&e);
  spc3_35DisconnectCalls(SPC_ST_REL_SIM_ERROR);
  // Must come before the listen request, which reads this flag and then asks for the lower level.
  s_spc_Indicators.v_SimIncreaseErrorStatus = true;
  spc1_09SendCallListenReq();
  const u8 b[2] = {SPC_SELECT_SIM, v_spc_SimErrorCause};
  upv_SendSpv(PROCESS_SPC, PROCESS_ACC, SPV_SIM_ERROR_IND, b, sizeof b);
  return nullptr;
}

// ---- Reading and setting the meters -----------------------------------------------------------
namespace {
void AccessErr(const t_upv_RcvObject* pp_To, t_OperationType vp_Op, u8 vp_Select, u8 vp_Cause, u8 vp_Element) {
  const t_spc_AppiAccessErr e = {vp_Select, vp_Cause, vp_Element};
  spc0_Reply(pp_To, vp_Op, &e, sizeof e);
}
// Any element but the ACM maps to the maximum's file, so callers check the element's range first.
u8 FileOf(u8 vp_Element) { return vp_Element == SPC_ELEMENT_ACM ? UPV_EF_ACM : UPV_EF_ACMMAX; }
}  // namespace

t_RtkState spc2_80AppiCallReadReq(t_RtkObject* o) {
  t_upv_RcvObject from = {};
  const auto r = Req<t_spc_AppiReadReq>(upv0_30StoreRcvMsg(o, &from));
  const u8 el = r.v_ElementId;
  if (el > SPC_ELEMENT_ACMMAX)
    return AccessErr(&from, APPI_CALL_READ_ERR, SPC_SELECT_SPV, SPC_CAUSE_STATE, el), nullptr;
  const u8 access = upv1_13TestAllAccessFiles(FileOf(el));
  // The low four bits must be 2 for access to be granted. Otherwise the whole access result is
  // returned as the cause.
  if ((access & 0x0F) != 2) return AccessErr(&from, APPI_CALL_READ_ERR, SPC_SELECT_SPV, access, el), nullptr;
  // Answered from the values in memory without reading the card, so units still waiting to be sent
  // are included.
  const u32 value = el == SPC_ELEMENT_ACM ? v_spc_SimAcm : v_spc_SimAcmMax;
  if (value == SPC_UNKNOWN)
    return AccessErr(&from, APPI_CALL_READ_ERR, SPC_SELECT_SPV, SPC_CAUSE_ACM_UNKNOWN, el), nullptr;
  const t_spc_AppiAccessCnf cnf = {value, el};
  spc0_Reply(&from, APPI_CALL_READ_CNF, &cnf, sizeof cnf);
  return nullptr;
}

t_RtkState spc2_81AppiCallSaveReq(t_RtkObject* o) {
  t_upv_RcvObject from = {};
  const auto r = Req<t_spc_AppiSaveReq>(upv0_30StoreRcvMsg(o, &from));
  const u8 el = r.v_ElementId;
  if (el > SPC_ELEMENT_ACMMAX)
    return AccessErr(&from, APPI_CALL_SAVE_ERR, SPC_SELECT_SPV, SPC_CAUSE_STATE, el), nullptr;
  // Held at the largest value three octets can carry: 0x1000000 becomes 0xFFFFFF instead of being
  // cut to 0.
  v_spc_NewAocValue = r.v_ElementValue > 0xFFFFFF ? 0xFFFFFF : r.v_ElementValue;
  const u8 access = upv1_13TestAllAccessFiles(static_cast<u16>(FileOf(el) | UPV_FOR_WRITING));
  if ((access & 0x0F) != 2) return AccessErr(&from, APPI_CALL_SAVE_ERR, SPC_SELECT_SPV, access, el), nullptr;
  const u8 b[3] = {static_cast<u8>(v_spc_NewAocValue >> 16), static_cast<u8>(v_spc_NewAocValue >> 8),
                   static_cast<u8>(v_spc_NewAocValue)};
  // The ACM is a record file and the maximum a transparent one, hence the two different update
  // requests.
  const bool sent = el == SPC_ELEMENT_ACM ? upv1_18SimAllowedRecordUpdReq(PROCESS_SPC, UPV_EF_ACM, 1, 3, b, 3)
                                          : upv1_16SimAllowedBinaryUpdReq(PROCESS_SPC, UPV_EF_ACMMAX, 3, b, 3);
  if (!sent) return AccessErr(&from, APPI_CALL_SAVE_ERR, SPC_SELECT_SPV, access, el), nullptr;
  // Kept once the request has gone out, for the answer that arrives in the waiting state entered
  // below.
  s_spc_SaveProcessInfo = from;
  v_spc_SaveElement = el;
  return a_spc_WaitEndOfSimUpdate;
}

t_RtkState spc1_83SimUpdateCnf(t_RtkObject*) {
  if (v_spc_SaveElement == SPC_ELEMENT_ACM)
    v_spc_SimAcm = v_spc_NewAocValue;
  else
    v_spc_SimAcmMax = v_spc_NewAocValue;
  const t_spc_AppiAccessCnf cnf = {v_spc_NewAocValue, v_spc_SaveElement};
  spc0_Reply(&s_spc_SaveProcessInfo, APPI_CALL_SAVE_CNF, &cnf, sizeof cnf);
  // A saved value can make the meters known for the first time, which may raise the listen level.
  spc1_09SendCallListenReq();
  return a_spc_Idle;
}

t_RtkState spc1_88SimUpdateError(t_RtkObject* o) {
  const t_MsgHeader* m = Msg(o);
  t_sap_MobiErr e = {};
  std::memcpy(&e, m, m->v_Length < sizeof e ? m->v_Length : sizeof e);
  const u8 cause = upv0_90DecodeSimErrorCause(&e);
  // The meter in memory is not touched, so it still shows what it held before the request.
  AccessErr(&s_spc_SaveProcessInfo, APPI_CALL_SAVE_ERR, SPC_SELECT_SIM, cause, v_spc_SaveElement);
  const u8 b[2] = {SPC_SELECT_SIM, cause};
  upv_SendSpv(PROCESS_SPC, PROCESS_ACC, SPV_SIM_ERROR_IND, b, sizeof b);
  return a_spc_Idle;
}
