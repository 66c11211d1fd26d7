// Cell change (Cch): a reselection leaves the camped cell for the best candidate of the cell
// list, reads its BCCH and camps there (PH_IDLE_REQ, RR_ACT_IND); a candidate that fails
// (lost blocks, barred, C1 <= 0, not accepted) gives way to the next one, and no cell within
// 10 s falls back to a full selection. Layer-1 failures in the camped states start it.
#include <cstring>

#include "l1a_prim.h"
#include "l23lint.h"
#include "rr04sel.h"
#include "rr30gprs.h"
#include "rr22wae.h"
#include "rrmcsn1.h"
#include "rr40ded.h"
#include "rrhdl.h"
#include "rrm56msg.h"
#include "rrm81gres.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"

inline constexpr u32 RRM_ERR_CCO_TARGET_FAILED_WITHOUT_T3134 = 0x0C020200;

namespace {
constexpr u8 kPdRr = 0x06;

bool Synchronised(const T_cell_info* pp_Cell) { return rrm60_BsicState(pp_Cell) == RRM_BSIC_SYNC; }

// Reading a candidate starts afresh: nothing of the cell left behind counts for it.
void ForgetRows() {
  std::memset(a_rrm_CampedSysinfo, 0, sizeof a_rrm_CampedSysinfo);
  v_rrm_ReceivedSysinfoFlags = 0;
}

// Takes the next candidate of the reselection and reads its system information: a synchronised
// candidate from idle on it (PH_IDLE_REQ kind 2), else its BCCH (PH_IS_BCCH_REQ kind 6); with
// no candidate left the next carrier of the power-level list is read in Sel.
t_RtkState SelectCellAndReadIt() {
  // In transfer the MAC still runs its procedure: the GPRS choice of the candidate has the MAC
  // let go first (abort cause 3) and the reselection goes on at its confirmation.
  if (rr_ActiveState() == s_rrm_Ptr) return rrm81_24SelectCellAndStartSiOrPsiAcq();
  // A better cell found from GPRS idle has its BCCH read while the handset stays camped (the GPRS
  // choice of the candidate and its action).
  const t_RtkState s = rr_ActiveState();
  const bool packetIdle = v_rrm_CampedStatus == RRM_CAMPED_PACKET_51 || v_rrm_CampedStatus == RRM_CAMPED_PACKET_52;
  const u8 r = v_rrm_CellReselectReason;
  if ((r == RRM_REASON_C2_BETTER || r == RRM_REASON_GPRS_BETTER) &&
      (s == s_rrm_I51 || s == s_rrm_I52 || (s == s_rrm_Gap && packetIdle))) {
    return rrm81_24SelectCellAndStartSiOrPsiAcq();
  }
  if (s_rrm_Flags.decode_full_bcch) rrm51_10StopTimer(T_RRM_DECODE_FULL_BCCH);
  if (!rrm58_29ReselectCellLeft()) {
    // No candidate of the cell list: the strongest carrier of the scan not searched yet is read
    // in Sel; with none left a new selection starts.
    if (!rr04_ReadNextUnsearchedCarrier()) return rrm41_06StartSelection();
    rrm51_10StopTimer(T_RRM_POWER_REQ);
    rrm81_19StopCellReselection();
    rrm80_20NMOChangeIndNeeded(3);
    lint02_04SetLastServingCell(RRM_NO_ARFCN);
    return s_rrm_Sel;
  }
  T_cell_info* cand = p_rrm_SearchedCellPtr;
  if (!rrm51_11TimerRunning(T_RRM_CELL_RES)) rr09_06StartReSelection();
  ForgetRows();
  lint02_04SetLastServingCell(RRM_NO_ARFCN);
  if (!Synchronised(cand)) {
    rr02_11RejectPlmnSearch(0);
    v_rrm_SearchedArfcn = cand->bcch_arfcn;
    rrm52_13CreIsBcchReq(6);
  } else {
    p_rrm_CampedCellPtr = cand;
    if (v_rrm_CampedStatus == RRM_CAMPED_PACKET_51 || v_rrm_CampedStatus == RRM_CAMPED_PACKET_52) {
      v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
    }
    rrm52_11CreIdleReq(2);
  }
  rrm80_20NMOChangeIndNeeded(3);
  return s_rrm_Cch;
}

// The cell of a block in hand in Cch: the candidate being read (true) or another cell.
bool IsCandidate(u16 vp_Arfcn) {
  return p_rrm_SearchedCellPtr != nullptr && p_rrm_SearchedCellPtr->bcch_arfcn == vp_Arfcn;
}

// The candidate failed: a reason 1 reselection whose candidate is the cell left becomes 6.
t_RtkState CandidateFailed(u8 vp_ReasonWhenLastCamped) {
  if (v_rrm_CellReselectReason == 1 && p_rrm_SearchedCellPtr != nullptr &&
      p_rrm_SearchedCellPtr->bcch_arfcn == v_rrm_LastCampedArfcn) {
    v_rrm_CellReselectReason = vp_ReasonWhenLastCamped;
  }
  return rr02_02ContinueCellRes();
}

// Limited service on an accepted cell outside the selected PLMN.
t_RtkState CampLimited() {
  rrm52_11CreIdleReq(0);
  rrm80_20NMOChangeIndNeeded(3);
  if (!s_rrm_Flags.all_plmns_search) rrm54_05CreRrActRej(1);
  rrm63_02CreMultiCtxReq(4);
  rrm51_10StopTimer(T_RRM_CR_CAMP_ALLOW);
  rrm58_14AllowCampedCell();
  if (!rrm51_11TimerRunning(T_RRM_POWER_REQ)) {
    s_rrm_Flags.emi_guard_timer_running = 1;
    rrm51_09StartTimer(T_RRM_POWER_REQ_GUARD);
  }
  v_rrm_CellReselectReason = RRM_REASON_NONE;
  v_rrm_LastCampedArfcn = rrm_CampedCellArfcn();
  return s_rrm_Emi;
}

// Reason 18 (circuit mode only on a PBCCH cell): the camped cell itself is the target, to be read
// again from GSM idle (PH_IDLE_REQ kind 8) and camped on in Cch; it is marked as tried so that a
// failure of it goes on to a new selection. In transfer the MAC lets go first: its confirmation
// of abort cause 14 takes the handset to GSM idle on this cell.
t_RtkState CampedCellAsTarget(t_RtkState vp_From) {
  if (p_rrm_CampedCellPtr == nullptr) {
    rrm_Report(RRM_ERR_NO_CAMPED_CELL_TARGET);
    return rrm41_06StartSelection();
  }
  p_rrm_CampedCellPtr->flags |= RRM_CELL_EXCLUDED;
  rrm81_09SortCellListByPriorityClassC32andC31BetterThan0();
  p_rrm_TargetCellPtr = p_rrm_CampedCellPtr;
  p_rrm_SearchedCellPtr = p_rrm_CampedCellPtr;
  if (vp_From == s_rrm_Ptr) {
    rrm70_05CreAbortMacProcedureReq(14);
    rr09_06StartReSelection();
    return nullptr;
  }
  ForgetRows();
  rrm52_11CreIdleReq(8);
  rr09_06StartReSelection();
  lint02_04SetLastServingCell(RRM_NO_ARFCN);
  return s_rrm_Cch;
}

// Reasons 8 and 9: a cell of the selected PLMN (the candidate the criteria chose) is taken. While
// MM asks for no PLMN, idle camps in limited service on the cell it has.
t_RtkState NewPlmnCell(t_RtkState vp_From) {
  if (vp_From == s_rrm_Ptr) {
    // The MAC lets go of the transfer first; its confirmation (cause 3) decides the cell.
    p_rrm_TargetCellPtr = nullptr;
    rrm70_05CreAbortMacProcedureReq(3);
    return nullptr;
  }
  if (rrm54_19NoPlmnReq() && (vp_From == s_rrm_Idl || vp_From == s_rrm_I51)) {
    rrm52_11CreIdleReq(0);
    rrm54_05CreRrActRej(1);
    return s_rrm_Emi;
  }
  // The criteria named the cell (its PLMN to be read again); otherwise the cell list gives it.
  T_cell_info* cand = p_rrm_SearchedCellPtr;
  if (cand == nullptr || cand->bcch_arfcn == RRM_NO_ARFCN || cand == p_rrm_CampedCellPtr ||
      !(rr62_05NoPlmnDecoded(cand->lai) || rrm60_31SelectedPlmn(cand->lai))) {
    return SelectCellAndReadIt();
  }
  ForgetRows();
  lint02_04SetLastServingCell(RRM_NO_ARFCN);
  if (!Synchronised(cand)) {
    v_rrm_SearchedArfcn = cand->bcch_arfcn;
    rrm52_13CreIsBcchReq(6);
  } else {
    p_rrm_CampedCellPtr = cand;
    rrm52_11CreIdleReq(2);
  }
  rr09_06StartReSelection();
  rrm80_20NMOChangeIndNeeded(3);
  return s_rrm_Cch;
}
}  // namespace

