// GPRS cell reselection (GSM 05.08 10.1.2-10.1.3, 10.1.4 for cells without PBCCH): C1 from the
// GPRS access parameters, C31 (signal level threshold of hierarchical cells) and C32 (ranking
// with GPRS_RESELECT_OFFSET, GPRS_TEMPORARY_OFFSET during GPRS_PENALTY_TIME and C32_QUAL), the
// decision that a reselection is needed, the ranking of the cell list, the next candidate,
// and the small GPRS tests other RR parts use.
#include <cstring>
#include <initializer_list>

#include "l1a_prim.h"
#include "rrhdl.h"
#include "rrm81gres.h"
#include "rrm83meas.h"
#include "rr04sel.h"
#include "l23lint.h"
#include "rrm_celldb.h"
#include "rrml1.h"

// Levels reported by layer 1 are averaged into the shared cell list, and C1, C31 and C32 are
// recomputed from them. Those values decide whether a reselection is needed and in what order
// candidates are tried. The candidate goes into p_rrm_SearchedCellPtr and is marked tried, so the
// next request moves on to another cell. The action step then picks the layer 1 request and the
// next RR state from that cell's properties, or keeps the camped cell while the candidate's BCCH
// is read. The cell pointers point into the list itself, so code that reorders it has to find
// their cells again afterwards.
u8 v_rrm_GprsCellReselectHysteresis = 0;
u8 v_rrm_RaReselHysteresis = 0;
u8 v_rrm_C31Hyst = 0;
u8 v_rrm_C32Qual = 0;
u8 v_rrm_NearCellSI13e = 0;

const u16 a_rrm_TResel[8] = {5, 10, 15, 20, 30, 60, 120, 300};
const u8 a_rrm_NcNonDrxTimer[8] = {0, 24, 48, 72, 96, 120, 144, 192};

namespace {

// C1 may fall to -5 before a cell is flagged bad, which keeps a cell at the edge of coverage
// usable. With a test SIM the limit is exactly 0.
constexpr s16 kC1Tolerance = -5, kC1ToleranceTestSim = 0;
constexpr s16 kLaChangeMargin = 5;  // dB after a recent location-area change
constexpr u8 kTempOffsetInfinity = 7;
constexpr u8 kBetterC2Count = 3;
constexpr u8 kMinLevel = 2;
constexpr u8 kFirstCells = 8;
constexpr u8 kSi3CellSelAt = 14;  // octet of CELL_RESELECT_HYSTERESIS | MS_TXPWR_MAX_CCH in the SI3 block

bool InState(std::initializer_list<const t_OperationDescriptor*> vp_States) {
  const t_RtkState s = rr_ActiveState();
  for (const t_OperationDescriptor* t : vp_States) {
    if (s == t) return true;
  }
  return false;
}

// The list has no stored length. It ends at the first entry holding RRM_NO_ARFCN, so used records
// must stay contiguous: anything behind a gap is invisible to the loops that take their bound from
// here.
u8 NumberOfCells() {
  u8 n = 0;
  while (n < RRM_CELL_LIST_SIZE && a_rrm_CellList[n].bcch_arfcn != RRM_NO_ARFCN) ++n;
  return n;
}

// A BSIC has six bits, so a decoded value leaves the top two clear. Either of those bits being set
// means that no BSIC has been decoded yet.
bool BsicDecoded(const T_cell_info* pp_Cell) { return (pp_Cell->bsic & 0xC0) == 0; }
bool IsLastCamped(const T_cell_info* pp_Cell) { return pp_Cell->bcch_arfcn == v_rrm_LastCampedArfcn; }
bool Tried(const T_cell_info* pp_Cell) { return (pp_Cell->flags & RRM_CELL_EXCLUDED) != 0; }
void MarkTried(T_cell_info* pp_Cell) { pp_Cell->flags |= RRM_CELL_EXCLUDED; }

// Sorting moves whole records between slots, so a pointer kept across a sort would end up on a
// different cell. The four global cell pointers are therefore remembered by ARFCN, with
// RRM_NO_ARFCN standing for a null pointer, and restored from these values afterwards.
struct Cursors {
  u16 camped, searched, actLev, target;
};
Cursors Save() {
  auto arfcn = [](const T_cell_info* c) { return c != nullptr ? c->bcch_arfcn : RRM_NO_ARFCN; };
  return {arfcn(p_rrm_CampedCellPtr), arfcn(p_rrm_SearchedCellPtr), arfcn(p_rrm_ActLevPtr), arfcn(p_rrm_TargetCellPtr)};
}

// Selection sort over [vp_First, vp_Last): each position takes the first record with the
// greatest key among the rest; records move whole.
template <typename Key>
void SelectionSort(u8 vp_First, u8 vp_Last, Key key) {
  // The sum i + 1 is computed as int, so an empty range or a single record ends the loop at once,
  // and vp_Last may be 0 without wrapping.
  for (u8 i = vp_First; i + 1 < vp_Last; ++i) {
    u8 best = i;
    for (u8 j = static_cast<u8>(i + 1); j < vp_Last; ++j) {
      // The strict comparison picks the first of equal keys, but the swap can still carry a record
      // past its equals. Records with keys 1, 1, 2 come out with the first two exchanged, so an
      // earlier ordering does not survive a later sort.
      if (key(a_rrm_CellList[j]) > key(a_rrm_CellList[best])) best = j;
    }
    if (best != i) {
      T_cell_info tmp;
      rrm60_04CopyCellInfo(&tmp, &a_rrm_CellList[i]);
      rrm60_04CopyCellInfo(&a_rrm_CellList[i], &a_rrm_CellList[best]);
      rrm60_04CopyCellInfo(&a_rrm_CellList[best], &tmp);
    }
  }
}

// Mean of the old and new level when the level rose and the camped C1 allows it; a fall is
// always averaged; a test SIM takes the measured value.
u8 AveragedLevel(u8 vp_Old, u8 vp_New, bool vp_RiseAveraged) {
  // Example: 40 followed by 20 gives 30 in either mode. 20 followed by 40 gives 30 when rises are
  // averaged and 40 at once when they are not, so under a weak serving cell an improving level
  // counts immediately.
  if (rrm51_15SimTestCard()) return vp_New;
  if (vp_New < vp_Old) return static_cast<u8>((vp_Old + vp_New) / 2);
  return vp_RiseAveraged ? static_cast<u8>((vp_Old + vp_New) / 2) : vp_New;
}

// Counts down by one two-second step and stops at 0. Without the test, a value of 1 would wrap to
// a large unsigned number and the timer would seem to start again.
u8 DownBy2(u16 vp_Value) { return static_cast<u8>(vp_Value <= 2 ? 0 : vp_Value - 2); }

}  // namespace

