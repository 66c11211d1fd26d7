// The downlink TBF running: alone (DwTbfEstablished, its reassignment, an uplink request carried
// in the downlink acknowledgements) and beside an uplink TBF (the changes of either given to
// layer 1 in one transfer request, what RLC is told kept for layer 1's confirmation).
#include <cstring>

#include "din3def.h"
#include "mac_dwproc.h"
#include "mac_up.h"

namespace {

void StopT3168() { RtkStopTimer(Rtk_TimerId(MAC_ID, MAC_T3168)); }

bool In(t_RtkState vp_State) { return mac00_02ActiveState() == vp_State; }

// The flag goes up with the indication, so that a pending abort answer from the RLC downlink is on
// record before the state machine moves on. Callers that must not wait for an answer, such as
// mac53_03, clear the flag instead of calling this.
void AbortDw() {
  s_mac_Flags.v_AbortDwTbf = 1;
  mac05_10SendEmptyMsg(RAL_DW_TBF_ABORT_IND, PROCESS_RLD);
}

// The uplink counterpart of AbortDw. The indication carries 0 here; mac52_01 sends it with 1 for
// an uplink TBF that layer 1 refused, and therefore sets the flag itself.
void AbortUp() {
  s_mac_Flags.v_AbortUpTbf = 1;
  mac01_06SendRalUpTbfAbortInd(0);
}

// Whether the uplink TBF awaited in WaitingForPacchAssignForUpEstabDuringDw is the RLC uplink's:
// in test mode B the MAC asks for it itself, and the RLC uplink is given no answer.
bool RlcAskedForUplink() { return !(s_mac_Flags.v_TestMode && s_mac_TestModeParameters.v_TestModeType == 1); }

// Silent in test mode B. The answer depends on v_TestMode, so this must run before that flag is
// cleared, as mac35_04 does; cleared first, the RLC uplink would get a rejection for a request it
// never made.
void RefuseUplinkRequest(u8 vp_Cause) {
  if (RlcAskedForUplink()) mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, vp_Cause);
}

// Where a release that stops RR's procedure goes. It leaves the TBF state at once, also while
// an RLC abort answer is awaited: staying would let the released TBF's handlers go on (answer an
// uplink request twice, start a new one); the answer is awaited before idle is entered.
t_RtkState StoppedState() { return v_mac_RrmAction != 0 ? s_mac_WaitingInfos : s_mac_WaitingForReturnToIdle; }

// Only the type varies. The calls in this module pass 0 when no TBF is left, 3 when the downlink
// TBF goes on alone, 4 when the uplink one does, and 5 when both run.
void Filter(u8 vp_Type) { mac02_07SendRalRefToFilterInd(2, vp_Type, 0, 0xFFFF, 0xFFFF, 0xFF); }

// Decodes a message into a structure first filled with 0xFF, and returns true only for MAC_DEC_OK.
// The raw result stays in pp_Result for callers that treat unusable frequencies apart from an
// unreadable message. The fill works on raw bytes, so D has to be a plain structure.
template <typename D>
bool Decode(D* pp_Out, u8 (*fp_Decoder)(const u8*, u32, D*, const t_mac_CodecEnv*), const u8* pp_Msg, u32 vp_Len,
            u8* pp_Result) {
  // A field the decoder does not write then reads as 0xFF, which callers take as absent:
  // v_MaNumber and the TFIs are tested that way, and a release flag of 0xFF is not equal to 1.
  std::memset(pp_Out, 0xFF, sizeof *pp_Out);
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  *pp_Result = fp_Decoder(pp_Msg, vp_Len, pp_Out, &env);
  return *pp_Result == MAC_DEC_OK;
}

// Drops the decoder's result code, since callers need only know whether the message can be read.
// An absent release flag or cause stays 0xFF, so it counts neither as a release nor as the normal
// cause 0.
bool DecodeTbfRelease(const t_mac_RalPeerTbfReleaseReq* pp_Req, t_mac_PacketTbfRelease* pp_Out) {
  u8 res = 0;
  return Decode(pp_Out, mac08_10DecodePacketTbfRelease, pp_Req->a_PacketTbfRelease, sizeof pp_Req->a_PacketTbfRelease,
                &res);
}

// The uplink timeslot set an uplink assignment gives, with its downlink control timeslot (fixed).
void UplinkSet(const t_mac_PacketUplinkAssignment& sp_A, u8* pp_Tx, u8* pp_Ctrl) {
  // Anything but a fixed allocation is read through the dynamic member of the union, single block
  // included. The sets obtained for MAC_ALLOC_SINGLE mean nothing, and callers must refuse that
  // type whatever comes out. A control timeslot of 0xFF stands for none.
  if (sp_A.v_AllocType == MAC_ALLOC_FIXED) {
    *pp_Tx = sp_A.u_UpAlloc.s_FixedAlloc.v_TimeslotAllocation;
    *pp_Ctrl = sp_A.u_UpAlloc.s_FixedAlloc.v_DwCtrlTimeslot;
  } else {
    *pp_Tx = sp_A.u_UpAlloc.s_DynAlloc.v_TimeslotAllocation;
    *pp_Ctrl = 0xFF;
  }
}

}  // namespace

// ---- Release routines --------------------------------------------------------------------------
t_RtkState mac33_20AbnormalDwRelease() {
  // Used when the downlink TBF cannot go on and RR has not asked for it. StoppedState reads
  // v_mac_RrmAction on the last line, so a caller that has an action for RR must set it before the
  // call. T3168 is not stopped here; callers that may have it running do so themselves.
  Filter(0);
  mac03_02SendRamStopMacProcedureInd();
  AbortDw();
  mac05_25ResetTbfInfo(3);
  return StoppedState();
}

// The answer to RR's own abort: RR gets a confirmation instead of the stop indication, and the
// next state is s_mac_WaitingInfos whatever v_mac_RrmAction holds.
t_RtkState mac33_22AbortDwTbf() {
  Filter(0);
  AbortDw();
  mac05_10SendEmptyMsg(RAM_ABORT_MAC_PROCEDURE_CNF, PROCESS_RR);
  mac05_25ResetTbfInfo(3);
  s_mac_Flags.v_L1State = 0;
  return s_mac_WaitingInfos;
}

// Ends both TBFs without a request from RR. As in mac33_20, v_mac_RrmAction must be set before the
// call, and T3168 is left to the caller, because some of the states this is reached from never
// start it.
t_RtkState mac50_20AbnormalUpAndDwRel() {
  Filter(0);
  AbortUp();
  AbortDw();
  mac03_02SendRamStopMacProcedureInd();
  mac05_25ResetTbfInfo(3);
  return StoppedState();
}

// RR's abort with both TBFs present. T3168 is stopped without asking whether it runs, as this
// serves the established state, the wait for a modification and the transfer states alike.
t_RtkState mac50_24AbortUpAndDwTbf() {
  StopT3168();
  Filter(0);
  AbortUp();
  AbortDw();
  mac05_10SendEmptyMsg(RAM_ABORT_MAC_PROCEDURE_CNF, PROCESS_RR);
  mac05_25ResetTbfInfo(3);
  s_mac_Flags.v_L1State = 0;
  return s_mac_WaitingInfos;
}

// Ends the uplink TBF and keeps the downlink one. With the uplink signal type at MAC_SIGNAL_NONE,
// mac52_00 takes layer 1's confirmation as the end of the uplink and goes to
// s_mac_DwTbfEstablished; a type left from an earlier change would make it report a modification.
t_RtkState mac50_25AbnormalUpRelDuringDw() {
  Filter(3);
  AbortUp();
  mac05_25ResetTbfInfo(1);
  s_mac_Flags.v_SignalTypeForRlcUp = MAC_SIGNAL_NONE;
  s_mac_Flags.v_SignalTypeForRlcDw = MAC_SIGNAL_NONE;
  // As used in this module, the first argument concerns the downlink and the second the uplink: 0
  // for resources given or changed, 1 for released, 2 for unchanged, 3 for no TBF in that
  // direction. So (2, 1) keeps the downlink and releases the uplink.
  mac04_06SendMacphPackTransferReq(2, 1);
  return s_mac_TransferRequestedForUpModifDuringDw;
}

// The mirror of mac50_25: the downlink TBF ends, the uplink one stays. v_UpReleasing is cleared
// because mac53_00 reads it on confirmation to choose between s_mac_UpTbfEstablished and
// s_mac_NormalReleasingUpTbf.
t_RtkState mac50_28AbnormalDwRelDuringUp() {
  Filter(4);
  s_mac_Flags.v_SignalTypeForRlcUp = MAC_SIGNAL_NONE;
  s_mac_Flags.v_UpReleasing = 0;
  s_mac_Flags.v_SignalTypeForRlcDw = MAC_SIGNAL_NONE;
  AbortDw();
  mac05_25ResetTbfInfo(2);
  mac04_06SendMacphPackTransferReq(1, 2);
  return s_mac_TransferRequestedForDwModifDuringUp;
}

