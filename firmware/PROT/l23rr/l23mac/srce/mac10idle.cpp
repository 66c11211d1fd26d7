// Packet idle: the RLC uplink's requests for an uplink TBF and RR's control blocks start a
// procedure through RR's start response; a control block is sent in an uplink single block
// obtained by packet access (3GPP TS 04.60 7.3.2), with the same access bursts, T3186 and T3170
// as an uplink TBF. Every request is answered once: its confirmation or its rejection.
#include <cstring>

#include "din3def.h"
#include "mac_up.h"

// ---- PacketIdle, WaitingForRlcUpReadyRsp --------------------------------------------------------
t_RtkState mac10_00RalUpTbfEstablishReq(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RalUpTbfEstablishReq>(pp_Obj);
  if (r == nullptr) return nullptr;
  // A new procedure starts with no superseded transfer requests; mac44_04RalPeerUpAssignReq raises
  // this count when a replacement allocation arrives before layer 1 has answered the first.
  v_mac_NbNewTransferRequested = 0;
  // While T3172 runs in this cell no access may start, so the request is answered here with a
  // rejection. RR is not involved, and the null return keeps the current state.
  if (mac05_74T3172RunsHere()) {
    mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_T3172);
    return nullptr;
  }
  // The request is kept because its message is gone when it is needed again: PrachType picks the
  // burst type from these fields and mac05_78EncodeResourceRequest copies them, with v_mac_Tlli,
  // into the PACKET RESOURCE REQUEST.
  t_mac_ChannelReqDesc& d = s_mac_UplinkTbf.s_ChannelReqDesc;
  d.v_PeakThroughput = r->v_PeakThroughput;
  d.v_RadioPrio = r->v_RadioPrio;
  d.v_RlcMode = r->v_RlcMode;
  d.v_LlPduType = r->v_LlPduType;
  d.v_NbOctetCount = r->v_NbOctetCount;
  d.v_EstabCause = r->v_EstabCause;
  v_mac_Tlli = r->v_Tlli;
  mac04_15ClearCtrlBlockQueue();
  // Type 1 where the access itself tells the network what is wanted: not user data, or a short
  // access (acknowledged mode, 128 octets or fewer).
  const bool typed = d.v_EstabCause != 3 || (d.v_RlcMode == 0 && d.v_NbOctetCount <= 128);
  // Worked cases: cause 3 in RLC mode 0 with 128 octets gives type 1, with 129 octets type 0.
  // Cause 3 in RLC mode 1 gives type 0 whatever the size, and cause 0 gives type 1.
  mac03_00SendRamStartMacProcedureInd(typed ? 1 : 0);
  v_mac_RrmAction = 0;
  return s_mac_WaitingForRrmSynchroForUpEstab;
}

t_RtkState mac10_01RamSendCtrlBlockReq(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RamSendCtrlBlockReq>(pp_Obj);
  if (r == nullptr) return nullptr;
  v_mac_NbNewTransferRequested = 0;
  if (mac05_74T3172RunsHere()) {
    mac05_00SendReject(RAM_SEND_CTRL_BLOCK_REJ, MAC_CAUSE_T3172);
    return nullptr;
  }
  // RR's block is kept until a single block has been obtained, which may take a whole access.
  // UseSingleBlock overwrites octet 0 with the MAC header just before sending.
  std::memcpy(a_mac_RrmCtrlBlock, r->a_CtrlBlock, sizeof a_mac_RrmCtrlBlock);
  s_mac_UplinkTbf.s_ChannelReqDesc.v_RadioPrio = 0;
  mac04_15ClearCtrlBlockQueue();
  mac03_00SendRamStartMacProcedureInd(0, true);
  v_mac_RrmAction = 0;
  return s_mac_WaitingForRrmSynchroForCtrlBlockSending;
}

t_RtkState mac11_00RalUpMacIsReadyRsp(t_RtkObject*) {
  mac05_10SendEmptyMsg(RAM_MAC_IS_READY_IND, PROCESS_RR);
  s_mac_Flags.v_CheckCtrlBlock = 0;
  return s_mac_PacketIdle;
}