// ---- Small tests -------------------------------------------------------------------------------------
bool rrm80_01IsGmmState(u8 vp_State) { return v_rrm_GmmState == vp_State; }
// A PBCCH counts only when v_rrm_MsMode is not 1. In that mode even a cell that broadcasts one is
// handled as if it had none.
bool rrm80_02PbcchPresentInCell(const T_cell_info* pp_Cell) {
  return pp_Cell != nullptr && pp_Cell->PbcchPresentFlag && v_rrm_MsMode != 1;
}
bool rrm80_03Psi13LocationKnown(const T_cell_info* pp_Cell) {
  return pp_Cell != nullptr && pp_Cell->Si13PositionKnownFlag;
}
bool rrm80_04MacStatus() { return v_rrm_MacIsReady == 1; }
bool rrm80_05GprsSupportedIncell(const T_cell_info* pp_Cell) {
  return pp_Cell != nullptr && (pp_Cell->Si3GprsIndicatorFlag || pp_Cell->Si4GprsIndicatorFlag ||
                                pp_Cell->Si7GprsIndicatorFlag || pp_Cell->Si8GprsIndicatorFlag);
}
bool rrm80_12IsNormalNonBarredCellGprsPbcch(const T_cell_info* pp_Cell) {
  return pp_Cell->cell_bar_access_2 == 0 && pp_Cell->exc_acc == 0;
}
// Suitable means not barred, no exclusive access and C1 not flagged bad. The flag comes from the
// last C1 calculation, so C1 must be up to date first. The pointer must not be null.
bool rrm81_10IsCellSuitable(const T_cell_info* pp_Cell) {
  return rrm80_12IsNormalNonBarredCellGprsPbcch(pp_Cell) && !rrm60_C1Bad(pp_Cell);
}
bool rrm80_14BsicAllowed(const T_cell_info* pp_Cell) {
  if (!BsicDecoded(pp_Cell)) return false;
  // A BSIC announced by the network (255 means none) has to match the decoded one exactly. Without
  // it, the NCC in bits 3 to 5 selects a bit of v_rrm_PlmnsPermitted: BSIC 0x2B has NCC 5, so bit
  // 5 must be set.
  if (pp_Cell->bsic_recieved_from_nw != 255) return (pp_Cell->bsic_recieved_from_nw & 0x3F) == pp_Cell->bsic;
  const u8 ncc = static_cast<u8>((pp_Cell->bsic >> 3) & 0x07);
  return (v_rrm_PlmnsPermitted >> ncc) & 0x01;
}
bool rrm80_22IsC31Greaterthan0(s16 vp_C31) {
  // The hysteresis code counts in 2 dB steps and applies only in GMM READY with v_rrm_C31Hyst set.
  // With code 2, C31 must be above 4 instead of above 0.
  const s16 h = (v_rrm_C31Hyst == 1 && rrm80_01IsGmmState(RRM_GMM_READY))
                    ? static_cast<s16>(2 * v_rrm_GprsCellReselectHysteresis)
                    : 0;
  return vp_C31 - h > 0;
}
void rrm80_24CalculateAndStartNonDrxTimer() {}

// ---- Criteria ----------------------------------------------------------------------------------------
s16 rrm81_17GetGprsReselectOffset(u8 vp_Code) {
  // The code maps to dB in three linear pieces, with 4 dB steps at both ends and 2 dB steps around
  // zero. Codes 0, 9, 10, 22, 23 and 31 give -52, -16, -12, 12, 16 and 48. A code above 31 is
  // reported and treated as 48.
  if (vp_Code <= 9) return static_cast<s16>(-52 + 4 * vp_Code);
  if (vp_Code <= 22) return static_cast<s16>(-32 + 2 * vp_Code);
  if (vp_Code <= 31) return static_cast<s16>(-76 + 4 * vp_Code);
  rrm_Report(RRM_ERR_RESEL_OFFSET + vp_Code);
  return 48;
}

void rrm81_04CalculateC1Only(T_cell_info* pp_Cell) {
  // The band is stored before the power lines below, because the same power level code can stand
  // for different dBm values in different bands. If the ARFCN belongs to no known band, the
  // previous band stays in force.
  if (v_rrm_ConfigFreqBand & RRM_CFG_MULTIBAND) {
    const u8 band = rrm64_06ArfcnInWhichBand(pp_Cell->bcch_arfcn);
    if (band != 0) v_rrm_FreqBandInCell = band;
  }
  const s16 p = rrm51_24PowerLevelToNominalPower(static_cast<u8>(pp_Cell->gprs_ms_txpwr_max_cch & 0x1F));
  const s16 pmax = rrm51_25MaxOutputRFPower();
  const s16 excess = p > pmax ? static_cast<s16>(p - pmax) : 0;
  // Power the cell allows beyond what the handset can deliver is subtracted. Level 30, minimum 10,
  // allowed 33 dBm and a maximum of 30 dBm give 30 - 10 - 3 = 17. If the handset can deliver at
  // least the allowed power, nothing is subtracted.
  const s16 c1 = static_cast<s16>(pp_Cell->rx_level - (pp_Cell->rxlev_access_min & 0x3F) - excess);
  pp_Cell->c1 = c1;
  // This flag has no tolerance: a camped cell with C1 = -3 sets it although the cell is not
  // flagged bad below.
  if (pp_Cell == p_rrm_CampedCellPtr) s_rrm_Flags.first_camped_c1_below_0 = c1 < 0 ? 1 : 0;
  const s16 tolerance = rrm51_15SimTestCard() ? kC1ToleranceTestSim : kC1Tolerance;
  if (c1 < tolerance) {
    pp_Cell->flags |= RRM_CELL_C1_BAD;
  } else {
    pp_Cell->flags &= static_cast<u16>(~RRM_CELL_C1_BAD);
  }
}