// Acts on the RLC downlink's release cause; a null return leaves the state as it is, and mac35_01
// relies on that to see that nothing was released. A normal release takes two steps: cause 3
// announces it, then cause 0 completes it and is confirmed to the RLC downlink.
t_RtkState mac33_21NormalDwRelease(u8 vp_Cause) {
  t_mac_DownlinkTbf& dw = s_mac_DownlinkTbf;
  switch (vp_Cause) {
    case 3:
      dw.v_DwReleasingFlag = 1;
      return nullptr;
    case 0:
      if (!dw.v_DwReleasingFlag) return nullptr;  // no release was announced
      mac05_10SendEmptyMsg(RAL_DW_TBF_RELEASE_CNF, PROCESS_RLD);
      Filter(0);
      mac03_02SendRamStopMacProcedureInd();
      mac05_25ResetTbfInfo(3);
      return s_mac_WaitingForReturnToIdle;
    // Causes 1 and 2 need no earlier announcement and get no confirmation. They can carry an
    // action for RR, hence StoppedState, while the normal end above goes straight to the return to
    // idle.
    case 1:
    case 2:
      Filter(0);
      mac03_02SendRamStopMacProcedureInd();
      mac05_25ResetTbfInfo(3);
      return StoppedState();
    default:
      return nullptr;
  }
}

// ---- Downlink reassignment (33, 35, 50, 51, TestMode) --------------------------------------------
namespace {
// A new downlink TBF assigned while T3192 of the one before runs (CONTROL_ACK 1): the handset
// counts the previous TBF released once the assignment is received and stops T3192 (44.060
// 9.3.2.5). The RLC downlink starts the new TBF at once, before layer 1's confirmation: the
// network may send the new TBF's blocks right after the assignment, on the same TFI, and they
// are not repetitions of the old TBF's. The confirmation then tells it only of a TFI change, so a
// final acknowledgement of the new TBF sent meanwhile keeps its T3192.
void StartNewTbfInRlc() { mac02_03SendRalDwTbfModifyInd(); }
}  // namespace

// Serves five states with one path: decode, test the allocation, decide whether it is a new TBF,
// save, then ask layer 1 for the transfer. A pending uplink request or modification gives way to
// the assignment, and the RLC uplink is answered with MAC_CAUSE_CROSSED. A failure ends one or
// both TBFs, depending on the state and on what failed.
t_RtkState mac07_33ResourceReassignmentForDownlink(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerDwAssignReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  const t_RtkState s = mac00_02ActiveState();
  const bool s33 = s == s_mac_DwTbfEstablished, s35 = s == s_mac_WaitingForPacchAssignForUpEstabDuringDw,
             s50 = s == s_mac_UpAndDwTbfEstablished, s51 = s == s_mac_WaitingForPacchAssignForUpModifDuringDw,
             test = s == s_mac_TestMode;
  if (!s33 && !s35 && !s50 && !s51 && !test) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, MAC_ERR_DW_REASSIGN);
    return nullptr;
  }
  t_mac_UpAndDwTbf& both = s_mac_UpAndDwTbf;
  both.v_ReceivedCtrlBlockFn = req->v_FrameNumber;
  both.v_PollingExecTime = req->v_PollingExecTime;
  t_mac_PacketDownlinkAssignment& a = s_mac_DownAssignment;
  // The assignment is kept in a global that outlives this call. Wiping it to 0xFF keeps values of
  // the previous assignment from passing for fields of this one: v_FIType and v_DwTfi are compared
  // with 0xFF below.
  std::memset(&a, 0xFF, sizeof a);
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  u8 res = mac08_01DecodePacketDownlinkAssignment(req->a_PacketDownlinkAssignment,
                                                  sizeof req->a_PacketDownlinkAssignment, &a, &env);
  // Kept apart from res, because the frequency step may still overwrite res after a good decode. A
  // message that was read but has unusable frequencies ends both TBFs in s50; one that could not
  // be read ends only the downlink.
  const bool decoded = res == MAC_DEC_OK;
  if (decoded && a.v_FIType != 0xFF) res = mac12_00DecodeDwFrequencies();
  if (res != MAC_DEC_OK) {
    // Set before the release routines run, since StoppedState picks the next state from it.
    if (res == MAC_DEC_FREQ_UNUSABLE && decoded) v_mac_RrmAction = 2;
    if (s33) return mac33_20AbnormalDwRelease();
    if (s35) {
      StopT3168();
      RefuseUplinkRequest(MAC_CAUSE_CROSSED);
      return mac33_20AbnormalDwRelease();
    }
    if (s50) return decoded ? mac50_20AbnormalUpAndDwRel() : mac50_28AbnormalDwRelDuringUp();
    // Only s51 and test are left at this point, and there both TBFs end whichever step failed.
    StopT3168();
    return mac50_20AbnormalUpAndDwRel();
  }
  // The mask 0x1A selects the tests, and a set bit in the result is a failed one. Bit 0x02 always
  // refuses the assignment; 0x08 and 0x10 do so only when v_ControlAck is 0. A result of 0x10 thus
  // ends the TBF with v_ControlAck 0, and is passed over with 1.
  const u16 failed = mac05_08TestIfAllocIsCompliant(0x02 | 0x08 | 0x10, 0, a.v_TimeslotAllocation, nullptr, a.v_RlcMode,
                                                    a.v_MacMode, 0xFF, a.a_Gamma);
  if ((failed & 0x02) || ((failed & 0x18) && a.v_ControlAck == 0)) {
    if (s33) return mac33_20AbnormalDwRelease();
    if (s35) {
      RefuseUplinkRequest(MAC_CAUSE_CROSSED);
      StopT3168();
      return mac33_20AbnormalDwRelease();
    }
    if (s51) {
      StopT3168();
      mac05_00SendReject(RAL_UP_TBF_MODIFY_REJ, MAC_CAUSE_CROSSED);
    }
    return mac50_28AbnormalDwRelDuringUp();
  }
  t_mac_DownlinkTbf& dw = s_mac_DownlinkTbf;
  bool newTbf = false;
  // The RLC downlink has announced a release with cause 3. An assignment with v_ControlAck 0 is
  // then dropped before anything is saved or T3168 is stopped, so a wait for an uplink assignment
  // goes on. Any other value turns it into a new TBF and withdraws the release, without which a
  // later cause 0 would end that new TBF.
  if (dw.v_DwReleasingFlag) {
    if (a.v_ControlAck == 0) return nullptr;  // the TBF being released is kept
    dw.v_DwReleasingFlag = 0;
    dw.v_DwNewEstabFlag = 1;
    newTbf = true;
  }
  // Compared before the assignment is saved, while dw still describes the TBF so far. With TFI 5
  // in use, an assigned 9 raises the flag; 5 again, or 0xFF for an absent TFI, does not.
  if (a.v_DwTfi != 0xFF && a.v_DwTfi != dw.v_DwTfi) dw.v_DwTfiChangeFlag = 1;
  mac05_19SaveDownTbfInfo(&a);
  // These bits lie outside the 0x1A asked for above and matter only beside an uplink TBF: s33 and
  // s35 go on regardless, the other states give up at least the downlink TBF.
  const bool multislot = (failed & 0xE00) != 0;
  if (s33 || s35) {
    if (s35) {
      StopT3168();
      RefuseUplinkRequest(MAC_CAUSE_CROSSED);
      // Drops what was stored for the uplink TBF that will not come, as the downlink goes on
      // alone.
      mac05_25ResetTbfInfo(1);
    }
    if (newTbf) StartNewTbfInRlc();
    mac04_06SendMacphPackTransferReq(0, 3);
    return s_mac_TransferRequestedForDwModif;
  }
  if (test) {
    if (multislot) return mac50_20AbnormalUpAndDwRel();
    if (newTbf) StartNewTbfInRlc();
    mac04_06SendMacphPackTransferReq(0, 2);
    // Test mode is not left for the transfer, so the request is only counted as one more answer to
    // come.
    ++v_mac_NbNewTransferRequested;
    return nullptr;
  }
  if (s51) StopT3168();
  if (multislot) return mac50_28AbnormalDwRelDuringUp();
  if (s51) mac05_00SendReject(RAL_UP_TBF_MODIFY_REJ, MAC_CAUSE_CROSSED);
  if (newTbf) StartNewTbfInRlc();
  mac04_06SendMacphPackTransferReq(0, 2);
  s_mac_Flags.v_SignalTypeForRlcUp = MAC_SIGNAL_NONE;
  // Read by mac53_00 when layer 1 confirms: the uplink RLC is told nothing, the downlink RLC only
  // of a changed TFI.
  s_mac_Flags.v_SignalTypeForRlcDw = MAC_SIGNAL_MODIFY_IND;
  return s_mac_TransferRequestedForDwModifDuringUp;
}

// ---- DwTbfEstablished (and the handlers 34 and 50 share) --------------------------------------------
t_RtkState mac33_01RalPeerTbfReleaseReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerTbfReleaseReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  t_mac_PacketTbfRelease m;
  if (!DecodeTbfRelease(req, &m)) return nullptr;
  // With no uplink TBF in this state, only the downlink flag counts; a message releasing just an
  // uplink changes nothing.
  if (m.v_DownlinkRelease == 1) return mac33_20AbnormalDwRelease();
  return nullptr;
}

