// What RR takes from the neighbour and measurement messages of a PBCCH cell and what follows
// from them: the idle BA list from PSI3 and PSI3bis (GSM 04.60 11.2.21, 11.2.21a; at most 33
// carriers), the neighbours' GPRS cell selection parameters with the inheritance of absent
// groups (04.60 11.2.21 table note: absent values are those of the previous cell), PSI4
// channels and PSI5 extended frequency lists (START_FREQUENCY then differences modulo 1024),
// the orders in force after camping and after the broadcast order changes, the network mode
// shown to the user interface, and the reselections that wait for the MAC or follow a failed
// packet access.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/net_cell.h"
#include "csn1_bits.h"
#include "l1a_prim.h"
#include "l23mac.h"
#include "l23rrm.h"
#include "power_rig.h"
#include "rrm40nbr.h"
#include "rrm81gres.h"
#include "rrm83meas.h"
#include "rrm_celldb.h"
#include "rrm_task_rig.h"
#include "rrmcsn1.h"
#include "rrmgprs.h"
#include "rrml1.h"
#include "tshark.h"

namespace {

using csn1_bits::Bits;
using rrm_task_rig::Record;
using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kL1 = 0, kMac = 2, kRr = 3, kGmm = 17, kNetwork = 44;

using rrm_task_rig::RrInstance;

// Cells of the list: the camped cell 62 and neighbours by ARFCN.
void Cells(const std::vector<u16>& neighbours) {
  for (T_cell_info& c : a_rrm_CellList) rrm60_23InitCell(&c);
  a_rrm_CellList[0].bcch_arfcn = 62;
  a_rrm_CellList[0].flags = 0;
  a_rrm_CellList[0].gprs_ms_txpwr_max_cch = 7;
  a_rrm_CellList[0].rxlev_access_min = 9;
  a_rrm_CellList[0].temporary_offset = 1;
  a_rrm_CellList[0].penalty_time = 2;
  a_rrm_CellList[0].priority_class = 3;
  a_rrm_CellList[0].hcs_thr = 4;
  u8 i = 1;
  for (u16 a : neighbours) {
    a_rrm_CellList[i].bcch_arfcn = a;
    a_rrm_CellList[i].flags = 0;
    ++i;
  }
  a_rrm_CellList[i].bcch_arfcn = RRM_NO_ARFCN;
  p_rrm_CampedCellPtr = &a_rrm_CellList[0];
}

class Rig : public rrm_task_rig::Rig {
 public:
  explicit Rig(t_RtkState state = s_rrm_I52) {
    settle();
    call_in(kGmm, [state] {
      RrInstance()->p_ActiveState = state;
      v_rrm_ConfigFreqBand = RRM_CFG_MULTIBAND | 0x02 | RRM_CFG_1800;
      v_rrm_FreqBandInUse = 2;
      Cells({});
      v_rrm_CellReselectReason = RRM_REASON_NONE;
      v_rrm_MsMode = 3;
      v_rrm_MacProcedure_AbortCause = 0;
      v_rrm_AcqInProgress = 0;
      v_rrm_PartialAcq = 0;
      v_rrm_PccoRecd = 0;
      v_rrm_PmoRecd = 0;
      v_rrm_PmoValidForNcMeas = v_rrm_PmoValidForExtMeas = 0;
      v_rrm_CellArfcnForPmo = v_rrm_NextCellArfcnForPmo = RRM_NO_ARFCN;
      s_rrm_PackMeasOrder = t_rrm_PackMeasOrder{};
      s_rrm_Psi5Msg = t_rrm_Psi5Msg{};
      s_rrm_Psi4Msg = t_rrm_Psi4Msg{};
      v_rrm_GmmState = 1;
      s_rrm_Flags.rr_act_rsp_awaited = 0;
      rrm40_18ResetPsiRcvFlags();
    });
    settle();
    clear();
  }
  t_RtkState state() const { return RrInstance()->p_ActiveState; }
};

// ---- Fixtures (04.60 11.2.21, 11.2.21a, 11.2.22, 11.2.23) --------------------------------------------------

// The Cell Selection struct with every optional group present or absent.
struct CellSel {
  u8 bsic = 0;
  bool rx = false;
  u8 rxmin = 0, txmax = 0;
  bool penalty = false;
  u8 tempoff = 0, pentime = 0;
  bool offset = false;
  u8 resel = 0;
  bool hcs = false;
  u8 prio = 0, thr = 0;
};
Bits CellSelection(const CellSel& c) {
  Bits b;
  b.f(c.bsic, 6).f(0, 1).f(0, 1).f(1, 1);  // not barred, no EXC_ACC, same RA
  if (c.rx) {
    b.s("1").f(c.rxmin, 6).f(c.txmax, 5);
  } else {
    b.s("0");
  }
  if (c.penalty) {
    b.s("1").f(c.tempoff, 3).f(c.pentime, 5);
  } else {
    b.s("0");
  }
  if (c.offset) {
    b.s("1").f(c.resel, 5);
  } else {
    b.s("0");
  }
  if (c.hcs) {
    b.s("1").f(c.prio, 3).f(c.thr, 5);
  } else {
    b.s("0");
  }
  b.s("0");  // no SI13/PBCCH location
  return b;
}
// One Neighbour cell parameters struct: START_FREQUENCY, its cell, then the others by difference.
Bits NeighbourStruct(u16 start, const std::vector<std::pair<u8, CellSel>>& cells) {
  Bits b;
  b.f(start, 10).add(CellSelection(cells[0].second)).f(static_cast<u32>(cells.size() - 1), 4).f(5, 3);  // 6-bit diffs
  for (std::size_t i = 1; i < cells.size(); ++i) b.f(cells[i].first, 6).add(CellSelection(cells[i].second));
  return b;
}
Bits Psi3(u8 bis_count, const std::vector<Bits>& neighbour_structs) {
  Bits b;
  b.f(csn1_bits::kMtPsi3, 6).f(0, 2).f(1, 2).f(bis_count, 4);
  b.f(0, 1).f(0, 1).f(10, 6).f(5, 5).s("0").f(0, 2);        // serving cell parameters
  b.f(3, 3).f(1, 1).f(0, 1).f(1, 1).s("1").f(2, 3).s("0");  // general: hyst 3, C31_HYST, retry, T_RESEL 2
  for (const Bits& n : neighbour_structs) b.s("1").add(n);
  b.s("0").s("0");  // end of the list, no extension
  return b;
}
Bits Psi3bis(u8 index, u8 count, const std::vector<Bits>& neighbour_structs, const std::vector<Bits>& lists2 = {}) {
  Bits b;
  b.f(csn1_bits::kMtPsi3bis, 6).f(0, 2).f(1, 2).f(index, 4).f(count, 4);
  for (const Bits& n : neighbour_structs) b.s("1").add(n);
  b.s("0");
  for (const Bits& l : lists2) b.s("1").add(l);
  b.s("0");
  return b;
}
// A second-list group of one cell per ARFCN naming parameter set 0 (with NCC 2).
Bits List2(u8 generation, const std::vector<u16>& arfcns) {
  Bits b;
  b.f(generation, 2);
  if (generation != 0) return b;
  for (u16 a : arfcns) {
    b.s("1").s("1").f(a, 10).f(1, 1).f(0, 1).f(5, 3).f(0, 4);  // one cell, BCC 5
    b.f(0, 2);                                                 // pointer: set 0
  }
  b.s("0");
  b.s("1").f(2, 3).f(0, 1).s("0").s("0").s("0").s("0").s("0").f(0, 3).f(0, 5).f(16, 5);  // set 0
  return b;
}

Bytes Block(const Bits& msg) {
  Bytes b = msg.octets(22);
  b.insert(b.begin(), 0x40);
  return b;
}
u8 Save(const Bits& msg) {
  const Bytes blk = Block(msg);
  return rrm40_15SavePsi(blk.data(), 1, 0);
}

const CellSel kFull{0x2A, true, 20, 6, true, 3, 4, true, 20, true, 5, 6};
const CellSel kBare{0x2B};

// ---- BA list ---------------------------------------------------------------------------------------------

TEST(RrGprsNeighbours, BaListTakesPsi3ThenPsi3bisAndSkipsOtherGenerations) {
  Rig rig;
  rig.in_task([] {
    ASSERT_EQ(Save(Psi3(1, {NeighbourStruct(70, {{0, kFull}, {2, kBare}})})), 1);
    ASSERT_EQ(Save(Psi3bis(0, 1, {NeighbourStruct(80, {{0, kBare}})})), 1);
    ASSERT_EQ(Save(Psi3bis(1, 1, {}, {List2(0, {90}), List2(1, {})})), 1);
    rrm40_53UpdateBalist();
  });
  const u16* ba = s_rrm_IdleBaCells.rf_nei_cell_channels;
  EXPECT_EQ(ba[0], 70);
  EXPECT_EQ(ba[1], 72);
  EXPECT_EQ(ba[2], 80);
  EXPECT_EQ(ba[3], 90);
  EXPECT_EQ(ba[4], RRM_NO_ARFCN);
  EXPECT_EQ(v_rrm_BaLength, 4);
  // The measurement list follows the new idle list.
  EXPECT_EQ(s_rrm_BaListForMeas.Arfcn[3], 90);
  EXPECT_EQ(s_rrm_BaListForMeas.ValidFreq[3], 1);
}

TEST(RrGprsNeighbours, BaListHoldsAtMostThirtyThreeCarriers) {
  Rig rig;
  rig.in_task([] {
    // 16 PSI3bis instances of 6 neighbours each: 96 carriers offered.
    ASSERT_EQ(Save(Psi3(15, {})), 1);
    for (u8 i = 0; i < 16; ++i) {
      const u16 start = static_cast<u16>(1 + 6 * i);
      ASSERT_EQ(Save(Psi3bis(i, 15, {NeighbourStruct(start, {{0, kBare}, {1, kBare}, {1, kBare}, {1, kBare}})})), 1);
    }
    rrm40_53UpdateBalist();
  });
  const u16* ba = s_rrm_IdleBaCells.rf_nei_cell_channels;
  u8 n = 0;
  while (n < RRM_BA_CAPACITY && ba[n] != RRM_NO_ARFCN) ++n;
  EXPECT_EQ(n, 33);
  EXPECT_EQ(ba[0], 1);
  EXPECT_EQ(ba[32], 1 + 6 * 8);  // instance 8's first carrier is the 33rd
}

TEST(RrGprsNeighbours, AbsentGroupsInheritFromTheCellBeforeAndTheOffsetIsZeroDb) {
  Rig rig;
  rig.in_task([] {
    Cells({70, 72, 75});
    // 70 carries every group, 72 none (inherits from 70), 75 (a second struct) none.
    ASSERT_EQ(Save(Psi3(0, {NeighbourStruct(70, {{0, kFull}, {2, kBare}}), NeighbourStruct(75, {{0, kBare}})})), 1);
    ASSERT_EQ(Save(Psi3bis(0, 0, {})), 1);
    rrm40_54UpdateCellInfo();
  });
  struct Row {
    u16 arfcn;
    u8 bsic, rxmin, txmax, tempoff, pentime, resel, prio, thr;
  };
  const Row rows[] = {
      {70, 0x2A, 20, 6, 3, 4, 20, 5, 6}, {72, 0x2B, 20, 6, 3, 4, 16, 5, 6}, {75, 0x2B, 20, 6, 3, 4, 16, 5, 6}};
  for (const Row& r : rows) {
    const T_cell_info* c = rrm60_FindCell(r.arfcn);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->bsic_recieved_from_nw, r.bsic) << r.arfcn;
    EXPECT_EQ(c->rxlev_access_min & 0x3F, r.rxmin) << r.arfcn;
    EXPECT_EQ(c->gprs_ms_txpwr_max_cch, r.txmax) << r.arfcn;
    EXPECT_EQ(c->temporary_offset, r.tempoff) << r.arfcn;
    EXPECT_EQ(c->penalty_time, r.pentime) << r.arfcn;
    EXPECT_EQ(c->cell_reselect_offset, r.resel) << r.arfcn;
    EXPECT_EQ(c->priority_class, r.prio) << r.arfcn;
    EXPECT_EQ(c->hcs_thr, r.thr) << r.arfcn;
    EXPECT_EQ(c->GprsReselParamRecvFlag, 1) << r.arfcn;
    EXPECT_EQ(c->same_ra_as_serving_cell, 1) << r.arfcn;
  }
  // The camped cell keeps its own values.
  EXPECT_EQ(a_rrm_CellList[0].cell_reselect_offset, 0);
  // The general cell selection values of PSI3.
  rig.in_task([] { rrm40_32StorePsi3(); });
  EXPECT_EQ(v_rrm_GprsCellReselectHysteresis, 3);
  EXPECT_EQ(v_rrm_C31Hyst, 1);
  EXPECT_EQ(v_rrm_TResel, 2);
  EXPECT_EQ(v_rrm_RaReselHysteresis, 3);  // absent: GPRS_CELL_RESELECT_HYSTERESIS
}

