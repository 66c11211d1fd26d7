// Packet system information that reaches RR outside the PBCCH reading of packet idle: PSI1 and
// PSI13 forwarded by the RLC downlink from the PACCH (GSM 04.60 5.5.2.1.4) in I52, Psa and
// transfer, and PBCCH blocks read during transfer. Change marks decide what is read again:
// PBCCH_CHANGE_MARK of PSI1 (partial or complete re-acquisition of PSI2-PSI5), BCCH_CHANGE_MARK
// of PSI13 (SI on the BCCH of a cell without PBCCH); a PBCCH that appears, disappears or moves
// makes RR leave the cell (through a MAC abort during transfer). Blocks that fail decoding are
// ignored.
#include <cstring>

#include "l23mac.h"
#include "l23rlcdw.h"
#include "rr30gprs.h"
#include "rrhdl.h"
#include "rrm40nbr.h"
#include "rrm81gres.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"

namespace {
constexpr u8 kMtPsi1 = 49, kMtPsi13 = 55;
constexpr u8 kForwardedLen = 22;  // a forwarded block starts at its message type octet

bool CampedPbcch() { return p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr->PbcchPresentFlag; }

// The forwarded message of the RLM_DW_FORWARD_PSI_IND in hand (22 octets, zero-padded copy).
struct Forwarded {
  u8 msg[RRM_PSI_LEN] = {};
  u8 type = 255;
};
Forwarded TakeForwarded() {
  Forwarded f;
  const u16 n = rrm_BodyLength(p_rrm_InFsmMsgPtr);
  if (n == 0) return f;
  std::memcpy(f.msg, rrm_Body(p_rrm_InFsmMsgPtr), n < kForwardedLen ? n : kForwardedLen);
  f.type = rrm40_86GetMessageTypeForwardedPsi(f.msg);
  return f;
}

void RestartPsi113Timers() {
  rrm51_09StartTimer(T_PSI_1_13);
  rrm51_09StartTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
  v_rrm_PSI_1_13_RECEIPT = 1;
}
void StopPsi113Timers() {
  rrm51_10StopTimer(T_PSI_1_13);
  rrm51_10StopTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
}
void ActInd() {
  rrm54_04CreRrActInd();
  rrm51_04PutMessageBuffer();
}
void KeepPsi1(const u8* pp_Msg) {
  std::memset(s_rrm_SysInfoBit.a_Psi1, 0, RRM_PSI_LEN);
  std::memcpy(s_rrm_SysInfoBit.a_Psi1, pp_Msg, kForwardedLen);
}
bool SameAsKeptPsi1(const u8* pp_Msg) { return std::memcmp(s_rrm_SysInfoBit.a_Psi1, pp_Msg, kForwardedLen) == 0; }
bool DecodePsi1(const u8* pp_Msg, t_Psi1MsgType* pp_Out) {
  if (rrm85_02Csn1InitMsgDecodeLength(RRM_CSN_PSI1, pp_Msg, kForwardedLen) != 0) return false;
  *pp_Out = s_rrm_PakDLinkMsg.s_Psi1Msg;
  return true;
}
bool DecodePsi13(const u8* pp_Msg, t_Psi13MsgType* pp_Out) {
  if (rrm85_02Csn1InitMsgDecodeLength(RRM_CSN_PSI13, pp_Msg, kForwardedLen) != 0) return false;
  *pp_Out = s_rrm_PakDLinkMsg.s_Psi13Msg;
  return true;
}
// PSI1 stored, shown and kept (RR_ACT_IND first when its NMO changes and vp_MmTest is set).
void StorePsi1(const t_Psi1MsgType& vp_P, const u8* pp_Msg, bool vp_MmTest) {
  if (vp_MmTest && rrm40_92MmParametersChanged(kMtPsi1, &vp_P)) ActInd();
  rrm40_30StorePsi1(&vp_P);
  rrm80_20NMOChangeIndNeeded(1);
  KeepPsi1(pp_Msg);
}
// PSI13 stored (RR_ACT_IND first when MM's parameters change and vp_MmTest is set), then the
// network-mode check.
void StorePsi13(const t_Psi13MsgType& vp_P, const u8* pp_Msg, bool vp_MmTest) {
  if (vp_MmTest && rrm40_92MmParametersChanged(kMtPsi13, &vp_P)) ActInd();
  rrm40_65SavePsi13(vp_P, pp_Msg);
  rrm80_20NMOChangeIndNeeded(1);
}
// A PSI13 whose change mark is unchanged counts as changed when its octets differ from a kept
// PSI13, or (the kept block being an SI13) when its values differ.
bool Psi13Changed(const t_Psi13MsgType& vp_P, const u8* pp_Msg) {
  const u8* kept = s_rrm_SysInfoBit.a_SiPsi13;
  if ((kept[0] >> 2) == kMtPsi13) return std::memcmp(kept, pp_Msg, kForwardedLen) != 0;
  return rrm40_89CheckSiPsi13HasChanged(vp_P, 1);
}

// A new PBCCH (or none any more): the cell's packet system information is read afresh.
t_RtkState LeaveForNewPbcch(const t_Psi13MsgType& vp_P, const u8* pp_Msg) {
  rrm40_65SavePsi13(vp_P, pp_Msg);
  rrm80_20NMOChangeIndNeeded(1);
  rrm40_18ResetPsiRcvFlags();
  rrm40_25SetAcqFlag(2);
  return rr02_03InitCellRes(16);
}

// Layer 1 back to steady PSI1 monitoring during transfer when nothing is read.
void SteadyPsi1Monitoring(bool vp_OnlyInTransfer) {
  if (v_rrm_AcqInProgress != 0 || v_rrm_PsiOnPbcch == 4) return;
  if (vp_OnlyInTransfer && v_rrm_L1aNotYetInPtr != 0) return;
  v_rrm_PsiOnPbcch = 4;
  rrm71_06CrePackPsiDecodeReq(1, 3);
}

// A PSI1 during transfer (read on the PBCCH or forwarded).
void PtrPsi1(const t_Psi1MsgType& vp_P, const u8* pp_Msg, bool vp_Forwarded) {
  if (vp_P.s_PccchOrgParams.BsPccRel) {
    // The PBCCH is being released: the cell is left once the MAC has aborted.
    rrm70_05CreAbortMacProcedureReq(9);
    mac06_03RamUpdatePsi1Req(v_rrm_PrachPersistenceLevel, pp_Msg);
    return;
  }
  if (rrm40_MarkIncreasedByMore(v_rrm_PbcchChangeMark, vp_P.PbcchChangeMark)) {
    RestartPsi113Timers();
    rrm40_77PrepareforCompleteAcq();
    StorePsi1(vp_P, pp_Msg, !vp_Forwarded);
    mac06_03RamUpdatePsi1Req(v_rrm_PrachPersistenceLevel, pp_Msg);
    return;
  }
  RestartPsi113Timers();
  if (rrm40_MarkIncreasedByOne(v_rrm_PbcchChangeMark, vp_P.PbcchChangeMark)) {
    StorePsi1(vp_P, pp_Msg, true);
    mac06_03RamUpdatePsi1Req(v_rrm_PrachPersistenceLevel, pp_Msg);
    rrm40_59PrepareforPartialAcq(vp_P.PsiChangeField);
    return;
  }
  rrm51_09StartTimer(T_RRM_DECODE_FULL_BCCH);
  if (!SameAsKeptPsi1(pp_Msg)) {
    StorePsi1(vp_P, pp_Msg, true);
    mac06_03RamUpdatePsi1Req(v_rrm_PrachPersistenceLevel, pp_Msg);
  }
  SteadyPsi1Monitoring(!vp_Forwarded);
}

// A forwarded PSI1 of the camped PBCCH, decoded into pp_Out; false when it is something else, does
// not decode, or repeats the PSI1 kept (its timers restarted then).
bool NewForwardedPsi1(const Forwarded& vp_F, t_Psi1MsgType* pp_Out) {
  if (vp_F.type != kMtPsi1 || !CampedPbcch()) return false;
  if (SameAsKeptPsi1(vp_F.msg)) {
    rrm51_09StartTimer(T_PSI_1_13);
    rrm51_09StartTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
    rrm51_09StartTimer(T_RRM_DECODE_FULL_BCCH);
    return false;
  }
  return DecodePsi1(vp_F.msg, pp_Out);
}

// Changed PSI2 instances (all up to PSI2_COUNT, absent ones null) and PSI3 handed to the MAC.
void rrm40_66SendChangedPsisToMac() {
  const t_GprsSysInfoBit& s = s_rrm_SysInfoBit;
  const u8* psi2[8] = {};
  for (u8 i = 0; i <= s.Psi2Count && i < 8; ++i) {
    if (s.Psi2BitMap & (1u << i)) psi2[i] = s.a_Psi2[i];
  }
  mac06_04RamUpdatePsi2Req(psi2);
  if (s.Psi3Rcv) mac06_05RamUpdatePsi3Req(s.a_Psi3);
}
}  // namespace

