// CCCH and BCCH blocks in the GPRS states other than I51: the serving cell's system
// information, pagings and downlink assignments during packet transfer (Ptr), the neighbour
// BCCH reading of packet idle on a PBCCH cell (I52), and the system information of the
// reselection target that the handset reads from the old cell (GSM 05.08 10.1.4.1) in I51,
// I52, Ptr and Gap: each block is kept in the target store, a target that turns out to have a
// PBCCH is camped on through the PSI acquisition, a complete and suitable one is camped on as
// after a cell change. PBCCH blocks in Gap (the PLMN search while camped on a PBCCH cell) follow
// the packet idle rules. Blocks that do not decode are ignored.
#include <cstring>
#include <new>

#include "l1a_prim.h"
#include "l23lint.h"
#include "rr04sel.h"
#include "rr22wae.h"
#include "rr30gprs.h"
#include "rrhdl.h"
#include "rrm40nbr.h"
#include "rrm42gpag.h"
#include "rrm56msg.h"
#include "rrm63ctx.h"
#include "rrm81gres.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"
#include "rrmpriv.h"

static_assert(sizeof(Ph_CcchInd_t) == RRM_TARGET_IND_LEN);
u8 v_rrm_SysInfo_3_ChangedDuringPtr = 0;

inline constexpr u32 RRM_ERR_NEAR_MODE = 0x0C280100, RRM_ERR_SI2BIS_MODE = 0x0C280200;

namespace {
constexpr u8 kSi13RestAt = 3, kSi13RestLen = 20;
constexpr u8 kNcdOctet = 3, kExtInd = 0x20;  // SI2: EXT-IND in the neighbour cell description's first octet
constexpr u8 kMtImmediateAssignment = 0x3F;

// The PH_CCCH_IND in hand (null when another message is in hand or it is too short).
const Ph_CcchInd_t* CcchInd() {
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr || in->s_MsgHeader.v_OperationType != PH_CCCH_IND || rrm_BodyLength(in) < sizeof(Ph_CcchInd_t)) {
    return nullptr;
  }
  return reinterpret_cast<const Ph_CcchInd_t*>(rrm_Body(const_cast<T_FsmMsg*>(in)));
}

u16 CampedArfcn() { return p_rrm_CampedCellPtr != nullptr ? p_rrm_CampedCellPtr->bcch_arfcn : RRM_NO_ARFCN; }
bool CampedPbcch() { return p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr->PbcchPresentFlag; }

// The cell whose BCCH a reselection reads from the old cell.
T_cell_info* Target() { return p_rrm_TargetCellPtr != nullptr ? p_rrm_TargetCellPtr : p_rrm_SearchedCellPtr; }
bool FromTarget(u16 vp_Arfcn) {
  const T_cell_info* t = Target();
  return v_rrm_CellReselectReason != RRM_REASON_NONE && t != nullptr && t->bcch_arfcn == vp_Arfcn;
}

void SendActInd() {
  rrm54_04CreRrActInd();
  rrm51_04PutMessageBuffer();
}

}  // namespace

t_RtkState rrm40_NeighbourBlockLost(u16 vp_Arfcn, bool vp_ContextsToo) {
  if (!rrm60_27MaxValueReached(8)) return nullptr;
  rrm60_40UpdateCellList(3);
  if (FromTarget(vp_Arfcn)) {
    if (v_rrm_CellReselectReason == RRM_REASON_C2_BETTER && vp_Arfcn == v_rrm_LastCampedArfcn) {
      v_rrm_CellReselectReason = 6;
    }
    p_rrm_SearchedCellPtr = Target();
    return rr02_02ContinueCellRes();
  }
  if (vp_ContextsToo && v_rrm_CellReselectReason == RRM_REASON_NONE) rrm63_07UpdCtxBadNearCell(vp_Arfcn);
  return nullptr;
}

