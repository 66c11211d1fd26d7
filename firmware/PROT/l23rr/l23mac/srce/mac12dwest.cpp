// Downlink TBF establishment: an assignment received in packet idle (PACKET DOWNLINK ASSIGNMENT
// on the PCCCH, IMMEDIATE ASSIGNMENT on the CCCH, PDCH ASSIGNMENT on the dedicated channel) is
// kept, RR is asked for layer 1, and the TBF is given to layer 1 and to the RLC downlink.
#include <cstring>

#include "din3def.h"
#include "l1s_pdch.h"
#include "mac_dwproc.h"
#include "mac_up.h"

namespace {

constexpr u16 kCcchBlock = 23;  // an immediate assignment as RR hands it (from the L2 pseudo length)

void StopToIdle() {
  mac03_02SendRamStopMacProcedureInd();
  mac05_25ResetTbfInfo(3);
}

// A kept MA bitmap (length octet, then the value) over the cell allocation.
u8 DecodeKeptBitmap(const u8* pp_Kept, t_mac_MobileAllocation* pp_Ma) {
  const u8 len = pp_Kept[0] < MAC_FREQ_INFO_OCTETS ? pp_Kept[0] : static_cast<u8>(MAC_FREQ_INFO_OCTETS - 1);
  return mac08_32DecodeMaFromMaBitmapAndCellAlloc(pp_Kept + 1, len, s_mac_CellInfo.a_CellAllocation, pp_Ma);
}

// The second and then the first message of an immediate assignment into one record; both blocks
// released. True for a decoded downlink assignment.
bool DecodeImmediateAssignment(const t_mac_RamImmediateAssignForDwReq* pp_Req, u32 vp_MissingFirst) {
  std::memset(&s_mac_ImmediateAssignment, 0xFF, sizeof s_mac_ImmediateAssignment);
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  u8 res = MAC_DEC_NOT_DECODABLE;
  if (pp_Req->p_ImmediateAssignment1 == nullptr) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, vp_MissingFirst);
  } else {
    res = MAC_DEC_OK;
    if (pp_Req->p_ImmediateAssignment2 != nullptr)
      res = mac08_14DecodeCcchImmediateAssignment(pp_Req->p_ImmediateAssignment2, kCcchBlock,
                                                  &s_mac_ImmediateAssignment, &env);
    if (res == MAC_DEC_OK)
      res = mac08_14DecodeCcchImmediateAssignment(pp_Req->p_ImmediateAssignment1, kCcchBlock,
                                                  &s_mac_ImmediateAssignment, &env);
  }
  if (pp_Req->p_ImmediateAssignment1 != nullptr) RtkReleaseMemory(pp_Req->p_ImmediateAssignment1);
  if (pp_Req->p_ImmediateAssignment2 != nullptr) RtkReleaseMemory(pp_Req->p_ImmediateAssignment2);
  return res == MAC_DEC_OK && s_mac_ImmediateAssignment.v_UpOrDw == MAC_IA_DOWNLINK;
}

// The PDCH assignment (length octet, then the message) decoded; its block released. True for a
// decoded downlink assignment.
bool DecodePdchAssignment(const t_mac_RamPdchAssignReq* pp_Req) {
  std::memset(&s_mac_PdchAssignment, 0xFF, sizeof s_mac_PdchAssignment);
  if (pp_Req->p_PdchAssignment == nullptr) return false;
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  const u8 res = mac08_15DecodeCcchPdchAssignment(pp_Req->p_PdchAssignment + 1, pp_Req->p_PdchAssignment[0],
                                                  &s_mac_PdchAssignment, &env);
  RtkReleaseMemory(pp_Req->p_PdchAssignment);
  return res == MAC_DEC_OK && s_mac_PdchAssignment.v_UpOrDw == MAC_IA_DOWNLINK;
}