namespace {
// PACKET PDCH RELEASE: the available set, null when it could not be read.
bool AvailableSet(const t_mac_RalPeerPdchReleaseReq* pp_Req, u8* pp_Set) {
  // Noted before decoding, so it holds the timeslot of the last release message received, even an
  // unreadable one. In that case pp_Set is not written.
  s_mac_UpAndDwTbf.v_ReceivedCtrlBlockTn = pp_Req->v_TimeslotNumber;
  t_mac_PacketPdchRelease m;
  u8 res = 0;
  if (!Decode(&m, mac08_02DecodePacketPdchRelease, pp_Req->a_PacketPdchRelease, sizeof pp_Req->a_PacketPdchRelease,
              &res))
    return false;
  *pp_Set = m.v_TimeslotAvailable;
  return true;
}
}  // namespace

// Takes lost timeslots away from the downlink TBF. With 0x06 allocated and 0x04 available, 0x02 is
// lost and layer 1 is asked to go on with 0x04, without a change of state. With 0x08 available
// nothing remains and the TBF ends. It also serves the wait for an uplink assignment.
t_RtkState mac33_02RalPeerPdchReleaseReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerPdchReleaseReq>(pp_Obj);
  u8 avail = 0;
  if (req == nullptr || !AvailableSet(req, &avail)) return nullptr;
  t_mac_DownlinkTbf& dw = s_mac_DownlinkTbf;
  if ((dw.v_TimeslotAllocDw & ~avail) == 0) return nullptr;  // no timeslot of the TBF lost
  dw.v_TimeslotAllocDw &= avail;
  if (dw.v_TimeslotAllocDw == 0) {
    // The pending uplink request falls only if the downlink TBF does. When some timeslots remain,
    // T3168 runs on and the wait continues.
    if (In(s_mac_WaitingForPacchAssignForUpEstabDuringDw)) {
      RefuseUplinkRequest(MAC_CAUSE_PDCH_RELEASED);
      StopT3168();
    }
    return mac33_20AbnormalDwRelease();
  }
  mac04_10SendMacphPackPdchReleaseReq(dw.v_TimeslotAllocDw);
  Filter(3);
  return nullptr;
}

t_RtkState mac33_03RalDwTbfReleaseReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_Release>(pp_Obj);
  if (req == nullptr) return nullptr;
  return mac33_21NormalDwRelease(req->v_RelCause);
}

// Starts an uplink request that travels in the downlink TBF's acknowledgements. It is refused at
// once while T3172 runs (an id other than 0xFFFFFFFF) or once the downlink release is announced.
// Otherwise the request is stored, the RLC downlink is asked to send it, and T3168 starts only on
// that RLC's answer, in mac35_00.
t_RtkState mac33_04RalUpTbfEstablishReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalUpTbfEstablishReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  if (s_mac_CurrentCell.v_T3172Id != 0xFFFFFFFF) {
    // Sent directly and not through RefuseUplinkRequest: this request does come from the RLC
    // uplink, so it must be answered even with test mode B still marked.
    mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_T3172);
    return nullptr;
  }
  if (s_mac_DownlinkTbf.v_DwReleasingFlag) {
    mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_NOT_READY);
    return nullptr;
  }
  // The RLC uplink's own request: a test mode B that did not get its uplink TBF is over (test
  // mode A waits for this request).
  if (!RlcAskedForUplink()) s_mac_Flags.v_TestMode = 0;
  v_mac_Tlli = req->v_Tlli;
  t_mac_ChannelReqDesc& d = s_mac_UplinkTbf.s_ChannelReqDesc;
  d.v_PeakThroughput = req->v_PeakThroughput;
  d.v_RadioPrio = req->v_RadioPrio;
  d.v_RlcMode = req->v_RlcMode;
  d.v_LlPduType = req->v_LlPduType;
  d.v_NbOctetCount = req->v_NbOctetCount;
  d.v_EstabCause = req->v_EstabCause;
  // Comes after the descriptor and v_mac_Tlli are filled, so the request data is complete when the
  // RLC downlink is told to send it.
  mac02_01SendRalDwTbfChannelRequestInd();
  return s_mac_WaitingForPacchAssignForUpEstabDuringDw;
}

t_RtkState mac33_05RamAbortMacProcedureReq(t_RtkObject*) { return mac33_22AbortDwTbf(); }

t_RtkState mac33_06RalUpPacketAccessFailureReq(t_RtkObject*) { return mac33_20AbnormalDwRelease(); }

t_RtkState mac33_07RalDwTbfEstablishRsp(t_RtkObject*) {
  // RR is told once: the flag is cleared with the message, so later answers from the RLC downlink
  // are silent.
  if (s_mac_Flags.v_NextMacProcResult) {
    mac05_10SendEmptyMsg(RAM_TBF_ESTABLISHED_IND, PROCESS_RR);
    s_mac_Flags.v_NextMacProcResult = 0;
  }
  return nullptr;
}

// ---- TransferRequestedForDwModif ---------------------------------------------------------------------
t_RtkState mac34_00MacphPackTransferCnf(t_RtkObject*) {
  // An answer that mac05_64ConsumePendingTransfer takes has no further effect: the change flags
  // stay set for the answer that completes the transfer.
  if (mac05_64ConsumePendingTransfer()) return nullptr;
  mac01_01SendRalUpMacIsReadyInd(0, 0);
  t_mac_DownlinkTbf& dw = s_mac_DownlinkTbf;
  // A new TBF (v_DwNewEstabFlag) was given to the RLC downlink with its assignment.
  if (dw.v_DwTfiChangeFlag) mac02_03SendRalDwTbfModifyInd();
  // Filtering is renewed for any of the three changes, while the RLC downlink hears only of a new
  // TFI. A new TBF on the old TFI therefore renews the filter without a second message. The flags
  // are cleared here so that the next confirmation does not repeat them.
  if (dw.v_DwTfiChangeFlag || dw.v_DwNewEstabFlag || dw.v_DwTimeslotAllocChangeFlag) {
    Filter(3);
    dw.v_DwTfiChangeFlag = 0;
    dw.v_DwNewEstabFlag = 0;
    dw.v_DwTimeslotAllocChangeFlag = 0;
  }
  return mac05_54NextState(s_mac_DwTbfEstablished);
}

t_RtkState mac34_01MacphPackTransferRej(t_RtkObject*) {
  // The test must come first: releasing on a refusal that belongs to an earlier request would end
  // a TBF whose latest transfer is still open.
  if (mac05_64ConsumePendingTransfer()) return nullptr;
  return mac33_20AbnormalDwRelease();
}

// ---- WaitingForPacchAssignForUpEstabDuringDw ------------------------------------------------------------
t_RtkState mac35_00RalDwTbfChannelRequestRsp(t_RtkObject*) {
  // T3168 runs from the RLC downlink's answer, not from the moment the uplink was asked for, so
  // the time taken to get the request out is not counted.
  mac05_55StartT3168();
  return nullptr;
}

// Separates what happens to the downlink TBF from the fate of the pending uplink request. Cause 3
// only announces the release and leaves the wait running. The other causes refuse the request and
// stop T3168, except cause 0 with no announcement, which is ignored altogether.
t_RtkState mac35_01RalDwTbfReleaseReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_Release>(pp_Obj);
  if (req == nullptr) return nullptr;
  if (req->v_RelCause == 0 && !s_mac_DownlinkTbf.v_DwReleasingFlag) return nullptr;
  if (req->v_RelCause != 3) {
    RefuseUplinkRequest(MAC_CAUSE_NOT_READY);
    StopT3168();
  }
  const t_RtkState next = mac33_21NormalDwRelease(req->v_RelCause);
  // Cause 3 or another one the downlink release ignores: the uplink request is refused all the
  // same, the downlink TBF stays alone.
  if (next == nullptr && req->v_RelCause != 3) return s_mac_DwTbfEstablished;
  return next;
}

// There is no retry: the RLC uplink gets the refusal and the downlink TBF goes on untouched.
t_RtkState mac35_02TimerT3168Expired(t_RtkObject*) {
  RefuseUplinkRequest(MAC_CAUSE_T3168);
  return s_mac_DwTbfEstablished;
}

