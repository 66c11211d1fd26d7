// Measurement contexts: the near and far cells layer 1 watches. Every change of a cell's context
// goes through the cell operations below, each adding one entry to the request being built, and
// the request reaches layer 1 as one PH_MULTI_CTX_REQ when the event is handled: deletions
// first, then near cells made far, then near cells strongest first, then new far cells.
#include <cstddef>
#include <cstring>

#include "l23rrm.h"
#include "rrm.h"
#include "rtkconf.h"
#include "tra.h"
#include "rrm63ctx.h"
#include "rrm40nbr.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"

#include "rrml1.h"
#include "rtkgener.h"

// Limit on near cells of the current PLMN. Starting a PLMN search lowers it by the number of
// search cells; stopping the search or building the context afresh restores it.
u8 v_rrm_MaxNearCellsCurrentPlmn = RRM_CTX_NEAR_MAX;
// Counts the request entries that made a cell near from the far set or from no context; changes
// between idle and packet near cells are not counted.
u16 v_rrm_ftm_NearCtxCounter = 0;

namespace {

// The bases ending in 00 get a mode, type, status or event added. A full category sets the low
// octet to 0xFF, so a full near category reports 0x0C3F22FF.
constexpr u32 kErrSetFlag = 0x0C3F2100, kErrNear = 0x0C3F2200, kErrFar = 0x0C3F2300, kErrPlmnToFar = 0x0C3F2315,
              kErrDelete = 0x0C3F2400, kErrMode = 0x0C3F3B00, kErrNotListed = 0x0C3F4400, kErrBadNear = 0x0C3F0700,
              kErrBadNearMissing = 0x0C3F0701;
constexpr u8 kNearRoom = 7;       // camped, new and near cells together
constexpr u8 kMinLevel = 2;       // below it a cell is too weak to synchronise
constexpr u8 kSwapMarginDb = 6;   // idle and packet modes: a far cell this much stronger replaces a near one
constexpr u8 kStrongerTwice = 2;  // dedicated mode: measurements in which the far cell was stronger
constexpr u16 kDelayedFrom = 5;   // a delay counter of 5 s or more delays the cell
constexpr u8 kBlockedDelayLevel = 5;
constexpr u8 kPccoValidSeconds = 10;
constexpr u8 kEmiTrueNear = 2;          // near cells that count in limited service
constexpr s16 kEmiBetterDb = 5;         // C2 margin over the weakest counted near cell
constexpr u8 kEmiFreedDelayLevel = 2;   // delay level of a cell freed in limited service
constexpr u8 kOtherPlmnDelayLevel = 4;  // a cell of another PLMN, delayed 1200 s

// Six bits, 0 to 63. The two upper bits of rx_level are kept apart and must survive an update of
// the level.
u8 Level(const T_cell_info& c) { return static_cast<u8>(c.rx_level & 0x3F); }
// sync_errs holds two values: the reference level in the six low bits and the measurement counter
// in the two high bits. 0x9E is counter 2 with reference level 30.
u8 RefLevel(const T_cell_info& c) { return static_cast<u8>(c.sync_errs & 0x3F); }
void SetRefLevel(T_cell_info& c, u8 vp_Ref) { c.sync_errs = static_cast<u8>((c.sync_errs & 0xC0) | (vp_Ref & 0x3F)); }
u8 MeasCounter(const T_cell_info& c) { return static_cast<u8>(c.sync_errs >> 6); }
// Saturates at 3; a plain increment would wrap the two-bit field to 0 and start the count again.
void SetMeasCounter(T_cell_info& c, u8 vp_N) {
  c.sync_errs = static_cast<u8>((c.sync_errs & 0x3F) | ((vp_N > 3 ? 3 : vp_N) << 6));
}
// The delay level sits in the three high bits above the five-bit transmit power: 0xA5 is delay
// level 5 with power 5. Writing the octet directly would lose one of the two.
u8 DelayLevel(const T_cell_info& c) { return static_cast<u8>(c.ms_txpwr_max_cch >> 5); }
void SetDelayLevel(T_cell_info& c, u8 vp_Level) {
  c.ms_txpwr_max_cch = static_cast<u8>((c.ms_txpwr_max_cch & 0x1F) | ((vp_Level & 7u) << 5));
}
bool Delayed(const T_cell_info& c) { return c.timer_counters >= kDelayedFrom; }
constexpr u16 kC1Bad = 0x0008;
// Stands in for the C1 of a missing synchronised near cell; it is low enough that the margin test
// in rrm63_60ResetDelaysOnBestNonCtxCells then asks for no more than a C1 above -95.
constexpr s16 kC1Unknown = -100;

// The listed records (up to the end marker).
T_cell_info* Begin() { return a_rrm_CellList; }
// Computed again at each call, so loops that test against End() follow records added or removed in
// their body.
T_cell_info* End() { return a_rrm_CellList + rrm63_44GetCellListSize(); }

// Returns nullptr for RRM_NO_ARFCN too, since the end marker is outside the range. Callers can
// thus pass the result of IndicationArfcn without a check.
T_cell_info* Listed(u16 vp_Arfcn) {
  for (T_cell_info* c = Begin(); c != End(); ++c) {
    if (c->bcch_arfcn == vp_Arfcn) return c;
  }
  return nullptr;
}

// Band group of a carrier: the two 900 bands count as one.
u8 BandGroup(u16 vp_Arfcn) {
  const u8 b = rrm64_06ArfcnInWhichBand(vp_Arfcn);
  return b == 1 ? 2 : b;
}
// Mode 0 accepts cells outside the serving band group, mode 1 those inside it, mode 2 both.
// Without a camped cell there is no band to compare with and the cell is accepted in any mode.
bool InBandMode(const T_cell_info& c, u8 vp_BandMode) {
  if (vp_BandMode == 2 || p_rrm_CampedCellPtr == nullptr) return true;
  const bool same = BandGroup(c.bcch_arfcn) == BandGroup(p_rrm_CampedCellPtr->bcch_arfcn);
  return vp_BandMode == 1 ? same : !same;
}

// A far cell that may become near: level 2 or more, and a far candidate or free of delays.
bool EligibleFar(const T_cell_info& c) {
  if (Level(c) < kMinLevel) return false;
  // The candidate flag overrides the delays but not the minimum level tested before it.
  if (c.flags & RRM_FLAG_FAR_CANDIDATE) return true;
  // Camped normally, a counter of 4 s still passes; in the packet states the counter must have
  // reached 0. Both also refuse the blocking delay level, which the remaining states do not look
  // at.
  switch (v_rrm_CampedStatus) {
    case RRM_CAMPED_NORMAL:
      return c.timer_counters < kDelayedFrom && DelayLevel(c) != kBlockedDelayLevel;
    case RRM_CAMPED_PACKET_51:
    case RRM_CAMPED_PACKET_52:
      return c.timer_counters == 0 && DelayLevel(c) != kBlockedDelayLevel;
    default:
      return c.timer_counters < kDelayedFrom;
  }
}

// MULTIBAND_REPORTING that applies to the near cells: a multiband handset camped on a cell whose
// SI2ter or SI5ter gave it (0: none).
u8 MultibandReporting() {
  if (!(v_rrm_ConfigFreqBand & 0x01) || p_rrm_CampedCellPtr == nullptr) return 0;
  return rrm57_MultibandReporting();
}

// Ceil(level / 2) added to the reference level, modulo 64.
void RaiseRefLevel(T_cell_info& c) { SetRefLevel(c, static_cast<u8>((RefLevel(c) + (Level(c) + 1) / 2) % 64)); }

// The purpose passed to rrm63_34CreateNearCell: 2 makes packet near cells, 1 the ordinary ones.
u8 NearPurpose() { return v_rrm_CampedStatus == RRM_CAMPED_PACKET_52 ? 2 : 1; }

// In packet transfer a neighbour is measured as a packet near cell when the network gave its
// GPRS reselection parameters, or when the network decides the reselections (NC2).
bool PacketNearAllowed(const T_cell_info& c) { return c.GprsReselParamRecvFlag || rrm80_11IsNetworkCtrlOrder(RRM_NC2); }

// A near cell leaves the near set: far with defaults, BSIC state 2, its reference level raised
// (or 2 for a cell that became too weak).
void DemoteNear(t_rrm_Context* pp_Ctx, T_cell_info* pp_Cell) {
  const bool weak = Level(*pp_Cell) < kMinLevel;
  rrm63_35CreateFarCell(pp_Ctx, pp_Cell, 1);
  // Needed although the far defaults may already set this state: they leave a failed
  // synchronisation as it is, and here it must become dropped too.
  rrm_SetBsicState(pp_Cell, RRM_BSIC_DROPPED);
  if (weak) {
    SetRefLevel(*pp_Cell, kMinLevel);
  } else {
    // Level 21 with reference level 20 gives 20 + 11 = 31.
    RaiseRefLevel(*pp_Cell);
  }
}

// Size of the request so far. A swap adds two entries, so callers test for room for both before
// they start one.
u8 Entries(const t_rrm_Context* pp_Ctx) {
  return static_cast<u8>(pp_Ctx->NearCellCount + pp_Ctx->FarCellCount + pp_Ctx->DeleteCellCount);
}

// One entry into a category of the request; a full category drops it (reported).
bool Add(CtxInfo_t* pp_List, u8* pp_Count, u8 vp_Capacity, u16 vp_Arfcn, u8 vp_Param, u32 vp_Err) {
  // The create and remove operations call this before they touch the cell's state. When the entry
  // is refused, the state therefore stays as layer 1 knows it.
  if (*pp_Count >= vp_Capacity) {
    rrm_Report(vp_Err | 0xFF);
    return false;
  }
  pp_List[*pp_Count].Arfcn = vp_Arfcn;
  pp_List[(*pp_Count)++].CtxParam = vp_Param;
  return true;
}

}  // namespace

// Bits 5 to 7 of flags hold the state; the other bits are independent flags that rrm_SetCellState
// preserves.
u8 rrm_CellState(const T_cell_info* pp_Cell) { return static_cast<u8>((pp_Cell->flags >> 5) & 7); }
void rrm_SetCellState(T_cell_info* pp_Cell, u8 vp_State) {
  pp_Cell->flags = static_cast<u16>((pp_Cell->flags & ~0x00E0u) | ((vp_State & 7u) << 5));
}
u8 rrm_BsicState(const T_cell_info* pp_Cell) { return static_cast<u8>(pp_Cell->bsic >> 6); }
// The two high bits hold the synchronisation state and the six low bits the BSIC itself, which is
// kept.
void rrm_SetBsicState(T_cell_info* pp_Cell, u8 vp_State) {
  pp_Cell->bsic = static_cast<u8>((pp_Cell->bsic & 0x3F) | ((vp_State & 3u) << 6));
}

void rrm63_65InitContext(t_rrm_Context* pp_Ctx) { std::memset(pp_Ctx, 0, sizeof *pp_Ctx); }

// The state comes first and the PLMN-search mark second, so a near or far cell that still bears
// the mark counts as near or far. A serving cell without the mark is reported as having no
// context.
u8 rrm63_38GetContextCellType(const T_cell_info* pp_Cell) {
  switch (rrm_CellState(pp_Cell)) {
    case RRM_STATE_NEAR:
      return RRM_CTX_TYPE_NEAR;
    case RRM_STATE_NEAR_PACKET:
      return RRM_CTX_TYPE_NEAR_PACKET;
    case RRM_STATE_FAR:
      return RRM_CTX_TYPE_FAR;
    default:
      return rrm63_41IsPlmnSearchCell(pp_Cell) ? RRM_CTX_TYPE_PLMN : RRM_CTX_TYPE_NONE;
  }
}

