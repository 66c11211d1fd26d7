// Cell selection and reselection criteria (GSM 05.08 6.4 and 6.6.2, GSM 03.22): the path-loss
// criterion C1, the reselection criterion C2 with the temporary offset during the penalty time,
// CELL_RESELECT_HYSTERESIS towards other location areas, the access-class rules, when a cell
// change is needed and which cell to try next.
#include <cstring>
#include <initializer_list>

#include "l1a_prim.h"
#include "rrhdl.h"
#include "rrm81gres.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrml1.h"

// The value 3 hands the choice for reasons 1, 4, 10 and 11 to rrm81_15ReselectCellLeftGprs; with 2
// the C1 and C2 values of this unit decide. rrm58_25InitCellRes sets it anew at each start.
u8 v_rrm_ReselectionType = 2;
// Set to 15 or 0 by rrm58_44UpdateLaChangeCounter after an accepted cell change. While it is not
// zero, a neighbour must be another 5 dB better to trigger, which damps hopping back and forth.
u8 v_rrm_LaChangeCounter = 0;
u16 v_rrm_OldCellArfcn = RRM_NO_ARFCN;

namespace {

// A C1 equal to the threshold still passes in rrm58_07CalculateC1, so -5 is good and -6 is bad;
// with a test SIM 0 is good and -1 is bad.
constexpr s16 kC1Threshold = -5, kC1ThresholdTestSim = 0;
constexpr s16 kIntroducedHysteresis = 3;  // dB
constexpr s16 kLaChangeMargin = 5;        // dB, within 15 s of the last reselection
constexpr u8 kPenaltyNone = 31;           // PENALTY_TIME 31: CELL_RESELECT_OFFSET is subtracted
constexpr u8 kTempOffsetInfinity = 7;
constexpr s16 kC2Infinity = -6;
constexpr u8 kMinLevel = 2;
constexpr u8 kSi3CellSelAt = 14;  // octet of CELL_RESELECT_HYSTERESIS | MS_TXPWR_MAX_CCH in the SI3 block

bool SameLai(const u8* pp_A, const u8* pp_B) { return std::memcmp(pp_A, pp_B, 5) == 0; }

T_plmn_selected PlmnOf(const u8* pp_Lai) {
  T_plmn_selected p;
  std::memcpy(&p, pp_Lai, 3);
  return p;
}

// The digits are BCD with the first one in the low nibble. Octets 0x62 0xF2 give 2 * 100 + 6 * 10
// + 2 = 262; the high nibble of the second octet is not part of the MCC.
u16 Mcc(const u8* pp_Plmn) {
  return static_cast<u16>((pp_Plmn[0] & 0x0F) * 100 + (pp_Plmn[0] >> 4) * 10 + (pp_Plmn[1] & 0x0F));
}

bool InState(std::initializer_list<const t_OperationDescriptor*> vp_States) {
  const t_RtkState s = rr_ActiveState();
  for (const t_OperationDescriptor* t : vp_States) {
    if (s == t) return true;
  }
  return false;
}

// Classes held (own) and barred (cell), in one 16-bit word: bit n = class n (bit 10 the cell's EC).
u16 OwnClasses() {
  // Octet 0 holds classes 15 to 8 and octet 1 classes 7 to 0, the order in which the cell
  // broadcasts them, so own and barred words can be masked against each other directly.
  return static_cast<u16>((v_rrm_OwnMsAccessControlClass[0] << 8) | v_rrm_OwnMsAccessControlClass[1]);
}
u16 BarredClasses() { return static_cast<u16>((v_rrm_AccessControlClass[0] << 8) | v_rrm_AccessControlClass[1]); }
constexpr u16 kClass11And15 = (1u << 11) | (1u << 15), kClass12To14 = (1u << 12) | (1u << 13) | (1u << 14);

// Last IMSI digit (the handset's ordinary class outside the home country); 0xFF when unknown.
u8 LastImsiDigit() {
  const u8 len = v_rrm_MsIdentity.length < sizeof v_rrm_MsIdentity.imsi_con ? v_rrm_MsIdentity.length
                                                                            : sizeof v_rrm_MsIdentity.imsi_con;
  if (len == 0) return 0xFF;
  const u8 last = v_rrm_MsIdentity.imsi_con[len - 1];
  // Odd number of digits: the last digit is in the high nibble; even: the high nibble is 0xF filler.
  const bool odd = (v_rrm_MsIdentity.imsi_con[0] & 0x08) != 0;
  // The first octet carries the identity's parity bit in its low nibble, so a one-octet identity
  // can have its digit only in the high nibble. With 15 digits in 8 octets the high nibble of the
  // last octet is taken, with 14 digits the low one.
  const u8 d = (odd || len == 1) ? static_cast<u8>(last >> 4) : static_cast<u8>(last & 0x0F);
  return d <= 9 ? d : 0xFF;
}

void ClearSi1RowAndFlags() {
  a_rrm_CampedSysinfo[RRM_ROW_SI1][0] = 0;
  v_rrm_ReceivedSysinfoFlags = 0;
}

template <typename F>
void ForEachCell(F f) {
  // The list ends at the first record without a carrier, or at the array end when it is full.
  // Records behind that end marker are stale and are not visited.
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) f(a_rrm_CellList[i]);
}

bool IsLastCamped(const T_cell_info* pp_Cell) { return pp_Cell->bcch_arfcn == v_rrm_LastCampedArfcn; }

// Makes a chosen cell the searched cell: excluded from further choices, selected state.
void Choose(T_cell_info* pp_Cell) {
  // p_rrm_CampedCellPtr keeps pointing at the old cell here; it moves only once the new cell is
  // accepted. The exclusion makes the next call of rrm58_29ReselectCellLeft go on to another cell
  // if this one fails.
  p_rrm_SearchedCellPtr = pp_Cell;
  pp_Cell->flags |= RRM_CELL_EXCLUDED;
  if (p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr != pp_Cell) {
    rrm60_SetCellState(p_rrm_CampedCellPtr, RRM_CS_NEAR);
  }
  rrm60_SetCellState(pp_Cell, RRM_CS_SERVING);
}

}  // namespace

