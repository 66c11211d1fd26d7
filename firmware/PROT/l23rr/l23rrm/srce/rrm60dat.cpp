// Cell databases: the 38-record cell list and its four cursors (search, insertion, removal, the
// two sort orders), per-cell delays after failures, failure counters, the black and white lists,
// level smoothing in dedicated mode, RR's data initialisation and the supported bands.
// Records move when the list is sorted or shortened: every such operation notes the cursors'
// ARFCNs first and re-points the cursors by ARFCN afterwards.
#include <cstring>
#include <initializer_list>

#include "l1a_prim.h"
#include "l23guf.h"
#include "l23lint.h"
#include "rrhdl.h"
#include "rrm56msg.h"
#include "rrm_celldb.h"
#include "rrml1.h"
#include "rrmpriv.h"

// Keeps the cells RR knows as a packed array, ended by the first record whose ARFCN is
// RRM_NO_ARFCN, and derives cell state, penalties and serving-cell data from it. Failures become a
// BSIC state and a growing delay; measurement reports in dedicated mode smooth the levels, re-sort
// the list and let the delays run down. Many methods take no cell argument: they find it through
// the message in p_rrm_InFsmMsgPtr or through a cursor, so these must be set before the call. A
// record pointer held across a sort or a removal may afterwards denote another cell.
T_cell_info* p_rrm_SearchedCellPtr = nullptr;
T_cell_info* p_rrm_TargetCellPtr = nullptr;
T_cell_info* p_rrm_ActLevPtr = nullptr;
// One less than the array size: the last record stays free so that the list always has a
// terminator.
u8 v_rrm_MaxNumberOfNeighbors = RRM_CELL_LIST_SIZE - 1;
u8 v_rrm_MaxNumberSearchedArfcn = 120;
u16 v_rrm_MaxNumberOfBaRfCh = 0;
// Latched by rrm60_30SearchCellInList when no record is left; here only rrm60_22Init clears it.
u8 v_rrm_MaxNeighCountExceeded = 0;

namespace {

// Delay tables (D in units of 5 seconds) by delay level 0..5.
constexpr u8 kDelayNormal[6] = {3, 7, 13, 25, 61, 97};    // camped status 1, 4, 5
// Reached with level 5 (left over from normal camping), the last entry gives 5 * 121 = 605
// seconds, after which rrm60_33SetCellDelay lowers the level to 4.
constexpr u8 kDelayLimited[6] = {3, 7, 13, 37, 73, 121};  // camped status 2
// The first failure costs 10 seconds and later ones 20, whatever the level.
constexpr u8 kDelayDedicated[6] = {2, 4, 4, 4, 4, 4};     // camped status 3, 6
constexpr u8 kDelayOther = 3;

constexpr u8 kMaxDelayLevel = 5;
// sync_errs packs two values: the reference level in the low six bits and a measurement count of 0
// to 3 in the top two.
constexpr u8 kRefLevelMask = 0x3F, kMeasCountShift = 6;
constexpr u8 kLevelBackAfterDelay = 2;  // a cell that served its longest delay starts again from here

// The cursors as ARFCNs, which stay valid while the records move.
struct Cursors {
  u16 camped, searched, actLev, target;
};

// Gives RRM_NO_ARFCN for a null cursor and for one on the record about to go, so that Restore
// turns both into null.
u16 ArfcnOf(const T_cell_info* pp_Cell, const T_cell_info* pp_Removed) {
  return (pp_Cell == nullptr || pp_Cell == pp_Removed) ? RRM_NO_ARFCN : pp_Cell->bcch_arfcn;
}

// Must run before the first record moves, since it reads the ARFCNs through the cursors
// themselves.
Cursors NoteCursors(const T_cell_info* pp_Removed = nullptr) {
  return {ArfcnOf(p_rrm_CampedCellPtr, pp_Removed), ArfcnOf(p_rrm_SearchedCellPtr, pp_Removed),
          ArfcnOf(p_rrm_ActLevPtr, pp_Removed), ArfcnOf(p_rrm_TargetCellPtr, pp_Removed)};
}

// A cursor that stood on a free record also comes back null, because a free record has no ARFCN to
// find it by.
void Restore(const Cursors& c) { rrm51_21RestorePointer(c.camped, c.searched, c.actLev, c.target); }

// Exchanges whole records and leaves the cursors alone; the caller brackets its swaps with
// NoteCursors and Restore.
void Swap(T_cell_info* pp_A, T_cell_info* pp_B) {
  if (pp_A == pp_B) return;
  T_cell_info tmp;
  rrm60_04CopyCellInfo(&tmp, pp_A);
  rrm60_04CopyCellInfo(pp_A, pp_B);
  rrm60_04CopyCellInfo(pp_B, &tmp);
}

// The carrier of the layer-1 indication in hand (0xFFFF when none).
u16 IndicationArfcn() {
  if (p_rrm_InFsmMsgPtr == nullptr) return RRM_NO_ARFCN;
  return rrm51_16GiveArfcnInMessage(p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType);
}

bool PlmnUnknown(const T_cell_info* pp_Cell) { return rr62_05NoPlmnDecoded(pp_Cell->lai); }

// Replaces the low six bits only; the measurement count beside them survives.
void SetRefLevel(T_cell_info* pp_Cell, u8 vp_Ref) {
  pp_Cell->sync_errs = static_cast<u8>((pp_Cell->sync_errs & ~kRefLevelMask) | (vp_Ref & kRefLevelMask));
}
u8 MeasCount(const T_cell_info* pp_Cell) { return static_cast<u8>(pp_Cell->sync_errs >> kMeasCountShift); }
void SetMeasCount(T_cell_info* pp_Cell, u8 vp_Count) {
  pp_Cell->sync_errs = static_cast<u8>((pp_Cell->sync_errs & kRefLevelMask) | (vp_Count << kMeasCountShift));
}

// One failure-counter field of a record: width and position in `counters`.
u8 CountField(u8 vp_Octet, u8 vp_Shift, u8 vp_Mask) { return static_cast<u8>((vp_Octet >> vp_Shift) & vp_Mask); }

// Counts one more call in a field; 1 and a reset on the vp_Limit-th call.
u8 CountInField(u8* pp_Octet, u8 vp_Shift, u8 vp_Mask, u8 vp_Limit) {
  // The limit must not exceed vp_Mask + 1, or the count wraps to 0 before reaching it. With the
  // two-bit mask 0x03 and limit 3 the calls store 1, 2, then 0 with a hit.
  u8 n = static_cast<u8>(CountField(*pp_Octet, vp_Shift, vp_Mask) + 1);
  u8 hit = 0;
  // Not a test for equality: a field can be counted under differing limits. A count of 6 collected
  // under limit 9 hits at once when the next call brings limit 4.
  if (n >= vp_Limit) {
    n = 0;
    hit = 1;
  }
  *pp_Octet = static_cast<u8>((*pp_Octet & ~(vp_Mask << vp_Shift)) | ((n & vp_Mask) << vp_Shift));
  return hit;
}

// Same rule as CountInField for a counter that belongs to no record; limit 1 hits on every call.
u8 CountInVariable(u8* pp_Counter, u8 vp_Limit) {
  ++*pp_Counter;
  if (*pp_Counter >= vp_Limit) {
    *pp_Counter = 0;
    return 1;
  }
  return 0;
}

bool InIdleBaList(u16 vp_Arfcn) {
  // 255 is the search's answer for a carrier that is not in the list.
  return rrm64_01SearchArfcnInBa(vp_Arfcn, s_rrm_IdleBaCells.rf_nei_cell_channels) != 255;
}

bool AnyNearCell() {
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    const u8 s = rrm60_CellState(&a_rrm_CellList[i]);
    if (s == RRM_CS_NEAR || s == RRM_CS_NEAR_PTR) return true;
  }
  return false;
}

