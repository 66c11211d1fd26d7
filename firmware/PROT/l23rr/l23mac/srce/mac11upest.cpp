// Uplink TBF establishment (3GPP TS 04.60 7.1): RR's start response, the access bursts on the
// PRACH of a cell with PBCCH or the assignment RR got on the CCCH, one-phase and two-phase access
// (the PACKET RESOURCE REQUEST in a single block), queuing and rejection with T3162, T3168,
// T3170, T3186 and T3172, and the end: RAL_UP_TBF_ESTABLISH_CNF and `UpTbfEstablished`, or a
// rejection to the RLC uplink and the return to idle. The RLC uplink learns the outcome once.
#include <cstring>

#include "din3def.h"
#include "mac_up.h"

// ---- Timers --------------------------------------------------------------------------------
namespace {
// The access timers that run, one bit each (a timer's expiry clears its bit).
u8 v_mac_RunningTimers;

// Timers without a bit, T3168 among them, can be started and stopped through the functions below,
// but mac05_72TimerRuns reports them as not running. The two-phase handlers therefore test the
// layer 1 answer flags and not T3168.
u8 TimerBit(u16 vp_Type) {
  switch (vp_Type) {
    case MAC_T3186:
      return 0x01;
    case MAC_T3170:
      return 0x02;
    case MAC_T3162:
      return 0x04;
    default:
      return 0;
  }
}
}  // namespace

// Stopping first makes this a restart when the timer already runs. The timer fires once, into the
// task of PROCESS_MAC, and its bit stays set until mac05_71StopTimer is called, which the expiry
// handlers must do as well.
void mac05_70StartTimer(u16 vp_Type, u32 vp_Ticks, u32 vp_Precision) {
  const t_TimerID id = Rtk_TimerId(MAC_ID, vp_Type);
  RtkStopTimer(id);
  RtkStartTimer(id, Rtk06_3DetermineTaskNumber(PROCESS_MAC), vp_Ticks, RTK_TIMER_ONE_SHOT, vp_Precision);
  v_mac_RunningTimers = static_cast<u8>(v_mac_RunningTimers | TimerBit(vp_Type));
}

void mac05_71StopTimer(u16 vp_Type) {
  RtkStopTimer(Rtk_TimerId(MAC_ID, vp_Type));
  v_mac_RunningTimers = static_cast<u8>(v_mac_RunningTimers & ~TimerBit(vp_Type));
}

bool mac05_72TimerRuns(u16 vp_Type) { return (v_mac_RunningTimers & TimerBit(vp_Type)) != 0; }

void mac05_73StartT3170() {
  const u16 frames = s_mac_CellInfo.v_T3170Value;
  // The value in frames is halved to ticks: 51 frames give (51 + 1) / 2 = 26 ticks and 50 give 25.
  // 0xFFFF marks a value that was not received and gives the shortest wait, one tick.
  mac05_70StartTimer(MAC_T3170, frames == 0xFFFF ? 1 : static_cast<u32>((frames + 1) / 2), 1);
}

// 0xFFFFFFFF is the identifier of "no timer": T3172 belongs to a cell, and this asks about the
// current one.
bool mac05_74T3172RunsHere() { return s_mac_CurrentCell.v_T3172Id != 0xFFFFFFFF; }

// Last step of the failing and normal ends. v_mac_RrmAction must hold its final value before the
// call: zero returns to idle, any other value waits for new information from RR.
t_RtkState mac05_75ResetAndLeave() {
  mac05_25ResetTbfInfo(3);
  // The procedure's state is left at once, also while an RLC abort answer is awaited (that
  // answer is awaited before idle is entered): staying would let the ended TBF's handlers serve
  // new requests (a re-establishment started there would then be dropped unanswered).
  return v_mac_RrmAction != 0 ? s_mac_WaitingInfos : s_mac_WaitingForReturnToIdle;
}

void mac05_76SendStopPrach() { mac05_10SendEmptyMsg(MACPH_PACK_STOP_PRACH_REQ, PROCESS_L1A); }

// Decodes an assignment from the RLC downlink. The frame number and the polling time are stored
// before decoding, so they are updated even if the contents prove undecodable.
u8 mac05_77DecodeUpAssign(t_RtkObject* pp_Obj, t_mac_PacketUplinkAssignment* pp_Out) {
  const auto* r = mac_BodyAs<t_mac_RalPeerUpAssignReq>(pp_Obj);
  if (r == nullptr) return MAC_DEC_NOT_DECODABLE;
  s_mac_UpAndDwTbf.v_ReceivedCtrlBlockFn = r->v_FrameNumber;
  s_mac_UpAndDwTbf.v_PollingExecTime = r->v_PollingExecTime;
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  // Fields absent from the message stay 0xFF, which callers rely on, for instance when they take
  // v_MaNumber 0xFF as "no frequency parameters".
  std::memset(pp_Out, 0xFF, sizeof *pp_Out);
  // A length of zero or one larger than the array falls back to the whole array, so the decoder is
  // not led past the end of the message field.
  const u32 len = r->v_CtrlContentsLength != 0 && r->v_CtrlContentsLength <= sizeof r->a_PacketUplinkAssignment
                      ? r->v_CtrlContentsLength
                      : sizeof r->a_PacketUplinkAssignment;
  return mac08_12DecodePacketUplinkAssignment(r->a_PacketUplinkAssignment, len, pp_Out, &env);
}