T_cell_info* rrm81_11FindSuitablecellWithHighestLevel() {
  // The neighbour with the greatest level among the suitable ones (the first on equal levels):
  // GSM 05.08 10.1.3 applies a positive offset under C32_QUAL to that cell alone.
  T_cell_info* best = nullptr;
  const u8 n = NumberOfCells();
  for (u8 i = 0; i < n; ++i) {
    T_cell_info* c = &a_rrm_CellList[i];
    if (c == p_rrm_CampedCellPtr || !rrm81_10IsCellSuitable(c)) continue;
    if (best == nullptr || c->rx_level > best->rx_level) best = c;
  }
  // With no suitable neighbour the first list entry is returned instead of null. The caller only
  // compares the address, so the result must not be taken as proof that the cell is suitable.
  return best != nullptr ? best : &a_rrm_CellList[0];
}

void rrm81_05CalculateC31AndC32(T_cell_info* pp_Cell) {
  const T_cell_info* camped = p_rrm_CampedCellPtr;
  // The camped cell gets no offset and no penalty: its C32 is plain C1, the base that neighbours
  // must beat. Every cell is treated this way while none is camped. C31 example: level 40 with
  // threshold code 12 gives 40 - 24 = 16.
  if (pp_Cell == camped || camped == nullptr) {
    pp_Cell->c31 = pp_Cell->hcs_thr != RRM_HCS_NOT_USED
                       ? static_cast<s8>(pp_Cell->rx_level - 2 * (pp_Cell->hcs_thr & 0x1F))
                       : RRM_C31_NONE;
    pp_Cell->c32 = pp_Cell->c1;
    return;
  }
  const s16 offset = rrm81_17GetGprsReselectOffset(pp_Cell->cell_reselect_offset);
  s16 c32;
  // With C32_QUAL set, a positive offset helps just the strongest suitable neighbour and the
  // others fall back to C1. Negative offsets apply to every neighbour. The search reads the C1
  // flags of the whole list, so all C1 values must be calculated before the first call.
  if (offset > 0 && v_rrm_C32Qual == 1 && pp_Cell != rrm81_11FindSuitablecellWithHighestLevel()) {
    c32 = pp_Cell->c1;
  } else {
    c32 = static_cast<s16>(pp_Cell->c1 + offset);
  }
  s16 c31 = camped->hcs_thr != RRM_HCS_NOT_USED ? static_cast<s16>(pp_Cell->rx_level - 2 * (pp_Cell->hcs_thr & 0x1F))
                                                : static_cast<s16>(RRM_C31_NONE);
  // While the penalty time runs, the temporary offset lowers one criterion: C32 for a neighbour in
  // the camped cell's priority class, C31 for one in another class. Code 3 takes off 30 dB and
  // code 7 rules the cell out. The last camped cell is exempt, so returning to it is not held
  // back.
  if (!IsLastCamped(pp_Cell) && pp_Cell->penalty_time_timer <= 10 * (pp_Cell->penalty_time + 1)) {
    const u8 to = pp_Cell->temporary_offset;
    if (pp_Cell->priority_class == camped->priority_class) {
      c32 = to == kTempOffsetInfinity ? RRM_C32_INFINITY : static_cast<s16>(c32 - 10 * to);
    } else if (c31 != RRM_C31_NONE) {
      c31 = to == kTempOffsetInfinity ? static_cast<s16>(RRM_C31_NONE) : static_cast<s16>(c31 - 10 * to);
      // The floor keeps the result from dropping below the "no C31" value and also within the
      // range of the s8 field it is stored in.
      if (c31 < RRM_C31_NONE) c31 = RRM_C31_NONE;
    }
  }
  pp_Cell->c31 = static_cast<s8>(c31);
  pp_Cell->c32 = c32;
}

// ---- Reselection needed ------------------------------------------------------------------------------
bool rrm81_07CellChangeNeededGprs(u8 vp_TimeReference) {
  rrm60_37SortCellListByC1();
  s16 h = rrm64_05GetIntroducedHysteresis();
  if (a_rrm_CampedSysinfo[RRM_ROW_SI3][0] != 0) {
    // The top three bits of the octet hold the hysteresis in 2 dB steps: 0x65 >> 5 is 3, giving 6
    // dB. If no SI3 is stored, the previous value stays.
    v_rrm_CellReselectHysteresis = static_cast<u8>(2 * (a_rrm_CampedSysinfo[RRM_ROW_SI3][kSi3CellSelAt] >> 5));
  }
  const s16 crh = v_rrm_CellReselectHysteresis;
  const bool inWae = InState({s_rrm_Wae});
  T_cell_info* camped = p_rrm_CampedCellPtr;
  p_rrm_SearchedCellPtr = &a_rrm_CellList[0];
  // Without a camped cell there is nothing to compare against, so a reselection is always
  // requested. The stored SI1 and the received flags are cleared, as on the normal path when a
  // change is needed.
  if (camped == nullptr) {
    rrm_Report(RRM_ERR_GPRS_NO_CAMPED);
    a_rrm_CampedSysinfo[RRM_ROW_SI1][0] = 0;
    v_rrm_ReceivedSysinfoFlags = 0;
    return true;
  }
  const bool limited = v_rrm_CampedStatus == RRM_CAMPED_LIMITED;
  const bool ready = rrm80_01IsGmmState(RRM_GMM_READY);
  const s16 c2s = camped->c1;
  bool needed = false;
  if (rrm60_C1Bad(camped)) {
    needed = true;
    // In s_rrm_Wae the need is still returned, but the stored reason is left alone so that the one
    // already set there is not overwritten.
    if (!inWae) v_rrm_CellReselectReason = RRM_REASON_UNSUITABLE;
  }
  s16 l = 0;
  // Soon after a location area change the fixed 5 dB margin replaces the introduced hysteresis
  // rather than adding to it. In limited service neither happens.
  if (v_rrm_LaChangeCounter != 0 && !limited) {
    l = kLaChangeMargin;
    h = 0;
  }
  const s16 lCount = (v_rrm_LaChangeCounter > 5 && !limited) ? kLaChangeMargin : 0;
  // C2(n) > C2(s) + h + L, and towards another routing area (or in READY) also C2(s) + h + CRH.
  auto better = [&](const T_cell_info& c, s16 vp_L) {
    // Example with C1 of 20 on the camped cell, h = 0 and L = 5: a neighbour in the same routing
    // area needs at least 26. With CRH = 6, one in another area, or any neighbour in READY, needs
    // 27, because both conditions must hold.
    const bool first = c.c1 > c2s + h + vp_L;
    if (!ready && c.ra_colour == camped->ra_colour) return first;
    return first && c.c1 > c2s + h + crh;
  };
  const u8 n = NumberOfCells();
  if (!needed) {
    for (u8 i = 0; i < n; ++i) {
      T_cell_info& c = a_rrm_CellList[i];
      if (&c == camped || !rrm64_04CrNormalPriorityCell(&c) || rrm60_C1Bad(&c)) continue;
      // A neighbour must have been better at three earlier time references, since the counters are
      // updated after this decision. This keeps a short peak in level from causing a reselection.
      if (c.better_c2_counter < kBetterC2Count || !better(c, l)) continue;
      if (limited ? !BsicDecoded(&c) : !rrm60_31SelectedPlmn(c.lai)) continue;
      needed = true;
      if (!inWae) {
        v_rrm_CellReselectReason = RRM_REASON_C2_BETTER;
        c.better_c2_counter = 0;
      }
      break;
    }
  }
  for (u8 i = 0; i < n; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    if (&c == camped) continue;
    if (better(c, lCount)) {
      // Only calls with a time reference count up, and the count stops at 3, but any call that
      // finds the cell no longer better resets it. The counter therefore stands for an unbroken
      // run.
      if (vp_TimeReference == 1 && c.better_c2_counter < kBetterC2Count) ++c.better_c2_counter;
    } else {
      c.better_c2_counter = 0;
    }
  }
  if (needed) {
    a_rrm_CampedSysinfo[RRM_ROW_SI1][0] = 0;
    v_rrm_ReceivedSysinfoFlags = 0;
  }
  return needed;
}