// The decoded immediate assignment becomes the stored downlink assignment (carrying frame unknown).
void TakeImmediateAssignment() {
  s_mac_UpAndDwTbf.v_ReceivedCtrlBlockFn = 0xFFFF;
  s_mac_DownAssignment = s_mac_ImmediateAssignment.u_IA.s_DwIA;
  s_mac_Flags.v_PollingCcch = s_mac_ImmediateAssignment.v_PollingCcch == 1 ? 1 : 0;
}

void TakePdchAssignment() {
  s_mac_UpAndDwTbf.v_ReceivedCtrlBlockFn = 0xFFFF;
  s_mac_DownAssignment = s_mac_PdchAssignment.u_PA.s_DwIA;
  s_mac_Flags.v_PollingCcch = 0;
}

bool SingleBlock() { return s_mac_DownAssignment.v_ImmDwSingleBlockAssign == 1; }

// The kept CCCH frequencies of the stored assignment: true when usable.
bool CcchFrequenciesUsable() {
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  return mac08_30DecodeCcchFreqParamsForDw(s_mac_DownAssignment.a_FrequencyInfoAT,
                                           &s_mac_DownAssignment.s_MobileAllocationAT, &env) == MAC_DEC_OK;
}

// A PACKET DOWNLINK ASSIGNMENT passed on by the RLC downlink, decoded into the stored one with
// its carrying frame and poll time: the decoding result.
u8 DecodePeerAssignment(const t_mac_RalPeerDwAssignReq* pp_Req) {
  t_mac_UpAndDwTbf& both = s_mac_UpAndDwTbf;
  both.v_ReceivedCtrlBlockFn = pp_Req->v_FrameNumber;
  both.v_PollingExecTime = pp_Req->v_PollingExecTime;
  std::memset(&s_mac_DownAssignment, 0xFF, sizeof s_mac_DownAssignment);
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  return mac08_01DecodePacketDownlinkAssignment(pp_Req->a_PacketDownlinkAssignment,
                                                sizeof pp_Req->a_PacketDownlinkAssignment, &s_mac_DownAssignment, &env);
}

// Compliance test 0x02 of the stored assignment's downlink set, with its gammas.
bool DownlinkSetCompliant() {
  const t_mac_PacketDownlinkAssignment& a = s_mac_DownAssignment;
  return mac05_08TestIfAllocIsCompliant(0x02, 0, a.v_TimeslotAllocation, nullptr, a.v_RlcMode, a.v_MacMode, 0xFF,
                                        a.a_Gamma) == 0;
}

}  // namespace

// ---- Frequencies of the stored assignment ------------------------------------------------------------
u8 mac12_00DecodeDwFrequencies() {
  t_mac_PacketDownlinkAssignment& a = s_mac_DownAssignment;
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  switch (a.v_FIType) {
    case MAC_FI_CCCH_PCD:
      return mac08_30DecodeCcchFreqParamsForDw(a.a_FrequencyInfoAT, &a.s_MobileAllocationAT, &env);
    case MAC_FI_FREQ_PARAMS: {
      t_mac_CsnReader r;
      mac08_40InitReader(&r, a.a_FrequencyInfoAT, sizeof a.a_FrequencyInfoAT, 0);
      return mac08_27DecodeFrequencyParametersIe(&r, &a.s_MobileAllocationAT, &env);
    }
    case MAC_FI_MA_AFTER:
      return DecodeKeptBitmap(a.a_FrequencyInfoAT, &a.s_MobileAllocationAT);
    case MAC_FI_MA_BEFORE:
      return DecodeKeptBitmap(a.a_FrequencyInfoBT, &a.s_MobileAllocationBT);
    case MAC_FI_MA_BOTH: {
      const u8 after = DecodeKeptBitmap(a.a_FrequencyInfoAT, &a.s_MobileAllocationAT);
      const u8 before = DecodeKeptBitmap(a.a_FrequencyInfoBT, &a.s_MobileAllocationBT);
      if (before != MAC_DEC_OK) return before;
      // The handset must not run past the starting time on an allocation it could not decode.
      return after == MAC_DEC_OK ? MAC_DEC_OK : MAC_DEC_NOT_DECODABLE;
    }
    default:
      return MAC_DEC_OK;  // no frequency information
  }
}

