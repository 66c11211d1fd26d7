// The MAC's side of its interface with RR: the messages to RR, cell changes, the return to
// idle, RR's abort, T3172 per cell, system information updates and the handlers many states
// share (control blocks RR wants sent during a TBF, layer 1's answers to them, requests that
// cannot be served now, further access bursts).
#include <cstring>
#include <initializer_list>

#include "din3def.h"
#include "mac_dwproc.h"

// ---- To RR -----------------------------------------------------------------------------------
void mac03_00SendRamStartMacProcedureInd(u8 vp_Type, bool vp_CtrlBlock) {
  auto* b = static_cast<t_mac_RamStartMacProcedureInd*>(mac05_51NewBody(sizeof(t_mac_RamStartMacProcedureInd)));
  if (b == nullptr) return;
  b->v_MacProcedureType = vp_Type;
  const t_mac_ChannelReqDesc& d = s_mac_UplinkTbf.s_ChannelReqDesc;
  switch (vp_Type) {
    case 3:  // downlink establishment
    case 4:  // control acknowledgement
      b->v_RadioPrio = b->v_RlcMode = b->v_LlPduType = b->v_PeakThroughput = 0;
      b->v_NbOctetCount = 0;
      break;
    case 2:  // re-establishment: the stored description, or none
      b->v_RadioPrio = d.v_RadioPrio;
      b->v_RlcMode = d.v_RlcMode;
      b->v_LlPduType = d.v_LlPduType;
      b->v_NbOctetCount = d.v_NbOctetCount;
      b->v_PeakThroughput = d.v_PeakThroughput;
      break;
    default:
      if (vp_CtrlBlock) {
        b->v_RadioPrio = b->v_RlcMode = b->v_LlPduType = b->v_PeakThroughput = 0;
        b->v_NbOctetCount = 23;
      } else {
        b->v_RadioPrio = d.v_RadioPrio;
        b->v_RlcMode = d.v_RlcMode;
        b->v_LlPduType = d.v_LlPduType;
        b->v_NbOctetCount = d.v_NbOctetCount;
        b->v_PeakThroughput = d.v_PeakThroughput;
      }
      break;
  }
  mac05_52Send(PROCESS_RR, RAM_START_MAC_PROCEDURE_IND, b);
}

void mac03_02SendRamStopMacProcedureInd() {
  auto* b = static_cast<t_mac_RamStopMacProcedureInd*>(mac05_51NewBody(sizeof(t_mac_RamStopMacProcedureInd)));
  if (b == nullptr) return;
  b->v_RrmAction = v_mac_RrmAction;
  mac05_52Send(PROCESS_RR, RAM_STOP_MAC_PROCEDURE_IND, b);
}

void mac03_03SendRamL1ChangeStateInd(u8 vp_NewL1State) {
  auto* b = static_cast<t_mac_RamL1ChangeStateInd*>(mac05_51NewBody(sizeof(t_mac_RamL1ChangeStateInd)));
  if (b == nullptr) return;
  b->v_NewL1State = vp_NewL1State;
  s_mac_Flags.v_L1State = vp_NewL1State & 3;
  mac05_52Send(PROCESS_RR, RAM_L1_CHANGE_STATE_IND, b);
}

// ---- Which states -----------------------------------------------------------------------------
namespace {
bool StateIn(std::initializer_list<t_RtkState> vp_States) {
  const t_RtkState s = mac00_02ActiveState();
  for (t_RtkState t : vp_States)
    if (t == s) return true;
  return false;
}
}  // namespace

bool mac05_56StateHasUplinkTbf() {
  return StateIn({s_mac_UpTbfEstablished, s_mac_WaitingForPacchAssignForUpModif, s_mac_TransferRequestedForUpModif,
                  s_mac_UpAndDwTbfEstablished, s_mac_WaitingForPacchAssignForUpModifDuringDw,
                  s_mac_TransferRequestedForUpModifDuringDw, s_mac_TransferRequestedForDwModifDuringUp,
                  s_mac_NormalReleasingUpTbf});
}

