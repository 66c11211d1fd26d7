// Reselections that wait for the MAC or follow a failed packet access (GSM 04.60 7.1.4, 05.08
// 10.1.4): continuing a reselection once the MAC has aborted its procedure, the abnormal
// reselection after a packet access failed and its guard T_RRM_ABNORMAL_RESEL, the expiry of
// T_RRM_EXIT_CAMPED_CELL (the candidate's BCCH could not be read from the old cell in time), and
// the cell change order's timers T3174 (no access on the target) and T3176 (failure report).
#include "l23lint.h"
#include "rr04sel.h"
#include "rr22wae.h"
#include "rr30gprs.h"
#include "rrhdl.h"
#include "rrm81gres.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"

inline constexpr u32 RRM_ERR_EXIT_CAMPED_STATE = 0x0C012000;

namespace {
bool Synchronised(const T_cell_info* pp_Cell) { return rrm60_BsicState(pp_Cell) == RRM_BSIC_SYNC; }
bool GprsCell(const T_cell_info* pp_Cell) { return rrm80_05GprsSupportedIncell(pp_Cell) && v_rrm_MsMode != 1; }
bool KnownPbcch(const T_cell_info* pp_Cell) { return pp_Cell->PbcchPresentFlag && pp_Cell->pbcch_location != 255; }

// Camping on a synchronised candidate: its PSI (PBCCH of known location), its SI13 on the
// 51-multiframe, or the circuit idle path.
t_RtkState CampOnSynchronised(T_cell_info* pp_Cand, bool vp_Abnormal) {
  if (GprsCell(pp_Cand) && KnownPbcch(pp_Cand)) {
    v_rrm_Tsc = p_rrm_CampedCellPtr != nullptr ? static_cast<u8>(p_rrm_CampedCellPtr->bsic & 0x07) : 0;
    v_rrm_ArfcnFlag = 0;
    rrm71_03CrePackIdle52Req(3, 1);
    if (vp_Abnormal) rr81_16StartAbnormalReselection();
    rrm80_20NMOChangeIndNeeded(2);
    return s_rrm_Psa;
  }
  if (GprsCell(pp_Cand) && rrm80_03Psi13LocationKnown(pp_Cand)) {
    rrm71_02CrePackIdle51Req(3);
    rrm80_20NMOChangeIndNeeded(2);
  } else {
    rrm52_11CreIdleReq(2);
    rrm80_20NMOChangeIndNeeded(3);
  }
  if (vp_Abnormal) rr81_16StartAbnormalReselection();
  lint02_04SetLastServingCell(RRM_NO_ARFCN);
  return s_rrm_Cch;
}

// A candidate whose BSIC is not known yet: its BCCH is searched first.
t_RtkState ReadUnsynchronised(bool vp_Abnormal) {
  rr02_11RejectPlmnSearch(0);
  rrm52_13CreIsBcchReq(6);
  if (vp_Abnormal) rr81_16StartAbnormalReselection();
  rrm80_20NMOChangeIndNeeded(3);
  lint02_04SetLastServingCell(RRM_NO_ARFCN);
  return s_rrm_Cch;
}
}  // namespace

t_RtkState rr41_04ContinueCRAfterMacAbortCnf() {
  // 1. A new PLMN with nobody waiting for a PLMN list: the cell is left at once.
  if (v_rrm_CellReselectReason == 8 && rrm54_19NoPlmnReq()) {
    if (v_rrm_CampedStatus != RRM_CAMPED_PACKET_52) {
      rrm52_11CreIdleReq(0);
      rrm80_20NMOChangeIndNeeded(3);
      rrm54_05CreRrActRej(1);
      lint02_04SetLastServingCell(RRM_NO_ARFCN);
      return s_rrm_Emi;
    }
    rrm52_11CreIdleReq(2);
    rrm80_20NMOChangeIndNeeded(3);
    lint02_04SetLastServingCell(RRM_NO_ARFCN);
    return s_rrm_Cch;
  }
  T_cell_info* target = p_rrm_TargetCellPtr;
  // 2. No target: a new selection (or, for a new PLMN, a new power scan).
  if (target == nullptr) {
    v_rrm_CellChAfterMacAbort = 0;
    if (v_rrm_CellReselectReason != 8) return rrm41_06StartSelection();
    v_rrm_PowerReqIntervall = 0;
    rrm60_19DeleteCellDataBases(1);
    rrm55_03sendFieldBarInfoToMMI(1);
    rrm80_20NMOChangeIndNeeded(3);
    v_rrm_BaList = rrm54_01BaListFound() ? 1 : 0;
    rrm52_18CrePowerReq(0);
    rrm81_19StopCellReselection();
    lint02_04SetLastServingCell(RRM_NO_ARFCN);
    return s_rrm_Sel;
  }
  // 3. The target becomes the candidate.
  p_rrm_SearchedCellPtr = target;
  v_rrm_CellChAfterMacAbort = 0;
  if (!Synchronised(target)) return ReadUnsynchronised(false);
  return CampOnSynchronised(target, false);
}

