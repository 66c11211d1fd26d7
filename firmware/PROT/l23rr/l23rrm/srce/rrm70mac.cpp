// RR's requests to the GPRS MAC (process 2): the RAM_* primitives and the direct hand-over of
// the system information a MAC procedure needs (mac06_00 / mac06_01).
#include <cstring>

#include "l1a_prim.h"
#include "rrhdl.h"
#include "rrm_celldb.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"

namespace {
constexpr u16 kMac = 2;

template <class T>
T* NewMacRequest(u16 vp_Op) {
  rrm50_01AllocMsgBuffer(static_cast<u16>(sizeof(T)));
  v_rrm_DestProcess = kMac;
  v_rrm_OpType = vp_Op;
  return reinterpret_cast<T*>(rrm_Body(p_rrm_OutFsmMsgPtr));
}
void EmptyMacRequest(u16 vp_Op) {
  rrm50_01AllocMsgBuffer(0);
  v_rrm_DestProcess = kMac;
  v_rrm_OpType = vp_Op;
  rrm51_04PutMessageBuffer();
}

u16 CampedArfcn() { return p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->bcch_arfcn : RRM_NO_ARFCN; }
u8 CampedPmax() {
  return static_cast<u8>((p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->ms_txpwr_max_cch : 0) & 0x1F);
}
// The cell channel description of the stored SI1 (its fourth octet on).
const u8* Si1CellChannelDesc() { return &a_rrm_CampedSysinfo[RRM_ROW_SI1][3]; }

// A 23-octet block copied from the third octet of a CCCH block (the message type on), the
// octets beyond the block zero: the MAC takes 23 octets from the pointer it is given.
void FromThirdOctet(u8* pp_Dst, const u8* pp_Block) {
  std::memset(pp_Dst, 0, RRM_SI_ROW_LEN);
  if (pp_Block != nullptr) std::memcpy(pp_Dst, pp_Block + 2, RRM_SI_ROW_LEN - 2);
}
}  // namespace

const u8* rrm70_ReceivedCcchBlock() {
  const T_FsmMsg* m = p_rrm_InFsmMsgPtr;
  if (m == nullptr || m->s_MsgHeader.v_OperationType != PH_CCCH_IND) return nullptr;
  if (rrm_BodyLength(m) < offsetof(Ph_CcchInd_t, Data) + sizeof(Ph_CcchInd_t::Data)) return nullptr;
  return reinterpret_cast<const Ph_CcchInd_t*>(rrm_Body(const_cast<T_FsmMsg*>(m)))->Data;
}

void rrm70_01CreMacProcedureAllowedReq(u8 vp_NextMacProcResult) {
  auto* b = NewMacRequest<t_mac_RamMacProcedureAllowedReq>(RAM_MAC_PROCEDURE_ALLOWED_REQ);
  b->v_BcchArfcn = CampedArfcn();
  b->v_NextMacProcResult = vp_NextMacProcResult;
  rrm51_04PutMessageBuffer();
}

void rrm70_02CrePdchAssignForDwReq() {
  T_FsmMsg* kept = p_rrm_PdchAssignMsgPtr;
  if (kept == nullptr) {
    rrm_Report(RRM_ERR_NO_PDCH_ASSIGN);
    return;
  }
  // The kept message's body: length octet, then the PDCH ASSIGNMENT (never more than the body).
  const u8* src = rrm_Body(kept);
  const u16 body = rrm_BodyLength(kept);
  const u16 n = body == 0 ? 0 : static_cast<u16>(src[0] + 1u <= body ? src[0] + 1u : body);
  auto* block = static_cast<u8*>(RtkGetMemory(static_cast<u16>(n < 1 ? 1 : n)));
  if (n > 0) std::memcpy(block, src, n);
  if (n == 0) block[0] = 0;
  RtkReleaseMemory(kept);
  p_rrm_PdchAssignMsgPtr = nullptr;
  auto* b = NewMacRequest<t_mac_RamPdchAssignReq>(RAM_PDCH_ASSIGN_FOR_DW_REQ);
  b->p_PdchAssignment = block;
  rrm51_04PutMessageBuffer();
}