// ---- C1 and C2 -----------------------------------------------------------------------------------------
s16 rrm81_25C1Calculation(T_cell_info* pp_Cell) {
  // The power conversions depend on the band of the cell's carrier.
  const u8 band = rrm64_06ArfcnInWhichBand(pp_Cell->bcch_arfcn);
  // This must precede the two power calls below. An unknown band (0) leaves the band of the
  // previous calculation in place.
  if (band != 0) v_rrm_FreqBandInCell = band;
  const s16 p = rrm51_25MaxOutputRFPower();
  const s16 t = rrm51_24PowerLevelToNominalPower(static_cast<u8>(pp_Cell->ms_txpwr_max_cch & 0x1F));
  // Only a cell that allows more power than the handset can give is penalised. With level 30,
  // minimum 10, a permitted 33 dBm and a handset maximum of 30 dBm, C1 is 30 - 10 - 3 = 17.
  const s16 excess = t > p ? static_cast<s16>(t - p) : 0;
  return static_cast<s16>(pp_Cell->rx_level - (pp_Cell->rxlev_access_min & 0x3F) - excess);
}

void rrm58_07CalculateC1(T_cell_info* pp_Cell) {
  const bool camped = pp_Cell == p_rrm_CampedCellPtr;
  // A far neighbour gets zeros in these states and leaves early, so its RRM_CELL_C1_BAD flag stays
  // as it was. Callers must not read the zero as a measured value.
  if (!camped && rrm60_CellState(pp_Cell) == RRM_CS_FAR && InState({s_rrm_Idl, s_rrm_I51, s_rrm_Ptr})) {
    pp_Cell->c1 = 0;
    pp_Cell->FtmC1 = pp_Cell->FtmC2 = 0;
    return;
  }
  const s16 c1 = rrm81_25C1Calculation(pp_Cell);
  pp_Cell->c1 = c1;
  // The plain C1 is kept separately because pp_Cell->c1 may be overwritten with C2 at the end of
  // this method.
  pp_Cell->FtmC1 = c1;
  if (camped) s_rrm_Flags.first_camped_c1_below_0 = c1 < 0 ? 1 : 0;
  const s16 threshold = rrm51_15SimTestCard() ? kC1ThresholdTestSim : kC1Threshold;
  if (c1 >= threshold) {
    pp_Cell->flags &= static_cast<u16>(~RRM_CELL_C1_BAD);
    if (camped) s_rrm_Flags.first_camped_c1_below_tolerance = 0;
  } else if (camped && v_rrm_CampedStatus != RRM_NOT_CAMPED) {
    // The serving cell is given one measurement period of tolerance.
    if (!s_rrm_Flags.first_camped_c1_below_tolerance) {
      // The first failure only notes itself; the second in a row marks the cell bad, and a good
      // value in between starts the count again. Each call for the camped cell is one step, so C1
      // values of -7, -3, -7 do not mark it, while -7, -7 do.
      s_rrm_Flags.first_camped_c1_below_tolerance = 1;
    } else {
      pp_Cell->flags |= RRM_CELL_C1_BAD;
      s_rrm_Flags.first_camped_c1_below_tolerance = 0;
    }
  } else {
    pp_Cell->flags |= RRM_CELL_C1_BAD;
  }
  const u8 st = v_rrm_CampedStatus;
  if (st == RRM_CAMPED_NORMAL || st == RRM_CAMPED_LIMITED || st == RRM_CAMPED_PACKET_51 ||
      (st == RRM_NOT_CAMPED && InState({s_rrm_Cch}))) {
    // C2 replaces C1 only after the threshold was judged, so RRM_CELL_C1_BAD reflects C1 and a
    // large reselect offset cannot make an unreachable cell look good. From here on, the field c1
    // is what the cells are ranked by.
    rrm58_36OverwriteC1ByC2(pp_Cell);
    pp_Cell->FtmC2 = pp_Cell->c1;
  }
}

void rrm58_36OverwriteC1ByC2(T_cell_info* pp_Cell) {
  const bool camped = pp_Cell == p_rrm_CampedCellPtr;
  if (v_rrm_CampedStatus == RRM_CAMPED_PACKET_51 && camped && pp_Cell->GprsReselParamUpdatedI51Flag) return;  // C2 = C1
  const s16 c1 = pp_Cell->c1;
  // The offset is coded in steps of 2 dB. With C1 = 20 and an offset of 5, a penalty time of 31
  // gives 20 - 10 = 10, any other penalty time starts from 20 + 10 = 30.
  const s16 cro = static_cast<s16>(pp_Cell->cell_reselect_offset * 2);
  const u8 pt = pp_Cell->penalty_time;
  if (pt == kPenaltyNone) {
    pp_Cell->c1 = static_cast<s16>(c1 - cro);
    return;
  }
  s16 c2 = static_cast<s16>(c1 + cro);
  // The coded penalty time runs in 20 s steps starting at 20 s: 0 gives 20 and 30 gives 620.
  const u16 penaltyEnd = static_cast<u16>(20 * pt + 20);
  // The temporary offset holds back cells that appeared only recently. The camped cell and the one
  // camped on last are exempt, so a return is not delayed. An offset of 2 takes 20 dB off; 7
  // replaces C2 by the fixed kC2Infinity, whatever C1 was.
  if (!camped && pp_Cell->bcch_arfcn != v_rrm_LastCampedArfcn && pp_Cell->penalty_time_timer <= penaltyEnd) {
    c2 = pp_Cell->temporary_offset == kTempOffsetInfinity ? kC2Infinity
                                                          : static_cast<s16>(c2 - pp_Cell->temporary_offset * 10);
  }
  pp_Cell->c1 = c2;
}

u8 rrm64_05GetIntroducedHysteresis() {
  if (rrm51_15SimTestCard() && v_rrm_CampedStatus != RRM_CAMPED_LIMITED) return 0;
  // A serving cell whose C1 has fallen below 0 loses the 3 dB advantage, so a neighbour can take
  // over earlier, even before the serving cell counts as bad.
  return s_rrm_Flags.first_camped_c1_below_0 ? 0 : static_cast<u8>(kIntroducedHysteresis);
}