// Ages one record by one measurement period of 5 seconds (dedicated-mode variant).
void AgeCellDedicated(T_cell_info* pp_Cell) {
  if (rrm60_Delayed(pp_Cell)) {
    // The delays set in this code are multiples of 5 seconds, so the steps end exactly at 0.
    pp_Cell->timer_counters = static_cast<u16>(pp_Cell->timer_counters - 5);
  } else if (rrm60_DelayLevel(pp_Cell) >= kMaxDelayLevel) {
    // Taken on the first ageing after the delay has run out, not on the one that ends it. From
    // level 2 the next failure in normal camping costs 5 * 13 = 65 seconds instead of 5 * 97 =
    // 485.
    rrm60_SetDelayLevel(pp_Cell, kLevelBackAfterDelay);
  }
  // Values below 6 go straight to 0; subtracting 5 from 1 to 4 would wrap the unsigned octet to a
  // huge time.
  pp_Cell->t_resel = static_cast<u8>(pp_Cell->t_resel < 6 ? 0 : pp_Cell->t_resel - 5);
  pp_Cell->pcco_valid_timer = static_cast<u8>(pp_Cell->pcco_valid_timer < 6 ? 0 : pp_Cell->pcco_valid_timer - 5);
}

// A lower level is averaged with the old one, a higher one taken as it is.
u8 Smooth(u8 vp_Old, u8 vp_New) { return vp_New < vp_Old ? static_cast<u8>((vp_Old + vp_New) / 2) : vp_New; }

}  // namespace

// ---- Search, insertion, removal ------------------------------------------------------------------
T_cell_info* rrm60_30SearchCellInList(u16 vp_Arfcn) {
  // Clamped so that the last record is never handed out as an ordinary free one, even if the
  // configured maximum is larger than the array allows.
  const u8 max = v_rrm_MaxNumberOfNeighbors < RRM_CELL_LIST_SIZE ? v_rrm_MaxNumberOfNeighbors
                                                                 : static_cast<u8>(RRM_CELL_LIST_SIZE - 1);
  // Returns the cell's own record or, for an unknown ARFCN, the first free one. A free record is
  // marked by its ARFCN alone and its other fields may be left from an earlier cell, so the caller
  // has to initialise it and enter the ARFCN.
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE; ++i) {
    T_cell_info* c = &a_rrm_CellList[i];
    if (c->bcch_arfcn == vp_Arfcn) return c;
    if (c->bcch_arfcn == RRM_NO_ARFCN) {
      if (i < max) return c;
      // Full: the caller gets the last record, still marked free, and the flag.
      v_rrm_MaxNeighCountExceeded = 1;
      // With a maximum below 37 the last record can lie behind the terminator and still carry an
      // old ARFCN, hence the marking. An ARFCN written here by the caller would take away the
      // terminator of a list of 37 cells.
      T_cell_info* last = &a_rrm_CellList[RRM_CELL_LIST_SIZE - 1];
      last->bcch_arfcn = RRM_NO_ARFCN;
      return last;
    }
  }
  rrm_Report(RRM_ERR_CELL_SEARCH_BEYOND);  // no terminator: the list is corrupt
  return nullptr;
}

// Pure lookup: unlike rrm60_30SearchCellInList it never offers a free record, and RRM_NO_ARFCN
// yields null instead of matching the terminator. The cursor handling relies on that.
T_cell_info* rrm60_FindCell(u16 vp_Arfcn) {
  if (vp_Arfcn == RRM_NO_ARFCN) return nullptr;
  for (T_cell_info& c : a_rrm_CellList) {
    if (c.bcch_arfcn == RRM_NO_ARFCN) return nullptr;
    if (c.bcch_arfcn == vp_Arfcn) return &c;
  }
  return nullptr;
}

u8 rrm60_NumberOfCells() {
  u8 n = 0;
  while (n < RRM_CELL_LIST_SIZE && a_rrm_CellList[n].bcch_arfcn != RRM_NO_ARFCN) ++n;
  return n;
}

// Gives the record the values of a cell nothing is known about. It also clears the ARFCN, so the
// caller enters the ARFCN afterwards; the other order would leave the record free.
void rrm60_23InitCell(T_cell_info* pp_Cell) {
  std::memset(pp_Cell, 0, sizeof *pp_Cell);
  pp_Cell->bsic = 255;  // never synchronised
  pp_Cell->c1 = RRM_C1_UNKNOWN;
  pp_Cell->flags = RRM_CELL_C1_BAD;
  pp_Cell->rxlev_access_min = 2;
  // 254 is count 3 and reference level 62. A far cell would need 62 + 4 = 66 to become a
  // candidate, above the highest level of 63, so a new cell cannot qualify before a failure has
  // lowered its reference.
  pp_Cell->sync_errs = 254;
  pp_Cell->c32 = -1000;
  pp_Cell->bcch_arfcn = RRM_NO_ARFCN;
}

void rrm60_04CopyCellInfo(T_cell_info* pp_Dst, const T_cell_info* pp_Src) {
  if (pp_Dst != pp_Src) std::memcpy(pp_Dst, pp_Src, sizeof *pp_Dst);
}

// Looks every cursor up afresh; an ARFCN that has left the list gives a null cursor, which the
// users of the cursors have to expect.
void rrm51_21RestorePointer(u16 vp_Camped, u16 vp_Searched, u16 vp_ActLev, u16 vp_Target) {
  p_rrm_CampedCellPtr = rrm60_FindCell(vp_Camped);
  p_rrm_SearchedCellPtr = rrm60_FindCell(vp_Searched);
  p_rrm_ActLevPtr = rrm60_FindCell(vp_ActLev);
  p_rrm_TargetCellPtr = rrm60_FindCell(vp_Target);
}