void rrm81_19StopCellReselection() {
  rrm51_10StopTimer(T_RRM_CELL_RES);
  rrm51_10StopTimer(T_RRM_CR_CAMP_ALLOW);
  rrm51_10StopTimer(T_RRM_EXIT_CAMPED_CELL);
  v_rrm_CellReselectReason = RRM_REASON_NONE;
  p_rrm_TargetCellPtr = nullptr;
  v_rrm_TargetCellArfcn = RRM_NO_ARFCN;
}

t_RtkState rrm41_06StartSelection() {
  v_rrm_LastCampedArfcn = RRM_NO_ARFCN;
  rrm81_19StopCellReselection();
  rr02_11RejectPlmnSearch(0);
  rrm51_10StopTimer(T_RRM_ABNORMAL_RESEL);
  rrm55_03sendFieldBarInfoToMMI(1);
  rrm80_20NMOChangeIndNeeded(3);
  rrm60_19DeleteCellDataBases(2);
  rrm51_10StopTimer(T_RRM_POWER_REQ);
  if (s_rrm_Flags.decode_full_bcch) rrm51_10StopTimer(T_RRM_DECODE_FULL_BCCH);
  rrm54_05CreRrActRej(0);
  rrm51_41ResetAllPowerLevListSearchStatus(6);
  std::memset(&s_rrm_PlmnList, 0, sizeof s_rrm_PlmnList);
  v_rrm_FastPwr = 1;
  v_rrm_BaListNoService = 1;
  rrm52_18CrePowerReq(0);
  v_rrm_PowerReqIntervall = 0;
  lint02_04SetLastServingCell(RRM_NO_ARFCN);
  return s_rrm_Sel;
}

