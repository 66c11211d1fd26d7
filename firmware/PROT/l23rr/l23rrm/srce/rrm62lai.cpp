// PLMN lists, band indicators and forbidden location areas: the best cell seen per PLMN during
// a PLMN search (the PLMN list and, during an all-PLMN search, the visible list, at most 10
// PLMNs each), the BAND_INDICATOR of SI1 per PLMN in a 20-slot ring, and the 15 forbidden
// location areas (most recent first, cleared every 12 hours).
#include <cstring>

#include "l1a_prim.h"
#include "rrhdl.h"
#include "rrm_celldb.h"
#include "rrml1.h"

// A row of five zero octets ends the list, so the used rows must stay packed from row 0; a zero
// row in the middle would hide the areas behind it from the search.
u8 a_rrm_ForbidenLaiList[RRM_NB_FORBIDDEN_LAI][5] = {};
// A zero PLMN ends this list in the same way, and the zero initial value makes it empty, with the
// first write going to slot 0.
T_rrm_PlmnBandIndList s_rrm_PlmnBandIndList = {};

namespace {

constexpr u8 kNbBandInd = 20;
constexpr u8 kNoSlot = 255;
constexpr u8 kSi3LaiAt = 5, kSi3CellSelAt = 14, kSi3RachAt = 16;  // octets of the 23-octet block
constexpr u8 kSi4LaiAt = 3, kSi4CellSelAt = 8, kSi4RachAt = 10;
constexpr u8 kCellBarAccess = 0x02;  // first octet of the RACH control parameters

bool AllZero(const u8* pp_Octets, u8 vp_Len) {
  for (u8 i = 0; i < vp_Len; ++i) {
    if (pp_Octets[i] != 0) return false;
  }
  return true;
}

// Takes the first three octets of a LAI, the PLMN part. The other members of the result are not
// set here; SamePlmn and SearchIn compare just these three octets.
T_plmn_selected PlmnOf(const u8* pp_Lai) {
  T_plmn_selected p;
  std::memcpy(&p, pp_Lai, 3);
  return p;
}

bool SamePlmn(const T_plmn_selected& a, const T_plmn_selected& b) { return std::memcmp(&a, &b, 3) == 0; }

// Returns the index of the PLMN, or kNoSlot. A count above 11 is cut to 11, which bounds the scan
// whatever the caller passes.
u8 SearchIn(const T_rrm_PlmnList& l, u8 vp_Count, const T_plmn_selected* pp_Plmn) {
  const u8 n = vp_Count < 11 ? vp_Count : 11;
  for (u8 i = 0; i < n; ++i) {
    if (std::memcmp(&l.Plmn[i], pp_Plmn, 3) == 0) return i;
  }
  return kNoSlot;
}

// High octet first: octets 0x12, 0x34 at positions 3 and 4 give 0x1234.
u16 LacOf(const u8* pp_Lai) { return static_cast<u16>((pp_Lai[3] << 8) | pp_Lai[4]); }

void Take(T_rrm_PlmnList& l, u8 i, const T_cell_info& c) {
  l.Plmn[i].CellInfo = 1;
  l.arfcn[i] = c.bcch_arfcn;
  l.Rxlevel[i] = c.rx_level;
  l.info[i] = c.cell_bar_qualify;
  l.lac[i] = LacOf(c.lai);
}

// Offers a cell of a listed PLMN to its slot; true when the slot took it.
bool OfferToSlot(T_rrm_PlmnList& l, u8 i, const T_cell_info& c, bool vp_Usable, bool vp_CheckForbiddenLowPrio) {
  const bool forbidden = rr62_01LaiInForbidenList(c.lai);
  // AddTo leaves CellInfo at 0 when the PLMN was first seen in a forbidden area. The first usable
  // cell outside such an area then takes the slot, whatever its level.
  if (l.Plmn[i].CellInfo != 1) {
    if (forbidden || !vp_Usable) return false;
    Take(l, i, c);
    return true;
  }
  // A normal-priority cell displaces a low-priority one without a level comparison: at level 10 it
  // still replaces a low-priority cell at level 40. A forbidden area blocks this only when the
  // caller asks for that check, which is done for the PLMN list and not for the visible list.
  if (l.info[i] == 1 && c.cell_bar_qualify == 0) {
    if (!vp_Usable || (vp_CheckForbiddenLowPrio && forbidden)) return false;
    Take(l, i, c);
    return true;
  }
  // The same carrier again only refreshes the level, downwards too, so that later offers are
  // compared with its present strength. It is no new find, hence false.
  if (l.arfcn[i] == c.bcch_arfcn) {
    l.Rxlevel[i] = c.rx_level;
    return false;
  }
  // The level must be strictly higher, so at equal levels the recorded cell stays. A low-priority
  // cell cannot displace a normal one, however strong it is.
  if (c.rx_level > l.Rxlevel[i] && vp_Usable && !forbidden && !(c.cell_bar_qualify == 1 && l.info[i] == 0)) {
    Take(l, i, c);
    return true;
  }
  return false;
}

void AddTo(T_rrm_PlmnList& l, const T_cell_info* pp_Cell, const T_plmn_selected* pp_Plmn) {
  // A full list or a null argument is ignored without a report. Duplicates are not looked for
  // here: callers search the list first.
  if (pp_Cell == nullptr || pp_Plmn == nullptr || l.Number >= RRM_MAX_PLMNS) return;
  // The country test compares the first two PLMN octets with the PLMNs listed so far. With an
  // empty list there is nothing to compare, so the first PLMN causes no reset.
  if ((v_rrm_CampedStatus == RRM_NOT_CAMPED || v_rrm_CampedStatus == RRM_CAMPED_LIMITED) && l.Number > 0) {
    bool sameCountry = false;
    for (u8 i = 0; i < l.Number; ++i) {
      if (l.Plmn[i].mcc[0] == pp_Plmn->mcc[0] && l.Plmn[i].mcc[1] == pp_Plmn->mcc[1]) sameCountry = true;
    }
    // A new country: search its carriers afresh.
    if (!sameCountry) rrm51_41ResetAllPowerLevListSearchStatus(6);
  }
  const u8 i = l.Number;
  std::memcpy(&l.Plmn[i], pp_Plmn, 3);
  l.Plmn[i].CellInfo = rr62_01LaiInForbidenList(pp_Cell->lai) ? 0 : 1;
  l.Rxlevel[i] = pp_Cell->rx_level;
  l.arfcn[i] = pp_Cell->bcch_arfcn;
  l.info[i] = pp_Cell->cell_bar_qualify;
  l.lac[i] = LacOf(pp_Cell->lai);
  ++l.Number;
}

// A barred cell is refused only while its cell_bar_qualify is 0; barred with cell_bar_qualify 1 it
// still counts, as a low-priority cell.
bool Recordable(const T_cell_info& c) {
  return !rr62_05NoPlmnDecoded(c.lai) && c.rx_level >= 2 && !rrm60_C1Bad(&c) &&
         !((c.flags & RRM_CELL_BARRED) && c.cell_bar_qualify == 0);
}

}  // namespace