void rrm60_10RemoveCell(T_cell_info* pp_Cell) {
  // Only a record of the list itself is accepted, because its index is computed from the pointer
  // below.
  if (pp_Cell == nullptr || pp_Cell < a_rrm_CellList || pp_Cell >= a_rrm_CellList + RRM_CELL_LIST_SIZE) return;
  const Cursors c = NoteCursors(pp_Cell);
  // Closes the gap and moves the terminator with the rest. With six cells and index 3 removed, 4
  // goes to 3, 5 to 4 and the free record 6 to 5; the loop then stops at index 6.
  for (u8 i = static_cast<u8>(pp_Cell - a_rrm_CellList); i + 1 < RRM_CELL_LIST_SIZE; ++i) {
    const bool last = a_rrm_CellList[i].bcch_arfcn == RRM_NO_ARFCN;
    if (last) break;
    rrm60_04CopyCellInfo(&a_rrm_CellList[i], &a_rrm_CellList[i + 1]);
  }
  // Keeps the list terminated even if all records were occupied before the shift.
  a_rrm_CellList[RRM_CELL_LIST_SIZE - 1].bcch_arfcn = RRM_NO_ARFCN;
  Restore(c);
}

// ---- Sorting ---------------------------------------------------------------------------------------
void rrm60_38SortCellListByLevel() {
  const Cursors c = NoteCursors();
  // Counted once: the swaps stay among the first n records and never touch the terminator.
  const u8 n = rrm60_NumberOfCells();
  for (u8 pos = 0; pos < n; ++pos) {
    u8 best = pos;
    for (u8 j = static_cast<u8>(pos + 1); j < n; ++j) {
      const T_cell_info& b = a_rrm_CellList[best];
      const T_cell_info& x = a_rrm_CellList[j];
      if (x.rx_level > b.rx_level ||
          (x.rx_level == b.rx_level && rrm60_BsicState(&x) == RRM_BSIC_SYNC && rrm60_BsicState(&b) != RRM_BSIC_SYNC)) {
        best = j;
      }
    }
    Swap(&a_rrm_CellList[pos], &a_rrm_CellList[best]);
  }
  Restore(c);
}

// Works in two passes: the whole list by decreasing c1, then each run of equal c1 by itself. With
// c1 values 20, 12, 12, 5 only the two cells at 12 are reordered by the second pass.
void rrm60_37SortCellListByC1() {
  const Cursors c = NoteCursors();
  const u8 n = rrm60_NumberOfCells();
  for (u8 pos = 0; pos < n; ++pos) {
    u8 best = pos;
    for (u8 j = static_cast<u8>(pos + 1); j < n; ++j) {
      if (a_rrm_CellList[j].c1 > a_rrm_CellList[best].c1) best = j;
    }
    Swap(&a_rrm_CellList[pos], &a_rrm_CellList[best]);
  }
  // Within each run of equal C2: the camped cell first, then by decreasing level.
  u8 start = 0;
  while (start < n) {
    u8 end = start;
    while (end < n && a_rrm_CellList[end].c1 == a_rrm_CellList[start].c1) ++end;
    for (u8 pos = start; pos < end; ++pos) {
      u8 pick = pos;
      bool camped = false;
      // Compares with the ARFCN noted at the start, as the camped cursor no longer follows its
      // cell once records have been swapped. After the camped cell has reached the head of its
      // run, the later scans begin behind it and go by level.
      for (u8 j = pos; j < end; ++j) {
        if (a_rrm_CellList[j].bcch_arfcn == c.camped) {
          pick = j;
          camped = true;
          break;
        }
      }
      if (!camped) {
        for (u8 j = static_cast<u8>(pos + 1); j < end; ++j) {
          if (a_rrm_CellList[j].rx_level > a_rrm_CellList[pick].rx_level) pick = j;
        }
      }
      Swap(&a_rrm_CellList[pos], &a_rrm_CellList[pick]);
    }
    start = end;
  }
  Restore(c);
}

// ---- Delays and failures ---------------------------------------------------------------------------
void rrm60_33SetCellDelay(T_cell_info* pp_Cell) {
  if (pp_Cell == nullptr) return;
  const u8 level = rrm60_DelayLevel(pp_Cell);
  // Bounds the table index; the six entries belong to levels 0 to 5.
  const u8 idx = level < kMaxDelayLevel ? level : kMaxDelayLevel;
  u8 d = kDelayOther;
  u8 next = level;
  switch (v_rrm_CampedStatus) {
    case RRM_CAMPED_NORMAL:
    case RRM_CAMPED_PACKET_51:
    case RRM_CAMPED_PACKET_52:
      d = kDelayNormal[idx];
      next = static_cast<u8>(level + 1 < kMaxDelayLevel ? level + 1 : kMaxDelayLevel);
      break;
    case RRM_CAMPED_LIMITED:
      d = kDelayLimited[idx];
      next = static_cast<u8>(level + 1 < 4 ? level + 1 : 4);
      break;
    case RRM_DEDICATED_ORDERED:
    case RRM_DEDICATED_CONFIRMED:
      d = kDelayDedicated[idx];
      // One step only: dedicated mode leaves a level earned while camped as it is.
      next = level == 0 ? 1 : level;
      break;
    default:
      break;
  }
  pp_Cell->timer_counters = static_cast<u16>(5 * d);
  rrm60_SetDelayLevel(pp_Cell, next);
}

void rrm60_40UpdateCellList(u8 vp_Kind) {
  // Kind 4 concerns the camped cell; the lower kinds take the carrier from the indication in hand.
  T_cell_info* cell = vp_Kind == 4 ? p_rrm_CampedCellPtr : rrm60_FindCell(IndicationArfcn());
  if (cell == nullptr || vp_Kind > 4) return;
  if (vp_Kind == 3) {
    // BCCH not readable: six idle measurement periods, the delay level kept.
    rrm60_SetBsicState(cell, RRM_BSIC_FAILED);
    // Overwrites a delay already running, since this case is handled before the test for one.
    cell->timer_counters = 30;
    return;
  }
  // A cell already serving a delay is not punished twice: state, reference level and delay level
  // stay as they are.
  if (rrm60_Delayed(cell)) return;
  if (vp_Kind == 0) {
    rrm60_SetBsicState(cell, RRM_BSIC_SYNC_FAILED);
  } else {
    rrm60_SetBsicState(cell, RRM_BSIC_FAILED);
    // Rounded mean of the old reference and the present level. A new cell (62) that fails at level
    // 20 gets (62 + 20 + 1) / 2 = 41, so it has to reach 45 before it becomes a far candidate.
    u8 ref = static_cast<u8>(((cell->sync_errs & kRefLevelMask) + cell->rx_level + 1) / 2);
    if (ref < 2) ref = 2;
    SetRefLevel(cell, ref);
  }
  // Has to come before the clearing of lai below, which would destroy the PLMN this test asks
  // about.
  if (v_rrm_CampedStatus == RRM_CAMPED_LIMITED && vp_Kind <= 1 && PlmnUnknown(cell)) {
    rrm51_36SetPowerLevListSearchStatus(cell->bcch_arfcn, 4);  // skipped by some campaigns
  }
  rrm60_33SetCellDelay(cell);
  std::memset(cell->lai, 0, 3);
  cell->c1 = RRM_C1_UNKNOWN;
  cell->flags |= RRM_CELL_C1_BAD;
}

