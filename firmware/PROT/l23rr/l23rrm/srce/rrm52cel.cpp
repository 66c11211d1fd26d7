// What layer 1 reports about cells, kept in RR's cell list: the BSIC read on a carrier, the
// error counters of a cell whose block came through, and the near-cell display lists of the
// field-test screen.
#include <cstddef>
#include <cstring>

#include "l1a_prim.h"
#include "rrhdl.h"
#include "rrm57sys.h"
#include "rrm_celldb.h"
#include "rrml1.h"

namespace {
// The record of a carrier in the cell list (null when absent).
T_cell_info* FindCell(u16 vp_Arfcn) {
  for (T_cell_info& c : a_rrm_CellList) {
    if (c.bcch_arfcn == RRM_NO_ARFCN) break;
    if (c.bcch_arfcn == vp_Arfcn) return &c;
  }
  return nullptr;
}

// The PH_BSIC_IND in hand (null when another message is in hand or it is too short).
const Ph_BsicInd_t* BsicInHand() {
  if (p_rrm_InFsmMsgPtr == nullptr || p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType != PH_BSIC_IND ||
      rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(Ph_BsicInd_t)) {
    return nullptr;
  }
  return reinterpret_cast<const Ph_BsicInd_t*>(rrm_Body(p_rrm_InFsmMsgPtr));
}

bool LaiDecoded(const T_cell_info& c) { return c.lai[0] != 0 || c.lai[1] != 0 || c.lai[2] != 0; }

// Context type of a cell-list record: bits 7-5 of the low octet of its flags (2 a near cell).
u8 ContextType(const T_cell_info& c) { return static_cast<u8>((c.flags & 0xFF) >> 5); }

void ClearDisplayFrom(u8 vp_First) {
  for (u8 i = vp_First; i < 6; ++i) {
    a_rrm_NearCellList[i].arfcn = RRM_NO_ARFCN;
    a_rrm_NearCellList[i].level = 255;
    a_rrm_NearCellList[i].c1 = -100;
  }
}

// The serving values and the first six near cells (in dedicated mode: those whose BSIC octet
// has bits 7-6 clear, C1 shown as -100).
void Display(bool vp_Dedicated) {
  const T_cell_info* camped = p_rrm_CampedCellPtr;
  v_rrm_CampedCellArfcn = camped != nullptr ? camped->bcch_arfcn : RRM_NO_ARFCN;
  v_rrm_CampedCellRx = camped != nullptr ? camped->rx_level : 255;
  v_rrm_CampedCellC1 = camped != nullptr && !vp_Dedicated ? camped->c1 : -100;
  u8 n = 0;
  for (const T_cell_info& c : a_rrm_CellList) {
    if (n == 6 || c.bcch_arfcn == RRM_NO_ARFCN) break;
    if (ContextType(c) != 2 || (vp_Dedicated && (c.bsic & 0xC0) != 0)) continue;
    a_rrm_NearCellList[n].arfcn = c.bcch_arfcn;
    a_rrm_NearCellList[n].level = c.rx_level;
    a_rrm_NearCellList[n].c1 = vp_Dedicated ? s16{-100} : c.c1;
    ++n;
  }
  ClearDisplayFrom(n);
}
}  // namespace

void rrm52_27StoreBsicData() {
  const Ph_BsicInd_t* b = BsicInHand();
  if (b == nullptr || b->Arfcn == RRM_NO_ARFCN) return;
  T_cell_info* c = FindCell(b->Arfcn);
  if (c != nullptr) {
    c->bsic = static_cast<u8>(b->Bsic & 0x3F);
    c->counters = static_cast<u8>(c->counters & 0xF0);
    c->sync_errs = static_cast<u8>((c->sync_errs & 0xC0) | (c->rx_level & 0x3F));
    return;
  }
  // A new cell takes the first free record; the one behind it becomes the end of the list.
  // A full list takes no new cell.
  for (u8 i = 0; i + 1 < RRM_CELL_LIST_SIZE; ++i) {
    if (a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN) continue;
    T_cell_info& n = a_rrm_CellList[i];
    n = T_cell_info{};  // nothing of a cell that held the record before
    n.bcch_arfcn = b->Arfcn;
    n.bsic = static_cast<u8>(b->Bsic & 0x3F);
    n.counters = 0;
    a_rrm_CellList[i + 1].bcch_arfcn = RRM_NO_ARFCN;
    return;
  }
}

bool rrm52_30BsicUnchanged() {
  const Ph_BsicInd_t* b = BsicInHand();
  if (b == nullptr) return false;
  const T_cell_info* c = FindCell(b->Arfcn);
  return c != nullptr && LaiDecoded(*c) && c->bsic == (b->Bsic & 0x3F);
}

