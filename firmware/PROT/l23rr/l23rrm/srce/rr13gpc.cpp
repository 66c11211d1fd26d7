// PLMN search for MM (Gap) while a cell is camped on: layer 1 stays on the camped cell, scans the
// other carriers (PH_POWER_REQ kind 2) and the PLMNs of the cells whose system information is
// read go into the visible list. The search ends in exactly one answer to MM: RR_GET_PLMN_CNF for
// a list search (RR_GET_PLMN_REJ when a paging cuts it), RR_GET_HPLMN_CNF or _REJ for a home-PLMN
// search; RR then returns to the camped state. The camped cell's own events (pagings, system
// information, measurements, accesses) are served as in idle mode.
#include <cstddef>
#include <cstring>

#include "l1a_prim.h"
#include "l23lint.h"
#include "rr04sel.h"
#include "rrm40nbr.h"
#include "rr22wae.h"
#include "rr30gprs.h"
#include "rr31gidl.h"
#include "rrhdl.h"
#include "rrm45nmi.h"
#include "rrm63ctx.h"
#include "rrm81gres.h"
#include "rrm_celldb.h"
#include "rrml1.h"

bool rrm_PlmnSearchCandidatesLeft() {
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    if (rrm63_41IsPlmnSearchCell(&a_rrm_CellList[i])) return true;
  }
  return false;
}

namespace {
bool CampedNormally() { return v_rrm_CampedStatus == RRM_CAMPED_NORMAL; }

// The camped state RR returns to when the search is over (Idl, I51, I52 or Emi; not camped:
// none).
t_RtkState CampedState() {
  switch (v_rrm_CampedStatus) {
    case RRM_CAMPED_NORMAL:
      return s_rrm_Idl;
    case RRM_CAMPED_LIMITED:
      return s_rrm_Emi;
    case RRM_CAMPED_PACKET_51:
      return s_rrm_I51;
    case RRM_CAMPED_PACKET_52:
      return s_rrm_I52;
    default:
      return nullptr;
  }
}

// A home-PLMN search's candidate whose SYSTEM INFORMATION 3 or 4 is in hand: a usable cell of the
// home PLMN (which becomes the selected PLMN) has its whole BCCH read, layer 1 leaving the camped
// cell for it (PH_IS_BCCH_REQ kind 4); any other candidate's context goes, and the search ends
// with the last one.
t_RtkState HomePlmnCandidate(T_cell_info* pp_Cell) {
  const T_plmn_selected selected = s_rrm_SelectedPlmn;
  if (rrm57_06PlmnFound(2) == 1) {
    p_rrm_ActLevPtr = pp_Cell;
    v_rrm_ActLevArfcn = pp_Cell->bcch_arfcn;
    rrm52_13CreIsBcchReq(4);
    lint02_04SetLastServingCell(RRM_NO_ARFCN);
    return nullptr;
  }
  // A home-PLMN cell that cannot be used (barred, C1 too low) is not gone to: the handset stays on
  // the camped cell, so the PLMN it selected stays too (else MM would be told of a camped cell
  // outside the selected PLMN).
  s_rrm_SelectedPlmn = selected;
  rrm63_02CreMultiCtxReq(18);
  if (!rrm_PlmnSearchCandidatesLeft() && !v_rrm_PowerCampaignOccur) return rr13_EndCampedSearch();
  return nullptr;
}

void StartListSearch() {
  s_rrm_Flags.all_plmns_search = 1;
  std::memset(&s_rrm_VisiblePlmnList, 0, sizeof s_rrm_VisiblePlmnList);
  s_rrm_Flags.power_ind_received = 0;
  rrm51_09StartTimer(T_RRM_PLMN_REQ);
  rrm52_18CrePowerReq(2);
}
}  // namespace

t_RtkState rr13_EndCampedSearch() {
  if (s_rrm_Flags.all_plmns_search) {
    s_rrm_Flags.all_plmns_search = 0;
    rrm51_10StopTimer(T_RRM_PLMN_REQ);
    rrm54_08CreRrGetPlmnCnf();
  } else if (s_rrm_Flags.hplmn_search) {
    // No cell of the home PLMN was found to camp on: MM gets its answer all the same.
    s_rrm_Flags.hplmn_search = 0;
    rrm54_26CreRrGetHplmnRej();
  }
  v_rrm_Before_Gap_State = 0;
  v_rrm_MaxNearCellsCurrentPlmn = 6;
  rrm63_02CreMultiCtxReq(17);
  const t_RtkState back = CampedState();
  if (back == nullptr) {
    rrm_Report(RR_ERR_GAP_NOT_CAMPED + v_rrm_CampedStatus);
    return nullptr;
  }
  return back;
}

t_RtkState rr13_CampedScanDone() {
  // The cells of the camped area whose PLMN is known are the first results; the scan's other
  // carriers become candidates only through the neighbour contexts layer 1 measures.
  rrm60_29SaveCampedCellData();
  rrm63_02CreMultiCtxReq(14);
  if (rrm_PlmnSearchCandidatesLeft()) return nullptr;
  return rr13_EndCampedSearch();
}

