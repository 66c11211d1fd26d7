// Checks of the cell databases used in access and dedicated mode: request references, the
// paging establishment causes, the handover target, the RACH control parameters and the RR
// cell change order.
#include <cstring>

#include "l1a_prim.h"
#include "rrhdl.h"
#include "rrm_celldb.h"
#include "rrml1.h"

t_rrm_RrCellChangeOrder s_rrm_RrCellChangeOrder = {RRM_NO_ARFCN, 0, 0, 255};

namespace {
// Establishment causes of the CHANNEL REQUEST that answer a paging (GSM 04.08 9.1.8).
constexpr u8 kPagingCauses[] = {0x80, 0x11, 0x20, 0x30};
}  // namespace

u8 rrm59_01CheckComplete() {
  return (s_rrm_Assign.chan_desc.hopping_chan != 0 && s_rrm_Assign.ma.rf_chan_cnt == 0) ? 0 : 1;
}

bool rrm59_02CompareReqReference(const u8* pp_Ref) {
  const u8 n = s_rrm_Access.ra_retrans_counter < 3 ? s_rrm_Access.ra_retrans_counter : 3;
  for (u8 i = 0; i < n; ++i) {
    if (std::memcmp(s_rrm_Access.request_reference[i], pp_Ref, 3) == 0) return true;
  }
  return false;
}

void rrm59_03CheckHandoverCellExists() {
  T_cell_info* cell = rrm60_FindCell(v_rrm_HandoverArfcn);
  if (cell == nullptr) {
    rrm_Report(RRM_ERR_HO_CELL_MISSING);
    cell = rrm60_30SearchCellInList(v_rrm_HandoverArfcn);
    if (cell == nullptr || v_rrm_MaxNeighCountExceeded) {
      // No room left: the last record takes the target (the list stays terminated).
      cell = &a_rrm_CellList[RRM_CELL_LIST_SIZE - 2];
    }
    const bool wasEnd = cell->bcch_arfcn == RRM_NO_ARFCN;
    rrm60_23InitCell(cell);
    cell->bcch_arfcn = v_rrm_HandoverArfcn;
    rrm60_SetCellState(cell, RRM_CS_FAR);
    if (wasEnd && cell + 1 < a_rrm_CellList + RRM_CELL_LIST_SIZE) (cell + 1)->bcch_arfcn = RRM_NO_ARFCN;
  }
  rrm60_SetBsicState(cell, RRM_BSIC_SYNC);
  p_rrm_SearchedCellPtr = cell;
}

bool rrm59_07PagingPerformed() {
  for (u8 c : kPagingCauses) {
    if (s_rrm_Access.establish_reason == c) return true;
  }
  return false;
}

bool rrm59_08PlmnPermitted() {
  if (p_rrm_InFsmMsgPtr == nullptr || rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(Ph_BsicInd_t)) return false;
  Ph_BsicInd_t ind;
  std::memcpy(&ind, rrm_Body(p_rrm_InFsmMsgPtr), sizeof ind);
  const u8 ncc = static_cast<u8>((ind.Bsic >> 3) & 0x07);
  return (v_rrm_PlmnsPermitted & (1u << ncc)) != 0;
}

void rrm59_11RachData(const u8* pp_Rach) {
  // GSM 04.08 10.5.2.29: MAX RETRANS (2), TX-INTEGER (4), CELL_BAR_ACCESS, RE; then AC15..AC11, EC,
  // AC9, AC8; then AC7..AC0.
  v_rrm_MaxRetrans = static_cast<u8>(pp_Rach[0] >> 6);
  v_rrm_TxInteger = static_cast<u8>((pp_Rach[0] >> 2) & 0x0F);
  v_rrm_AccessControlClass[0] = pp_Rach[1];
  v_rrm_AccessControlClass[1] = pp_Rach[2];
  T_cell_info* cell = p_rrm_CampedCellPtr;
  if (cell == nullptr) return;
  u16 f = static_cast<u16>(cell->flags & ~(RRM_CELL_BARRED | RRM_CELL_EC_BARRED));
  if (pp_Rach[0] & 0x02) f |= RRM_CELL_BARRED;
  if (pp_Rach[1] & 0x04) f |= RRM_CELL_EC_BARRED;
  cell->flags = f;
  cell->acc15_barred = (pp_Rach[1] & 0x80) ? 1 : 0;
}

bool rrm59_12IsBsicIndOnRrCcoTargetCell() {
  if (p_rrm_InFsmMsgPtr == nullptr || rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(Ph_BsicInd_t)) return false;
  Ph_BsicInd_t ind;
  std::memcpy(&ind, rrm_Body(p_rrm_InFsmMsgPtr), sizeof ind);
  return ind.Arfcn == s_rrm_RrCellChangeOrder.arfcn;
}

bool rrm59_13IsRrCcoTargetCellSynchronised() {
  const T_cell_info* cell = rrm60_FindCell(s_rrm_RrCellChangeOrder.arfcn);
  if (cell == nullptr) {
    rrm_Report(RRM_ERR_CCO_CELL_MISSING);
    return false;
  }
  return (cell->counters & 0x03) == 0 && rrm60_BsicState(cell) == RRM_BSIC_SYNC;
}

bool rrm59_14IsRrCcoActive() { return s_rrm_RrCellChangeOrder.active == 1; }

void rrm59_15ResetRrCcoData() { s_rrm_RrCellChangeOrder = {RRM_NO_ARFCN, 0, 0, 255}; }

bool rrm59_16IsRrCcoReturnToOldCell() {
  return s_rrm_RrCellChangeOrder.active == 1 && s_rrm_RrCellChangeOrder.returnToOldCell == 1;
}