// The awaited uplink assignment. Each failure is turned into a cause, refused at one place, and
// leaves the downlink TBF running. On success the transfer is requested from layer 1 and the RLC
// uplink is confirmed at once, so a later refusal by layer 1 has to be undone with an abort in
// mac52_01.
t_RtkState mac35_03RalPeerUpAssignmentReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerUpAssignReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  t_mac_UpAndDwTbf& both = s_mac_UpAndDwTbf;
  both.v_ReceivedCtrlBlockFn = req->v_FrameNumber;
  both.v_PollingExecTime = req->v_PollingExecTime;
  StopT3168();
  // Taken now because v_TestMode is cleared further down, after which RlcAskedForUplink would
  // answer true.
  const bool testB = !RlcAskedForUplink();
  t_mac_PacketUplinkAssignment a;
  u8 res = 0;
  // A length of zero, or one larger than the array, falls back to the full array, so the decoder
  // never reads past it.
  const u8 len = req->v_CtrlContentsLength != 0 && req->v_CtrlContentsLength <= sizeof req->a_PacketUplinkAssignment
                     ? req->v_CtrlContentsLength
                     : static_cast<u8>(sizeof req->a_PacketUplinkAssignment);
  u8 cause = 0;
  if (!Decode(&a, mac08_12DecodePacketUplinkAssignment, req->a_PacketUplinkAssignment, len, &res)) {
    cause = res == MAC_DEC_FREQ_UNUSABLE ? MAC_CAUSE_UNUSABLE : MAC_CAUSE_NOT_DECODABLE;
  } else if (a.v_AllocType == MAC_ALLOC_SINGLE) {
    cause = MAC_CAUSE_UNUSABLE;
  } else {
    u8 tx = 0, ctrl = 0xFF;
    UplinkSet(a, &tx, &ctrl);
    const bool withMa = a.s_MobileAllocationAT.v_MaNumber != 0xFF;
    // The base mask is 0x11; an assignment carrying its own mobile allocation adds 0x04, giving
    // 0x15, and only then is the allocation passed on. The save follows in the same condition, so
    // an assignment that fails the tests is never saved.
    const u16 tests = static_cast<u16>(0x01 | 0x10 | (withMa ? 0x04 : 0));
    if (mac05_08TestIfAllocIsCompliant(tests, tx, 0, withMa ? &a.s_MobileAllocationAT : nullptr, 0xFF, a.v_AllocType,
                                       ctrl, a.a_Gamma) != 0 ||
        mac05_09SaveUplinkTbfInfo(&a) == MAC_CAUSE_FREQ)
      cause = MAC_CAUSE_UNUSABLE;
  }
  if (cause != 0) {
    if (!testB) mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, cause);
    // A test mode that did not get its uplink TBF ends here; left set, the flag would colour the
    // next uplink request.
    s_mac_Flags.v_TestMode = 0;
    return s_mac_DwTbfEstablished;
  }
  s_mac_UplinkTbf.v_UpPdchAssign = 0;
  if (s_mac_Flags.v_TestMode) {
    // From here on the signal type carries the test mode to layer 1's confirmation, where mac52_00
    // enters s_mac_TestMode. That is why v_TestMode itself can be cleared below.
    s_mac_Flags.v_SignalTypeForRlcDw = MAC_SIGNAL_TEST_MODE;
    mac15_01NoteUplinkForTestMode(false);
    if (testB) mac02_08SendRalDwTestModeInd();
  } else {
    s_mac_Flags.v_SignalTypeForRlcDw = MAC_SIGNAL_NONE;
  }
  s_mac_Flags.v_SignalTypeForRlcUp = MAC_SIGNAL_UP_NEW;
  mac04_06SendMacphPackTransferReq(2, 0);
  // Set to 1, not incremented: this is the first request of a new transfer phase, and WaitForMore
  // counts the answers down from it.
  v_mac_NbNewTransferRequested = 1;
  if (!testB) mac01_00SendRalUpTbfEstablishCnf(1);
  s_mac_Flags.v_TestMode = 0;
  return s_mac_TransferRequestedForUpModifDuringDw;
}

t_RtkState mac35_06RalPeerAccessRejectReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerAccessRejectReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  StopT3168();
  mac41_02ProcessAccessReject(pp_Obj);
  RefuseUplinkRequest(MAC_CAUSE_ACCESS_REJECTED);
  return s_mac_DwTbfEstablished;
}

t_RtkState mac35_07RalPeerTbfReleaseReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerTbfReleaseReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  t_mac_PacketTbfRelease m;
  // Only a downlink release ends the wait. An unreadable message, or one without that flag, is
  // reported and T3168 keeps running.
  if (DecodeTbfRelease(req, &m) && m.v_DownlinkRelease == 1) {
    RefuseUplinkRequest(MAC_CAUSE_NOT_READY);
    StopT3168();
    return mac33_20AbnormalDwRelease();
  }
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_PEER_TBF_RELEASE_35);
  return nullptr;
}

t_RtkState mac35_08RalPeerPdchReleaseReq(t_RtkObject* pp_Obj) { return mac33_02RalPeerPdchReleaseReq(pp_Obj); }

t_RtkState mac35_09RamAbortMacProcedureReq(t_RtkObject*) {
  StopT3168();
  // Precedes the abort, so that the RLC uplink has its answer even though no uplink TBF exists
  // that could be aborted.
  RefuseUplinkRequest(MAC_CAUSE_RR_ABORT);
  return mac33_22AbortDwTbf();
}

// The RLC uplink withdraws its own request, so no rejection is sent; what was stored for it is
// dropped and the downlink TBF goes on.
t_RtkState mac35_10RalUpTbfReleaseReq(t_RtkObject*) {
  StopT3168();
  mac05_25ResetTbfInfo(1);
  return s_mac_DwTbfEstablished;
}

// ---- UpAndDwTbfEstablished and WaitingForPacchAssignForUpModifDuringDw ------------------------------------
t_RtkState mac50_04RalPeerTbfReleaseReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerTbfReleaseReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  t_mac_PacketTbfRelease m;
  if (!DecodeTbfRelease(req, &m)) return nullptr;
  // The three values span the cases below. Uplink alone, normal: its ordinary release starts
  // beside the downlink. Uplink alone, abnormal: both TBFs end. Downlink alone: it ends whatever
  // the cause. Both together: the cause decides whether the uplink may still finish in order.
  const bool up = m.v_UplinkRelease == 1, dwRel = m.v_DownlinkRelease == 1, normal = m.v_RelCause == 0;
  if (In(s_mac_WaitingForPacchAssignForUpModifDuringDw)) {
    StopT3168();
    if (dwRel) mac05_00SendReject(RAL_UP_TBF_MODIFY_REJ, MAC_CAUSE_CROSSED);
  }
  t_mac_Flags& f = s_mac_Flags;
  // The downlink is aborted at once, while the uplink still has its release to complete.
  // v_UpReleasing makes mac53_00 continue in s_mac_NormalReleasingUpTbf, and v_DwOngoing at 0
  // tells mac22_04 and mac22_05 that no downlink TBF stands beside it.
  if (up && dwRel && normal) {
    mac05_10SendEmptyMsg(RAL_UP_TBF_RELEASE_IND, PROCESS_RLU);
    Filter(4);
    AbortDw();
    mac05_25ResetTbfInfo(2);
    mac04_06SendMacphPackTransferReq(1, 2);
    f.v_DwOngoing = 0;
    f.v_UpReleasing = 1;
    f.v_SignalTypeForRlcUp = MAC_SIGNAL_NONE;
    f.v_SignalTypeForRlcDw = MAC_SIGNAL_NONE;
    return s_mac_TransferRequestedForDwModifDuringUp;
  }
  if (up && !dwRel) {
    if (!normal) return mac50_20AbnormalUpAndDwRel();
    mac05_10SendEmptyMsg(RAL_UP_TBF_RELEASE_IND, PROCESS_RLU);
    // Layer 1 gets no request yet, since both TBFs keep their resources during the uplink release.
    // The flag makes a later downlink release or RR abort in that state take the downlink TBF into
    // account.
    f.v_DwOngoing = 1;
    f.v_SignalTypeForRlcUp = MAC_SIGNAL_NONE;
    f.v_SignalTypeForRlcDw = MAC_SIGNAL_NONE;
    return s_mac_NormalReleasingUpTbf;
  }
  if (dwRel) {
    // Both released abnormally: both TBFs end.
    if (up) return mac50_20AbnormalUpAndDwRel();
    Filter(4);
    AbortDw();
    mac05_25ResetTbfInfo(2);
    f.v_SignalTypeForRlcUp = MAC_SIGNAL_NONE;
    f.v_SignalTypeForRlcDw = MAC_SIGNAL_NONE;
    f.v_UpReleasing = 0;
    mac04_06SendMacphPackTransferReq(1, 2);
    return s_mac_TransferRequestedForDwModifDuringUp;
  }
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_NO_RELEASE_50);
  return nullptr;
}