// ---- Packet idle ---------------------------------------------------------------------------------
void mac10_08StartRrmSynchroForDwEstabWithPDA() {
  mac04_15ClearCtrlBlockQueue();
  mac03_00SendRamStartMacProcedureInd(3);
  v_mac_RrmAction = 0;
}

t_RtkState mac07_30RalPeerDwAssignReqBeforeSynchro(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerDwAssignReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  const t_RtkState s = mac00_02ActiveState();
  const u8 res = DecodePeerAssignment(req);
  if (res != MAC_DEC_OK || s_mac_DownAssignment.v_Tsc == 0xFF) {
    if (s == s_mac_WaitingForRrmSynchroForDwEstab) {
      StopToIdle();
      return s_mac_WaitingForReturnToIdle;
    }
    return nullptr;  // dropped
  }
  const bool usable = DownlinkSetCompliant();
  s_mac_DownAssignment.v_PDAInIdle52 = 1;
  const bool tfi = s_mac_DownAssignment.v_DwTfi != 0xFF;
  if (s == s_mac_WaitingForRrmSynchroForDwEstab) {
    if (usable) return nullptr;  // the newer assignment is used when RR answers
    StopToIdle();
    return s_mac_WaitingForReturnToIdle;
  }
  if (!usable || !tfi) return nullptr;
  if (s == s_mac_WaitingForRrmSynchroForCtrlBlockSending)
    mac05_00SendReject(RAM_SEND_CTRL_BLOCK_REJ, MAC_CAUSE_DW_FIRST);
  else if (s == s_mac_WaitingForRrmSynchroForUpEstab)
    mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_DW_FIRST);
  else if (s != s_mac_PacketIdle) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, MAC_ERR_PDA_BEFORE_SYNCHRO);
    return nullptr;
  }
  mac10_08StartRrmSynchroForDwEstabWithPDA();
  return s_mac_WaitingForRrmSynchroForDwEstab;
}

t_RtkState mac10_02RamImmediateAssignForDwReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RamImmediateAssignForDwReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  v_mac_NbNewTransferRequested = 0;
  s_mac_UpAndDwTbf.v_PollingExecTime = MAC_NO_POLL;
  if (!DecodeImmediateAssignment(req, MAC_ERR_IA_NO_FIRST_IDLE)) return nullptr;
  mac04_15ClearCtrlBlockQueue();
  TakeImmediateAssignment();
  if (!SingleBlock()) {
    mac10_08StartRrmSynchroForDwEstabWithPDA();
    return s_mac_WaitingForRrmSynchroForDwEstab;
  }
  if (CcchFrequenciesUsable()) mac04_02SendMacphPackDlSingleBlockReq();
  return nullptr;
}

t_RtkState mac10_03RamPdchAssignForDwReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RamPdchAssignReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  if (!DecodePdchAssignment(req)) return nullptr;
  TakePdchAssignment();
  s_mac_DownlinkTbf.v_DwPdchAssign = 1;
  mac04_15ClearCtrlBlockQueue();
  if (!SingleBlock()) {
    mac10_08StartRrmSynchroForDwEstabWithPDA();
    return s_mac_WaitingForRrmSynchroForDwEstab;
  }
  if (mac12_00DecodeDwFrequencies() == MAC_DEC_OK) mac04_02SendMacphPackDlSingleBlockReq();
  return nullptr;
}