bool mac05_57StateHasDownlinkTbf() {
  if (StateIn({s_mac_NormalReleasingUpTbf})) return s_mac_Flags.v_DwOngoing != 0;
  return StateIn({s_mac_DwTbfEstablished, s_mac_TransferRequestedForDwModif,
                  s_mac_WaitingForPacchAssignForUpEstabDuringDw, s_mac_UpAndDwTbfEstablished,
                  s_mac_WaitingForPacchAssignForUpModifDuringDw, s_mac_TransferRequestedForUpModifDuringDw,
                  s_mac_TransferRequestedForDwModifDuringUp});
}

// Between RR's start response and the stop indication layer 1 is the MAC's: not in the idle
// states nor while the start response is awaited.
bool mac05_58LayerOneInUse() {
  return !StateIn({s_mac_WaitingInfos, s_mac_PacketIdle, s_mac_WaitingForRlcUpReadyRsp, s_mac_WaitingForReturnToIdle,
                   s_mac_WaitingForRrmSynchroForControlAckSending, s_mac_WaitingForRrmSynchroForCtrlBlockSending,
                   s_mac_WaitingForRrmSynchroForUpEstab, s_mac_WaitingForRrmSynchroForDwEstab});
}

// ---- Cell changes ----------------------------------------------------------------------------
bool mac20_01IsT3172RunningInTheNewCell(u16 vp_Arfcn) {
  for (const t_mac_Cell& c : a_mac_CellWithT3172) {
    if (c.v_Arfcn == vp_Arfcn && c.v_T3172Id != 0xFFFFFFFF) {
      s_mac_CurrentCell = c;
      mac02_07SendRalRefToFilterInd(1, 6, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF);
      return true;
    }
  }
  s_mac_CurrentCell = {0xFFFFFFFF, vp_Arfcn};
  if (!StateIn({s_mac_WaitingForRrmSynchroForUpEstab, s_mac_WaitingForRrmSynchroForCtrlBlockSending}))
    mac02_07SendRalRefToFilterInd(0, 6, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF);
  return false;
}

t_RtkState mac20_00RamMacProcedureAllowedReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RamMacProcedureAllowedReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  s_mac_Flags.v_L1State = 0;
  s_mac_Flags.v_NextMacProcResult = req->v_NextMacProcResult & 1;
  if (req->v_BcchArfcn == s_mac_CurrentCell.v_Arfcn) {
    mac01_01SendRalUpMacIsReadyInd(0, 0);
    mac05_10SendEmptyMsg(RAM_MAC_IS_READY_IND, PROCESS_RR);
    return mac05_54NextState(s_mac_PacketIdle);
  }
  mac20_01IsT3172RunningInTheNewCell(req->v_BcchArfcn);
  mac01_01SendRalUpMacIsReadyInd(1, 1);
  s_mac_Flags.v_CheckCtrlBlock = 1;
  return mac05_54NextState(s_mac_WaitingForRlcUpReadyRsp);
}

t_RtkState mac07_21RamMacProcedureAllowedReq(t_RtkObject* pp_Obj) {
  const auto* req = mac_BodyAs<t_mac_RamMacProcedureAllowedReq>(pp_Obj);
  if (req == nullptr) return nullptr;
  s_mac_Flags.v_NextMacProcResult = req->v_NextMacProcResult & 1;
  if (req->v_BcchArfcn == s_mac_CurrentCell.v_Arfcn) return nullptr;
  s_mac_Flags.v_CellAsChanged = 1;
  const bool barred = mac20_01IsT3172RunningInTheNewCell(req->v_BcchArfcn);
  const t_RtkState s = mac00_02ActiveState();
  if (s == s_mac_PacketIdle || s == s_mac_WaitingForRlcUpReadyRsp) {
    if (barred) return nullptr;
    mac01_01SendRalUpMacIsReadyInd(1, 1);
    s_mac_Flags.v_CheckCtrlBlock = 1;
    return s_mac_WaitingForRlcUpReadyRsp;
  }
  if (s == s_mac_WaitingForRrmSynchroForUpEstab)
    mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_NOT_READY);
  else if (s == s_mac_WaitingForRrmSynchroForCtrlBlockSending)
    mac05_00SendReject(RAM_SEND_CTRL_BLOCK_REJ, MAC_CAUSE_L1);
  else if (s != s_mac_WaitingForRrmSynchroForDwEstab && s != s_mac_WaitingForRrmSynchroForControlAckSending &&
           s != s_mac_PacketControlAckSending)
    return nullptr;
  mac03_02SendRamStopMacProcedureInd();
  mac05_25ResetTbfInfo(3);
  return s_mac_WaitingForReturnToIdle;
}