u8 rrm40_86GetMessageTypeForwardedPsi(const u8* pp_Msg) { return static_cast<u8>(pp_Msg[0] >> 2); }

bool rrm40_64PbcchChgOrActivated(const t_Psi13MsgType& vp_P) {
  const T_cell_info* c = p_rrm_CampedCellPtr;
  const u8 had = c != nullptr ? c->PbcchPresentFlag : 0;
  if ((vp_P.PbcchPresentFlag != 0) != (had != 0)) return true;
  if (!vp_P.PbcchPresentFlag) return false;
  const t_PbcchDescriptionType& d = vp_P.u_PbcchPresence.s_PbcchPresent.s_PbcchDescription;
  if (d.Pb != v_rrm_Pb || d.Tsc != v_rrm_Tsc || (c != nullptr && d.Tn != c->pbcch_location)) return true;
  if (v_rrm_ArfcnFlag == 2 && d.u_ArfcnVal.Arfcn != v_rrm_ARFCN) return true;
  if (v_rrm_ArfcnFlag == 3 && d.u_ArfcnVal.Maio != v_rrm_MAOI) return true;
  return false;
}

bool rrm40_89CheckSiPsi13HasChanged(const t_Psi13MsgType& vp_P, u8 vp_IsPsi13) {
  if (vp_P.PbcchPresentFlag) return false;
  const t_PbcchNotPresentType& n = vp_P.u_PbcchPresence.s_PbcchNotPresent;
  const t_GprsPowerControlParamsType& g = n.s_GprsPowerControlParams;
  const bool same = n.Rac == v_rrm_Rac && v_rrm_SpgcCcchSup == 0 && n.PriorityAccessThr == v_rrm_PriorityAccessThr &&
                    g.Alpha == v_rrm_Alpha && g.TAvgW == v_rrm_TavgW && g.TAvgT == v_rrm_TavgT &&
                    g.PcMeasChan == v_rrm_PcMeasChan && g.NAvgI == v_rrm_NavgI &&
                    (!vp_IsPsi13 || n.NetworkControlOrder == v_rrm_NetworkContolOrder);
  return !same;
}