u32 mac05_78EncodeResourceRequest(u8 vp_AccessType, u8 vp_Estab, u8* pp_Block) {
  const t_mac_PacketResourceRequest req{vp_AccessType};
  t_mac_PrrInputs in;
  in.v_Tlli = v_mac_Tlli;
  in.s_ChannelReqDesc = s_mac_UplinkTbf.s_ChannelReqDesc;
  in.v_UpTfi = s_mac_UplinkTbf.v_UpTfi;
  in.v_ChangeMark = s_mac_CellInfo.v_ChangeMark;
  in.v_RetryBit = static_cast<u8>(s_mac_Flags.v_RetryBit);
  const s32 bits = mac09_00EncodePacketResourceRequest(&req, &in, pp_Block, vp_Estab);
  // A failed encoding, reported as zero or a negative number, becomes length 0, so the caller can
  // use the result as an unsigned bit count.
  return bits > 0 ? static_cast<u32>(bits) : 0;
}

// Turns an access reject into a wait or an action for RR. A wait time starts T3172 and tells the
// filter; without one, action 1 is set. The caller decides whether the procedure goes on, so this
// changes no state.
void mac41_02ProcessAccessReject(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RalPeerAccessRejectReq>(pp_Obj);
  t_mac_PacketAccessReject m{0};
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  // A missing body or a failed decode counts as a reject without a wait time, and whatever the
  // decoder may have written is discarded, so T3172 cannot start from a half-read message.
  if (r == nullptr ||
      mac08_00DecodePacketAccessReject(r->a_PacketAccessReject, sizeof r->a_PacketAccessReject, &m, &env) != MAC_DEC_OK)
    m.v_T3172Value = 0;
  if (m.v_T3172Value != 0) {
    mac05_14StartT3172(m.v_T3172Value);
    mac02_07SendRalRefToFilterInd(1, 6, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF);
  } else {
    v_mac_RrmAction = 1;
  }
  // Comes last on purpose: if RR awaits the result of this procedure, action 8 replaces the action
  // 1 set above, and it applies with a running T3172 too.
  if (s_mac_Flags.v_NextMacProcResult) v_mac_RrmAction = 8;
}

// ---- Common steps ----------------------------------------------------------------------------
t_RtkState mac40_01AbortUpTbfEstab(u8 vp_Cause) {
  // This end is for the time before the RLC uplink got its confirmation, so the request is
  // answered with a rejection. After RAL_UP_TBF_ESTABLISH_CNF, mac44_05AbortUpTbfEstab is used in
  // its place, as a request must not be answered twice.
  mac02_07SendRalRefToFilterInd(2, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF);
  mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, vp_Cause);
  mac03_02SendRamStopMacProcedureInd();
  return mac05_75ResetAndLeave();
}

// End for an establishment already confirmed to the RLC uplink: the RLC gets an abort indication,
// not a rejection, and v_AbortUpTbf records that the abort is under way.
t_RtkState mac44_05AbortUpTbfEstab(u8 vp_Cause) {
  s_mac_Flags.v_AbortUpTbf = 1;
  mac02_07SendRalRefToFilterInd(2, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF);
  mac01_06SendRalUpTbfAbortInd(vp_Cause);
  mac03_02SendRamStopMacProcedureInd();
  return mac05_75ResetAndLeave();
}

t_RtkState mac47_04NormalUpRel(u8 vp_RelCause) {
  mac02_07SendRalRefToFilterInd(2, 0, 0, 0xFFFF, 0xFFFF, 0xFF);
  // Release cause 4 makes RR act (action 3), so the exit goes to WaitingInfos; with other causes
  // the action set earlier decides.
  if (vp_RelCause == 4) v_mac_RrmAction = 3;
  mac03_02SendRamStopMacProcedureInd();
  return mac05_75ResetAndLeave();
}