TEST(RrGprsNeighbours, TheFirstNeighbourInheritsFromTheServingCell) {
  Rig rig;
  rig.in_task([] {
    Cells({80});
    ASSERT_EQ(Save(Psi3(0, {NeighbourStruct(80, {{0, kBare}})})), 1);
    ASSERT_EQ(Save(Psi3bis(0, 0, {})), 1);
    rrm40_54UpdateCellInfo();
  });
  const T_cell_info* c = rrm60_FindCell(80);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->gprs_ms_txpwr_max_cch, 7);
  EXPECT_EQ(c->rxlev_access_min & 0x3F, 9);
  EXPECT_EQ(c->temporary_offset, 1);
  EXPECT_EQ(c->penalty_time, 2);
  EXPECT_EQ(c->priority_class, 3);
  EXPECT_EQ(c->hcs_thr, 4);
}

TEST(RrGprsNeighbours, Psi3FixtureReadsTheSameInTshark) {
  if (!tshark::present()) return;
  const Bytes blk = Block(Psi3(0, {NeighbourStruct(70, {{0, kFull}, {2, kBare}})}));
  const std::string text = tshark::dissect(blk, "gsm_rlcmac_dl");
  EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
  const auto start = tshark::field_values(text, "START_FREQUENCY");
  ASSERT_EQ(start.size(), 1u) << text;
  EXPECT_EQ(start[0], 70u);
  // tshark shows FREQUENCY_DIFF one bit a line.
  const auto bits = tshark::field_values(text, "FREQUENCY_DIFF");
  ASSERT_EQ(bits.size(), 6u) << text;
  std::uint64_t diff = 0;
  for (std::uint64_t b : bits) diff = (diff << 1) | b;
  EXPECT_EQ(diff, 2u);
  const auto len = tshark::field_values(text, "FREQ_DIFF_LENGTH");
  ASSERT_EQ(len.size(), 1u) << text;
  EXPECT_EQ(len[0], 5u);
}