void rr09_06StartReSelection() {
  const u8 r = v_rrm_CellReselectReason;
  if (r != 13 && r != 14) {
    rrm51_09StartTimer(T_RRM_CELL_RES);
    rrm51_09StartTimer(T_RRM_CR_CAMP_ALLOW);
  }
}

t_RtkState rr02_03InitCellRes(u8 vp_Reason) {
  const t_RtkState s = rr_ActiveState();
  if (s != s_rrm_Emi) rrm51_10StopTimer(T_RRM_POWER_REQ);
  if (v_rrm_TimeToWaitForSi13Expired == 0) rrm51_10StopTimer(T_RRM_WAITING_FOR_SI13);
  // A reselection under way (its guard running) is not replaced by an ordinary one (reasons 1
  // and 11); a reason that cannot wait makes the pending target the camped cell at once. The
  // reasons that begin a reselection of their own (3, 7, 8, 10, 13, 16) take their normal course.
  // Only with a target other than the camped cell: once the reselection has reached its target (or
  // has none), a reason about this cell (its lost blocks, say) starts a reselection away from it,
  // never a camping on it again or nothing at all.
  const T_cell_info* target = p_rrm_TargetCellPtr != nullptr ? p_rrm_TargetCellPtr : p_rrm_SearchedCellPtr;
  if (v_rrm_TimerCellReselectRunning && v_rrm_CellReselectReason != RRM_REASON_NONE && target != nullptr &&
      target != p_rrm_CampedCellPtr) {
    switch (vp_Reason) {
      case 1:
      case 11:
        return nullptr;
      case 3:
      case 7:
      case 8:
      case 10:
      case 13:
      case 16:
        break;
      default:
        v_rrm_CellReselectReason = vp_Reason;
        rrm51_10StopTimer(T_RRM_EXIT_CAMPED_CELL);
        // In transfer the MAC lets go first; its confirmation (cause 16) carries the change out.
        if (s == s_rrm_Ptr) {
          rrm70_05CreAbortMacProcedureReq(16);
          return nullptr;
        }
        return rr81_18HandleEXIT_CAMPED_CELL_TIMER_EXPIRY();
    }
  }
  if (vp_Reason != 13 && v_rrm_T3134Running) rrm51_10StopTimer(T3134);
  // A non-DRX period after a transfer ends with the cell it was for (not for new system
  // information on the same cell, 16); the RLC downlink hears of it.
  if (vp_Reason != 16 && (v_rrm_T_NON_DRX_Running || (v_rrm_NonDrxFlags & 0x02))) {
    rrm81_EndNonDrxPeriod();
    rrm72_02CreDwUpdateConfigReq();
  }
  rrm58_25InitCellRes(vp_Reason);
  if (vp_Reason == 10) return rr41_07InitAbnormalReselection();
  if (vp_Reason == 8 || vp_Reason == 9) return NewPlmnCell(s);
  if (vp_Reason == 18) return CampedCellAsTarget(s);
  if (vp_Reason != 4) return SelectCellAndReadIt();
  // After a connection: the best candidate, camped on at once when its PLMN is known and the full
  // BCCH is not wanted.
  if (!rrm58_29ReselectCellLeft()) return rrm41_06StartSelection();
  T_cell_info* cand = p_rrm_SearchedCellPtr;
  if (!Synchronised(cand)) {
    ForgetRows();
    lint02_04SetLastServingCell(RRM_NO_ARFCN);
    v_rrm_SearchedArfcn = cand->bcch_arfcn;
    rrm52_13CreIsBcchReq(6);
    rr09_06StartReSelection();
    return s_rrm_Cch;
  }
  p_rrm_CampedCellPtr = cand;
  if (!s_rrm_Flags.decode_full_bcch && !rr62_05NoPlmnDecoded(cand->lai)) {
    // The cell's data are known: camped again at once, normal service.
    v_rrm_CellReselectReason = RRM_REASON_NONE;
    rrm54_04CreRrActInd();
    rrm51_04PutMessageBuffer();
    rrm58_44UpdateLaChangeCounter();
    v_rrm_LastCampedArfcn = cand->bcch_arfcn;
    const bool gprs =
        (cand->Si3GprsIndicatorFlag || (v_rrm_ReceivedSysinfoFlags & RRM_SI13_RECEIVED)) && v_rrm_MsMode != 1;
    if (gprs && cand->PbcchPresentFlag) {
      // Packet idle on the PCCCH with the packet system information in hand.
      rrm71_03CrePackIdle52Req(2, 0);
      rrm51_09StartTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
      v_rrm_PSI_1_13_RECEIPT = 1;
      return s_rrm_I52;
    }
    if (gprs && cand->Si13PositionKnownFlag) {
      if (v_rrm_BcchChangeMark == 255) {
        rrm71_02CrePackIdle51Req(2);  // SI13 still to be read
        rr02_10SmscbToListen();
        return s_rrm_Idl;
      }
      rrm71_02CrePackIdle51Req(1);
      rrm51_09StartTimer(T_RRM_PSI_1_13_TO_BE_DECODED);
      v_rrm_PSI_1_13_RECEIPT = 1;
      rr02_10SmscbToListen();
      return s_rrm_I51;
    }
    rrm52_11CreIdleReq(1);
    rr02_10SmscbToListen();
    return s_rrm_Idl;
  }
  ForgetRows();
  lint02_04SetLastServingCell(RRM_NO_ARFCN);
  rrm52_11CreIdleReq(rrm60_31SelectedPlmn(cand->lai) ? 4 : 2);
  rr09_06StartReSelection();
  return s_rrm_Cch;
}