namespace {

// A TBF that came from a PDCH assignment on the dedicated channel is asked of RR again;
// otherwise the establishment ends (after the confirmation to the RLC in one-phase access).
t_RtkState ReestabOrAbort(bool vp_OnePhase) {
  if (v_mac_RrmAction == 4) {
    auto* b = static_cast<t_mac_RamStartMacProcedureInd*>(mac05_51NewBody(sizeof(t_mac_RamStartMacProcedureInd)));
    if (b != nullptr) {
      b->v_MacProcedureType = 2;
      mac05_52Send(PROCESS_RR, RAM_START_MAC_PROCEDURE_IND, b);
    }
    return s_mac_WaitingForRrmSynchroForUpEstab;
  }
  // vp_OnePhase really tells whether the RLC uplink already has its confirmation. If so it gets an
  // abort indication, otherwise a rejection. mac46_01MacphPackTransferRej passes true as well,
  // since two-phase access has confirmed by then.
  return vp_OnePhase ? mac44_05AbortUpTbfEstab(MAC_CAUSE_L1) : mac40_01AbortUpTbfEstab(MAC_CAUSE_UNUSABLE);
}

// The uplink set an allocation gives, and its downlink control timeslot (0xFF without).
u8 TxTimeslots(const t_mac_PacketUplinkAssignment* pp_A, u8* pp_DwCtrl) {
  if (pp_A->v_AllocType == MAC_ALLOC_FIXED) {
    *pp_DwCtrl = pp_A->u_UpAlloc.s_FixedAlloc.v_DwCtrlTimeslot;
    return pp_A->u_UpAlloc.s_FixedAlloc.v_TimeslotAllocation;
  }
  *pp_DwCtrl = 0xFF;
  return pp_A->u_UpAlloc.s_DynAlloc.v_TimeslotAllocation;
}

// Compliance of a fixed or dynamic allocation with the multislot class, then the save.
bool UsableAllocation(const t_mac_PacketUplinkAssignment* pp_A, u16 vp_Tests) {
  u8 dwctrl = 0xFF;
  const u8 tx = TxTimeslots(pp_A, &dwctrl);
  // The check comes before the save, so an allocation the multislot class cannot serve does not
  // overwrite the stored TBF. A true result means that the allocation is also stored, ready for
  // the transfer request.
  if (mac05_08TestIfAllocIsCompliant(vp_Tests, tx, 0, nullptr, 0xFF, pp_A->v_AllocType, dwctrl, pp_A->a_Gamma) != 0)
    return false;
  return mac05_09SaveUplinkTbfInfo(pp_A) != MAC_CAUSE_FREQ;
}

// The PRACH type of the stored request (11-bit bursts take the even type).
u8 PrachType() {
  // Two examples: cause 3 in RLC mode 0 with 200 octets gives 1 for 8-bit bursts and 0 for 11-bit
  // ones; with 100 octets it gives 3 or 2. RLC mode 1 gives 5 or 4 whatever the size.
  const t_mac_ChannelReqDesc& d = s_mac_UplinkTbf.s_ChannelReqDesc;
  u8 odd;
  switch (d.v_EstabCause) {
    case 0:
      odd = 9;
      break;
    case 1:
      odd = 7;
      break;
    case 2:
      odd = 11;
      break;
    default:
      odd = d.v_RlcMode == 1 ? 5 : d.v_NbOctetCount > 128 ? 1 : 3;
      break;
  }
  return s_mac_CellInfo.v_AccessBurstType == 1 ? static_cast<u8>(odd - 1) : odd;
}

// The access type a PACKET RESOURCE REQUEST carries after an assignment on the CCCH.
u8 AccessTypeOfCause(u8 vp_Cause) {
  switch (vp_Cause) {
    case 0:
      return 2;
    case 1:
      return 1;
    case 2:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

// Takes an assignment to its next step. A TBF allocation is one-phase access: it is checked,
// requested from layer 1 and confirmed to the RLC at once. A single block starts two-phase access
// and carries the PACKET RESOURCE REQUEST. vp_Ccch is 1 if the assignment came in RR's start
// response, 0 if it answered bursts on the PRACH.
t_RtkState mac40_02UpAssignForUpTbfEstab(const t_mac_PacketUplinkAssignment* pp_Assign, u8 vp_Ccch) {
  if (pp_Assign->v_AllocType != MAC_ALLOC_SINGLE) {
    if (s_mac_UplinkTbf.s_ChannelReqDesc.v_RlcMode == 1) {
      // Unacknowledged mode needs two-phase access.
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_UNACK_ONE_PHASE);
      return mac40_01AbortUpTbfEstab(MAC_CAUSE_UNUSABLE);
    }
    if (!UsableAllocation(pp_Assign, 0x01)) return mac40_01AbortUpTbfEstab(MAC_CAUSE_UNUSABLE);
    mac04_06SendMacphPackTransferReq(3, 0);
    // The confirmation goes out before layer 1 has accepted the transfer, so a later refusal has
    // to reach the RLC as an abort. The argument tells the RLC whether contention is already
    // resolved, which holds here for a PDCH assignment.
    mac01_00SendRalUpTbfEstablishCnf(static_cast<u8>(s_mac_Flags.v_TlliContentionResolved));
    return s_mac_TransferRequestedForUpEstabInOnePhase;
  }
  // The two layer 1 answers may come in either order and are paired through these flags. A flag
  // left from an earlier attempt would start T3168 too early or end the establishment, so all four
  // are cleared before anything is sent.
  s_mac_Flags.v_MpPackTxPdchCnfReceived = 0;
  s_mac_Flags.v_MpPackTxPdchRejReceived = 0;
  s_mac_Flags.v_MacphPackTransferCnfReceived = 0;
  s_mac_Flags.v_MacphPackTransferRejReceived = 0;
  if (mac05_09SaveUplinkTbfInfo(pp_Assign) == MAC_CAUSE_FREQ) return mac40_01AbortUpTbfEstab(MAC_CAUSE_NOT_DECODABLE);
  // The bursts have been answered, so their references leave the filter. An assignment from the
  // CCCH had none there.
  if (vp_Ccch == 0) mac02_07SendRalRefToFilterInd(2, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF);
  u8 block[MAC_CTRL_BLOCK];
  const u32 at = mac05_78EncodeResourceRequest(
      vp_Ccch == 1 ? AccessTypeOfCause(s_mac_UplinkTbf.s_ChannelReqDesc.v_EstabCause) : static_cast<u8>(0), 1, block);
  // The encoded length goes to layer 1 as whole octets and remaining bits: 45 bits would be passed
  // as 5 and 5.
  mac04_00SendNormalBurstCtrlBlock(0, static_cast<u8>(at / 8), static_cast<u8>(at % 8), 0, 0, L1_PQ_CTRL_MSG, 0xFFFF,
                                   0xFFFF, 0, block);
  mac04_06SendMacphPackTransferReq(3, 4);
  return s_mac_WaitingForPacchAssignForUpEstabInTwoPhases;
}

// Shared successful end of one-phase and two-phase access, reached once layer 1 has accepted the
// latest allocation. The filter then follows the new uplink TFI, and the change flags restart from
// zero so that only later changes count.
t_RtkState mac44_01EndUpEstabOk() {
  mac05_79SendUpTfiFilter();
  mac05_10SendEmptyMsg(RAM_MAC_IS_READY_IND, PROCESS_RR);
  s_mac_UplinkTbf.v_UpTfiChangeFlag = 0;
  s_mac_UplinkTbf.v_UpTimeslotAllocChangeFlag = 0;
  return s_mac_UpTbfEstablished;
}

// ---- WaitingForRrmSynchroForUpEstab ------------------------------------------------------------
t_RtkState mac40_00RaaStartMacProcedureRsp(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RaaStartMacProcedureRsp>(pp_Obj);
  if (r == nullptr) return nullptr;
  s_mac_Flags.v_L1State = 1;
  // Cleared for each start, as only an immediate assignment sets it below; a leftover 1 would send
  // an acknowledgement nobody polled for.
  s_mac_Flags.v_PollingCcch = 0;
  v_mac_RrmAction = 0;
  const bool pbcch = r->s_PrachCtrlParam.v_MaxRetrans != 0xFF;
  const t_mac_PrachParam prach = r->s_PrachCtrlParam;
  const u8 result = mac05_20SaveRaaStartMacProcedureRspInfos(r);
  const t_mac_PacketUplinkAssignment* a = nullptr;
  // The pointer is set only for an uplink assignment. Results 0 and 4 and a downlink assignment
  // leave it null, and all of these take the one rejection further down.
  if (result == 2 && s_mac_ImmediateAssignment.v_UpOrDw == MAC_IA_UPLINK) {
    a = &s_mac_ImmediateAssignment.u_IA.s_UpIA;
    s_mac_Flags.v_PollingCcch = s_mac_ImmediateAssignment.v_PollingCcch == 1 ? 1 : 0;
  } else if (result == 3 && s_mac_PdchAssignment.v_UpOrDw == MAC_IA_UPLINK) {
    a = &s_mac_PdchAssignment.u_PA.s_UpIA;
  }
  if (result == 1 && pbcch) {
    // Anything but 2 means that no burst has gone out, so the first burst indication starts T3186.
    s_mac_Flags.v_AccessQueuedOrRejected = 0;
    mac04_03SendMacphPackFullPccchReq(&prach, PrachType());
    return s_mac_PrachForUpEstab;
  }
  // Nothing usable: a decoding error, unusable frequencies, no PRACH and no assignment, or an
  // assignment of the other direction.
  if (a == nullptr) return mac40_01AbortUpTbfEstab(MAC_CAUSE_NOT_DECODABLE);
  s_mac_UplinkTbf.v_UpPdchAssign = 0;
  if (result == 3) {
    // The assignment came on a dedicated channel, where the network already knows the handset, so
    // no contention is left to resolve.
    s_mac_Flags.v_TlliContentionResolved = 1;
    s_mac_UplinkTbf.v_UpPdchAssign = 1;
  }
  // No control block on the packet channels brought this assignment, so there is no reception
  // frame; 0xFFFF stops a frame number from an earlier message being used.
  s_mac_UpAndDwTbf.v_ReceivedCtrlBlockFn = 0xFFFF;
  // The network may poll in the immediate assignment. The acknowledgement is sent here for a TBF
  // allocation, on its uplink timeslots and from its starting time; a single-block allocation gets
  // none.
  if (s_mac_Flags.v_PollingCcch && a->v_AllocType != MAC_ALLOC_SINGLE) {
    u8 dwctrl = 0xFF;
    mac05_22SendCtrlAck(TxTimeslots(a, &dwctrl), a->v_StartingTime);
  }
  return mac40_02UpAssignForUpTbfEstab(a, 1);
}

t_RtkState mac40_03RamStartMacProcedureErr(t_RtkObject* pp_Obj) {
  const auto* e = mac_BodyAs<t_mac_RamStartMacProcedureErr>(pp_Obj);
  if (e == nullptr) return nullptr;
  // The uplink TBF and control-block requests share this handler, so the state tells which of the
  // two is waiting and which rejection it must get.
  const u16 op = mac00_02ActiveState() == s_mac_WaitingForRrmSynchroForCtrlBlockSending ? RAM_SEND_CTRL_BLOCK_REJ
                                                                                        : RAL_UP_TBF_ESTABLISH_REJ;
  // Causes 0, 5, 32 and 33 return to packet idle, while 16, 17 and 21 wait for new information
  // from RR. Cause 5 is passed on as MAC_CAUSE_CROSSED; the other listed causes keep their number.
  switch (e->v_ErrCause) {
    case 0:
      mac05_00SendReject(op, 0);
      return s_mac_PacketIdle;
    case 5:
      mac05_00SendReject(op, MAC_CAUSE_CROSSED);
      return s_mac_PacketIdle;
    case 16:
    case 17:
    case 21:
      mac05_00SendReject(op, e->v_ErrCause);
      return s_mac_WaitingInfos;
    case 32:
    case 33:
      mac05_00SendReject(op, e->v_ErrCause);
      return s_mac_PacketIdle;
    default:
      // RR sent a cause it does not define: the request is still answered.
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, MAC_ERR_START_ERR_CAUSE);
      mac05_00SendReject(op, 0);
      return nullptr;
  }
}

// RR's abort in states 40 to 43 and 45.
t_RtkState mac40_04RamAbortMacProcedureReq(t_RtkObject*) {
  // Each state has its own timer running, so the state decides what to stop. In the shared
  // rejected-or-queued state the flag decides: 1 means queued with T3162, any other value rejected
  // with T3170.
  const t_RtkState s = mac00_02ActiveState();
  if (s == s_mac_PrachForUpEstab) {
    mac05_76SendStopPrach();
    mac05_71StopTimer(MAC_T3186);
  } else if (s == s_mac_AccessRejectedOrQueuedForUpEstab) {
    mac05_71StopTimer(s_mac_Flags.v_AccessQueuedOrRejected == 1 ? MAC_T3162 : MAC_T3170);
  } else if (s == s_mac_WaitingForPccchAssignForUpEstab) {
    mac05_71StopTimer(MAC_T3170);
  } else if (s == s_mac_WaitingForPacchAssignForUpEstabInTwoPhases) {
    mac05_71StopTimer(MAC_T3168);
  }
  mac02_07SendRalRefToFilterInd(2, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF);
  mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_RR_ABORT);
  mac05_25ResetTbfInfo(3);
  s_mac_Flags.v_L1State = 0;
  // Sent after the rejection and the reset, so when RR sees the confirmation the RLC has its
  // answer and the TBF data are gone. RR gets no stop indication, since the abort is its own.
  mac05_10SendEmptyMsg(RAM_ABORT_MAC_PROCEDURE_CNF, PROCESS_RR);
  return s_mac_WaitingInfos;
}