namespace {

// ---- Target store --------------------------------------------------------------------------------------------

// Whether the target's GSM system information is complete (SI1 settled, SI2, SI3 and SI4, and
// the SI2bis / SI2ter that are still expected).
bool TargetComplete() {
  const u16 f = v_rrm_TargetSysinfoFlags;
  const u16 base = RRM_SI1_SETTLED | RRM_SI2_RECEIVED | RRM_SI3_RECEIVED | RRM_SI4_RECEIVED;
  if ((f & base) != base) return false;
  if ((f & RRM_SI2BIS_EXPECTED) && !(f & RRM_SI2BIS_RECEIVED)) return false;
  if ((f & RRM_SI2TER_EXPECTED) && !(f & RRM_SI2TER_RECEIVED)) return false;
  return true;
}

// The target's SI13, decoded: true with a PBCCH the handset may use (a PBCCH given by a MAIO
// needs the cell allocation of SI1 first).
bool TargetSi13ShowsPbcch() {
  if (!(v_rrm_TargetSysinfoFlags & RRM_SI13_RECEIVED) || v_rrm_MsMode == 1) return false;
  const Ph_CcchInd_t* ind = reinterpret_cast<const Ph_CcchInd_t*>(a_rrm_TargetSI13InCchInd);
  if (rrm85_02Csn1InitMsgDecodeLength(RRM_CSN_SI13, ind->Data + kSi13RestAt, kSi13RestLen) != 0) return false;
  const t_SI13RestOctetMsgType& m = s_rrm_PakDLinkMsg.s_SI13RestOctetMsg;
  if (!m.Si13RestOctetsFlag || !m.PbcchPresentFlag) return false;
  const t_PbcchDescriptionType& d = m.u_PbcchPresence.s_PbcchPresent.s_PbcchDescription;
  return d.ArfcnFlag != RRM_CSN_MAIO || (v_rrm_TargetSysinfoFlags & RRM_SI1_SETTLED) != 0;
}

// The target becomes the camped cell (the old one a near cell again).
void TargetBecomesCamped() {
  T_cell_info* target = Target();
  if (target == nullptr) return;
  T_cell_info* camped = p_rrm_CampedCellPtr;
  if (target != camped) {
    if (camped != nullptr) rrm60_SetCellState(camped, RRM_CS_NEAR);
    rrm60_SetCellState(target, RRM_CS_SERVING);
    v_rrm_Rac = v_rrm_NMO = v_rrm_SpgcCcchSup = 255;
  }
  p_rrm_CampedCellPtr = target;
  p_rrm_SearchedCellPtr = target;
}

bool TargetSuitable(const T_cell_info& vp_T) {
  if (vp_T.flags & (RRM_CELL_C1_BAD | RRM_CELL_BARRED)) return false;
  if (!rrm60_31SelectedPlmn(vp_T.lai) || vp_T.exc_acc) return false;
  if (v_rrm_CellReselectReason == 13) {
    const u8 active = s_rrm_RrCellChangeOrder.active;
    if (active == 1) return true;
    return active == 0 && (vp_T.bsic & 0x3F) == (s_rrm_PackCellChOrder.BsicTargetCell & 0x3F);
  }
  return true;
}

t_RtkState StayIn(u8 vp_Mode) {
  switch (vp_Mode) {
    case 1:
      return s_rrm_I51;
    case 2:
      return s_rrm_I52;
    case 3:
      return s_rrm_Ptr;
    case 4:
      return s_rrm_Gap;
    default:
      rrm_Report(RRM_ERR_NEAR_MODE + vp_Mode);
      return s_rrm_I51;
  }
}

// ---- Ptr: system information of the camped cell --------------------------------------------------------------

// The awaited bits a block clears in transfer (the complete acquisition, value 3, as well).
void PtrClearAwaited(u8 vp_Type) { rrm40_ClearAwaitedSi(vp_Type, true); }

// SI13 of the camped cell during transfer.
void PtrSi13(const Ph_CcchInd_t& vp_Ind) {
  if (rrm85_02Csn1InitMsgDecodeLength(RRM_CSN_SI13, vp_Ind.Data + kSi13RestAt, kSi13RestLen) != 0) return;
  const t_SI13RestOctetMsgType m = s_rrm_PakDLinkMsg.s_SI13RestOctetMsg;
  if (!m.Si13RestOctetsFlag) return;
  if (m.PbcchPresentFlag) {
    // The cell now has a PBCCH: it is left once the MAC has aborted.
    rrm70_05CreAbortMacProcedureReq(11);
    rr15_StoreServingSysinfo(RRM_MT_SI13);
    rrm80_20NMOChangeIndNeeded(2);
    return;
  }
  const bool mm = rrm40_92MmParametersChanged(0, &m);
  const u8 stored = v_rrm_BcchChangeMark;
  if (rrm40_MarkIncreasedByMore(stored, m.BcchChangeMark) || rrm40_MarkIncreasedByOne(stored, m.BcchChangeMark)) {
    const bool more = rrm40_MarkIncreasedByMore(stored, m.BcchChangeMark);
    rr15_StoreServingSysinfo(RRM_MT_SI13);  // restarts the PSI1/SI13 supervision
    if (mm) SendActInd();
    rrm40_14PartialSiAcq(more ? 0 : m.SiChangeField);  // 0: everything, the complete acquisition
  } else {
    rrm51_09StartTimer(T_RRM_DECODE_FULL_BCCH);
    const u8* kept = s_rrm_SysInfoBit.a_SiPsi13;
    bool same = std::memcmp(kept + 1, vp_Ind.Data + kSi13RestAt, kSi13RestLen) == 0 && kept[0] == RRM_MT_SI13;
    if (!same && kept[0] != RRM_MT_SI13) same = !rrm40_89CheckSiPsi13HasChanged(m, 0);
    rr15_StoreServingSysinfo(RRM_MT_SI13);
    if (mm) SendActInd();
    if (same && v_rrm_AcqInProgress == 0 && rrm40_91CanL1HandleDecodeReq() && v_rrm_PsiOnPbcch != 4) {
      rrm71_09CrePackSiDecodeReq(0, 0);
      v_rrm_PsiOnPbcch = 4;
    }
  }
  rrm80_20NMOChangeIndNeeded(1);
}

// A changed SI2 in transfer: the BA list changes of an order applied again, the target looked up.
void PtrSi2Changed() {
  rrm83_29UpdateBaListPmoPcco();
  if (v_rrm_CellReselectReason == RRM_REASON_NONE) return;
  const T_cell_info* t = Target();
  if (t == nullptr || rrm60_FindCell(t->bcch_arfcn) == nullptr) rrm81_19StopCellReselection();
}
}  // namespace