// ---- Return to idle and RR's abort -------------------------------------------------------------
t_RtkState mac21_00RamStopMacProcedureRsp(t_RtkObject*) {
  s_mac_Flags.v_L1State = 0;
  if (s_mac_Flags.v_RequestDwSingleBlockToL1s) {
    mac04_02SendMacphPackDlSingleBlockReq();
    s_mac_Flags.v_RequestDwSingleBlockToL1s = 0;
  }
  if (s_mac_CurrentCell.v_T3172Id != 0xFFFFFFFF) return mac05_54NextState(s_mac_PacketIdle);
  mac01_01SendRalUpMacIsReadyInd(s_mac_Flags.v_CellAsChanged ? 1 : 0, 1);
  s_mac_Flags.v_CellAsChanged = 0;
  return mac05_54NextState(s_mac_WaitingForRlcUpReadyRsp);
}

t_RtkState mac21_01RamAbortMacProcedureReq(t_RtkObject*) {
  s_mac_Flags.v_L1State = 0;
  mac05_10SendEmptyMsg(RAM_ABORT_MAC_PROCEDURE_CNF, PROCESS_RR);
  return s_mac_WaitingInfos;
}

// ---- T3172 per cell --------------------------------------------------------------------------
void mac05_14StartT3172(u32 vp_Ms) {
  u8 row = MAC_NB_T3172;
  for (u8 i = 0; i < MAC_NB_T3172; ++i) {
    if (a_mac_CellWithT3172[i].v_Arfcn == 0xFFFF) {
      row = i;
      break;
    }
  }
  if (row == MAC_NB_T3172) {
    // All rows used: the timer with the least time left makes room (the first on a tie).
    row = 0;
    u32 least = 0xFFFFFFFF;
    for (u8 i = 0; i < MAC_NB_T3172; ++i) {
      const u32 id = a_mac_CellWithT3172[i].v_T3172Id;
      const u32 left = id == 0xFFFFFFFF ? 0 : RtkTimerExtractValue(id);
      if (left < least) {
        least = left;
        row = i;
      }
    }
    if (a_mac_CellWithT3172[row].v_T3172Id != 0xFFFFFFFF) RtkStopTimer(a_mac_CellWithT3172[row].v_T3172Id);
  }
  const t_TimerID id = Rtk_TimerId(MAC_ID, ar_mac_T3172Type[row]);
  RtkStopTimer(id);
  a_mac_CellWithT3172[row] = {id, s_mac_CurrentCell.v_Arfcn};
  s_mac_CurrentCell.v_T3172Id = id;
  // Frames of 4.615 ms, two frames per kernel tick.
  const u32 ticks = static_cast<u32>((static_cast<u64>(vp_Ms) * 1000 / 4615) / 2 + 1);
  RtkStartTimer(id, Rtk06_3DetermineTaskNumber(PROCESS_MAC), ticks, RTK_TIMER_ONE_SHOT, 0);
}

void mac05_11StopT3172(u32 vp_Id) {
  RtkStopTimer(vp_Id);
  for (t_mac_Cell& c : a_mac_CellWithT3172) {
    if (c.v_T3172Id != vp_Id) continue;
    if (c.v_Arfcn == s_mac_CurrentCell.v_Arfcn) s_mac_CurrentCell.v_T3172Id = 0xFFFFFFFF;
    c = {0xFFFFFFFF, 0xFFFF};
  }
}