// A request arriving while the RLC's ready response is awaited also counts as that response: RR is
// told that MAC is ready, then the request is handled as in packet idle.
t_RtkState mac11_01RalUpTbfEstablishReq(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RalUpTbfEstablishReq>(pp_Obj);
  if (r == nullptr) return nullptr;
  mac05_10SendEmptyMsg(RAM_MAC_IS_READY_IND, PROCESS_RR);
  // The flag is read before it is cleared, so it can reject no more than the first request after
  // the cell change; the repeated request passes.
  const bool check = s_mac_Flags.v_CheckCtrlBlock;
  s_mac_Flags.v_CheckCtrlBlock = 0;
  if (check && r->v_EstabCause == 0) {
    // A cell update crossing the cell change: the RLC asks again in the new cell.
    mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_CROSSED);
    return s_mac_PacketIdle;
  }
  // The body was checked above, so null means the idle handler rejected the request because of
  // T3172. It must become PacketIdle here: null would keep the waiting state although RR already
  // knows that MAC is ready.
  const t_RtkState next = mac10_00RalUpTbfEstablishReq(pp_Obj);
  return next != nullptr ? next : s_mac_PacketIdle;
}

// ---- Control-block sending ---------------------------------------------------------------------
namespace {

// Common failing end of control-block sending. Callers set v_mac_RrmAction first, because
// mac05_75ResetAndLeave picks the next state from it: nonzero leads to WaitingInfos, zero to
// WaitingForReturnToIdle. vp_ClearFilter is set where burst references may have been given to the
// RLC downlink's filter.
t_RtkState AbortCtrlBlockSending(u8 vp_Cause, bool vp_ClearFilter) {
  if (vp_ClearFilter) mac02_07SendRalRefToFilterInd(2, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF);
  mac03_02SendRamStopMacProcedureInd();
  mac05_00SendReject(RAM_SEND_CTRL_BLOCK_REJ, vp_Cause);
  return mac05_75ResetAndLeave();
}

// The single block of an assignment: RR's block goes out in it.
t_RtkState UseSingleBlock(const t_mac_PacketUplinkAssignment* pp_A, u8 vp_Ccch) {
  // Fields the message did not carry keep the 0xFF that mac05_77DecodeUpAssign filled in. So
  // single timeslot 3 is usable while 0xFF fails the test below 8, and for the other allocation
  // types a bitmap of 0xFF counts as absent.
  const bool has_ts = pp_A->v_AllocType == MAC_ALLOC_SINGLE ? pp_A->u_UpAlloc.s_SingleAlloc.v_Timeslot < 8
                                                            : pp_A->u_UpAlloc.s_DynAlloc.v_TimeslotAllocation != 0xFF;
  if (!has_ts || pp_A->s_MobileAllocationAT.v_MaNumber == 0xFF) return AbortCtrlBlockSending(MAC_CAUSE_UNUSABLE, true);
  // Burst references reached the filter only if the access went over the PRACH (vp_Ccch 0); an
  // assignment that came with RR's start response has none to clear.
  if (vp_Ccch == 0) mac02_07SendRalRefToFilterInd(2, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF);
  mac05_09SaveUplinkTbfInfo(pp_A);
  // Bit 0 of this header is the retry bit. It is known only once the access is over, so the octet
  // is written here and not when RR's block was stored: 0x40 after a single burst, 0x41 after a
  // repeated one.
  a_mac_RrmCtrlBlock[0] = s_mac_Flags.v_RetryBit ? 0x41 : 0x40;  // uplink control block MAC header
  mac04_07SendMacphPackUlSingleBlockReq();
  return s_mac_UpSingleBlockRequestedForCtrlBlockSending;
}

// An assignment answering the bursts after T3186 stopped (T3170 already stopped).
t_RtkState LateAssignment(t_RtkObject* pp_Obj) {
  t_mac_PacketUplinkAssignment a;
  const u8 res = mac05_77DecodeUpAssign(pp_Obj, &a);
  if (res == MAC_DEC_FREQ_UNUSABLE) {
    // Has to be set before the abort, which reads it to choose the state to leave to.
    v_mac_RrmAction = 2;
    return AbortCtrlBlockSending(MAC_CAUSE_FREQ, true);
  }
  if (res != MAC_DEC_OK) return AbortCtrlBlockSending(MAC_CAUSE_NOT_DECODABLE, true);
  s_mac_UplinkTbf.v_UpPdchAssign = 0;
  return UseSingleBlock(&a, 0);
}

}  // namespace

