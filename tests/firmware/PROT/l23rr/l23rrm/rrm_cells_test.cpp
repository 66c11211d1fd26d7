// Layer 1's reports kept in RR's cell list: BSIC readings (known and new cells, a full list),
// the unchanged-BSIC test, the error counters reset by a good block, and the field-test
// display lists in idle and dedicated mode. Run in GMM's placeholder task.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "l1a_prim.h"
#include "power_rig.h"
#include "rrm57sys.h"
#include "rrm_celldb.h"
#include "rrml1.h"

namespace {

constexpr std::uint8_t kGmm = 17;

// Each call builds its own rig, so in the table-driven tests each row gets a fresh one. The first
// settle lets start-up work finish before fn runs, and the second lets whatever fn set off finish
// before the rig is destroyed.
void InTask(const std::function<void()>& fn) {
  power_rig::Rig rig;
  rig.settle();
  rig.call_in(kGmm, fn);
  rig.settle();
}

// A message in hand holding a layer-1 record.
template <class T>
T_FsmMsg* InHand(std::uint16_t op, const T& body) {
  // The 8 octets in front of the record count in both the allocation and v_Length, so the two sums
  // must change together.
  auto* m = static_cast<T_FsmMsg*>(RtkGetMemory(static_cast<u16>(8 + sizeof body)));
  m->s_MsgHeader.v_Length = static_cast<u16>(8 + sizeof body);
  m->s_MsgHeader.v_OperationType = op;
  std::memcpy(rrm_Body(m), &body, sizeof body);
  // The rrm52 functions take no arguments and find the layer-1 record through this pointer, so
  // InHand has to come before the call under test and Done after it.
  p_rrm_InFsmMsgPtr = m;
  return m;
}
void Done(T_FsmMsg* m) {
  // Cleared before the release, so that the global never points at freed memory.
  p_rrm_InFsmMsgPtr = nullptr;
  RtkReleaseMemory(m);
}

// Cell-list records on the given carriers (LAI decoded), then the end mark.
void Cells(const std::vector<u16>& arfcns) {
  // Needs fewer than RRM_CELL_LIST_SIZE carriers, because the end mark takes a record of its own.
  // Records behind the mark keep their old contents.
  for (std::size_t i = 0; i < arfcns.size(); ++i) {
    // Levels, flags and counters from an earlier list go back to zero; the tests then set just the
    // fields they check.
    a_rrm_CellList[i] = T_cell_info{};
    a_rrm_CellList[i].bcch_arfcn = arfcns[i];
    a_rrm_CellList[i].lai[1] = 0xF1;
  }
  a_rrm_CellList[arfcns.size()].bcch_arfcn = RRM_NO_ARFCN;
}

TEST(RrCells, BsicOfKnownAndNewCells) {
  InTask([] {
    Cells({10, 20});
    a_rrm_CellList[1].rx_level = 27;
    a_rrm_CellList[1].counters = 0x5A;
    a_rrm_CellList[1].bsic = 7;
    a_rrm_CellList[3].lai[0] = 0x99;  // a record left over behind the end
    // A known cell: new BSIC (6 bits), counters' high half kept, sync_errs' low bits = level.
    T_FsmMsg* m = InHand(PH_BSIC_IND, Ph_BsicInd_t{20, 0xC5, 0});
    // Of the reading 0xC5 only the low six bits count: 0xC5 & 0x3F = 5, against the stored 7. Once
    // it is stored, the same message answers true.
    EXPECT_FALSE(rrm52_30BsicUnchanged());
    rrm52_27StoreBsicData();
    EXPECT_EQ(a_rrm_CellList[1].bsic, 5);
    EXPECT_EQ(a_rrm_CellList[1].counters, 0x50);
    EXPECT_EQ(a_rrm_CellList[1].sync_errs & 0x3F, 27);
    EXPECT_TRUE(rrm52_30BsicUnchanged());
    Done(m);
    // A new cell takes the free record; the one behind it ends the list.
    a_rrm_CellList[3].bcch_arfcn = 99;
    // The list ended at record 2, so carrier 30 goes there and the end mark has to move to record
    // 3. The 99 planted in that record would pass for a cell if the mark were not written.
    m = InHand(PH_BSIC_IND, Ph_BsicInd_t{30, 9, 0});
    rrm52_27StoreBsicData();
    EXPECT_EQ(a_rrm_CellList[2].bcch_arfcn, 30);
    EXPECT_EQ(a_rrm_CellList[2].bsic, 9);
    EXPECT_EQ(a_rrm_CellList[3].bcch_arfcn, RRM_NO_ARFCN);
    // Its LAI is not decoded: not "unchanged".
    EXPECT_FALSE(rrm52_30BsicUnchanged());
    Done(m);
    // A full list takes no new cell and is not overrun.
    std::vector<u16> full;
    // Fills all records but the last, which holds the end mark. The carriers start at 100, so 40
    // is certain to be a new cell.
    for (u16 i = 0; i + 1 < RRM_CELL_LIST_SIZE; ++i) full.push_back(static_cast<u16>(100 + i));
    Cells(full);
    m = InHand(PH_BSIC_IND, Ph_BsicInd_t{40, 1, 0});
    rrm52_27StoreBsicData();
    for (const T_cell_info& c : a_rrm_CellList) EXPECT_NE(c.bcch_arfcn, 40);
    EXPECT_EQ(a_rrm_CellList[RRM_CELL_LIST_SIZE - 1].bcch_arfcn, RRM_NO_ARFCN);
    Done(m);
  });
}

TEST(RrCells, GoodBlocksResetTheErrorCounters) {
  InTask([] {
    Cells({10, 20});
    for (T_cell_info* c : {&a_rrm_CellList[0], &a_rrm_CellList[1]}) {
      c->sync_errs = 0x2F;
      c->counters = 0xFF;
    }
    Ph_CcchInd_t ccch{};
    ccch.Arfcn = 10;
    // Bfi 1 marks a bad block: the function returns true and leaves the error count alone. The
    // same block with Bfi 0 clears it.
    ccch.Bfi = 1;
    T_FsmMsg* m = InHand(PH_CCCH_IND, ccch);
    EXPECT_TRUE(rrm52_03BadFrameCcchInd());
    EXPECT_EQ(a_rrm_CellList[0].sync_errs, 0x2F);
    Done(m);
    ccch.Bfi = 0;
    m = InHand(PH_CCCH_IND, ccch);
    EXPECT_FALSE(rrm52_03BadFrameCcchInd());
    EXPECT_EQ(a_rrm_CellList[0].sync_errs, 0);
    // A good CCCH block clears the low four bits of counters (0xFF to 0xF0), while a good BSIC
    // reading clears only the low two (0xFF to 0xFC).
    EXPECT_EQ(a_rrm_CellList[0].counters, 0xF0);
    Done(m);
    m = InHand(PH_BSIC_IND, Ph_BsicInd_t{20, 3, 0});
    EXPECT_FALSE(rrm52_02BadFrameBsic());
    EXPECT_EQ(a_rrm_CellList[1].sync_errs, 0);
    EXPECT_EQ(a_rrm_CellList[1].counters, 0xFC);
    Done(m);
  });
}

TEST(RrCells, DisplayListsInIdleAndDedicatedMode) {
  InTask([] {
    Cells({10, 20, 30, 40, 50, 60, 70, 80, 90});
    // Near cells (context type 2) except 20 and 50; 30 has a BSIC octet with bit 7 set.
    for (u8 i = 0; i < 9; ++i) {
      // The context type sits in flags from bit 5 up: 2 gives 0x40 and 3 gives 0x60. Indexes 1 and
      // 4 are carriers 20 and 50.
      a_rrm_CellList[i].flags = static_cast<u16>(i == 1 || i == 4 ? 3 << 5 : 2 << 5);
      a_rrm_CellList[i].rx_level = static_cast<u8>(20 + i);
      a_rrm_CellList[i].c1 = static_cast<s16>(i);
    }
    a_rrm_CellList[2].bsic = 0x85;
    p_rrm_CampedCellPtr = &a_rrm_CellList[0];
    rrm51_17DisplayIdleCells();
    EXPECT_EQ(v_rrm_CampedCellArfcn, 10);
    EXPECT_EQ(v_rrm_CampedCellRx, 20);
    EXPECT_EQ(v_rrm_CampedCellC1, 0);
    // The first six near cells in list order fill the six places, so 90 is left out.
    const u16 idle[] = {10, 30, 40, 60, 70, 80};
    for (u8 i = 0; i < 6; ++i) EXPECT_EQ(a_rrm_NearCellList[i].arfcn, idle[i]) << int(i);
    EXPECT_EQ(a_rrm_NearCellList[1].level, 22);
    EXPECT_EQ(a_rrm_NearCellList[1].c1, 2);
    rrm51_18DisplayDedicatedInfo();
    EXPECT_EQ(v_rrm_CampedCellC1, -100);
    // In dedicated mode 30 is passed over for bit 7 of its BSIC octet (0x85), the later cells move
    // up and 90 gets the last place. C1 is shown as -100 throughout.
    const u16 dedicated[] = {10, 40, 60, 70, 80, 90};
    for (u8 i = 0; i < 6; ++i) {
      EXPECT_EQ(a_rrm_NearCellList[i].arfcn, dedicated[i]) << int(i);
      EXPECT_EQ(a_rrm_NearCellList[i].c1, -100) << int(i);
    }
    // Fewer near cells: the remaining places are empty.
    Cells({10, 20});
    // Cells cleared the flags, so only record 0 is a near cell again and 20 is not listed.
    a_rrm_CellList[0].flags = 2 << 5;
    rrm51_17DisplayIdleCells();
    EXPECT_EQ(a_rrm_NearCellList[0].arfcn, 10);
    for (u8 i = 1; i < 6; ++i) {
      EXPECT_EQ(a_rrm_NearCellList[i].arfcn, RRM_NO_ARFCN);
      EXPECT_EQ(a_rrm_NearCellList[i].level, 255);
      EXPECT_EQ(a_rrm_NearCellList[i].c1, -100);
    }
    p_rrm_CampedCellPtr = nullptr;
  });
}

TEST(RrCells, IdleMeasurementsAveragedAndCountersCountedDown) {
  // Averages are of the old and new level: (30 + 20) / 2 = 25 and (20 + 10) / 2 = 15. The serving
  // cell's C1 decides for the neighbour too: at 5 its rise from 20 to 30 gives 25, at 4 it gives
  // 30.
  struct Case {
    const char* name;
    u8 status, sim_mode;
    s16 serving_c1;
    u8 serving_new, neighbour_new;
    u8 serving_expected, neighbour_expected;
  };
  // Stored levels: serving 30, neighbour 20.
  const Case cases[] = {
      {"lower levels averaged", RRM_CAMPED_NORMAL, 1, 10, 20, 10, 25, 15},
      {"higher levels averaged with C1 >= 5", RRM_CAMPED_NORMAL, 1, 5, 40, 30, 35, 25},
      {"higher levels taken with C1 < 5", RRM_CAMPED_NORMAL, 1, 4, 40, 30, 40, 30},
      {"higher levels taken in limited service", RRM_CAMPED_LIMITED, 1, 10, 40, 30, 40, 30},
      {"test SIM takes every level", RRM_CAMPED_NORMAL, 4, 10, 20, 10, 20, 10},
  };
  for (const Case& c : cases) {
    InTask([&c] {
      Cells({10, 20, 30});
      p_rrm_CampedCellPtr = &a_rrm_CellList[0];
      v_rrm_CampedStatus = c.status;
      v_rrm_SimAdOpMode = c.sim_mode;
      a_rrm_CellList[0].rx_level = 30;
      a_rrm_CellList[0].c1 = c.serving_c1;
      a_rrm_CellList[1].rx_level = 20;
      a_rrm_CellList[1].flags = 2 << 5;  // a near cell
      a_rrm_CellList[1].penalty_time = 1;
      a_rrm_CellList[1].penalty_time_timer = 38;
      a_rrm_CellList[1].t_resel = 3;
      a_rrm_CellList[1].timer_counters = 12;
      a_rrm_CellList[2].timer_counters = 4;
      a_rrm_CellList[2].ms_txpwr_max_cch = (6 << 5) | 7;
      a_rrm_CellList[2].pcco_valid_timer = 9;
      v_rrm_LaChangeCounter = 7;
      Ph_IdleMeasInd_t ind{};
      ind.Serving = Measure_t{10, c.serving_new};
      ind.NbMeas = 2;
      ind.Meas[0] = Measure_t{20, c.neighbour_new};
      ind.Meas[1] = Measure_t{99, 50};  // not in the list
      T_FsmMsg* m = InHand(PH_IDLE_MEASURE_IND, ind);
      rrm52_28StoreIdleMeasure();
      Done(m);
      EXPECT_EQ(a_rrm_CellList[0].rx_level, c.serving_expected) << c.name;
      EXPECT_EQ(a_rrm_CellList[1].rx_level, c.neighbour_expected) << c.name;
      // One indication counts for 5: 7 - 5 = 2 here, and likewise 12 to 7 and 9 to 4 below. The
      // penalty timer counts up instead, 38 + 5 = 43, and stops at its cap.
      EXPECT_EQ(v_rrm_LaChangeCounter, 2) << c.name;
      EXPECT_EQ(a_rrm_CellList[1].penalty_time_timer, 40) << c.name;  // capped at 20 x 1 + 20
      // 3 is less than one step, so the count stops at 0 and does not wrap.
      EXPECT_EQ(a_rrm_CellList[1].t_resel, 0) << c.name;
      EXPECT_EQ(a_rrm_CellList[1].timer_counters, 7) << c.name;
      EXPECT_EQ(a_rrm_CellList[2].timer_counters, 4) << c.name;
      // The top two bits go from 3 to 1 (0xC7 to 0x47) and the power value 7 below them is kept.
      EXPECT_EQ(a_rrm_CellList[2].ms_txpwr_max_cch, (2 << 5) | 7) << c.name;
      EXPECT_EQ(a_rrm_CellList[2].pcco_valid_timer, 4) << c.name;
      EXPECT_EQ(a_rrm_NearCellList[0].arfcn, 20) << c.name;
      p_rrm_CampedCellPtr = nullptr;
      v_rrm_SimAdOpMode = 255;
    });
  }
}

TEST(RrCells, RisingLevelOfACellThatIsNotANearCell) {
  // A level counts as rising from 4 above the one at the BSIC reading: 24 against 20 does, 23 does
  // not. In limited service a cell with a decoded LAI is not flagged even at 10 above.
  struct Case {
    u8 status;
    bool lai_decoded;
    u8 level_at_bsic, level;
    bool rising;
  };
  const Case cases[] = {{RRM_CAMPED_NORMAL, true, 20, 24, true},
                        {RRM_CAMPED_NORMAL, true, 20, 23, false},
                        {RRM_CAMPED_LIMITED, false, 20, 30, true},
                        {RRM_CAMPED_LIMITED, true, 20, 30, false}};
  for (const Case& c : cases) {
    InTask([&c] {
      Cells({10, 20});
      p_rrm_CampedCellPtr = &a_rrm_CellList[0];
      v_rrm_CampedStatus = c.status;
      v_rrm_SimAdOpMode = 4;  // levels taken as measured
      T_cell_info& n = a_rrm_CellList[1];
      if (!c.lai_decoded) n.lai[1] = 0;
      // The low six bits hold the level at the last BSIC reading, as rrm52_27StoreBsicData leaves
      // them.
      n.sync_errs = c.level_at_bsic;
      n.timer_counters = 100;
      n.ms_txpwr_max_cch = 0xC5;
      Ph_IdleMeasInd_t ind{};
      // No serving level is reported, so only the neighbour's measurement matters here.
      ind.Serving.RxLev = L1_RXLEV_NONE;
      ind.NbMeas = 1;
      ind.Meas[0] = Measure_t{20, c.level};
      T_FsmMsg* m = InHand(PH_IDLE_MEASURE_IND, ind);
      rrm52_28StoreIdleMeasure();
      Done(m);
      EXPECT_EQ((n.flags & 0x10) != 0, c.rising) << int(c.level) << " " << int(c.status);
      // Flag 0x10 is set in both kinds of service, but only limited service also zeroes the
      // counter and turns the top two bits from 3 to 1. Otherwise the counter takes its usual
      // step, 100 to 95.
      const bool reset = c.rising && c.status == RRM_CAMPED_LIMITED;
      EXPECT_EQ(n.timer_counters, reset ? 0 : 95);
      EXPECT_EQ(n.ms_txpwr_max_cch >> 6, reset ? 1 : 3);
      p_rrm_CampedCellPtr = nullptr;
      v_rrm_SimAdOpMode = 255;
    });
  }
}

}  // namespace