void rrm70_03CreSendCtrlBlockReq() {
  auto* b = NewMacRequest<t_mac_RamSendCtrlBlockReq>(RAM_SEND_CTRL_BLOCK_REQ);
  std::memcpy(b->a_CtrlBlock, a_rrm_CtrlBlockArray, sizeof b->a_CtrlBlock);
  v_rrm_MacIsReady = 2;  // block in transit
  rrm51_04PutMessageBuffer();
}

void rrm70_04CreStartMacProcedureErr(u8 vp_ErrCause) {
  auto* b = NewMacRequest<t_mac_RamStartMacProcedureErr>(RAM_START_MAC_PROCEDURE_ERR);
  b->v_MacProcedureType = v_rrm_MacProcedure_Type;
  b->v_ErrCause = vp_ErrCause;
  rrm51_04PutMessageBuffer();
}

u8 rrm70_05CreAbortMacProcedureReq(u8 vp_AbortCause) {
  if (v_rrm_MacProcedure_AbortCause != 0) return 0;  // one abort at a time: the first cause decides
  v_rrm_MacProcedure_AbortCause = vp_AbortCause;
  EmptyMacRequest(RAM_ABORT_MAC_PROCEDURE_REQ);
  // The confirmation is guarded: should the MAC never answer, RR acts on its cause all the same.
  rrm51_09StartTimer(T_RRM_MAC_ABORT_GUARD);
  return 1;
}

void rrm70_06CreStopMacProcedureRsp() { EmptyMacRequest(RAM_STOP_MAC_PROCEDURE_RSP); }

void rrm70_07CreImmediateAssignForDwReq(u8 vp_ReceivedInTwoMessages) {
  const u8* received = rrm70_ReceivedCcchBlock();
  auto* first = static_cast<u8*>(RtkGetMemory(RRM_SI_ROW_LEN));
  u8* second = nullptr;
  std::memset(first, 0, RRM_SI_ROW_LEN);
  if (vp_ReceivedInTwoMessages == 1) {
    std::memcpy(first, v_rrm_FirstPartDlTbfIa, RRM_SI_ROW_LEN);
    second = static_cast<u8*>(RtkGetMemory(RRM_SI_ROW_LEN));
    std::memset(second, 0, RRM_SI_ROW_LEN);
    if (received != nullptr) std::memcpy(second, received, RRM_SI_ROW_LEN);
  } else if (received != nullptr) {
    std::memcpy(first, received, RRM_SI_ROW_LEN);
  }
  auto* b = NewMacRequest<t_mac_RamImmediateAssignForDwReq>(RAM_IMMEDIATE_ASSIGN_FOR_DW_REQ);
  b->p_ImmediateAssignment1 = first;
  b->p_ImmediateAssignment2 = second;
  rrm51_04PutMessageBuffer();
}

void rrm70_11CreUpdateSiReq() {
  auto* b = NewMacRequest<t_mac_RamUpdateSiReq>(RAM_UPDATE_SI_REQ);
  b->v_PmaxOrCellDesc = static_cast<u8>(v_rrm_PmaxOrCellDesc & 0x03);
  if (v_rrm_PmaxOrCellDesc & 0x02) std::memcpy(b->a_CellChannelDesc, Si1CellChannelDesc(), 16);
  if (v_rrm_PmaxOrCellDesc & 0x01) b->v_Pmax = CampedPmax();
  v_rrm_PmaxOrCellDesc = 0;
  rrm51_04PutMessageBuffer();
}

void rrm70_12CreUpdatePersistenceLevelReq(const u8* pp_Old, const u8* pp_New) {
  mac06_01RamUpdatePersistenceLevelReq(pp_Old, pp_New);
}