void rrm40_65SavePsi13(const t_Psi13MsgType& vp_P, const u8* pp_Msg) {
  std::memset(s_rrm_SysInfoBit.a_SiPsi13, 0, RRM_PSI_LEN);
  std::memcpy(s_rrm_SysInfoBit.a_SiPsi13, pp_Msg, kForwardedLen);
  v_rrm_BcchChangeMark = vp_P.BcchChangeMark & 0x07;
  v_rrm_SiChangeField = vp_P.SiChangeField & 0x0F;
  // The PSI13's GPRS mobile allocation is entry 0 (MA_NUMBER 14) of the MA table, as SI13's.
  if (vp_P.Si13ChangeFlag) rrm57_46StoreGprsMobileAllocation(&vp_P.s_ChgMarkGprsMAStructType);
  T_cell_info* c = p_rrm_CampedCellPtr;
  if (c != nullptr) c->PbcchPresentFlag = vp_P.PbcchPresentFlag ? 1 : 0;
  if (!vp_P.PbcchPresentFlag) {
    const t_PbcchNotPresentType& n = vp_P.u_PbcchPresence.s_PbcchNotPresent;
    const u8 oldOrder = v_rrm_NetworkContolOrder;
    v_rrm_Rac = n.Rac;
    v_rrm_SpgcCcchSup = 0;  // no split paging on the CCCH for this handset (as for SI13)
    v_rrm_PriorityAccessThr = n.PriorityAccessThr & 0x07;
    v_rrm_NetworkContolOrder = n.NetworkControlOrder & 0x03;
    rrm57_43StoreGrpsCellOptions(&n.s_GprsCellOptions);
    rrm57_44StoreGprsPwrCtrlParameters(&n.s_GprsPowerControlParams);
    if (v_rrm_NetworkContolOrder != oldOrder) rrm83_26CheckMeasurementOrder();
    return;
  }
  v_rrm_Rac = v_rrm_SpgcCcchSup = v_rrm_PriorityAccessThr = v_rrm_NetworkContolOrder = 255;
  const t_PbcchPresentType& pr = vp_P.u_PbcchPresence.s_PbcchPresent;
  v_rrm_Psi1RepeatPeriod = pr.PsiRepeatPeriod;
  if (c != nullptr) c->psi1_repeat_period = pr.PsiRepeatPeriod;
  rrm57_45StorePbcchDescription(&pr.s_PbcchDescription);
}

// ---- I52 and Gap ---------------------------------------------------------------------------------------------