// The RLC's release in states 40 to 45, 47, 48 and test mode: what runs is stopped, then the
// normal end.
t_RtkState mac40_07RalUpTbfReleaseReq(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_Release>(pp_Obj);
  // A release without a readable body is still carried out, as cause 0, so the timers stop and the
  // TBF ends in any case.
  const u8 cause = r == nullptr ? 0 : r->v_RelCause;
  const t_RtkState s = mac00_02ActiveState();
  if (s == s_mac_PrachForUpEstab) {
    mac05_71StopTimer(MAC_T3186);
    mac05_76SendStopPrach();
  } else if (s == s_mac_WaitingForPccchAssignForUpEstab) {
    mac05_71StopTimer(MAC_T3170);
  } else if (s == s_mac_AccessRejectedOrQueuedForUpEstab) {
    mac05_71StopTimer(s_mac_Flags.v_AccessQueuedOrRejected == 1 ? MAC_T3162 : MAC_T3170);
  } else if (s == s_mac_WaitingForPacchAssignForUpEstabInTwoPhases || s == s_mac_WaitingForPacchAssignForUpModif) {
    mac05_71StopTimer(MAC_T3168);
  }
  return mac47_04NormalUpRel(cause);
}

// ---- PrachForUpEstab -------------------------------------------------------------------------
// The access bursts (also for a control block): the first starts T3186, the last stops it and
// starts T3170; each with a valid reference is given to the RLC downlink's filter.
t_RtkState mac41_00MacphPackAloha52Ind(t_RtkObject* pp_Obj) {
  const auto* a = mac_BodyAs<t_l1a_Macph_PackAloha52Ind>(pp_Obj);
  if (a == nullptr) return nullptr;
  // 0xFFFF marks a burst without a usable reference. It still counts as an attempt, but it neither
  // reaches the filter nor sets the retry bit.
  const bool valid = a->PRACH_RandomReference != 0xFFFF;
  t_RtkState next = nullptr;
  // v_MaxRetrans is counted down in place. Starting from 2, the first burst leaves 1 and starts
  // T3186, the second leaves 0, and the third takes the other branch, which replaces T3186 with
  // T3170 and changes the state.
  if (s_mac_CellInfo.v_MaxRetrans > 0 && s_mac_CellInfo.v_MaxRetrans != 0xFF) {
    --s_mac_CellInfo.v_MaxRetrans;
    // 2 means that bursts have begun. The first burst sets it and clears the retry bit; later ones
    // only raise the retry bit, so T3186 covers the whole series and is not restarted by each
    // burst.
    if (s_mac_Flags.v_AccessQueuedOrRejected != 2) {
      mac05_70StartTimer(MAC_T3186, MAC_T3186_TICKS, 28);
      s_mac_Flags.v_AccessQueuedOrRejected = 2;
      s_mac_Flags.v_RetryBit = 0;
    } else if (valid) {
      s_mac_Flags.v_RetryBit = 1;
    }
  } else {
    mac05_71StopTimer(MAC_T3186);
    mac05_73StartT3170();
    if (valid) s_mac_Flags.v_RetryBit = 1;
    // Both kinds of access share this handler, so the active state selects the matching wait for a
    // late answer.
    next = mac00_02ActiveState() == s_mac_PrachForCtrlBlockSending ? s_mac_WaitingForPccchAssignForCtrlBlockSending
                                                                   : s_mac_WaitingForPccchAssignForUpEstab;
  }
  // The frame number and random reference let the RLC downlink recognise the network's answer to
  // this very burst. Each valid burst is added, the last one included, as any of them may be
  // answered.
  if (valid)
    mac02_07SendRalRefToFilterInd(2, 1, 0xFFFF, a->FN_Modulo42432, a->PRACH_RandomReference,
                                  static_cast<u8>(s_mac_Flags.v_RetryBit));
  return next;
}