t_RtkState mac07_07T3172Expiry(t_RtkObject* pp_Obj) {
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_TIMER) {
    mac07_00BlockingUnexpectedEvent(pp_Obj);
    return nullptr;
  }
  const t_TimerID id = pp_Obj->u_ReceivedObj.v_TimerID;
  u8 row = MAC_NB_T3172;
  for (u8 i = 0; i < MAC_NB_T3172; ++i)
    if (ar_mac_T3172Type[i] == (id & 0xFFFF)) row = i;
  if (row == MAC_NB_T3172) {
    din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_T3172_TYPE);
    return nullptr;
  }
  // The whole row is freed: it may be taken again and the cell is no longer barred.
  const bool current = s_mac_CurrentCell.v_T3172Id == id;
  a_mac_CellWithT3172[row] = {0xFFFFFFFF, 0xFFFF};
  if (!current) return nullptr;
  s_mac_CurrentCell.v_T3172Id = 0xFFFFFFFF;
  mac02_07SendRalRefToFilterInd(0, 6, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF);
  const t_RtkState s = mac00_02ActiveState();
  if (s == s_mac_DwTbfEstablished || s == s_mac_TransferRequestedForDwModif) {
    mac01_01SendRalUpMacIsReadyInd(0, 0);
    return nullptr;
  }
  if (s == s_mac_WaitingForRrmSynchroForDwEstab || s == s_mac_TransferRequestedForDwEstab) return nullptr;
  if (s == s_mac_AccessRejectedOrQueuedForUpEstab) return s_mac_WaitingForPccchAssignForUpEstab;
  // Only packet idle waits for the RLC uplink's readiness now. A procedure or TBF that runs goes
  // on (leaving its state would drop it unanswered); the RLC uplink learns the end of the wait
  // when MAC returns to idle.
  if (s != s_mac_PacketIdle && s != s_mac_WaitingForRlcUpReadyRsp) return nullptr;
  mac01_01SendRalUpMacIsReadyInd(s_mac_Flags.v_CellAsChanged ? 1 : 0, 1);
  s_mac_Flags.v_CellAsChanged = 0;
  return s_mac_WaitingForRlcUpReadyRsp;
}

void mac05_55StartT3168() {
  const t_TimerID id = Rtk_TimerId(MAC_ID, MAC_T3168);
  // T3168 in units of 500 ms, as frames of 4.615 ms, two frames per tick.
  const u32 ticks = static_cast<u32>((static_cast<u64>(s_mac_CellInfo.v_T3168Value) * 500000 / 4615) / 2 + 1);
  RtkStopTimer(id);
  RtkStartTimer(id, Rtk06_3DetermineTaskNumber(PROCESS_MAC), ticks, RTK_TIMER_ONE_SHOT, 0);
}

// ---- System information updates ---------------------------------------------------------------
namespace {
// What PSI1 and PSI13 both update: T3168, the access burst and control acknowledgement types
// (stored), then power control, the RLC parameters and T3192 (told where they are in use).
template <typename T>
void UpdateCommon(const T& sp_R) {
  s_mac_CellInfo.v_T3168Value = sp_R.v_T3168Value;
  s_mac_CellInfo.v_AccessBurstType = sp_R.v_AccBurstType;
  s_mac_CellInfo.v_CtrlAckType = sp_R.v_CtrlAckType;
  const t_mac_GlobalPowCtrlParam& sp_Pc = sp_R.s_GlobalPowCtrlParam;
  const t_mac_RlcUpParam& sp_Rlc = sp_R.s_RlcUpParam;
  const u8 vp_T3192 = sp_R.v_T3192Value;
  if (std::memcmp(&s_mac_UpAndDwTbf.s_GlobalPowCtrlParam, &sp_Pc, sizeof sp_Pc) != 0) {
    s_mac_UpAndDwTbf.s_GlobalPowCtrlParam = sp_Pc;
    if (mac05_58LayerOneInUse()) mac04_09SendMacphPackUpdateTaTxReq(1);
  }
  if (std::memcmp(&s_mac_CellInfo.s_RlcUpParam, &sp_Rlc, sizeof sp_Rlc) != 0) {
    s_mac_CellInfo.s_RlcUpParam = sp_Rlc;
    if (mac05_56StateHasUplinkTbf()) mac01_04SendRalUpUpdateConfigInd();
  }
  if (s_mac_CellInfo.v_T3192Value != vp_T3192) {
    s_mac_CellInfo.v_T3192Value = vp_T3192;
    if (mac05_57StateHasDownlinkTbf()) mac02_06SendRalDwUpdateConfigInd(vp_T3192);
  }
}
}  // namespace