bool rrm63_39IsNearCell(const T_cell_info* pp_Cell) {
  const u8 s = rrm_CellState(pp_Cell);
  return s == RRM_STATE_NEAR || s == RRM_STATE_NEAR_PACKET;
}
bool rrm63_40IsFarCell(const T_cell_info* pp_Cell) { return rrm_CellState(pp_Cell) == RRM_STATE_FAR; }
bool rrm63_41IsPlmnSearchCell(const T_cell_info* pp_Cell) {
  return (pp_Cell->rxlev_access_min & RRM_PLMN_SEARCH_CELL) != 0;
}

// Sets the state and, for 1, 2, 4 and 6, also clears the PLMN-search mark through the common exit.
// Flag 3 sets only the mark and leaves the state; 0 and 5 leave the mark as it is.
void rrm63_33SetContextFlag(T_cell_info* pp_Cell, u8 vp_Flag) {
  switch (vp_Flag) {
    case 0:
      rrm_SetCellState(pp_Cell, RRM_STATE_FAR);
      return;
    case 1:
      rrm_SetCellState(pp_Cell, RRM_STATE_NEAR);
      break;
    case 2:
      rrm_SetCellState(pp_Cell, RRM_STATE_NEAR_PACKET);
      break;
    case 3:
      pp_Cell->rxlev_access_min = static_cast<u8>(pp_Cell->rxlev_access_min | RRM_PLMN_SEARCH_CELL);
      return;
    case 4:
    case 6:
      rrm_SetCellState(pp_Cell, RRM_STATE_NONE);
      break;
    case 5:
      rrm_SetCellState(pp_Cell, RRM_STATE_SERVING);
      return;
    default:
      rrm_Report(kErrSetFlag + vp_Flag);
      return;
  }
  pp_Cell->rxlev_access_min = static_cast<u8>(pp_Cell->rxlev_access_min & ~RRM_PLMN_SEARCH_CELL);
}

void rrm60_44SetDefaultNearCellInfo(T_cell_info* pp_Cell) {
  const bool packet = v_rrm_CampedStatus == RRM_CAMPED_PACKET_52;
  // Read before the state is overwritten in the next line.
  const bool was_near = rrm_CellState(pp_Cell) == RRM_STATE_NEAR;
  rrm63_33SetContextFlag(pp_Cell, packet ? 2 : 1);
  // An idle near cell that becomes a packet near cell keeps its synchronisation state; in the
  // other cases synchronisation starts from nothing.
  if (!(packet && was_near)) rrm_SetBsicState(pp_Cell, RRM_BSIC_NEVER_SYNCHRONISED);
  // The reference level is raised to the present level if it was lower, and never lowered here.
  if (RefLevel(*pp_Cell) < Level(*pp_Cell)) SetRefLevel(*pp_Cell, Level(*pp_Cell));
  pp_Cell->flags = static_cast<u16>(pp_Cell->flags & ~RRM_FLAG_FAR_CANDIDATE);
  SetMeasCounter(*pp_Cell, 0);
  pp_Cell->timer_counters = 0;
  pp_Cell->penalty_time_timer = 0;
  pp_Cell->pcco_valid_timer = 0;
}

void rrm60_45SetDefaultFarCellInfo(T_cell_info* pp_Cell) {
  // Tests the old state, so it must run before rrm63_33SetContextFlag makes the cell far.
  if (rrm_CellState(pp_Cell) == RRM_STATE_NEAR && rrm_BsicState(pp_Cell) != RRM_BSIC_SYNC_FAILED) {
    rrm_SetBsicState(pp_Cell, RRM_BSIC_DROPPED);
  }
  pp_Cell->pcco_valid_timer = kPccoValidSeconds;
  SetMeasCounter(*pp_Cell, 0);
  rrm63_33SetContextFlag(pp_Cell, 0);
  pp_Cell->flags = static_cast<u16>(pp_Cell->flags & ~(RRM_CELL_BARRED | RRM_FLAG_FAR_CANDIDATE));
}

// Purpose 1 asks for an ordinary near cell, 2 for a packet near cell, 3 for a PLMN-search cell.
// The present context type and the purpose together select the transition told to layer 1; a pair
// without a transition, such as a near cell with purpose 1, yields 0 and is refused with a report.
bool rrm63_34CreateNearCell(t_rrm_Context* pp_Ctx, T_cell_info* pp_Cell, u8 vp_Purpose) {
  const u8 type = rrm63_38GetContextCellType(pp_Cell);
  u8 param = 0;
  switch (type) {
    case RRM_CTX_TYPE_FAR:
      param = vp_Purpose == 1 ? RRM_CTX_FAR_TO_NEAR : (vp_Purpose == 2 ? RRM_CTX_FAR_TO_PACKET : 0);
      break;
    case RRM_CTX_TYPE_NEAR:
      param = vp_Purpose == 2 ? RRM_CTX_IDLE_TO_PACKET : 0;
      break;
    case RRM_CTX_TYPE_NEAR_PACKET:
      param = vp_Purpose == 1 ? RRM_CTX_PACKET_TO_IDLE : 0;
      break;
    case RRM_CTX_TYPE_PLMN:
      param = vp_Purpose == 1 ? RRM_CTX_NEW_NEAR : (vp_Purpose == 3 ? RRM_CTX_PLMN_SEARCH_NEAR : 0);
      break;
    default:
      param = vp_Purpose == 1
                  ? RRM_CTX_NEW_NEAR
                  : (vp_Purpose == 2 ? RRM_CTX_NEW_NEAR_PACKET : (vp_Purpose == 3 ? RRM_CTX_PLMN_SEARCH_NEAR : 0));
      break;
  }
  if (param == 0) {
    rrm_Report(kErrNear + type);
    return false;
  }
  if (!Add(pp_Ctx->NearCells, &pp_Ctx->NearCellCount, RRM_CTX_NEAR_MAX, pp_Cell->bcch_arfcn, param, kErrNear)) {
    return false;
  }
  // A search cell receives only the mark, not the near state, so the near-cell counts and the swap
  // leave it out.
  if (vp_Purpose == 3) {
    rrm63_33SetContextFlag(pp_Cell, 3);
  } else {
    rrm60_44SetDefaultNearCellInfo(pp_Cell);
  }
  return true;
}

// Refuses a cell that is already far. With vp_Defaults 0 the timers, counters and flags stay, and
// the camped cell keeps even its state: layer 1 gets a far context while the record still says
// serving.
bool rrm63_35CreateFarCell(t_rrm_Context* pp_Ctx, T_cell_info* pp_Cell, u8 vp_Defaults) {
  const u8 type = rrm63_38GetContextCellType(pp_Cell);
  u8 param = RRM_CTX_NEW_FAR;
  if (type == RRM_CTX_TYPE_FAR) {
    rrm_Report(kErrFar);
    return false;
  }
  if (type != RRM_CTX_TYPE_NONE) param = RRM_CTX_NEAR_TO_FAR;
  if (!Add(pp_Ctx->FarCells, &pp_Ctx->FarCellCount, RRM_CTX_FAR_MAX, pp_Cell->bcch_arfcn, param, kErrFar)) {
    return false;
  }
  // Must follow the entry: the search mark is exchanged for the evaluated mark, after which the
  // cell no longer has the type that was tested above.
  if (type == RRM_CTX_TYPE_PLMN) {
    pp_Cell->rxlev_access_min =
        static_cast<u8>((pp_Cell->rxlev_access_min & ~RRM_PLMN_SEARCH_CELL) | RRM_EVALUATED_CELL);
    rrm_Report(kErrPlmnToFar);
  }
  if (vp_Defaults) {
    rrm60_45SetDefaultFarCellInfo(pp_Cell);
  } else if (pp_Cell != p_rrm_CampedCellPtr) {
    rrm_SetCellState(pp_Cell, RRM_STATE_FAR);
  }
  return true;
}

// Deletes the context only. The record stays in the cell list, and callers that want it gone call
// rrm60_10RemoveCell afterwards.
bool rrm63_36RemoveFromContext(t_rrm_Context* pp_Ctx, T_cell_info* pp_Cell) {
  const u8 type = rrm63_38GetContextCellType(pp_Cell);
  if (type == RRM_CTX_TYPE_NONE) {
    rrm_Report(kErrDelete);
    return false;
  }
  if (!Add(pp_Ctx->DeleteCells, &pp_Ctx->DeleteCellCount, RRM_CTX_DELETE_MAX, pp_Cell->bcch_arfcn, RRM_CTX_DELETED,
           kErrDelete)) {
    return false;
  }
  rrm63_33SetContextFlag(pp_Cell, 4);
  return true;
}

// Returns nullptr when no cell is eligible; among equal levels the first in list order wins.
T_cell_info* rrm60_09FindHighestLevelFarCell(u8 vp_BandMode) {
  T_cell_info* best = nullptr;
  for (T_cell_info* c = Begin(); c != End(); ++c) {
    if (!rrm63_40IsFarCell(c) || c == p_rrm_CampedCellPtr || !InBandMode(*c, vp_BandMode) || !EligibleFar(*c)) {
      continue;
    }
    if (best == nullptr || Level(*c) > Level(*best)) best = c;
  }
  return best;
}

// Among equal levels the first in list order is returned. The PLMN-search cells are not in the
// near state and so are not offered as victims.
T_cell_info* rrm60_50FindLowestLevelNearCell(u8 vp_BandMode) {
  T_cell_info* worst = nullptr;
  for (T_cell_info* c = Begin(); c != End(); ++c) {
    if (!rrm63_39IsNearCell(c) || !InBandMode(*c, vp_BandMode)) continue;
    if (worst == nullptr || Level(*c) < Level(*worst)) worst = c;
  }
  return worst;
}

u8 rrm63_44GetCellListSize() {
  u8 n = 0;
  while (n < RRM_CELL_LIST_SIZE && a_rrm_CellList[n].bcch_arfcn != RRM_NO_ARFCN) ++n;
  return n;
}

u8 rrm63_70NoOfNearCells() {
  u8 n = 0;
  for (T_cell_info* c = Begin(); c != End(); ++c) n = static_cast<u8>(n + (rrm63_39IsNearCell(c) ? 1 : 0));
  return n;
}

// Capped at the present limit, whereas rrm63_70NoOfNearCells gives the true number. Loops that
// fill the near set need the true number.
u8 rrm63_70CountNearCells() {
  const u8 n = rrm63_70NoOfNearCells();
  return n < v_rrm_MaxNearCellsCurrentPlmn ? n : v_rrm_MaxNearCellsCurrentPlmn;
}

// PLMN-search cells are not included; callers add them separately when they compare with the
// context limit.
u8 rrm63_52GetContextSize() {
  u8 n = 0;
  for (T_cell_info* c = Begin(); c != End(); ++c) {
    n = static_cast<u8>(n + (rrm63_39IsNearCell(c) || rrm63_40IsFarCell(c) ? 1 : 0));
  }
  return n;
}