// ---- PSI4 and PSI5 ------------------------------------------------------------------------------------------

Bits Psi5(u8 index, u8 count, bool nc, u16 start, const std::vector<u8>& diffs, bool period) {
  Bits b;
  b.f(csn1_bits::kMtPsi5, 6).f(0, 2).f(1, 2).f(index, 3).f(count, 3);
  if (nc) {
    b.s("1").f(2, 2).s("1").f(3, 3).f(4, 3).f(5, 3);  // NC2, NC_NON_DRX 3, periods I 4, T 5
  } else {
    b.s("0");
  }
  b.s("1").f(1, 2);             // EXT_MEASUREMENT_ORDER 1
  b.s("1").f(1, 2).f(0x05, 8);  // type 1, NCC_PERMITTED 0x05
  if (period) {
    b.s("1").f(7, 3);
  } else {
    b.s("0");
  }
  b.f(start, 10).f(static_cast<u32>(diffs.size()), 5).f(7, 3);  // 8-bit differences
  for (u8 d : diffs) b.f(d, 8);
  b.s("0");  // one EXT frequency list
  b.s("0");
  return b;
}

TEST(RrGprsPsi45, Psi5ExtFrequenciesAreStartThenDifferencesModulo1024) {
  Rig rig;
  rig.in_task([] {
    v_rrm_ConfigFreqBand = RRM_CFG_MULTIBAND | 0x02 | RRM_CFG_1800;
    ASSERT_EQ(Save(Psi5(0, 1, true, 1020, {3, 10}, false)), 1);  // 1020, 1023, 9 (mod 1024)
    ASSERT_EQ(Save(Psi5(1, 1, false, 30, {200}, true)), 1);      // 30, 230 (230 not E-GSM/DCS: removed)
    rrm40_RebuildPsi5();
  });
  const t_rrm_Psi5Msg& p = s_rrm_Psi5Msg;
  EXPECT_EQ(p.NcMeasFlag, 1);
  EXPECT_EQ(p.NcOrder, 2);
  EXPECT_EQ(p.NcRepPerValid, 1);
  EXPECT_EQ(p.NcNonDrxPeriod, 3);
  EXPECT_EQ(p.NcRepPerI, 4);
  EXPECT_EQ(p.NcRepPerT, 5);
  EXPECT_EQ(p.s_Ext.ExtMeasFlag, 1);
  EXPECT_EQ(p.s_Ext.ExtMeasOrder, 1);
  EXPECT_EQ(p.s_Ext.ExtRepType, 1);
  EXPECT_EQ(p.s_Ext.NccPermitted, 0x05);
  EXPECT_EQ(p.s_Ext.ExtRepPeriod, 7);
  // As sent: 1020, 1023, 9, 30, 230; E-GSM 900 and DCS 1800 keep 1020, 1023, 9, 30.
  const std::vector<u16> want = {1020, 1023, 9, 30};
  ASSERT_EQ(p.s_Ext.NumExtFreq, want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(p.s_Ext.ExtFreqList[i], want[i]) << i;
}

TEST(RrGprsPsi45, Psi5WithoutAPeriodTakesCodeFive) {
  Rig rig;
  rig.in_task([] {
    ASSERT_EQ(Save(Psi5(0, 0, false, 10, {}, false)), 1);
    rrm40_RebuildPsi5();
  });
  EXPECT_EQ(s_rrm_Psi5Msg.NcMeasFlag, 0);
  EXPECT_EQ(s_rrm_Psi5Msg.s_Ext.ExtRepPeriod, 5);
  EXPECT_EQ(rrm83_20InitExtReportTimer(s_rrm_Psi5Msg.s_Ext.ExtRepPeriod), 1920u);
}

Bits Psi4(u8 index, u8 count, u16 arfcn, u8 ma, u8 maio) {
  Bits b;
  b.f(csn1_bits::kMtPsi4, 6).f(0, 2).f(1, 2).f(index, 3).f(count, 3);
  b.s("0").f(arfcn, 10).f(0x30, 8);                // a channel by ARFCN, timeslots 2 and 3
  b.s("1").s("1").f(ma, 4).f(maio, 6).f(0x01, 8);  // a hopping channel, timeslot 7
  b.s("0").s("0");
  return b;
}

TEST(RrGprsPsi45, Psi4ChannelsOfEveryInstanceInIndexOrder) {
  Rig rig;
  rig.in_task([] {
    ASSERT_EQ(Save(Psi4(1, 1, 40, 3, 9)), 1);
    ASSERT_EQ(Save(Psi4(0, 1, 20, 2, 5)), 1);
    rrm40_RebuildPsi4();
  });
  const t_rrm_Psi4Msg& p = s_rrm_Psi4Msg;
  ASSERT_EQ(p.ChannelListLength, 4);
  EXPECT_EQ(p.Channel[0].Arfcn, 20);
  EXPECT_EQ(p.Channel[0].TimeslotAllocation, 0x30);
  EXPECT_EQ(p.Channel[1].ArfcnFlag, RRM_CSN_MAIO);
  EXPECT_EQ(p.Channel[1].MaNumber, 2);
  EXPECT_EQ(p.Channel[1].Maio, 5);
  EXPECT_EQ(p.Channel[2].Arfcn, 40);
  EXPECT_EQ(p.Channel[3].Maio, 9);
  // Rebuilt, not appended again.
  rig.in_task([] { rrm40_RebuildPsi4(); });
  EXPECT_EQ(s_rrm_Psi4Msg.ChannelListLength, 4);
}

// ---- Orders in force -----------------------------------------------------------------------------------------

TEST(RrGprsMeasMode, BroadcastOrderChangesOnACellWithoutPbcch) {
  struct Case {
    u8 before, si13, after, period_i;
  };
  // NC0 or reset -> NC1/NC2 take the defaults (period I 7); NC1/NC2 -> NC0 invalid (255).
  const Case cases[] = {{0, 2, 2, 7}, {3, 1, 1, 7}, {1, 0, 0, 255}, {2, 3, 0, 255}, {0, 0, 0, 255}};
  for (const Case& c : cases) {
    Rig rig(s_rrm_I51);
    rig.in_task([&c] {
      a_rrm_CellList[0].Si3GprsIndicatorFlag = 1;
      s_rrm_NcParamStruct = t_rrm_NcParam{c.before, 255, 255, 255};
      v_rrm_NetworkContolOrder = c.si13;
      rrm83_26CheckMeasurementOrder();
    });
    EXPECT_EQ(s_rrm_NcParamStruct.NcOrder, c.after) << int(c.before) << "->" << int(c.si13);
    EXPECT_EQ(s_rrm_NcParamStruct.NcRepPerI, c.period_i) << int(c.before) << "->" << int(c.si13);
  }
}

TEST(RrGprsMeasMode, AMeasurementOrderDecidesAndACellChangeOrderStopsTheCheck) {
  Rig rig(s_rrm_I51);
  rig.in_task([] {
    a_rrm_CellList[0].Si3GprsIndicatorFlag = 1;
    s_rrm_NcParamStruct = t_rrm_NcParam{1, 7, 3, 2};
    v_rrm_NetworkContolOrder = 0;
    v_rrm_PmoValidForNcMeas = 1;
    rrm83_26CheckMeasurementOrder();
  });
  EXPECT_EQ(s_rrm_NcParamStruct.NcOrder, 1);
  rig.in_task([] {
    v_rrm_PmoValidForNcMeas = 0;
    v_rrm_PccoRecd = 1;
    rrm83_26CheckMeasurementOrder();
  });
  EXPECT_EQ(s_rrm_NcParamStruct.NcOrder, 1);
}

TEST(RrGprsMeasMode, NewCellTakesSi13OrderAndStartsInReady) {
  Rig rig(s_rrm_I51);
  rig.in_task([] {
    a_rrm_CellList[0].Si3GprsIndicatorFlag = 1;
    v_rrm_NetworkContolOrder = 1;
    v_rrm_GmmState = RRM_GMM_READY;
    v_rrm_SendNcReport = 0;
    rrm83_04SetMeasModeForNewCell();
  });
  EXPECT_EQ(s_rrm_NcParamStruct.NcOrder, 1);
  EXPECT_EQ(s_rrm_NcParamStruct.NcRepPerI, 7);
  EXPECT_EQ(s_rrm_PackMeasOrder.NcMeasFlag, 1);
  EXPECT_EQ(v_rrm_SendNcReport, 1);
}

TEST(RrGprsMeasMode, AnOrderOfAnotherCellIsCarriedOverOnceWithoutItsListAndExtPart) {
  Rig rig(s_rrm_I51);
  rig.in_task([] {
    v_rrm_PmoRecd = 1;
    v_rrm_PmoValidForNcMeas = 1;
    v_rrm_PmoValidForExtMeas = 1;
    s_rrm_PackMeasOrder.NcMeasFlag = 1;
    s_rrm_PackMeasOrder.NcFreqListFlag = 1;
    s_rrm_PackMeasOrder.s_NcParams = t_rrm_NcParamStruct{1, 3, 7, 2, 2};
    v_rrm_CellArfcnForPmo = 100;  // ordered on cell 100, now camped on 62
    rrm83_04SetMeasModeForNewCell();
  });
  EXPECT_EQ(v_rrm_CellArfcnForPmo, RRM_NO_ARFCN);
  EXPECT_EQ(v_rrm_NextCellArfcnForPmo, 62);
  EXPECT_EQ(s_rrm_PackMeasOrder.NcFreqListFlag, 0);
  EXPECT_EQ(v_rrm_PmoValidForExtMeas, 0);
  EXPECT_EQ(s_rrm_NcParamStruct.NcOrder, 2);
  // On the next cell the order is forgotten.
  rig.in_task([] {
    a_rrm_CellList[0].bcch_arfcn = 64;
    rrm83_04SetMeasModeForNewCell();
  });
  EXPECT_EQ(v_rrm_PmoRecd, 0);
  EXPECT_EQ(v_rrm_NextCellArfcnForPmo, RRM_NO_ARFCN);
  EXPECT_EQ(s_rrm_NcParamStruct.NcOrder, 0);
}

// ---- Network mode shown to the user interface -------------------------------------------------------------

TEST(RrGprsNmo, IndicationByModeAndWhatIsKnown) {
  struct Case {
    u8 mode, nmo, old_nmo;
    bool sent;
    u8 nmo_after, old_after;
  };
  const Case cases[] = {
      {3, 1, 0, true, 1, 1},           // a new known mode
      {3, 1, 1, false, 1, 1},          // unchanged
      {1, 2, 1, true, 2, 2},           // mode 1 with a known mode
      {1, 255, 1, true, 255, 254},     // mode 1, unknown: "being acquired" (the previous one shown)
      {2, 1, 1, true, 1, 254},         // mode 2: "being acquired"
      {2, 254, 254, false, 254, 254},  // already shown as being acquired
      {4, 1, 0, false, 1, 0},          // other modes do nothing
  };
  for (const Case& c : cases) {
    Rig rig(s_rrm_I51);
    rig.in_task([&c] {
      v_rrm_NMO = c.nmo;
      v_rrm_OldNMO = c.old_nmo;
      rrm80_20NMOChangeIndNeeded(c.mode);
    });
    EXPECT_EQ(!rig.sent_to(kNetwork, CAPI_RMI_NMO_CHANGE_IND).empty(), c.sent) << int(c.mode) << "/" << int(c.nmo);
    EXPECT_EQ(v_rrm_NMO, c.nmo_after) << int(c.mode) << "/" << int(c.nmo);
    EXPECT_EQ(v_rrm_OldNMO, c.old_after) << int(c.mode) << "/" << int(c.nmo);
  }
}

// ---- Reselections that wait for the MAC ------------------------------------------------------------------------

TEST(RrGprsAbnormalReselection, StopAction3OnAPbcchCellReadsTheCandidateUnderItsGuard) {
  Rig rig(s_rrm_Ptr);
  rig.in_task([] {
    Cells({80});
    a_rrm_CellList[0].PbcchPresentFlag = 1;
    a_rrm_CellList[0].timer_counters = 5;  // the cell whose access failed is held off
    T_cell_info& n = a_rrm_CellList[1];
    n.rx_level = 40;
    rrm60_SetBsicState(&n, RRM_BSIC_NEVER);
    n.Si3GprsIndicatorFlag = 1;
    n.GprsReselParamRecvFlag = 1;
    rrm60_SetCellState(&n, RRM_CS_NEAR);
    v_rrm_LastCampedArfcn = 62;
  });
  rig.send(kMac, kRr, RAM_STOP_MAC_PROCEDURE_IND, Bytes{3});
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Cch);
  EXPECT_EQ(rig.sent_to(kL1, PH_IS_BCCH_REQ).size(), 1u);
  ASSERT_NE(p_rrm_SearchedCellPtr, nullptr);
  EXPECT_EQ(p_rrm_SearchedCellPtr->bcch_arfcn, 80);  // the list is sorted by level: compared by carrier
  EXPECT_EQ(v_rrm_TimerAbnormalReselRunning, 1);
  EXPECT_EQ(v_rrm_CellChAfterMacAbort, 0);
  // The guard runs 20 s; at its end the reselection starts again with reason 0.
  rig.run_for(board::from_ms(19500));
  EXPECT_EQ(v_rrm_TimerAbnormalReselRunning, 1);
  rig.in_task([] { v_rrm_CellReselectReason = 10; });
  rig.run_for(board::from_ms(1000));
  EXPECT_EQ(v_rrm_TimerAbnormalReselRunning, 0);
  EXPECT_NE(v_rrm_CellReselectReason, 10);
}

