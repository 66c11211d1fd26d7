// The uplink TBF while it runs (3GPP TS 04.60 8.1.1): the network's new assignments and
// fixed-allocation updates in PACKET UPLINK ACK/NACK, PDCH and TBF release, access reject under
// fixed allocation, the handset's own requests for more resources (a PACKET RESOURCE REQUEST on
// the PACCH, T3168), and the end of the TBF: normal after the countdown or the network's release,
// abnormal (the RLC uplink told by RAL_UP_TBF_ABORT_IND) when it cannot go on.
#include <cstring>

#include "din3def.h"
#include "mac_dwproc.h"
#include "mac_up.h"

namespace {

// Several handlers here serve more than one state, so they ask for the active state at run time
// instead of having one copy per state.
bool InState(t_RtkState vp_State) { return mac00_02ActiveState() == vp_State; }
bool WithDownlink() {
  return InState(s_mac_UpAndDwTbfEstablished) || InState(s_mac_WaitingForPacchAssignForUpModifDuringDw);
}

// The set the RLC downlink filters the uplink TFI on: under fixed allocation the downlink
// control timeslot.
u8 UpFilterSet() {
  const t_mac_UplinkTbf& up = s_mac_UplinkTbf;
  // Outside fixed allocation the filter uses the uplink set as stored, so a caller that changes
  // the set must store it before sending the filter.
  if (s_mac_UpAndDwTbf.v_MacMode != MAC_MODE_FIXED) return up.v_TimeslotAllocUp;
  // The table is indexed by timeslot number 0 to 7. A control timeslot of 0xFF, the value for none
  // given, must not reach it and yields the empty set 0.
  return up.v_DwCtrlTimeslot < 8 ? ar_mac_TimeslotAlloc[up.v_DwCtrlTimeslot] : static_cast<u8>(0);
}

// Called once layer 1 has confirmed a change, so the RLC downlink keeps the old filter until then.
// The two flags record that the TFI or the set really changed. Clearing them here stops a later
// confirmation from sending the same filter again.
void FilterUpdateAfterChange() {
  t_mac_UplinkTbf& up = s_mac_UplinkTbf;
  if (!up.v_UpTfiChangeFlag && !up.v_UpTimeslotAllocChangeFlag) return;
  mac05_79SendUpTfiFilter();
  up.v_UpTfiChangeFlag = 0;
  up.v_UpTimeslotAllocChangeFlag = 0;
}

// A new transfer request replaces the allocation: a repeat request still out may be refused.
void RepeatAllocBookkeeping() {
  // With a repeat request out (sent 1), the flags become sent 0 and reject expected 1, and
  // mac05_82RepeatAllocRejAbsorbed then swallows the late refusal. With none out, any old
  // expectation is cleared, so that a real refusal is not mistaken for a stale one.
  if (s_mac_Flags.v_RepeatAllocReqSent) {
    s_mac_Flags.v_RepeatAllocReqSent = 0;
    s_mac_Flags.v_RepeatAllocRejExpected = 1;
  } else {
    s_mac_Flags.v_RepeatAllocRejExpected = 0;
  }
}

// Checks a decoded assignment, stores it and asks layer 1 for the transfer. The new state is
// returned, and MAC waits there for mac49_00 or mac49_01. A single-block allocation cannot carry
// on a running TBF and ends it.
t_RtkState UpAssignmentDuringUp(const t_mac_PacketUplinkAssignment* pp_A) {
  if (pp_A->v_AllocType == MAC_ALLOC_SINGLE) return mac47_02AbnormalUpRel();
  // 0xFF tells the compliance test that there is no downlink control timeslot; the fixed form
  // alone supplies one.
  u8 dwctrl = 0xFF, tx;
  if (pp_A->v_AllocType == MAC_ALLOC_FIXED) {
    dwctrl = pp_A->u_UpAlloc.s_FixedAlloc.v_DwCtrlTimeslot;
    tx = pp_A->u_UpAlloc.s_FixedAlloc.v_TimeslotAllocation;
  } else {
    tx = pp_A->u_UpAlloc.s_DynAlloc.v_TimeslotAllocation;
  }
  // The order matters: the assignment is saved only when the compliance test returned 0, so a
  // refused one does not overwrite the stored TBF data. An unusable frequency shows up at the save
  // and ends the TBF as well.
  if (mac05_08TestIfAllocIsCompliant(0x11, tx, 0, nullptr, 0xFF, pp_A->v_AllocType, dwctrl, pp_A->a_Gamma) != 0 ||
      mac05_09SaveUplinkTbfInfo(pp_A) == MAC_CAUSE_FREQ)
    return mac47_02AbnormalUpRel();
  RepeatAllocBookkeeping();
  mac04_06SendMacphPackTransferReq(3, 0);
  // Counts the transfer requests still unanswered. A second assignment that arrives while the
  // first transfer is pending raises the count from 1 to 2, and mac49_00 then waits for two
  // answers. From another state the count restarts at 1, whatever was left in it.
  if (InState(s_mac_TransferRequestedForUpModif))
    ++v_mac_NbNewTransferRequested;
  else
    v_mac_NbNewTransferRequested = 1;
  return s_mac_TransferRequestedForUpModif;
}

// A PACKET UPLINK ASSIGNMENT during the TBF (frame and poll time stored), with the signal type
// for the RLC uplink: 1 when the handset asked for the change.
t_RtkState PeerUpAssign(t_RtkObject* pp_Obj, u8 vp_SignalType) {
  t_mac_PacketUplinkAssignment a;
  const u8 res = mac05_77DecodeUpAssign(pp_Obj, &a);
  // The network has answered, so T3168 stops before the decoding result is looked at; otherwise it
  // could expire after the TBF has been released.
  if (vp_SignalType == 1) mac05_71StopTimer(MAC_T3168);
  if (res != MAC_DEC_OK) {
    // Must be set before the release, which is left through the return just below.
    if (res == MAC_DEC_FREQ_UNUSABLE) v_mac_RrmAction = 2;
    return mac47_02AbnormalUpRel();
  }
  s_mac_UplinkTbf.v_UpPdchAssign = 0;
  // Kept until layer 1 answers: mac49_00 reads it to choose between a confirmation (1) and an
  // indication to the RLC uplink.
  s_mac_Flags.v_SignalTypeForRlcUp = vp_SignalType;
  return UpAssignmentDuringUp(&a);
}

// Power and timing advance of an ack/nack: the layer-1 update bits (1 power, 2 timing advance).
u8 PowerAndTimingAdvance(const t_mac_RalUpUplinkAckNackReq* pp_R, bool vp_ReplaceWholeTa) {
  // Merges the received values into the shared TBF data and returns what layer 1 has to be told.
  // 0xFF in alpha or in a gamma means not given, and the stored value stays. A changed alpha
  // together with a timing advance gives 1 | 2 = 3 when the whole timing advance is not to be
  // replaced.
  t_mac_UpAndDwTbf& both = s_mac_UpAndDwTbf;
  u8 update = 0;
  if (pp_R->v_Alpha != 0xFF && pp_R->v_Alpha != both.s_GlobalPowCtrlParam.v_Alpha) {
    both.s_GlobalPowCtrlParam.v_Alpha = pp_R->v_Alpha;
    update |= 1;
  }
  // Both directions count as used. A new gamma for a timeslot that neither TBF uses is stored for
  // later but does not raise the power bit.
  const u8 used = static_cast<u8>(s_mac_UplinkTbf.v_TimeslotAllocUp | s_mac_DownlinkTbf.v_TimeslotAllocDw);
  for (u8 tn = 0; tn < 8; ++tn) {
    if (pp_R->a_Gamma[tn] == 0xFF || pp_R->a_Gamma[tn] == both.a_Gamma[tn]) continue;
    both.a_Gamma[tn] = pp_R->a_Gamma[tn];
    if (used & ar_mac_TimeslotAlloc[tn]) update |= 1;
  }
  const t_mac_TA& ta = pp_R->s_TA;
  // Neither a value nor an index was received, so the stored timing advance stays and the power
  // bit alone is returned.
  if (ta.v_TimingAdvValue == 0xFF && ta.v_UplinkTAIndex == 0xFF) return update;
  if (vp_ReplaceWholeTa) {
    // In this mode an unchanged timing advance raises no bit, so repeated ack/nacks do not each
    // trigger a layer-1 update. The comparison covers the first five bytes.
    if (std::memcmp(&both.s_TimingAdvance, &ta, 5) != 0) {
      both.s_TimingAdvance = ta;
      update |= 2;
    }
    return update;
  }
  // Here just the three uplink members are taken over and the rest of the stored timing advance is
  // kept. Bit 2 is returned without a comparison, even when the values are the same as before.
  both.s_TimingAdvance.v_TimingAdvValue = ta.v_TimingAdvValue;
  both.s_TimingAdvance.v_UplinkTAIndex = ta.v_UplinkTAIndex;
  both.s_TimingAdvance.v_UplinkTATimeslotNumber = ta.v_UplinkTATimeslotNumber;
  return static_cast<u8>(update | 2);
}

}  // namespace