// ---- WaitingForRrmSynchroForDwEstab ---------------------------------------------------------------------
t_RtkState mac31_00RaaStartMacProcedureRsp(t_RtkObject* pp_Obj) {
  const auto* rsp = mac_BodyAs<t_mac_RaaStartMacProcedureRsp>(pp_Obj);
  if (rsp == nullptr) return nullptr;
  s_mac_Flags.v_L1State = 1;
  if (rsp->v_MacProcedureType != 3) {
    mac05_59ReleaseStartRsp(rsp);
    return nullptr;
  }
  // The stored assignment is the procedure's: the response's own copies (none are expected) are
  // decoded aside and released.
  const t_mac_PacketDownlinkAssignment kept = s_mac_DownAssignment;
  const u8 res = mac05_20SaveRaaStartMacProcedureRspInfos(rsp);
  s_mac_DownAssignment = kept;
  if (res == 0) {
    StopToIdle();
    return s_mac_WaitingForReturnToIdle;
  }
  const u8 freq = mac12_00DecodeDwFrequencies();
  if (freq == MAC_DEC_NOT_DECODABLE) {
    StopToIdle();
    return s_mac_WaitingForReturnToIdle;
  }
  if (freq != MAC_DEC_FREQ_UNUSABLE && res != 4 && mac05_19SaveDownTbfInfo(&s_mac_DownAssignment) != MAC_CAUSE_FREQ) {
    if (s_mac_Flags.v_PollingCcch)
      mac05_22SendCtrlAck(s_mac_DownlinkTbf.v_TimeslotAllocDw, s_mac_UpAndDwTbf.v_StartingTime);
    s_mac_Flags.v_NextMacProcResult = rsp->v_NextMacProcResult & 1;
    mac04_06SendMacphPackTransferReq(0, 3);
    return s_mac_TransferRequestedForDwEstab;
  }
  v_mac_RrmAction = 2;
  StopToIdle();
  return s_mac_WaitingInfos;
}

t_RtkState mac31_01RamStartMacProcedureErr(t_RtkObject* pp_Obj) {
  const auto* err = mac_BodyAs<t_mac_RamStartMacProcedureErr>(pp_Obj);
  if (err == nullptr || err->v_MacProcedureType != 3) return nullptr;
  mac05_25ResetTbfInfo(3);
  return s_mac_WaitingInfos;
}

t_RtkState mac31_02RamImmediateAssignForDwReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RamImmediateAssignForDwReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  if (!DecodeImmediateAssignment(req, MAC_ERR_IA_NO_FIRST_31)) {
    StopToIdle();
    return s_mac_WaitingForReturnToIdle;
  }
  TakeImmediateAssignment();
  if (!CcchFrequenciesUsable()) return nullptr;
  if (!SingleBlock()) return nullptr;  // replaces the earlier one, used when RR answers
  mac04_02SendMacphPackDlSingleBlockReq();
  StopToIdle();
  return s_mac_WaitingForReturnToIdle;
}

t_RtkState mac31_03RamPdchAssignForDwReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RamPdchAssignReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  if (!DecodePdchAssignment(req)) {
    StopToIdle();
    return s_mac_WaitingForReturnToIdle;
  }
  TakePdchAssignment();
  s_mac_DownlinkTbf.v_DwPdchAssign = 1;
  if (s_mac_DownAssignment.v_FIType != 0xFF && mac12_00DecodeDwFrequencies() != MAC_DEC_OK) return nullptr;
  if (!SingleBlock()) return nullptr;
  mac04_02SendMacphPackDlSingleBlockReq();
  StopToIdle();
  return s_mac_WaitingForReturnToIdle;
}

// Answers to a transfer request of an uplink procedure given up for this downlink one.
t_RtkState mac31_04MacphPackTransferCnfRej(t_RtkObject*) {
  if (v_mac_NbNewTransferRequested > 0) --v_mac_NbNewTransferRequested;
  return nullptr;
}

// ---- TransferRequestedForDwEstab ---------------------------------------------------------------------
t_RtkState mac32_00MacphPackTransferCnf(t_RtkObject*) {
  if (s_mac_Flags.v_L1State != 2) {
    s_mac_Flags.v_L1State = 2;
    mac03_03SendRamL1ChangeStateInd(2);
  }
  if (mac05_64ConsumePendingTransfer()) return nullptr;
  mac05_10SendEmptyMsg(RAM_MAC_IS_READY_IND, PROCESS_RR);
  t_mac_DownlinkTbf& dw = s_mac_DownlinkTbf;
  mac02_02SendRalDwTbfEstablishInd(dw.v_DwPdchAssign ? 1 : 0);
  dw.v_DwPdchAssign = 0;
  v_mac_RrmAction = 0;
  mac02_07SendRalRefToFilterInd(2, 3, 0, 0xFFFF, 0xFFFF, 0xFF);
  mac01_01SendRalUpMacIsReadyInd(0, 0);
  dw.v_DwTfiChangeFlag = 0;
  return mac05_54NextState(s_mac_DwTbfEstablished);
}