// ---- Location areas --------------------------------------------------------------------------------------
bool rr62_05NoPlmnDecoded(const u8* pp_Lai) { return AllZero(pp_Lai, 3); }
bool rr62_04ValidLai(const u8* pp_Lai) { return !AllZero(pp_Lai, 5); }

// The scan stops at the first zero row, so an all-zero LAI is reported as not forbidden.
bool rr62_01LaiInForbidenList(const u8* pp_Lai) {
  for (const auto& slot : a_rrm_ForbidenLaiList) {
    if (AllZero(slot, 5)) return false;
    if (std::memcmp(slot, pp_Lai, 5) == 0) return true;
  }
  return false;
}

void rr62_02AddForbLaiList(const u8* pp_Lai) {
  // An all-zero LAI would end the list: not a location area.
  if (!rr62_04ValidLai(pp_Lai) || rr62_01LaiInForbidenList(pp_Lai)) return;
  // The rows overlap, hence memmove. With 15 rows, 14 * 5 = 70 octets move down by one row, and
  // the oldest area falls off the end when the list is full. An area already listed returned above
  // and keeps its place.
  std::memmove(a_rrm_ForbidenLaiList[1], a_rrm_ForbidenLaiList[0], (RRM_NB_FORBIDDEN_LAI - 1) * 5);
  std::memcpy(a_rrm_ForbidenLaiList[0], pp_Lai, 5);
}