bool rrm81_01CellChangeNeededGprsPbcch() {
  const T_cell_info* camped = p_rrm_CampedCellPtr;
  if (camped == nullptr) return false;
  if (rrm60_C1Bad(camped)) {
    v_rrm_CellReselectReason = RRM_REASON_UNSUITABLE;
    return true;
  }
  // Each configured hysteresis is doubled to dB and used only if it exceeds the introduced one, so
  // the larger wins and they never add up.
  const s16 h = rrm64_05GetIntroducedHysteresis();
  const s16 gh = static_cast<s16>(2 * v_rrm_GprsCellReselectHysteresis) > h
                     ? static_cast<s16>(2 * v_rrm_GprsCellReselectHysteresis)
                     : h;
  const s16 rh = static_cast<s16>(2 * v_rrm_RaReselHysteresis) > h ? static_cast<s16>(2 * v_rrm_RaReselHysteresis) : h;
  const s16 l = v_rrm_LaChangeCounter != 0 ? kLaChangeMargin : 0;
  const bool ready = rrm80_01IsGmmState(RRM_GMM_READY);
  const u8 n = NumberOfCells();
  auto c32Better = [&](const T_cell_info& c) {
    s16 margin;
    // In the same routing area the GPRS hysteresis matters only in READY; a change of routing area
    // takes its own hysteresis in any state. With gh = 6 and l = 5 a neighbour in READY needs a
    // C32 at least 12 above the camped cell.
    if (c.same_ra_as_serving_cell) {
      margin = static_cast<s16>(l + (ready ? gh : h));
    } else {
      margin = static_cast<s16>(rh + l);
    }
    return c.c32 > camped->c32 + margin && rrm80_14BsicAllowed(&c);
  };
  // Hierarchical rules apply as soon as one suitable neighbour passes the C31 threshold. If the
  // camped cell's own C31 is negative, that alone is enough. Otherwise a higher priority class
  // wins without a C32 comparison, and an equal class must win on C32. With no such neighbour, C32
  // decides over all suitable cells.
  bool c31Cell = false;
  for (u8 i = 0; i < n && !c31Cell; ++i) {
    const T_cell_info& c = a_rrm_CellList[i];
    c31Cell = &c != camped && rrm81_10IsCellSuitable(&c) && rrm80_14BsicAllowed(&c) && rrm80_22IsC31Greaterthan0(c.c31);
  }
  bool needed = false;
  if (c31Cell && camped->c31 < 0) {
    needed = true;
  } else if (c31Cell) {
    for (u8 i = 0; i < n && !needed; ++i) {
      const T_cell_info& c = a_rrm_CellList[i];
      if (&c == camped || !rrm80_22IsC31Greaterthan0(c.c31)) continue;
      if (c.priority_class > camped->priority_class) {
        needed = rrm81_10IsCellSuitable(&c) && rrm80_14BsicAllowed(&c);
      } else if (c.priority_class == camped->priority_class && rrm81_10IsCellSuitable(&c)) {
        needed = c32Better(c);
      }
    }
  } else {
    for (u8 i = 0; i < n && !needed; ++i) {
      const T_cell_info& c = a_rrm_CellList[i];
      if (&c != camped && rrm81_10IsCellSuitable(&c)) needed = c32Better(c);
    }
  }
  if (needed) v_rrm_CellReselectReason = RRM_REASON_GPRS_BETTER;
  return needed;
}

// ---- Ranking -----------------------------------------------------------------------------------------
void rrm81_12SortByC32(u8 vp_First, u8 vp_Last) {
  SelectionSort(vp_First, vp_Last, [](const T_cell_info& c) { return static_cast<s32>(c.c32); });
}

void rrm81_09SortCellListByPriorityClassC32andC31BetterThan0() {
  const Cursors saved = Save();
  const u8 n = NumberOfCells();
  // Sorting by C31 first gathers the cells with C31 of 0 or more at the front, so one index can
  // separate the two groups.
  SelectionSort(0, n, [](const T_cell_info& c) { return static_cast<s32>(c.c31); });
  u8 k = 0;
  bool any = false;
  for (u8 i = 0; i < n; ++i) {
    if (a_rrm_CellList[i].c31 >= 0) {
      k = i;
      any = true;
    }
  }
  if (any) {
    const u8 end = static_cast<u8>(k + 1);
    SelectionSort(0, end, [](const T_cell_info& c) { return static_cast<s32>(c.priority_class); });
    // Each run of equal priority class is sorted by C32 on its own. Classes 2, 2, 1 with C32 5, 9,
    // 20 end as 9, 5, 20: the higher class stays ahead despite its lower C32. Cells with negative
    // C31 follow, ranked by C32 alone.
    for (u8 i = 0; i < end;) {
      u8 j = i;
      while (j < end && a_rrm_CellList[j].priority_class == a_rrm_CellList[i].priority_class) ++j;
      rrm81_12SortByC32(i, j);
      i = j;
    }
    rrm81_12SortByC32(end, n);
  } else {
    rrm81_12SortByC32(0, n);
  }
  rrm51_21RestorePointer(saved.camped, saved.searched, saved.actLev, saved.target);
}