// Sends the RLC downlink the current uplink TFI and set from the shared data, so both must be up
// to date before the call. Without a message body nothing is sent.
void mac05_79SendUpTfiFilter() {
  auto* f = static_cast<t_mac_RalRefToFilterInd*>(mac05_51NewBody(sizeof(t_mac_RalRefToFilterInd)));
  if (f == nullptr) return;
  f->v_Paging = 2;
  f->v_FilterType = 4;
  f->v_UpTfi = s_mac_UplinkTbf.v_UpTfi;
  f->v_TimeslotAllocUp = UpFilterSet();
  mac05_52Send(PROCESS_RLD, RAL_REF_TO_FILTER_IND, f);
}

// Downlink counterpart of mac05_79SendUpTfiFilter: filter type 3 with the downlink TFI and its
// set, again read from the shared data at the moment of the call.
void mac05_80SendDwTfiFilter() {
  auto* f = static_cast<t_mac_RalRefToFilterInd*>(mac05_51NewBody(sizeof(t_mac_RalRefToFilterInd)));
  if (f == nullptr) return;
  f->v_Paging = 2;
  f->v_FilterType = 3;
  f->v_DwTfi = s_mac_DownlinkTbf.v_DwTfi;
  f->v_TimeslotAllocDw = s_mac_DownlinkTbf.v_TimeslotAllocDw;
  mac05_52Send(PROCESS_RLD, RAL_REF_TO_FILTER_IND, f);
}

// Common abnormal end of the uplink TBF. The caller must return the result, since it is the next
// state. T3168 is not stopped here: a caller that may have it running has to stop it first. The
// reset comes last, after the filter, the RLC uplink and RR have been told.
t_RtkState mac47_02AbnormalUpRel() {
  mac02_07SendRalRefToFilterInd(2, 0, 0, 0xFFFF, 0xFFFF, 0xFF);
  s_mac_Flags.v_AbortUpTbf = 1;
  mac01_06SendRalUpTbfAbortInd(0);
  mac03_02SendRamStopMacProcedureInd();
  return mac05_75ResetAndLeave();
}