t_RtkState mac32_01MacphPackTransferRej(t_RtkObject*) {
  if (mac05_64ConsumePendingTransfer()) return nullptr;
  v_mac_RrmAction = s_mac_DownlinkTbf.v_DwPdchAssign ? 4 : 0;
  StopToIdle();
  return s_mac_WaitingForReturnToIdle;
}

t_RtkState mac32_03RamAbortMacProcedureReq(t_RtkObject*) {
  mac05_10SendEmptyMsg(RAM_ABORT_MAC_PROCEDURE_CNF, PROCESS_RR);
  mac05_25ResetTbfInfo(3);
  s_mac_Flags.v_L1State = 0;
  return s_mac_WaitingInfos;
}

t_RtkState mac32_04RamImmediateAssignForDwReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RamImmediateAssignForDwReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  if (!DecodeImmediateAssignment(req, MAC_ERR_IA_NO_FIRST_32)) {
    StopToIdle();
    return s_mac_WaitingForReturnToIdle;
  }
  TakeImmediateAssignment();
  if (!CcchFrequenciesUsable()) return nullptr;
  if (SingleBlock()) {
    mac04_02SendMacphPackDlSingleBlockReq();
    StopToIdle();
    return s_mac_WaitingForReturnToIdle;
  }
  if (!DownlinkSetCompliant()) {
    mac03_02SendRamStopMacProcedureInd();
    return s_mac_WaitingForReturnToIdle;
  }
  if (mac05_19SaveDownTbfInfo(&s_mac_DownAssignment) == MAC_CAUSE_FREQ) {
    mac05_25ResetTbfInfo(2);
    return nullptr;
  }
  ++v_mac_NbNewTransferRequested;
  mac04_06SendMacphPackTransferReq(0, 3);
  return nullptr;
}

// The network changes the assignment before the TBF starts.
t_RtkState mac07_31RalPeerDwAssignReqAfterRrmSynchro(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerDwAssignReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  if (mac00_02ActiveState() != s_mac_TransferRequestedForDwEstab) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, MAC_ERR_PDA_AFTER_SYNCHRO);
    return nullptr;
  }
  if (DecodePeerAssignment(req) != MAC_DEC_OK) return nullptr;
  if (s_mac_DownAssignment.v_FIType == MAC_FI_FREQ_PARAMS && mac12_00DecodeDwFrequencies() != MAC_DEC_OK) {
    v_mac_RrmAction = 2;
    StopToIdle();
    return s_mac_WaitingInfos;
  }
  s_mac_UpAndDwTbf.s_CurrentMa.v_MaNumber = 0xFF;
  if (DownlinkSetCompliant() && mac05_19SaveDownTbfInfo(&s_mac_DownAssignment) != MAC_CAUSE_FREQ) {
    ++v_mac_NbNewTransferRequested;
    mac04_06SendMacphPackTransferReq(0, 3);
    return nullptr;
  }
  mac03_02SendRamStopMacProcedureInd();
  return s_mac_WaitingForReturnToIdle;
}

// ---- A downlink assignment while an access runs on the PCCCH ----------------------------------------
namespace {
// The access ends in state s: the timer running there stops (no later state expects its expiry).
void StopAccessTimer(t_RtkState s) {
  if (s == s_mac_PrachForCtrlBlockSending || s == s_mac_PrachForUpEstab) {
    mac05_71StopTimer(MAC_T3186);
    return;
  }
  if (s == s_mac_AccessRejectedOrQueuedForUpEstab) mac05_71StopTimer(MAC_T3162);
  mac05_71StopTimer(MAC_T3170);
}
}  // namespace