// Looks at near and far entries, not at deletions: it tells whether this request already places
// the carrier in a context.
bool rrm63_71IsCellInContext(const t_rrm_Context* pp_Ctx, u16 vp_Arfcn) {
  for (u8 i = 0; i < pp_Ctx->NearCellCount; ++i) {
    if (pp_Ctx->NearCells[i].Arfcn == vp_Arfcn) return true;
  }
  for (u8 i = 0; i < pp_Ctx->FarCellCount; ++i) {
    if (pp_Ctx->FarCells[i].Arfcn == vp_Arfcn) return true;
  }
  return false;
}

void rrm63_68SortContextCategory(t_rrm_Context* pp_Ctx) {
  // Insertion sort of at most six entries by the listed level, strongest first (stable).
  u8 level[RRM_CTX_NEAR_MAX] = {};
  // The levels are read once up front. A carrier no longer listed is reported and gets level 0,
  // which moves it to the end.
  for (u8 i = 0; i < pp_Ctx->NearCellCount; ++i) {
    const T_cell_info* c = Listed(pp_Ctx->NearCells[i].Arfcn);
    if (c == nullptr) rrm_Report(kErrNotListed);
    level[i] = c != nullptr ? Level(*c) : 0;
  }
  // Levels 20, 35, 30 come out as 35, 30, 20. The strict comparison leaves entries of equal level
  // in the order they were made.
  for (u8 i = 1; i < pp_Ctx->NearCellCount; ++i) {
    const CtxInfo_t e = pp_Ctx->NearCells[i];
    const u8 l = level[i];
    u8 j = i;
    for (; j > 0 && level[j - 1] < l; --j) {
      pp_Ctx->NearCells[j] = pp_Ctx->NearCells[j - 1];
      level[j] = level[j - 1];
    }
    pp_Ctx->NearCells[j] = e;
    level[j] = l;
  }
}

// The far entries are passed over twice, so that cells leaving the near set come before the near
// entries and newly added far cells after them. The output needs room for RRM_CTX_REQ_MAX entries;
// put ignores what goes beyond.
u8 rrm63_64SortMultiContext(const t_rrm_Context* pp_Ctx, CtxInfo_t* pp_Out) {
  u8 n = 0;
  const auto put = [&](const CtxInfo_t& e) {
    if (n < RRM_CTX_REQ_MAX) pp_Out[n++] = e;
  };
  for (u8 i = 0; i < pp_Ctx->DeleteCellCount; ++i) put(pp_Ctx->DeleteCells[i]);
  for (u8 i = 0; i < pp_Ctx->FarCellCount; ++i) {
    if (pp_Ctx->FarCells[i].CtxParam == RRM_CTX_NEAR_TO_FAR) put(pp_Ctx->FarCells[i]);
  }
  for (u8 i = 0; i < pp_Ctx->NearCellCount; ++i) put(pp_Ctx->NearCells[i]);
  for (u8 i = 0; i < pp_Ctx->FarCellCount; ++i) {
    if (pp_Ctx->FarCells[i].CtxParam != RRM_CTX_NEAR_TO_FAR) put(pp_Ctx->FarCells[i]);
  }
  return n;
}

void rrm63_30CreMultiCtxReq(t_rrm_Context* pp_Ctx) {
  // Without a change nothing is sent, so callers may end with this call unconditionally.
  if (Entries(pp_Ctx) == 0) return;
  rrm63_68SortContextCategory(pp_Ctx);
  CtxInfo_t entries[RRM_CTX_REQ_MAX];
  const u8 n = rrm63_64SortMultiContext(pp_Ctx, entries);
  for (u8 i = 0; i < pp_Ctx->NearCellCount; ++i) {
    // Looks at the near entries after sorting, which changes their order but not their number.
    const u8 p = pp_Ctx->NearCells[i].CtxParam;
    if (p == RRM_CTX_NEW_NEAR || p == RRM_CTX_NEW_NEAR_PACKET || p == RRM_CTX_FAR_TO_PACKET ||
        p == RRM_CTX_FAR_TO_NEAR) {
      ++v_rrm_ftm_NearCtxCounter;
    }
  }
  // The layer-1 body: count, new-context octet 0, then the entries (4 octets each).
  const u16 length = static_cast<u16>(4 + 4 * n);
  // Three entries give 4 + 4 * 3 = 16 octets. The buffer is zeroed next, so octets not written
  // below do not carry old contents.
  rrm50_01AllocMsgBuffer(length);
  u8* body = rrm_Body(p_rrm_OutFsmMsgPtr);
  std::memset(body, 0, length);
  auto* req = reinterpret_cast<Ph_MultiCtxReq_t*>(body);
  req->NbOfCtx = n;
  req->NewCtx = 0;
  for (u8 i = 0; i < n; ++i) req->CtxInfo[i] = entries[i];
  // The destination and the operation type go with the message, so they must be set before it is
  // put out.
  v_rrm_DestProcess = 0;
  v_rrm_OpType = PH_MULTI_CTX_REQ;
  rrm51_04PutMessageBuffer();
  rrm63_CellListTrace();
}

T_CellList_trace v_rrm_CellListTrace;

void rrm63_CellListTrace() {
  T_CellList_trace& t = v_rrm_CellListTrace;
  // Unused cell entries keep 0xFF, which sets them apart from real ones.
  std::memset(&t, 0xFF, sizeof t);
  const auto delay = [](const T_cell_info& c) {
    // The timer takes the 13 low bits and the delay level the three high bits: 1200 s at level 4
    // gives 0x84B0.
    return static_cast<u16>((c.timer_counters & 0x1FFF) | (DelayLevel(c) << 13));
  };
  t.state = rrm51_26GetDebugCurrentState();
  t.count = 0;
  const T_cell_info* serving = p_rrm_CampedCellPtr;
  t.serving_arfcn = serving != nullptr ? serving->bcch_arfcn : RRM_NO_ARFCN;
  t.serving_delay = serving != nullptr ? delay(*serving) : 0xFFFF;
  t.serving_c1 = serving != nullptr ? serving->c1 : static_cast<s16>(-0x8000);
  static_assert(sizeof(T_rrm_flags) == sizeof t.flags, "four flag octets");
  std::memcpy(t.flags, &s_rrm_Flags, sizeof t.flags);
  for (const T_cell_info& c : a_rrm_CellList) {
    if (c.bcch_arfcn == RRM_NO_ARFCN) break;
    T_nei_ctx& e = t.cells[t.count++];
    e.arfcn = c.bcch_arfcn;
    e.level = c.rx_level;
    e.rxlev_access_min = c.rxlev_access_min;
    e.flags = c.flags;
    e.delay = delay(c);
    e.bsic = c.bsic;
    e.c1 = static_cast<s8>(c.c1);
  }
  // The structure is filled even with tracing off, so it shows the list as of the last request.
  if (IsTraceEnable()) {
    tra1_2TraceApplOutput(PROCESS_RR, 0, RRM_TRACE_CLASS_CELL_LIST, nullptr, static_cast<s16>(sizeof t), &t);
  }
}

// Mode 0 is dedicated mode; 1 and 2 are the idle and packet modes. Near cells no longer fit are
// made far, then free places are filled with the strongest eligible far cells. Returns the number
// of near cells afterwards.
u8 rrm63_59SynchNearCtxWithUpdCellList(t_rrm_Context* pp_Ctx, u8 vp_Mode) {
  if (vp_Mode > 2) {
    rrm_Report(kErrMode + vp_Mode);
    return rrm63_70NoOfNearCells();
  }
  u8 kept = 0;
  for (T_cell_info* c = Begin(); c != End(); ++c) {
    if (!rrm63_39IsNearCell(c)) continue;
    bool keep = Level(*c) >= kMinLevel;
    // Dedicated mode also demotes cells whose synchronisation failed or was dropped, but keeps a
    // weak cell while its measurement counter is below 2.
    if (vp_Mode == 0) {
      const u8 bsic = rrm_BsicState(c);
      keep = kept < RRM_CTX_NEAR_MAX && bsic != RRM_BSIC_SYNC_FAILED && bsic != RRM_BSIC_DROPPED &&
             (Level(*c) >= kMinLevel || MeasCounter(*c) < 2);
    }
    if (keep) {
      ++kept;
    } else {
      DemoteNear(pp_Ctx, c);
    }
  }
  // Done before the places are filled by level alone, so that cells of the other bands get their
  // share first.
  if (vp_Mode == 0) rrm63_62EnsureMultibandReporting(pp_Ctx);
  // A cell made near no longer appears among the far cells, so the loop advances. It ends when the
  // limit is reached, no far cell is eligible or the request refuses the entry.
  while (rrm63_70NoOfNearCells() < v_rrm_MaxNearCellsCurrentPlmn) {
    T_cell_info* far = rrm60_09FindHighestLevelFarCell(2);
    if (far == nullptr || !rrm63_34CreateNearCell(pp_Ctx, far, NearPurpose())) break;
  }
  return rrm63_70NoOfNearCells();
}

// Brings the number of near cells outside the serving band to the reported value by exchanging
// cells, and returns how many it made near.
u8 rrm63_62EnsureMultibandReporting(t_rrm_Context* pp_Ctx) {
  const u8 mbr = MultibandReporting();
  if (mbr == 0) return 0;
  const auto otherBand = [] {
    u8 n = 0;
    for (T_cell_info* c = Begin(); c != End(); ++c)
      n = static_cast<u8>(n + (rrm63_39IsNearCell(c) && InBandMode(*c, 0)));
    return n;
  };
  u8 added = 0;
  // The round limit guarantees an end, and the room test makes sure that both halves of an
  // exchange fit in the request.
  for (u8 round = 0; round < 2 * RRM_CTX_NEAR_MAX && Entries(pp_Ctx) + 2 <= RRM_CTX_REQ_MAX; ++round) {
    const u8 n = otherBand();
    if (n == mbr) break;
    // Too few cells of other bands: the strongest far cell outside the serving band comes in. Too
    // many: one from the serving band replaces the weakest other-band near cell.
    T_cell_info* far = rrm60_09FindHighestLevelFarCell(n < mbr ? 0 : 1);
    T_cell_info* near = nullptr;
    if (n > mbr) {
      near = rrm60_50FindLowestLevelNearCell(0);
      if (near == nullptr || far == nullptr) break;
    } else {
      if (far == nullptr) break;
      // Six near cells already: the weakest of the serving band gives way.
      if (rrm63_70NoOfNearCells() >= RRM_CTX_NEAR_MAX) {
        near = rrm60_50FindLowestLevelNearCell(1);
        if (near == nullptr) break;
      }
    }
    // The incoming cell was chosen before this, so the demoted cell cannot be picked as its own
    // replacement.
    if (near != nullptr) DemoteNear(pp_Ctx, near);
    if (!rrm63_34CreateNearCell(pp_Ctx, far, NearPurpose())) break;
    ++added;
  }
  return added;
}