void rrm40_ClearTargetStore() {
  std::memset(a_rrm_TargetSysinfoInCcchInd, 0, sizeof a_rrm_TargetSysinfoInCcchInd);
  std::memset(a_rrm_TargetSI13InCchInd, 0, sizeof a_rrm_TargetSI13InCchInd);
  v_rrm_TargetSysinfoFlags = 0;
}

void rrm40_CampOnTargetStore() {
  if (Target() == nullptr) return;  // no target (any more): the camped cell keeps what it has
  TargetBecomesCamped();
  rrm57_48UpdateCampedSysinfo();
}

t_RtkState rrm40_08PtrHandleSI(u8 vp_Type) {
  const Ph_CcchInd_t* ind = CcchInd();
  if (ind == nullptr) return nullptr;
  if (ind->Arfcn != CampedArfcn()) {
    rrm57_09StoreSysinfo(0, 0);  // a neighbour's system information
    if (FromTarget(ind->Arfcn)) return rrm40_81ProcessNearCellInformation(3);
    return nullptr;
  }
  if (vp_Type == RRM_MT_SI13) {
    PtrSi13(*ind);
    return nullptr;
  }
  const T_cell_info* camped = p_rrm_CampedCellPtr;
  const u8 pmax = camped != nullptr ? static_cast<u8>(camped->ms_txpwr_max_cch & 0x1F) : 0;
  u8 si1[RRM_SI_ROW_LEN], si2[RRM_SI_ROW_LEN], si3[RRM_SI_ROW_LEN];
  std::memcpy(si1, a_rrm_CampedSysinfo[RRM_ROW_SI1], sizeof si1);
  std::memcpy(si2, a_rrm_CampedSysinfo[RRM_ROW_SI2], sizeof si2);
  std::memcpy(si3, a_rrm_CampedSysinfo[RRM_ROW_SI3], sizeof si3);
  PtrClearAwaited(vp_Type);
  rrm57_09StoreSysinfo(1, 0);
  if (vp_Type == RRM_MT_SI4) rr15_Si4CbchCheck();
  switch (vp_Type) {
    case RRM_MT_SI1:
      // The cell channel description (16 octets after the message type) changed.
      if (std::memcmp(si1 + 3, a_rrm_CampedSysinfo[RRM_ROW_SI1] + 3, 16) != 0) v_rrm_PmaxOrCellDesc |= 0x02;
      break;
    case RRM_MT_SI2:
      if (std::memcmp(si2, a_rrm_CampedSysinfo[RRM_ROW_SI2], sizeof si2) != 0) PtrSi2Changed();
      break;
    case RRM_MT_SI3:
      if (std::memcmp(si3, a_rrm_CampedSysinfo[RRM_ROW_SI3], sizeof si3) != 0) v_rrm_SysInfo_3_ChangedDuringPtr = 1;
      [[fallthrough]];
    case RRM_MT_SI4:
      if (camped != nullptr && (camped->ms_txpwr_max_cch & 0x1F) != pmax) v_rrm_PmaxOrCellDesc |= 0x01;
      break;
    default:
      break;
  }
  const u8 acq = v_rrm_AcqInProgress;
  if (acq >= 3 && acq <= 5 && (v_rrm_sysinfo_Flags & ~RRM_SI_SI13_ANY) == 0) {
    v_rrm_sysinfo_Flags = 0;
    rrm40_25SetAcqFlag(0);
    if (v_rrm_PSI_1_13_RECEIPT) {
      if (rrm40_91CanL1HandleDecodeReq()) {
        if (v_rrm_SysInfo_3_ChangedDuringPtr) {
          // The new SI3 is taken into use back in packet idle (cause 18 on the confirmation).
          v_rrm_SysInfo_3_ChangedDuringPtr = 0;
          rrm70_05CreAbortMacProcedureReq(18);
          return nullptr;
        }
        rrm71_09CrePackSiDecodeReq(0, 0);
        v_rrm_PsiOnPbcch = 4;
      }
    } else if (rrm40_91CanL1HandleDecodeReq()) {
      rrm71_09CrePackSiDecodeReq(1, rrm40_Si13PositionBits());
      v_rrm_PsiOnPbcch = 2;
    }
    if (v_rrm_PmaxOrCellDesc != 0) rrm70_11CreUpdateSiReq();
  }
  return nullptr;
}