// Takes the levels of one layer-1 report into known cells; carriers not in the list are skipped,
// not added. The near cells go first because the far cells are compared with the weakest of them.
void rrm60_41UpdateCellMeasures() {
  if (p_rrm_InFsmMsgPtr == nullptr || rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(Ph_DediMeasInd_t)) return;
  Ph_DediMeasInd_t ind;
  std::memcpy(&ind, rrm_Body(p_rrm_InFsmMsgPtr), sizeof ind);
  // The counts come from the message and are cut to the sizes the loops below may read.
  const u8 nbNear = ind.NbMeasNear < 6 ? ind.NbMeasNear : 6;
  const u8 nbFar = ind.NbMeasFar < L1_BA_MAX ? ind.NbMeasFar : static_cast<u8>(L1_BA_MAX);
  // Stays 255 when no near cell was measured; each far cell then counts as weaker and its count
  // goes down.
  u8 lowestNear = 255;
  for (u8 i = 0; i < nbNear; ++i) {
    const Measure_t& m = ind.MeasNear[i];
    // 255 marks a carrier without a measurement; taken as a level it would be cut to 63 and make
    // the cell look strongest.
    T_cell_info* cell = m.RxLev == 255 ? nullptr : rrm60_FindCell(m.Arfcn);
    if (cell == nullptr) continue;
    const u8 lev = m.RxLev > 63 ? 63 : m.RxLev;
    cell->rx_level = Smooth(cell->rx_level, lev);
    // For a near cell the count means reports in a row below level 2, and one better report resets
    // it.
    if (lev >= 2) {
      SetMeasCount(cell, 0);
    } else if (MeasCount(cell) < 2) {
      SetMeasCount(cell, static_cast<u8>(MeasCount(cell) + 1));
    }
    if (lev < lowestNear) lowestNear = lev;
  }
  for (u8 i = 0; i < nbFar; ++i) {
    const Measure_t& m = ind.MeasFar[i];
    T_cell_info* cell = m.RxLev == 255 ? nullptr : rrm60_FindCell(m.Arfcn);
    if (cell == nullptr) continue;
    const u8 lev = m.RxLev > 63 ? 63 : m.RxLev;
    cell->rx_level = Smooth(cell->rx_level, lev);
    if (rrm60_CellState(cell) != RRM_CS_FAR) continue;
    // Compares the level just measured, not the smoothed one. With reference 20 the cell becomes a
    // candidate from level 24.
    if (lev >= (cell->sync_errs & kRefLevelMask) + 4) cell->flags |= RRM_CELL_FAR_CANDIDATE;
    const u8 n = MeasCount(cell);
    // For a far cell the count means how often it beat the weakest near cell: up to 2 when
    // stronger, down to 0 when not.
    if (lev <= lowestNear) {
      if (n > 0) SetMeasCount(cell, static_cast<u8>(n - 1));
    } else if (n < 2) {
      SetMeasCount(cell, static_cast<u8>(n + 1));
    }
  }
  // From here on the records may have moved, so no record pointer from the loops above may be
  // used.
  rrm60_38SortCellListByLevel();
  // Ten reports count the divider from 10 to 0 and the eleventh ages the delays, so the delays do
  // not run down with every report.
  if (v_rrm_ReduceDelayCounter != 0) {
    --v_rrm_ReduceDelayCounter;
    return;
  }
  v_rrm_ReduceDelayCounter = 10;
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    AgeCellDedicated(&a_rrm_CellList[i]);
  }
}

// Counts a failure of the given kind and returns 1 when its limit is reached, the count then
// starting again. Several kinds share a field of `counters`: 0, 5, 8, 14 and 18 use the upper four
// bits, 6, 12, 16 and 20 bits 2 and 3, the others kept per cell bits 0 and 1. A count begun under
// one kind therefore goes on under another. Without a cell the answer is 0.
u8 rrm60_27MaxValueReached(u8 vp_Kind) {
  T_cell_info* cell = nullptr;
  switch (vp_Kind) {
    case 0:
      cell = p_rrm_SearchedCellPtr;
      return cell == nullptr ? 0 : CountInField(&cell->counters, 4, 0x0F, 3);
    case 1:
      return CountInVariable(&v_rrm_CellSelectBsicErrorCntr, 3);
    case 2:
      // A carrier outside the idle BA list gets no second chance: limit 1 hits at the first error.
      return CountInVariable(&v_rrm_CellSelectSyncErrorCntr, InIdleBaList(v_rrm_LastReqArfcn) ? 3 : 1);
    case 4:
    case 5:
    case 16:
    case 17:
    case 18: {
      cell = p_rrm_CampedCellPtr;
      if (cell == nullptr) return 0;
      if (vp_Kind == 4) return CountInField(&cell->counters, 0, 0x03, 2);
      if (vp_Kind == 5) return CountInField(&cell->counters, 4, 0x0F, 15);
      if (vp_Kind == 16) return CountInField(&cell->counters, 2, 0x03, 3);
      if (vp_Kind == 17) return CountInField(&cell->counters, 0, 0x03, 3);
      // A well received camped cell is given up sooner, after 4 instead of 9 failures, but only
      // while a near cell offers an alternative.
      const u8 limit = (cell->rx_level >= 10 && AnyNearCell()) ? 4 : 9;
      return CountInField(&cell->counters, 4, 0x0F, limit);
    }
    case 6:
    case 12:
    case 20:
      cell = rrm60_FindCell(IndicationArfcn());
      if (cell == nullptr) return 0;
      // Kind 12 has limit 1: it reports a hit every time and thereby also clears the field it
      // shares with kinds 6 and 20.
      return CountInField(&cell->counters, 2, 0x03, vp_Kind == 12 ? 1 : (vp_Kind == 6 ? 2 : 3));
    case 7:
    case 13:
    case 19:
      cell = rrm60_FindCell(IndicationArfcn());
      if (cell == nullptr) return 0;
      return CountInField(&cell->counters, 0, 0x03, vp_Kind == 13 ? 2 : 3);
    case 8:
    case 14:
      cell = rrm60_FindCell(IndicationArfcn());
      if (cell == nullptr) return 0;
      return CountInField(&cell->counters, 4, 0x0F, vp_Kind == 14 ? 2 : 3);
    default:
      rrm_Report(RRM_ERR_COUNTER_KIND);
      return 0;
  }
}