void rr13_EndSearchForPaging() {
  if (s_rrm_Flags.all_plmns_search) {
    rrm63_02CreMultiCtxReq(17);
    s_rrm_Flags.all_plmns_search = 0;
    rrm51_10StopTimer(T_RRM_PLMN_REQ);
    rrm54_09CreRrGetPlmnRej();
    v_rrm_MaxNearCellsCurrentPlmn = 6;
  } else if (s_rrm_Flags.hplmn_search) {
    rr02_11RejectPlmnSearch(1);
  }
}

namespace {
// After the measurements: while a candidate is read or a scan runs the search goes on; the scan is
// asked for when none was processed yet (not during a paging reorganisation); otherwise the
// search is over.
t_RtkState SearchProgress() {
  if (v_rrm_PowerCampaignOccur || rrm_PlmnSearchCandidatesLeft()) return nullptr;
  if (!s_rrm_Flags.power_ind_received) {
    if (v_rrm_PageMode != 2) rrm52_18CrePowerReq(2);
    return nullptr;
  }
  return rr13_EndCampedSearch();
}
}  // namespace

t_RtkState rr13_11Gap_PH_PACK_MEAS_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const u16 n = rrm_BodyLength(p_rrm_InFsmMsgPtr);
  if (n < sizeof(t_l1a_Ph_PackMeasInd) || CampedState() == nullptr) return nullptr;
  const auto* m = reinterpret_cast<const t_l1a_Ph_PackMeasInd*>(rrm_Body(p_rrm_InFsmMsgPtr));
  rrm81_02StoreI51Measure(rrm_Body(p_rrm_InFsmMsgPtr), n);
  if (rrm58_24FieldStrengthIndNeeded()) rrm55_03sendFieldBarInfoToMMI(0);
  // A needed cell change goes first (C31/C32 on a PBCCH cell); the search goes on in Cch.
  const bool pbcch = v_rrm_CampedStatus == RRM_CAMPED_PACKET_52;
  const bool needed = pbcch ? rrm81_01CellChangeNeededGprsPbcch() : rrm81_07CellChangeNeededGprs(m->TimeReference);
  if (needed) return rr02_03InitCellRes(pbcch ? RRM_REASON_GPRS_BETTER : v_rrm_CellReselectReason);
  rrm63_13UpdCtxMeasureInd(2);
  return SearchProgress();
}

t_RtkState rr13_03Gap_MPH_IDLE_MEASURE_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (in == nullptr || rrm_BodyLength(in) < offsetof(Ph_IdleMeasInd_t, Meas) || CampedState() == nullptr) {
    return nullptr;
  }
  const auto* m = reinterpret_cast<const Ph_IdleMeasInd_t*>(rrm_Body(const_cast<T_FsmMsg*>(in)));
  rrm52_28StoreIdleMeasure();
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    if (&c == p_rrm_CampedCellPtr || !rr62_05NoPlmnDecoded(c.lai)) rrm58_07CalculateC1(&c);
  }
  if (rrm58_24FieldStrengthIndNeeded()) rrm55_03sendFieldBarInfoToMMI(0);
  // A needed cell change goes first; the search goes on in Cch.
  if (rrm58_18CellChangeNeeded()) return rr02_03InitCellRes(v_rrm_CellReselectReason);
  rrm65_06CreMeasReport(&s_rrm_IdleBaCells, 0, m->Serving.RxLev, 0, 0);
  rrm63_13UpdCtxMeasureInd(1);
  return SearchProgress();
}