t_RtkState rrm40_73HandleForwardedPsi() {
  const Forwarded f = TakeForwarded();
  if (f.type == kMtPsi13) {
    t_Psi13MsgType p;
    if (!DecodePsi13(f.msg, &p)) return nullptr;
    if (rrm40_64PbcchChgOrActivated(p)) return LeaveForNewPbcch(p, f.msg);
    RestartPsi113Timers();
    const u8 stored = v_rrm_BcchChangeMark;
    if (rrm40_MarkIncreasedByMore(stored, p.BcchChangeMark)) {
      StorePsi13(p, f.msg, true);
      if (!CampedPbcch()) rrm40_14PartialSiAcq(0);  // everything: SI1 to SI4 and the optional ones
    } else if (rrm40_MarkIncreasedByOne(stored, p.BcchChangeMark)) {
      StorePsi13(p, f.msg, true);
      if (p.SiChangeField >= 1 && p.SiChangeField <= 4) {
        if (!CampedPbcch()) rrm40_14PartialSiAcq(p.SiChangeField);
      } else {
        return rr02_03InitCellRes(16);
      }
    } else {
      rrm51_09StartTimer(T_RRM_DECODE_FULL_BCCH);
      if (Psi13Changed(p, f.msg)) StorePsi13(p, f.msg, true);
      if (CampedPbcch()) rrm71_03CrePackIdle52Req(2, 1);
    }
    rrm51_10StopTimer(T_RRM_WAITING_FOR_SI13);
    return nullptr;
  }
  t_Psi1MsgType p;
  if (!NewForwardedPsi1(f, &p)) return nullptr;
  if (p.s_PccchOrgParams.BsPccRel) {
    StorePsi1(p, f.msg, false);
    StopPsi113Timers();
    rrm40_25SetAcqFlag(0);
    v_rrm_ReceivedSysinfoFlags = static_cast<u16>(v_rrm_ReceivedSysinfoFlags & ~RRM_SI13_RECEIVED);
    return rr02_03InitCellRes(16);
  }
  if (rrm40_MarkIncreasedByMore(v_rrm_PbcchChangeMark, p.PbcchChangeMark)) {
    RestartPsi113Timers();
    StorePsi1(p, f.msg, false);
    rrm40_18ResetPsiRcvFlags();
    rrm40_25SetAcqFlag(2);
    return rr02_03InitCellRes(16);
  }
  RestartPsi113Timers();
  if (rrm40_MarkIncreasedByOne(v_rrm_PbcchChangeMark, p.PbcchChangeMark)) {
    StorePsi1(p, f.msg, true);
    rrm40_59PrepareforPartialAcq(p.PsiChangeField);
    return nullptr;
  }
  rrm51_09StartTimer(T_RRM_DECODE_FULL_BCCH);
  StorePsi1(p, f.msg, true);
  rrm71_03CrePackIdle52Req(2, 1);
  return nullptr;
}

// ---- Psa -----------------------------------------------------------------------------------------------------

t_RtkState rrm40_80PsaHandleForwardedPsi() {
  const Forwarded f = TakeForwarded();
  if (f.type == kMtPsi1 && CampedPbcch()) {
    t_Psi1MsgType p;
    if (!DecodePsi1(f.msg, &p)) return nullptr;
    StorePsi1(p, f.msg, false);
    if (p.s_PccchOrgParams.BsPccRel) {
      StopPsi113Timers();
      rrm40_25SetAcqFlag(0);
      rrm40_18ResetPsiRcvFlags();
      v_rrm_ReceivedSysinfoFlags = static_cast<u16>(v_rrm_ReceivedSysinfoFlags & ~RRM_SI13_RECEIVED);
      return rr02_03InitCellRes(16);
    }
    RestartPsi113Timers();
    return nullptr;
  }
  if (f.type == kMtPsi13) {
    t_Psi13MsgType p;
    if (!DecodePsi13(f.msg, &p)) return nullptr;
    if (rrm40_64PbcchChgOrActivated(p)) return LeaveForNewPbcch(p, f.msg);
    RestartPsi113Timers();
    rrm40_65SavePsi13(p, f.msg);
    rrm80_20NMOChangeIndNeeded(1);
  }
  return nullptr;
}

// ---- Ptr -----------------------------------------------------------------------------------------------------