t_RtkState rr02_02ContinueCellRes() {
  v_rrm_ReceivedSysinfoFlags = 0;
  if (p_rrm_SearchedCellPtr != nullptr) p_rrm_SearchedCellPtr->flags |= RRM_CELL_EXCLUDED | RRM_CELL_C1_BAD;
  s_rrm_Flags.power_ind_received = 1;
  if (v_rrm_CellReselectReason == 13 && v_rrm_T3174Running) {
    // The target of a packet cell change order failed: no response there (cause 1); back to the
    // old cell, which reports the failure (GSM 04.60 8.4.2).
    rrm84_08SetCause(1);
    return rrm84_04MacFailureDuringCellChange();
  }
  if (v_rrm_CellReselectReason == 13) {
    // The target of an RR cell change order failed: back to the old cell (GSM 04.18 3.4.13.2.2).
    if (v_rrm_T3134Running) {
      rrm51_10StopTimer(T3134);
    } else {
      rrm_Report(RRM_ERR_CCO_TARGET_FAILED_WITHOUT_T3134);
    }
    return rr02_03InitCellRes(14);
  }
  if (v_rrm_CellReselectReason == 18) {
    rr02_01StartCellSelection();
    return s_rrm_Sel;
  }
  return SelectCellAndReadIt();
}

