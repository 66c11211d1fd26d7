// PLMN search for MM (Gap) while no cell is camped on: the carriers of a scan are read one by
// one, strongest first, and the PLMN of each SYSTEM INFORMATION 3 or 4 goes into the visible
// list; when no carrier is left (or timer 12 runs out) MM gets RR_GET_PLMN_CNF with the list and
// a new selection starts. MM may abort the search (RR_GET_PLMN_ABORT_REQ).
#include <cstring>

#include "l1a_prim.h"
#include "l23lint.h"
#include "rr04sel.h"
#include "rrhdl.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"

namespace {
constexpr u8 kPdRr = 0x06;
constexpr u8 kMinLevel = 2;

bool Camped() {
  const u8 st = v_rrm_CampedStatus;
  return st == RRM_CAMPED_NORMAL || st == RRM_CAMPED_LIMITED || st == RRM_CAMPED_PACKET_51 ||
         st == RRM_CAMPED_PACKET_52;
}

// Not camped: no service, the databases cleared, a full scan; Sel.
t_RtkState NewSelection(bool vp_Reject) {
  rrm55_03sendFieldBarInfoToMMI(1);
  rrm60_19DeleteCellDataBases(0);
  if (vp_Reject) rrm54_05CreRrActRej(0);
  v_rrm_PowerCampaignOccur = 0;
  v_rrm_PowerReqIntervall = 0;
  rrm52_18CrePowerReq(0);
  return s_rrm_Sel;
}

// The list search is over: MM gets what was found. A home-PLMN search that found no cell of the
// home PLMN to camp on is answered RR_GET_HPLMN_REJ.
void EndListSearch() {
  v_rrm_MaxNearCellsCurrentPlmn = 6;
  if (s_rrm_Flags.hplmn_search) {
    s_rrm_Flags.hplmn_search = 0;
    rrm54_26CreRrGetHplmnRej();
    return;
  }
  s_rrm_Flags.all_plmns_search = 0;
  rrm51_10StopTimer(T_RRM_PLMN_REQ);
  rrm54_08CreRrGetPlmnCnf();
}

// A block of the carrier read in a home-PLMN search (layer 1 has left the camped cell for it):
// its system information is stored as in a selection; a cell of the home PLMN (the selected PLMN
// now) that is not barred, has C1 > 0 and is accepted once its information is complete is
// camped on; any other cell makes the search move on.
t_RtkState HomePlmnBlock(T_cell_info* pp_Cell, const u8* pp_Data) {
  const u8 type = pp_Data[2];
  if (pp_Data[1] != kPdRr || (type != RRM_MT_SI1 && type != RRM_MT_SI2 && type != RRM_MT_SI2BIS &&
                              type != RRM_MT_SI2TER && type != RRM_MT_SI3 && type != RRM_MT_SI4)) {
    return nullptr;
  }
  rr04_StoreReadSysinfo();
  if (type == RRM_MT_SI3 || type == RRM_MT_SI4) {
    rrm58_07CalculateC1(pp_Cell);
    const bool barred = !rrm58_20CellNotBarred() && !rrm64_04CrNormalPriorityCell(pp_Cell);
    if (barred || pp_Cell->c1 <= 0 || !rrm60_31SelectedPlmn(pp_Cell->lai)) return rr02_05SearchNextPlmnCell();
  }
  if (!rrm57_17SysinfoCompleted() || rr62_05NoPlmnDecoded(pp_Cell->lai)) return nullptr;
  p_rrm_SearchedCellPtr = pp_Cell;
  if (!rrm60_31SelectedPlmn(pp_Cell->lai) || !rrm58_16CellAccepted()) return rr02_05SearchNextPlmnCell();
  return rr02_17Gap_IdleMode();
}
}  // namespace

t_RtkState rr02_17Gap_IdleMode() {
  const T_cell_info* c = p_rrm_CampedCellPtr;
  u8 kind = 1;
  if (c != nullptr && c->Si3GprsIndicatorFlag && v_rrm_MsMode != 1) {
    if (!(v_rrm_ReceivedSysinfoFlags & RRM_SI13_RECEIVED)) {
      kind = 5;
    } else {
      kind = c->PbcchPresentFlag ? 7 : 6;
    }
  }
  rr02_20ProcessIdleMode(kind);
  // The bars once camped (the idle request sets the camping status).
  if (rrm58_24FieldStrengthIndNeeded()) rrm55_03sendFieldBarInfoToMMI(0);
  std::memset(&s_rrm_PlmnList, 0, sizeof s_rrm_PlmnList);
  rrm63_02CreMultiCtxReq(1);
  s_rrm_Flags.hplmn_search = 0;
  v_rrm_Before_Gap_State = 0;
  v_rrm_MaxNearCellsCurrentPlmn = 6;
  rrm54_25CreRrGetHplmnCnf();
  rrm51_04PutMessageBuffer();
  rr02_10SmscbToListen();
  v_rrm_LastCampedArfcn = rrm_CampedCellArfcn();
  if (kind == 7) return s_rrm_Psa;
  if (kind != 6) return s_rrm_Idl;
  if (v_rrm_MsMode != 1) rrm70_01CreMacProcedureAllowedReq(0);
  return s_rrm_I51;
}