t_RtkState mac07_02RaaUpdatePsi1Req(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RaaUpdatePsi1Req>(pp_Obj);
  if (r == nullptr) return nullptr;
  UpdateCommon(*r);
  return nullptr;
}

t_RtkState mac07_04RaaUpdatePsi13Req(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RaaUpdatePsi13Req>(pp_Obj);
  if (r == nullptr) return nullptr;
  s_mac_CellInfo.s_GprsMaSi13Psi13 = r->s_MaStruct;
  s_mac_CellInfo.v_ChangeMark = r->v_ChangeMark;
  if (r->s_GprsMobileAllocation.v_MaNumber != 0xFF) mac05_13AddNewMaInMaArray(&r->s_GprsMobileAllocation);
  UpdateCommon(*r);
  return nullptr;
}

t_RtkState mac07_05RaaUpdatePsi2Req(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RaaUpdatePsi2Req>(pp_Obj);
  if (r == nullptr) return nullptr;
  s_mac_CellInfo.v_ChangeMark = r->v_ChangeMark;
  mac05_15ResetFreqParam();
  mac05_16SaveFreqParam(r->a_RefFreqList, r->a_CellAllocation, r->a_MaList);
  return nullptr;
}

t_RtkState mac07_03RaaUpdatePsi3Req(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RaaUpdatePsi3Req>(pp_Obj);
  if (r == nullptr) return nullptr;
  s_mac_CellInfo.v_PMax = r->v_Pmax;
  if (mac05_58LayerOneInUse()) mac04_09SendMacphPackUpdateTaTxReq(1);
  return nullptr;
}

t_RtkState mac07_08RamUpdateSiReq(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RamUpdateSiReq>(pp_Obj);
  if (r == nullptr) return nullptr;
  if (r->v_PmaxOrCellDesc & 0x02) {
    mac05_15ResetFreqParam();
    mac05_61DecodeCellChannelDesc(r->a_CellChannelDesc);
    if (s_mac_CellInfo.s_GprsMaSi13Psi13.v_MaNumber == 0xFF) {
      din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, MAC_ERR_SI_NO_MA);
      return nullptr;
    }
    t_mac_MobileAllocation ma;
    if (mac05_62DecodeGprsMa(&s_mac_CellInfo.s_GprsMaSi13Psi13, &ma) == 0) {
      ma.v_MaNumber = MAC_MA_SI13;
      mac05_13AddNewMaInMaArray(&ma);
    }
  }
  if (r->v_PmaxOrCellDesc & 0x01) {
    s_mac_CellInfo.v_PMax = r->v_Pmax;
    if (mac05_58LayerOneInUse()) mac04_09SendMacphPackUpdateTaTxReq(1);
  }
  return nullptr;
}

// ---- Control blocks RR wants sent during a TBF ------------------------------------------------------
t_RtkState mac07_06SendCtrlBlockInTransfer(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RamSendCtrlBlockReq>(pp_Obj);
  if (r == nullptr) return nullptr;
  std::memcpy(a_mac_RrmCtrlBlock, r->a_CtrlBlock, sizeof a_mac_RrmCtrlBlock);
  a_mac_RrmCtrlBlock[0] = s_mac_Flags.v_RetryBit ? 0x41 : 0x40;  // uplink control block MAC header
  mac04_00SendNormalBurstCtrlBlock(0, 0, 0, 0, 0, L1_PQ_CTRL_MSG, 0xFFFF, 0xFFFF, 1, a_mac_RrmCtrlBlock);
  return nullptr;
}