// ---- Starting a reselection and deciding that one is needed ---------------------------------------------
void rrm58_25InitCellRes(u8 vp_Reason) {
  const u8 r = vp_Reason;
  T_cell_info* camped = p_rrm_CampedCellPtr;
  v_rrm_TargetSysinfoFlags = 0;  // nothing read on an earlier target is kept
  if (r != 1) ForEachCell([](T_cell_info& c) { c.GprsReselParamUpdatedI51Flag = 0; });
  v_rrm_ReselectionType = (v_rrm_CampedStatus == RRM_CAMPED_PACKET_52 || v_rrm_GprsParamRecdInPmo == 1) ? 3 : 2;
  // Reasons 4 and 14 go back to an earlier cell and therefore keep the data stored by the previous
  // start. Reason 7 stores no carrier, so no cell is treated as the last camped one. The C1 is
  // saved before hysteresis is added below.
  if (r != 4 && r != 14 && camped != nullptr) {
    v_rrm_LastCampedArfcn = r == 7 ? RRM_NO_ARFCN : camped->bcch_arfcn;
    v_rrm_LastCampedC1 = camped->c1;
    std::memcpy(v_rrm_LastCampedLai, camped->lai, 5);
  }
  const bool reevaluate = !(r == 4 || r == 10 || r == 13 || r == 14 || r == 16);
  const bool campedSelected = camped != nullptr && rrm60_31SelectedPlmn(camped->lai);
  ForEachCell([&](T_cell_info& c) {
    // Reasons 14 and 15 continue an earlier search, so the cells already tried stay excluded.
    if (r != 14 && r != 15) c.flags &= static_cast<u16>(~RRM_CELL_EXCLUDED);
    if (!reevaluate || v_rrm_ReselectionType != 2 || rr62_05NoPlmnDecoded(c.lai)) return;
    // The recalculation starts from a fresh value, which keeps the hysteresis added below from
    // piling up over repeated starts.
    rrm58_07CalculateC1(&c);
    if (rrm60_C1Bad(&c) || !campedSelected || !SameLai(c.lai, camped->lai)) return;
    // Demanding the hysteresis from other areas = granting it to the camped area.
    if (&c != camped && rrm60_CellState(&c) == RRM_CS_FAR && InState({s_rrm_Emi, s_rrm_Idl, s_rrm_I51, s_rrm_Ptr})) {
      return;
    }
    // With a hysteresis of 6, a cell of the camped area at 20 is ranked as 26, so a cell of
    // another area at 25 stays behind it and one at 27 goes ahead.
    c.c1 = static_cast<s16>(c.c1 + v_rrm_CellReselectHysteresis);
  });
  v_rrm_CellReselectReason = r;
  switch (r) {
    case 0:
    case 1:
      if (camped != nullptr && rrm60_C1Bad(camped)) rrm60_33SetCellDelay(camped);
      break;
    case 2:
    case 5:
      if (camped != nullptr) {
        // Reasons 2 and 5 rule the old cell out for this search as well as delaying it. Reasons 3
        // and 12 only delay it, so rrm58_29ReselectCellLeft may still return to it as a last
        // resort.
        camped->flags |= RRM_CELL_EXCLUDED;
        camped->timer_counters = 5;
      }
      break;
    case 3:
    case 12:
      if (camped != nullptr) camped->timer_counters = 5;
      break;
    case 6:
    case 17:
      if (camped != nullptr) camped->flags |= RRM_CELL_EXCLUDED;
      break;
    case 7:
      ForEachCell([](T_cell_info& c) { c.timer_counters = 0; });
      p_rrm_SearchedCellPtr = camped;
      ClearSi1RowAndFlags();
      // An end marker in the first entry empties the idle neighbour list.
      s_rrm_IdleBaCells.rf_nei_cell_channels[0] = RRM_NO_ARFCN;
      break;
    case 8:
    case 9: {
      if (r == 8 && !rrm54_19NoPlmnReq()) {
        ForEachCell([](T_cell_info& c) {
          // Cells whose network is not decoded yet stay candidates, since they may turn out to
          // belong to the selected one.
          if (!rr62_05NoPlmnDecoded(c.lai) && !rrm60_31SelectedPlmn(c.lai)) c.flags |= RRM_CELL_EXCLUDED;
        });
      }
      ForEachCell([](T_cell_info& c) { c.timer_counters = 0; });
      T_cell_info* s = p_rrm_SearchedCellPtr;
      // The searched cell becomes the serving one and the camped cell takes over its former place,
      // near or far. The state has to be read before it is overwritten.
      if (s != nullptr && s != camped) {
        const u8 ss = rrm60_CellState(s);
        if (camped != nullptr && (ss == RRM_CS_NEAR || ss == RRM_CS_NEAR_PTR)) rrm60_SetCellState(camped, RRM_CS_NEAR);
        if (camped != nullptr && ss == RRM_CS_FAR) rrm60_SetCellState(camped, RRM_CS_FAR);
        rrm60_SetCellState(s, RRM_CS_SERVING);
      }
      if (s != nullptr) s->flags |= RRM_CELL_EXCLUDED;
      ClearSi1RowAndFlags();
      break;
    }
    case 13:
      v_rrm_OldCellArfcn = camped != nullptr ? camped->bcch_arfcn : RRM_NO_ARFCN;
      break;
    case 14:
      // Together with an active order this lets rrm58_09CrAcceptableCell take the old cell back
      // even when its C1 is bad.
      s_rrm_RrCellChangeOrder.returnToOldCell = 1;
      break;
    case 15:
      // Reason 15 exists only as an input: it is stored as 1 for the C2 criteria or as 11 for the
      // GPRS ones, and later checks see just those values.
      v_rrm_CellReselectReason = v_rrm_ReselectionType == 2 ? 1 : 11;
      break;
    case 4:
    case 10:
    case 11:
    case 16:
    case 18:
      break;
    default:
      v_rrm_CellReselectReason = RRM_REASON_NONE;
      rrm_Report(RRM_ERR_RESEL_REASON);
      break;
  }
}

