// Synchronisation and BSIC results of layer 1 (PH_SYNC_ERROR_IND, PH_BSIC_IND) in the camped,
// cell-change, PLMN-search, access, re-establishment and dedicated states. The carrier of the
// indication has a role (the camped cell or the target of a reselection, a near cell, the carrier
// last requested for a BCCH reading, a PLMN-search candidate); failures are counted per cell and
// a cell whose counter reaches its limit is marked unusable in the cell list, and in the idle
// states layer 1 gets a new neighbour set. A good BSIC is stored for its cell. The selection
// (Sel), the PLMN search while not camped and the cell change order in Syn are served by their
// own modules.
#include <cstring>

#include "l1a_prim.h"
#include "rr04sel.h"
#include "rr40ded.h"
#include "rrhdl.h"
#include "rrm81gres.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"

namespace {
// Roles of the indication's carrier (rrm52_24IndMessageValid).
enum : u8 { kRoleCamped = 1, kRoleNear = 2, kRoleRequested = 3, kRolePlmnSearch = 5, kRoleTarget = 7 };

// The indication in hand.
struct SyncResult {
  bool bsicInd;  // PH_BSIC_IND (else PH_SYNC_ERROR_IND)
  bool failed;   // a synchronisation error or a BSIC read with the bad-frame flag
  u16 arfcn;
  u8 bsic;  // 6 bits, valid when !failed
};

// False when the indication is too short for its carrier (and BSIC): it is then ignored.
bool ReadResult(bool vp_Bsic, SyncResult* pp_Out) {
  const T_FsmMsg* in = p_rrm_InFsmMsgPtr;
  pp_Out->bsicInd = vp_Bsic;
  if (in == nullptr) return false;
  if (vp_Bsic) {
    if (rrm_BodyLength(in) < sizeof(Ph_BsicInd_t)) return false;
    Ph_BsicInd_t ind;
    std::memcpy(&ind, rrm_Body(const_cast<T_FsmMsg*>(in)), sizeof ind);
    pp_Out->arfcn = ind.Arfcn;
    pp_Out->bsic = static_cast<u8>(ind.Bsic & 0x3F);
    // A good BSIC clears the cell's error counters.
    pp_Out->failed = rrm52_02BadFrameBsic();
    return true;
  }
  if (rrm_BodyLength(in) < sizeof(Ph_SyncErrorInd_t)) return false;
  Ph_SyncErrorInd_t ind;
  std::memcpy(&ind, rrm_Body(const_cast<T_FsmMsg*>(in)), sizeof ind);
  pp_Out->arfcn = ind.Arfcn;
  pp_Out->failed = true;
  pp_Out->bsic = 0;
  return true;
}

bool Role(u8 vp_Role) { return rrm52_24IndMessageValid(vp_Role, p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType); }

// The failure counters of the cell of the indication: a near cell in idle mode loses its
// synchronisation on the second error or the third bad BSIC; in dedicated mode on every error or
// the second bad BSIC; a camped or target cell in a cell change on the third of either.
bool NearAtLimit(const SyncResult& vp_R) { return rrm60_27MaxValueReached(vp_R.bsicInd ? 7 : 6) != 0; }
bool DedicatedNearAtLimit(const SyncResult& vp_R) { return rrm60_27MaxValueReached(vp_R.bsicInd ? 13 : 12) != 0; }
bool TargetAtLimit(const SyncResult& vp_R) { return rrm60_27MaxValueReached(vp_R.bsicInd ? 19 : 20) != 0; }
// The camped cell's own counters (third error, third bad BSIC).
bool CampedAtLimit(const SyncResult& vp_R) { return rrm60_27MaxValueReached(vp_R.bsicInd ? 17 : 16) != 0; }

// The cell is marked unusable: BSIC state 1 after synchronisation errors, 2 after bad BSICs, a
// delay, its PLMN forgotten and C1 unknown.
void ListUpdate(const SyncResult& vp_R) { rrm60_40UpdateCellList(vp_R.bsicInd ? 1 : 0); }

// A good BSIC stored for its cell (synchronised; a carrier not in the list takes a free record);
// the cell, or null.
T_cell_info* StoreBsic(const SyncResult& vp_R) {
  if (!vp_R.failed) rrm52_27StoreBsicData();
  return rrm60_FindCell(vp_R.arfcn);
}

bool CampedForSearch() {
  const u8 st = v_rrm_CampedStatus;
  return st == RRM_CAMPED_NORMAL || st == RRM_CAMPED_LIMITED || st == RRM_CAMPED_PACKET_51 ||
         st == RRM_CAMPED_PACKET_52;
}

bool PlmnSearchForMm() { return s_rrm_Flags.all_plmns_search || s_rrm_Flags.hplmn_search; }

// A near cell at its limit in the idle states: list update and a new neighbour set (in limited
// service the unsynchronised cell gives way through the near-cell change).
void NearFailed(t_RtkState vp_State, const SyncResult& vp_R) {
  ListUpdate(vp_R);
  rrm63_02CreMultiCtxReq(vp_State == s_rrm_Emi ? 10 : 0);
}

// A PLMN-search candidate given up: its context goes and layer 1 measures the others.
void CandidateGivenUp() { rrm63_02CreMultiCtxReq(18); }

// ---- Idl, Emi, I51, I52, Ptr ----------------------------------------------------------------------
t_RtkState Idle(t_RtkState vp_State, const SyncResult& vp_R) {
  const bool gprs = vp_State == s_rrm_I51 || vp_State == s_rrm_I52 || vp_State == s_rrm_Ptr;
  if (gprs) rrm83_28BsicIndForExtMeas(vp_R.bsicInd ? 0 : 2);
  const bool near = Role(kRoleNear);
  if (!vp_R.failed) {
    const bool unchanged = rrm52_30BsicUnchanged();
    T_cell_info* cell = StoreBsic(vp_R);
    if (cell == nullptr) return nullptr;
    if (vp_State == s_rrm_Emi && near && unchanged) rrm63_02CreMultiCtxReq(10);
    if (gprs && cell->bsic_recieved_from_nw != 255 && (cell->bsic_recieved_from_nw & 0x3F) != vp_R.bsic) {
      // Not the cell the network announced on this carrier: unsuitable for reselection.
      cell->flags |= RRM_CELL_C1_BAD;
    }
    return nullptr;
  }
  if (!near || !NearAtLimit(vp_R)) return nullptr;
  const bool target = gprs && Role(kRoleTarget) && v_rrm_CellReselectReason != RRM_REASON_NONE;
  NearFailed(vp_State, vp_R);
  if (!target) return nullptr;
  // The GPRS reselection loses its target: the next candidate.
  if (T_cell_info* cell = rrm60_FindCell(vp_R.arfcn)) cell->flags |= RRM_CELL_EXCLUDED;
  return rrm81_24SelectCellAndStartSiOrPsiAcq();
}

// ---- Cch, Psa -------------------------------------------------------------------------------------
bool IsCandidate(u16 vp_Arfcn) {
  return p_rrm_SearchedCellPtr != nullptr && p_rrm_SearchedCellPtr->bcch_arfcn == vp_Arfcn;
}

t_RtkState CellChange(const SyncResult& vp_R) {
  rrm83_28BsicIndForExtMeas(vp_R.bsicInd ? 0 : 2);
  if (!vp_R.failed) {
    StoreBsic(vp_R);
    return nullptr;
  }
  if (Role(kRoleCamped) || Role(kRoleTarget) || IsCandidate(vp_R.arfcn)) {
    if (!TargetAtLimit(vp_R)) return nullptr;
    ListUpdate(vp_R);
    // The cell being taken fails: a reason 1 reselection back to the cell left becomes 6.
    if (v_rrm_CellReselectReason == 1 && vp_R.arfcn == v_rrm_LastCampedArfcn) v_rrm_CellReselectReason = 6;
    return rr02_02ContinueCellRes();
  }
  if (CampedForSearch() && PlmnSearchForMm() && Role(kRolePlmnSearch)) {
    if (NearAtLimit(vp_R)) CandidateGivenUp();
    return nullptr;
  }
  if (Role(kRoleNear) && NearAtLimit(vp_R)) ListUpdate(vp_R);
  return nullptr;
}

// ---- Gap (the PLMN search while camped; not camped: Sel's reading of the requested carrier) ----
t_RtkState Search(const SyncResult& vp_R) {
  if (!CampedForSearch()) {
    if (!vp_R.bsicInd) return rr13_SyncFailure();
    if (!Role(kRoleRequested)) return nullptr;
    if (!vp_R.failed) {
      rrm60_13AddCellInWhiteList();
      return nullptr;
    }
    if (!rrm60_27MaxValueReached(1)) return nullptr;
    rrm60_12AddACellInBlackList(rrm60_FindCell(v_rrm_LastReqArfcn));
    return rr02_05SearchNextPlmnCell();
  }
  if (!vp_R.failed) {
    StoreBsic(vp_R);
    return nullptr;
  }
  if (Role(kRolePlmnSearch) || Role(kRoleRequested)) {
    if (!NearAtLimit(vp_R)) return nullptr;
    // The candidate is given up; the search ends with the last one.
    CandidateGivenUp();
    if (!rrm_PlmnSearchCandidatesLeft() && !v_rrm_PowerCampaignOccur && s_rrm_Flags.power_ind_received) {
      return rr13_EndCampedSearch();
    }
    return nullptr;
  }
  if (vp_R.bsicInd && Role(kRoleCamped) && CampedAtLimit(vp_R)) return rr02_03InitCellRes(6);
  return nullptr;
}

// ---- Lro ------------------------------------------------------------------------------------------
t_RtkState Reestablishment(const SyncResult& vp_R) {
  if (!vp_R.failed) {
    StoreBsic(vp_R);
    return nullptr;
  }
  if (!v_rrm_ReestabOngoing || !(Role(kRoleCamped) || IsCandidate(vp_R.arfcn))) return nullptr;
  if (!CampedAtLimit(vp_R)) return nullptr;
  ListUpdate(vp_R);
  return rr02_09ContinueReestablishment();
}

// ---- Wae, Wl0 -------------------------------------------------------------------------------------
t_RtkState Access(t_RtkState vp_State, const SyncResult& vp_R) {
  if (vp_State == s_rrm_Wae) rrm83_28BsicIndForExtMeas(vp_R.bsicInd ? 0 : 2);
  if (!vp_R.failed) {
    StoreBsic(vp_R);
    return nullptr;
  }
  if (Role(kRoleNear) && NearAtLimit(vp_R)) ListUpdate(vp_R);
  return nullptr;
}

// ---- Dedicated states -----------------------------------------------------------------------------
t_RtkState Dedicated(t_RtkState vp_State, const SyncResult& vp_R) {
  if (vp_R.failed) {
    if (Role(kRoleNear) && DedicatedNearAtLimit(vp_R)) ListUpdate(vp_R);
    return nullptr;
  }
  T_cell_info* cell = StoreBsic(vp_R);
  // A cell whose network colour code the serving cell does not permit is not reported.
  if (cell != nullptr && !rrm59_08PlmnPermitted()) cell->flags |= RRM_CELL_EXCLUDED;
  if (vp_State == s_rrm_Syn) return rr41_SynBsicInd();
  return nullptr;
}

bool DedicatedState(t_RtkState vp_State) {
  return vp_State == s_rrm_Ass || vp_State == s_rrm_Asf || vp_State == s_rrm_Asy || vp_State == s_rrm_Aht ||
         vp_State == s_rrm_Syn || vp_State == s_rrm_Hof || vp_State == s_rrm_Wl3 || vp_State == s_rrm_Es0 ||
         vp_State == s_rrm_Es3 || vp_State == s_rrm_Nro || vp_State == s_rrm_Nrt || vp_State == s_rrm_Lrt;
}
}  // namespace

t_RtkState rr02_SyncResult(bool vp_Bsic) {
  const t_RtkState s = rr_ActiveState();
  if (s == s_rrm_Null) return nullptr;
  if (s == s_rrm_Sel) {
    rr04_SelSyncResult(vp_Bsic);
    return nullptr;
  }
  SyncResult r{};
  if (!ReadResult(vp_Bsic, &r)) return nullptr;
  if (s == s_rrm_Idl || s == s_rrm_Emi || s == s_rrm_I51 || s == s_rrm_I52 || s == s_rrm_Ptr) return Idle(s, r);
  if (s == s_rrm_Cch || s == s_rrm_Psa) return CellChange(r);
  if (s == s_rrm_Gap) return Search(r);
  if (s == s_rrm_Lro) return Reestablishment(r);
  if (s == s_rrm_Wae || s == s_rrm_Wl0) return Access(s, r);
  if (DedicatedState(s)) return Dedicated(s, r);
  // Any other state (the GPRS test mode): only the BSIC is kept.
  StoreBsic(r);
  return nullptr;
}