// Applies the available timeslots to both TBFs. If both keep some, layer 1 gets the reduced set
// and the state stays. If one loses all, it is aborted and the other goes on through a transfer
// request; if both do, both end abnormally.
t_RtkState mac50_05RalPeerPdchReleaseReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerPdchReleaseReq>(pp_Obj);
  u8 avail = 0;
  if (req == nullptr || !AvailableSet(req, &avail)) return nullptr;
  t_mac_UplinkTbf& up = s_mac_UplinkTbf;
  t_mac_DownlinkTbf& dw = s_mac_DownlinkTbf;
  // Worked out before the masks are applied, as afterwards nothing would look lost. With uplink
  // 0x06, downlink 0x0C and 0x0C available, the uplink loses 0x02 and keeps 0x04, the downlink
  // loses nothing.
  const bool upLost = (up.v_TimeslotAllocUp & ~avail) != 0, dwLost = (dw.v_TimeslotAllocDw & ~avail) != 0;
  if (!upLost && !dwLost) return nullptr;
  up.v_TimeslotAllocUp &= avail;
  dw.v_TimeslotAllocDw &= avail;
  t_mac_Flags& f = s_mac_Flags;
  const bool t3168 = In(s_mac_WaitingForPacchAssignForUpModifDuringDw);
  if (up.v_TimeslotAllocUp == 0) {
    if (t3168) StopT3168();
    if (dw.v_TimeslotAllocDw == 0) return mac50_20AbnormalUpAndDwRel();
    f.v_SignalTypeForRlcUp = MAC_SIGNAL_NONE;
    AbortUp();
    mac05_25ResetTbfInfo(1);
    Filter(3);
    // If the downlink lost timeslots too, its reduced set goes in the same request (0); otherwise
    // it is marked unchanged (2).
    mac04_06SendMacphPackTransferReq(dwLost ? 0 : 2, 1);
    return s_mac_TransferRequestedForUpModifDuringDw;
  }
  if (dw.v_TimeslotAllocDw == 0) {
    if (t3168) {
      StopT3168();
      // The modification asked for by the RLC uplink falls with the downlink TBF, though the
      // uplink TBF goes on; without the rejection that RLC would wait for an answer.
      mac05_00SendReject(RAL_UP_TBF_MODIFY_REJ, MAC_CAUSE_CROSSED);
    }
    f.v_SignalTypeForRlcDw = MAC_SIGNAL_NONE;
    AbortDw();
    mac05_25ResetTbfInfo(2);
    Filter(4);
    mac04_06SendMacphPackTransferReq(1, upLost ? 0 : 2);
    if (upLost) mac01_05SendRalUpPdchReleaseInd();
    return s_mac_TransferRequestedForDwModifDuringUp;
  }
  // Layer 1 gets a single set for both directions: uplink 0x04 and downlink 0x0C give 0x0C.
  mac04_10SendMacphPackPdchReleaseReq(static_cast<u8>(up.v_TimeslotAllocUp | dw.v_TimeslotAllocDw));
  if (upLost) mac01_05SendRalUpPdchReleaseInd();
  Filter(5);
  return nullptr;
}

// Ends the downlink TBF at the RLC downlink's request and keeps the uplink. Cause 3 only
// announces, and cause 0 needs that announcement and is confirmed. Unlike in mac33_21, every other
// cause ends the TBF, without a confirmation.
t_RtkState mac50_09RalDwTbfReleaseReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_Release>(pp_Obj);
  if (req == nullptr) return nullptr;
  t_mac_Flags& f = s_mac_Flags;
  t_mac_DownlinkTbf& dw = s_mac_DownlinkTbf;
  if (req->v_RelCause == 3) {
    dw.v_DwReleasingFlag = 1;
    return nullptr;
  }
  if (req->v_RelCause == 0) {
    if (!dw.v_DwReleasingFlag) return nullptr;
    mac05_10SendEmptyMsg(RAL_DW_TBF_RELEASE_CNF, PROCESS_RLD);
  }
  if (In(s_mac_WaitingForPacchAssignForUpModifDuringDw)) {
    StopT3168();
    mac05_00SendReject(RAL_UP_TBF_MODIFY_REJ, MAC_CAUSE_CROSSED);
  }
  Filter(4);
  f.v_SignalTypeForRlcUp = MAC_SIGNAL_NONE;
  f.v_SignalTypeForRlcDw = MAC_SIGNAL_NONE;
  // Reached from mac22_04 as well, while the uplink TBF is being released. This must be read
  // before the state changes: it is the only trace that lets mac53_00 return to that release and
  // not to an established uplink.
  f.v_UpReleasing = In(s_mac_NormalReleasingUpTbf) ? 1 : 0;
  mac05_25ResetTbfInfo(2);
  mac04_06SendMacphPackTransferReq(1, 2);
  return s_mac_TransferRequestedForDwModifDuringUp;
}

t_RtkState mac50_10RamAbortMacProcedureReq(t_RtkObject*) { return mac50_24AbortUpAndDwTbf(); }

// NormalReleasingUpTbf: the RLC downlink's release concerns the downlink TBF beside the uplink
// one being released; without one it is a straggler.
t_RtkState mac22_04RalDwTbfReleaseReq(t_RtkObject* pp_Obj) {
  if (!s_mac_Flags.v_DwOngoing) {
    mac07_01NoBlockingUnexpectedEvent(pp_Obj);
    return nullptr;
  }
  return mac50_09RalDwTbfReleaseReq(pp_Obj);
}

// RR's abort while the uplink TBF is being released: a downlink TBF beside it is aborted too.
t_RtkState mac22_05RamAbortMacProcedureReq(t_RtkObject* pp_Obj) {
  if (s_mac_Flags.v_DwOngoing) return mac50_24AbortUpAndDwTbf();
  return mac47_11RamAbortMacProcedureReq(pp_Obj);
}

t_RtkState mac51_09RalUpAllocExhaustedReq(t_RtkObject*) {
  // The uplink can no longer go on in its present allocation and the modification has not arrived,
  // so neither TBF is kept.
  StopT3168();
  s_mac_Flags.v_SignalTypeForRlcUp = MAC_SIGNAL_NONE;
  s_mac_Flags.v_SignalTypeForRlcDw = MAC_SIGNAL_NONE;
  return mac50_20AbnormalUpAndDwRel();
}

// ---- TransferRequestedForUpModifDuringDw -------------------------------------------------------------
namespace {
// In this state the count is that of the answers still to come, this one included.
bool WaitForMore() {
  // With 2 requests open the first answer brings the count to 1 and is passed over; the second
  // brings it to 0 and is acted on. A count already at 0 is not lowered and the answer counts as
  // the last, which covers requests sent without being counted.
  if (v_mac_NbNewTransferRequested > 0) --v_mac_NbNewTransferRequested;
  return v_mac_NbNewTransferRequested > 0;
}
}  // namespace

// Carries out, once the last transfer is confirmed, what the signal types recorded when the
// request was made. The uplink type chooses the branch; the downlink type matters only for a new
// uplink TBF, where it tells a plain start from one that changed the downlink too or enters test
// mode.
t_RtkState mac52_00MacphPackTransferCnf(t_RtkObject*) {
  if (WaitForMore()) return nullptr;
  t_mac_Flags& f = s_mac_Flags;
  switch (f.v_SignalTypeForRlcUp) {
    case MAC_SIGNAL_MODIFY_IND:
    case MAC_SIGNAL_MODIFY_CNF: {
      mac01_02SendRalUpTbfModifyCnfInd(f.v_SignalTypeForRlcUp == MAC_SIGNAL_MODIFY_IND ? RAL_UP_TBF_MODIFY_IND
                                                                                       : RAL_UP_TBF_MODIFY_CNF);
      t_mac_UplinkTbf& up = s_mac_UplinkTbf;
      if (up.v_UpTfiChangeFlag || up.v_UpTimeslotAllocChangeFlag) {
        Filter(5);
        up.v_UpTfiChangeFlag = 0;
        up.v_UpTimeslotAllocChangeFlag = 0;
      }
      return mac05_54NextState(s_mac_UpAndDwTbfEstablished);
    }
    case MAC_SIGNAL_NONE:
      // The uplink TBF has ended and layer 1 has let go of it, so only now does the RLC uplink
      // hear that the MAC is ready.
      mac01_01SendRalUpMacIsReadyInd(0, 0);
      return mac05_54NextState(s_mac_DwTbfEstablished);
    case MAC_SIGNAL_INVALID:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_SIGNAL_52);
      return nullptr;
    case MAC_SIGNAL_UP_NEW: {
      // The new uplink TBF is filtered on from now: its change flags are told.
      Filter(5);
      t_mac_UplinkTbf& up = s_mac_UplinkTbf;
      up.v_UpTfiChangeFlag = 0;
      up.v_UpTimeslotAllocChangeFlag = 0;
      switch (f.v_SignalTypeForRlcDw) {
        case MAC_SIGNAL_MODIFY_IND:
          if (s_mac_DownlinkTbf.v_DwTfiChangeFlag) {
            mac02_03SendRalDwTbfModifyInd();
            s_mac_DownlinkTbf.v_DwTfiChangeFlag = 0;
          }
          break;
        case MAC_SIGNAL_NONE:
          break;
        case MAC_SIGNAL_TEST_MODE: {
          // Test mode type 1 becomes mode 2 for layer 1 and type 0 stays 0. Any other type is
          // reported as an error and still goes on with mode 0.
          u8 mode = 0;
          if (s_mac_TestModeParameters.v_TestModeType == 1)
            mode = 2;
          else if (s_mac_TestModeParameters.v_TestModeType != 0)
            din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_TEST_MODE_TYPE);
          mac04_11SendMacphPackTestModeReq(mode);
          f.v_L1State = 3;
          mac03_03SendRamL1ChangeStateInd(3);
          return mac05_54NextState(s_mac_TestMode);
        }
        default:
          din3_0GeneralDefense(DIN_BLOCKING_ERROR, MAC_ERR_SIGNAL_52);
          return nullptr;
      }
      return mac05_54NextState(s_mac_UpAndDwTbfEstablished);
    }
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, MAC_ERR_SIGNAL_52_UP);
      return nullptr;
  }
}