// The dedicated BA list decides whether the camped cell is still the serving one; a cell outside
// it loses its state.
void rrm60_16CampedCellL1StatusChgd() {
  if (p_rrm_CampedCellPtr == nullptr) return;
  const bool inBa =
      rrm64_01SearchArfcnInBa(p_rrm_CampedCellPtr->bcch_arfcn, s_rrm_DedicatedBaCells.rf_nei_cell_channels) != 255;
  rrm60_SetCellState(p_rrm_CampedCellPtr, inBa ? RRM_CS_SERVING : RRM_CS_NONE);
}

// Answers false only when an SI3 or SI4 has just come from a listed cell whose C1 is bad. Any
// other message says nothing about C1 and counts as positive.
bool rrm60_14C1Positive() {
  if (p_rrm_InFsmMsgPtr == nullptr || p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType != PH_CCCH_IND) return true;
  if (rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(Ph_CcchInd_t)) return true;
  const auto* ind = reinterpret_cast<const Ph_CcchInd_t*>(rrm_Body(p_rrm_InFsmMsgPtr));
  const u8 type = ind->Data[2];
  if (type != RRM_MT_SI3 && type != RRM_MT_SI4) return true;
  const T_cell_info* cell = rrm60_FindCell(ind->Arfcn);
  if (cell == nullptr) {
    rrm_Report(RRM_ERR_C1_CELL_MISSING);
    return true;
  }
  return !rrm60_C1Bad(cell);
}

// ---- Black and white lists ---------------------------------------------------------------------------
void rrm60_12AddCellInBlackList() { rrm60_12AddACellInBlackList(rrm60_FindCell(IndicationArfcn())); }

void rrm60_12AddACellInBlackList(T_cell_info* pp_Cell) {
  if (pp_Cell == nullptr) return;
  // Done before the removal: afterwards pp_Cell points at the record of the following cell, and
  // the wrong carrier would be marked.
  if (rrm60_BsicState(pp_Cell) != RRM_BSIC_SYNC) rrm51_36SetPowerLevListSearchStatus(pp_Cell->bcch_arfcn, 4);
  rrm60_10RemoveCell(pp_Cell);
}

// Stores the decoded BSIC and makes the cell both the searched and the camped one; the camped
// status is not changed here.
void rrm60_13AddCellInWhiteList() {
  if (p_rrm_InFsmMsgPtr == nullptr || rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(Ph_BsicInd_t)) return;
  Ph_BsicInd_t ind;
  std::memcpy(&ind, rrm_Body(p_rrm_InFsmMsgPtr), sizeof ind);
  T_cell_info* cell = rrm60_FindCell(ind.Arfcn);
  if (cell == nullptr) {
    rrm_Report(RRM_ERR_WHITE_CELL_MISSING);
    return;
  }
  cell->bsic = static_cast<u8>(ind.Bsic & 0x3F);  // state 0: synchronised
  p_rrm_SearchedCellPtr = cell;
  p_rrm_CampedCellPtr = cell;
}

void rrm60_35SetFlag(u8 vp_Kind) {
  T_cell_info* cell = rrm60_FindCell(IndicationArfcn());
  if (cell == nullptr) {
    rrm_Report(RRM_ERR_SETFLAG_CELL_MISSING);
    return;
  }
  if (vp_Kind == 2) {
    // Only flag bits change; the access threshold in the low six bits of the same octet is kept.
    cell->rxlev_access_min = static_cast<u8>((cell->rxlev_access_min | RRM_RXMIN_EVALUATED) & ~RRM_RXMIN_PLMN_SEARCH);
  } else if (vp_Kind == 3) {
    cell->flags |= RRM_CELL_EXCLUDED;
  }
}

// ---- Deleting and initialising -----------------------------------------------------------------------
void rrm60_19DeleteCellDataBases(u8 vp_Mode) {
  s_rrm_Flags.decode_full_bcch = 1;
  if (vp_Mode == 1) {
    s_rrm_DedicatedBaCells.rf_nei_cell_channels[0] = RRM_NO_ARFCN;
  } else if (vp_Mode == 2) {
    // Cells to search again after the new selection: the excluded ones and, when the last
    // camped LA was in the selected PLMN, those of other PLMNs.
    const bool lastSelected = rrm60_31SelectedPlmn(v_rrm_LastCampedLai);
    u8 n = 0;
    for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
      const T_cell_info& c = a_rrm_CellList[i];
      const bool otherPlmn = lastSelected && !PlmnUnknown(&c) && !rrm60_31SelectedPlmn(c.lai);
      // One entry is kept back, so the carried-over list always ends with RRM_NO_ARFCN.
      if ((rrm60_Excluded(&c) || otherPlmn) && n < RRM_BA_CAPACITY - 1) {
        s_rrm_DedicatedBaCells.rf_nei_cell_channels[n++] = c.bcch_arfcn;
      }
    }
    for (u8 i = n; i < RRM_BA_CAPACITY; ++i) s_rrm_DedicatedBaCells.rf_nei_cell_channels[i] = RRM_NO_ARFCN;
  }
  lint02_04SetLastServingCell(RRM_NO_ARFCN);
  rrm60_23InitCell(&a_rrm_CellList[0]);
  for (u8 i = 1; i < RRM_CELL_LIST_SIZE; ++i) a_rrm_CellList[i].bcch_arfcn = RRM_NO_ARFCN;
  // The camped cursor is not null here but stands on a free record. Code that needs a real cell
  // has to check the ARFCN as well, as rrm_CampedCellPlmn does; the next sort or removal turns
  // this cursor into null.
  p_rrm_CampedCellPtr = &a_rrm_CellList[0];
  p_rrm_SearchedCellPtr = nullptr;
  p_rrm_ActLevPtr = nullptr;
  p_rrm_TargetCellPtr = nullptr;
  v_rrm_LastReqArfcn = RRM_NO_ARFCN;
}