// The downlink TBF takes precedence: the access is given up (cause 20) and layer 1, already
// granted by RR, serves the downlink TBF.
t_RtkState mac07_32PeerDwAssDuringCtrlBckSendOrUpEstAfterRrmSynch(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RalPeerDwAssignReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  const t_RtkState s = mac00_02ActiveState();
  const bool ctrlBlock = s == s_mac_PrachForCtrlBlockSending || s == s_mac_WaitingForPccchAssignForCtrlBlockSending ||
                         s == s_mac_AccessRejectedForCtrlBlockSending;
  const bool upEstab = s == s_mac_PrachForUpEstab || s == s_mac_WaitingForPccchAssignForUpEstab ||
                       s == s_mac_AccessRejectedOrQueuedForUpEstab;
  if (!ctrlBlock && !upEstab) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, MAC_ERR_PDA_DURING_ACCESS);
    return nullptr;
  }
  const u8 res = DecodePeerAssignment(req);
  if (res == MAC_DEC_OK && s_mac_DownAssignment.v_FIType == MAC_FI_FREQ_PARAMS &&
      mac12_00DecodeDwFrequencies() == MAC_DEC_FREQ_UNUSABLE) {
    // Neither the downlink TBF nor the access can go on; RR reads the cell again. The access
    // ends as on an unusable assignment of its own: bursts and timer stopped, the waiting
    // request refused once.
    if (s == s_mac_PrachForCtrlBlockSending || s == s_mac_PrachForUpEstab) mac05_76SendStopPrach();
    StopAccessTimer(s);
    v_mac_RrmAction = 2;
    mac02_07SendRalRefToFilterInd(2, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF);
    mac03_02SendRamStopMacProcedureInd();
    mac05_00SendReject(ctrlBlock ? RAM_SEND_CTRL_BLOCK_REJ : RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_FREQ);
    return mac05_75ResetAndLeave();
  }
  // Used only when complete: decoded, with a TSC and a downlink TFI, on a downlink set this
  // handset can receive; otherwise the access goes on.
  if (res != MAC_DEC_OK || s_mac_DownAssignment.v_Tsc == 0xFF || s_mac_DownAssignment.v_DwTfi == 0xFF ||
      !DownlinkSetCompliant())
    return nullptr;
  if (mac05_19SaveDownTbfInfo(&s_mac_DownAssignment) == MAC_CAUSE_FREQ) {
    mac05_25ResetTbfInfo(2);
    return nullptr;
  }
  StopAccessTimer(s);
  if (ctrlBlock) {
    mac05_00SendReject(RAM_SEND_CTRL_BLOCK_REJ, MAC_CAUSE_DW_FIRST);
  } else {
    mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_DW_FIRST);
    mac05_25ResetTbfInfo(1);
  }
  mac02_07SendRalRefToFilterInd(2, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF);
  mac04_06SendMacphPackTransferReq(0, 3);
  return s_mac_TransferRequestedForDwEstab;
}

// ---- An immediate assignment for the downlink once the uplink TBF was given to layer 1 ---------------
t_RtkState mac07_34RamImmediateAssignForDwReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RamImmediateAssignForDwReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  if (!DecodeImmediateAssignment(req, MAC_ERR_IA_NO_FIRST_UP)) return nullptr;
  const t_RtkState s = mac00_02ActiveState();
  const bool twoPhases = s == s_mac_WaitingForPacchAssignForUpEstabInTwoPhases;
  TakeImmediateAssignment();
  if (SingleBlock()) {
    if (!CcchFrequenciesUsable()) return nullptr;
    if (twoPhases)
      mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_DW_FIRST);
    else
      mac01_06SendRalUpTbfAbortInd(1);
    mac05_25ResetTbfInfo(1);
    mac03_02SendRamStopMacProcedureInd();
    mac04_02SendMacphPackDlSingleBlockReq();
    return s_mac_WaitingForReturnToIdle;
  }
  // The RLC uplink already had its confirmation in the one- and two-phase transfer states.
  if (twoPhases)
    mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_DW_FIRST);
  else
    mac01_06SendRalUpTbfAbortInd(2);
  mac05_25ResetTbfInfo(1);
  // One layer-1 answer of the uplink transfer request is still to come, unless it came already
  // (the two-phase state keeps a confirmation, or a refusal while the block's answer is awaited):
  // counting it then would take the downlink TBF's own answer for it, and the TBF would never start.
  const bool answered = s_mac_Flags.v_MacphPackTransferCnfReceived || s_mac_Flags.v_MacphPackTransferRejReceived;
  v_mac_NbNewTransferRequested = twoPhases && answered ? 0 : 1;
  mac10_08StartRrmSynchroForDwEstabWithPDA();
  return s_mac_WaitingForRrmSynchroForDwEstab;
}