// ---- Reselection target ---------------------------------------------------------------------------------------

t_RtkState rrm40_81ProcessNearCellInformation(u8 vp_Mode) {
  const Ph_CcchInd_t* ind = CcchInd();
  T_cell_info* target = Target();
  if (ind == nullptr || target == nullptr || ind->Bfi != 0) return StayIn(vp_Mode);
  const u8 type = ind->Data[2];
  u8* slot = nullptr;
  u16 flag = 0;
  switch (type) {
    case RRM_MT_SI1:
      slot = a_rrm_TargetSysinfoInCcchInd[RRM_TGT_SI1], flag = RRM_SI1_SETTLED;
      break;
    case RRM_MT_SI2:
      slot = a_rrm_TargetSysinfoInCcchInd[RRM_TGT_SI2], flag = RRM_SI2_RECEIVED;
      break;
    case RRM_MT_SI3:
      slot = a_rrm_TargetSysinfoInCcchInd[RRM_TGT_SI3], flag = RRM_SI3_RECEIVED;
      break;
    case RRM_MT_SI4:
      slot = a_rrm_TargetSysinfoInCcchInd[RRM_TGT_SI4], flag = RRM_SI4_RECEIVED;
      break;
    case RRM_MT_SI2BIS:
      if (rrm60_53IsSysInfoBisSupported())
        slot = a_rrm_TargetSysinfoInCcchInd[RRM_TGT_SI2BIS], flag = RRM_SI2BIS_RECEIVED;
      break;
    case RRM_MT_SI2TER:
      if (rrm60_54IsSysInfoTerSupported())
        slot = a_rrm_TargetSysinfoInCcchInd[RRM_TGT_SI2TER], flag = RRM_SI2TER_RECEIVED;
      break;
    case RRM_MT_SI13:
      slot = a_rrm_TargetSI13InCchInd, flag = RRM_SI13_RECEIVED;
      break;
    default:
      break;
  }
  if (slot != nullptr) {
    std::memcpy(slot, ind, sizeof(Ph_CcchInd_t));
    v_rrm_TargetSysinfoFlags |= flag;
  }
  // The block at position 0 of the BCCH cycle is SI1's place: another message there means the
  // cell sends no SI1 (an SI13 tells so only on the normal BCCH).
  if (ind->Scn == 0 && type != RRM_MT_SI1 && (type != RRM_MT_SI13 || v_rrm_NearCellSI13e != 1) &&
      !(v_rrm_TargetSysinfoFlags & RRM_SI1_SETTLED)) {
    std::memset(a_rrm_TargetSysinfoInCcchInd[RRM_TGT_SI1], 0, sizeof(Ph_CcchInd_t));
    v_rrm_TargetSysinfoFlags |= RRM_SI1_SETTLED;
  }
  // The extensions are read once camped; the target's completeness does not wait for them.
  if (type == RRM_MT_SI2 && rrm60_53IsSysInfoBisSupported()) {
    v_rrm_TargetSysinfoFlags = static_cast<u16>(v_rrm_TargetSysinfoFlags & ~RRM_SI2BIS_EXPECTED);
  }
  if (type == RRM_MT_SI3 && rrm60_54IsSysInfoTerSupported()) {
    v_rrm_TargetSysinfoFlags = static_cast<u16>(v_rrm_TargetSysinfoFlags & ~RRM_SI2TER_EXPECTED);
  }
  const bool ptr = vp_Mode == 3;
  if ((type == RRM_MT_SI13 || type == RRM_MT_SI1) && TargetSi13ShowsPbcch()) {
    // A PBCCH cell: its packet system information is acquired there.
    rrm40_18ResetPsiRcvFlags();
    rrm40_25SetAcqFlag(2);
    if (rrm51_11TimerRunning(T_RRM_EXIT_CAMPED_CELL)) rrm51_10StopTimer(T_RRM_EXIT_CAMPED_CELL);
    if (ptr) {
      rrm70_05CreAbortMacProcedureReq(12);
    } else {
      rrm40_CampOnTargetStore();
      rrm80_20NMOChangeIndNeeded(1);
      rrm71_03CrePackIdle52Req(3, 1);
      return s_rrm_Psa;
    }
  }
  if (!TargetComplete()) return StayIn(vp_Mode);
  if (!TargetSuitable(*target)) {
    rrm40_ClearTargetStore();
    p_rrm_SearchedCellPtr = target;
    return rr02_02ContinueCellRes();
  }
  T_cell_info* camped = p_rrm_CampedCellPtr;
  if (camped != target) {
    if (camped != nullptr) rrm60_SetCellState(camped, RRM_CS_NEAR);
    rrm60_SetCellState(target, RRM_CS_SERVING);
  }
  rrm40_25SetAcqFlag(0);
  v_rrm_sysinfo_Flags = 0;
  if (ptr) {
    // Camped on the target once the MAC has aborted (cause 13).
    if (v_rrm_MacProcedure_AbortCause != 12) rrm70_05CreAbortMacProcedureReq(13);
    TargetBecomesCamped();
    return s_rrm_Ptr;
  }
  rrm81_19StopCellReselection();
  rrm40_CampOnTargetStore();
  if (rrm58_24FieldStrengthIndNeeded()) rrm55_03sendFieldBarInfoToMMI(0);
  return rrm09_07EnterNextState();
}