void rrm60_22Init() {
  p_rrm_CampedCellPtr = p_rrm_SearchedCellPtr = p_rrm_ActLevPtr = p_rrm_TargetCellPtr = nullptr;
  v_rrm_PowerReqIntervall = 0;
  v_rrm_BaOrHighRxLvlCellCheck = 0;
  // Here and below, 255 stands for a value not yet known, since 0 can be a proper one.
  v_rrm_CampedFieldStrength = 255;
  v_rrm_LastCampedC1 = RRM_C1_UNKNOWN;
  v_rrm_LastIdleCampedArfcn = RRM_NO_ARFCN;
  v_rrm_MaxRetransLevel = 255;
  v_rrm_CellIdentityArfcn = RRM_NO_ARFCN;
  for (T_cell_info& c : a_rrm_CellList) c.bcch_arfcn = RRM_NO_ARFCN;
  for (T_neighbor_cell_data* ba : {&s_rrm_IdleBaCells, &s_rrm_DedicatedBaCells}) {
    std::memset(ba, 0, sizeof *ba);
    // Zeroing is not enough for the channels: 0 is a valid ARFCN in the extended 900 band.
    for (T_radio_freq_no& a : ba->rf_nei_cell_channels) a = RRM_NO_ARFCN;
  }
  rr62_03ResetForbidenLaiList();
  s_rrm_Flags.decode_full_bcch = 1;
  s_rrm_Flags.plmn_found = 0;
  s_rrm_Flags.valid_amr_config = 0;
  s_rrm_Flags.emi_guard_timer_running = 0;
  v_rrm_MaxNeighCountExceeded = 0;
  v_rrm_Abort = 0;
  v_rrm_CampedStatus = RRM_NOT_CAMPED;
  v_rrm_CellReselectReason = RRM_REASON_NONE;
  v_rrm_Rac = 255;
  v_rrm_NMO = 255;
  v_rrm_SpgcCcchSup = 255;
  s_rrm_Assign.timing_advance = 255;
  v_rrm_GprsResumptionStatus = 255;
  v_rrm_GmmState = 1;
  v_rrm_CurrentCellArfcn = RRM_NO_ARFCN;
  v_rrm_LastCampedArfcn = RRM_NO_ARFCN;
  rrm59_15ResetRrCcoData();
  for (T_radio_freq_no& a : s_rrm_CellChannelDesc.rf_cell_channels) a = RRM_NO_ARFCN;
}

void rrm60_24InitRandomAccessData() {
  s_rrm_Access.ra_retrans_counter = 0;
  for (auto& r : s_rrm_Access.request_reference) r[0] = 0;
}

// Prepares the list for a call re-establishment: old exclusions are lifted, then cells whose
// network colour code is not permitted are excluded, and the strongest cells move to the front.
void rrm60_25InitReestablishment() {
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    c.flags &= static_cast<u16>(~RRM_CELL_EXCLUDED);
    // The BSIC holds the NCC in bits 3 to 5 and the BCC below. BSIC 43 (101 011) gives NCC 5,
    // tested against bit 0x20 of the permitted mask. Cells not synchronised have no known NCC and
    // stay eligible.
    const u8 ncc = static_cast<u8>((c.bsic >> 3) & 0x07);
    if (rrm60_BsicState(&c) == RRM_BSIC_SYNC && !(v_rrm_PlmnsPermitted & (1u << ncc))) c.flags |= RRM_CELL_EXCLUDED;
  }
  rrm60_38SortCellListByLevel();
  v_rrm_ReceivedSysinfoFlags = 0;
  s_rrm_Flags.decode_full_bcch = 1;
}

// In limited service, ends the delays of cells whose PLMN was never decoded, so that they can be
// tried at once.
void rrm60_43ResetEmIdleDelays() {
  if (v_rrm_CampedStatus != RRM_CAMPED_LIMITED) return;
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    if (rrm60_Delayed(&c) && PlmnUnknown(&c)) {
      c.timer_counters = 0;
      // Capping the level keeps the next failure moderate: at level 2 it costs 65 seconds.
      if (rrm60_DelayLevel(&c) > 2) rrm60_SetDelayLevel(&c, 2);
    }
  }
  rrm51_SetKeypadFlag();
}

// The speech versions of the set-up block: half rate or AMR switched on.
bool rrm_AmrOrHalfRateSupported() { return guf5_9GetHrState() != 0 || guf5_12GetAmrState() != 0; }

// The CHANNEL REQUEST's cause answering a paging, by the channel needed (GSM 04.08 table 9.9,
// 44.018 table 9.1.8.2): a handset without half rate or AMR asks for "any channel" unless an SDCCH
// is needed; TCH/F and dual-rate causes only for one that can take both rates.
void rrm60_34SetEstPaging() {
  const u8 needed = s_rrm_Assign.chan_desc.channel_type;
  v_rrm_CmServiceType = 255;
  if (rrm_AmrOrHalfRateSupported()) {
    // Indexed by the channel needed: any, SDCCH, TCH/F, either rate. random_size is the number of
    // low bits left for the random reference: 0x80 with 5 gives 100xxxxx, 0x20 with 4 gives
    // 0010xxxx.
    static constexpr u8 kCause[4] = {0x80, 0x11, 0x20, 0x30};
    s_rrm_Access.establish_reason = kCause[needed & 0x03];
    s_rrm_Access.random_size = (needed & 0x03) == 0 ? 5 : 4;
  } else if (needed != 1) {
    s_rrm_Access.establish_reason = 0x80;
    s_rrm_Access.random_size = 5;
  } else {
    s_rrm_Access.establish_reason = 0x11;
    s_rrm_Access.random_size = 4;
  }
}

// ---- Bands -----------------------------------------------------------------------------------------------
void rrm60_55UpdateSupportedBands() {
  const u8 cap = guf5_7ReadBandCapability();
  u8 cfg = 0;
  // The extended band includes the primary one, so only one of the two bits is set; otherwise a
  // pure 900 handset would count as multiband.
  if (cap & GUF_BAND_EGSM) {
    cfg |= 0x02;
  } else if (cap & GUF_BAND_GSM900) {
    cfg |= 0x04;
  }
  if (cap & GUF_BAND_DCS) cfg |= RRM_CFG_1800;
  if (cap & GUF_BAND_PCS) cfg |= RRM_CFG_1900;
  if (cap & GUF_BAND_850) cfg |= RRM_CFG_850;
  u8 bands = 0;
  for (u8 b = 0x02; b != 0 && b <= 0x20; b = static_cast<u8>(b << 1))
    bands = static_cast<u8>(bands + ((cfg & b) ? 1 : 0));
  // Set after the counting and only for two or more bands.
  if (bands > 1) cfg |= RRM_CFG_MULTIBAND;
  v_rrm_ConfigFreqBand = cfg;
}