bool rrm58_18CellChangeNeeded() {
  // Sorting has to come before the camped pointer is read and before the candidate loop, which
  // looks only at the records ahead of the camped cell.
  rrm60_37SortCellListByC1();
  const s16 h = rrm64_05GetIntroducedHysteresis();
  if (a_rrm_CampedSysinfo[RRM_ROW_SI3][0] != 0) {
    // The top three bits count in 2 dB steps: 0x60 >> 5 is 3, giving 6 dB, and the largest value
    // is 14 dB. Without a stored SI3 the previous hysteresis stays in use.
    v_rrm_CellReselectHysteresis = static_cast<u8>(2 * (a_rrm_CampedSysinfo[RRM_ROW_SI3][kSi3CellSelAt] >> 5));
  }
  const s16 crh = v_rrm_CellReselectHysteresis;
  T_cell_info* camped = p_rrm_CampedCellPtr;
  if (camped == nullptr || camped->bcch_arfcn == RRM_NO_ARFCN) {
    rrm_Report(RRM_ERR_NO_CAMPED_CELL);
    ClearSi1RowAndFlags();
    p_rrm_SearchedCellPtr = &a_rrm_CellList[0];
    return true;
  }
  const bool limited = v_rrm_CampedStatus == RRM_CAMPED_LIMITED;
  const s16 c2s = camped->c1;
  bool needed = false;
  // A bad serving cell needs no comparison; any usable neighbour will do, and the reason becomes 0
  // instead of 1.
  if (rrm60_C1Bad(camped)) {
    v_rrm_CellReselectReason = 0;
    needed = true;
  } else {
    const s16 r = (v_rrm_LaChangeCounter != 0 && !limited) ? kLaChangeMargin : 0;
    s16 b = static_cast<s16>(c2s + h);
    ForEachCell([&](T_cell_info& c) {
      // b becomes the level of the best qualified cell in the camped area, never less than the
      // serving cell plus the introduced hysteresis. Other areas are measured against it, so the
      // handset does not change area while a good cell of its own is at hand.
      if (SameLai(c.lai, camped->lai) && (c.flags & RRM_CELL_BETTER) && rrm64_04CrNormalPriorityCell(&c) && c.c1 > b) {
        b = c.c1;
      }
    });
    for (T_cell_info* c = a_rrm_CellList; c < camped; ++c) {
      if (!rrm64_04CrNormalPriorityCell(c) || rrm60_C1Bad(c) || !(c->flags & RRM_CELL_BETTER)) continue;
      if (c->c1 <= c2s + h + r) continue;
      bool trigger;
      // In limited service no registration is at stake, so areas and networks are not compared;
      // the neighbour only has to be synchronised.
      if (limited) {
        trigger = rrm60_BsicState(c) == RRM_BSIC_SYNC;
      } else {
        // With the serving cell at 20, h = 3, a flagged neighbour of the same area at 30, crh = 6
        // and r = 0, a cell of another area must exceed 30 + 6 = 36. The same-area neighbour
        // itself needs only more than 23.
        trigger = SameLai(c->lai, camped->lai) || (rrm60_31SelectedPlmn(c->lai) && c->c1 > b + crh + r);
      }
      if (trigger) {
        v_rrm_CellReselectReason = 1;
        needed = true;
        break;
      }
    }
  }
  // The better flags for the next evaluation: a cell triggers only when it was better twice.
  const s16 r2 = (v_rrm_LaChangeCounter > 5 && !limited) ? kLaChangeMargin : 0;
  // This runs after the decision above, which must see the flags of the previous evaluation.
  // Moving it ahead would let a single strong measurement trigger a change.
  ForEachCell([&](T_cell_info& c) {
    const bool otherLa = !limited && !SameLai(c.lai, camped->lai);
    const s16 bar = static_cast<s16>(c2s + h + (otherLa ? crh : 0) + r2);
    if (&c != camped && c.c1 > bar) {
      c.flags |= RRM_CELL_BETTER;
    } else {
      c.flags &= static_cast<u16>(~RRM_CELL_BETTER);
    }
  });
  if (needed) {
    ClearSi1RowAndFlags();
    p_rrm_SearchedCellPtr = &a_rrm_CellList[0];
  }
  return needed;
}

bool rrm58_09CrAcceptableCell(const T_cell_info* pp_Cell) {
  if (!rrm64_04CrNormalPriorityCell(pp_Cell)) return false;
  if (IsLastCamped(pp_Cell) && rrm60_Delayed(pp_Cell)) return false;
  // A bad C1 is tolerated only when returning to the old cell after a failed cell change order.
  if (rrm60_C1Bad(pp_Cell) && !(v_rrm_CellReselectReason == 14 && rrm59_16IsRrCcoReturnToOldCell())) return false;
  const s16 crh = v_rrm_CellReselectHysteresis;
  if (rrm60_31SelectedPlmn(pp_Cell->lai)) {
    // A cell of the last area already carries the hysteresis in c1, so it cancels out: 25 + 6
    // beats 24 + 6. A cell of another area has no such bonus and must really be more than crh
    // better.
    const bool beatsLast = pp_Cell->c1 > v_rrm_LastCampedC1 + crh;
    if (v_rrm_CellReselectReason == 1 && SameLai(pp_Cell->lai, v_rrm_LastCampedLai) &&
        (beatsLast || IsLastCamped(pp_Cell))) {
      return true;
    }
    if (p_rrm_CampedCellPtr != nullptr && !SameLai(p_rrm_CampedCellPtr->lai, v_rrm_LastCampedLai) && beatsLast) {
      return true;
    }
    // For a voluntary change (reason 1) the cell had to pass one of the comparisons above. For the
    // other reasons the old cell is no longer a yardstick, and a cell of the selected network is
    // enough.
    return v_rrm_CellReselectReason != 1;
  }
  // A foreign network is accepted only if the last camped cell was not in the selected one either,
  // so normal service is not traded for limited service here.
  return !rrm60_31SelectedPlmn(v_rrm_LastCampedLai);
}