// ---- A downlink assignment of RR's while an uplink TBF or a control block waits for RR ------------
namespace {
// The stored downlink assignment takes precedence over the request waiting for RR's start
// response, which is refused with cause 20: a TBF starts the downlink procedure; a single block
// whose frequencies are usable is requested from layer 1 once RR has stopped the procedure; a
// single block on frequencies MAC cannot use leaves the waiting request alone.
t_RtkState DownlinkBeforeUpSynchro(u16 vp_RejOp, bool vp_SingleBlockUsable) {
  if (!SingleBlock()) {
    mac05_00SendReject(vp_RejOp, MAC_CAUSE_DW_FIRST);
    mac10_08StartRrmSynchroForDwEstabWithPDA();
    return s_mac_WaitingForRrmSynchroForDwEstab;
  }
  if (!vp_SingleBlockUsable) return nullptr;
  s_mac_Flags.v_RequestDwSingleBlockToL1s = 1;
  mac03_02SendRamStopMacProcedureInd();
  mac05_00SendReject(vp_RejOp, MAC_CAUSE_DW_FIRST);
  return s_mac_WaitingForReturnToIdle;
}

t_RtkState ImmediateAssignBeforeUpSynchro(t_RtkObject* pp_Obj, u16 vp_RejOp) {
  const auto* req = mac_BodyAs<t_mac_RamImmediateAssignForDwReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  if (!DecodeImmediateAssignment(req, MAC_ERR_IA_NO_FIRST_UP)) return nullptr;  // MAC unchanged
  TakeImmediateAssignment();
  s_mac_UplinkTbf.v_UpPdchAssign = 0;
  return DownlinkBeforeUpSynchro(vp_RejOp, SingleBlock() && CcchFrequenciesUsable());
}

t_RtkState PdchAssignBeforeUpSynchro(t_RtkObject* pp_Obj, u16 vp_RejOp) {
  const auto* req = mac_BodyAs<t_mac_RamPdchAssignReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  if (!DecodePdchAssignment(req)) return nullptr;
  TakePdchAssignment();  // not received in packet idle: the RLC downlink's answer is not asked for
  s_mac_UplinkTbf.v_UpPdchAssign = 0;
  return DownlinkBeforeUpSynchro(vp_RejOp, SingleBlock() && mac12_00DecodeDwFrequencies() == MAC_DEC_OK);
}
}  // namespace

t_RtkState mac40_09RamImmediateAssignForDwReq(t_RtkObject* pp_Obj) {
  return ImmediateAssignBeforeUpSynchro(pp_Obj, RAL_UP_TBF_ESTABLISH_REJ);
}
t_RtkState mac40_10RamPdchAssignForDwReq(t_RtkObject* pp_Obj) {
  return PdchAssignBeforeUpSynchro(pp_Obj, RAL_UP_TBF_ESTABLISH_REJ);
}
t_RtkState mac60_04RamImmediateAssignForDwReq(t_RtkObject* pp_Obj) {
  return ImmediateAssignBeforeUpSynchro(pp_Obj, RAM_SEND_CTRL_BLOCK_REJ);
}
t_RtkState mac60_05RamPdchAssignForDwReq(t_RtkObject* pp_Obj) {
  return PdchAssignBeforeUpSynchro(pp_Obj, RAM_SEND_CTRL_BLOCK_REJ);
}