// Only the last answer decides, as for the confirmation. If the refused transfer was not for a new
// uplink TBF, both TBFs end. If it was, the uplink is given up and the downlink survives, unless
// the same request was changing it as well.
t_RtkState mac52_01MacphPackTransferRej(t_RtkObject*) {
  if (WaitForMore()) return nullptr;
  t_mac_Flags& f = s_mac_Flags;
  if (f.v_SignalTypeForRlcUp != MAC_SIGNAL_UP_NEW) return mac50_20AbnormalUpAndDwRel();
  // A test mode whose uplink TBF layer 1 refused is not entered: the downlink TBF goes on alone.
  // In test mode B the RLC uplink never had that TBF.
  const bool test = f.v_SignalTypeForRlcDw == MAC_SIGNAL_TEST_MODE;
  if (!test || s_mac_TestModeParameters.v_TestModeType != 1) {
    f.v_AbortUpTbf = 1;
    mac01_06SendRalUpTbfAbortInd(1);
  }
  // The refused request also carried new downlink resources, already saved in place of the old
  // ones, so the downlink TBF cannot simply carry on.
  if (f.v_SignalTypeForRlcDw == MAC_SIGNAL_MODIFY_IND) return mac33_20AbnormalDwRelease();
  if (f.v_SignalTypeForRlcDw == MAC_SIGNAL_NONE || test) {
    mac05_25ResetTbfInfo(1);
    return mac05_54NextState(s_mac_DwTbfEstablished);
  }
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, MAC_ERR_SIGNAL_52_REJ);
  return nullptr;
}

t_RtkState mac52_02RamAbortMacProcedureReq(t_RtkObject*) {
  // Answers still to come must not be counted into a later transfer phase.
  v_mac_NbNewTransferRequested = 0;
  // MAC_SIGNAL_NONE means the uplink TBF is already ending in this state, so a second abort must
  // not go to the RLC uplink.
  if (s_mac_Flags.v_SignalTypeForRlcUp == MAC_SIGNAL_NONE) return mac33_22AbortDwTbf();
  return mac50_24AbortUpAndDwTbf();
}

// ---- TransferRequestedForDwModifDuringUp -------------------------------------------------------------
t_RtkState mac53_00MacphPackTransferCnf(t_RtkObject*) {
  if (mac05_64ConsumePendingTransfer()) return nullptr;
  t_mac_Flags& f = s_mac_Flags;
  t_mac_DownlinkTbf& dw = s_mac_DownlinkTbf;
  t_mac_UplinkTbf& up = s_mac_UplinkTbf;
  // First the downlink's news, then the uplink's, then one filter update for both. With no
  // downlink left the function returns from this switch, so the code after it can count on a
  // downlink TBF being present.
  switch (f.v_SignalTypeForRlcDw) {
    case MAC_SIGNAL_NONE:
      // The downlink TBF is gone: the uplink one goes on once the RLC downlink answered the abort.
      return mac05_54NextState(f.v_SignalTypeForRlcUp == MAC_SIGNAL_NONE && f.v_UpReleasing ? s_mac_NormalReleasingUpTbf
                                                                                            : s_mac_UpTbfEstablished);
    case MAC_SIGNAL_MODIFY_IND:
      // A new TBF (v_DwNewEstabFlag) was given to the RLC downlink with its assignment.
      if (dw.v_DwTfiChangeFlag) mac02_03SendRalDwTbfModifyInd();
      break;
    case MAC_SIGNAL_DW_NEW:
      mac02_02SendRalDwTbfEstablishInd(0);
      // Forces the filter update below: a TBF established just now has no earlier TFI to differ
      // from, so nothing else would raise it.
      dw.v_DwTfiChangeFlag = 1;
      break;
    case MAC_SIGNAL_INVALID:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_SIGNAL_53);
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, MAC_ERR_SIGNAL_53_OTHER);
      return nullptr;
  }
  switch (f.v_SignalTypeForRlcUp) {
    case MAC_SIGNAL_MODIFY_IND:
      mac01_02SendRalUpTbfModifyCnfInd(RAL_UP_TBF_MODIFY_IND);
      break;
    case MAC_SIGNAL_MODIFY_CNF:
      mac01_02SendRalUpTbfModifyCnfInd(RAL_UP_TBF_MODIFY_CNF);
      break;
    case MAC_SIGNAL_NONE:
      break;
    case MAC_SIGNAL_INVALID:
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_SIGNAL_53);
      break;
    default:
      din3_0GeneralDefense(DIN_BLOCKING_ERROR, MAC_ERR_SIGNAL_53_OTHER);
      return nullptr;
  }
  if (dw.v_DwTfiChangeFlag || dw.v_DwNewEstabFlag || dw.v_DwTimeslotAllocChangeFlag || up.v_UpTfiChangeFlag ||
      up.v_UpTimeslotAllocChangeFlag) {
    Filter(5);
    dw.v_DwTfiChangeFlag = 0;
    dw.v_DwNewEstabFlag = 0;
    dw.v_DwTimeslotAllocChangeFlag = 0;
    up.v_UpTfiChangeFlag = 0;
    up.v_UpTimeslotAllocChangeFlag = 0;
  }
  // A downlink TBF was changed or set up while the uplink one is being released. That release
  // continues, and v_DwOngoing makes mac22_04 and mac22_05 handle the downlink TBF beside it.
  if (f.v_SignalTypeForRlcUp == MAC_SIGNAL_NONE && f.v_UpReleasing) {
    f.v_DwOngoing = 1;
    return mac05_54NextState(s_mac_NormalReleasingUpTbf);
  }
  return mac05_54NextState(s_mac_UpAndDwTbfEstablished);
}

// What ends depends on what the RLC downlink knows. A new downlink TBF is told to it only on
// confirmation, so after a refusal there is nothing to abort there, and an uplink TBF that was not
// changed goes on. A refused change of existing TBFs ends both.
t_RtkState mac53_01MacphPackTransferRej(t_RtkObject*) {
  if (mac05_64ConsumePendingTransfer()) return nullptr;
  t_mac_Flags& f = s_mac_Flags;
  if (f.v_SignalTypeForRlcDw == MAC_SIGNAL_DW_NEW) {
    if (f.v_SignalTypeForRlcUp == MAC_SIGNAL_NONE) {
      mac05_25ResetTbfInfo(2);
      return mac05_54NextState(s_mac_UpTbfEstablished);
    }
    // The uplink TBF ends too: it was changed with the downlink one that failed.
    Filter(0);
    AbortUp();
    mac03_02SendRamStopMacProcedureInd();
    mac05_25ResetTbfInfo(3);
    return StoppedState();
  }
  return mac50_20AbnormalUpAndDwRel();
}

t_RtkState mac53_02RamAbortMacProcedureReq(t_RtkObject*) {
  // Any other type means a downlink TBF still exists or is being set up, and both directions are
  // aborted.
  if (s_mac_Flags.v_SignalTypeForRlcDw != MAC_SIGNAL_NONE) return mac50_24AbortUpAndDwTbf();
  // The downlink TBF is already gone: only the uplink one is aborted.
  Filter(0);
  AbortUp();
  mac05_10SendEmptyMsg(RAM_ABORT_MAC_PROCEDURE_CNF, PROCESS_RR);
  mac05_25ResetTbfInfo(3);
  s_mac_Flags.v_L1State = 0;
  return s_mac_WaitingInfos;
}

t_RtkState mac53_03RalUpPacketAccessFailureReq(t_RtkObject*) {
  t_mac_Flags& f = s_mac_Flags;
  if (f.v_SignalTypeForRlcDw != MAC_SIGNAL_DW_NEW) return mac33_20AbnormalDwRelease();
  Filter(0);
  mac03_02SendRamStopMacProcedureInd();
  // The RLC uplink reported the failure itself and the RLC downlink was never told of the new TBF,
  // so neither is sent an abort. Both flags are cleared so that no answer is waited for on the way
  // to StoppedState.
  f.v_AbortUpTbf = 0;
  f.v_AbortDwTbf = 0;
  mac05_25ResetTbfInfo(3);
  return StoppedState();
}