t_RtkState mac41_04RalPeerUpAssignReq(t_RtkObject* pp_Obj) {
  // T3186 runs from the first burst to the last; outside that time the assignment is reported as
  // unexpected and the procedure goes on untouched.
  if (!mac05_72TimerRuns(MAC_T3186)) {
    mac07_01NoBlockingUnexpectedEvent(pp_Obj);
    return nullptr;
  }
  mac05_71StopTimer(MAC_T3186);
  t_mac_PacketUplinkAssignment a;
  const u8 res = mac05_77DecodeUpAssign(pp_Obj, &a);
  if (res == MAC_DEC_FREQ_UNUSABLE) {
    // Set before the abort, which picks the exit state from it: with action 2 the procedure leaves
    // to WaitingInfos, not to idle.
    v_mac_RrmAction = 2;
    return mac40_01AbortUpTbfEstab(MAC_CAUSE_FREQ);
  }
  if (res != MAC_DEC_OK) return mac40_01AbortUpTbfEstab(res);
  if (a.s_MobileAllocationAT.v_MaNumber == 0xFF) return mac40_01AbortUpTbfEstab(MAC_CAUSE_UNUSABLE);
  s_mac_UplinkTbf.v_UpPdchAssign = 0;
  return mac40_02UpAssignForUpTbfEstab(&a, 0);
}