// ---- Measurements in packet idle ---------------------------------------------------------------------
void rrm81_02StoreI51Measure(const u8* pp_Body, u16 vp_Length) {
  // A missing or short body is dropped before anything changes. The copy into a local structure
  // avoids reading fields through a byte pointer that may not be aligned.
  if (pp_Body == nullptr || vp_Length < sizeof(t_l1a_Ph_PackMeasInd)) return;
  t_l1a_Ph_PackMeasInd ind;
  std::memcpy(&ind, pp_Body, sizeof ind);
  T_cell_info* camped = p_rrm_CampedCellPtr;
  const u8 status = v_rrm_CampedStatus;
  const bool riseAveraged = camped != nullptr && camped->c1 >= 5 && status != RRM_CAMPED_LIMITED;
  if (camped != nullptr && ind.Serving.RxLev != 255) {
    camped->rx_level = AveragedLevel(camped->rx_level, static_cast<u8>(ind.Serving.RxLev & 0x3F), riseAveraged);
  }
  // The reported count is limited to L1_BA_MAX so that a larger one cannot drive the loop past the
  // expected measurements.
  const u8 nb = ind.NbMeas <= L1_BA_MAX ? ind.NbMeas : static_cast<u8>(L1_BA_MAX);
  const bool neighbourRise = camped != nullptr && camped->c1 >= 5;
  for (u8 i = 0; i < nb; ++i) {
    // 255 means no measurement. It has to be tested before the mask, because 255 & 0x3F would
    // otherwise read as 63, the strongest level.
    if (ind.Meas[i].RxLev == 255) continue;
    T_cell_info* c = rrm60_FindCell(ind.Meas[i].Arfcn);
    if (c == nullptr || c == camped) continue;
    c->rx_level = AveragedLevel(c->rx_level, static_cast<u8>(ind.Meas[i].RxLev & 0x3F), neighbourRise);
    const u8 kind = rrm60_CellState(c);
    const bool marked = (status == RRM_CAMPED_PACKET_52 && kind != RRM_CS_NEAR_PTR) ||
                        (status == RRM_CAMPED_PACKET_51 && kind != RRM_CS_NEAR);
    if (marked) {
      // The candidate mark needs a level at least 4 above the value in the low six bits of
      // sync_errs: with 20 stored there, 24 sets the mark and 23 clears it.
      if (c->rx_level >= (c->sync_errs & 0x3F) + 4) {
        c->flags |= RRM_CELL_FAR_CANDIDATE;
      } else {
        c->flags &= static_cast<u16>(~RRM_CELL_FAR_CANDIDATE);
      }
    }
  }
  const u8 n = NumberOfCells();
  // The timers advance only on indications carrying the time reference, two seconds each time.
  // Other indications update levels and criteria without ageing anything.
  if (ind.TimeReference == 1) {
    v_rrm_LaChangeCounter = DownBy2(v_rrm_LaChangeCounter);
    for (u8 i = 0; i < n; ++i) {
      T_cell_info& c = a_rrm_CellList[i];
      if (c.timer_counters != 0) {
        c.timer_counters = DownBy2(c.timer_counters);
        if (c.timer_counters == 0 && rrm60_DelayLevel(&c) >= 5) rrm60_SetDelayLevel(&c, 2);
      }
      const u8 kind = rrm60_CellState(&c);
      const u16 limit = static_cast<u16>((kind == RRM_CS_NEAR ? 20 : 10) * (c.penalty_time + 1));
      // The timer counts up and stops just past its limit. With penalty_time 0 and a limit of 10
      // it ends at 12, which rrm81_05CalculateC31AndC32 sees as expired, and it cannot wrap back
      // into the penalty period.
      if (c.penalty_time_timer <= limit) c.penalty_time_timer = static_cast<u16>(c.penalty_time_timer + 2);
      c.t_resel = DownBy2(c.t_resel);
      if (kind == RRM_CS_FAR) c.pcco_valid_timer = DownBy2(c.pcco_valid_timer);
    }
  }
  for (u8 i = 0; i < n; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    if (status == RRM_CAMPED_PACKET_51) {
      if (!rr62_05NoPlmnDecoded(c.lai)) rrm58_07CalculateC1(&c);
    } else if (status == RRM_CAMPED_PACKET_52) {
      rrm81_04CalculateC1Only(&c);
    }
  }
  if (status == RRM_CAMPED_PACKET_52) {
    // C32_QUAL compares against the strongest suitable cell once every C1 is known.
    for (u8 i = 0; i < n; ++i) rrm81_05CalculateC31AndC32(&a_rrm_CellList[i]);
  }
}