// RR's answer to the start request decides how the block gets its radio resource. Result 1 means
// access bursts, 2 an immediate assignment, 3 a PDCH assignment and 4 unusable frequencies. A case
// that breaks out of the switch, such as an assignment for the downlink, ends in the common
// rejection below.
t_RtkState mac60_01RaaStartMacProcedureRsp(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RaaStartMacProcedureRsp>(pp_Obj);
  if (r == nullptr) return nullptr;
  s_mac_Flags.v_L1State = 1;
  // A v_MaxRetrans of 0xFF means the response carries no PRACH parameters; result 1 then offers
  // neither bursts nor an assignment and is rejected.
  const bool pbcch = r->s_PrachCtrlParam.v_MaxRetrans != 0xFF;
  const t_mac_PrachParam prach = r->s_PrachCtrlParam;
  const u8 result = mac05_20SaveRaaStartMacProcedureRspInfos(r);
  switch (result) {
    case 1:
      if (!pbcch) break;
      // Must not still be 2 from an earlier access: mac41_00MacphPackAloha52Ind takes any other
      // value as "no burst yet" and starts T3186 on it.
      s_mac_Flags.v_AccessQueuedOrRejected = 0;
      mac04_03SendMacphPackFullPccchReq(&prach, s_mac_CellInfo.v_AccessBurstType == 1 ? 12 : 13);
      return s_mac_PrachForCtrlBlockSending;
    case 4:
      v_mac_RrmAction = 2;
      return AbortCtrlBlockSending(MAC_CAUSE_FREQ, false);
    case 2:
      if (s_mac_ImmediateAssignment.v_UpOrDw != MAC_IA_UPLINK) break;
      return UseSingleBlock(&s_mac_ImmediateAssignment.u_IA.s_UpIA, 1);
    case 3:
      if (s_mac_PdchAssignment.v_UpOrDw != MAC_IA_UPLINK) break;
      v_mac_RrmAction = 4;
      return UseSingleBlock(&s_mac_PdchAssignment.u_PA.s_UpIA, 1);
    default:
      break;
  }
  v_mac_RrmAction = 0;
  return AbortCtrlBlockSending(MAC_CAUSE_NOT_DECODABLE, false);
}

// RR's own abort. The pending request is rejected before the abort is confirmed, and no stop
// indication goes to RR since the stop is its own. The callers for later states first stop their
// timer and bursts, then end here.
t_RtkState mac60_03RrmAbortCtrlBlockSending(t_RtkObject*) {
  mac05_00SendReject(RAM_SEND_CTRL_BLOCK_REJ, MAC_CAUSE_RR_ABORT);
  mac02_07SendRalRefToFilterInd(2, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF);
  mac05_25ResetTbfInfo(3);
  s_mac_Flags.v_L1State = 0;
  mac05_10SendEmptyMsg(RAM_ABORT_MAC_PROCEDURE_CNF, PROCESS_RR);
  return s_mac_WaitingInfos;
}

// ---- PrachForCtrlBlockSending ------------------------------------------------------------------
t_RtkState mac61_00MacphPackAloha52Ind(t_RtkObject* pp_Obj) { return mac41_00MacphPackAloha52Ind(pp_Obj); }

t_RtkState mac61_02RalPeerUpAssignReq(t_RtkObject* pp_Obj) {
  // T3186 starts with the first burst and stops with the last, so an assignment outside that time
  // cannot be served in this state and is reported and dropped.
  if (!mac05_72TimerRuns(MAC_T3186)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_LATE_ASSIGN);
    return nullptr;
  }
  mac05_71StopTimer(MAC_T3186);
  t_mac_PacketUplinkAssignment a;
  const u8 res = mac05_77DecodeUpAssign(pp_Obj, &a);
  if (res != MAC_DEC_OK) {
    mac05_76SendStopPrach();
    if (res != MAC_DEC_FREQ_UNUSABLE) return AbortCtrlBlockSending(MAC_CAUSE_NOT_DECODABLE, true);
    v_mac_RrmAction = 2;
    return AbortCtrlBlockSending(MAC_CAUSE_FREQ, true);
  }
  // UseSingleBlock rejects an assignment without frequency parameters but does not stop the bursts
  // itself, so the stop is sent first.
  if (a.s_MobileAllocationAT.v_MaNumber == 0xFF) mac05_76SendStopPrach();
  s_mac_UplinkTbf.v_UpPdchAssign = 0;
  return UseSingleBlock(&a, 0);
}