t_RtkState rr02_05SearchNextPlmnCell() {
  if (Camped()) return nullptr;  // the candidates of a camped search come with the measurements
  u8 level = 0;
  const u16 arfcn = rrm51_32GetNextHighestCell(0, kMinLevel, &level, 0);
  T_cell_info* c = arfcn == RRM_NO_ARFCN ? nullptr : rrm60_30SearchCellInList(arfcn);
  if (c != nullptr) {
    if (c->bcch_arfcn != arfcn) {
      const bool last = c == &a_rrm_CellList[RRM_CELL_LIST_SIZE - 1];
      rrm60_23InitCell(c);
      c->bcch_arfcn = arfcn;
      if (!last) (c + 1)->bcch_arfcn = RRM_NO_ARFCN;
    }
    c->rx_level = level;
    p_rrm_ActLevPtr = c;
    p_rrm_SearchedCellPtr = c;
    v_rrm_ActLevArfcn = arfcn;
    rrm52_13CreIsBcchReq(1);
    return nullptr;
  }
  rrm52_12CreInitReq();
  EndListSearch();
  rr02_01StartCellSelection();
  return s_rrm_Sel;
}

t_RtkState rr04_05Sel_RR_GET_PLMN_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  s_rrm_Flags.all_plmns_search = 1;
  std::memset(&s_rrm_VisiblePlmnList, 0, sizeof s_rrm_VisiblePlmnList);
  rrm51_09StartTimer(T_RRM_PLMN_REQ);
  if (v_rrm_PowerCampaignOccur == 0) {
    // A scan for the list (a carrier being read for the selection is given up).
    rrm51_10StopTimer(T_RRM_POWER_REQ);
    v_rrm_LastReqArfcn = RRM_NO_ARFCN;
    rr_ForgetSearchMarks();
    rrm52_18CrePowerReq(0);
  }
  return s_rrm_Gap;
}

t_RtkState rr13_01Gap_MPH_CCCH_IND(t_RtkObject* pp_Obj) {
  if (Camped()) return rr13_01GapCamped_MPH_CCCH_IND(pp_Obj);
  rr_TakeObject(pp_Obj);
  if (rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(Ph_CcchInd_t)) return nullptr;
  Ph_CcchInd_t ind;
  std::memcpy(&ind, rrm_Body(p_rrm_InFsmMsgPtr), sizeof ind);
  if (ind.Arfcn != v_rrm_LastReqArfcn) return nullptr;
  T_cell_info* cell = rrm60_FindCell(ind.Arfcn);
  if (cell == nullptr) return nullptr;
  p_rrm_SearchedCellPtr = cell;
  if (ind.Bfi != 0) {
    if (!rrm60_27MaxValueReached(0)) return nullptr;
    rrm60_12AddACellInBlackList(cell);
    return rr02_05SearchNextPlmnCell();
  }
  if (s_rrm_Flags.hplmn_search) return HomePlmnBlock(cell, ind.Data);
  if (ind.Data[1] != kPdRr || (ind.Data[2] != RRM_MT_SI3 && ind.Data[2] != RRM_MT_SI4)) return nullptr;
  rrm57_09StoreSysinfo(0, 0);
  if (s_rrm_Flags.all_plmns_search) rrm57_06PlmnFound(0);
  return rr02_05SearchNextPlmnCell();
}

t_RtkState rr13_08Gap_RR_GET_PLMN_ABORT_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (!s_rrm_Flags.all_plmns_search) {
    rrm_Report(RR_ERR_NO_PLMN_LIST_SEARCH + rrm51_26GetDebugCurrentState());
    return nullptr;
  }
  s_rrm_Flags.all_plmns_search = 0;
  rrm51_10StopTimer(T_RRM_PLMN_REQ);
  v_rrm_MaxNearCellsCurrentPlmn = 6;
  if (v_rrm_CampedStatus == RRM_NOT_CAMPED) return NewSelection(true);
  v_rrm_Before_Gap_State = 0;
  if (v_rrm_CampedStatus == RRM_CAMPED_NORMAL) {
    rrm63_02CreMultiCtxReq(17);
    return s_rrm_Idl;
  }
  if (v_rrm_CampedStatus == RRM_CAMPED_LIMITED) {
    // The periodic search of limited service goes on.
    if (!rrm51_11TimerRunning(T_RRM_POWER_REQ)) rrm51_09StartTimer(T_RRM_POWER_REQ_GUARD);
    return s_rrm_Emi;
  }
  if (v_rrm_CampedStatus == RRM_CAMPED_PACKET_51 || v_rrm_CampedStatus == RRM_CAMPED_PACKET_52) {
    // Back to packet idle as it was before the search: layer 1 ordered again, the neighbours
    // without the search's candidates, the MAC free to start procedures.
    const bool i51 = v_rrm_CampedStatus == RRM_CAMPED_PACKET_51;
    if (i51) {
      rrm71_02CrePackIdle51Req(1);
    } else {
      rrm71_03CrePackIdle52Req(2, 0);
    }
    rrm63_02CreMultiCtxReq(17);
    rrm70_01CreMacProcedureAllowedReq(0);
    return i51 ? s_rrm_I51 : s_rrm_I52;
  }
  rrm_Report(RR_ERR_GAP_NOT_CAMPED + v_rrm_CampedStatus);
  return nullptr;
}

t_RtkState rr13_10Gap_T_RRM_PLMN_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  if (Camped()) {
    // The list search took too long: MM gets what was found.
    return rr13_EndCampedSearch();
  }
  EndListSearch();
  return NewSelection(true);
}

t_RtkState rr13_SyncFailure() {
  if (Camped() || !rrm52_24IndMessageValid(3, p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType)) return nullptr;
  if (!rrm60_27MaxValueReached(2)) return nullptr;
  rrm60_12AddACellInBlackList(rrm60_FindCell(v_rrm_LastReqArfcn));
  return rr02_05SearchNextPlmnCell();
}