// ---- The next candidate ------------------------------------------------------------------------------
bool rrm81_15ReselectCellLeftGprs() {
  const u8 reason = v_rrm_CellReselectReason;
  const bool campAllowRunning = rrm51_11TimerRunning(T_RRM_CR_CAMP_ALLOW);
  T_cell_info* chosen = nullptr;
  if (reason == RRM_REASON_LAST_CAMPED_FIRST) {
    T_cell_info* last = rrm60_FindCell(v_rrm_LastCampedArfcn);
    // The last camped cell is taken straight away only if it is untried, strong enough and not
    // delayed. Otherwise the search covers the whole list by level.
    if (last != nullptr && !Tried(last) && last->rx_level >= kMinLevel && !rrm60_Delayed(last)) {
      chosen = last;
    } else {
      // The mark has to be set before the sort, because the sort may move the record and this
      // pointer would then refer to another cell.
      if (last != nullptr) MarkTried(last);
      rrm60_38SortCellListByLevel();
      const u8 n = NumberOfCells();
      for (u8 pass = 0; pass < 4 && chosen == nullptr; ++pass) {
        for (u8 i = 0; i < n && chosen == nullptr; ++i) {
          T_cell_info& c = a_rrm_CellList[i];
          if (Tried(&c) || c.rx_level < kMinLevel) continue;
          if (rrm60_Delayed(&c)) {
            MarkTried(&c);
            continue;
          }
          const bool bsicOk = (pass % 2 == 0) ? rrm80_14BsicAllowed(&c) : !BsicDecoded(&c);
          if (bsicOk && (pass >= 2 || c.t_resel != 0)) chosen = &c;
        }
      }
    }
  } else if (reason == RRM_REASON_ACCESS_FAILED) {
    rrm60_38SortCellListByLevel();
    const u8 n = NumberOfCells() < 6 ? NumberOfCells() : 6;
    for (u8 i = 0; i < n && chosen == nullptr; ++i) {
      T_cell_info& c = a_rrm_CellList[i];
      if (Tried(&c)) continue;
      if (rrm60_Delayed(&c) || c.t_resel != 0) {
        MarkTried(&c);
        continue;
      }
      if (rrm80_14BsicAllowed(&c) && c.rx_level >= kMinLevel) chosen = &c;
    }
    // The second round ignores the tried mark and t_resel, so cells passed over above get another
    // chance. The last camped cell is left out here, since access there may be what failed.
    for (u8 i = 0; i < n && chosen == nullptr; ++i) {
      T_cell_info& c = a_rrm_CellList[i];
      if (rrm60_Delayed(&c)) {
        MarkTried(&c);
        continue;
      }
      if (rrm80_14BsicAllowed(&c) && c.rx_level >= kMinLevel && !IsLastCamped(&c)) chosen = &c;
    }
    if (chosen == nullptr) return false;
  } else {
    rrm81_09SortCellListByPriorityClassC32andC31BetterThan0();
    const u8 n = NumberOfCells();
    const u8 first = n < kFirstCells ? n : kFirstCells;
    auto base = [](const T_cell_info& c) {
      return !Tried(&c) && !rrm60_C1Bad(&c) && rrm80_12IsNormalNonBarredCellGprsPbcch(&c) && c.GprsReselParamRecvFlag;
    };
    for (u8 pass = 1; pass <= 4 && chosen == nullptr; ++pass) {
      // Passes 1 and 3 look at the eight best-ranked cells with an allowed BSIC, and pass 3 drops
      // the t_resel condition. Pass 2 takes cells whose BSIC is still undecoded, and pass 4
      // accepts any undelayed cell that meets the base conditions. Earlier passes win even over a
      // better rank in a later one.
      const u8 limit = (pass == 1 || pass == 3) ? first : n;
      for (u8 i = 0; i < limit && chosen == nullptr; ++i) {
        T_cell_info& c = a_rrm_CellList[i];
        if (!base(c)) continue;
        const bool last = IsLastCamped(&c);
        switch (pass) {
          case 1:
          case 3:
            if (!rrm80_14BsicAllowed(&c) || (pass == 1 && c.t_resel != 0)) continue;
            if (last && (rrm60_Delayed(&c) || campAllowRunning)) continue;
            break;
          case 2:
            if (rrm60_Delayed(&c) || BsicDecoded(&c) || c.t_resel != 0 || (last && campAllowRunning)) continue;
            break;
          default:
            if (rrm60_Delayed(&c)) continue;
            break;
        }
        chosen = &c;
        if ((pass == 1 || pass == 3) && chosen != p_rrm_CampedCellPtr) {
          // When the candidate's BCCH can be read from packet idle or transfer, the cell states
          // stay as they are, because the handset remains on the old cell for now.
          // rr81_18HandleEXIT_CAMPED_CELL_TIMER_EXPIRY makes the switch later.
          const bool readFirst =
              !chosen->PbcchPresentFlag && (reason == RRM_REASON_C2_BETTER || reason == RRM_REASON_GPRS_BETTER) &&
              (InState({s_rrm_I51, s_rrm_I52, s_rrm_Ptr}) ||
               (InState({s_rrm_Gap}) &&
                (v_rrm_CampedStatus == RRM_CAMPED_PACKET_51 || v_rrm_CampedStatus == RRM_CAMPED_PACKET_52)));
          if (!readFirst) {
            if (p_rrm_CampedCellPtr != nullptr) rrm60_SetCellState(p_rrm_CampedCellPtr, RRM_CS_NEAR);
            rrm60_SetCellState(chosen, RRM_CS_SERVING);
          }
        }
      }
    }
  }
  if (chosen == nullptr) return false;
  // The mark makes successive calls walk through the list: a cell handed out once is skipped by
  // the tests on it, until the marks are cleared elsewhere.
  MarkTried(chosen);
  p_rrm_SearchedCellPtr = chosen;
  return true;
}

// ---- Parameters for the 51-multiframe idle mode ------------------------------------------------------
void rrm80_23ConvertReselParamfromI52toI51() {
  if (v_rrm_CampedStatus != RRM_CAMPED_PACKET_52) return;
  // Neighbour parameters received in a packet cell change order or packet measurement order are
  // kept. Without them the PBCCH data and network BSIC are reset below, except on the old cell.
  const bool orderParams = v_rrm_PccoRecd == 1 || v_rrm_GprsParamRecdInPmo == 1;
  const u8 n = NumberOfCells();
  for (u8 i = 0; i < n; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    if (&c == p_rrm_CampedCellPtr) continue;
    const bool received = c.GprsReselParamRecvFlag != 0;
    c.cell_bar_qualify = 0;
    c.cell_reselect_offset = 0;
    if (received && (c.cell_bar_access_2 || c.exc_acc)) {
      c.flags |= RRM_CELL_BARRED;
    } else {
      c.flags &= static_cast<u16>(~RRM_CELL_BARRED);
    }
    // GPRS_PENALTY_TIME counts (n + 1) x 10 s, PENALTY_TIME (n + 1) x 20 s.
    c.penalty_time = (received && c.penalty_time >= 2) ? static_cast<u8>((c.penalty_time - 1) / 2) : 0;
    c.Si3GprsIndicatorFlag = c.Si4GprsIndicatorFlag = c.Si7GprsIndicatorFlag = c.Si8GprsIndicatorFlag = 0;
    c.Si13PositionKnownFlag = 0;
    if (c.bcch_arfcn != v_rrm_OldCellArfcn && !orderParams) {
      c.PbcchPresentFlag = 0;
      c.pbcch_location = 255;
      c.psi1_repeat_period = 255;
      c.bsic_recieved_from_nw = 255;
    }
  }
}