namespace {
u8 BlockIdentifier(const t_RtkObject* pp_Obj) {
  const auto* h = static_cast<const t_l1s_Header*>(static_cast<const void*>(pp_Obj->u_ReceivedObj.p_Message));
  return h->v_message_id;
}
}  // namespace

t_RtkState mac07_22MpPackTxPdchCnf(t_RtkObject* pp_Obj) {
  if (mac05_53Body(pp_Obj, sizeof(t_l1s_Header) - sizeof(t_MsgHeader)) == nullptr) return nullptr;
  switch (BlockIdentifier(pp_Obj)) {
    case 1:
      mac05_10SendEmptyMsg(RAM_SEND_CTRL_BLOCK_CNF, PROCESS_RR);
      break;
    case 0:
      if (StateIn({s_mac_WaitingForPacchAssignForUpModif, s_mac_WaitingForPacchAssignForUpEstabDuringDw,
                   s_mac_WaitingForPacchAssignForUpModifDuringDw}))
        mac05_55StartT3168();
      break;
    default:
      break;
  }
  return nullptr;
}

t_RtkState mac07_23MpPackTxPdchRej(t_RtkObject* pp_Obj) {
  if (mac05_53Body(pp_Obj, sizeof(t_l1s_Header) - sizeof(t_MsgHeader)) == nullptr) return nullptr;
  const t_RtkState s = mac00_02ActiveState();
  switch (BlockIdentifier(pp_Obj)) {
    case 1:
      // RR's block: refused in every state, so that RR has its one answer.
      mac05_00SendReject(RAM_SEND_CTRL_BLOCK_REJ, MAC_CAUSE_L1);
      break;
    case 0:
      if (s == s_mac_WaitingForPacchAssignForUpModif) {
        mac05_00SendReject(RAL_UP_TBF_MODIFY_REJ, MAC_CAUSE_L1);
        return s_mac_UpTbfEstablished;
      }
      if (s == s_mac_WaitingForPacchAssignForUpModifDuringDw) {
        mac05_00SendReject(RAL_UP_TBF_MODIFY_REJ, MAC_CAUSE_L1);
        return s_mac_UpAndDwTbfEstablished;
      }
      break;
    default:
      break;
  }
  return nullptr;
}

// ---- Requests MAC cannot serve now, further access bursts ---------------------------------------
t_RtkState mac07_10RamSendCtrlBlockRejNotReady(t_RtkObject*) {
  mac05_00SendReject(RAM_SEND_CTRL_BLOCK_REJ, MAC_CAUSE_NOT_READY);
  return nullptr;
}

t_RtkState mac07_11RalUpTbfEstablishRejNotReady(t_RtkObject*) {
  mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_NOT_READY);
  return nullptr;
}

t_RtkState mac07_26MacphPackAloha52Ind(t_RtkObject* pp_Obj) {
  const auto* a = mac_BodyAs<t_l1a_Macph_PackAloha52Ind>(pp_Obj);
  if (a == nullptr || a->PRACH_RandomReference == 0xFFFF) return nullptr;
  s_mac_Flags.v_RetryBit = 1;
  mac02_07SendRalRefToFilterInd(2, 1, 0xFFFF, a->FN_Modulo42432, a->PRACH_RandomReference, 1);
  return nullptr;
}

// ---- Inputs the idle states do not serve yet ----------------------------------------------------------
namespace {
void ReleaseIf(u8* pp_Buffer) {
  if (pp_Buffer != nullptr) RtkReleaseMemory(pp_Buffer);
}
}  // namespace

void mac05_59ReleaseStartRsp(const t_mac_RaaStartMacProcedureRsp* pp_Rsp) {
  ReleaseIf(pp_Rsp->p_ImmediateAssignment1);
  ReleaseIf(pp_Rsp->p_ImmediateAssignment2);
  ReleaseIf(pp_Rsp->p_PdchAssignment);
}