// ---- UpTbfEstablished and the modification states -------------------------------------------------
namespace {

// The ack/nack cannot be followed: T3168 stopped, the uplink TBF ends (with a downlink TBF
// beside it, or in test mode, both end).
t_RtkState AckNackAbnormalRel() {
  mac05_71StopTimer(MAC_T3168);
  if (WithDownlink() || InState(s_mac_TestMode)) return mac50_20AbnormalUpAndDwRel();
  return mac47_02AbnormalUpRel();
}

// The fixed allocation of an ack/nack given to layer 1. Beside a downlink TBF the downlink is
// kept (action 2); in test mode the change is counted and MAC stays in test mode, whose
// confirmation handler reconfigures the loop.
t_RtkState AckNackAllocationToLayerOne() {
  // A null state means no change of state. As MAC does not leave test mode, an earlier transfer
  // may still be unanswered, so the count is raised and not restarted at 1.
  if (InState(s_mac_TestMode)) {
    mac04_06SendMacphPackTransferReq(s_mac_DownlinkTbf.v_DwTfi != 0xFF ? 2 : 3, 0);
    ++v_mac_NbNewTransferRequested;
    return nullptr;
  }
  const bool dw = WithDownlink();
  mac04_06SendMacphPackTransferReq(dw ? 2 : 3, 0);
  v_mac_NbNewTransferRequested = 1;
  return dw ? s_mac_TransferRequestedForUpModifDuringDw : s_mac_TransferRequestedForUpModif;
}

}  // namespace

// Handles an ack/nack passed on by the RLC uplink. The info value selects the path: 0 has no
// allocation, 1 a new bitmap on the current timeslots, 2 a bitmap with a timeslot set, 3 a repeat
// of the allocation. Power and timing advance are stored first in all four cases.
t_RtkState mac47_05RalUpUplinkAckNackReq(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RalUpUplinkAckNackReq>(pp_Obj);
  if (r == nullptr) return nullptr;
  const u8 info = r->v_UplinkAckNackInfo;
  if (info > 3) {
    // The RLC uplink passed on what it could not have read: the TBF cannot go on.
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_ACKNACK_INFO);
    return AckNackAbnormalRel();
  }
  // Fixed-allocation parameters on a dynamic TBF.
  if (info != 0 && s_mac_UpAndDwTbf.v_MacMode != MAC_MODE_FIXED) return AckNackAbnormalRel();
  const bool dw = WithDownlink();
  const u8 update = PowerAndTimingAdvance(r, false);
  // Sent on its own for info 0 alone; the other values lead to a different layer-1 request further
  // down.
  if (info == 0 && update != 0) mac04_09SendMacphPackUpdateTaTxReq(update);
  // Tells RR that the TBF is established. Clearing v_NextMacProcResult makes this happen once, and
  // later ack/nacks of the same TBF skip the block.
  if (!dw && s_mac_Flags.v_NextMacProcResult && r->v_UpAckNackPurpose == 0 && !s_mac_Flags.v_TlliContentionResolved) {
    mac05_10SendEmptyMsg(RAM_TBF_ESTABLISHED_IND, PROCESS_RR);
    s_mac_Flags.v_NextMacProcResult = 0;
    v_mac_RrmAction = 0;
  }
  switch (info) {
    case 3: {
      mac05_71StopTimer(MAC_T3168);
      s_mac_UpAndDwTbf.v_StartingTime = r->v_StartingTime;
      mac04_04SendMacphPackRepeatAllocReq(r);
      // The old sent flag must be copied before it is set again. First repeat: sent 0, so no
      // reject is expected and sent becomes 1. Second repeat before an answer: sent is 1, so one
      // reject is expected and will be absorbed as belonging to the replaced request.
      s_mac_Flags.v_RepeatAllocRejExpected = s_mac_Flags.v_RepeatAllocReqSent;
      s_mac_Flags.v_RepeatAllocReqSent = 1;
      // The repeat answers the handset's own request, so the waiting states fall back to the
      // matching established state. In other states null leaves the state as it is.
      if (InState(s_mac_WaitingForPacchAssignForUpModif)) return s_mac_UpTbfEstablished;
      if (InState(s_mac_WaitingForPacchAssignForUpModifDuringDw)) return s_mac_UpAndDwTbfEstablished;
      return nullptr;
    }
    case 2:
    case 1: {
      t_mac_UplinkTbf& up = s_mac_UplinkTbf;
      const t_mac_UplinkFixedAllocForL1& f = r->s_UplinkFixedAllocForL1;
      if (info == 2) {
        // Tested before the new set and bitmap are stored, so a refused allocation leaves the old
        // ones in place. The control timeslot is the stored one, as the ack/nack brings none.
        const u16 failed = mac05_08TestIfAllocIsCompliant(0x01, r->v_TimeslotAllocUp, 0, nullptr, 0xFF, MAC_MODE_FIXED,
                                                          up.v_DwCtrlTimeslot, r->a_Gamma);
        if (failed != 0) return AckNackAbnormalRel();
        mac05_71StopTimer(MAC_T3168);
        // The change flag is raised for a real difference only. It makes FilterUpdateAfterChange
        // send the new filter after layer 1 has confirmed; an equal set costs no message.
        if (r->v_TimeslotAllocUp != up.v_TimeslotAllocUp) {
          up.v_TimeslotAllocUp = r->v_TimeslotAllocUp;
          up.v_UpTimeslotAllocChangeFlag = 1;
        }
      }
      // Shared by info 1 and 2. The RLC copy of the allocation, the frame number and the starting
      // time are all stored before the transfer request goes out at the end.
      up.s_UplinkFixedAllocForRlc.v_BBP = f.v_BBP;
      up.s_UplinkFixedAllocForRlc.v_BitmapLength = f.v_BitmapLength;
      std::memcpy(up.s_UplinkFixedAllocForRlc.a_AllocBitmap, f.a_AllocBitmap, 16);
      s_mac_UpAndDwTbf.v_ReceivedCtrlBlockFn = r->v_FrameNumber;
      s_mac_UpAndDwTbf.v_StartingTime = r->v_StartingTime;
      // A 1 is kept because the handset's own request is still to be confirmed; any other leftover
      // value becomes 0, a change made by the network.
      if (s_mac_Flags.v_SignalTypeForRlcUp != 1) s_mac_Flags.v_SignalTypeForRlcUp = 0;
      RepeatAllocBookkeeping();
      return AckNackAllocationToLayerOne();
    }
    default:
      // Repeats belong to fixed allocation, so in another mode a leftover flag is dropped and the
      // block below is skipped.
      if (s_mac_UpAndDwTbf.v_MacMode != MAC_MODE_FIXED) s_mac_Flags.v_RepeatAllocReqSent = 0;
      if (s_mac_Flags.v_RepeatAllocReqSent) {
        // An ack/nack without allocation arrived while a repeat was still out. Layer 1 gets a copy
        // with frame number 0xFFFF, which leaves the received message untouched, and a refusal of
        // the earlier repeat is now expected and not taken as an error.
        t_mac_RalUpUplinkAckNackReq again = *r;
        again.v_FrameNumber = 0xFFFF;
        mac04_04SendMacphPackRepeatAllocReq(&again);
        s_mac_Flags.v_RepeatAllocReqSent = 0;
        s_mac_Flags.v_RepeatAllocRejExpected = 1;
      }
      return nullptr;
  }
}