// ---- Acting on the candidate ---------------------------------------------------------------------
namespace {

bool Synchronised(const T_cell_info* pp_Cell) { return rrm60_BsicState(pp_Cell) == RRM_BSIC_SYNC; }

// A reselection by the criteria from packet idle (or transfer): the candidate's BCCH may be read
// while the handset stays where it is.
bool NormalIdleReselection(t_RtkState vp_Ref, bool vp_ChoosingAction) {
  const u8 r = v_rrm_CellReselectReason;
  // Reason 13 counts only when an action is being chosen and ImmRel is 0. The later checks pass
  // false, so for that reason the special handling of a return to the last camped cell does not
  // apply.
  const bool reason = r == RRM_REASON_C2_BETTER || r == RRM_REASON_GPRS_BETTER ||
                      (vp_ChoosingAction && r == 13 && s_rrm_PackCellChOrder.ImmRel == 0);
  const bool state = vp_Ref == s_rrm_I51 || vp_Ref == s_rrm_I52 || vp_Ref == s_rrm_Ptr ||
                     (vp_Ref == s_rrm_Gap &&
                      (v_rrm_CampedStatus == RRM_CAMPED_PACKET_51 || v_rrm_CampedStatus == RRM_CAMPED_PACKET_52));
  return reason && state;
}

void StopExitCampedCell() {
  if (rrm51_11TimerRunning(T_RRM_EXIT_CAMPED_CELL)) rrm51_10StopTimer(T_RRM_EXIT_CAMPED_CELL);
}

bool GprsCell(const T_cell_info* pp_Cell) { return rrm80_05GprsSupportedIncell(pp_Cell) && v_rrm_MsMode != 1; }

}  // namespace

void rrm81_26SendReadNearBcchReq() {
  const T_cell_info* c = p_rrm_SearchedCellPtr;
  if (c == nullptr) return;
  u16 si = RRM_SI_SI1 | RRM_SI_SI2 | RRM_SI_SI3 | RRM_SI_SI4;
  if (rrm80_05GprsSupportedIncell(c) && rrm80_03Psi13LocationKnown(c)) {
    // The SI13 request follows the position announced by the cell, extended or normal BCCH. The
    // extended case is also recorded in v_rrm_NearCellSI13e.
    if (c->si13_location) {
      si = static_cast<u16>(si | RRM_SI_SI13_EXT);
      v_rrm_NearCellSI13e = 1;
    } else {
      si = static_cast<u16>(si | RRM_SI_SI13_NORM);
    }
  }
  if (rrm60_53IsSysInfoBisSupported()) si = static_cast<u16>(si | RRM_SI_SI2BIS);
  if (rrm60_54IsSysInfoTerSupported()) si = static_cast<u16>(si | RRM_SI_SI2TER);
  // The target is fixed here because p_rrm_SearchedCellPtr may move on while the BCCH is being
  // read. The expiry handler prefers this pointer when it makes the switch.
  p_rrm_TargetCellPtr = p_rrm_SearchedCellPtr;
  rrm71_07CrePackReadNearBcchReq(si);
}

void rr81_16StartAbnormalReselection() {
  v_rrm_CellChAfterMacAbort = 0;
  rrm51_09StartTimer(T_RRM_ABNORMAL_RESEL);
}