// ---- Choosing the next cell ------------------------------------------------------------------------------
bool rrm58_29ReselectCellLeft() {
  const u8 r = v_rrm_CellReselectReason;
  const bool lastSelected = rrm60_31SelectedPlmn(v_rrm_LastCampedLai);
  T_cell_info* chosen = nullptr;
  T_cell_info* last = rrm60_FindCell(v_rrm_LastCampedArfcn);
  auto usable = [](const T_cell_info& c) {
    return !rrm60_Excluded(&c) && rrm64_04CrNormalPriorityCell(&c) && !rrm60_C1Bad(&c) &&
           !(IsLastCamped(&c) && rrm60_Delayed(&c));
  };
  if (r == 13) {
    // The target of the RR cell change order, else the one of a packet cell change order.
    chosen = rrm59_14IsRrCcoActive() || v_rrm_PccoRecd != 1 ? rrm60_FindCell(s_rrm_RrCellChangeOrder.arfcn)
                                                            : rrm60_FindCell(s_rrm_PackCellChOrder.ArfcnTargetCell);
  } else if (r == 14) {
    chosen = rrm60_FindCell(v_rrm_OldCellArfcn);
    // The old cell may have dropped out of the list while the handset was on the target. It is
    // then given a new record with the lowest usable level and, where space remains, a fresh end
    // marker behind it.
    if (chosen == nullptr && v_rrm_OldCellArfcn != RRM_NO_ARFCN) {
      T_cell_info* c = rrm60_30SearchCellInList(v_rrm_OldCellArfcn);
      if (c != nullptr && !v_rrm_MaxNeighCountExceeded) {
        rrm60_23InitCell(c);
        c->bcch_arfcn = v_rrm_OldCellArfcn;
        c->rx_level = kMinLevel;
        if (c + 1 < a_rrm_CellList + RRM_CELL_LIST_SIZE) (c + 1)->bcch_arfcn = RRM_NO_ARFCN;
        chosen = c;
      }
    }
  } else if (v_rrm_ReselectionType == 3 && (r == 1 || r == 4 || r == 10 || r == 11)) {
    // The GPRS criteria choose for their own reasons; the others (a lost or changed cell) keep the
    // choice below, which does not ask for GPRS reselection parameters.
    return rrm81_15ReselectCellLeftGprs();
  } else {
    bool others = true;
    if (r == 8 || r == 9) {
      for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN && !chosen; ++i) {
        T_cell_info& c = a_rrm_CellList[i];
        if (usable(c) && rrm60_31SelectedPlmn(c.lai)) chosen = &c;
      }
      // Reason 8 accepts nothing but the selected network, whereas reason 9 falls through to the
      // wider choices below.
      if (r == 8 && chosen == nullptr) return false;
    } else if (r == 4) {
      others = false;
      if (last != nullptr && !rrm60_Excluded(last) && rrm64_04CrNormalPriorityCell(last) &&
          last->rx_level >= kMinLevel) {
        // Reason 4 tries the last camped cell first. If it is still delayed, it is excluded so
        // that the fallback below does not pick it.
        if (rrm60_Delayed(last)) {
          last->flags |= RRM_CELL_EXCLUDED;
        } else {
          chosen = last;
        }
      }
      // Sorting moves the records, which makes pointers into the list stale. The carrier number is
      // kept and both cells are looked up again afterwards.
      const u16 keep = chosen != nullptr ? chosen->bcch_arfcn : RRM_NO_ARFCN;
      rrm60_38SortCellListByLevel();
      chosen = rrm60_FindCell(keep);
      last = rrm60_FindCell(v_rrm_LastCampedArfcn);
    }
    if (chosen == nullptr && others) {
      for (u8 i = 0; i < 8 && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN && !chosen; ++i) {
        T_cell_info& c = a_rrm_CellList[i];
        // If the last cell was in the selected network, a cell with another decoded network is
        // passed over; undecoded ones are allowed because reading their system information will
        // settle it.
        if (usable(c) && (rr62_05NoPlmnDecoded(c.lai) || rrm60_31SelectedPlmn(c.lai) || !lastSelected)) chosen = &c;
      }
    }
    if (chosen == nullptr) {
      u8 passed = 0;
      // This second pass asks neither for a good C1 nor for an unbarred cell, just for a
      // receivable level and a suitable network. rrm58_17CellChangeAccepted checks the rest once
      // the SI3 is read.
      for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
        T_cell_info& c = a_rrm_CellList[i];
        if (rrm60_Excluded(&c) || rrm60_Delayed(&c)) {
          ++passed;
          continue;
        }
        const bool plmnOk = rr62_05NoPlmnDecoded(c.lai) || !lastSelected || rrm60_31SelectedPlmn(c.lai);
        if (c.rx_level >= kMinLevel && plmnOk) {
          chosen = &c;
          break;
        }
        if (passed >= 6) break;
      }
    }
    // As the last resort the old cell is taken despite its delay, which is cleared so that
    // rrm58_09CrAcceptableCell does not refuse it again.
    if (chosen == nullptr && last != nullptr && !rrm60_Excluded(last) && rrm64_04CrNormalPriorityCell(last) &&
        !rrm60_C1Bad(last)) {
      last->timer_counters = 0;
      chosen = last;
      if (r == 3 && !rrm59_07PagingPerformed()) v_rrm_MaxRetransLevel = last->rx_level;
    }
  }
  if (chosen == nullptr) return false;
  Choose(chosen);
  return true;
}

// True means the search is exhausted: six cells were excluded, or the list ended without a
// receivable one left. False leaves the next cell to try in p_rrm_SearchedCellPtr. The list must
// already be in level order for the six to be the strongest.
bool rrm58_31SixStrongestSearched() {
  u8 excluded = 0;
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    if (rrm60_Excluded(&c)) {
      if (++excluded >= 6) return true;
      continue;
    }
    if (c.rx_level >= kMinLevel) {
      p_rrm_SearchedCellPtr = &c;
      return false;
    }
  }
  return true;
}