// The handset wants more resources during its TBF: a PACKET RESOURCE REQUEST is built from the
// RLC's figures and sent on the PACCH. The two flags set first survive until the network's answer
// has been carried out, so that the RLC uplink then gets a confirmation and not an indication.
t_RtkState mac47_07RalUpTbfModifyReq(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RalUpTbfModifyReq>(pp_Obj);
  if (r == nullptr) return nullptr;
  s_mac_Flags.v_SignalTypeForRlcUp = 1;
  s_mac_Flags.v_MSRequestedModification = 1;
  t_mac_ChannelReqDesc& d = s_mac_UplinkTbf.s_ChannelReqDesc;
  // The encoder below is not handed these values, so they have to be in the shared data before it
  // is called.
  v_mac_Tlli = r->v_Tlli;
  d.v_PeakThroughput = r->v_PeakThroughput;
  d.v_RadioPrio = r->v_RadioPrio;
  d.v_LlPduType = r->v_LlPduType;
  d.v_NbOctetCount = r->v_NbOctetCount;
  u8 block[MAC_CTRL_BLOCK];
  // The encoder returns a position in bits, which is split into byte and bit: 83 gives byte 10 and
  // bit 3.
  const u32 at = mac05_78EncodeResourceRequest(MAC_PRR_IN_TBF, 0, block);
  mac04_00SendNormalBurstCtrlBlock(r->v_RepeatIndicator, static_cast<u8>(at / 8), static_cast<u8>(at % 8), 1, 1,
                                   L1_PQ_CTRL_MSG, 0xFFFF, 0xFFFF, 0, block);
  // Asked again while the first request waits beside the downlink TBF: MAC keeps waiting.
  if (InState(s_mac_WaitingForPacchAssignForUpModifDuringDw)) return nullptr;
  return s_mac_WaitingForPacchAssignForUpModif;
}

// During a TBF a re-establishment alone is accepted (flag exactly 1). The RLC uplink asked for it
// itself, so it gets no abort indication; RR is told that a procedure starts, the uplink filter is
// replaced and MAC waits for RR.
t_RtkState mac47_09RalUpTbfEstablishReq(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RalUpTbfEstablishReq>(pp_Obj);
  if (r == nullptr) return nullptr;
  if (r->v_ReestabReq != 1) {
    // A new TBF while one runs: the request is refused and the TBF the RLC lost track of ends.
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_NOT_REESTAB);
    mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_NOT_READY);
    return mac47_02AbnormalUpRel();
  }
  mac03_00SendRamStartMacProcedureInd(2);
  mac02_07SendRalRefToFilterInd(2, 0, 0, 0xFFFF, 0xFFFF, 0xFF);
  return s_mac_WaitingForRrmSynchroForUpEstab;
}

// Same end as mac47_02AbnormalUpRel but without the abort indication: the RLC uplink reported the
// failure and already knows.
t_RtkState mac47_08RalUpPacketAccessFailureReq(t_RtkObject*) {
  mac02_07SendRalRefToFilterInd(2, 0, 0, 0xFFFF, 0xFFFF, 0xFF);
  mac03_02SendRamStopMacProcedureInd();
  return mac05_75ResetAndLeave();
}

// The allocation ran out before the network answered. T3168 is stopped here because the common
// release does not do it.
t_RtkState mac48_07RalUpAllocExhaustedReq(t_RtkObject*) {
  mac05_71StopTimer(MAC_T3168);
  return mac47_02AbnormalUpRel();
}

t_RtkState mac47_00RalPeerUpAssignReq(t_RtkObject* pp_Obj) { return PeerUpAssign(pp_Obj, 0); }

t_RtkState mac47_03RalPeerAccessRejectReq(t_RtkObject*) {
  if (s_mac_UpAndDwTbf.v_MacMode != MAC_MODE_FIXED) return nullptr;  // dynamic allocation: not for this TBF
  // The RLC uplink is told first and answers with a release response, which mac22_00 handles. With
  // v_DwOngoing at 0 that handler goes on towards idle and does not look for a downlink TBF.
  mac05_10SendEmptyMsg(RAL_UP_TBF_RELEASE_IND, PROCESS_RLU);
  s_mac_Flags.v_DwOngoing = 0;
  return s_mac_NormalReleasingUpTbf;
}