// The buffers a message hands over are the MAC's: they are released with it.
t_RtkState mac07_29Ignore(t_RtkObject* pp_Obj) {
  mac07_01NoBlockingUnexpectedEvent(pp_Obj);
  if (pp_Obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return nullptr;
  mac16_03ReleaseHandedBuffers(pp_Obj);
  switch (pp_Obj->u_ReceivedObj.p_Message->v_OperationType) {
    case RAM_SEND_CTRL_BLOCK_REQ:
      mac05_00SendReject(RAM_SEND_CTRL_BLOCK_REJ, MAC_CAUSE_NOT_READY);
      break;
    case RAL_UP_TBF_ESTABLISH_REQ:
      mac05_00SendReject(RAL_UP_TBF_ESTABLISH_REJ, MAC_CAUSE_NOT_READY);
      break;
    default:
      break;
  }
  return nullptr;
}

// A start response that crossed RR's abort: its copies are released.
t_RtkState mac07_28RaaStartMacProcedureRspInIdle(t_RtkObject* pp_Obj) {
  if (const auto* r = mac_BodyAs<t_mac_RaaStartMacProcedureRsp>(pp_Obj)) mac05_59ReleaseStartRsp(r);
  return nullptr;
}

// ---- Power control and timing advance during a TBF ------------------------------------------------
t_RtkState mac07_20RalPeerPwrctrlTimingAdv(t_RtkObject* pp_Obj) {
  const auto* r = mac_BodyAs<t_mac_RalPeerPwrCtrlTimingAdvReq>(pp_Obj);
  if (r == nullptr) return nullptr;
  const t_mac_CodecEnv env = mac05_63CodecEnv();
  t_mac_PacketPwrCtrlTimingAdv m;
  std::memset(&m, 0xFF, sizeof m);
  if (mac08_03DecodePacketPowerControlTimingAdvance(r->a_PacketPwrCtrlTimingAdv, sizeof r->a_PacketPwrCtrlTimingAdv, &m,
                                                    &env) != MAC_DEC_OK)
    return nullptr;  // not decodable: dropped
  t_mac_UpAndDwTbf& both = s_mac_UpAndDwTbf;
  u8 update = 0;
  t_mac_GlobalPowCtrlParam none;
  std::memset(&none, 0xFF, sizeof none);
  if (std::memcmp(&m.s_GlobalPowCtrlParam, &none, sizeof none) != 0) {
    both.s_GlobalPowCtrlParam = m.s_GlobalPowCtrlParam;
    update = 1;
  }
  if (m.v_Alpha != 0xFF) {
    both.s_GlobalPowCtrlParam.v_Alpha = m.v_Alpha;
    update = 1;
  }
  for (u8 tn = 0; tn < 8; ++tn) {
    if (m.a_Gamma[tn] == 0xFF) continue;
    both.a_Gamma[tn] = m.a_Gamma[tn];
    update = 1;
  }
  const t_mac_TA& ta = m.s_GlobalPacketTimingAdv;
  if (ta.v_TimingAdvValue == 0xFF && ta.v_UplinkTAIndex == 0xFF && ta.v_DownlinkTAIndex == 0xFF) {
    if (update) mac04_09SendMacphPackUpdateTaTxReq(1);
    return nullptr;
  }
  both.s_TimingAdvance = ta;
  mac04_09SendMacphPackUpdateTaTxReq(static_cast<u8>(update | 2));
  return nullptr;
}

// ---- Layer 1's answers to transfer requests ------------------------------------------------------
// Every MACPH_PACK_TRANSFER_REQ that did not start a new procedure step is still pending: each
// answer first consumes one of them; only the answer to the last request drives the procedure.
bool mac05_64ConsumePendingTransfer() {
  if (v_mac_NbNewTransferRequested == 0) return false;
  --v_mac_NbNewTransferRequested;
  return true;
}

// The answer to the last request belongs to the TBF procedures; until they are built it is
// reported (non-blocking).
t_RtkState mac07_32MacphPackTransferAnswer(t_RtkObject* pp_Obj) {
  if (!mac05_64ConsumePendingTransfer()) mac07_01NoBlockingUnexpectedEvent(pp_Obj);
  return nullptr;
}