t_RtkState rrm09_07EnterNextState() {
  const u16 camped = rrm_CampedCellArfcn();
  if (camped != v_rrm_LastCampedArfcn && v_rrm_CellReselectReason != 16) {
    v_rrm_C1BelowThresholdCounter = 0;
    for (T_cell_info& c : a_rrm_CellList) {
      if (c.bcch_arfcn == RRM_NO_ARFCN) break;
      c.better_c2_counter = 0;
    }
  }
  // A GPRS cell for a mobile using GPRS: SI13 still to be read, packet idle on the 51-multiframe,
  // or (PBCCH) the packet system information acquired first.
  const T_cell_info* cell = p_rrm_CampedCellPtr;
  const bool gprs = cell != nullptr && cell->Si3GprsIndicatorFlag && v_rrm_MsMode != 1;
  const bool si13 = (v_rrm_ReceivedSysinfoFlags & RRM_SI13_RECEIVED) != 0;
  if (gprs && si13 && cell->PbcchPresentFlag) {
    rrm71_03CrePackIdle52Req(3, 1);
    rrm80_20NMOChangeIndNeeded(2);
    rrm40_18ResetPsiRcvFlags();
    rrm40_62InitPartialAck();
    rrm40_25SetAcqFlag(2);
    return s_rrm_Psa;
  }
  const bool i51 = gprs && si13;
  rrm51_09StartTimer(T_RRM_DECODE_FULL_BCCH);
  rrm51_13SendKeptMessage(PH_CCCH_IND);  // a paging kept meanwhile is answered in the new state
  if (i51) {
    rrm71_02CrePackIdle51Req(1);
    rrm80_20NMOChangeIndNeeded(1);
  } else if (gprs) {
    rrm71_02CrePackIdle51Req(2);
    rrm80_20NMOChangeIndNeeded(2);
  } else {
    rrm52_11CreIdleReq(1);
    rrm80_20NMOChangeIndNeeded(3);
  }
  if (v_rrm_ActReqReceived) {
    rrm54_03CreRrActCnf();
  } else {
    rrm54_04CreRrActInd();
  }
  rrm51_04PutMessageBuffer();
  rrm63_02CreMultiCtxReq(3);
  rrm51_10StopTimer(T_RRM_CR_CAMP_ALLOW);
  rrm58_14AllowCampedCell();
  rr02_10SmscbToListen();
  v_rrm_LastCampedArfcn = camped;
  if (s_rrm_Flags.all_plmns_search || s_rrm_Flags.hplmn_search) {
    v_rrm_CellReselectReason = RRM_REASON_NONE;
    lint02_04SetLastServingCell(RRM_NO_ARFCN);
    return s_rrm_Gap;
  }
  v_rrm_CellReselectReason = RRM_REASON_NONE;
  return i51 ? s_rrm_I51 : s_rrm_Idl;
}