void rrm60_52InitSupportedFreqBand() {
  rrm60_55UpdateSupportedBands();
  v_rrm_MaxNumberSearchedArfcn = 120;
  v_rrm_MaxNumberOfNeighbors = RRM_CELL_LIST_SIZE - 1;
  const u8 cfg = v_rrm_ConfigFreqBand;
  // Sums the carriers of the supported bands: extended 900 with 1800 gives 374 + 174 = 548.
  u16 n = 0;
  if (cfg & RRM_CFG_1800) n = static_cast<u16>(n + 374);
  if (cfg & RRM_CFG_1900) n = static_cast<u16>(n + 299);
  if (cfg & RRM_CFG_850) n = static_cast<u16>(n + 124);
  if (cfg & 0x02) n = static_cast<u16>(n + 174);
  if (cfg & 0x04) n = static_cast<u16>(n + 124);
  v_rrm_MaxNumberOfBaRfCh = n;
}

void rrm60_56InitPlmnBandIndList() {}

void rrm60_57ResetGprsReselParamUpdatedI51Flags() {
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    a_rrm_CellList[i].GprsReselParamUpdatedI51Flag = 0;
  }
  // The cursor may stand on a free first record, as after rrm60_19DeleteCellDataBases, where the
  // loop above ends at once.
  if (p_rrm_CampedCellPtr != nullptr) p_rrm_CampedCellPtr->GprsReselParamUpdatedI51Flag = 0;
}

// ---- RR's helpers on the cell list ---------------------------------------------------------------------
void rrm_SetOnlyCell(u16 vp_Arfcn) {
  v_rrm_ActLevArfcn = vp_Arfcn;
  rrm60_23InitCell(&a_rrm_CellList[0]);
  a_rrm_CellList[0].bcch_arfcn = vp_Arfcn;
  a_rrm_CellList[0].rx_level = 18;
  // Takes back the bad-C1 mark that rrm60_23InitCell sets.
  a_rrm_CellList[0].flags = 0;
  for (u8 i = 1; i < RRM_CELL_LIST_SIZE; ++i) a_rrm_CellList[i].bcch_arfcn = RRM_NO_ARFCN;
  p_rrm_CampedCellPtr = nullptr;
  p_rrm_TargetCellPtr = nullptr;
  p_rrm_SearchedCellPtr = &a_rrm_CellList[0];
  p_rrm_ActLevPtr = &a_rrm_CellList[0];
}

bool rrm_IsInCellList(u16 vp_Arfcn) { return rrm60_FindCell(vp_Arfcn) != nullptr; }

u16 rrm_CampedCellArfcn() { return p_rrm_CampedCellPtr == nullptr ? RRM_NO_ARFCN : p_rrm_CampedCellPtr->bcch_arfcn; }

bool rrm_CampedCellPlmn(T_plmn_selected* pp_Plmn) {
  if (v_rrm_CampedStatus == RRM_NOT_CAMPED || p_rrm_CampedCellPtr == nullptr ||
      p_rrm_CampedCellPtr->bcch_arfcn == RRM_NO_ARFCN || PlmnUnknown(p_rrm_CampedCellPtr)) {
    return false;
  }
  // The first three octets of an LAI are the PLMN, the other two the area code. On a false return
  // pp_Plmn is not written.
  std::memcpy(pp_Plmn, p_rrm_CampedCellPtr->lai, 3);
  return true;
}

// ---- Location-area parameters and paging identities ---------------------------------------------------
T_rrm_TmsiData s_rrm_TmsiData = {};

namespace {
constexpr u8 kMiTypeTmsi = 4;  // GSM 04.08 10.5.1.4 type of identity

// A received TMSI of 1 to 4 octets against a stored one, right-aligned (leading stored octets 0).
bool SameTmsi(const u8* pp_Stored, const u8* pp_Rx, u8 vp_Len) {
  // vp_Len must be 1 to 4. Stored 00 00 12 34 matches a received 12 34, while stored 01 00 12 34
  // does not.
  for (u8 i = 0; i < 4 - vp_Len; ++i) {
    if (pp_Stored[i] != 0) return false;
  }
  return std::memcmp(pp_Stored + 4 - vp_Len, pp_Rx, vp_Len) == 0;
}
}  // namespace

void rrm60_42UpdateLaParam() {
  if (p_rrm_InFsmMsgPtr == nullptr || rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(T_rr_new_la_param_req)) return;
  T_rr_new_la_param_req req;
  std::memcpy(&req, rrm_Body(p_rrm_InFsmMsgPtr), sizeof req);
  s_rrm_TmsiData.tmsi_valid = req.tmsi_valid ? 1 : 0;
  std::memcpy(s_rrm_TmsiData.tmsi, req.tmsi, 4);
  v_rrm_EncryptKeySeq = req.enc_key_sequence;
  std::memcpy(a_rrm_EncryptKeySimStored, req.encr_key, sizeof a_rrm_EncryptKeySimStored);
  // The key in use is filled only if there is none yet; otherwise the new key goes only to the
  // stored copy above.
  if (v_rrm_EncryptKeyLength == 0) {
    v_rrm_EncryptKeyLength = 8;
    std::memcpy(a_rrm_EncryptKey, req.encr_key, sizeof a_rrm_EncryptKey);
  }
  // MM's forbidden list and RR's are kept in step.
  if (rr62_04ValidLai(req.forb_lai_for_national_raom)) rr62_02AddForbLaiList(req.forb_lai_for_national_raom);
}

t_RtkState rr01_03All_RR_NEW_LA_PARAM_REQ(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rrm60_42UpdateLaParam();
  return nullptr;
}

// Compares a mobile identity element (length, type octet, value) with the handset's own
// identities. *pp_Ptmsi is written only on a P-TMSI match, so the caller has to preset it.
bool rrm60_01CompareImsi(const u8* pp_Ie, u8* pp_Ptmsi) {
  const u8 len = pp_Ie[0];
  if (len == 0 || len > 9) return false;
  const u8 type = static_cast<u8>(pp_Ie[1] & 0x07);
  if (type == kMiTypeTmsi) {
    // The length includes the type octet: a full four-octet TMSI comes with length 5.
    const u8 n = static_cast<u8>(len - 1);
    if (n == 0 || n > 4) return false;
    const u8* rx = pp_Ie + 2;
    if (s_rrm_TmsiData.tmsi_valid && SameTmsi(s_rrm_TmsiData.tmsi, rx, n)) {
      s_rrm_Flags.tmsi_used = 1;
      return true;
    }
    if (s_rrm_TmsiData.ptmsi_flag && SameTmsi(s_rrm_TmsiData.ptmsi, rx, n)) {
      *pp_Ptmsi = 1;
      // The network has used the present P-TMSI, so the old one and the old TLLI are no longer
      // accepted.
      s_rrm_TmsiData.old_ptmsi_flag = 0;
      s_rrm_TmsiData.old_tlli_flag = 0;
      return true;
    }
    if (s_rrm_TmsiData.old_ptmsi_flag && SameTmsi(s_rrm_TmsiData.old_ptmsi, rx, n)) {
      *pp_Ptmsi = 1;
      return true;
    }
    return false;
  }
  if (type == 0) return false;
  s_rrm_Flags.tmsi_used = 0;
  // The comparison includes the type octet, so an identity of another type with the same digits
  // does not match. The size test keeps it within the stored array.
  return len == v_rrm_MsIdentity.length && len <= sizeof v_rrm_MsIdentity.imsi_con &&
         std::memcmp(pp_Ie + 1, v_rrm_MsIdentity.imsi_con, len) == 0;
}