TEST(RrGprsAbnormalReselection, AbortCause3WithAnUnsynchronisedTargetReadsItsBcch) {
  Rig rig(s_rrm_Ptr);
  rig.in_task([] {
    Cells({80});
    T_cell_info& n = a_rrm_CellList[1];
    rrm60_SetBsicState(&n, RRM_BSIC_NEVER);
    p_rrm_TargetCellPtr = &n;
    v_rrm_CellReselectReason = 11;
    rrm70_05CreAbortMacProcedureReq(3);
  });
  rig.send(kMac, kRr, RAM_ABORT_MAC_PROCEDURE_CNF);
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Cch);
  EXPECT_EQ(p_rrm_SearchedCellPtr, &a_rrm_CellList[1]);
  EXPECT_EQ(v_rrm_CellChAfterMacAbort, 0);
  EXPECT_EQ(rig.sent_to(kL1, PH_IS_BCCH_REQ).size(), 1u);
}

TEST(RrGprsAbnormalReselection, AbortCause3WithoutATargetStartsASelection) {
  Rig rig(s_rrm_Ptr);
  rig.in_task([] {
    p_rrm_TargetCellPtr = nullptr;
    v_rrm_CellReselectReason = 11;
    rrm70_05CreAbortMacProcedureReq(3);
  });
  rig.send(kMac, kRr, RAM_ABORT_MAC_PROCEDURE_CNF);
  rig.settle();
  EXPECT_EQ(rig.state(), s_rrm_Sel);
  EXPECT_EQ(rig.sent_to(kL1, PH_POWER_REQ).size(), 1u);
}