// Exchanges far cells for weaker near ones once the near set is full, until no pair qualifies or
// the request lacks room for two more entries.
void rrm63_61SwapCells(t_rrm_Context* pp_Ctx, u8 vp_Mode) {
  // Multiband reporting in dedicated mode: a swap keeps the number of near cells of each band.
  const bool byBand = vp_Mode == 0 && MultibandReporting() != 0;
  while (Entries(pp_Ctx) + 2 <= RRM_CTX_REQ_MAX) {
    T_cell_info* far = rrm60_09FindHighestLevelFarCell(2);
    T_cell_info* near = nullptr;
    // With multiband reporting the victim comes from the band group of the far cell, otherwise
    // from the whole near set.
    if (far != nullptr) near = rrm60_50FindLowestLevelNearCell(byBand ? (InBandMode(*far, 1) ? 1 : 0) : 2);
    if (far == nullptr || near == nullptr) return;
    bool swap = false;
    if (vp_Mode == 0) {
      if (Level(*far) <= Level(*near)) return;
      // Stronger than the weakest near cell: counted, and swapped from the second time on.
      SetMeasCounter(*far, static_cast<u8>(MeasCounter(*far) + 1));
      // The first stronger measurement raises the counter to 1 and ends the call; the next one
      // reaches 2 and swaps. Becoming near clears the counter again.
      swap = MeasCounter(*far) >= kStrongerTwice;
    } else {
      // Against a near cell at level 24, a far cell must reach 30; at 29 nothing changes. The
      // margin keeps two similar cells from changing places back and forth.
      swap = Level(*far) >= Level(*near) + kSwapMarginDb;
    }
    if (!swap) return;
    rrm63_35CreateFarCell(pp_Ctx, near, 1);
    rrm_SetBsicState(near, RRM_BSIC_DROPPED);
    RaiseRefLevel(*near);
    if (!rrm63_34CreateNearCell(pp_Ctx, far, NearPurpose())) return;
  }
}

// ---- Limited service ---------------------------------------------------------------------------------
// Only the two best synchronised near cells count; the other near cells are kept while their PLMN
// is known, and cells outside the near set that are clearly better are freed from their delays.

s16 rrm63_48GetMinC1(u8 vp_N) {
  u8 k = 0;
  for (T_cell_info* c = Begin(); c != End(); ++c) {
    // Takes the vp_N-th synchronised near cell in list order. Its C1 is the lowest of the first
    // vp_N only while the list is sorted by C1, so the sort belongs before this call.
    if (rrm63_39IsNearCell(c) && rrm_BsicState(c) == RRM_BSIC_SYNCHRONISED && ++k == vp_N) return c->c1;
  }
  return kC1Unknown;
}

// Walks the list until synchronised near cells and freed cells together number vp_N. Returns the
// carrier of the first freed cell, or RRM_NO_ARFCN when there was none.
u16 rrm63_60ResetDelaysOnBestNonCtxCells(u8 vp_N) {
  const s16 m = rrm63_48GetMinC1(vp_N);
  u16 first = RRM_NO_ARFCN;
  u8 counted = 0;
  for (T_cell_info* c = Begin(); c != End() && counted < vp_N; ++c) {
    if (rrm63_39IsNearCell(c)) {
      if (rrm_BsicState(c) == RRM_BSIC_SYNCHRONISED) ++counted;
      continue;
    }
    if (c == p_rrm_CampedCellPtr || rr62_05NoPlmnDecoded(c->lai) || (c->flags & kC1Bad) != 0) continue;
    // With a lowest counted C1 of 20, a cell needs 26 or more to be freed.
    if (static_cast<s32>(c->c1) <= static_cast<s32>(m) + kEmiBetterDb) continue;
    c->timer_counters = 0;
    SetDelayLevel(*c, kEmiFreedDelayLevel);
    if (first == RRM_NO_ARFCN) first = c->bcch_arfcn;
    ++counted;
  }
  return first;
}

namespace {
// The listed records by decreasing level (the list itself keeps its order); returns the count.
u8 ByLevel(T_cell_info** pp_Out) {
  u8 n = 0;
  for (T_cell_info* c = Begin(); c != End(); ++c) {
    u8 j = n++;
    // Only pointers are moved, and cells of equal level stay in list order.
    for (; j > 0 && Level(*pp_Out[j - 1]) < Level(*c); --j) pp_Out[j] = pp_Out[j - 1];
    pp_Out[j] = c;
  }
  return n;
}

bool FreeInLimitedService(const T_cell_info& c) {
  // The candidate flag lifts the delays. Otherwise the delay level of another PLMN keeps a cell
  // out even after its counter has run down.
  if (c.flags & RRM_FLAG_FAR_CANDIDATE) return true;
  return !Delayed(c) && DelayLevel(c) != kOtherPlmnDelayLevel;
}

// A near cell leaves the near set in limited service: the last normally camped cell stays far,
// any other loses its context; a deleted cell whose PLMN is unknown goes back to the carriers
// still to search and leaves the list (true: the record was removed).
bool DropEmiNear(t_rrm_Context* pp_Ctx, T_cell_info* pp_Cell) {
  if (pp_Cell->bcch_arfcn == v_rrm_LastIdleCampedArfcn) {
    rrm63_35CreateFarCell(pp_Ctx, pp_Cell, 1);
    rrm_SetBsicState(pp_Cell, RRM_BSIC_DROPPED);
    return false;
  }
  rrm63_36RemoveFromContext(pp_Ctx, pp_Cell);
  rrm_SetBsicState(pp_Cell, RRM_BSIC_DROPPED);
  if (!rr62_05NoPlmnDecoded(pp_Cell->lai)) return false;
  // The carrier is read before the record is removed. After a true result the pointer no longer
  // stands for this cell and must not be used.
  rrm51_39ResetAlreadySearched(pp_Cell->bcch_arfcn);
  rrm60_10RemoveCell(pp_Cell);
  return true;
}
}  // namespace

void rrm63_45EnsureStrongestLevCellsInNearCtx(t_rrm_Context* pp_Ctx) {
  T_cell_info* order[RRM_CELL_LIST_SIZE];
  u8 n = ByLevel(order);
  // Only the two strongest cells that are neither near nor camped are looked at. If one of them is
  // too weak or delayed, a third is not tried in its place.
  u8 tried = 0;
  for (u8 i = 0; i < n && tried < kEmiTrueNear; ++i) {
    T_cell_info* c = order[i];
    if (rrm63_39IsNearCell(c) || c == p_rrm_CampedCellPtr) continue;
    ++tried;
    if (Level(*c) >= kMinLevel && FreeInLimitedService(*c)) rrm63_34CreateNearCell(pp_Ctx, c, 1);
  }
  // Keep the near cells strongest first: the first two whatever their PLMN, then those of a
  // known PLMN up to the maximum. The records to drop are noted by carrier, since dropping one
  // may move the records behind it.
  u16 drop[RRM_CELL_LIST_SIZE];
  u8 drops = 0, kept = 0;
  // The pointers from above still hold, since making a cell near changes its record but not its
  // position.
  for (u8 i = 0; i < n; ++i) {
    T_cell_info* c = order[i];
    if (!rrm63_39IsNearCell(c)) continue;
    const bool keep = kept < v_rrm_MaxNearCellsCurrentPlmn && (kept < kEmiTrueNear || !rr62_05NoPlmnDecoded(c->lai));
    if (keep) {
      ++kept;
    } else {
      drop[drops++] = c->bcch_arfcn;
    }
  }
  for (u8 i = 0; i < drops; ++i) {
    T_cell_info* c = Listed(drop[i]);
    if (c != nullptr) DropEmiNear(pp_Ctx, c);
  }
}

void rrm63_13UpdCtxMeasureInd(u8 vp_Mode) {
  t_rrm_Context ctx;
  rrm63_65InitContext(&ctx);
  if (vp_Mode <= 2) {
    // Swapping makes sense only with a full near set: if places are left, the step before has
    // already taken the eligible far cells it could.
    if (rrm63_59SynchNearCtxWithUpdCellList(&ctx, vp_Mode) >= v_rrm_MaxNearCellsCurrentPlmn) {
      rrm63_61SwapCells(&ctx, vp_Mode);
    }
  } else if (vp_Mode == 3) {
    // Delays are lifted first, so that a cell freed here can enter the near set in the next step
    // of the same request.
    rrm63_60ResetDelaysOnBestNonCtxCells(rrm63_37GetSizeTrueNearContext());
    rrm63_45EnsureStrongestLevCellsInNearCtx(&ctx);
  } else {
    rrm_Report(kErrMode + vp_Mode);
  }
  rrm63_30CreMultiCtxReq(&ctx);
}

// Replaces a near cell reported as bad by the strongest eligible far cell. It applies to normally
// camped and packet states; an unlisted carrier, a cell that is not near or another state is only
// reported.
void rrm63_07UpdCtxBadNearCell(u16 vp_Arfcn) {
  T_cell_info* cell = Listed(vp_Arfcn);
  if (cell == nullptr) {
    rrm_Report(kErrBadNearMissing);
    return;
  }
  if (!rrm63_39IsNearCell(cell)) {
    // Only a PLMN-search cell is replaced, during a PLMN search.
    rrm_Report(kErrBadNear);
    return;
  }
  const u8 status = v_rrm_CampedStatus;
  if (status != RRM_CAMPED_NORMAL && status != RRM_CAMPED_PACKET_51 && status != RRM_CAMPED_PACKET_52) {
    rrm_Report(kErrBadNear + status);
    return;
  }
  t_rrm_Context ctx;
  rrm63_65InitContext(&ctx);
  // The replacement is chosen among the far cells before the bad cell joins them.
  T_cell_info* far = rrm60_09FindHighestLevelFarCell(2);
  rrm63_35CreateFarCell(&ctx, cell, 1);
  // Without an eligible far cell the near set simply becomes one smaller.
  if (far != nullptr) rrm63_34CreateNearCell(&ctx, far, NearPurpose());
  rrm63_30CreMultiCtxReq(&ctx);
}

namespace {
// Makes room for one more near cell: with kNearRoom or more camped, new and near cells, the last
// other near cell in list order becomes far with BSIC state 2.
void MakeNearRoom(t_rrm_Context* pp_Ctx, const T_cell_info* pp_New) {
  T_cell_info* last = nullptr;
  u8 n = 2;  // the camped cell and the new one
  for (T_cell_info* c = Begin(); c != End(); ++c) {
    if (c == pp_New || c == p_rrm_CampedCellPtr || !rrm63_39IsNearCell(c)) continue;
    ++n;
    last = c;
  }
  // Five other near cells give 2 + 5 = 7 and the last of them goes; with four nothing is moved.
  // The choice follows list order, not level.
  if (n < kNearRoom || last == nullptr) return;
  rrm63_35CreateFarCell(pp_Ctx, last, 1);
  rrm_SetBsicState(last, RRM_BSIC_DROPPED);
}
}  // namespace

void rrm63_03UpdCtxHandoOnNewServCell(T_cell_info* pp_NewCell) {
  if (pp_NewCell == nullptr) return;
  t_rrm_Context ctx;
  rrm63_65InitContext(&ctx);
  // Room is needed only for a far cell, since a cell that is already near adds nothing to the
  // count.
  if (rrm63_40IsFarCell(pp_NewCell)) MakeNearRoom(&ctx, pp_NewCell);
  // The state is set directly, without an entry for this cell; the request carries at most the
  // cell moved out above.
  rrm63_33SetContextFlag(pp_NewCell, 1);
  rrm63_30CreMultiCtxReq(&ctx);
}