t_RtkState mac47_10RalPeerTbfReleaseReq(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RalPeerTbfReleaseReq>(pp_Obj);
  if (r == nullptr) return nullptr;
  t_mac_PacketTbfRelease m;
  // Filled with 0xFF beforehand, so a field the decoder leaves alone does not look like a release
  // flag of 1 or a cause of 0.
  std::memset(&m, 0xFF, sizeof m);
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  // A message that cannot be decoded, or that does not release the uplink, changes nothing: the
  // TBF goes on and T3168 keeps running.
  if (mac08_10DecodePacketTbfRelease(r->a_PacketTbfRelease, sizeof r->a_PacketTbfRelease, &m, &env) != MAC_DEC_OK ||
      m.v_UplinkRelease != 1)
    return nullptr;
  if (InState(s_mac_WaitingForPacchAssignForUpModif)) mac05_71StopTimer(MAC_T3168);
  // Cause 0 is the normal release, which waits for the RLC uplink's response; any other cause ends
  // the TBF at once.
  if (m.v_RelCause != 0) return mac47_02AbnormalUpRel();
  s_mac_Flags.v_DwOngoing = 0;
  mac05_10SendEmptyMsg(RAL_UP_TBF_RELEASE_IND, PROCESS_RLU);
  return s_mac_NormalReleasingUpTbf;
}

// RR ends the procedure itself, so it gets a confirmation in place of the stop indication used by
// the other releases. T3168 runs in the two waiting states and is stopped there, so that it cannot
// expire after the TBF data is reset.
t_RtkState mac47_11RamAbortMacProcedureReq(t_RtkObject*) {
  if (InState(s_mac_WaitingForPacchAssignForUpModif) || InState(s_mac_WaitingForPacchAssignForUpModifDuringDw))
    mac05_71StopTimer(MAC_T3168);
  mac02_07SendRalRefToFilterInd(2, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF);
  s_mac_Flags.v_AbortUpTbf = 1;
  mac01_06SendRalUpTbfAbortInd(0);
  mac05_10SendEmptyMsg(RAM_ABORT_MAC_PROCEDURE_CNF, PROCESS_RR);
  mac05_25ResetTbfInfo(3);
  return s_mac_WaitingInfos;  // left at once, as after a release (mac05_75ResetAndLeave)
}

// PACKET PDCH RELEASE (also in the two-phase establishment states): the uplink set shrinks to
// the timeslots still available; none left ends the TBF or its establishment.
t_RtkState mac47_14RalPeerPdchReleaseReq(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RalPeerPdchReleaseReq>(pp_Obj);
  if (r == nullptr) return nullptr;
  s_mac_UpAndDwTbf.v_ReceivedCtrlBlockTn = r->v_TimeslotNumber;
  t_mac_PacketPdchRelease m{0xFF};
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  if (mac08_02DecodePacketPdchRelease(r->a_PacketPdchRelease, sizeof r->a_PacketPdchRelease, &m, &env) != MAC_DEC_OK)
    return nullptr;
  t_mac_UplinkTbf& up = s_mac_UplinkTbf;
  // Nothing to do when the set loses no timeslot. With a set of 0x0C, available 0x0F leaves 0x0C
  // and the message is ignored; available 0xF7 leaves 0x04 and the set shrinks.
  if ((up.v_TimeslotAllocUp & m.v_TimeslotAvailable) == up.v_TimeslotAllocUp) return nullptr;
  up.v_TimeslotAllocUp = static_cast<u8>(up.v_TimeslotAllocUp & m.v_TimeslotAvailable);
  if (up.v_TimeslotAllocUp == 0) {
    // What the RLC uplink is told depends on how far it got: during establishment its request is
    // still open and is rejected, while a running TBF is aborted. T3168 is stopped in the states
    // that wait for an assignment.
    if (InState(s_mac_WaitingForPacchAssignForUpEstabInTwoPhases)) {
      mac05_71StopTimer(MAC_T3168);
      mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_PDCH_RELEASED);
    } else if (InState(s_mac_TransferRequestedForUpEstabInTwoPhases)) {
      mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_PDCH_RELEASED);
    } else {
      if (InState(s_mac_WaitingForPacchAssignForUpModif)) mac05_71StopTimer(MAC_T3168);
      s_mac_Flags.v_AbortUpTbf = 1;
      mac01_06SendRalUpTbfAbortInd(0);
    }
    mac02_07SendRalRefToFilterInd(2, 0, 0, 0xFFFF, 0xFFFF, 0xFF);
    mac03_02SendRamStopMacProcedureInd();
    return mac05_75ResetAndLeave();
  }
  // Some timeslots remain, so the TBF continues in the same state. Layer 1, the RLC downlink's
  // filter and the RLC uplink are all brought to the reduced set, which had to be stored before
  // this point.
  mac04_10SendMacphPackPdchReleaseReq(up.v_TimeslotAllocUp);
  mac05_79SendUpTfiFilter();
  mac01_05SendRalUpPdchReleaseInd();
  return nullptr;
}

// Layer 1 accepted a repeat. The handset's own request is confirmed once and its flag cleared; a
// repeat the network ordered by itself is only indicated.
void mac05_81RepeatAllocDone() {
  s_mac_Flags.v_RepeatAllocReqSent = 0;
  if (s_mac_Flags.v_MSRequestedModification) {
    s_mac_Flags.v_MSRequestedModification = 0;
    mac01_02SendRalUpTbfModifyCnfInd(RAL_UP_TBF_MODIFY_CNF);
  } else {
    mac01_02SendRalUpTbfModifyCnfInd(RAL_UP_TBF_MODIFY_IND);
  }
}