void rrm40_85GetSI2ter2bisIfPresent(u8 vp_Mode) {
  const u8* si2 = a_rrm_CampedSysinfo[RRM_ROW_SI2];
  const bool si2Stored = si2[2] == RRM_MT_SI2;
  const bool bisSupported = rrm60_53IsSysInfoBisSupported(), terSupported = rrm60_54IsSysInfoTerSupported();
  const bool bisAnnounced = si2Stored && (si2[kNcdOctet] & kExtInd) != 0;
  const bool terAnnounced = rrm_CampedSi2ter();
  const bool bisWanted = bisAnnounced && bisSupported && s_rrm_IdleBaCells.v_StateSIBis != 1;
  const bool terWanted = terAnnounced && terSupported && s_rrm_IdleBaCells.v_StateSITer != 1;
  u16 ask = 0;
  if (bisWanted || terWanted) {
    if (bisSupported && bisAnnounced) ask |= RRM_SI_SI2BIS;
    if (terSupported && terAnnounced) ask |= RRM_SI_SI2TER;
  }
  switch (vp_Mode) {
    case 1:
      v_rrm_sysinfo_Flags = static_cast<u16>(v_rrm_sysinfo_Flags | ask);
      rrm71_09CrePackSiDecodeReq(1, v_rrm_sysinfo_Flags);
      return;
    case 3:
      if (!si2Stored) {
        s_rrm_IdleBaCells.v_StateSI = 0;
        ask |= RRM_SI_SI2;
      }
      [[fallthrough]];
    case 2:
      v_rrm_sysinfo_Flags = static_cast<u16>(v_rrm_sysinfo_Flags | ask);
      if (ask != 0 && v_rrm_AcqInProgress == 0) rrm40_25SetAcqFlag(5);
      return;
    case 4:
      return;
    default:
      rrm_Report(RRM_ERR_SI2BIS_MODE + vp_Mode);
      return;
  }
}