t_RtkState rrm40_87PtrHandleForwardedPsi() {
  const Forwarded f = TakeForwarded();
  if (f.type == kMtPsi13) {
    t_Psi13MsgType p;
    if (!DecodePsi13(f.msg, &p)) return nullptr;
    if (rrm40_64PbcchChgOrActivated(p)) {
      rrm40_65SavePsi13(p, f.msg);
      rrm80_20NMOChangeIndNeeded(1);
      rrm70_05CreAbortMacProcedureReq(11);
      return nullptr;
    }
    RestartPsi113Timers();
    const u8 stored = v_rrm_BcchChangeMark;
    if (rrm40_MarkIncreasedByMore(stored, p.BcchChangeMark)) {
      if (!CampedPbcch()) rrm40_14PartialSiAcq(0);  // everything: SI1 to SI4 and the optional ones
      StorePsi13(p, f.msg, false);
      mac06_02RamUpdatePsi13Req(f.msg);
    } else if (rrm40_MarkIncreasedByOne(stored, p.BcchChangeMark)) {
      StorePsi13(p, f.msg, true);
      if (!CampedPbcch()) rrm40_14PartialSiAcq(p.SiChangeField);
      mac06_02RamUpdatePsi13Req(f.msg);
    } else {
      rrm51_09StartTimer(T_RRM_DECODE_FULL_BCCH);
      if (Psi13Changed(p, f.msg)) {
        StorePsi13(p, f.msg, true);
        mac06_02RamUpdatePsi13Req(f.msg);
      }
      if (v_rrm_PsiOnPbcch != 4 && v_rrm_AcqInProgress == 0) {
        v_rrm_PsiOnPbcch = 4;
        if (!CampedPbcch()) rrm71_09CrePackSiDecodeReq(0, 0);
      }
    }
    return nullptr;
  }
  t_Psi1MsgType p;
  if (!NewForwardedPsi1(f, &p)) return nullptr;
  PtrPsi1(p, f.msg, true);
  return nullptr;
}

t_RtkState rrm40_07PtrHandlePSI() {
  const auto* ind = reinterpret_cast<const t_l1a_Ph_PackPbcchInd*>(rrm_Body(p_rrm_InFsmMsgPtr));
  u8 offset = 0;
  const u8 type = rrm40_56GetMessageType(ind->Data, &offset);
  if (type == 255) return nullptr;
  if (type != kMtPsi1) {
    if (v_rrm_AcqInProgress != 1) return nullptr;
    if (!rrm40_60ProcessPartialAcq(ind->Data, ind->RateGroup, ind->RateGroupIndex)) return nullptr;
    // Everything re-read: layer 1 back to steady monitoring, the MAC gets the new PSI2/PSI3.
    if (v_rrm_L1aNotYetInPtr == 0) {
      if (v_rrm_PSI_1_13_RECEIPT) {
        rrm71_06CrePackPsiDecodeReq(0, 3);
        v_rrm_PsiOnPbcch = 4;
      } else {
        rrm71_06CrePackPsiDecodeReq(1, 2);
      }
    }
    rrm40_66SendChangedPsisToMac();
    rrm40_25SetAcqFlag(0);
    rrm40_62InitPartialAck();
    return nullptr;
  }
  u8 msg[RRM_PSI_LEN] = {};
  std::memcpy(msg, ind->Data + offset, static_cast<u8>(RRM_PSI_LEN - offset));
  t_Psi1MsgType p;
  if (!DecodePsi1(msg, &p)) return nullptr;
  PtrPsi1(p, msg, false);
  return nullptr;
}

// ---- State handlers ------------------------------------------------------------------------------------------

t_RtkState rr32_10I52_RLM_DW_FORWARD_PSI_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  return rrm40_73HandleForwardedPsi();
}

t_RtkState rr29_07Psa_RLM_DW_FORWARD_PSI_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  return rrm40_80PsaHandleForwardedPsi();
}

t_RtkState rr30_14Ptr_RLM_DW_FORWARD_PSI_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  // A PSI decoding asked of layer 1 is replaced by what the RLC forwards.
  if (v_rrm_PsiOnPbcch == 2 || v_rrm_PsiOnPbcch == 3) v_rrm_PsiOnPbcch = 4;
  return rrm40_87PtrHandleForwardedPsi();
}

t_RtkState rr30_04Ptr_PH_PACK_PBCCH_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(t_l1a_Ph_PackPbcchInd)) return nullptr;
  if (!rrm52_39BadFramePbcchInd()) return rrm40_07PtrHandlePSI();
  // Lost PBCCH blocks of the camped cell: at the limit it is given up (reason 6).
  if (!rrm60_27MaxValueReached(18)) return nullptr;
  rrm60_40UpdateCellList(4);
  return rr02_03InitCellRes(6);
}

// Too many bad PCCCH blocks: the camped cell is unsuitable, reselection reason 6.
t_RtkState rr32_06I52_RLM_DW_MAX_BAD_FRAME_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (p_rrm_CampedCellPtr != nullptr) p_rrm_CampedCellPtr->flags |= RRM_CELL_C1_BAD;
  return rr02_03InitCellRes(6);
}