// For messages that carry a bare four-octet TMSI. The flag is set on a match and left as it was
// otherwise.
bool rrm60_02CompareTmsi(const u8* pp_Tmsi) {
  if (!s_rrm_TmsiData.tmsi_valid || std::memcmp(s_rrm_TmsiData.tmsi, pp_Tmsi, 4) != 0) return false;
  s_rrm_Flags.tmsi_used = 1;
  return true;
}

// ---- Serving-cell data -----------------------------------------------------------------------------------
void rrm60_07CreateServCellData() {
  rrm57_52DecodeSi1CellChanDesc();  // an empty allocation when no SI1 is stored
  rrm57_10StoreSysinfo2();
  const u8* si3 = a_rrm_CampedSysinfo[RRM_ROW_SI3];
  // Without a stored SI3 the parameters below keep their old values, although SI1 and SI2 have
  // been taken over already.
  if (si3[0] == 0 || si3[1] != 0x06 || si3[2] != RRM_MT_SI3) return;
  // GSM 04.08 9.1.35: cell identity, LAI, control channel description, cell options, cell
  // selection parameters, RACH control parameters.
  rrm57_TakeCellIdentity(si3 + 3);
  T_cell_info* cell = p_rrm_CampedCellPtr;
  if (cell != nullptr) std::memcpy(cell->lai, si3 + 5, 5);
  // Octet 10 holds three fields: 0x49 gives attach 1, one reserved access grant block and CCCH
  // configuration 1.
  v_rrm_Attach = static_cast<u8>((si3[10] >> 6) & 1);
  v_rrm_BsAgBlksRes = static_cast<u8>((si3[10] >> 3) & 7);
  v_rrm_CcchConf = static_cast<u8>(si3[10] & 7);
  v_rrm_BaPaMfrms = static_cast<u8>(si3[11] & 7);
  v_rrm_T3212Value = si3[12];
  v_rrm_PowerControl = static_cast<u8>((si3[13] >> 6) & 1);
  v_rrm_Dtx = static_cast<u8>((si3[13] >> 4) & 3);
  v_rrm_RadioLinkTimeOut = static_cast<u8>(si3[13] & 0x0F);
  // The hysteresis is coded in steps of 2 dB in the top three bits: 0x65 gives 3 * 2 = 6 dB, and
  // its low five bits give transmit power level 5.
  v_rrm_CellReselectHysteresis = static_cast<u8>(2 * (si3[14] >> 5));
  if (cell != nullptr) {
    // Only the broadcast part is replaced here and in the next line; the upper bits of both octets
    // hold other data of the record.
    cell->ms_txpwr_max_cch = static_cast<u8>((cell->ms_txpwr_max_cch & 0xE0) | (si3[14] & 0x1F));
    cell->rxlev_access_min = static_cast<u8>((cell->rxlev_access_min & 0xC0) | (si3[15] & 0x3F));
  }
  rrm59_11RachData(si3 + 16);
}

void rrm60_05CreateNeiCellData(const u8* pp_Si) {
  T_cell_info* cell = p_rrm_CampedCellPtr;
  if (cell == nullptr || pp_Si[1] != 0x06) return;
  u8 laiAt, rachAt;
  if (pp_Si[2] == RRM_MT_SI3) {
    // SI3 has the cell identity before the LAI and the channel description and cell options after
    // it; SI4 has neither, so its fields lie further forward.
    laiAt = 5, rachAt = 16;
  } else if (pp_Si[2] == RRM_MT_SI4) {
    laiAt = 3, rachAt = 10;
  } else {
    return;
  }
  std::memcpy(cell->lai, pp_Si + laiAt, 5);
  // Both bars are cleared before they are read again; a cell the network has reopened would
  // otherwise stay barred.
  u16 f = static_cast<u16>(cell->flags & ~(RRM_CELL_BARRED | RRM_CELL_EC_BARRED));
  if (pp_Si[rachAt] & 0x02) f |= RRM_CELL_BARRED;
  if (pp_Si[rachAt + 1] & 0x04) f |= RRM_CELL_EC_BARRED;
  cell->flags = f;
}

void rrm60_36SetupGlobalData() {
  rrm60_07CreateServCellData();
  v_rrm_LaChangeCounter = 15;
  v_rrm_AccessAllowed = 1;
  s_rrm_Flags.emergency_call_allowed = 1;
  // T3142 times the wait after a rejected packet access, so stopping it ends that wait.
  if (v_rrm_T3142Running) rrm51_10StopTimer(T3142);
}

// Makes the searched cell the serving one after a handover. The old cell stays in the list as a
// near cell, and without a searched cell nothing changes.
void rrm59_09SetCellChanged() {
  T_cell_info* old = p_rrm_CampedCellPtr;
  T_cell_info* cell = p_rrm_SearchedCellPtr;
  if (cell == nullptr) return;
  if (old != nullptr && old != cell) {
    rrm60_SetCellState(old, RRM_CS_NEAR);
    std::memcpy(cell->lai, old->lai, 3);  // the same PLMN
  }
  rrm60_SetCellState(cell, RRM_CS_SERVING);
  p_rrm_CampedCellPtr = cell;
  // The stored system information belongs to the old cell and would otherwise be read as the new
  // cell's.
  std::memset(a_rrm_CampedSysinfo, 0, sizeof a_rrm_CampedSysinfo);
  v_rrm_ReceivedSysinfoFlags = 0;
  v_rrm_LastCampedArfcn = cell->bcch_arfcn;
  // Comes after the PLMN has been copied into the record, so the remembered LAI carries it.
  std::memcpy(v_rrm_LastCampedLai, cell->lai, 5);
  s_rrm_Flags.handover_occured = 1;
  if (!s_rrm_Flags.decode_full_bcch) rrm51_10StopTimer(T_RRM_DECODE_FULL_BCCH);  // sets the flag again
  s_rrm_Flags.decode_full_bcch = 1;
}