bool rrm58_12AcceptableCellFound(u8 vp_SelectedOnly) {
  rrm60_38SortCellListByLevel();
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    if (rrm60_C1Bad(&c) || c.rx_level < kMinLevel || !rrm64_04CrNormalPriorityCell(&c) ||
        (c.rxlev_access_min & RRM_RXMIN_PLMN_SEARCH) || (vp_SelectedOnly && !rrm60_31SelectedPlmn(c.lai))) {
      continue;
    }
    p_rrm_SearchedCellPtr = &c;
    return true;
  }
  return false;
}

bool rrm58_40PlmnSearchCellInProgress() {
  bool found = false;
  ForEachCell([&](T_cell_info& c) {
    if (c.rxlev_access_min & RRM_RXMIN_PLMN_SEARCH) found = true;
  });
  return found;
}

bool rrm58_08CampedLai(const u8* pp_Lai1, const u8* pp_Lai2) { return SameLai(pp_Lai1, pp_Lai2); }

// ---- Priority and access ---------------------------------------------------------------------------------
bool rrm58_38HomePlmn(const T_cell_info* pp_Cell) {
  const T_plmn_selected p = PlmnOf(pp_Cell->lai);
  return guf5_4HomePlmn(&p);
}

bool rrm58_37CellTestMode() { return v_rrm_SimAdOpMode == 4; }

bool rrm58_34CellLowPriority(const T_cell_info* pp_Cell) { return pp_Cell->cell_bar_qualify == 1; }

bool rrm64_04CrNormalPriorityCell(const T_cell_info* pp_Cell) {
  // A barred cell with CELL_BAR_QUALIFY set still passes, since that combination means low
  // priority and not a ban. The exception below concerns cells barred without it.
  if (!(pp_Cell->flags & RRM_CELL_BARRED) || pp_Cell->cell_bar_qualify == 1) return true;
  return rrm58_37CellTestMode() && rrm58_38HomePlmn(pp_Cell) && pp_Cell->acc15_barred;
}

bool rrm58_46IsHPLMNCountry(const u8* pp_Lai) {
  const u16 cell = Mcc(pp_Lai), home = Mcc(s_guf_HomePlmn.mcc);
  // These codes belong to one country, so a home code of 310 and a cell with 311 match.
  if (cell >= 310 && cell <= 316 && home >= 310 && home <= 316) return true;  // one country
  return cell == home;
}

bool rrm58_42Acc11To15Allowed(u8 vp_Kind) {
  const T_cell_info* cell = p_rrm_CampedCellPtr;
  if (cell == nullptr) return false;
  const u16 allowed = static_cast<u16>(OwnClasses() & ~BarredClasses());
  // Kind 2 covers classes 11 and 15, valid in the home network only; any other kind covers classes
  // 12 to 14, valid throughout the home country.
  if (vp_Kind == 2) return rrm58_38HomePlmn(cell) && (allowed & kClass11And15) != 0;
  return rrm58_46IsHPLMNCountry(cell->lai) && (allowed & kClass12To14) != 0;
}

bool rrm58_01AccessAllowed() {
  if (!v_rrm_AccessAllowed || v_rrm_MsIdentity.length == 0) return false;
  const u16 own = OwnClasses(), barred = BarredClasses();
  // Classes 8 and 9 are looked at only if none of 0 to 7 is held. Of classes 0 to 7 none held may
  // be barred, while one free class of 8 and 9 is enough. A barred ordinary class still leaves the
  // special classes below.
  if (own & 0x00FF) {
    if ((own & barred & 0x00FF) == 0) return true;
  } else if (own & 0x0300) {
    if ((own & ~barred & 0x0300) != 0) return true;
  }
  if (rrm58_42Acc11To15Allowed(2) || rrm58_42Acc11To15Allowed(1)) return true;
  const T_cell_info* cell = p_rrm_CampedCellPtr;
  // Outside the home country classes 12 to 14 give no right of their own, so the ordinary class
  // given by the last IMSI digit counts. A digit of 7 is tested against bit 7; an unknown digit
  // refuses access.
  if ((own & kClass12To14) && cell != nullptr && !rrm58_46IsHPLMNCountry(cell->lai)) {
    const u8 d = LastImsiDigit();
    return d != 0xFF && (barred & (1u << d)) == 0;
  }
  return false;
}

bool rrm58_10EmergencyCallAllowed(const T_cell_info* pp_Cell) {
  if (!s_rrm_Flags.emergency_call_allowed || pp_Cell == nullptr) return false;
  // The EC bit bars emergency calls only for handsets without a usable special class, so classes
  // 11 to 15 are checked afterwards, each within its own area of validity.
  if (!(pp_Cell->flags & RRM_CELL_EC_BARRED)) return true;
  const u16 allowed = static_cast<u16>(OwnClasses() & ~BarredClasses());
  if ((allowed & kClass12To14) && Mcc(pp_Cell->lai) == Mcc(s_guf_HomePlmn.mcc)) return true;
  return (allowed & kClass11And15) && rrm58_38HomePlmn(pp_Cell);
}

bool rrm58_26NormalOrECAllowed(const T_cell_info* pp_Cell) {
  return rrm58_01AccessAllowed() || rrm58_10EmergencyCallAllowed(pp_Cell);
}

bool rrm58_39Acc15Barred() { return p_rrm_CampedCellPtr != nullptr && p_rrm_CampedCellPtr->acc15_barred; }

// ---- Counters and the signal indicator ---------------------------------------------------------------------
void rrm58_44UpdateLaChangeCounter() {
  const u8 r = v_rrm_CellReselectReason;
  const bool none = r == 4 || r == 10 || r == 13 || r == 14 || r == 16 || r == 18 || r == 19;
  v_rrm_LaChangeCounter = none ? 0 : 15;
}

void rrm58_14AllowCampedCell() {
  T_cell_info* last = rrm60_FindCell(v_rrm_LastCampedArfcn);
  if (last != nullptr && rrm60_BsicState(last) == RRM_BSIC_SYNC) last->timer_counters = 0;
}