t_RtkState rrm81_24SelectCellAndStartSiOrPsiAcq() {
  const t_RtkState active = rr_ActiveState();
  t_RtkState ref = active;
  // After a MAC abort the active state no longer tells where the reselection began. The idle state
  // is rebuilt from the reselection type and used for the decisions below.
  if (v_rrm_CellChAfterMacAbort == 2) ref = v_rrm_ReselectionType == 3 ? s_rrm_I52 : s_rrm_I51;
  if (s_rrm_Flags.decode_full_bcch) rrm51_10StopTimer(T_RRM_DECODE_FULL_BCCH);
  const bool inPtr = ref == s_rrm_Ptr;
  u8 action = 0;
  T_cell_info* cand = nullptr;
  // With no candidate left, packet transfer first has to be aborted (action 6), while other states
  // go on to further carriers or a new selection (action 7). The target is cleared so that no old
  // one survives the abort.
  if (!rrm58_29ReselectCellLeft()) {
    if (inPtr) {
      p_rrm_TargetCellPtr = nullptr;
      action = 6;
    } else {
      action = 7;
    }
  } else {
    cand = p_rrm_SearchedCellPtr;
    const bool toOther = cand->bcch_arfcn != v_rrm_LastCampedArfcn;
    const bool normal = NormalIdleReselection(ref, true);
    // An unsynchronised candidate is settled before its GPRS data is looked at, because its BSIC
    // and system information cannot be relied on yet. It leads to synchronisation, or to a MAC
    // abort first when in packet transfer.
    if (!Synchronised(cand)) {
      rr02_11RejectPlmnSearch(0);
      action = inPtr ? 6 : 4;
    } else if (GprsCell(cand)) {
      // The order of these tests matters. A known PBCCH goes first, then reading the BCCH while
      // staying camped, then the MAC abort in transfer. Only after those does a known SI13
      // position choose between packet idle and ordinary idle.
      if (cand->PbcchPresentFlag && cand->pbcch_location != 255) {
        action = inPtr ? 6 : 3;
      } else if (normal && toOther) {
        action = 5;
      } else if (inPtr) {
        action = 6;
      } else if (rrm80_03Psi13LocationKnown(cand) && v_rrm_CampedStatus != RRM_CAMPED_LIMITED) {
        action = 2;
        rrm40_25SetAcqFlag(0);
      } else {
        action = 1;
      }
    } else {
      action = (normal && toOther) ? 5 : (inPtr ? 6 : 1);
    }
  }
  if (rrm51_11TimerRunning(T_RRM_CELL_RES)) {
    v_rrm_CellChAfterMacAbort = 0;
  } else {
    rr09_06StartReSelection();
  }
  // The search may end on the cell the handset is still camped on. Then there is nothing to move
  // to: the actions that test this stop the reselection and return no new state.
  const bool normalBack =
      NormalIdleReselection(ref, false) && cand != nullptr && cand->bcch_arfcn == v_rrm_LastCampedArfcn;
  switch (action) {
    case 1:
      if (v_rrm_CampedStatus == RRM_CAMPED_PACKET_51 || v_rrm_CampedStatus == RRM_CAMPED_PACKET_52) {
        v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
      }
      rrm52_11CreIdleReq(2);
      rrm80_20NMOChangeIndNeeded(3);
      lint02_04SetLastServingCell(RRM_NO_ARFCN);
      return s_rrm_Cch;
    case 2:
      if (normalBack) {
        if (rrm51_11TimerRunning(T_RRM_EXIT_CAMPED_CELL)) rrm71_02CrePackIdle51Req(1);
        rrm81_19StopCellReselection();
        return nullptr;
      }
      StopExitCampedCell();
      rrm71_02CrePackIdle51Req(3);
      rrm80_20NMOChangeIndNeeded(2);
      lint02_04SetLastServingCell(RRM_NO_ARFCN);
      return s_rrm_Cch;
    case 3:
      v_rrm_Tsc = p_rrm_CampedCellPtr != nullptr ? static_cast<u8>(p_rrm_CampedCellPtr->bsic & 0x07) : 0;
      v_rrm_ArfcnFlag = 0;
      if (normalBack) {
        if (rrm51_11TimerRunning(T_RRM_EXIT_CAMPED_CELL)) rrm71_03CrePackIdle52Req(2, 1);
        rrm81_19StopCellReselection();
        return nullptr;
      }
      StopExitCampedCell();
      rrm71_03CrePackIdle52Req(3, 1);
      rrm80_20NMOChangeIndNeeded(2);
      return s_rrm_Psa;
    case 4:
      if (NormalIdleReselection(ref, false)) StopExitCampedCell();
      rrm52_13CreIsBcchReq(6);
      rrm80_20NMOChangeIndNeeded(3);
      lint02_04SetLastServingCell(RRM_NO_ARFCN);
      return s_rrm_Cch;
    case 5:
      // In packet transfer the read request is held back until layer 1 has entered that mode. The
      // exit timer is started either way, so the wait on the old cell has an end.
      if (!inPtr || v_rrm_L1aNotYetInPtr == 0) rrm81_26SendReadNearBcchReq();
      if (!rrm51_11TimerRunning(T_RRM_EXIT_CAMPED_CELL)) rrm51_09StartTimer(T_RRM_EXIT_CAMPED_CELL);
      return nullptr;
    case 6:
      if (normalBack) {
        rrm81_19StopCellReselection();
        return nullptr;
      }
      StopExitCampedCell();
      // A cell cannot be left in the middle of a packet transfer, so only the abort is requested
      // here and no new state is returned.
      rrm70_05CreAbortMacProcedureReq(3);
      return nullptr;
    case 7:
      // Further carriers are tried before giving up on reselection. Only when none is left to read
      // does cell selection start from the beginning.
      if (!rr04_ReadNextUnsearchedCarrier()) return rrm41_06StartSelection();
      if (rrm51_11TimerRunning(T_RRM_POWER_REQ)) rrm51_10StopTimer(T_RRM_POWER_REQ);
      rrm81_19StopCellReselection();
      rrm80_20NMOChangeIndNeeded(3);
      lint02_04SetLastServingCell(RRM_NO_ARFCN);
      return s_rrm_Sel;
    default:
      rrm_Report(RRM_ERR_RESEL_ACTION + action);
      return nullptr;
  }
}

t_RtkState rr81_18HandleEXIT_CAMPED_CELL_TIMER_EXPIRY() {
  v_rrm_ExitCampedCellTimerRunning = 0;
  // If no target was recorded by a BCCH read, the current search candidate is used. With neither,
  // nothing changes and the handset keeps its camped cell.
  T_cell_info* target = p_rrm_TargetCellPtr != nullptr ? p_rrm_TargetCellPtr : p_rrm_SearchedCellPtr;
  if (target == nullptr) return nullptr;
  p_rrm_SearchedCellPtr = target;
  T_cell_info* camped = p_rrm_CampedCellPtr;
  if (target != camped) {
    if (camped != nullptr) rrm60_SetCellState(camped, RRM_CS_NEAR);
    rrm60_SetCellState(target, RRM_CS_SERVING);
    // These values belong to the old cell and are set to 255, unknown, until the new cell's
    // broadcast is read. This has to come before rrm80_20NMOChangeIndNeeded below, which compares
    // and saves the mode it finds here.
    v_rrm_Rac = v_rrm_NMO = v_rrm_SpgcCcchSup = 255;
    if (rr_ActiveState() == s_rrm_Wae && rrm51_11TimerRunning(T3142)) rrm51_10StopTimer(T3142);
  }
  p_rrm_CampedCellPtr = target;
  // What was already read on the target becomes the camped cell's system information.
  if (v_rrm_TargetSysinfoFlags != 0) rrm57_48UpdateCampedSysinfo();
  if (GprsCell(target)) {
    // The target's own BSIC supplies the training sequence code for the PBCCH. Without a PBCCH, a
    // known SI13 position still allows packet idle; otherwise the handset goes to ordinary idle
    // and reads the BCCH first.
    if (target->PbcchPresentFlag && target->pbcch_location != 255) {
      v_rrm_Tsc = static_cast<u8>(target->bsic & 0x07);
      v_rrm_ArfcnFlag = 0;
      rrm71_03CrePackIdle52Req(3, 0);
      rrm80_20NMOChangeIndNeeded(2);
      return s_rrm_Psa;
    }
    if (rrm80_03Psi13LocationKnown(target)) {
      rrm71_02CrePackIdle51Req(3);
      rrm80_20NMOChangeIndNeeded(2);
    } else {
      rrm52_11CreIdleReq(2);
      rrm80_20NMOChangeIndNeeded(3);
    }
  } else {
    rrm52_11CreIdleReq(2);
    rrm80_20NMOChangeIndNeeded(3);
  }
  lint02_04SetLastServingCell(RRM_NO_ARFCN);
  return s_rrm_Cch;
}