// ---- Measurements in packet idle ------------------------------------------------------------------------------

Bytes PackMeasInd(u8 serving, u16 arfcn, u8 level) {
  t_l1a_Ph_PackMeasInd m{};
  m.Serving.Arfcn = 62;
  m.Serving.RxLev = serving;
  m.Meas[0].Arfcn = arfcn;
  m.Meas[0].RxLev = level;
  m.NbMeas = 1;
  m.TimeReference = 1;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&m);
  return Bytes(p, p + sizeof m);
}

TEST(RrGprsIdleMeasurements, UnderNc2InReadyTheNetworkDecidesTheReselection) {
  struct Case {
    u8 gmm, nc;
    bool reselects;
  };
  // The neighbour's C32 exceeds the serving cell's by far more than any hysteresis (GSM 05.08 10.1.3).
  // Outside READY or NC2 the reselection would start (the criteria alone are checked there: the
  // rig's layer 1 does not know the neighbour).
  const Case cases[] = {{RRM_GMM_READY, 2, false}, {RRM_GMM_READY, 0, true}, {1, 2, true}};
  for (const Case& c : cases) {
    Rig rig(s_rrm_I52);
    rig.in_task([&c] {
      Cells({80});
      T_cell_info& s = a_rrm_CellList[0];
      s.PbcchPresentFlag = 1;
      s.rx_level = 12;
      s.rxlev_access_min = 6;
      s.priority_class = 0;
      s.hcs_thr = 255;
      s.bsic = 0x12;
      T_cell_info& n = a_rrm_CellList[1];
      n.rx_level = 50;
      n.rxlev_access_min = 6;
      n.bsic = 0x12;
      n.bsic_recieved_from_nw = 255;
      n.priority_class = 0;
      n.hcs_thr = 255;
      n.cell_reselect_offset = 16;
      n.penalty_time_timer = 1000;
      n.GprsReselParamRecvFlag = 1;
      n.same_ra_as_serving_cell = 1;
      rrm60_SetCellState(&n, RRM_CS_NEAR);
      v_rrm_CampedStatus = RRM_CAMPED_PACKET_52;
      v_rrm_PlmnsPermitted = 0xFF;
      v_rrm_LaChangeCounter = 0;
      v_rrm_GmmState = c.gmm;
      s_rrm_NcParamStruct = t_rrm_NcParam{c.nc, 7, 3, 2};
    });
    if (c.reselects) {
      rig.in_task([] {
        rrm81_02StoreI51Measure(PackMeasInd(12, 80, 50).data(), sizeof(t_l1a_Ph_PackMeasInd));
        EXPECT_TRUE(rrm81_01CellChangeNeededGprsPbcch());
        EXPECT_EQ(v_rrm_CellReselectReason, RRM_REASON_GPRS_BETTER);
        v_rrm_CellReselectReason = RRM_REASON_NONE;
      });
    } else {
      rig.send(kL1, kRr, PH_PACK_MEAS_IND, PackMeasInd(12, 80, 50));
      rig.settle();
      EXPECT_EQ(v_rrm_CellReselectReason, RRM_REASON_NONE);
      EXPECT_EQ(rig.state(), s_rrm_I52);
    }
  }
}