// ---- The uplink TBF beside the downlink one --------------------------------------------------------
namespace {
bool InUpModif() { return In(s_mac_WaitingForPacchAssignForUpModifDuringDw); }

// Both TBFs go on with the uplink assignment, or both end.
t_RtkState UpAssignmentDuringUpAndDw(const t_mac_PacketUplinkAssignment& sp_A) {
  // The sets are extracted before the single block type is ruled out, but the condition below
  // tests that type first, so they are not used for it. The save comes last and is reached only
  // when the tests pass.
  u8 tx = 0, ctrl = 0xFF;
  UplinkSet(sp_A, &tx, &ctrl);
  if (sp_A.v_AllocType == MAC_ALLOC_SINGLE ||
      mac05_08TestIfAllocIsCompliant(0x01 | 0x10, tx, 0, nullptr, 0xFF, sp_A.v_AllocType, ctrl, sp_A.a_Gamma) != 0 ||
      mac05_09SaveUplinkTbfInfo(&sp_A) == MAC_CAUSE_FREQ)
    return mac50_20AbnormalUpAndDwRel();
  // An assignment that arrives while an earlier transfer is open adds one awaited answer; from
  // another state the count starts at 1. Two assignments in a row give 2, so mac52_00 passes over
  // the first confirmation and reports only after the second.
  if (In(s_mac_TransferRequestedForUpModifDuringDw))
    ++v_mac_NbNewTransferRequested;
  else
    v_mac_NbNewTransferRequested = 1;
  mac04_06SendMacphPackTransferReq(2, 0);
  return s_mac_TransferRequestedForUpModifDuringDw;
}
}  // namespace

// Changes the uplink TBF beside the downlink one, whether the RLC uplink asked for it or the
// network acted by itself. A usable assignment goes to layer 1. Unusable frequencies or a refused
// allocation end both TBFs, an unreadable message only the uplink.
t_RtkState mac50_00RalPeerUpAssignReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerUpAssignReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  const bool modif = InUpModif();
  if (modif) StopT3168();
  t_mac_Flags& f = s_mac_Flags;
  // In the wait state this answers the RLC uplink's own request, hence a confirmation; otherwise
  // the change comes unasked and is an indication. mac52_00 sends whichever is recorded here.
  f.v_SignalTypeForRlcUp = modif ? MAC_SIGNAL_MODIFY_CNF : MAC_SIGNAL_MODIFY_IND;
  f.v_SignalTypeForRlcDw = MAC_SIGNAL_NONE;
  s_mac_UpAndDwTbf.v_ReceivedCtrlBlockFn = req->v_FrameNumber;
  s_mac_UpAndDwTbf.v_PollingExecTime = req->v_PollingExecTime;
  t_mac_PacketUplinkAssignment a;
  u8 res = 0;
  if (Decode(&a, mac08_12DecodePacketUplinkAssignment, req->a_PacketUplinkAssignment,
             sizeof req->a_PacketUplinkAssignment, &res)) {
    s_mac_UplinkTbf.v_UpPdchAssign = 0;
    return UpAssignmentDuringUpAndDw(a);
  }
  if (res == MAC_DEC_FREQ_UNUSABLE) {
    v_mac_RrmAction = 2;
    return mac50_20AbnormalUpAndDwRel();
  }
  // Not decodable: the uplink TBF ends, the downlink one goes on.
  const t_RtkState next = mac50_25AbnormalUpRelDuringDw();
  // mac50_25 sends a transfer request without touching the count, so the one answer to wait for is
  // set here.
  v_mac_NbNewTransferRequested = 1;
  return next;
}

t_RtkState mac50_08RalUpTbfReleaseReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_Release>(pp_Obj);
  if (req == nullptr) return nullptr;
  if (InUpModif()) StopT3168();
  // Causes 4 and 5 end the downlink TBF along with the uplink; 4 also leaves action 3 for RR, set
  // before the release because StoppedState reads it. The RLC uplink made the request, so only the
  // RLC downlink is sent an abort. All other causes end the uplink alone.
  if (req->v_RelCause == 4) {
    v_mac_RrmAction = 3;
    return mac33_20AbnormalDwRelease();
  }
  if (req->v_RelCause == 5) return mac33_20AbnormalDwRelease();
  Filter(3);
  s_mac_Flags.v_SignalTypeForRlcUp = MAC_SIGNAL_NONE;
  s_mac_Flags.v_SignalTypeForRlcDw = MAC_SIGNAL_NONE;
  mac05_25ResetTbfInfo(1);
  ++v_mac_NbNewTransferRequested;
  mac04_06SendMacphPackTransferReq(2, 1);
  return s_mac_TransferRequestedForUpModifDuringDw;
}

t_RtkState mac51_01T3168Expired(t_RtkObject*) {
  // Only the modification fails: the uplink TBF keeps the resources it had, and both TBFs run on.
  mac05_00SendReject(RAL_UP_TBF_MODIFY_REJ, MAC_CAUSE_T3168);
  return s_mac_UpAndDwTbfEstablished;
}

t_RtkState mac51_04RalPeerAccessRejectReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerAccessRejectReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  StopT3168();
  // Handles the reject's content before the uplink TBF's stored data is reset. The downlink TBF
  // goes on, as the reject concerns the uplink only.
  mac41_02ProcessAccessReject(pp_Obj);
  return mac50_25AbnormalUpRelDuringDw();
}

// As for the uplink TBF alone, the downlink TBF going on beside the uplink release.
t_RtkState mac50_03RalPeerAccessRejectReq(t_RtkObject* pp_Obj) {
  const t_RtkState next = mac47_03RalPeerAccessRejectReq(pp_Obj);
  // Set only when the shared handler really leaves the state; a reject it ignores must not mark
  // the downlink as standing beside an uplink release.
  if (next != nullptr) s_mac_Flags.v_DwOngoing = 1;
  return next;
}

t_RtkState mac50_07RalUpTbfModifyReq(t_RtkObject* pp_Obj) {
  // The handler for an uplink TBF alone does the work, but its next state knows nothing of the
  // downlink, so it is used only as a yes or no and replaced by the wait state for both TBFs.
  if (mac47_07RalUpTbfModifyReq(pp_Obj) == nullptr) return nullptr;
  s_mac_Flags.v_SignalTypeForRlcDw = MAC_SIGNAL_NONE;
  return s_mac_WaitingForPacchAssignForUpModifDuringDw;
}

// Layer 1's answers to a fixed-allocation repeat request while both TBFs run (50 to 53).
t_RtkState mac50_30MacphPackRepeatAllocCnf(t_RtkObject*) {
  mac05_81RepeatAllocDone();
  t_mac_UplinkTbf& up = s_mac_UplinkTbf;
  // The state stays as it is; the filter is renewed only if the repeated allocation changed the
  // uplink's TFI or timeslots, and the flags are cleared so that a later confirmation does not do
  // it again.
  if (up.v_UpTfiChangeFlag || up.v_UpTimeslotAllocChangeFlag) {
    Filter(5);
    up.v_UpTfiChangeFlag = 0;
    up.v_UpTimeslotAllocChangeFlag = 0;
  }
  return nullptr;
}

t_RtkState mac50_31MacphPackRepeatAllocRej(t_RtkObject*) {
  if (mac05_82RepeatAllocRejAbsorbed(MAC_ERR_REPEAT_ALLOC_REJ_50)) return nullptr;
  // A refusal that was not absorbed ends both TBFs. T3168 may be running, as this also serves the
  // wait for a modification, and mac50_20 does not stop it.
  StopT3168();
  return mac50_20AbnormalUpAndDwRel();
}

// ---- An uplink assignment in test mode ---------------------------------------------------------------
t_RtkState mac56_07RalPeerUpAssignReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerUpAssignReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  s_mac_UpAndDwTbf.v_ReceivedCtrlBlockFn = req->v_FrameNumber;
  s_mac_UpAndDwTbf.v_PollingExecTime = req->v_PollingExecTime;
  t_mac_PacketUplinkAssignment a;
  u8 res = 0;
  const bool decoded = Decode(&a, mac08_12DecodePacketUplinkAssignment, req->a_PacketUplinkAssignment,
                              sizeof req->a_PacketUplinkAssignment, &res);
  u8 tx = 0, ctrl = 0xFF;
  if (decoded) UplinkSet(a, &tx, &ctrl);
  if (decoded && a.v_AllocType != MAC_ALLOC_SINGLE &&
      mac05_08TestIfAllocIsCompliant(0x01 | 0x10, tx, 0, nullptr, 0xFF, a.v_AllocType, ctrl, a.a_Gamma) == 0) {
    mac05_09SaveUplinkTbfInfo(&a);
    // In test mode there may be no downlink TFI: 3 then tells layer 1 there is no downlink TBF,
    // while 2 leaves an existing one unchanged.
    mac04_06SendMacphPackTransferReq(s_mac_DownlinkTbf.v_DwTfi != 0xFF ? 2 : 3, 0);
    ++v_mac_NbNewTransferRequested;
    return nullptr;
  }
  // Written in both cases, so that an action left from earlier cannot send mac50_20 to the wrong
  // state: 2 leads to s_mac_WaitingInfos, 0 to the return to idle.
  v_mac_RrmAction = res == MAC_DEC_FREQ_UNUSABLE ? 2 : 0;
  return mac50_20AbnormalUpAndDwRel();
}