// Returns 1 when the target is an ordinary near cell afterwards. One that is near already needs no
// request; a far or packet near cell is converted, and a cell in no context is refused.
u8 rrm63_14UpdCtxSynchCellChangeTargetCell(T_cell_info* pp_Target) {
  if (pp_Target == nullptr) return 0;
  switch (rrm63_38GetContextCellType(pp_Target)) {
    case RRM_CTX_TYPE_NEAR:
      return 1;
    case RRM_CTX_TYPE_FAR:
    case RRM_CTX_TYPE_NEAR_PACKET: {
      t_rrm_Context ctx;
      rrm63_65InitContext(&ctx);
      if (rrm63_40IsFarCell(pp_Target)) MakeNearRoom(&ctx, pp_Target);
      const bool made = rrm63_34CreateNearCell(&ctx, pp_Target, 1);
      rrm63_30CreMultiCtxReq(&ctx);
      return made ? 1 : 0;
    }
    default:  // in no context, or a PLMN-search cell
      return 0;
  }
}

// ---- Events ------------------------------------------------------------------------------------------
namespace {

constexpr u32 kErrEvent = 0x0C3F4200, kErrListed = 0x0C3F4300, kErrVictimHead = 0x0C3F4301, kErrInRequest = 0x0C3F3500,
              kErrIdleStatus = 0x0C3F1F00, kErrStopMode = 0x0C3F0600, kErrEmiPower = 0x0C3F0B0A;
constexpr u8 kBaScan = 32;          // BA entries taken into the cell list
constexpr u8 kMaxSearchCells = 4;   // PLMN-search cells counted against the context size
constexpr u8 kMaxContexts = 32;     // near plus far cells during a PLMN search
constexpr u8 kMaxNearPlusFar = 33;  // idle context
constexpr u16 kEmiDelaySeconds = 60, kEmiOtherPlmnDelaySeconds = 1200;

bool PlmnSearchRuns() { return s_rrm_Flags.hplmn_search || s_rrm_Flags.all_plmns_search; }

bool InBa(const T_neighbor_cell_data& ba, u16 vp_Arfcn) {
  for (u8 i = 0; i < kBaScan && ba.rf_nei_cell_channels[i] != RRM_NO_ARFCN; ++i) {
    if (ba.rf_nei_cell_channels[i] == vp_Arfcn) return true;
  }
  return false;
}

// PLMN-search cells outside any context, at most four (only while a PLMN search runs).
u8 SearchCellsOutside() {
  if (!PlmnSearchRuns()) return 0;
  u8 n = 0;
  for (T_cell_info* c = Begin(); c != End() && n < kMaxSearchCells; ++c) {
    if (rrm63_38GetContextCellType(c) == RRM_CTX_TYPE_PLMN) ++n;
  }
  return n;
}

// Changes the records only and adds no deletions to a request. It is used where the context is
// built afresh.
void ClearSearchMarks() {
  for (T_cell_info* c = Begin(); c != End(); ++c) {
    c->rxlev_access_min = static_cast<u8>(c->rxlev_access_min & ~(RRM_PLMN_SEARCH_CELL | RRM_EVALUATED_CELL));
  }
}

void ClearPowerLevelList() { std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList); }

// Once for the first BA entries: a carrier found not to be a GSM carrier makes every such carrier
// searchable again.
void RetryNonGsmCarriersOfIdleBa() {
  for (u8 i = 0; i < kBaScan && s_rrm_IdleBaCells.rf_nei_cell_channels[i] != RRM_NO_ARFCN; ++i) {
    if (rrm51_44IsNonGsmCell(s_rrm_IdleBaCells.rf_nei_cell_channels[i])) {
      rrm51_41ResetAllPowerLevListSearchStatus(4);
      return;
    }
  }
}

// The camped cell as a far context without defaults (its state stays).
void CampedToFar(t_rrm_Context* pp_Ctx) {
  // Since the camped cell's state does not become far, a second call would add a second entry; one
  // call for each request is enough.
  if (p_rrm_CampedCellPtr != nullptr && !rrm63_40IsFarCell(p_rrm_CampedCellPtr)) {
    rrm63_35CreateFarCell(pp_Ctx, p_rrm_CampedCellPtr, 0);
  }
}

// The carrier of the layer-1 indication in hand (none for other messages or short ones).
u16 IndicationArfcn() {
  const T_FsmMsg* m = p_rrm_InFsmMsgPtr;
  if (m == nullptr) return RRM_NO_ARFCN;
  std::size_t at = 0;
  switch (m->s_MsgHeader.v_OperationType) {
    case PH_CCCH_IND:
      at = offsetof(Ph_CcchInd_t, Arfcn);
      break;
    case PH_BSIC_IND:
      at = offsetof(Ph_BsicInd_t, Arfcn);
      break;
    case PH_SYNC_ERROR_IND:
      at = offsetof(Ph_SyncErrorInd_t, Arfcn);
      break;
    default:
      return RRM_NO_ARFCN;
  }
  // The body must reach to the end of the two-octet carrier field, so a shortened message gives no
  // carrier instead of stray octets.
  if (rrm_BodyLength(m) < at + 2) return RRM_NO_ARFCN;
  u16 a = 0;
  std::memcpy(&a, rrm_Body(const_cast<T_FsmMsg*>(m)) + at, 2);
  return a;
}

void DelayEmiCell(T_cell_info* pp_Cell) {
  // A selected-PLMN cell waits 60 s. Any other, including one in a forbidden area, waits 1200 s
  // and also gets the delay level that FreeInLimitedService refuses.
  if (rrm60_31SelectedPlmn(pp_Cell->lai)) {
    pp_Cell->timer_counters = kEmiDelaySeconds;
  } else {
    pp_Cell->timer_counters = kEmiOtherPlmnDelaySeconds;
    SetDelayLevel(*pp_Cell, kOtherPlmnDelayLevel);
  }
}
}  // namespace

// Returns a record for the carrier: the existing one unchanged, else an initialised one, taken
// from a victim when the list is full. It returns nullptr when no record can be given up, so
// callers must test the result.
T_cell_info* rrm63_67InitCellListPointer(u16 vp_Arfcn) {
  if (T_cell_info* c = Listed(vp_Arfcn)) {
    rrm_Report(kErrListed + v_rrm_CampedStatus);
    return c;
  }
  const u8 n = rrm63_44GetCellListSize();
  // One record is held back for the end marker, so the write to n + 1 below stays inside the
  // array.
  const u8 room = v_rrm_MaxNumberOfNeighbors < RRM_CELL_LIST_SIZE ? v_rrm_MaxNumberOfNeighbors
                                                                  : static_cast<u8>(RRM_CELL_LIST_SIZE - 1);
  T_cell_info* rec = nullptr;
  if (n < room) {
    rec = &a_rrm_CellList[n];
    a_rrm_CellList[n + 1].bcch_arfcn = RRM_NO_ARFCN;
  } else {
    // Full: a victim gives its record. A cell in a context is never taken (layer 1 would keep a
    // context RR no longer knows).
    const auto free = [](const T_cell_info* c) {
      return c != p_rrm_CampedCellPtr && !rrm63_39IsNearCell(c) && !rrm63_40IsFarCell(c) &&
             c->bcch_arfcn != v_rrm_LastIdleCampedArfcn;
    };
    switch (v_rrm_CampedStatus) {
      case RRM_CAMPED_LIMITED:
        for (T_cell_info* c = Begin(); c != End(); ++c) {
          // A later free cell takes over as victim when its PLMN is unknown or its C1 is lower
          // than that of the current choice.
          if (free(c) && (rec == nullptr || rr62_05NoPlmnDecoded(c->lai) || c->c1 < rec->c1)) rec = c;
        }
        if (rec == a_rrm_CellList) {
          rrm_Report(kErrVictimHead);
          return nullptr;
        }
        break;
      case RRM_NOT_CAMPED:
        // A low-priority cell is taken first; only when there is none does the next loop look for
        // the weakest free cell.
        for (T_cell_info* c = Begin(); c != End() && rec == nullptr; ++c) {
          if (free(c) && rrm58_34CellLowPriority(c)) rec = c;
        }
        for (T_cell_info* c = Begin(); c != End() && rec == nullptr; ++c) {
          if (!free(c)) continue;
          for (T_cell_info* w = c; w != End(); ++w) {
            if (free(w) && (rec == nullptr || Level(*w) < Level(*rec))) rec = w;
          }
        }
        break;
      default:
        // Camped without a PLMN search, a full list gives nothing up and the caller gets nullptr.
        if (PlmnSearchRuns()) {
          for (T_cell_info* c = Begin(); c != End(); ++c) {
            if (free(c) && (rec == nullptr || Level(*c) < Level(*rec))) rec = c;
          }
        }
        break;
    }
    if (rec == nullptr) {
      rrm_Report(kErrListed);
      return nullptr;
    }
  }
  rrm60_23InitCell(rec);
  rec->bcch_arfcn = vp_Arfcn;
  return rec;
}

// Makes the strongest carrier left in the power scan a near or PLMN-search cell. It returns false
// when the scan has nothing left, no record is free or the request is full, which is what ends the
// filling loops of its callers.
bool rrm63_66GetNearCellFromPowerLevelList(t_rrm_Context* pp_Ctx, u8 vp_MinLevel, u8 vp_Purpose,
                                           T_cell_info* pp_Record) {
  for (;;) {
    u8 level = 0;
    const u16 arfcn = rrm51_32GetNextHighestCell(1, vp_MinLevel, &level, 1);
    if (arfcn == RRM_NO_ARFCN) return false;
    // Marked before the carrier is examined, so one that proves to be listed already is skipped
    // rather than tried again.
    rrm51_36SetPowerLevListSearchStatus(arfcn, 1);
    if (Listed(arfcn) != nullptr) {
      rrm_Report(kErrEvent + arfcn);
      continue;
    }
    T_cell_info* rec = pp_Record;
    if (rec != nullptr) {
      // A given record may still belong to another carrier in a context, which must be deleted
      // under the old carrier before the record is overwritten.
      if (rrm63_39IsNearCell(rec) || rrm63_40IsFarCell(rec)) rrm63_36RemoveFromContext(pp_Ctx, rec);
      rrm60_23InitCell(rec);
      rec->bcch_arfcn = arfcn;
    } else {
      rec = rrm63_67InitCellListPointer(arfcn);
      if (rec == nullptr) return false;
    }
    rec->rx_level = level;
    return rrm63_34CreateNearCell(pp_Ctx, rec, vp_Purpose == 3 ? 3 : 1);
  }
}

void rrm63_53RemoveExcessFarCells(t_rrm_Context* pp_Ctx, u8 vp_Keep) {
  // Runs from the end towards the front, so removing a record cannot make the loop skip one it has
  // yet to visit. After a sort by level this gives up the weakest cells first.
  for (u8 i = rrm63_44GetCellListSize(); i > 0 && rrm63_52GetContextSize() > vp_Keep;) {
    T_cell_info* c = &a_rrm_CellList[--i];
    if (c == p_rrm_CampedCellPtr || rrm51_37IsAlreadySearched(c->bcch_arfcn)) continue;
    if (!rrm63_39IsNearCell(c) && !rrm63_40IsFarCell(c)) continue;
    // A carrier already placed by this request is left alone, so that one request does not both
    // create and delete it.
    if (rrm63_71IsCellInContext(pp_Ctx, c->bcch_arfcn)) {
      rrm_Report(kErrInRequest + (rrm63_39IsNearCell(c) ? 0 : 1));
      continue;
    }
    rrm63_36RemoveFromContext(pp_Ctx, c);
    rrm60_10RemoveCell(c);
  }
}