// A packet-idle measurement that reaches RR in Idl (layer 1 still in packet idle while RR went
// back to GSM idle) is stored as in I51, not dropped.
TEST(RrGprsIdleMeasurements, InIdlThePacketIdleMeasurementIsStoredAsInI51) {
  Rig rig(s_rrm_Idl);
  rig.in_task([] {
    Cells({80});
    T_cell_info& s = a_rrm_CellList[0];
    s.rx_level = 40;
    s.rxlev_access_min = 6;
    s.priority_class = 0;
    s.hcs_thr = 255;
    v_rrm_CampedStatus = RRM_CAMPED_PACKET_51;
    v_rrm_PlmnsPermitted = 0xFF;
  });
  rig.send(kL1, kRr, PH_PACK_MEAS_IND, PackMeasInd(30, 80, 20));
  rig.settle();
  EXPECT_LT(a_rrm_CellList[0].rx_level, 40) << "the serving level of 30 was taken in";
  EXPECT_GE(a_rrm_CellList[0].rx_level, 30);
}

TEST(RrGprsIdleMeasurements, ExtendedReportingPeriodAsksForTheMeasurement) {
  Rig rig(s_rrm_I52);
  rig.in_task([] {
    v_rrm_ExtMode = 1;
    v_rrm_ExtReportPending = 255;
    v_rrm_Psi5ExtReportingPeriod = 0;  // 60 s
    s_rrm_Psi5Msg.s_Ext.ExtMeasFlag = 1;
    s_rrm_Psi5Msg.s_Ext.NumExtFreq = 2;
    s_rrm_Psi5Msg.s_Ext.ExtFreqList[0] = 20;
    s_rrm_Psi5Msg.s_Ext.ExtFreqList[1] = 30;
    rrm51_09StartTimer(T3178);
  });
  rig.run_for(board::from_ms(60500));
  EXPECT_EQ(rig.sent_to(kL1, PH_PACK_EXT_MEAS_REQ).size(), 1u);
  EXPECT_EQ(v_rrm_ExtReportPending, 1);
  EXPECT_EQ(v_rrm_T3178Running, 1);  // the next period runs
}

}  // namespace