void rr62_03ResetForbidenLaiList() {
  std::memset(a_rrm_ForbidenLaiList, 0, sizeof a_rrm_ForbidenLaiList);
  // With no area forbidden any more, the cells recorded for the listed PLMNs count as available
  // again, so OfferToSlot goes back to comparing priority and level for them.
  for (u8 i = 0; i < s_rrm_PlmnList.Number && i < 11; ++i) s_rrm_PlmnList.Plmn[i].CellInfo = 1;
  // Stopped before it is started, so the period runs anew from this reset even when the reset did
  // not come from the timer.
  rrm51_10StopTimer(T_RRM_FORBIDDEN_LAI);
  rrm51_09StartTimer(T_RRM_FORBIDDEN_LAI);
}

t_RtkState rr62_03ResetForbidenLaiListAndRestartTimer(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  rr62_03ResetForbidenLaiList();
  return nullptr;
}

// A cell of the selected PLMN in a forbidden area counts as not selected. DelayEmiCell relies on
// this too: such a cell gets the long delay meant for other PLMNs.
bool rrm60_31SelectedPlmn(const u8* pp_Lai) {
  if (rrm54_19NoPlmnReq() || rr62_01LaiInForbidenList(pp_Lai)) return false;
  const T_plmn_selected p = PlmnOf(pp_Lai);
  return guf5_13CmpPlmn(&p, &s_rrm_SelectedPlmn, nullptr);
}

// Reads the camped cell's stored system information, SI3 first and SI4 as the fallback; a non-zero
// first octet marks a stored row. Forbidden areas are not consulted, unlike in
// rrm60_31SelectedPlmn.
bool rrm57_08SelectedPlmn() {
  const u8* lai = nullptr;
  if (a_rrm_CampedSysinfo[RRM_ROW_SI3][0] != 0) {
    lai = &a_rrm_CampedSysinfo[RRM_ROW_SI3][kSi3LaiAt];
  } else if (a_rrm_CampedSysinfo[RRM_ROW_SI4][0] != 0) {
    lai = &a_rrm_CampedSysinfo[RRM_ROW_SI4][kSi4LaiAt];
  } else {
    rrm_Report(RRM_ERR_NO_SI3_SI4);
    return false;
  }
  const T_plmn_selected p = PlmnOf(lai);
  return guf5_13CmpPlmn(&p, &s_rrm_SelectedPlmn, nullptr);
}

// ---- PLMN lists ------------------------------------------------------------------------------------------
u8 rrm64_02SearchPlmnInPlmnList(u8 vp_Count, const T_plmn_selected* pp_Plmn) {
  return SearchIn(s_rrm_PlmnList, vp_Count, pp_Plmn);
}
u8 rrm64_02SearchPlmnInVisiblePlmnList(u8 vp_Count, const T_plmn_selected* pp_Plmn) {
  return SearchIn(s_rrm_VisiblePlmnList, vp_Count, pp_Plmn);
}

void rrm64_03AddPlmnInPlmnList(const T_cell_info* pp_Cell, const T_plmn_selected* pp_Plmn) {
  AddTo(s_rrm_PlmnList, pp_Cell, pp_Plmn);
}
void rrm64_12AddVisiblePlmnInPlmnList(const T_cell_info* pp_Cell, const T_plmn_selected* pp_Plmn) {
  AddTo(s_rrm_VisiblePlmnList, pp_Cell, pp_Plmn);
}

// Takes the block from the message in hand. Type and body length are checked before the copy, and
// the copy into a local structure avoids relying on the alignment of the message body.
u8 rrm57_06PlmnFound(u8 vp_Mode) {
  if (p_rrm_InFsmMsgPtr == nullptr || p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType != PH_CCCH_IND ||
      rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(Ph_CcchInd_t)) {
    return 0;
  }
  Ph_CcchInd_t ind;
  std::memcpy(&ind, rrm_Body(p_rrm_InFsmMsgPtr), sizeof ind);
  return rrm57_06PlmnFoundInBlock(vp_Mode, ind.Arfcn, ind.Data);
}