t_RtkState rr41_07InitAbnormalReselection() {
  T_cell_info* camped = p_rrm_CampedCellPtr;
  if (rrm80_02PbcchPresentInCell(camped)) {
    if (s_rrm_Flags.decode_full_bcch) rrm51_10StopTimer(T_RRM_DECODE_FULL_BCCH);
    if (rrm58_29ReselectCellLeft()) {
      T_cell_info* cand = p_rrm_SearchedCellPtr;
      if (!Synchronised(cand)) return ReadUnsynchronised(true);
      return CampOnSynchronised(cand, true);
    }
  }
  v_rrm_CellChAfterMacAbort = 2;
  rrm58_25InitCellRes(2);
  return rrm81_24SelectCellAndStartSiOrPsiAcq();
}

t_RtkState rr41_03All_T_RRM_ABNORMAL_RESEL(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_TimerAbnormalReselRunning = 0;
  return rr02_03InitCellRes(0);
}

t_RtkState rr01_32All_T_RRM_EXIT_CAMPED_CELL(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_ExitCampedCellTimerRunning = 0;
  const T_cell_info* target = p_rrm_TargetCellPtr;
  if (target == nullptr || target == p_rrm_CampedCellPtr) return nullptr;
  const t_RtkState s = rr_ActiveState();
  if (s == s_rrm_I51 || s == s_rrm_I52 || s == s_rrm_Idl || s == s_rrm_Gap) {
    return rr81_18HandleEXIT_CAMPED_CELL_TIMER_EXPIRY();
  }
  if (s == s_rrm_Ptr) {
    rrm70_05CreAbortMacProcedureReq(16);
    return nullptr;
  }
  if (s == s_rrm_Wae) {
    // The access ends (its timers stopped, layer 1 sent to the candidate) and the MAC hears why.
    rrm22_22StopAccess();
    rrm70_04CreStartMacProcedureErr(16);
    return rr81_18HandleEXIT_CAMPED_CELL_TIMER_EXPIRY();
  }
  if (v_rrm_CellReselectReason != RRM_REASON_NONE) rrm81_19StopCellReselection();
  rrm_Report(RRM_ERR_EXIT_CAMPED_STATE);
  return nullptr;
}

t_RtkState rr31_10I51_T3174_EXPIRED(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  // No access on the order's target cell: the change failed (no response on the target).
  rrm84_08SetCause(1);
  return rrm84_04MacFailureDuringCellChange();
}

t_RtkState rr31_11I51_T3176_EXPIRED(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  v_rrm_CellChangeFailureReportPending = 0;
  return nullptr;
}

t_RtkState rr30_12Ptr_T3174_EXPIRED(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  // During transfer the failure is acted on once the MAC has aborted (cause 6).
  rrm51_10StopTimer(T_RRM_EXIT_CAMPED_CELL);
  rrm84_08SetCause(1);
  rrm70_05CreAbortMacProcedureReq(6);
  return nullptr;
}

t_RtkState rr30_13Ptr_T3176_EXPIRED(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (v_rrm_CellChangeFailureReportPending != 0) {
    v_rrm_CellChangeFailureReportPending = 0;
    rrm70_05CreAbortMacProcedureReq(5);
  }
  return nullptr;
}