t_RtkState mac61_03RalPeerAccessRejReq(t_RtkObject* pp_Obj) {
  if (!mac05_72TimerRuns(MAC_T3186)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_LATE_REJECT);
    return nullptr;
  }
  mac41_02ProcessAccessReject(pp_Obj);
  // Zero records that the network did answer, so the expiry of T3170 is not reported to RR as an
  // access without any answer.
  s_mac_Flags.v_AccessQueuedOrRejected = 0;
  mac05_71StopTimer(MAC_T3186);
  // A reject does not end the procedure yet: until T3170 expires, an assignment is still accepted
  // in the next state.
  mac05_73StartT3170();
  mac05_76SendStopPrach();
  return s_mac_AccessRejectedForCtrlBlockSending;
}

// A control block needs one block at once, so queuing or polling cannot serve it. The access ends
// with a rejection, where an uplink TBF would wait on T3162.
t_RtkState mac61_04RalPeerQueuingOrPollingReq(t_RtkObject*) {
  if (!mac05_72TimerRuns(MAC_T3186)) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_LATE_QUEUING);
    return nullptr;
  }
  mac05_71StopTimer(MAC_T3186);
  mac05_76SendStopPrach();
  return AbortCtrlBlockSending(MAC_CAUSE_QUEUED_OR_POLLED, true);
}

t_RtkState mac61_01T3186Expiry(t_RtkObject*) {
  // The timer has already expired; the call clears its running bit, without which
  // mac05_72TimerRuns would still report T3186 as running.
  mac05_71StopTimer(MAC_T3186);
  mac05_76SendStopPrach();
  return AbortCtrlBlockSending(MAC_CAUSE_T3186, true);
}

t_RtkState mac61_06RamAbortMacProcedureReq(t_RtkObject* pp_Obj) {
  mac05_71StopTimer(MAC_T3186);
  mac05_76SendStopPrach();
  return mac60_03RrmAbortCtrlBlockSending(pp_Obj);
}

// ---- WaitingForPccchAssignForCtrlBlockSending, AccessRejectedForCtrlBlockSending -----------------
t_RtkState mac62_00RalPeerUpAssignReq(t_RtkObject* pp_Obj) {
  mac05_71StopTimer(MAC_T3170);
  // An earlier reject may have left action 1 or 8 here. The assignment overrides it, so the old
  // value must not steer how the procedure ends.
  v_mac_RrmAction = 0;
  // The assignment lifts an earlier reject: T3172 is stopped and the filter call with 0, 6 undoes
  // the 1, 6 that mac41_02ProcessAccessReject sent.
  if (mac00_02ActiveState() == s_mac_AccessRejectedForCtrlBlockSending && mac05_74T3172RunsHere()) {
    mac05_11StopT3172(s_mac_CurrentCell.v_T3172Id);
    mac02_07SendRalRefToFilterInd(0, 6, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF);
  }
  return LateAssignment(pp_Obj);
}

// A repeated reject can change T3172 and the action, but T3170 runs on without a restart, so
// repeated rejects cannot prolong the wait.
t_RtkState mac62_01RalPeerAccessRejectReq(t_RtkObject* pp_Obj) {
  mac41_02ProcessAccessReject(pp_Obj);
  s_mac_Flags.v_AccessQueuedOrRejected = 0;
  return s_mac_AccessRejectedForCtrlBlockSending;
}

t_RtkState mac62_02RalPeerQueuingOrPollingReq(t_RtkObject*) {
  mac05_71StopTimer(MAC_T3170);
  return AbortCtrlBlockSending(MAC_CAUSE_QUEUED_OR_POLLED, true);
}