// ---- PACKET TIMESLOT RECONFIGURE -------------------------------------------------------------------
namespace {
// Decodes the message (its carrying frame and poll time kept): the decoding result.
u8 DecodeReconfigure(const t_mac_RalPeerTimeslotReconfReq* pp_Req, t_mac_PacketTimeslotReconfigure* pp_Out) {
  s_mac_UpAndDwTbf.v_ReceivedCtrlBlockFn = pp_Req->v_FrameNumber;
  s_mac_UpAndDwTbf.v_PollingExecTime = pp_Req->v_PollingExecTime;
  u8 res = 0;
  Decode(pp_Out, mac08_11DecodePacketTimeslotReconfigure, pp_Req->a_PacketTimeslotReconfigure,
         sizeof pp_Req->a_PacketTimeslotReconfigure, &res);
  return res;
}

// 0xFF means the message gives no uplink TFI. That is acceptable for a TBF that already has one,
// but not in mac35_04, where the uplink TBF is new.
u8 UplinkTfi(const t_mac_PacketTimeslotReconfigure& sp_M) {
  return sp_M.v_AllocType == MAC_ALLOC_FIXED ? sp_M.u_UpAlloc.s_FixedAlloc.v_Tfi : sp_M.u_UpAlloc.s_DynAlloc.v_Tfi;
}

// The compliance tests on the fixed allocation's set with its downlink control timeslot, or on the
// dynamic set; another allocation type fails.
bool ReconfigureUsable(const t_mac_PacketTimeslotReconfigure& sp_M, u16 vp_Tests) {
  // Any failed bit makes the message unusable, whereas mac07_33 weighs the bits one by one. The
  // same call tests the uplink and downlink sets, so the two are judged together.
  if (sp_M.v_AllocType == MAC_ALLOC_FIXED) {
    const t_mac_FixedAlloc& f = sp_M.u_UpAlloc.s_FixedAlloc;
    return mac05_08TestIfAllocIsCompliant(vp_Tests, f.v_TimeslotAllocation, sp_M.v_TimeslotAllocDw, nullptr,
                                          sp_M.v_RlcModeDw, sp_M.v_AllocType, f.v_DwCtrlTimeslot, sp_M.a_Gamma) == 0;
  }
  if (sp_M.v_AllocType != MAC_ALLOC_DYNAMIC) return false;
  return mac05_08TestIfAllocIsCompliant(vp_Tests, sp_M.u_UpAlloc.s_DynAlloc.v_TimeslotAllocation,
                                        sp_M.v_TimeslotAllocDw, nullptr, sp_M.v_RlcModeDw, sp_M.v_AllocType, 0xFF,
                                        sp_M.a_Gamma) == 0;
}

// Adds up to 0x1B. mac35_04 asks for the same tests without 0x10.
constexpr u16 kReconfigureTests = 0x01 | 0x02 | 0x08 | 0x10;

// Decoded and usable beside the TBFs, then saved: true. A decoding result 35 sets RR action 2.
bool TakeReconfigure(const t_mac_RalPeerTimeslotReconfReq* pp_Req) {
  t_mac_PacketTimeslotReconfigure m;
  const u8 res = DecodeReconfigure(pp_Req, &m);
  if (res != MAC_DEC_OK) {
    if (res == MAC_DEC_FREQ_UNUSABLE) v_mac_RrmAction = 2;
    return false;
  }
  return ReconfigureUsable(m, kReconfigureTests) && mac05_24SaveTimeslotReconfInfo(&m) != MAC_CAUSE_FREQ;
}
}  // namespace

// One message grants the awaited uplink TBF and changes the downlink one. Since it concerns both,
// a failure refuses the uplink request and also ends the downlink TBF, unlike a failed plain
// assignment in mac35_03.
t_RtkState mac35_04RalPeerTimeslotReconfReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerTimeslotReconfReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  // Read before v_TestMode is cleared below, as the confirmation at the end depends on who asked
  // for the uplink.
  const bool asked = RlcAskedForUplink();
  StopT3168();
  t_mac_PacketTimeslotReconfigure m;
  const u8 res = DecodeReconfigure(req, &m);
  u8 cause = 0;
  if (res != MAC_DEC_OK) {
    if (res == MAC_DEC_FREQ_UNUSABLE) v_mac_RrmAction = 2;
    cause = res == MAC_DEC_FREQ_UNUSABLE ? MAC_CAUSE_FREQ : MAC_CAUSE_NOT_DECODABLE;
  } else if ((s_mac_UpAndDwTbf.v_MacMode != 0xFF && m.v_AllocType != s_mac_UpAndDwTbf.v_MacMode) ||
             UplinkTfi(m) == 0xFF || !ReconfigureUsable(m, 0x01 | 0x02 | 0x08) ||
             mac05_24SaveTimeslotReconfInfo(&m) == MAC_CAUSE_FREQ) {
    cause = MAC_CAUSE_UNUSABLE;
  }
  if (cause != 0) {
    // RefuseUplinkRequest looks at v_TestMode, so the flag may be cleared only afterwards.
    RefuseUplinkRequest(cause);
    s_mac_Flags.v_TestMode = 0;
    return mac33_20AbnormalDwRelease();
  }
  t_mac_Flags& f = s_mac_Flags;
  if (f.v_TestMode) {
    f.v_SignalTypeForRlcDw = MAC_SIGNAL_TEST_MODE;
    mac15_01NoteUplinkForTestMode(true);
    if (s_mac_TestModeParameters.v_TestModeType == 1) mac02_08SendRalDwTestModeInd();
    f.v_TestMode = 0;
  } else {
    // Lets mac52_00 tell the RLC downlink of a changed TFI together with the start of the uplink
    // TBF.
    f.v_SignalTypeForRlcDw = MAC_SIGNAL_MODIFY_IND;
  }
  f.v_SignalTypeForRlcUp = MAC_SIGNAL_UP_NEW;
  mac04_06SendMacphPackTransferReq(0, 0);
  v_mac_NbNewTransferRequested = 1;
  s_mac_UplinkTbf.v_UpPdchAssign = 0;
  if (asked) mac01_00SendRalUpTbfEstablishCnf(1);
  return s_mac_TransferRequestedForUpModifDuringDw;
}

t_RtkState mac50_02RalPeerTimeslotReconfReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerTimeslotReconfReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  const bool modif = InUpModif();
  if (modif) StopT3168();
  // A false result covers an unreadable message, a refused allocation and frequencies that cannot
  // be used. T3168 is already stopped by then, as mac50_20 does not do it.
  if (!TakeReconfigure(req)) return mac50_20AbnormalUpAndDwRel();
  s_mac_Flags.v_SignalTypeForRlcUp = modif ? MAC_SIGNAL_MODIFY_CNF : MAC_SIGNAL_MODIFY_IND;
  s_mac_Flags.v_SignalTypeForRlcDw = MAC_SIGNAL_MODIFY_IND;
  mac04_06SendMacphPackTransferReq(0, 0);
  // Goes to the state whose confirmation handles a modification in both directions; mac52_00 looks
  // at the downlink signal only for a new uplink TBF.
  return s_mac_TransferRequestedForDwModifDuringUp;
}

t_RtkState mac52_03RalPeerTimeslotReconfReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerTimeslotReconfReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  t_mac_PacketTimeslotReconfigure m;
  const u8 res = DecodeReconfigure(req, &m);
  if (res != MAC_DEC_OK) {
    v_mac_NbNewTransferRequested = 0;
    if (res == MAC_DEC_FREQ_UNUSABLE) v_mac_RrmAction = 2;
    return mac50_20AbnormalUpAndDwRel();
  }
  if (!ReconfigureUsable(m, kReconfigureTests) || mac05_24SaveTimeslotReconfInfo(&m) == MAC_CAUSE_FREQ)
    return mac50_20AbnormalUpAndDwRel();
  mac04_06SendMacphPackTransferReq(0, 0);
  // The signal types set with the earlier request are kept, so RLC is told of the change once,
  // after the last confirmation. The count makes mac52_00 pass over the answer to the request this
  // one replaces.
  ++v_mac_NbNewTransferRequested;
  return nullptr;
}

t_RtkState mac56_06RalPeerTimeslotReconfReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerTimeslotReconfReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  t_mac_PacketTimeslotReconfigure m;
  const u8 res = DecodeReconfigure(req, &m);
  if (res != MAC_DEC_OK) {
    if (res == MAC_DEC_FREQ_UNUSABLE) v_mac_RrmAction = 2;
    return mac50_20AbnormalUpAndDwRel();
  }
  if (!ReconfigureUsable(m, kReconfigureTests) || mac05_24SaveTimeslotReconfInfo(&m) == MAC_CAUSE_FREQ) {
    // The message was readable but its allocation cannot be used: with no action for RR, mac50_20
    // leads to the return to idle and not to s_mac_WaitingInfos.
    v_mac_RrmAction = 0;
    return mac50_20AbnormalUpAndDwRel();
  }
  mac04_06SendMacphPackTransferReq(0, 0);
  // Test mode goes on while layer 1 applies the change; the count records one more answer to come.
  ++v_mac_NbNewTransferRequested;
  return nullptr;
}