t_RtkState mac41_01RalPeerAccessRejectReq(t_RtkObject* pp_Obj) {
  if (!mac05_72TimerRuns(MAC_T3186)) {
    mac07_01NoBlockingUnexpectedEvent(pp_Obj);
    return nullptr;
  }
  mac41_02ProcessAccessReject(pp_Obj);
  // Zero means rejected, not queued, in the shared next state. It makes later handlers stop T3170
  // and not T3162, and keeps action 6 for accesses that got no answer.
  s_mac_Flags.v_AccessQueuedOrRejected = 0;
  mac05_76SendStopPrach();
  mac05_71StopTimer(MAC_T3186);
  // The reject starts T3170 rather than ending the establishment, because the network may still
  // send an assignment before that timer expires.
  mac05_73StartT3170();
  return s_mac_AccessRejectedOrQueuedForUpEstab;
}

namespace {
// Queued: T3162 runs and the RLC downlink filters on the TQI.
t_RtkState Queued(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RalPeerQueuingNotificationReq>(pp_Obj);
  // If the message cannot be read the TQI stays 0xFFFF. The handset still counts as queued, and
  // T3162 limits the wait.
  t_mac_PacketQueuingNotification q{0xFFFF};
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  if (r != nullptr)
    mac08_04DecodePacketQueuingNotification(r->a_PacketQueuingNotification, sizeof r->a_PacketQueuingNotification, &q,
                                            &env);
  // Marks that T3162, not T3170, is the timer running in the shared state; the assignment, abort
  // and release handlers read it to stop the right one.
  s_mac_Flags.v_AccessQueuedOrRejected = 1;
  mac05_70StartTimer(MAC_T3162, MAC_T3162_TICKS, 28);
  mac02_07SendRalRefToFilterInd(2, 2, q.v_Tqi, 0xFFFF, 0xFFFF, 0xFF);
  return s_mac_AccessRejectedOrQueuedForUpEstab;
}

// An assignment after the bursts, a reject or queuing: T3170 or T3162 already stopped.
t_RtkState UseLateAssignment(t_RtkObject* pp_Obj) {
  // Same steps as for an assignment during the bursts, without the T3186 check. The caller has
  // already stopped its own timer, as only it knows which one ran.
  t_mac_PacketUplinkAssignment a;
  const u8 res = mac05_77DecodeUpAssign(pp_Obj, &a);
  if (res == MAC_DEC_FREQ_UNUSABLE) {
    v_mac_RrmAction = 2;
    return mac40_01AbortUpTbfEstab(MAC_CAUSE_FREQ);
  }
  if (res != MAC_DEC_OK) return mac40_01AbortUpTbfEstab(MAC_CAUSE_NOT_DECODABLE);
  s_mac_UplinkTbf.v_UpPdchAssign = 0;
  return mac40_02UpAssignForUpTbfEstab(&a, 0);
}
}  // namespace

t_RtkState mac41_05RalPeerQueuingNotificationReq(t_RtkObject* pp_Obj) {
  if (!mac05_72TimerRuns(MAC_T3186)) {
    mac07_01NoBlockingUnexpectedEvent(pp_Obj);
    return nullptr;
  }
  mac05_76SendStopPrach();
  // T3186 must be off before Queued starts T3162, so that only one access timer limits the
  // procedure.
  mac05_71StopTimer(MAC_T3186);
  return Queued(pp_Obj);
}

t_RtkState mac41_03T3186Expired(t_RtkObject*) {
  mac05_71StopTimer(MAC_T3186);
  mac05_76SendStopPrach();
  return mac40_01AbortUpTbfEstab(MAC_CAUSE_T3186);
}

// ---- WaitingForPccchAssignForUpEstab, AccessRejectedOrQueuedForUpEstab -------------------------
t_RtkState mac42_00RalPeerUpAssignReq(t_RtkObject* pp_Obj) {
  mac05_71StopTimer(MAC_T3170);
  return UseLateAssignment(pp_Obj);
}

// T3170 is neither stopped nor restarted, so the time left since the last burst still limits the
// wait after this reject.
t_RtkState mac42_02RalPeerAccessRejectReq(t_RtkObject* pp_Obj) {
  mac41_02ProcessAccessReject(pp_Obj);
  s_mac_Flags.v_AccessQueuedOrRejected = 0;
  return s_mac_AccessRejectedOrQueuedForUpEstab;
}

t_RtkState mac42_03RalPeerQueuingNotificationReq(t_RtkObject* pp_Obj) {
  mac05_71StopTimer(MAC_T3170);
  return Queued(pp_Obj);
}

t_RtkState mac42_01T3170Expired(t_RtkObject*) {
  // The timer has fired already; this clears its running bit.
  mac05_71StopTimer(MAC_T3170);
  // No answer at all to the bursts: RR is told so.
  if (v_mac_RrmAction == 0 && s_mac_Flags.v_AccessQueuedOrRejected == 2) v_mac_RrmAction = 6;
  return mac40_01AbortUpTbfEstab(MAC_CAUSE_T3170);
}