t_RtkState rr13_01GapCamped_MPH_CCCH_IND(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(Ph_CcchInd_t)) return nullptr;
  Ph_CcchInd_t ind;
  std::memcpy(&ind, rrm_Body(p_rrm_InFsmMsgPtr), sizeof ind);
  const bool serving = p_rrm_CampedCellPtr != nullptr && ind.Arfcn == p_rrm_CampedCellPtr->bcch_arfcn;
  // The target of a reselection begun in GPRS idle, read from here.
  const T_cell_info* target = p_rrm_TargetCellPtr;
  if (!serving && ind.Bfi == 0 && ind.ChanType == 2 && target != nullptr && target->bcch_arfcn == ind.Arfcn &&
      v_rrm_CellReselectReason != RRM_REASON_NONE &&
      (v_rrm_CampedStatus == RRM_CAMPED_PACKET_51 || v_rrm_CampedStatus == RRM_CAMPED_PACKET_52)) {
    rrm57_09StoreSysinfo(0, 0);
    const t_RtkState t = rrm40_81ProcessNearCellInformation(4);
    return t != s_rrm_Gap ? t : nullptr;
  }
  // The camped cell's blocks and the neighbours' system information as in idle mode (a paging
  // answered there ends the search first). In limited service a neighbour's block is only kept:
  // limited service's own move to a cell of the selected PLMN would cut across the search, whose
  // cell changes come from the measurements.
  if (serving && (v_rrm_CampedStatus == RRM_CAMPED_PACKET_51 || v_rrm_CampedStatus == RRM_CAMPED_PACKET_52)) {
    // The camped cell's blocks in packet idle as in I51 or I52 (a circuit paging answered there
    // ends the search first).
    const t_RtkState next =
        v_rrm_CampedStatus == RRM_CAMPED_PACKET_51 ? rr31_01I51_MPH_CCCH_IND(pp_Obj) : rr32_11I52_MPH_CCCH_IND(pp_Obj);
    if (next != nullptr && next != s_rrm_I51 && next != s_rrm_I52) return next;
  } else if (!CampedNormally() && !serving) {
    const u8 type = ind.Data[2];
    const bool sysinfo = type == RRM_MT_SI1 || type == RRM_MT_SI2 || type == RRM_MT_SI2BIS || type == RRM_MT_SI2TER ||
                         type == RRM_MT_SI3 || type == RRM_MT_SI4 || type == RRM_MT_SI7 || type == RRM_MT_SI8;
    if (ind.Bfi == 0 && ind.ChanType == 2 && ind.Data[1] == 0x06 && sysinfo) rrm57_09StoreSysinfo(0, 0);
  } else {
    const t_RtkState next = CampedNormally() ? rr15_01Idl_MPH_CCCH_IND(pp_Obj) : rr10_02Emi_MPH_CCCH_IND(pp_Obj);
    if (next != nullptr && next != s_rrm_Idl && next != s_rrm_Emi) return next;
  }
  if (!serving && ind.Bfi == 0 && s_rrm_Flags.hplmn_search && ind.Data[1] == 0x06 &&
      (ind.Data[2] == RRM_MT_SI3 || ind.Data[2] == RRM_MT_SI4)) {
    T_cell_info* cand = rrm60_FindCell(ind.Arfcn);
    if (cand != nullptr && rrm63_41IsPlmnSearchCell(cand)) return HomePlmnCandidate(cand);
  }
  // Another cell's SYSTEM INFORMATION 3 or 4 names its PLMN for the list.
  if (!serving && ind.Bfi == 0 && s_rrm_Flags.all_plmns_search && ind.Data[1] == 0x06 &&
      (ind.Data[2] == RRM_MT_SI3 || ind.Data[2] == RRM_MT_SI4) && rrm60_FindCell(ind.Arfcn) != nullptr) {
    const bool candidate = rrm63_41IsPlmnSearchCell(rrm60_FindCell(ind.Arfcn));
    rrm57_06PlmnFound(0);
    if (candidate) {
      // The candidate's PLMN is known: its context goes; the search ends with the last one.
      rrm63_02CreMultiCtxReq(18);
      if (!rrm_PlmnSearchCandidatesLeft() && !v_rrm_PowerCampaignOccur) return rr13_EndCampedSearch();
    }
  }
  return nullptr;
}

t_RtkState rr13_05Gap_RR_GET_PLMN_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!s_rrm_Flags.hplmn_search) return nullptr;  // the list search running answers it
  // The home-PLMN search gives way to a list search.
  rr02_11RejectPlmnSearch(1);
  StartListSearch();
  return nullptr;
}

t_RtkState rr13_06Gap_RR_GET_HPLMN_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm54_26CreRrGetHplmnRej();  // a search is already running
  return nullptr;
}

t_RtkState rr13_07Gap_RR_ACT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm51_10StopTimer(T_RRM_PLMN_REQ);
  rr02_11RejectPlmnSearch(1);
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  if (rrm_BodyLength(in) > offsetof(T_rr_act_req, ms_mode)) {
    v_rrm_MsMode = rrm_Body(const_cast<T_FsmMsg*>(in))[offsetof(T_rr_act_req, ms_mode)];
  }
  if (rrm54_18NewPlmn() == 0 && CampedNormally()) {
    rrm54_03CreRrActCnf();
    rrm51_04PutMessageBuffer();
    return rr02_03InitCellRes(7);
  }
  rrm80_20NMOChangeIndNeeded(3);
  rr02_01StartCellSelection();
  return s_rrm_Sel;
}

t_RtkState rr13_16Gap_RR_ESTABLISH_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (s_rrm_Flags.hplmn_search) {
    rr02_11RejectPlmnSearch(1);
  } else if (s_rrm_Flags.all_plmns_search) {
    rrm63_02CreMultiCtxReq(17);
    s_rrm_Flags.all_plmns_search = 0;
    rrm51_10StopTimer(T_RRM_PLMN_REQ);
    rrm54_08CreRrGetPlmnCnf();
    v_rrm_MaxNearCellsCurrentPlmn = 6;
  }
  if (CampedNormally()) {
    const t_RtkState next = rr15_03Idl_RR_ESTABLISH_REQ(pp_Obj);
    return next != nullptr ? next : s_rrm_Idl;
  }
  if (v_rrm_CampedStatus == RRM_CAMPED_LIMITED) {
    const t_RtkState next = rr10_04Emi_RR_ESTABLISH_REQ(pp_Obj);
    return next != nullptr ? next : s_rrm_Emi;
  }
  rrm_Report(RR_ERR_GAP_ESTABLISH + v_rrm_CampedStatus);
  return nullptr;
}