// Makes the cell list follow a BA list in two passes: records outside it are removed, then missing
// carriers are added. vp_Keep 1 spares cells of a running PLMN search; vp_CreateFar 1 gives cells
// without a context a far one at once, while 0 leaves that to the caller.
void rrm63_50SynchCellListWithBA(t_rrm_Context* pp_Ctx, const T_neighbor_cell_data* pp_Ba, u8 vp_Keep,
                                 u8 vp_CreateFar) {
  const bool search = PlmnSearchRuns();
  const u8 s = SearchCellsOutside();
  // During a search, near, far and search cells together must stay within 32; without one this
  // test passes.
  const auto room = [&] { return !search || rrm63_52GetContextSize() + s < kMaxContexts; };
  for (u8 i = 0; i < rrm63_44GetCellListSize();) {
    T_cell_info* c = &a_rrm_CellList[i];
    const bool in_ctx = rrm63_39IsNearCell(c) || rrm63_40IsFarCell(c);
    if (!InBa(*pp_Ba, c->bcch_arfcn)) {
      // The camped cell's record is kept even when the BA list lacks it; only its state changes.
      if (c == p_rrm_CampedCellPtr) {
        rrm_SetCellState(c, RRM_STATE_NONE);
        ++i;
        continue;
      }
      // With vp_Keep 0 every other record outside the BA list goes. With 1, near and far cells go
      // unless v_rrm_IsBcchSent is set, and PLMN-search cells stay.
      const bool gone =
          vp_Keep == 0 || (!v_rrm_IsBcchSent && (in_ctx || (rrm63_41IsPlmnSearchCell(c) && vp_Keep == 0)));
      if (gone) {
        // The deletion needs the carrier from the record, so it comes before the removal. The
        // index is not advanced afterwards, because the following record may now be in this place.
        if (in_ctx || rrm63_41IsPlmnSearchCell(c)) rrm63_36RemoveFromContext(pp_Ctx, c);
        rrm60_10RemoveCell(c);
        continue;
      }
    } else if (c == p_rrm_CampedCellPtr) {
      rrm_SetCellState(c, RRM_STATE_SERVING);
    } else if (vp_CreateFar && rrm63_38GetContextCellType(c) == RRM_CTX_TYPE_NONE && room()) {
      rrm63_35CreateFarCell(pp_Ctx, c, 1);
      c->timer_counters = 0;
      SetDelayLevel(*c, 0);
    }
    ++i;
  }
  for (u8 i = 0; i < kBaScan && pp_Ba->rf_nei_cell_channels[i] != RRM_NO_ARFCN; ++i) {
    const u16 arfcn = pp_Ba->rf_nei_cell_channels[i];
    if (Listed(arfcn) != nullptr || !room()) continue;
    // Tested here so that a full list ends the pass instead of making rrm63_67InitCellListPointer
    // sacrifice a record.
    if (rrm63_44GetCellListSize() >= v_rrm_MaxNumberOfNeighbors) break;  // full: no new records
    T_cell_info* rec = rrm63_67InitCellListPointer(arfcn);
    if (rec == nullptr) break;
    if (vp_CreateFar) {
      rrm63_35CreateFarCell(pp_Ctx, rec, 0);
      if (v_rrm_CampedStatus == RRM_CAMPED_LIMITED || v_rrm_CampedStatus == RRM_DEDICATED_ORDERED) {
        rrm51_39ResetAlreadySearched(arfcn);
        rrm51_36SetPowerLevListSearchStatus(arfcn, 2);
      }
    } else if (rrm51_44IsNonGsmCell(arfcn)) {
      rrm51_41ResetAllPowerLevListSearchStatus(4);
    } else {
      rec->rx_level = rrm51_35GetRxLevFromLevelList(arfcn);
    }
  }
  if (search) {
    for (u8 i = 0; i < kBaScan && s_rrm_IdleBaCells.rf_nei_cell_channels[i] != RRM_NO_ARFCN; ++i) {
      if (Listed(s_rrm_IdleBaCells.rf_nei_cell_channels[i]) != nullptr) {
        rrm51_36SetPowerLevListSearchStatus(s_rrm_IdleBaCells.rf_nei_cell_channels[i], 1);
      }
    }
    // With three search cells outside, near and far cells are cut to 32 - 3 = 29.
    if (rrm63_52GetContextSize() + s > kMaxContexts) rrm63_53RemoveExcessFarCells(pp_Ctx, kMaxContexts - s);
  }
}

void rrm63_04UpdCtxSynchWithBA(const T_neighbor_cell_data* pp_Ba) {
  t_rrm_Context ctx;
  rrm63_65InitContext(&ctx);
  if (v_rrm_CampedStatus != RRM_CAMPED_PACKET_52) {
    rrm63_50SynchCellListWithBA(&ctx, pp_Ba, PlmnSearchRuns() ? 1 : 0, 1);
  } else if (rrm63_52GetContextSize() != 0) {
    // Packet transfer with contexts in place: the list follows the new BA list, the cells take
    // the neighbour parameters again, and every idle near cell strong enough and known to the
    // GPRS reselection becomes a packet near cell, the other idle near cells far.
    rrm63_50SynchCellListWithBA(&ctx, pp_Ba, PlmnSearchRuns() ? 1 : 0, 1);
    rrm40_54UpdateCellInfo();
    for (T_cell_info* c = Begin(); c != End(); ++c) {
      // Cells that are packet near cells already keep their context; only idle near cells need a
      // transition.
      if (c == p_rrm_CampedCellPtr || rrm_CellState(c) != RRM_STATE_NEAR) continue;
      if (Level(*c) >= kMinLevel && PacketNearAllowed(*c)) {
        rrm63_34CreateNearCell(&ctx, c, 2);
      } else {
        rrm63_35CreateFarCell(&ctx, c, 1);
      }
    }
  } else {
    // Packet transfer without contexts: built afresh as on camping, packet near cells first.
    v_rrm_MaxNearCellsCurrentPlmn = RRM_CTX_NEAR_MAX;
    ClearSearchMarks();
    if (v_rrm_IsBcchSent) CampedToFar(&ctx);
    rrm63_50SynchCellListWithBA(&ctx, pp_Ba, 0, 0);
    rrm40_54UpdateCellInfo();
    // The sort follows the change of the list and precedes the context, because
    // rrm63_31CreateIdleContext hands out near places in list order.
    rrm60_38SortCellListByLevel();
    rrm63_31CreateIdleContext(&ctx);
    ClearPowerLevelList();
    v_rrm_IsBcchSent = 0;
  }
  rrm63_30CreMultiCtxReq(&ctx);
}

// Gives out near places in list order up to the limit, so the list must be sorted by level
// beforehand. A near cell that gets no place becomes far, and the remaining cells become far while
// there is room.
void rrm63_31CreateIdleContext(t_rrm_Context* pp_Ctx) {
  const u8 status = v_rrm_CampedStatus;
  if (status != RRM_CAMPED_NORMAL && status != RRM_CAMPED_PACKET_51 && status != RRM_CAMPED_PACKET_52) {
    rrm_Report(kErrIdleStatus + status);
    return;
  }
  const bool packet = status == RRM_CAMPED_PACKET_52;
  u8 near = 0;
  for (T_cell_info* c = Begin(); c != End(); ++c) {
    if (c == p_rrm_CampedCellPtr) continue;
    const bool may_be_near = Level(*c) >= kMinLevel && (!packet || PacketNearAllowed(*c));
    if (near < v_rrm_MaxNearCellsCurrentPlmn && may_be_near) {
      // A cell that is near already keeps its context and only uses up a place.
      if (!rrm63_39IsNearCell(c)) rrm63_34CreateNearCell(pp_Ctx, c, packet ? 2 : 1);
      ++near;
    } else if (rrm63_39IsNearCell(c)) {
      DemoteNear(pp_Ctx, c);
    } else if (!rrm63_40IsFarCell(c) && rrm63_52GetContextSize() < kMaxNearPlusFar) {
      rrm63_35CreateFarCell(pp_Ctx, c, 1);
    }
  }
}

void rrm63_01UpdCtxSelToIdle() {
  v_rrm_MaxNearCellsCurrentPlmn = RRM_CTX_NEAR_MAX;
  ClearSearchMarks();
  t_rrm_Context ctx;
  rrm63_65InitContext(&ctx);
  CampedToFar(&ctx);
  // No far contexts are made here: the records stay without a context until the sorted list shows
  // which of them become near.
  rrm63_50SynchCellListWithBA(&ctx, &s_rrm_IdleBaCells, 0, 0);
  rrm60_38SortCellListByLevel();
  rrm63_31CreateIdleContext(&ctx);
  rrm63_30CreMultiCtxReq(&ctx);
  // Cleared last, since bringing the cell list in line with the BA list reads levels from it.
  ClearPowerLevelList();
  v_rrm_IsBcchSent = 0;
}

// Builds the limited-service context. The first two cells of known PLMN and sufficient level
// become near, so the caller's sort order decides which; the free places go to carriers from the
// power scan.
void rrm63_32CreateEmIdleContext(t_rrm_Context* pp_Ctx) {
  ClearSearchMarks();
  u8 near = 0;
  for (T_cell_info* c = Begin(); c != End(); ++c) {
    if (c == p_rrm_CampedCellPtr) continue;
    const bool known = !rr62_05NoPlmnDecoded(c->lai);
    if (known && Level(*c) >= kMinLevel && near < kEmiTrueNear) {
      if (!rrm63_39IsNearCell(c)) rrm63_34CreateNearCell(pp_Ctx, c, 1);
      ++near;
      continue;
    }
    if (rrm63_39IsNearCell(c)) {
      rrm63_36RemoveFromContext(pp_Ctx, c);
      rrm_SetBsicState(c, RRM_BSIC_DROPPED);
    }
    // Known cells beyond the first two are put off for a while, whereas those of unknown PLMN stay
    // free to be tried.
    if (known) {
      DelayEmiCell(c);
    } else {
      c->timer_counters = 0;
    }
  }
  while (rrm63_70NoOfNearCells() < RRM_CTX_NEAR_MAX &&
         rrm63_66GetNearCellFromPowerLevelList(pp_Ctx, kMinLevel, 1, nullptr)) {
  }
  const u16 last = v_rrm_LastIdleCampedArfcn;
  // The last normally camped cell stays under watch as a far cell. If it is not listed, a record
  // is made from the power scan, provided it has level 2 or more there; otherwise the carrier is
  // forgotten.
  if (last != RRM_NO_ARFCN && (p_rrm_CampedCellPtr == nullptr || last != p_rrm_CampedCellPtr->bcch_arfcn)) {
    if (T_cell_info* c = Listed(last)) {
      if (!rrm63_40IsFarCell(c)) rrm63_35CreateFarCell(pp_Ctx, c, 1);
      SetRefLevel(*c, 0);
    } else if (rrm51_35GetRxLevFromLevelList(last) >= kMinLevel) {
      if (T_cell_info* rec = rrm63_67InitCellListPointer(last)) {
        rec->rx_level = rrm51_35GetRxLevFromLevelList(last);
        rrm63_35CreateFarCell(pp_Ctx, rec, 1);
      }
    } else {
      v_rrm_LastIdleCampedArfcn = RRM_NO_ARFCN;
    }
  }
  if (p_rrm_CampedCellPtr != nullptr) {
    CampedToFar(pp_Ctx);
    // Follows the far entry, because the camped cell keeps its old state when that entry is made.
    rrm_SetCellState(p_rrm_CampedCellPtr, RRM_STATE_NONE);
  }
}