// Returns true when the refusal belongs to a replaced request and the TBF can go on. After two
// repeats in a row both flags are 1: the first refusal clears the expected flag and returns true,
// a second one is reported with the caller's error code and returns false.
bool mac05_82RepeatAllocRejAbsorbed(u32 vp_Report) {
  if (s_mac_Flags.v_RepeatAllocRejExpected) {
    s_mac_Flags.v_RepeatAllocRejExpected = 0;  // the refused request had been replaced
    return true;
  }
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_Report);
  s_mac_Flags.v_RepeatAllocReqSent = 0;
  s_mac_Flags.v_RepeatAllocRejExpected = 0;
  return false;
}

t_RtkState mac47_21MacphPackRepeatAllocCnf(t_RtkObject*) {
  mac05_81RepeatAllocDone();
  // The flags may still be set from an earlier allocation change; the filter is sent only if they
  // are.
  FilterUpdateAfterChange();
  return nullptr;
}

t_RtkState mac47_22MacphPackRepeatAllocRej(t_RtkObject*) {
  if (mac05_82RepeatAllocRejAbsorbed(MAC_ERR_REPEAT_ALLOC_REJ)) return nullptr;
  return mac47_02AbnormalUpRel();
}

// The network did not answer the resource request in time. The RLC uplink is refused the change,
// but the TBF itself continues with the allocation it had.
t_RtkState mac48_02T3168Expired(t_RtkObject*) {
  mac05_00SendReject(RAL_UP_TBF_MODIFY_REJ, MAC_CAUSE_T3168);
  return s_mac_UpTbfEstablished;
}

t_RtkState mac48_03RalPeerUpAssignReq(t_RtkObject* pp_Obj) { return PeerUpAssign(pp_Obj, 1); }

// The reject is processed first, while the TBF data is still there; then the uplink TBF ends
// although it was running, with the RLC uplink told by an abort.
t_RtkState mac48_05RalPeerAccessRejectReq(t_RtkObject* pp_Obj) {
  mac05_71StopTimer(MAC_T3168);
  mac41_02ProcessAccessReject(pp_Obj);
  s_mac_Flags.v_AbortUpTbf = 1;
  mac01_06SendRalUpTbfAbortInd(0);
  mac02_07SendRalRefToFilterInd(2, 0, 0, 0xFFFF, 0xFFFF, 0xFF);
  mac03_02SendRamStopMacProcedureInd();
  return mac05_75ResetAndLeave();
}

// ---- TransferRequestedForUpModif: every transfer request is answered before the change is told ----
t_RtkState mac49_00MacphPackTransferCnf(t_RtkObject*) {
  // The test for zero keeps the count from going below 0. With two transfers out, the first
  // confirmation takes it from 2 to 1 and MAC stays; the second reaches 0 and the change is told.
  if (v_mac_NbNewTransferRequested > 0) --v_mac_NbNewTransferRequested;
  if (v_mac_NbNewTransferRequested > 0) return nullptr;
  s_mac_Flags.v_RepeatAllocReqSent = 0;
  // Either mark means that the handset asked for the change, so the RLC uplink gets its
  // confirmation; without both it is an unrequested change.
  if (s_mac_Flags.v_MSRequestedModification || s_mac_Flags.v_SignalTypeForRlcUp == 1) {
    mac01_02SendRalUpTbfModifyCnfInd(RAL_UP_TBF_MODIFY_CNF);
    s_mac_Flags.v_MSRequestedModification = 0;
  } else {
    mac01_02SendRalUpTbfModifyCnfInd(RAL_UP_TBF_MODIFY_IND);
  }
  FilterUpdateAfterChange();
  return s_mac_UpTbfEstablished;
}

// Only the last answer decides. A refusal that leaves the count at 1 belongs to a transfer already
// replaced by a newer one and is passed over; the one that brings it to 0 ends the TBF.
t_RtkState mac49_01MacphPackTransferRej(t_RtkObject*) {
  if (v_mac_NbNewTransferRequested > 0) --v_mac_NbNewTransferRequested;
  if (v_mac_NbNewTransferRequested > 0) return nullptr;
  return mac47_02AbnormalUpRel();
}

// ---- NormalReleasingUpTbf ----------------------------------------------------------------------
t_RtkState mac22_00RalUpTbfReleaseRsp(t_RtkObject*) {
  // With a downlink TBF still running, the filter goes back to the downlink TFI and layer 1 is
  // asked to carry on without the uplink. Otherwise nothing is left: the filter is cleared, RR is
  // told and the data of both directions is reset.
  if (s_mac_Flags.v_DwOngoing) {
    mac05_80SendDwTfiFilter();
    mac04_06SendMacphPackTransferReq(2, 1);
    return s_mac_TransferRequestedForUpModifDuringDw;
  }
  mac02_07SendRalRefToFilterInd(2, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF);
  mac03_02SendRamStopMacProcedureInd();
  mac05_25ResetTbfInfo(3);
  return s_mac_WaitingForReturnToIdle;
}

// While the uplink is being released, power and timing advance are the only parts of an ack/nack
// that still count; an allocation in it is not looked at.
t_RtkState mac22_01RalUpUplinkAckNackReq(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RalUpUplinkAckNackReq>(pp_Obj);
  if (r == nullptr) return nullptr;
  const u8 update = PowerAndTimingAdvance(r, true);
  if (update != 0) mac04_09SendMacphPackUpdateTaTxReq(update);
  return nullptr;
}