t_RtkState mac43_00RalPeerUpAssignReq(t_RtkObject* pp_Obj) {
  // Read first, because the shared state does not tell which timer runs: 1 means T3162 after
  // queuing, otherwise T3170 after a reject.
  const bool queued = s_mac_Flags.v_AccessQueuedOrRejected == 1;
  mac05_71StopTimer(queued ? MAC_T3162 : MAC_T3170);
  // An assignment after a reject cancels the reject's wait time, or T3172 would block later
  // requests in this cell. The filter call with 0, 6 withdraws the 1, 6 sent when T3172 started.
  if (!queued && mac05_74T3172RunsHere()) {
    mac05_11StopT3172(s_mac_CurrentCell.v_T3172Id);
    mac02_07SendRalRefToFilterInd(0, 6, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF);
  }
  return UseLateAssignment(pp_Obj);
}

t_RtkState mac43_01T3162Expired(t_RtkObject*) {
  mac05_71StopTimer(MAC_T3162);
  return mac40_01AbortUpTbfEstab(MAC_CAUSE_T3162);
}

// ---- TransferRequestedForUpEstabInOnePhase -----------------------------------------------------
namespace {
void TakeL1State() {
  const u8 target = s_mac_Flags.v_TestMode ? 3 : 2;
  // RR is told of the change only if layer 1 is not already in state 2. Test mode asks for state
  // 3.
  if (s_mac_Flags.v_L1State != 2) mac03_03SendRamL1ChangeStateInd(target);
}
}  // namespace

t_RtkState mac44_02MacphPackTransferCnf(t_RtkObject*) {
  TakeL1State();
  // If mac44_04RalPeerUpAssignReq sent a newer transfer request, this answer may belong to the
  // older one. It is then consumed and the state kept, so that only the answer to the latest
  // request completes the establishment.
  if (mac05_64ConsumePendingTransfer()) return nullptr;
  if (s_mac_Flags.v_TlliContentionResolved) {
    v_mac_RrmAction = 0;
    // RR is told of the new TBF only if it awaits the result, and the flag is cleared so that it
    // is told once.
    if (s_mac_Flags.v_NextMacProcResult) {
      mac05_10SendEmptyMsg(RAM_TBF_ESTABLISHED_IND, PROCESS_RR);
      s_mac_Flags.v_NextMacProcResult = 0;
    }
  }
  return mac44_01EndUpEstabOk();
}

t_RtkState mac44_03MacphPackTransferRej(t_RtkObject*) {
  // A refusal of a superseded request is ignored too; the newer allocation may still be accepted.
  if (mac05_64ConsumePendingTransfer()) return nullptr;
  return ReestabOrAbort(true);
}

// A new assignment replaces the first before layer 1 has answered. The state stays, a second
// transfer request goes out, and the RLC learns of a modification because it already has its
// confirmation. For the same reason a bad assignment ends in an abort indication, not in a
// rejection.
t_RtkState mac44_04RalPeerUpAssignReq(t_RtkObject* pp_Obj) {
  t_mac_PacketUplinkAssignment a;
  const u8 res = mac05_77DecodeUpAssign(pp_Obj, &a);
  if (res == MAC_DEC_OK && a.v_AllocType != MAC_ALLOC_SINGLE && UsableAllocation(&a, 0x01)) {
    // Counted before the new request goes out, so that the answer to the earlier request can be
    // told from the one that matters.
    ++v_mac_NbNewTransferRequested;
    mac04_06SendMacphPackTransferReq(3, 0);
    mac01_02SendRalUpTbfModifyCnfInd(RAL_UP_TBF_MODIFY_IND);
    return nullptr;
  }
  if (res == MAC_DEC_FREQ_UNUSABLE) v_mac_RrmAction = 2;
  return mac44_05AbortUpTbfEstab(res == MAC_DEC_OK ? MAC_CAUSE_UNUSABLE : res);
}

// ---- WaitingForPacchAssignForUpEstabInTwoPhases -------------------------------------------------
// Two answers come from layer 1, in either order: the transfer answer for the single-block
// allocation and the answer for the PACKET RESOURCE REQUEST itself; T3168 starts on the second
// positive one.
t_RtkState mac45_00MacphPackTransferCnf(t_RtkObject*) {
  // The resource request had already been refused, so both answers are now in and the end decided
  // in mac45_03MpPackTxPdchRej can take place.
  if (s_mac_Flags.v_MpPackTxPdchRejReceived) return ReestabOrAbort(false);
  TakeL1State();
  s_mac_Flags.v_MacphPackTransferCnfReceived = 1;
  // T3168 limits the wait for the network's answer, so it starts only when the allocation is
  // accepted and the block has gone out. The same test stands in mac45_02MpPackTxPdchCnf for the
  // other order.
  if (s_mac_Flags.v_MpPackTxPdchCnfReceived) mac05_55StartT3168();
  return nullptr;
}

t_RtkState mac45_01MacphPackTransferRej(t_RtkObject*) {
  if (s_mac_Flags.v_MpPackTxPdchRejReceived) return ReestabOrAbort(false);
  if (s_mac_Flags.v_MpPackTxPdchCnfReceived) {
    // The block went out on an allocation layer 1 refused: the establishment cannot go on.
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_TWO_PHASE_TRANSFER_REJ);
    return mac40_01AbortUpTbfEstab(MAC_CAUSE_L1);
  }
  // The answer for the block is still to come; the refusal is noted, and whichever answer follows
  // ends the establishment.
  s_mac_Flags.v_MacphPackTransferRejReceived = 1;
  return nullptr;
}

namespace {
// Reads the layer 1 header without any check, so callers must first have tested the message size
// with mac05_53Body.
u8 BlockId(const t_RtkObject* pp_Obj) {
  return static_cast<const t_l1s_Header*>(static_cast<const void*>(pp_Obj->u_ReceivedObj.p_Message))->v_message_id;
}
}  // namespace