t_RtkState mac62_04T3170Expired(t_RtkObject*) {
  mac05_71StopTimer(MAC_T3170);
  // Action 6 stands for bursts without any answer. With bursts alone the flag is still 2 and the
  // action becomes 6; after a reject the flag is 0 and the action stays as the reject left it.
  if (v_mac_RrmAction == 0 && s_mac_Flags.v_AccessQueuedOrRejected == 2) v_mac_RrmAction = 6;
  return AbortCtrlBlockSending(MAC_CAUSE_T3170, true);
}

t_RtkState mac62_05RamAbortMacProcedureReq(t_RtkObject* pp_Obj) {
  mac05_71StopTimer(MAC_T3170);
  return mac60_03RrmAbortCtrlBlockSending(pp_Obj);
}

// ---- UpSingleBlockRequestedForCtrlBlockSending ---------------------------------------------------
t_RtkState mac64_00MacphPackUlSingleBlockCnf(t_RtkObject*) {
  v_mac_RrmAction = 0;
  mac03_02SendRamStopMacProcedureInd();
  mac05_10SendEmptyMsg(RAM_SEND_CTRL_BLOCK_CNF, PROCESS_RR);
  mac05_25ResetTbfInfo(3);
  return s_mac_WaitingForReturnToIdle;
}

t_RtkState mac64_01MacphPackUlSingleBlockRej(t_RtkObject*) {
  // The filter needs no clearing: UseSingleBlock did it before the request to layer 1, or no
  // references had been given.
  AbortCtrlBlockSending(MAC_CAUSE_L1, false);
  return s_mac_WaitingForReturnToIdle;
}

// ---- Control acknowledgement in packet idle -------------------------------------------------------
// A control message polled the handset in packet idle: RR gives layer 1 the time to answer.
t_RtkState mac10_09RalDwStartCtrlAckReq(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RalDwStartCtrlAckReq>(pp_Obj);
  if (r == nullptr) return nullptr;
  s_mac_UpAndDwTbf.v_PollingExecTime = r->v_PollingExecTime;
  mac03_00SendRamStartMacProcedureInd(4);
  return s_mac_WaitingForRrmSynchroForControlAckSending;
}

namespace {
// Normal end of a polled acknowledgement. Unlike the abort helpers it sends no rejection, because
// no request from RR or the RLC uplink waits for an answer.
t_RtkState StopToIdle() {
  v_mac_RrmAction = 0;
  mac03_02SendRamStopMacProcedureInd();
  mac05_25ResetTbfInfo(3);
  return s_mac_WaitingForReturnToIdle;
}
}  // namespace

t_RtkState mac12_00RaaStartMacProcedureRsp(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RaaStartMacProcedureRsp>(pp_Obj);
  if (r == nullptr) return nullptr;
  const u8 max_retrans = r->s_PrachCtrlParam.v_MaxRetrans;
  const u8 result = mac05_20SaveRaaStartMacProcedureRspInfos(r);
  // Only a decoding failure or unusable frequencies (results 0 and 4) end the attempt; with any
  // other result the acknowledgement is sent.
  if (result == 0 || result == 4) return StopToIdle();
  mac04_13SendMacphPackCtrlAckReq(max_retrans);
  mac03_03SendRamL1ChangeStateInd(1);
  return s_mac_PacketControlAckSending;
}

t_RtkState mac12_01RamStartMacProcedureErr(t_RtkObject*) {
  v_mac_RrmAction = 0;
  mac03_02SendRamStopMacProcedureInd();
  return s_mac_WaitingForReturnToIdle;
}

// No rejection goes out here, unlike mac60_03RrmAbortCtrlBlockSending: a polled acknowledgement
// has no requester, so confirming the abort to RR is enough.
t_RtkState mac12_02RamAbortMacProcedureReq(t_RtkObject*) {
  mac05_25ResetTbfInfo(3);
  s_mac_Flags.v_L1State = 0;
  mac05_10SendEmptyMsg(RAM_ABORT_MAC_PROCEDURE_CNF, PROCESS_RR);
  return s_mac_WaitingInfos;
}

// The RLC downlink saw the acknowledgement go out (its status is not needed).
t_RtkState mac14_00RalDwEndCtrlAckReq(t_RtkObject*) { return StopToIdle(); }