// Returns 1 when the block gave a PLMN a new or better cell, or, in mode 2, when it shows the home
// PLMN on a suitable cell. The block must reach at least to the RACH octet, and its carrier must
// be in the cell list.
u8 rrm57_06PlmnFoundInBlock(u8 vp_Mode, u16 vp_Arfcn, const u8* pp_Si) {
  u8 laiAt, selAt, rachAt;
  if (pp_Si[2] == RRM_MT_SI3) {
    laiAt = kSi3LaiAt, selAt = kSi3CellSelAt, rachAt = kSi3RachAt;
  } else if (pp_Si[2] == RRM_MT_SI4) {
    laiAt = kSi4LaiAt, selAt = kSi4CellSelAt, rachAt = kSi4RachAt;
  } else {
    return 0;
  }
  T_cell_info* cell = rrm60_FindCell(vp_Arfcn);
  if (cell == nullptr) {
    rrm_Report(RRM_ERR_PLMN_CELL_MISSING);
    return 0;
  }
  // A record of the cell as this block describes it.
  T_cell_info t;
  // The evaluation works on a copy, so the listed record keeps its own parameters. Level and
  // priority come from the list, the rest from the block.
  rrm60_23InitCell(&t);
  t.bcch_arfcn = cell->bcch_arfcn;
  t.rx_level = cell->rx_level;
  t.cell_bar_qualify = cell->cell_bar_qualify;
  // The five low bits are the power and the three high bits belong to another field: 0x65 gives 5.
  // In the listed records those three bits hold the delay level.
  t.ms_txpwr_max_cch = static_cast<u8>(pp_Si[selAt] & 0x1F);
  t.rxlev_access_min = static_cast<u8>(pp_Si[selAt + 1] & 0x3F);
  std::memcpy(t.lai, pp_Si + laiAt, 5);
  // C1 depends on the level and the two access parameters, so it can be computed only after they
  // are filled in.
  rrm58_07CalculateC1(&t);
  const bool barred = (pp_Si[rachAt] & kCellBarAccess) != 0;
  const bool ok = !barred && !rrm60_C1Bad(&t);
  const T_plmn_selected plmn = PlmnOf(t.lai);
  const bool usablePlmn = !rr62_05NoPlmnDecoded(t.lai);

  if (vp_Mode == 2) {
    if (!guf5_4HomePlmn(&plmn)) return 0;
    // The selected PLMN is set as soon as the home PLMN is recognised, even if the cell then
    // proves unsuitable and 0 is returned.
    s_rrm_SelectedPlmn = plmn;
    if (!ok || !usablePlmn) return 0;
    // Points to the listed record, since the copy ends with this call.
    p_rrm_ActLevPtr = cell;
    return 1;
  }
  u8 result = 0;
  const u8 slot = rrm64_02SearchPlmnInPlmnList(s_rrm_PlmnList.Number, &plmn);
  if (slot != kNoSlot) {
    // During selection, a cell of the selected PLMN is not added as a new entry; a PLMN already
    // listed is still updated above.
    if (OfferToSlot(s_rrm_PlmnList, slot, t, ok, true)) result = 1;
  } else if (ok && usablePlmn && s_rrm_PlmnList.Number < RRM_MAX_PLMNS &&
             !(rrm60_31SelectedPlmn(t.lai) && rr_ActiveState() == s_rrm_Sel)) {
    rrm64_03AddPlmnInPlmnList(&t, &plmn);
    result = 1;
  }
  if (s_rrm_Flags.all_plmns_search) {
    const u8 v = rrm64_02SearchPlmnInVisiblePlmnList(s_rrm_VisiblePlmnList.Number, &plmn);
    if (v != kNoSlot) {
      if (OfferToSlot(s_rrm_VisiblePlmnList, v, t, ok, false)) result = 1;
    } else if (ok && usablePlmn && s_rrm_VisiblePlmnList.Number < RRM_MAX_PLMNS) {
      rrm64_12AddVisiblePlmnInPlmnList(&t, &plmn);
      result = 1;
    }
  }
  return result;
}