// ---- Handlers -----------------------------------------------------------------------------------
t_RtkState rr09_01Cch_MPH_CCCH_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(Ph_CcchInd_t)) return nullptr;
  Ph_CcchInd_t ind;
  std::memcpy(&ind, rrm_Body(p_rrm_InFsmMsgPtr), sizeof ind);
  if (!IsCandidate(ind.Arfcn)) {
    // A neighbour's block is stored for it.
    if (ind.Bfi == 0 && rrm60_FindCell(ind.Arfcn) != nullptr) rrm57_09StoreSysinfo(0, 0);
    return nullptr;
  }
  T_cell_info* cell = p_rrm_SearchedCellPtr;
  if (ind.Bfi != 0) {
    return rrm60_27MaxValueReached(0) ? CandidateFailed(6) : nullptr;
  }
  if (ind.Data[1] != kPdRr) return nullptr;
  const u8 type = ind.Data[2];
  const bool si = type == RRM_MT_SI1 || type == RRM_MT_SI2 || type == RRM_MT_SI2BIS || type == RRM_MT_SI2TER ||
                  type == RRM_MT_SI3 || type == RRM_MT_SI4;
  if (type == RRM_MT_PAGING_REQUEST_1 || type == RRM_MT_PAGING_REQUEST_2 || type == RRM_MT_PAGING_REQUEST_3) {
    // A paging for this handset is answered once camped: the newest one is kept.
    if (rrm56_30OurPaging()) {
      if (p_rrm_KeptPagMessagePtr != nullptr) RtkReleaseMemory(p_rrm_KeptPagMessagePtr);
      RtkLinkMemory(p_rrm_InFsmMsgPtr);
      p_rrm_KeptPagMessagePtr = p_rrm_InFsmMsgPtr;
    }
    return nullptr;
  }
  if (!si) return nullptr;  // assignments and other messages are not for a cell being changed to
  rrm57_09StoreSysinfo(1, 0);
  if (!(v_rrm_SysinfoL1IsDecoding & 0x20)) v_rrm_ReceivedSysinfoFlags &= static_cast<u16>(~RRM_SI2BIS_EXPECTED);
  if (!(v_rrm_SysinfoL1IsDecoding & 0x80)) v_rrm_ReceivedSysinfoFlags &= static_cast<u16>(~RRM_SI2TER_EXPECTED);
  if (type == RRM_MT_SI3 || type == RRM_MT_SI4) {
    rrm58_07CalculateC1(cell);
    const bool barred = !rrm58_20CellNotBarred() && !rrm64_04CrNormalPriorityCell(cell);
    if (barred || cell->c1 <= 0) return CandidateFailed(6);
  }
  if (!rrm57_17SysinfoCompleted()) return nullptr;
  if (!rrm58_17CellChangeAccepted()) return CandidateFailed(6);
  rrm51_10StopTimer(T_RRM_CELL_RES);
  rrm51_10StopTimer(T_RRM_ABNORMAL_RESEL);
  if (rrm58_24FieldStrengthIndNeeded()) rrm55_03sendFieldBarInfoToMMI(0);
  if (!rrm60_31SelectedPlmn(cell->lai)) return CampLimited();
  return rrm09_07EnterNextState();
}

t_RtkState rr09_03Cch_T_RRM_CELL_RES(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm_Report(RR_ERR_NO_CELL_IN_RESELECTION | (v_rrm_ReceivedSysinfoFlags & 0xFF));
  v_rrm_TimerCellReselectRunning = 0;
  v_rrm_LastCampedArfcn = RRM_NO_ARFCN;
  v_rrm_CellReselectReason = RRM_REASON_NONE;
  rr02_11RejectPlmnSearch(0);
  s_rrm_Flags.emi_guard_timer_running = 0;
  rrm55_03sendFieldBarInfoToMMI(1);
  rrm60_19DeleteCellDataBases(2);
  rrm54_05CreRrActRej(0);
  v_rrm_PowerCampaignOccur = 0;
  rrm52_18CrePowerReq(0);
  v_rrm_PowerReqIntervall = 0;
  rrm51_10StopTimer(T_RRM_CR_CAMP_ALLOW);
  rrm58_14AllowCampedCell();
  v_rrm_BaList = 0;
  return s_rrm_Sel;
}

t_RtkState rr09_04Cch_T_RRM_CR_CAMP_ALLOW(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_TimerCellResOnCampedAllowed = 0;
  rrm58_14AllowCampedCell();
  return nullptr;
}