// ---- I52 -----------------------------------------------------------------------------------------------------

t_RtkState rrm40_02I52HandleNearSI() {
  const Ph_CcchInd_t* ind = CcchInd();
  if (ind == nullptr || ind->Arfcn == CampedArfcn()) return nullptr;  // the PCCCH carries the camped cell's
  if (ind->Data[1] != 0x06 || !rrm57_IsBcchSysinfo(ind->Data[2])) return nullptr;
  rrm57_09StoreSysinfo(0, 0);
  if (FromTarget(ind->Arfcn)) return rrm40_81ProcessNearCellInformation(2);
  return nullptr;
}

t_RtkState rr32_11I52_MPH_CCCH_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const Ph_CcchInd_t* ind = CcchInd();
  if (ind == nullptr) return nullptr;
  if (rrm52_03BadFrameCcchInd()) {
    if (ind->Arfcn == CampedArfcn()) return nullptr;
    return rrm40_NeighbourBlockLost(ind->Arfcn, false);
  }
  return rrm40_02I52HandleNearSI();
}

// ---- Ptr -----------------------------------------------------------------------------------------------------

t_RtkState rr30_15Ptr_MPH_CCCH_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const Ph_CcchInd_t* ind = CcchInd();
  if (ind == nullptr) return nullptr;
  const bool serving = ind->Arfcn == CampedArfcn();
  if (rrm52_03BadFrameCcchInd()) {
    if (!serving) return rrm40_NeighbourBlockLost(ind->Arfcn, true);
    if (!rrm60_27MaxValueReached(5)) return nullptr;
    rrm60_40UpdateCellList(4);
    return rr02_03InitCellRes(6);
  }
  const bool bcch = rrm56_73IsMsgBcch();
  if (!bcch && !rrm52_05CcchMsgCorrect()) return nullptr;
  const u8 type = rrm56_29MessageType();
  if (bcch) return rrm57_IsBcchSysinfo(type) ? rrm40_08PtrHandleSI(type) : nullptr;
  if (!serving) return nullptr;
  switch (type) {
    case RRM_MT_PAGING_REQUEST_1:
    case RRM_MT_PAGING_REQUEST_2:
    case RRM_MT_PAGING_REQUEST_3:
      if (!rrm56_30OurPaging()) return nullptr;
      if (v_rrm_PagingForPacket) {
        if (v_rrm_MsMode != 1) rrm54_31CrePacketPagingInd(v_rrm_PagingByPtmsi ? 4 : 1);
        return nullptr;
      }
      if (v_rrm_MsMode == 2 || !rrm58_01AccessAllowed()) return nullptr;
      // The paging is answered on the CCCH once the MAC has aborted (cause 1).
      rrm60_34SetEstPaging();
      if (rrm70_05CreAbortMacProcedureReq(1) == 1) {
        v_rrm_AccessAnswersPaging = 1;
        rrm_DropLayer3Message();
      }
      return nullptr;
    case kMtImmediateAssignment: {
      const u8* block = ind->Data;
      T_tbf_data_from_ia ia;
      rrm42_14InitTbfRelatedDataToDefault(&ia);
      rrm42_08DecodeTbfRelatedDataFromIa(block, &ia);
      if (ia.messageIsSecondPart) {
        if (!v_rrm_FirstPartDlTbfIaIsValid) return nullptr;
        rrm70_07CreImmediateAssignForDwReq(1);
        v_rrm_FirstPartDlTbfIaIsValid = 0;
        rrm51_10StopTimer(T_WAIT_2ND_DL_TBF_IA);
        return nullptr;
      }
      if (!ia.messageIsForDlAndNot2ndPart || !rrm42_16CompareTlli(ia.tlli)) return nullptr;
      if (ia.messageIsFirstPart) {
        std::memcpy(v_rrm_FirstPartDlTbfIa, block, sizeof v_rrm_FirstPartDlTbfIa);
        v_rrm_FirstPartDlTbfIaIsValid = 1;
        rrm51_09StartTimer(T_WAIT_2ND_DL_TBF_IA);
        return nullptr;
      }
      rrm70_07CreImmediateAssignForDwReq(0);
      return nullptr;
    }
    default:
      return nullptr;
  }
}