// Adds the PLMNs that are missing and never updates a listed one, so the first recordable cell in
// list order represents its PLMN. The order of the cell list therefore decides the result.
void rrm60_49CrePlmnList() {
  const u8 n = rrm60_NumberOfCells();
  const u8 max = n < v_rrm_MaxNumberSearchedArfcn ? n : v_rrm_MaxNumberSearchedArfcn;
  for (u8 i = 0; i < max; ++i) {
    const T_cell_info& c = a_rrm_CellList[i];
    if (!Recordable(c)) continue;
    const T_plmn_selected p = PlmnOf(c.lai);
    if (rrm64_02SearchPlmnInPlmnList(s_rrm_PlmnList.Number, &p) == kNoSlot) rrm64_03AddPlmnInPlmnList(&c, &p);
    if (s_rrm_Flags.all_plmns_search &&
        rrm64_02SearchPlmnInVisiblePlmnList(s_rrm_VisiblePlmnList.Number, &p) == kNoSlot) {
      rrm64_12AddVisiblePlmnInPlmnList(&c, &p);
    }
  }
}

void rrm60_29SaveCampedCellData() {
  std::memset(&s_rrm_PlmnList, 0, sizeof s_rrm_PlmnList);
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    if (!rr62_05NoPlmnDecoded(c.lai) && c.rx_level >= 2 && !rrm60_C1Bad(&c) && rrm64_04CrNormalPriorityCell(&c)) {
      c.rxlev_access_min |= RRM_RXMIN_EVALUATED;
      if (s_rrm_Flags.all_plmns_search) {
        const T_plmn_selected p = PlmnOf(c.lai);
        const u8 v = rrm64_02SearchPlmnInVisiblePlmnList(s_rrm_VisiblePlmnList.Number, &p);
        if (v != kNoSlot) {
          // The visible list keeps the highest level met for the PLMN; the carrier and area
          // recorded there stay as they were.
          if (c.rx_level > s_rrm_VisiblePlmnList.Rxlevel[v]) s_rrm_VisiblePlmnList.Rxlevel[v] = c.rx_level;
        } else {
          rrm64_12AddVisiblePlmnInPlmnList(&c, &p);
        }
      }
    } else {
      c.rxlev_access_min = static_cast<u8>(c.rxlev_access_min & ~RRM_RXMIN_EVALUATED);
    }
  }
  // Sorted after the loop, so no record changes place while the loop walks the list.
  rrm60_37SortCellListByC1();
}

// ---- Band indicators -------------------------------------------------------------------------------------
bool rrm64_10SearchPlmnInPlmnBandIndList(const T_plmn_selected* pp_Plmn, u8* pp_BandInd) {
  *pp_BandInd = (v_rrm_ConfigFreqBand & RRM_CFG_1900) ? 1 : 0;
  // The default set above stands when false is returned, so the caller has an indicator to decode
  // with even for an unknown PLMN.
  for (u8 i = 0; i < kNbBandInd; ++i) {
    const T_plmn_selected& p = s_rrm_PlmnBandIndList.plmn[i];
    if (AllZero(&p.mcc[0], 3)) return false;
    if (SamePlmn(p, *pp_Plmn)) {
      *pp_BandInd = s_rrm_PlmnBandIndList.bandInd[i];
      return true;
    }
  }
  return false;
}