t_RtkState mac22_02RalPeerTbfReleaseReq(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RalPeerTbfReleaseReq>(pp_Obj);
  if (r == nullptr) return nullptr;
  t_mac_PacketTbfRelease m;
  std::memset(&m, 0xFF, sizeof m);
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  if (mac08_10DecodePacketTbfRelease(r->a_PacketTbfRelease, sizeof r->a_PacketTbfRelease, &m, &env) != MAC_DEC_OK)
    return nullptr;
  const bool dw = s_mac_Flags.v_DwOngoing;
  if (m.v_RelCause != 0 && m.v_UplinkRelease == 1) {
    // Both directions end. The downlink abort has to be sent here, since the common release below
    // tells the RLC uplink alone.
    if (dw && m.v_DownlinkRelease == 1) {
      s_mac_Flags.v_AbortDwTbf = 1;
      mac05_10SendEmptyMsg(RAL_DW_TBF_ABORT_IND, PROCESS_RLD);
    }
    if (!dw || m.v_DownlinkRelease == 1) return mac47_02AbnormalUpRel();
    // The downlink TBF stays.
    mac05_80SendDwTfiFilter();
    s_mac_Flags.v_AbortUpTbf = 1;
    mac01_06SendRalUpTbfAbortInd(0);
    mac05_25ResetTbfInfo(1);
    mac04_06SendMacphPackTransferReq(2, 1);
    s_mac_Flags.v_SignalTypeForRlcUp = 2;
    s_mac_Flags.v_SignalTypeForRlcDw = 2;
    return mac05_54NextState(s_mac_TransferRequestedForUpModifDuringDw);
  }
  // Reached with a normal cause or without an uplink release. The uplink is already ending, so
  // only the release of a running downlink TBF needs action.
  if (!(dw && m.v_DownlinkRelease == 1)) return nullptr;
  mac05_79SendUpTfiFilter();
  s_mac_Flags.v_AbortDwTbf = 1;
  mac05_10SendEmptyMsg(RAL_DW_TBF_ABORT_IND, PROCESS_RLD);
  // Only the downlink data goes; the uplink TBF must live on until its release is complete, which
  // v_UpReleasing records for the state that follows.
  mac05_25ResetTbfInfo(2);
  mac04_06SendMacphPackTransferReq(1, 2);
  s_mac_Flags.v_UpReleasing = 1;
  s_mac_Flags.v_SignalTypeForRlcUp = 2;
  s_mac_Flags.v_SignalTypeForRlcDw = 2;
  return mac05_54NextState(s_mac_TransferRequestedForDwModifDuringUp);
}

// ---- A downlink TBF assigned beside the uplink one ----------------------------------------------
namespace {

// The PACKET DOWNLINK ASSIGNMENT of the RLC downlink's message into `s_mac_DownAssignment`
// (frame and poll time stored): the decoding result.
u8 DecodeDwAssign(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RalPeerDwAssignReq>(pp_Obj);
  if (r == nullptr) return MAC_DEC_NOT_DECODABLE;
  s_mac_UpAndDwTbf.v_ReceivedCtrlBlockFn = r->v_FrameNumber;
  s_mac_UpAndDwTbf.v_PollingExecTime = r->v_PollingExecTime;
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  std::memset(&s_mac_DownAssignment, 0xFF, sizeof s_mac_DownAssignment);
  return mac08_01DecodePacketDownlinkAssignment(r->a_PacketDownlinkAssignment, sizeof r->a_PacketDownlinkAssignment,
                                                &s_mac_DownAssignment, &env);
}

// Runs the chosen tests on the decoded assignment with no uplink set and no control timeslot. The
// result is a set of bits, 0 when all tests passed, so a caller can tell which one failed.
u16 DwCompliance(u16 vp_Tests) {
  const t_mac_PacketDownlinkAssignment& d = s_mac_DownAssignment;
  return mac05_08TestIfAllocIsCompliant(vp_Tests, 0, d.v_TimeslotAllocation, nullptr, d.v_RlcMode, d.v_MacMode, 0xFF,
                                        d.a_Gamma);
}

// The downlink TBF is given to layer 1 beside the uplink one.
t_RtkState DownlinkBesideUplink(u8 vp_DlAction) {
  mac04_06SendMacphPackTransferReq(vp_DlAction, 2);
  return mac05_54NextState(s_mac_TransferRequestedForDwModifDuringUp);
}

}  // namespace

t_RtkState mac47_12RalPeerDwAssignmentReq(t_RtkObject* pp_Obj) {
  // Evaluated left to right: the compliance test needs a decoded assignment, and the save happens
  // only after both have passed.
  if (DecodeDwAssign(pp_Obj) != MAC_DEC_OK || DwCompliance(0x12) != 0 ||
      mac05_19SaveDownTbfInfo(&s_mac_DownAssignment) == MAC_CAUSE_FREQ)
    return nullptr;  // not usable beside this TBF: ignored
  // The uplink TBF is running and not in release, hence v_UpReleasing 0, unlike in mac22_03 where
  // it is 1.
  s_mac_Flags.v_SignalTypeForRlcUp = 2;
  s_mac_Flags.v_SignalTypeForRlcDw = 6;
  s_mac_Flags.v_UpReleasing = 0;
  return DownlinkBesideUplink(0);
}