void rrm63_02UpdCtxSelToEmi() {
  v_rrm_MaxNearCellsCurrentPlmn = RRM_CTX_NEAR_MAX;
  // Must come first: the near places go to the first two suitable cells in this order.
  rrm60_37SortCellListByC1();
  t_rrm_Context ctx;
  rrm63_65InitContext(&ctx);
  rrm63_32CreateEmIdleContext(&ctx);
  rrm63_30CreMultiCtxReq(&ctx);
  v_rrm_IsBcchSent = 0;
  RetryNonGsmCarriersOfIdleBa();
}

// Adapts contexts that layer 1 already has, so that unchanged near cells cause no entry. The list
// should be sorted by level, since places are counted in list order.
void rrm63_57UpdExistingCtxAfterReselect(t_rrm_Context* pp_Ctx) {
  const bool search = PlmnSearchRuns();
  const u8 s = SearchCellsOutside();
  const bool packet = v_rrm_CampedStatus == RRM_CAMPED_PACKET_52;
  u8 near = 0;
  for (T_cell_info* c = Begin(); c != End(); ++c) {
    if (c == p_rrm_CampedCellPtr) continue;
    const bool free = Level(*c) >= kMinLevel && ((c->flags & RRM_FLAG_FAR_CANDIDATE) || !Delayed(*c));
    const bool packet_ok = !packet || c->GprsReselParamRecvFlag;
    switch (rrm63_38GetContextCellType(c)) {
      case RRM_CTX_TYPE_FAR:
        if (near < v_rrm_MaxNearCellsCurrentPlmn && free && packet_ok) {
          rrm63_34CreateNearCell(pp_Ctx, c, packet ? 2 : 1);
          ++near;
        }
        break;
      case RRM_CTX_TYPE_NONE:
        // Without a search, a cell in no context becomes near or far. While a search runs it can
        // only become far, and only if it is in the idle BA list and the 32 contexts are not used
        // up.
        if (!search && rrm63_52GetContextSize() < kMaxContexts) {
          if (near < v_rrm_MaxNearCellsCurrentPlmn && free && packet_ok) {
            rrm63_34CreateNearCell(pp_Ctx, c, packet ? 2 : 1);
            ++near;
          } else {
            rrm63_35CreateFarCell(pp_Ctx, c, 1);
          }
        } else if (search && InBa(s_rrm_IdleBaCells, c->bcch_arfcn) && rrm63_52GetContextSize() + s < kMaxContexts) {
          rrm63_35CreateFarCell(pp_Ctx, c, 1);
          rrm51_36SetPowerLevListSearchStatus(c->bcch_arfcn, 1);
        }
        break;
      case RRM_CTX_TYPE_NEAR:
      case RRM_CTX_TYPE_NEAR_PACKET: {
        const u8 bsic = rrm_BsicState(c);
        const bool is_packet = rrm_CellState(c) == RRM_STATE_NEAR_PACKET;
        if (near >= v_rrm_MaxNearCellsCurrentPlmn || bsic == RRM_BSIC_SYNC_FAILED || bsic == RRM_BSIC_DROPPED ||
            Level(*c) < kMinLevel) {
          const bool weak = Level(*c) < kMinLevel;
          DemoteNear(pp_Ctx, c);
          // Set after the demotion, which leaves this counter alone. At 5 the cell counts as
          // delayed and cannot return to the near set at once.
          if (weak) c->timer_counters = kDelayedFrom;
        } else if (packet && !is_packet) {
          if (packet_ok) {
            rrm63_34CreateNearCell(pp_Ctx, c, 2);
            ++near;
          } else {
            DemoteNear(pp_Ctx, c);
          }
        } else if (!packet && is_packet) {
          // Returning from packet to idle near requires level 3, one more than is needed to stay
          // near.
          if (Level(*c) >= 3) {
            rrm63_34CreateNearCell(pp_Ctx, c, 1);
            ++near;
          } else {
            DemoteNear(pp_Ctx, c);
          }
        } else {
          ++near;
        }
        break;
      }
      default:
        break;
    }
  }
  if (search && rrm63_52GetContextSize() + s > kMaxContexts) rrm63_53RemoveExcessFarCells(pp_Ctx, kMaxContexts - s);
}

void rrm63_09UpdCtxReselectToIdle() {
  t_rrm_Context ctx;
  rrm63_65InitContext(&ctx);
  // A set flag means the context has to be built afresh; otherwise the existing one is adapted.
  // The flag is cleared only at the end, because rrm63_50SynchCellListWithBA reads it as well.
  const bool fresh = v_rrm_IsBcchSent != 0;
  if (fresh) {
    v_rrm_MaxNearCellsCurrentPlmn = RRM_CTX_NEAR_MAX;
    CampedToFar(&ctx);
  }
  rrm63_50SynchCellListWithBA(&ctx, &s_rrm_IdleBaCells, PlmnSearchRuns() ? 1 : 0, 0);
  rrm60_38SortCellListByLevel();
  if (fresh) {
    rrm63_31CreateIdleContext(&ctx);
  } else {
    rrm63_57UpdExistingCtxAfterReselect(&ctx);
  }
  rrm63_30CreMultiCtxReq(&ctx);
  ClearPowerLevelList();
  v_rrm_IsBcchSent = 0;
}

// Variant for a running PLMN search: near and far cells outside the idle BA list go, the search
// cells stay, and the power scan results are not cleared because the search still draws on them.
void rrm63_10UpdCtxReselectToGap() {
  t_rrm_Context ctx;
  rrm63_65InitContext(&ctx);
  for (u8 i = 0; i < rrm63_44GetCellListSize();) {
    T_cell_info* c = &a_rrm_CellList[i];
    if (c != p_rrm_CampedCellPtr && (rrm63_39IsNearCell(c) || rrm63_40IsFarCell(c)) &&
        !InBa(s_rrm_IdleBaCells, c->bcch_arfcn)) {
      rrm63_36RemoveFromContext(&ctx, c);
      rrm60_10RemoveCell(c);
      continue;
    }
    ++i;
  }
  rrm60_38SortCellListByLevel();
  rrm63_57UpdExistingCtxAfterReselect(&ctx);
  rrm63_30CreMultiCtxReq(&ctx);
}

namespace {
// Limited service with fewer than three near cells: a running list search ends (when this request
// made no cell near), the power scan waits for RR timer 0, and the count is reported.
void FewEmiNearCells(const t_rrm_Context& ctx, u32 vp_Report) {
  const u8 near = rrm63_70NoOfNearCells();
  if (near >= 3) return;
  if (ctx.NearCellCount == 0 && s_rrm_Flags.all_plmns_search) {
    // Timer and flag are cleared before the confirmation is built, so the search counts as ended
    // by then.
    rrm51_10StopTimer(T_RRM_PLMN_REQ);
    s_rrm_Flags.all_plmns_search = 0;
    rrm54_08CreRrGetPlmnCnf();
  }
  rrm51_10StopTimer(T_RRM_POWER_REQ);
  s_rrm_Flags.emi_guard_timer_running = 1;
  rrm51_09StartTimer(T_RRM_POWER_REQ_GUARD);
  rrm_Report(vp_Report + near);
}
}  // namespace

void rrm63_08UpdCtxReselectToEmi() {
  // The sort decides which cells are met first below, and with that which near cells survive.
  if (v_rrm_CellReselectReason == 4) {
    rrm60_38SortCellListByLevel();
  } else {
    rrm60_37SortCellListByC1();
  }
  t_rrm_Context ctx;
  rrm63_65InitContext(&ctx);
  if (v_rrm_IsBcchSent) {
    CampedToFar(&ctx);
    for (T_cell_info* c = Begin(); c != End(); ++c) {
      if (c == p_rrm_CampedCellPtr || rrm63_39IsNearCell(c)) continue;
      if (Level(*c) >= kMinLevel && rrm63_70NoOfNearCells() < v_rrm_MaxNearCellsCurrentPlmn) {
        rrm63_34CreateNearCell(&ctx, c, 1);
      } else if (c->bcch_arfcn == v_rrm_LastIdleCampedArfcn) {
        // The last normally camped cell is kept as far even without a near place; other far cells
        // lose their context in the next branch.
        if (!rrm63_40IsFarCell(c)) rrm63_35CreateFarCell(&ctx, c, 1);
      } else if (rrm63_40IsFarCell(c)) {
        rrm63_36RemoveFromContext(&ctx, c);
      }
    }
    while (rrm63_70NoOfNearCells() < RRM_CTX_NEAR_MAX &&
           rrm63_66GetNearCellFromPowerLevelList(&ctx, kMinLevel, 1, nullptr)) {
    }
  } else {
    u8 synced = 0;
    u16 drop[RRM_CELL_LIST_SIZE];
    u8 drops = 0;
    for (T_cell_info* c = Begin(); c != End(); ++c) {
      if (!rrm63_39IsNearCell(c)) continue;
      // The first two synchronised near cells in list order stay. The others are noted by carrier,
      // because dropping one may move the records behind it.
      if (rrm_BsicState(c) == RRM_BSIC_SYNCHRONISED && synced < kEmiTrueNear) {
        ++synced;
      } else {
        drop[drops++] = c->bcch_arfcn;
      }
    }
    for (u8 i = 0; i < drops; ++i) {
      if (T_cell_info* c = Listed(drop[i])) {
        // The delay is set only when the record still exists; after a true result the pointer is
        // no longer valid for this cell.
        if (!DropEmiNear(&ctx, c)) rrm60_33SetCellDelay(c);
      }
    }
  }
  rrm63_30CreMultiCtxReq(&ctx);
  v_rrm_IsBcchSent = 0;
  RetryNonGsmCarriersOfIdleBa();
  // The report code carries the count: two near cells give 0x0C3F080C. The request's near entries
  // are still in ctx after sending.
  FewEmiNearCells(ctx, 0x0C3F080A);
}

void rrm63_58UpdateEmiFalseNearContext(t_rrm_Context* pp_Ctx, T_cell_info* pp_Cell, T_cell_info* pp_Given) {
  // Kept as a carrier and looked up again below, so the choice does not rest on the old pointer.
  const u16 given = pp_Given != nullptr ? pp_Given->bcch_arfcn : RRM_NO_ARFCN;
  // The cell leaves the near set: the last normally camped cell stays far, any other loses its
  // context; it is not tried again for a while (60 s, 1200 s for another PLMN).
  if (rrm63_39IsNearCell(pp_Cell)) {
    if (pp_Cell->bcch_arfcn == v_rrm_LastIdleCampedArfcn) {
      rrm63_35CreateFarCell(pp_Ctx, pp_Cell, 1);
    } else {
      rrm63_36RemoveFromContext(pp_Ctx, pp_Cell);
    }
  }
  rrm_SetBsicState(pp_Cell, RRM_BSIC_DROPPED);
  // Cleared first, since DelayEmiCell sets a level only for a cell outside the selected PLMN; a
  // selected one would otherwise keep an old level.
  SetDelayLevel(*pp_Cell, 0);
  DelayEmiCell(pp_Cell);
  // Its replacement: the given cell, else the strongest free candidate of an unknown PLMN, else
  // a carrier of the power scan.
  T_cell_info* r = given != RRM_NO_ARFCN ? Listed(given) : nullptr;
  if (r == nullptr) {
    for (T_cell_info* c = Begin(); c != End(); ++c) {
      if (c == pp_Cell || c == p_rrm_CampedCellPtr || rrm63_39IsNearCell(c) || !rr62_05NoPlmnDecoded(c->lai) ||
          !(c->flags & RRM_FLAG_FAR_CANDIDATE)) {
        continue;
      }
      if (r == nullptr || Level(*c) > Level(*r)) r = c;
    }
  }
  if (r != nullptr) {
    if (!rrm63_39IsNearCell(r)) rrm63_34CreateNearCell(pp_Ctx, r, 1);
  } else {
    rrm63_66GetNearCellFromPowerLevelList(pp_Ctx, kMinLevel, 1, nullptr);
  }
}