void rrm58_33UpdateCellDelay() {
  ForEachCell([](T_cell_info& c) {
    c.timer_counters = 0;
    rrm60_SetDelayLevel(&c, 0);
  });
}

u8 rrm58_SignalLevel(u8 vp_RxLev) {
  if (vp_RxLev < 8) return 0;
  if (vp_RxLev < 15) return 1;
  // Integer division makes steps of 5: 15 to 19 give 2 and 34 gives 2 + 19 / 5 = 5, so the
  // indicator runs without a gap from 0 to 6.
  if (vp_RxLev < 35) return static_cast<u8>(2 + (vp_RxLev - 15) / 5);
  return 6;
}

bool rrm58_24FieldStrengthIndNeeded() {
  if (p_rrm_CampedCellPtr == nullptr) return false;
  const u8 now = p_rrm_CampedCellPtr->rx_level;
  const bool report =
      v_rrm_CampedFieldStrength == 255 || rrm58_SignalLevel(v_rrm_CampedFieldStrength) != rrm58_SignalLevel(now);
  // The level is stored even when nothing is reported, so each call compares with the call before
  // it. The start value 255 forces a first report.
  v_rrm_CampedFieldStrength = now;
  return report;
}

// ---- Selection steps ---------------------------------------------------------------------------------------
bool rrm58_16CellAccepted() {
  T_cell_info* cell = p_rrm_SearchedCellPtr;
  if (!rrm57_01CheckBcchData() || cell == nullptr || !rrm64_04CrNormalPriorityCell(cell) || rrm60_C1Bad(cell)) {
    a_rrm_CampedSysinfo[RRM_ROW_SI1][0] = 0;
    return false;
  }
  p_rrm_CampedCellPtr = cell;
  rrm60_07CreateServCellData();
  cell->flags &= static_cast<u16>(~RRM_CELL_C1_BAD);
  v_rrm_AccessAllowed = 1;
  s_rrm_Flags.emergency_call_allowed = 1;
  s_rrm_Flags.T3122_has_expired = 0;
  if (v_rrm_T3142Running) rrm51_10StopTimer(T3142);
  v_rrm_MaxRetransLevel = 255;
  return true;
}

bool rrm58_20CellNotBarred() {
  if (p_rrm_InFsmMsgPtr == nullptr || p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType != PH_CCCH_IND ||
      rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(Ph_CcchInd_t)) {
    // A message without RACH control parameters says nothing about barring, so it counts as not
    // barred here and in the later early returns.
    return true;
  }
  Ph_CcchInd_t ind;
  std::memcpy(&ind, rrm_Body(p_rrm_InFsmMsgPtr), sizeof ind);
  // Octet of the RACH control parameters in each block (GSM 04.08 9.1.31 - 9.1.36).
  u8 rachAt;
  switch (ind.Data[2]) {
    case RRM_MT_SI1:
      rachAt = 19;
      break;
    case RRM_MT_SI2:
      rachAt = 20;
      break;
    case RRM_MT_SI2BIS:
      if (!rrm60_53IsSysInfoBisSupported()) return true;
      rachAt = 19;
      break;
    case RRM_MT_SI3:
      rachAt = 16;
      break;
    case RRM_MT_SI4:
      rachAt = 10;
      break;
    default:
      return true;
  }
  if (ind.Data[1] != 0x06 || !(ind.Data[rachAt] & 0x02)) return true;
  for (T_cell_info* c : {p_rrm_CampedCellPtr, p_rrm_SearchedCellPtr}) {
    // The bar is only set here, never lifted; rrm58_17CellChangeAccepted clears the flag when it
    // rereads SI3.
    if (c != nullptr && c->bcch_arfcn == ind.Arfcn) c->flags |= RRM_CELL_BARRED;
  }
  return false;
}