t_RtkState rr30_21Ptr_T_WAIT_2ND_DL_TBF_IA_EXPIRED(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  // The second part never came: the first one is of no use.
  v_rrm_FirstPartDlTbfIaIsValid = 0;
  std::memset(v_rrm_FirstPartDlTbfIa, 0, sizeof v_rrm_FirstPartDlTbfIa);
  return nullptr;
}

// ---- Gap on a PBCCH cell ---------------------------------------------------------------------------------------

t_RtkState rrm40_72GapHandlePSI() {
  const auto* ind = reinterpret_cast<const t_l1a_Ph_PackPbcchInd*>(rrm_Body(p_rrm_InFsmMsgPtr));
  u8 offset = 0;
  const u8 type = rrm40_56GetMessageType(ind->Data, &offset);
  t_RtkState next = nullptr;
  if (type == 49) {
    next = rrm40_03I52HandlePSI();  // PSI1 as in packet idle
  } else if (v_rrm_AcqInProgress == 1 && rrm40_60ProcessPartialAcq(ind->Data, ind->RateGroup, ind->RateGroupIndex)) {
    rrm40_25SetAcqFlag(0);
    rrm40_62InitPartialAck();
    rrm71_03CrePackIdle52Req(2, 1);
  }
  lint02_04SetLastServingCell(RRM_NO_ARFCN);
  return next;
}

t_RtkState rr13_12Gap_PH_PACK_PBCCH_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(t_l1a_Ph_PackPbcchInd)) return nullptr;
  const auto* ind = reinterpret_cast<const t_l1a_Ph_PackPbcchInd*>(rrm_Body(p_rrm_InFsmMsgPtr));
  if (ind->Bfi || !CampedPbcch()) return nullptr;
  return rrm40_72GapHandlePSI();
}

t_RtkState rr13_13Gap_RLM_DW_FORWARD_PSI_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  return rrm40_73HandleForwardedPsi();
}