void rrm63_12UpdCtxEmiChangeNearCell(u16 vp_Arfcn) {
  rrm60_37SortCellListByC1();
  // Needs the list sorted by C1, and comes before the cell is looked up and the cases are chosen
  // because its result decides the first of them.
  const u16 better = rrm63_60ResetDelaysOnBestNonCtxCells(kEmiTrueNear);
  T_cell_info* cell = Listed(vp_Arfcn);
  if (cell == nullptr) {
    rrm_Report(kErrBadNearMissing);
    return;
  }
  // The synchronised near cells in list order: the first two are the top cells.
  u8 k = 0;
  bool top = false;
  T_cell_info* weakest = nullptr;
  for (T_cell_info* c = Begin(); c != End(); ++c) {
    if (!rrm63_39IsNearCell(c) || rrm_BsicState(c) != RRM_BSIC_SYNCHRONISED) continue;
    // k counts the synchronised near cells passed so far, so values 0 and 1 mean the first two.
    if (c == cell && k < kEmiTrueNear) top = true;
    ++k;
    if (weakest == nullptr || Level(*c) < Level(*weakest)) weakest = c;
  }
  const bool unsuitable = rrm63_39IsNearCell(cell) && (cell->flags & RRM_CELL_BARRED) && !cell->cell_bar_qualify;
  t_rrm_Context ctx;
  rrm63_65InitContext(&ctx);
  // Fewer than two are synchronised and a clearly better cell was freed: that cell replaces the
  // reported one.
  if (k < kEmiTrueNear && !top && better != RRM_NO_ARFCN) {
    rrm63_58UpdateEmiFalseNearContext(&ctx, cell, Listed(better));
  } else if (k > kEmiTrueNear && top) {
    // More than two are synchronised and the reported one is among the best two: it stays and the
    // weakest gives way. With three synchronised cells and the first one reported, the lowest
    // level of the three leaves.
    rrm63_58UpdateEmiFalseNearContext(&ctx, weakest, nullptr);
  } else if (!top || unsuitable) {
    // Otherwise the cell goes if it is not among the best two or is barred without low priority. A
    // suitable top cell with no surplus changes nothing, and no request is sent.
    rrm63_58UpdateEmiFalseNearContext(&ctx, cell, nullptr);
  }
  rrm63_30CreMultiCtxReq(&ctx);
}

void rrm63_11UpdCtxEmiPowerInd() {
  for (T_cell_info* c = Begin(); c != End(); ++c) {
    const u8 l = rrm51_35GetRxLevFromLevelList(c->bcch_arfcn);
    // Level 0 means the scan has no value, and the old level stays. The two high bits are
    // preserved: 0xC5 with a new level of 30 becomes 0xDE.
    if (l != 0) c->rx_level = static_cast<u8>((c->rx_level & 0xC0) | (l & 0x3F));
    if (!rr62_05NoPlmnDecoded(c->lai)) rrm58_07CalculateC1(c);
  }
  // Follows the loop above, so the order rests on the C1 values computed from the new levels.
  rrm60_37SortCellListByC1();
  t_rrm_Context ctx;
  rrm63_65InitContext(&ctx);
  rrm63_60ResetDelaysOnBestNonCtxCells(kEmiTrueNear);
  rrm63_45EnsureStrongestLevCellsInNearCtx(&ctx);
  while (rrm63_70NoOfNearCells() < RRM_CTX_NEAR_MAX &&
         rrm63_66GetNearCellFromPowerLevelList(&ctx, kMinLevel, 1, nullptr)) {
  }
  const u8 s = SearchCellsOutside();
  // With two search cells and 31 contexts the sum reaches 33, and near and far cells are cut to
  // 30.
  if (rrm63_52GetContextSize() + s >= kMaxNearPlusFar) rrm63_53RemoveExcessFarCells(&ctx, kMaxContexts - s);
  rrm63_30CreMultiCtxReq(&ctx);
  FewEmiNearCells(ctx, kErrEmiPower);
}

bool rrm63_05UpdCtxStartPlmnSearch() {
  for (T_cell_info* c = Begin(); c != End(); ++c) {
    const u8 l = rrm51_35GetRxLevFromLevelList(c->bcch_arfcn);
    if (l != 0) c->rx_level = static_cast<u8>((c->rx_level & 0xC0) | (l & 0x3F));
    if (v_rrm_CampedStatus == RRM_CAMPED_LIMITED && !rr62_05NoPlmnDecoded(c->lai)) rrm58_07CalculateC1(c);
    if (InBa(s_rrm_IdleBaCells, c->bcch_arfcn)) {
      // Marks the cells of the camped area as evaluated for the time of the search.
      c->rxlev_access_min = static_cast<u8>(c->rxlev_access_min | RRM_EVALUATED_CELL);
    }
  }
  // The camped area's own carriers are no candidates.
  for (T_cell_info* c = Begin(); c != End(); ++c) rrm51_36SetPowerLevListSearchStatus(c->bcch_arfcn, 1);
  t_rrm_Context ctx;
  rrm63_65InitContext(&ctx);
  u8 p = 0;
  while (p < kMaxSearchCells && rrm63_66GetNearCellFromPowerLevelList(&ctx, kMinLevel, 3, nullptr)) ++p;
  // Nothing to search: returns before the near limit is lowered and before a request is sent.
  if (p == 0) return false;
  // The search cells take near places from layer 1: with four of them, two of the six remain for
  // the current PLMN.
  v_rrm_MaxNearCellsCurrentPlmn = static_cast<u8>(RRM_CTX_NEAR_MAX - p);
  u8 kept = 0;
  for (T_cell_info* c = Begin(); c != End(); ++c) {
    if (!rrm63_39IsNearCell(c)) continue;
    // The first near cells in list order keep their places. Search cells are not in the near
    // state, so they are not counted here.
    if (kept < v_rrm_MaxNearCellsCurrentPlmn) {
      ++kept;
      continue;
    }
    rrm63_35CreateFarCell(&ctx, c, 1);
    rrm_SetBsicState(c, RRM_BSIC_DROPPED);
    RaiseRefLevel(*c);
  }
  if (rrm63_52GetContextSize() + p > kMaxContexts) rrm63_53RemoveExcessFarCells(&ctx, kMaxContexts - p);
  rrm63_30CreMultiCtxReq(&ctx);
  return true;
}

// Ends the search and restores the near limit. Mode 0 deletes the context of the cell in the
// indication, mode 1 those of the search cells, and mode 2 turns search cells of the idle BA list
// into near cells.
void rrm63_06UpdCtxStopPlmnSearch(u8 vp_Mode) {
  v_rrm_MaxNearCellsCurrentPlmn = RRM_CTX_NEAR_MAX;
  t_rrm_Context ctx;
  rrm63_65InitContext(&ctx);
  switch (vp_Mode) {
    case 0:
      if (T_cell_info* c = Listed(IndicationArfcn())) {
        if (rrm63_38GetContextCellType(c) != RRM_CTX_TYPE_NONE) rrm63_36RemoveFromContext(&ctx, c);
      }
      break;
    case 1:
      for (T_cell_info* c = Begin(); c != End(); ++c) {
        if (rrm63_41IsPlmnSearchCell(c)) rrm63_36RemoveFromContext(&ctx, c);
      }
      break;
    case 2:
      for (T_cell_info* c = Begin(); c != End(); ++c) {
        if (!rrm63_41IsPlmnSearchCell(c)) continue;
        if ((v_rrm_CampedStatus == RRM_CAMPED_NORMAL || v_rrm_CampedStatus == RRM_CAMPED_PACKET_51) &&
            InBa(s_rrm_IdleBaCells, c->bcch_arfcn)) {
          // This also clears the search mark. Search cells not converted here keep it, and those
          // outside the BA list are deleted when the list is synchronised below.
          rrm63_33SetContextFlag(c, 1);
        }
      }
      break;
    default:
      rrm_Report(kErrStopMode + vp_Mode);
      break;
  }
  if (vp_Mode == 0 || vp_Mode == 2) rrm63_50SynchCellListWithBA(&ctx, &s_rrm_IdleBaCells, 0, 1);
  rrm63_30CreMultiCtxReq(&ctx);
  ClearPowerLevelList();
  for (T_rrm_FalseNearInfo& f : a_rrm_FalseNearInfo) {
    f.arfcn = RRM_NO_ARFCN;
    f.RecvFalseNearSysinfoFlags = 0;
    if (f.msgPtr != nullptr) {
      // The stored messages belong to these slots. The pointer is cleared after the release, so
      // that rrm64_11ProcessNearCellBaList finds the slot empty and does not release it again.
      RtkReleaseMemory(f.msgPtr);
      f.msgPtr = nullptr;
    }
  }
}

// Maps an event to its context update. Only event 14 can return 1, meaning that a PLMN search got
// at least one cell; the others return 0 whatever happened.
u8 rrm63_02CreMultiCtxReq(u8 vp_Event) {
  switch (vp_Event) {
    case 0:
    case 15:
      rrm63_07UpdCtxBadNearCell(IndicationArfcn());
      return 0;
    case 1:
      rrm63_01UpdCtxSelToIdle();
      return 0;
    case 2:
      rrm63_02UpdCtxSelToEmi();
      return 0;
    case 3:
      // Event 3 depends on whether a PLMN search runs, while event 7 takes the idle path in either
      // case.
      if (PlmnSearchRuns()) {
        rrm63_10UpdCtxReselectToGap();
      } else {
        rrm63_09UpdCtxReselectToIdle();
      }
      return 0;
    case 4:
      rrm63_08UpdCtxReselectToEmi();
      return 0;
    case 5:
    case 11:
    case 12:
      rrm63_04UpdCtxSynchWithBA(&s_rrm_IdleBaCells);
      return 0;
    case 6:
      rrm63_13UpdCtxMeasureInd(1);
      return 0;
    case 7:
      rrm63_09UpdCtxReselectToIdle();
      return 0;
    case 8:
      rrm63_11UpdCtxEmiPowerInd();
      return 0;
    case 9:
      rrm63_03UpdCtxHandoOnNewServCell(p_rrm_CampedCellPtr);
      return 0;
    case 10:
      rrm63_12UpdCtxEmiChangeNearCell(IndicationArfcn());
      return 0;
    case 13:
      rrm63_13UpdCtxMeasureInd(0);
      return 0;
    case 14:
      return rrm63_05UpdCtxStartPlmnSearch() ? 1 : 0;
    case 16:
      rrm63_06UpdCtxStopPlmnSearch(1);
      return 0;
    case 17:
      rrm63_06UpdCtxStopPlmnSearch(2);
      return 0;
    case 18:
      rrm63_06UpdCtxStopPlmnSearch(0);
      return 0;
    case 19:
      rrm63_13UpdCtxMeasureInd(3);
      return 0;
    default:
      rrm_Report(kErrEvent + vp_Event);
      return 0;
  }
}