void rrm64_09UpdatePlmnBandIndList(const T_plmn_selected* pp_Plmn, u8 vp_BandInd) {
  for (u8 i = 0; i < kNbBandInd; ++i) {
    const T_plmn_selected& p = s_rrm_PlmnBandIndList.plmn[i];
    if (AllZero(&p.mcc[0], 3)) break;
    if (SamePlmn(p, *pp_Plmn)) {
      s_rrm_PlmnBandIndList.bandInd[i] = vp_BandInd;
      return;
    }
  }
  u8 next = s_rrm_PlmnBandIndList.next < kNbBandInd ? s_rrm_PlmnBandIndList.next : 0;
  T_plmn_selected camped;
  // With next at 19 and the camped PLMN in slot 19, the new PLMN goes to slot 0 and next becomes
  // 1.
  if (rrm_CampedCellPlmn(&camped) && SamePlmn(s_rrm_PlmnBandIndList.plmn[next], camped)) {
    next = static_cast<u8>((next + 1) % kNbBandInd);  // the camped PLMN's indicator is kept
  }
  s_rrm_PlmnBandIndList.plmn[next] = *pp_Plmn;
  s_rrm_PlmnBandIndList.bandInd[next] = vp_BandInd;
  s_rrm_PlmnBandIndList.next = static_cast<u8>((next + 1) % kNbBandInd);
}

u8 rrm64_01SearchArfcnInBa(u16 vp_Arfcn, const T_radio_freq_no* pp_Ba) {
  // RRM_NO_ARFCN is the end marker of the list, not a carrier that can be found.
  if (vp_Arfcn == RRM_NO_ARFCN) return kNoSlot;
  for (u8 i = 0; i < 32; ++i) {
    if (pp_Ba[i] == RRM_NO_ARFCN) return kNoSlot;
    if (pp_Ba[i] == vp_Arfcn) return i;
  }
  return kNoSlot;
}

// ---- False near cells ------------------------------------------------------------------------------------
void rrm64_11ProcessNearCellBaList(u8 vp_Slot) {
  if (vp_Slot >= RRM_NB_FALSE_NEAR) return;
  T_rrm_FalseNearInfo& slot = a_rrm_FalseNearInfo[vp_Slot];
  T_FsmMsg* msg = slot.msgPtr;
  // The slot owns a stored message. From here on, the path runs to the release at the end whether
  // or not the cell proves usable, so the slot is freed in both cases.
  if (msg == nullptr) return;
  const T_cell_info* cell = rrm60_FindCell(slot.arfcn);
  if (cell != nullptr && !rrm60_C1Bad(cell) && !(cell->flags & RRM_CELL_BARRED) &&
      msg->s_MsgHeader.v_OperationType == PH_CCCH_IND && rrm_BodyLength(msg) >= sizeof(Ph_CcchInd_t)) {
    Ph_CcchInd_t ind;
    std::memcpy(&ind, rrm_Body(msg), sizeof ind);
    const u8* ncd = ind.Data + 3;  // neighbour cell description of SI2
    T_radio_freq_no list[RRM_BA_CAPACITY];
    // Filled with the end marker first, so the loop below stops behind the last decoded carrier.
    for (T_radio_freq_no& a : list) a = RRM_NO_ARFCN;
    const u8 band = rrm64_06ArfcnInWhichBand(cell->bcch_arfcn);
    const T_plmn_selected plmn = PlmnOf(cell->lai);
    u8 bandInd = 0;
    const bool known = rrm64_10SearchPlmnInPlmnBandIndList(&plmn, &bandInd);
    if ((v_rrm_ConfigFreqBand & 0x3E) == 0x04) {
      rrm57_02CnvFreqBitPattToFreqList(ncd, list, RRM_BA_CAPACITY);
    } else {
      rrm57_22DecodeFreqList(ncd, 16, list, RRM_BA_CAPACITY, 0, band, bandInd);
    }
    // Without an indicator for the PLMN, 512-810 are ambiguous on a DCS + PCS handset.
    const bool ambiguous = !known && band != RRM_BAND_1800 && band != RRM_BAND_1900 &&
                           (v_rrm_ConfigFreqBand & RRM_CFG_1800) && (v_rrm_ConfigFreqBand & RRM_CFG_1900);
    for (const T_radio_freq_no a : list) {
      if (a == RRM_NO_ARFCN) break;
      const u16 n = static_cast<u16>(a & 0x3FF);
      // An ambiguous carrier such as 600 keeps its search status, while 811 is marked.
      if (ambiguous && n >= 512 && n <= 810) continue;
      rrm51_36SetPowerLevListSearchStatus(a, 1);
    }
  }
  RtkReleaseMemory(msg);
  slot.msgPtr = nullptr;
}