t_RtkState rr01_09All_MPH_ERROR_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const t_RtkState s = rr_ActiveState();
  // During a packet cell change order (T3174, or its failure being reported) the loss of the
  // cell continues the ordered change; otherwise the idle and transfer states leave the cell.
  const bool pcco = v_rrm_T3174Running || v_rrm_CauseOfPccoFailure == 10;
  if (pcco && (s == s_rrm_Idl || s == s_rrm_Emi || s == s_rrm_Gap || s == s_rrm_Cch || s == s_rrm_Ptr)) {
    v_rrm_CellReselectReason = 13;
    return rr02_02ContinueCellRes();
  }
  if (s == s_rrm_Idl || s == s_rrm_Emi || s == s_rrm_Gap || s == s_rrm_Ptr) return rr02_03InitCellRes(2);
  if (s == s_rrm_Cch) return CandidateFailed(2);
  if (s == s_rrm_Null || s == s_rrm_Sel || s == s_rrm_Lro || s == s_rrm_Lrt || s == s_rrm_I51 || s == s_rrm_I52 ||
      s == s_rrm_Psa) {
    return nullptr;
  }
  if (s == s_rrm_Wae || s == s_rrm_Wl0) return rr22_ErrorInd(rrm52_23ErrorType());
  if (s == s_rrm_Es0 || s == s_rrm_Es3 || s == s_rrm_Wl3 || s == s_rrm_Nro || s == s_rrm_Nrt) return rr40_ErrorInd();
  if (s == s_rrm_Ass || s == s_rrm_Asf || s == s_rrm_Syn || s == s_rrm_Asy || s == s_rrm_Aht || s == s_rrm_Hof) {
    return rr41_ErrorInd();
  }
  return nullptr;  // GPRS test mode keeps its state
}

// A packet-mode layer-1 failure: any cause drops a received measurement order and the reception
// flags; the idle and packet-idle states leave the cell (a running RR cell change order has
// failed: reason 14, else reason 2), a reselection goes on with its next candidate (reason 14 for
// a failed order), an access ends as for a lost downlink; dedicated states, Null, Sel and the
// re-establishment states stay.
t_RtkState rr01_19All_PH_PACK_ERROR_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_PmoValidForNcMeas = 0;
  v_rrm_PmoValidForExtMeas = 0;
  v_rrm_ReceivedSysinfoFlags = 0;
  const t_RtkState s = rr_ActiveState();
  const auto cco_failed = [] {
    if (!v_rrm_T3134Running) return false;
    rrm51_10StopTimer(T3134);
    v_rrm_T3134Running = 0;
    return true;
  };
  if (s == s_rrm_Emi || s == s_rrm_Gap) return rr02_03InitCellRes(2);
  if (s == s_rrm_Idl || s == s_rrm_Ptr || s == s_rrm_I51 || s == s_rrm_I52) {
    return rr02_03InitCellRes(cco_failed() ? 14 : 2);
  }
  if (s == s_rrm_Cch || s == s_rrm_Psa) {
    if (cco_failed()) return rr02_03InitCellRes(14);
    return CandidateFailed(2);
  }
  if (s == s_rrm_Wae || s == s_rrm_Wl0) {
    cco_failed();  // the access ends as for a lost downlink and the cell is left
    return rr22_ErrorInd(L1_ERROR_DSC);
  }
  return nullptr;
}

t_RtkState rr09_05Cch_RR_ACT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  T_rr_act_req req;
  std::memset(&req, 0, sizeof req);
  const u16 body = rrm_BodyLength(p_rrm_InFsmMsgPtr);
  std::memcpy(&req, rrm_Body(p_rrm_InFsmMsgPtr), body < sizeof req ? body : sizeof req);
  v_rrm_MsMode = req.ms_mode;
  if (rrm54_18NewPlmn() != 1) {
    rr02_11RejectPlmnSearch(0);
    return nullptr;
  }
  rrm51_10StopTimer(T_RRM_CELL_RES);
  rrm51_10StopTimer(T_RRM_CR_CAMP_ALLOW);
  rrm51_10StopTimer(T_RRM_ABNORMAL_RESEL);
  rrm58_14AllowCampedCell();
  if (rrm54_19NoPlmnReq()) return nullptr;
  bool known = false;
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    if (rrm60_31SelectedPlmn(a_rrm_CellList[i].lai)) known = true;
  }
  if (!known) {
    rrm80_20NMOChangeIndNeeded(3);
    v_rrm_CellReselectReason = RRM_REASON_NONE;
    rr02_01StartCellSelection();
    return s_rrm_Sel;
  }
  return rr02_03InitCellRes(8);
}

t_RtkState rr09_08Cch_RR_ABORT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_Abort = v_rrm_Abort == 2 ? 0 : 1;
  rrm54_29CreRrAbortCnf();
  return nullptr;
}