t_RtkState mac45_02MpPackTxPdchCnf(t_RtkObject* pp_Obj) {
  // The body must be long enough for the rest of the layer 1 header beyond the common message
  // header, as BlockId reads from it.
  if (mac05_53Body(pp_Obj, sizeof(t_l1s_Header) - sizeof(t_MsgHeader)) == nullptr) return nullptr;
  const u8 id = BlockId(pp_Obj);
  // Block 1 is RR's own control block, which can be under way at the same time: RR gets its answer
  // and the establishment stays as it is. Block 0 is the resource request.
  if (id == 1) mac05_10SendEmptyMsg(RAM_SEND_CTRL_BLOCK_CNF, PROCESS_RR);
  if (id != 0) return nullptr;  // not the resource request
  if (s_mac_Flags.v_MacphPackTransferRejReceived) {
    // The block went out on an allocation layer 1 refused: the establishment cannot go on.
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_TWO_PHASE_BLOCK_CNF);
    return mac40_01AbortUpTbfEstab(MAC_CAUSE_L1);
  }
  s_mac_Flags.v_MpPackTxPdchCnfReceived = 1;
  if (s_mac_Flags.v_MacphPackTransferCnfReceived) mac05_55StartT3168();
  return nullptr;
}

t_RtkState mac45_03MpPackTxPdchRej(t_RtkObject* pp_Obj) {
  if (mac05_53Body(pp_Obj, sizeof(t_l1s_Header) - sizeof(t_MsgHeader)) == nullptr) return nullptr;
  const u8 id = BlockId(pp_Obj);
  if (id == 1) mac05_00SendReject(RAM_SEND_CTRL_BLOCK_REJ, MAC_CAUSE_L1);
  if (id != 0) return nullptr;  // not the resource request
  s_mac_Flags.v_MpPackTxPdchRejReceived = 1;
  // Ends only if the transfer answer is in as well; otherwise that answer, arriving later, finds
  // the flag and ends the establishment.
  if (s_mac_Flags.v_MacphPackTransferCnfReceived || s_mac_Flags.v_MacphPackTransferRejReceived)
    return ReestabOrAbort(false);
  return nullptr;
}

t_RtkState mac45_04RalPeerUpAssignReq(t_RtkObject* pp_Obj) {
  // Before both positive answers the resource request has not been sent on an accepted allocation,
  // so an assignment now cannot be the reply to it and is dropped.
  if (!s_mac_Flags.v_MacphPackTransferCnfReceived || !s_mac_Flags.v_MpPackTxPdchCnfReceived) {
    mac07_01NoBlockingUnexpectedEvent(pp_Obj);
    return nullptr;
  }
  mac05_71StopTimer(MAC_T3168);
  t_mac_PacketUplinkAssignment a;
  const u8 res = mac05_77DecodeUpAssign(pp_Obj, &a);
  if (res == MAC_DEC_FREQ_UNUSABLE) v_mac_RrmAction = 2;
  if (res != MAC_DEC_OK) return mac40_01AbortUpTbfEstab(res);
  s_mac_UplinkTbf.v_UpPdchAssign = 0;
  // The second phase must bring a real TBF: another single block, or an allocation the multislot
  // class or the frequencies rule out, ends the establishment. The RLC has no confirmation yet, so
  // a rejection is still right.
  if (a.v_AllocType == MAC_ALLOC_SINGLE || !UsableAllocation(&a, 0x01))
    return mac40_01AbortUpTbfEstab(MAC_CAUSE_UNUSABLE);
  // RR is told here, before layer 1 answers, whereas one-phase access tells it on the transfer
  // confirmation. Clearing the action keeps an old value from steering a later end.
  if (s_mac_Flags.v_NextMacProcResult) {
    mac05_10SendEmptyMsg(RAM_TBF_ESTABLISHED_IND, PROCESS_RR);
    v_mac_RrmAction = 0;
    s_mac_Flags.v_NextMacProcResult = 0;
  }
  mac04_06SendMacphPackTransferReq(3, 0);
  mac01_00SendRalUpTbfEstablishCnf(1);  // the TLLI went out in the resource request
  return s_mac_TransferRequestedForUpEstabInTwoPhases;
}

// Unlike a reject during the bursts, this one ends the establishment at once, without T3170. The
// reject is processed first because it sets the action that the abort uses to choose the exit
// state.
t_RtkState mac45_06RalPeerAccessRejectReq(t_RtkObject* pp_Obj) {
  mac05_71StopTimer(MAC_T3168);
  mac41_02ProcessAccessReject(pp_Obj);
  return mac40_01AbortUpTbfEstab(MAC_CAUSE_ACCESS_REJECTED);
}

t_RtkState mac45_05T3168Expired(t_RtkObject*) {
  mac05_71StopTimer(MAC_T3168);
  return mac40_01AbortUpTbfEstab(MAC_CAUSE_T3168);
}

// ---- TransferRequestedForUpEstabInTwoPhases -----------------------------------------------------
t_RtkState mac46_00MacphPackTransferCnf(t_RtkObject*) {
  // The layer 1 state was already settled on the first transfer confirmation, in
  // mac45_00MacphPackTransferCnf, so only superseded answers need sorting out here.
  if (mac05_64ConsumePendingTransfer()) return nullptr;
  return mac44_01EndUpEstabOk();
}

t_RtkState mac46_01MacphPackTransferRej(t_RtkObject*) {
  if (mac05_64ConsumePendingTransfer()) return nullptr;
  // True because mac45_04RalPeerUpAssignReq has already confirmed the TBF to the RLC uplink, which
  // must now get an abort indication.
  return ReestabOrAbort(true);
}