bool rrm58_17CellChangeAccepted() {
  T_cell_info* cell = p_rrm_SearchedCellPtr;
  const u8* si3 = a_rrm_CampedSysinfo[RRM_ROW_SI3];
  if (cell == nullptr || !rrm57_01CheckBcchData()) return false;
  std::memcpy(cell->lai, si3 + 5, 5);
  // Both flags are cleared first so that a bar the network has lifted does not linger.
  u16 f = static_cast<u16>(cell->flags & ~(RRM_CELL_BARRED | RRM_CELL_EC_BARRED));
  if (si3[16] & 0x02) f |= RRM_CELL_BARRED;
  if (si3[17] & 0x04) f |= RRM_CELL_EC_BARRED;
  cell->flags = f;
  // This overwrites c1 and with it any hysteresis granted at the start, which is why the bonus is
  // added again for a cell of the last area.
  rrm58_07CalculateC1(cell);
  if (rrm60_31SelectedPlmn(cell->lai) && rr62_04ValidLai(v_rrm_LastCampedLai) &&
      SameLai(cell->lai, v_rrm_LastCampedLai) && !rrm60_C1Bad(cell)) {
    cell->c1 = static_cast<s16>(cell->c1 + v_rrm_CellReselectHysteresis);
  }
  if (!rrm58_09CrAcceptableCell(cell)) return false;
  const u8 r = v_rrm_CellReselectReason;
  if (!(r == 4 || r == 8 || r == 9 || r == 13 || r == 14 || v_rrm_CampedStatus == RRM_CAMPED_PACKET_52)) {
    // A better candidate still untried: this one waits its turn.
    const s16 h = rrm64_05GetIntroducedHysteresis();
    bool better = false;
    ForEachCell([&](T_cell_info& c) {
      if (&c != cell && !rrm60_Excluded(&c) && rrm58_09CrAcceptableCell(&c) && c.c1 > cell->c1 + h) better = true;
    });
    if (better) {
      // Lifting the exclusion keeps this cell available should the better candidate fail.
      cell->flags &= static_cast<u16>(~RRM_CELL_EXCLUDED);
      return false;
    }
  }
  p_rrm_CampedCellPtr = cell;
  rrm60_07CreateServCellData();
  rrm58_44UpdateLaChangeCounter();
  v_rrm_AccessAllowed = 1;
  s_rrm_Flags.emergency_call_allowed = 1;
  if (v_rrm_T3142Running) rrm51_10StopTimer(T3142);
  // Past failures weigh less after a real change of cell: synchronised near cells lose their delay
  // level and, when camped before, the others are cut down to 2.
  if (cell->bcch_arfcn != v_rrm_LastCampedArfcn && r != 16) {
    const u8 st = v_rrm_CampedStatus;
    const bool camped =
        st == RRM_CAMPED_NORMAL || st == RRM_CAMPED_LIMITED || st == RRM_CAMPED_PACKET_51 || st == RRM_CAMPED_PACKET_52;
    ForEachCell([&](T_cell_info& c) {
      c.better_c2_counter = 0;
      const u8 s = rrm60_CellState(&c);
      if ((s == RRM_CS_NEAR || s == RRM_CS_NEAR_PTR) && rrm60_BsicState(&c) == RRM_BSIC_SYNC) {
        rrm60_SetDelayLevel(&c, 0);
      } else if (camped && rrm60_DelayLevel(&c) > 2) {
        rrm60_SetDelayLevel(&c, 2);
        if (st == RRM_CAMPED_LIMITED && rr62_05NoPlmnDecoded(c.lai)) c.timer_counters = 0;
      }
    });
    v_rrm_MaxRetransLevel = 255;
  }
  // The parts of the idle BA list not received yet.
  const u16 got = v_rrm_ReceivedSysinfoFlags;
  // State 0 leaves the block still to be received, while 2 marks it as not broadcast. In that case
  // the row is wiped, so neighbours from the previous cell's block are not used.
  if (rrm60_53IsSysInfoBisSupported() && !(got & RRM_SI2BIS_RECEIVED)) {
    if (a_rrm_CampedSysinfo[RRM_ROW_SI2][3] & 0x20) {
      s_rrm_IdleBaCells.v_StateSIBis = 0;
    } else {
      s_rrm_IdleBaCells.v_StateSIBis = 2;
      std::memset(a_rrm_CampedSysinfo[RRM_ROW_SI2BIS], 0, RRM_SI_ROW_LEN);
    }
  }
  if (rrm60_54IsSysInfoTerSupported() && !(got & RRM_SI2TER_RECEIVED)) {
    if (cell->si2terind) {
      s_rrm_IdleBaCells.v_StateSITer = 0;
    } else {
      s_rrm_IdleBaCells.v_StateSITer = 2;
      std::memset(a_rrm_CampedSysinfo[RRM_ROW_SI2TER], 0, RRM_SI_ROW_LEN);
    }
  }
  return true;
}

namespace {
// The cell of the SI1-SI4 block in hand (null for another message or an unknown carrier).
T_cell_info* SiCellInHand() {
  if (p_rrm_InFsmMsgPtr == nullptr || p_rrm_InFsmMsgPtr->s_MsgHeader.v_OperationType != PH_CCCH_IND ||
      rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(Ph_CcchInd_t)) {
    return nullptr;
  }
  Ph_CcchInd_t ind;
  std::memcpy(&ind, rrm_Body(p_rrm_InFsmMsgPtr), sizeof ind);
  const u8 t = ind.Data[2];
  if (t != RRM_MT_SI1 && t != RRM_MT_SI2 && t != RRM_MT_SI3 && t != RRM_MT_SI4) return nullptr;
  return rrm60_FindCell(ind.Arfcn);
}
}  // namespace

bool rrm58_21CellSelecPlmnAvailable() {
  for (u8 i = 0; i < RRM_CELL_LIST_SIZE && a_rrm_CellList[i].bcch_arfcn != RRM_NO_ARFCN; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    if (rrm60_31SelectedPlmn(c.lai) && rrm64_04CrNormalPriorityCell(&c) && !rrm60_C1Bad(&c)) {
      p_rrm_SearchedCellPtr = &c;
      std::memset(c.lai, 0, sizeof c.lai);  // read again
      return true;
    }
  }
  return false;
}

bool rrm58_22CellSelecPlmnNotBarred() {
  T_cell_info* cell = SiCellInHand();
  if (cell == nullptr) return false;
  // The pointer is set before the check because rrm58_20CellNotBarred marks only the camped and
  // the searched cell. On refusal it is cleared again.
  p_rrm_SearchedCellPtr = cell;
  if (rrm58_20CellNotBarred() && !rrm60_C1Bad(cell) && rrm60_31SelectedPlmn(cell->lai)) return true;
  p_rrm_SearchedCellPtr = nullptr;
  return false;
}

bool rrm57_07ReestPossible(u8 vp_Mode) {
  T_cell_info* cell = SiCellInHand();
  if (cell == nullptr) return false;
  p_rrm_SearchedCellPtr = cell;
  bool ok = rrm58_20CellNotBarred() && rrm64_04CrNormalPriorityCell(cell);
  // Mode 2 skips the C1 and network conditions. The comparison is strict, so a C1 of exactly -5 is
  // refused here.
  if (vp_Mode != 2) ok = ok && cell->c1 > kC1Threshold && rrm60_31SelectedPlmn(cell->lai);
  if (ok) p_rrm_CampedCellPtr = cell;
  return ok;
}

bool rrm58_32ThisIsBestEmCell() {
  T_cell_info* cell = SiCellInHand();
  if (cell == nullptr || rrm60_C1Bad(cell)) return false;
  bool stronger = false;
  ForEachCell([&](T_cell_info& c) {
    // Only competitors that could serve count: stronger, not under PLMN search, not plainly
    // barred, with a good C1 and outside the selected network. If one exists, the camped pointer
    // is cleared and the caller has to go on searching.
    if (&c != cell && c.rx_level > cell->rx_level && !(c.rxlev_access_min & RRM_RXMIN_PLMN_SEARCH) &&
        (!(c.flags & RRM_CELL_BARRED) || c.cell_bar_qualify == 1) && !rrm60_C1Bad(&c) && !rrm60_31SelectedPlmn(c.lai)) {
      stronger = true;
    }
  });
  p_rrm_CampedCellPtr = stronger ? nullptr : cell;
  return !stronger;
}