void rrm70_09CreStartMacProcedureRsp(u8 vp_ResponseType) {
  static const t_mac_PrachCtrlParam kCcchAccess = {255, 255, 255, 255};
  t_mac_PrachCtrlParam prach = kCcchAccess;
  const u8* psi1 = nullptr;
  const u8* psi2[8] = {};
  const u8* psi3 = nullptr;
  const u8* psi13 = nullptr;
  const u8* si13 = nullptr;
  const u8* ccd = nullptr;
  const u8* ia1 = nullptr;
  const u8* ia2 = nullptr;
  const u8* pdch = nullptr;
  u8 pmax = 0, retry = 0, next = 0;
  u8 ia1_block[RRM_SI_ROW_LEN], ia2_block[RRM_SI_ROW_LEN];
  const t_GprsSysInfoBit& s = s_rrm_SysInfoBit;
  if (vp_ResponseType <= 4) {
    // Access on the CCCH: the SI13 or PSI13 kept (a PSI13 starts with its message type 55 << 2).
    if (s.a_SiPsi13[0] > 3) {
      psi13 = s.a_SiPsi13;
    } else {
      si13 = s.a_SiPsi13;
    }
    ccd = Si1CellChannelDesc();
    pmax = CampedPmax();
    retry = (vp_ResponseType == 2 || vp_ResponseType == 4) ? 0 : v_rrm_RetryBit;
    switch (vp_ResponseType) {
      case 0:
        FromThirdOctet(ia1_block, rrm70_ReceivedCcchBlock());
        ia1 = ia1_block;
        break;
      case 1:
        FromThirdOctet(ia1_block, v_rrm_FirstPartUlTbfIa);
        FromThirdOctet(ia2_block, rrm70_ReceivedCcchBlock());
        ia1 = ia1_block;
        ia2 = ia2_block;
        break;
      case 3:
        if (p_rrm_PdchAssignMsgPtr != nullptr) pdch = rrm_Body(p_rrm_PdchAssignMsgPtr);
        break;
      default:
        break;
    }
    next = (vp_ResponseType == 3 || vp_ResponseType == 4 || v_rrm_CauseOfPccoFailure == 10) ? 1 : 0;
  } else {
    // Access on the PCCCH: the PRACH control parameters for the procedure's radio priority.
    u8 p = v_rrm_MacProcedure_RadioPrio;
    if (p > 3) {
      rrm_Report(0x0C460900u | p);
      p = 3;
    }
    prach.v_MaxRetrans = v_rrm_PrachMaxRetrans[p];
    prach.v_S = v_rrm_PrachS;
    prach.v_TxInteger = v_rrm_PrachTxInt;
    prach.v_PersLevel = v_rrm_PrachPersistenceLevel[p];
    psi1 = s.a_Psi1;
    for (u8 i = 0; i < 8; ++i)
      if (i <= s.Psi2Count && (s.Psi2BitMap & (1u << i))) psi2[i] = s.a_Psi2[i];
    psi3 = s.a_Psi3;
    pmax = static_cast<u8>((p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->gprs_ms_txpwr_max_cch : 0) & 0x1F);
    retry = 0;
    next = v_rrm_CauseOfPccoFailure == 10 ? 1 : 0;
  }
  u8 tlli[4];
  if (v_rrm_MacProcedure_Type == 3 && s_rrm_TmsiData.old_tlli_flag) {
    std::memcpy(tlli, s_rrm_TmsiData.old_tlli, 4);
  } else {
    std::memcpy(tlli, s_rrm_TmsiData.tlli, 4);
  }
  mac06_00RamStartMacProcedureRsp(&prach, psi1, psi2, psi3, psi13, si13, ccd, pmax, ia1, ia2, pdch,
                                  v_rrm_MacProcedure_Type, retry, next, tlli);
}

void rrm70_10StartMacProcRspAndStopExtMeas(u8 vp_ResponseType) {
  rr44_06StopExtMeas(1);
  rrm70_09CreStartMacProcedureRsp(vp_ResponseType);
}