// A downlink assignment during the uplink release. Three cases follow: the running downlink TBF is
// changed in the same modes, it is dropped because the modes differ, or a first downlink TBF is
// set up.
t_RtkState mac22_03RalPeerDwAssignReq(t_RtkObject* pp_Obj) {
  const u8 res = DecodeDwAssign(pp_Obj);
  if (res != MAC_DEC_OK && res != MAC_DEC_FREQ_UNUSABLE) return nullptr;
  // Unusable means that the assignment brought its own frequency parameters and these cannot be
  // used.
  const bool usable = !(s_mac_DownAssignment.v_FIType == MAC_FI_FREQ_PARAMS && res == MAC_DEC_FREQ_UNUSABLE);
  // The tests are 0x1A = 0x02 | 0x08 | 0x10. Bits 0x18 report a different mode and 0x02 is judged
  // apart: a result of 0x08 with a downlink TBF running leads to the second case, 0x02 alone stays
  // in the first and is ignored.
  const u16 failed = DwCompliance(0x1A);
  if (s_mac_Flags.v_DwOngoing && (failed & 0x18) == 0) {
    if (!usable) {
      v_mac_RrmAction = 2;
      s_mac_Flags.v_AbortDwTbf = 1;
      mac05_10SendEmptyMsg(RAL_DW_TBF_ABORT_IND, PROCESS_RLD);
      return mac47_02AbnormalUpRel();
    }
    if (res != MAC_DEC_OK || (failed & 0x02) != 0) return nullptr;
    s_mac_Flags.v_UpReleasing = 1;
    s_mac_Flags.v_SignalTypeForRlcDw = 0;
  } else if (s_mac_Flags.v_DwOngoing) {
    if (res != MAC_DEC_OK) return nullptr;
    // Another RLC or MAC mode: the running downlink TBF is dropped.
    mac05_79SendUpTfiFilter();
    s_mac_Flags.v_AbortDwTbf = 1;
    mac05_10SendEmptyMsg(RAL_DW_TBF_ABORT_IND, PROCESS_RLD);
    mac05_25ResetTbfInfo(2);
    s_mac_Flags.v_SignalTypeForRlcDw = 2;
    s_mac_Flags.v_SignalTypeForRlcUp = 2;
    return DownlinkBesideUplink(1);
  } else {
    // There is no running TBF to take a TFI from, so an assignment without one (0xFF) cannot be
    // used.
    if (!usable || res != MAC_DEC_OK || (failed & 0x02) != 0 || s_mac_DownAssignment.v_DwTfi == 0xFF) return nullptr;
    s_mac_Flags.v_SignalTypeForRlcDw = 6;
    s_mac_Flags.v_SignalTypeForRlcUp = 2;
    s_mac_Flags.v_UpReleasing = 1;
  }
  if (mac05_19SaveDownTbfInfo(&s_mac_DownAssignment) == MAC_CAUSE_FREQ) {
    mac05_25ResetTbfInfo(2);
    return nullptr;
  }
  return DownlinkBesideUplink(0);
}

// ---- PACKET TIMESLOT RECONFIGURE: both directions at once -----------------------------------------
namespace {
// Handles the reconfiguration for both callers; a signal type of 1 means the handset had a request
// out, so T3168 is stopped. Unlike a bad downlink assignment, which is ignored, a message that
// cannot be followed ends the uplink TBF.
t_RtkState TimeslotReconfDuringUp(t_RtkObject* pp_Obj, u8 vp_SignalType) {
  const auto* r = mac_BodyAs<t_mac_RalPeerTimeslotReconfReq>(pp_Obj);
  if (r == nullptr) return nullptr;
  if (vp_SignalType == 1) mac05_71StopTimer(MAC_T3168);
  s_mac_UpAndDwTbf.v_ReceivedCtrlBlockFn = r->v_FrameNumber;
  s_mac_UpAndDwTbf.v_PollingExecTime = r->v_PollingExecTime;
  s_mac_Flags.v_SignalTypeForRlcUp = vp_SignalType;
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  t_mac_PacketTimeslotReconfigure m;
  std::memset(&m, 0xFF, sizeof m);
  // The stated length is used only when it lies between 1 and the array size. With 0 or a larger
  // value the whole array is decoded, so the decoder is never given more than the message holds.
  const u32 len = r->v_CtrlContentsLength != 0 && r->v_CtrlContentsLength <= sizeof r->a_PacketTimeslotReconfigure
                      ? r->v_CtrlContentsLength
                      : sizeof r->a_PacketTimeslotReconfigure;
  const u8 res = mac08_11DecodePacketTimeslotReconfigure(r->a_PacketTimeslotReconfigure, len, &m, &env);
  // A downlink TFI is required because the message has to set up the downlink as well; without one
  // the code falls through to the release.
  if (res == MAC_DEC_OK && m.v_DwTfi != 0xFF) {
    const bool fixed = m.v_AllocType == MAC_ALLOC_FIXED;
    // The uplink part is a union, so the allocation type must be checked before either form is
    // read.
    const u8 tx = fixed ? m.u_UpAlloc.s_FixedAlloc.v_TimeslotAllocation : m.u_UpAlloc.s_DynAlloc.v_TimeslotAllocation;
    const u8 dwctrl = fixed ? m.u_UpAlloc.s_FixedAlloc.v_DwCtrlTimeslot : static_cast<u8>(0xFF);
    // Both directions are tested together, and the data is saved only if the test returned 0.
    // Either failure falls through to the abnormal release.
    if (mac05_08TestIfAllocIsCompliant(0x13, tx, m.v_TimeslotAllocDw, nullptr, m.v_RlcModeDw, m.v_AllocType, dwctrl,
                                       m.a_Gamma) == 0 &&
        mac05_24SaveTimeslotReconfInfo(&m) != MAC_CAUSE_FREQ) {
      s_mac_Flags.v_SignalTypeForRlcDw = 6;
      // The transfer replaces the allocation of a repeat that may still be out, so its refusal
      // must be marked as expected before layer 1 gets the new request.
      RepeatAllocBookkeeping();
      mac04_06SendMacphPackTransferReq(0, 0);
      return s_mac_TransferRequestedForDwModifDuringUp;
    }
  }
  if (res == MAC_DEC_FREQ_UNUSABLE) v_mac_RrmAction = 2;
  return mac47_02AbnormalUpRel();
}
}  // namespace

// Signal type 0: the network acted by itself, and T3168 is left alone.
t_RtkState mac47_13RalPeerTimeslotReconfReq(t_RtkObject* pp_Obj) { return TimeslotReconfDuringUp(pp_Obj, 0); }
// Signal type 1: the message answers the handset's resource request, so T3168 is stopped.
t_RtkState mac48_06RalPeerTimeslotReconfReq(t_RtkObject* pp_Obj) { return TimeslotReconfDuringUp(pp_Obj, 1); }