namespace {
// A measured level against the stored one: lower levels are averaged, higher ones averaged
// only while the serving C1 is at least 5 outside limited service; a test SIM takes it as it is.
u8 Averaged(u8 vp_Old, u8 vp_New, s16 vp_ServingC1) {
  if (rrm51_15SimTestCard()) return vp_New;
  if (vp_New < vp_Old) return static_cast<u8>((vp_Old + vp_New) / 2);
  if (vp_New > vp_Old && vp_ServingC1 >= 5 && v_rrm_CampedStatus != RRM_CAMPED_LIMITED) {
    return static_cast<u8>((vp_Old + vp_New) / 2);
  }
  return vp_New;
}
constexpr u16 RRM_CELL_RISING = 0x0010;  // flag value 16: clearly stronger than at its BSIC reading
}  // namespace

void rrm52_28StoreIdleMeasure() {
  if (p_rrm_InFsmMsgPtr == nullptr || p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType != PH_IDLE_MEASURE_IND ||
      rrm_BodyLength(p_rrm_InFsmMsgPtr) < offsetof(Ph_IdleMeasInd_t, Meas)) {
    return;
  }
  const auto* ind = reinterpret_cast<const Ph_IdleMeasInd_t*>(rrm_Body(p_rrm_InFsmMsgPtr));
  T_cell_info* camped = p_rrm_CampedCellPtr;
  const bool limited = v_rrm_CampedStatus == RRM_CAMPED_LIMITED;
  // 1. The serving cell.
  if (camped != nullptr && ind->Serving.RxLev != L1_RXLEV_NONE) {
    camped->rx_level = Averaged(camped->rx_level, ind->Serving.RxLev, camped->c1);
  }
  // 2. The neighbours of the list (the count was clipped at RR's door; the block may be shorter).
  const std::size_t room = (rrm_BodyLength(p_rrm_InFsmMsgPtr) - offsetof(Ph_IdleMeasInd_t, Meas)) / sizeof(Measure_t);
  const std::size_t n = ind->NbMeas < room ? ind->NbMeas : room;
  const s16 serving_c1 = camped != nullptr ? camped->c1 : 0;
  for (std::size_t i = 0; i < n && i < L1_BA_MAX; ++i) {
    const Measure_t& m = ind->Meas[i];
    T_cell_info* c = FindCell(m.Arfcn);
    if (c == nullptr || c == camped || m.RxLev == L1_RXLEV_NONE) continue;
    c->rx_level = Averaged(c->rx_level, m.RxLev, serving_c1);
    if (ContextType(*c) == 2 || (limited && LaiDecoded(*c))) continue;
    if (c->rx_level >= (c->sync_errs & 0x3F) + 4) {
      c->flags = static_cast<u16>(c->flags | RRM_CELL_RISING);
      if (limited) {
        c->timer_counters = 0;
        c->ms_txpwr_max_cch = static_cast<u8>((c->ms_txpwr_max_cch & 0x3F) | 0x40);
      }
    } else {
      c->flags = static_cast<u16>(c->flags & ~RRM_CELL_RISING);
    }
  }
  // 3, 4. Five seconds pass for the counters of every cell.
  v_rrm_LaChangeCounter = v_rrm_LaChangeCounter > 5 ? static_cast<u8>(v_rrm_LaChangeCounter - 5) : 0;
  for (T_cell_info& c : a_rrm_CellList) {
    if (c.bcch_arfcn == RRM_NO_ARFCN) break;
    if (c.timer_counters / 5 != 0) {
      c.timer_counters = static_cast<u16>(c.timer_counters - 5);
    } else if ((c.ms_txpwr_max_cch >> 5) >= 5) {
      c.ms_txpwr_max_cch = static_cast<u8>((c.ms_txpwr_max_cch & 0x1F) | (2 << 5));
    }
    c.t_resel = c.t_resel > 5 ? static_cast<u8>(c.t_resel - 5) : 0;
    c.pcco_valid_timer = c.pcco_valid_timer > 5 ? static_cast<u8>(c.pcco_valid_timer - 5) : 0;
    if (ContextType(c) == 2) {
      const u16 cap = static_cast<u16>(20 * c.penalty_time + 20);
      c.penalty_time_timer = c.penalty_time_timer + 5 < cap ? static_cast<u16>(c.penalty_time_timer + 5) : cap;
    }
  }
  // 5. The field-test display (C1 of the cells comes with the selection criteria).
  rrm51_17DisplayIdleCells();
}

void rrm52_ResetCellErrors(u16 vp_Arfcn, bool vp_Bsic) {
  T_cell_info* c = FindCell(vp_Arfcn);
  if (c == nullptr) return;
  c->sync_errs = 0;
  c->counters = static_cast<u8>(c->counters & (vp_Bsic ? 0xFC : 0xF0));
}

void rrm51_17DisplayIdleCells() { Display(false); }

void rrm51_18DisplayDedicatedInfo() { Display(true); }
