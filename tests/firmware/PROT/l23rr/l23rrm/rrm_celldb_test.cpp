// RR's cell databases: the 38-record list with its cursors (search, removal, the two sort
// orders), per-cell delays after failures, failure counters, level smoothing in dedicated mode,
// the black and white lists and the access-mode checks. Expected values come from the delay
// tables and rules of the cell databases and from GSM 04.08 (RACH control parameters,
// establishment causes of 9.1.8).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "l1a_prim.h"
#include "rrm_celldb.h"
#include "rrml1.h"

namespace {

// Test setup for this file: clears the globals the cases share, so that no cell, cursor or error
// code carries over from the test before. Counters such as v_rrm_CellSelectBsicErrorCntr and
// v_rrm_ReduceDelayCounter are not touched here, so a test that depends on one sets it itself.
void ResetList() {
  for (T_cell_info& c : a_rrm_CellList) rrm60_23InitCell(&c);
  p_rrm_CampedCellPtr = p_rrm_SearchedCellPtr = p_rrm_ActLevPtr = p_rrm_TargetCellPtr = nullptr;
  // 37 of the 38 records may hold cells, so a free record is left to end the list. Arfcns() relies
  // on that end mark.
  v_rrm_MaxNumberOfNeighbors = 37;
  v_rrm_MaxNeighCountExceeded = 0;
  v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
  v_rrm_ConfigFreqBand = 0x3F;
  std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList);
  din3ErrorCode = 0;
}

// Appends a cell (ARFCN, level) at the list's first free record.
T_cell_info* Add(std::uint16_t arfcn, std::uint8_t level, std::uint8_t bsic_state = RRM_BSIC_NEVER) {
  // The search returns the record already holding this ARFCN if there is one, and the
  // initialisation below would then wipe that cell. Callers therefore pass an ARFCN that is not
  // yet in the list.
  T_cell_info* c = rrm60_30SearchCellInList(arfcn);
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(v_rrm_MaxNeighCountExceeded, 0);
  // Initialise before filling in: this call sets the ARFCN to RRM_NO_ARFCN and the BSIC state to
  // never, and would undo the assignments below if it came after them.
  rrm60_23InitCell(c);
  c->bcch_arfcn = arfcn;
  c->rx_level = level;
  rrm60_SetBsicState(c, bsic_state);
  return c;
}

// Reads the list in record order up to the first free record. A hole left by a removal would hide
// the cells behind it, so comparing this result with the expected cells also checks that the list
// is contiguous.
std::vector<std::uint16_t> Arfcns() {
  std::vector<std::uint16_t> v;
  for (const T_cell_info& c : a_rrm_CellList) {
    if (c.bcch_arfcn == RRM_NO_ARFCN) break;
    v.push_back(c.bcch_arfcn);
  }
  return v;
}

// A layer-1 indication in hand: kernel header then the body, the whole length in the header.
struct InHand {
  // Aligned because the bytes are used in place as a T_FsmMsg. The room after the 8-octet header
  // is that of Ph_DediMeasInd_t, so a body passed to the constructor must not be larger.
  alignas(8) std::array<std::uint8_t, 8 + sizeof(Ph_DediMeasInd_t)> buf{};
  template <typename Body>
  InHand(std::uint16_t op, const Body& body) {
    auto* m = reinterpret_cast<T_FsmMsg*>(buf.data());
    m->s_MsgHeader.v_Length = static_cast<u16>(8 + sizeof(Body));
    m->s_MsgHeader.v_OperationType = op;
    std::memcpy(rrm_Body(m), &body, sizeof(Body));
    // The functions under test take no message argument and find it through this global. It points
    // into this object, so the InHand must stay in scope during the call; the destructor clears
    // the pointer before the buffer goes.
    p_rrm_InFsmMsgPtr = m;
  }
  ~InHand() { p_rrm_InFsmMsgPtr = nullptr; }
};

TEST(RrmCellList, SearchFindsOrOffersTheFirstFreeRecordUntilTheListIsFull) {
  ResetList();
  // ARFCNs 10 to 45 take records 0 to 35 in order, so ARFCN 15 is expected at index 5 later on.
  for (std::uint16_t i = 0; i < 36; ++i) Add(static_cast<std::uint16_t>(10 + i), 20);
  // 36 used: the 37th ARFCN still gets record 36.
  EXPECT_EQ(rrm60_30SearchCellInList(500), &a_rrm_CellList[36]);
  // The search for 500 above offered record 36 without claiming it. Add writes the ARFCN, and only
  // then are 37 records in use.
  Add(500, 20);
  // An existing ARFCN is found wherever it is.
  EXPECT_EQ(rrm60_30SearchCellInList(15), &a_rrm_CellList[5]);
  EXPECT_EQ(v_rrm_MaxNeighCountExceeded, 0);
  // 37 used: a new one gets the last record, still free, and the flag.
  T_cell_info* full = rrm60_30SearchCellInList(600);
  EXPECT_EQ(full, &a_rrm_CellList[37]);
  // The caller gets a valid pointer even when the list is full, so the flag tells the two cases
  // apart. Filling this record in would remove the list's terminator.
  EXPECT_EQ(full->bcch_arfcn, RRM_NO_ARFCN);
  EXPECT_EQ(v_rrm_MaxNeighCountExceeded, 1);
  EXPECT_EQ(din3ErrorCode, 0u);
}

TEST(RrmCellList, NewRecordStartsUnknown) {
  T_cell_info c;
  // A pattern that matches none of the values expected below, so a field the initialisation
  // skipped would show.
  std::memset(&c, 0x5A, sizeof c);
  rrm60_23InitCell(&c);
  EXPECT_EQ(c.bcch_arfcn, RRM_NO_ARFCN);
  EXPECT_EQ(c.bsic, 255);
  EXPECT_EQ(rrm60_BsicState(&c), RRM_BSIC_NEVER);
  EXPECT_EQ(c.c1, -100);
  EXPECT_TRUE(rrm60_C1Bad(&c));
  EXPECT_EQ(c.rxlev_access_min, 2);
  // Elsewhere in these tests the low six bits are the reference level and the top two a count: 254
  // is 62 with a count of 3.
  EXPECT_EQ(c.sync_errs, 254);
  EXPECT_EQ(c.timer_counters, 0);
  EXPECT_EQ(c.penalty_time_timer, 0);
  EXPECT_EQ(rrm60_CellState(&c), RRM_CS_NONE);
}

TEST(RrmCellList, RemovalKeepsTheCursorsOnTheirCells) {
  ResetList();
  for (std::uint16_t a : {1, 2, 3, 4, 5}) Add(a, 10);
  p_rrm_CampedCellPtr = rrm60_FindCell(4);
  p_rrm_TargetCellPtr = rrm60_FindCell(5);
  p_rrm_SearchedCellPtr = rrm60_FindCell(2);  // the removed cell: its cursor is cleared
  p_rrm_ActLevPtr = rrm60_FindCell(1);
  // Cells 3, 4 and 5 each move down one record. The camped cursor must go from record 3 to 2 and
  // the target cursor from 4 to 3, while the cursor on cell 1, before the gap, stays put.
  rrm60_10RemoveCell(rrm60_FindCell(2));
  EXPECT_EQ(Arfcns(), (std::vector<std::uint16_t>{1, 3, 4, 5}));
  ASSERT_NE(p_rrm_CampedCellPtr, nullptr);
  EXPECT_EQ(p_rrm_CampedCellPtr->bcch_arfcn, 4);
  ASSERT_NE(p_rrm_TargetCellPtr, nullptr);
  EXPECT_EQ(p_rrm_TargetCellPtr->bcch_arfcn, 5);
  EXPECT_EQ(p_rrm_SearchedCellPtr, nullptr);
  EXPECT_EQ(p_rrm_ActLevPtr->bcch_arfcn, 1);
  EXPECT_EQ(a_rrm_CellList[4].bcch_arfcn, RRM_NO_ARFCN);
}

// Property: after any inserts, removals and sorts every cursor names the ARFCN it named before
// (or none once its cell is removed) and the list stays contiguous with its terminator.
TEST(RrmCellList, CursorsFollowTheirCellsThroughRandomOperations) {
  // The fixed seed gives the same sequence on each run, so a failure can be reproduced.
  std::mt19937 rng(20261217);
  for (int round = 0; round < 40; ++round) {
    ResetList();
    std::vector<std::uint16_t> model;
    // The ARFCN each cursor should name, in the order of the cursors array below. ResetList has
    // cleared the cursors, so all start with none.
    std::array<std::uint16_t, 4> named{RRM_NO_ARFCN, RRM_NO_ARFCN, RRM_NO_ARFCN, RRM_NO_ARFCN};
    T_cell_info** cursors[4] = {&p_rrm_CampedCellPtr, &p_rrm_SearchedCellPtr, &p_rrm_ActLevPtr, &p_rrm_TargetCellPtr};
    for (int step = 0; step < 120; ++step) {
      // Operation 4 points a cursor at a random cell. An insert drawn with 37 cells in the list
      // also ends up in that branch, and a removal drawn on an empty list does nothing.
      const int op = static_cast<int>(rng() % 5);
      if (op == 0 && model.size() < 37) {
        std::uint16_t a;
        // Draws again until the ARFCN is new, because Add would reinitialise a cell already in the
        // list while the model counted it twice.
        do a = static_cast<std::uint16_t>(rng() % 1024);
        while (std::find(model.begin(), model.end(), a) != model.end());
        T_cell_info* c = Add(a, static_cast<std::uint8_t>(rng() % 64), static_cast<std::uint8_t>(rng() % 4));
        c->c1 = static_cast<s16>(static_cast<int>(rng() % 20) - 10);  // many equal values
        model.push_back(a);
      } else if (op == 1 && !model.empty()) {
        const std::uint16_t a = model[rng() % model.size()];
        rrm60_10RemoveCell(rrm60_FindCell(a));
        model.erase(std::find(model.begin(), model.end(), a));
        // Several cursors may stand on the same cell, so all four names are checked, not just the
        // first match.
        for (auto& n : named)
          if (n == a) n = RRM_NO_ARFCN;
      } else if (op == 2) {
        rrm60_38SortCellListByLevel();
      } else if (op == 3) {
        rrm60_37SortCellListByC1();
      } else if (!model.empty()) {
        const int k = static_cast<int>(rng() % 4);
        const std::uint16_t a = model[rng() % model.size()];
        *cursors[k] = rrm60_FindCell(a);
        named[k] = a;
      }
      for (int k = 0; k < 4; ++k) {
        if (named[k] == RRM_NO_ARFCN) {
          EXPECT_EQ(*cursors[k], nullptr);
        } else {
          ASSERT_NE(*cursors[k], nullptr);
          EXPECT_EQ((*cursors[k])->bcch_arfcn, named[k]);
        }
      }
      // The record order depends on the sorts that happened to be drawn, so both sides are put in
      // ARFCN order and compared as sets.
      std::vector<std::uint16_t> have = Arfcns(), want = model;
      std::sort(have.begin(), have.end());
      std::sort(want.begin(), want.end());
      ASSERT_EQ(have, want);
    }
  }
}

TEST(RrmCellList, SortByLevelPutsASynchronisedCellFirstAmongEqualLevels) {
  ResetList();
  Add(10, 30, RRM_BSIC_NEVER);
  Add(11, 40, RRM_BSIC_FAILED);
  Add(12, 30, RRM_BSIC_SYNC);
  Add(13, 30, RRM_BSIC_SYNC_FAILED);
  Add(14, 45, RRM_BSIC_NEVER);
  // After the first exchange 11 (level 40) is already second and the synchronised 12 leads the
  // three cells at 30. Cell 10 stays at the end where the exchange put it; a stable sort would
  // have left it before 13.
  rrm60_38SortCellListByLevel();
  // Selection from the head by whole-record exchange: 14 and 10 change places first.
  EXPECT_EQ(Arfcns(), (std::vector<std::uint16_t>{14, 11, 12, 13, 10}));
}

TEST(RrmCellList, SortByC2PutsTheCampedCellFirstThenTheStrongerAmongEqualValues) {
  ResetList();
  struct {
    std::uint16_t arfcn;
    std::uint8_t level;
    s16 c2;
  } cells[] = {{20, 10, 5}, {21, 30, 12}, {22, 20, 12}, {23, 50, 12}, {24, 60, -3}, {25, 40, 5}};
  // The sort reads its key from the c1 field, so the C2 value is stored there.
  for (const auto& x : cells) Add(x.arfcn, x.level)->c1 = x.c2;
  p_rrm_CampedCellPtr = rrm60_FindCell(22);
  rrm60_37SortCellListByC1();
  // Cells 21, 22 and 23 tie at 12: camped 22 leads although its level, 20, is the lowest, then 23
  // (50) and 21 (30). Cell 24 has the highest level but is last with -3, as level counts only
  // between equal values.
  EXPECT_EQ(Arfcns(), (std::vector<std::uint16_t>{22, 23, 21, 25, 20, 24}));
  EXPECT_EQ(p_rrm_CampedCellPtr, &a_rrm_CellList[0]);
}

// Delays of repeated synchronisation failures by camped status (5 x D seconds).
TEST(RrmCellDelay, RepeatedFailuresFollowTheDelayTable) {
  struct Case {
    std::uint8_t status;
    // Delays expected from successive failures of one cell. The last value is repeated where the
    // row has reached its end, to show that further failures do not run past it.
    std::vector<std::uint16_t> seconds;
    std::uint8_t final_level;
  };
  const std::vector<Case> cases = {
      {RRM_CAMPED_NORMAL, {15, 35, 65, 125, 305, 485, 485}, 5},
      {RRM_CAMPED_PACKET_51, {15, 35, 65, 125, 305, 485, 485}, 5},
      {RRM_CAMPED_LIMITED, {15, 35, 65, 185, 365, 365}, 4},
      {RRM_DEDICATED_CONFIRMED, {10, 20, 20}, 1},
      {RRM_DEDICATED_ORDERED, {10, 20, 20}, 1},
      {RRM_NOT_CAMPED, {15, 15, 15}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    ResetList();
    v_rrm_CampedStatus = c.status;
    T_cell_info* cell = Add(40, 20);
    for (std::uint16_t s : c.seconds) {
      // The delay is taken for the current level, then the level rises up to the last of the row.
      // In normal service the first failure gives 15 s at level 0 and the sixth 485 s at level 5,
      // where the seventh stays.
      rrm60_33SetCellDelay(cell);
      EXPECT_EQ(cell->timer_counters, s);
    }
    EXPECT_EQ(rrm60_DelayLevel(cell), c.final_level);
    EXPECT_EQ(cell->ms_txpwr_max_cch & 0x1F, 0);  // MS_TXPWR_MAX_CCH untouched
  }
}

TEST(RrmCellDelay, FailureKindsOnTheIndicationsCell) {
  ResetList();
  T_cell_info* cell = Add(77, 30, RRM_BSIC_SYNC);
  const u8 lai[5] = {0x32, 0xF4, 0x51, 0x12, 0x34};
  std::memcpy(cell->lai, lai, 5);
  // A new record already has C1 at -100 and marked bad. Setting a good value and clearing the
  // flags lets the checks below show that the failure itself put them back.
  cell->c1 = 12;
  cell->flags = 0;
  cell->sync_errs = 10;  // reference level 10
  Ph_SyncErrorInd_t ind{77};
  {
    InHand m(PH_SYNC_ERROR_IND, ind);
    rrm60_40UpdateCellList(1);  // BCCH failure
  }
  EXPECT_EQ(rrm60_BsicState(cell), RRM_BSIC_FAILED);
  // The reference level becomes the mean of the old reference and the cell's level, halves rounded
  // up: (10 + 30 + 1) / 2 = 20. The mask leaves out the top two bits, which hold a count.
  EXPECT_EQ(cell->sync_errs & 0x3F, (10 + 30 + 1) / 2);
  EXPECT_EQ(cell->timer_counters, 15);
  EXPECT_EQ(rrm60_DelayLevel(cell), 1);
  EXPECT_EQ(cell->lai[0] | cell->lai[1] | cell->lai[2], 0);  // PLMN forgotten
  EXPECT_EQ(cell->lai[3], 0x12);                             // LAC kept
  EXPECT_EQ(cell->c1, -100);
  EXPECT_TRUE(rrm60_C1Bad(cell));
  // While delayed a synchronisation failure changes nothing.
  {
    InHand m(PH_SYNC_ERROR_IND, ind);
    rrm60_40UpdateCellList(0);
  }
  EXPECT_EQ(rrm60_BsicState(cell), RRM_BSIC_FAILED);
  EXPECT_EQ(cell->timer_counters, 15);
  // A kind-3 failure: 30 seconds whatever the level, the level kept.
  {
    InHand m(PH_SYNC_ERROR_IND, ind);
    rrm60_40UpdateCellList(3);
  }
  // Kind 3 takes effect although the cell is still delayed, unlike the synchronisation failure
  // just before, and replaces the running 15 seconds.
  EXPECT_EQ(cell->timer_counters, 30);
  EXPECT_EQ(rrm60_DelayLevel(cell), 1);
  // Once no longer delayed, a synchronisation failure: state 1 and the next delay (35 s).
  cell->timer_counters = 4;
  {
    InHand m(PH_SYNC_ERROR_IND, ind);
    rrm60_40UpdateCellList(0);
  }
  EXPECT_EQ(rrm60_BsicState(cell), RRM_BSIC_SYNC_FAILED);
  // The kind-3 failure left the delay level at 1, so this one takes the second delay of the normal
  // row, 35 s, instead of starting again at 15.
  EXPECT_EQ(cell->timer_counters, 35);
  // Reference level at least 2.
  T_cell_info* weak = Add(78, 0);
  // With level and reference both 0 the mean is 0, so the 2 expected below can only come from the
  // lower limit.
  weak->sync_errs = 0;
  Ph_SyncErrorInd_t ind2{78};
  {
    InHand m(PH_SYNC_ERROR_IND, ind2);
    rrm60_40UpdateCellList(2);
  }
  EXPECT_EQ(weak->sync_errs & 0x3F, 2);
}

TEST(RrmCellDelay, LimitedServiceMarksACarrierOfUnknownPlmnAsNotGsm) {
  ResetList();
  v_rrm_CampedStatus = RRM_CAMPED_LIMITED;
  Add(33, 25);
  rrm51_36SetPowerLevListSearchStatus(33, 1);  // searched by the power campaign
  Ph_SyncErrorInd_t ind{33};
  {
    InHand m(PH_SYNC_ERROR_IND, ind);
    rrm60_40UpdateCellList(0);
  }
  EXPECT_TRUE(rrm51_44IsNonGsmCell(33));
}

TEST(RrmDedicated, LevelsAreSmoothedDownwardsAndTakenUpwards) {
  ResetList();
  // Well above 0, so this indication just counts down to 2 and no delay is aged in this test.
  v_rrm_ReduceDelayCounter = 3;
  T_cell_info* a = Add(10, 40);
  T_cell_info* b = Add(11, 20);
  T_cell_info* far = Add(12, 10);
  rrm60_SetCellState(far, RRM_CS_FAR);
  far->sync_errs = 5;  // reference 5
  Add(13, 33);
  Ph_DediMeasInd_t ind{};
  ind.NbMeasNear = 3;
  ind.MeasNear[0] = {10, 20};  // falling: (40 + 20) / 2
  ind.MeasNear[1] = {11, 35};  // rising: taken
  ind.MeasNear[2] = {99, 50};  // unknown cell: skipped
  ind.NbMeasFar = 2;
  ind.MeasFar[0] = {12, 25};   // far cell stronger than the weakest near (20), at least 5 + 4
  ind.MeasFar[1] = {13, 255};  // no measurement
  {
    InHand m(PH_DEDI_MEASURE_IND, ind);
    rrm60_41UpdateCellMeasures();
  }
  // The cells are looked up again because the function sorts the list: record 0, to which a still
  // points, now holds cell 11.
  EXPECT_EQ(rrm60_FindCell(10)->rx_level, 30);
  EXPECT_EQ(rrm60_FindCell(11)->rx_level, 35);
  EXPECT_EQ(rrm60_FindCell(12)->rx_level, 25);
  EXPECT_EQ(rrm60_FindCell(13)->rx_level, 33);
  EXPECT_TRUE(rrm60_FindCell(12)->flags & RRM_CELL_FAR_CANDIDATE);
  // The reference of 5 was stored with the top two bits clear, so the far measurement has raised
  // the count there from 0 to 1.
  EXPECT_EQ(rrm60_FindCell(12)->sync_errs >> 6, 1);
  // Levels are now 35, 33, 30 and 25. Cell 13 keeps its 33 because 255 brought no measurement,
  // which puts it ahead of cell 10, just smoothed down to 30.
  EXPECT_EQ(Arfcns(), (std::vector<std::uint16_t>{11, 13, 10, 12}));  // re-sorted by level
  EXPECT_EQ(v_rrm_ReduceDelayCounter, 2);
  (void)a;
  (void)b;
}

TEST(RrmDedicated, DelaysAgeOnOneIndicationInEleven) {
  ResetList();
  v_rrm_CampedStatus = RRM_DEDICATED_CONFIRMED;
  T_cell_info* c = Add(10, 40);
  c->timer_counters = 20;
  T_cell_info* done = Add(11, 30);
  rrm60_SetDelayLevel(done, 5);
  done->t_resel = 4;
  // Counts down by one per indication: ten of them bring it to 0, and the eleventh ages the delays
  // and reloads it with 10.
  v_rrm_ReduceDelayCounter = 10;
  // An indication without measurements still counts towards the ageing.
  Ph_DediMeasInd_t ind{};
  int aged_at = -1;
  for (int i = 0; i < 11 && aged_at < 0; ++i) {
    InHand m(PH_DEDI_MEASURE_IND, ind);
    rrm60_41UpdateCellMeasures();
    if (rrm60_FindCell(10)->timer_counters != 20) aged_at = i;
  }
  EXPECT_EQ(aged_at, 10);  // the eleventh indication
  // One ageing step takes 5 seconds off, so the 20 set above becomes 15.
  EXPECT_EQ(rrm60_FindCell(10)->timer_counters, 15);
  EXPECT_EQ(rrm60_DelayLevel(rrm60_FindCell(11)), 2);  // served its longest delay: back to 2
  EXPECT_EQ(rrm60_FindCell(11)->t_resel, 0);
  EXPECT_EQ(v_rrm_ReduceDelayCounter, 10);
}

TEST(RrmCounters, EachKindAnswersOnItsCall) {
  struct Case {
    std::uint8_t kind;
    int answers_on;  // the call that answers 1 (then the count starts again)
  };
  // The 9 for kind 18 holds for this setup, a camped cell at level 5 with no near cell in the
  // list. The next test shows the same kind answering on the fourth call.
  const std::vector<Case> cases = {{0, 3},  {1, 3}, {4, 2},  {5, 15}, {16, 3}, {17, 3}, {6, 2}, {12, 1},
                                   {20, 3}, {7, 3}, {13, 2}, {19, 3}, {8, 3},  {14, 2}, {18, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    ResetList();
    // A global counter outside the cell records, so ResetList does not clear it between kinds.
    v_rrm_CellSelectBsicErrorCntr = 0;
    T_cell_info* cell = Add(50, 5);
    // Both cursors and the message in hand name the same cell, so a kind finds its counter there
    // whichever of them it goes by.
    p_rrm_CampedCellPtr = p_rrm_SearchedCellPtr = cell;
    Ph_BsicInd_t ind{50, 0, 0};
    InHand m(PH_BSIC_IND, ind);
    // The second round needs the full number of calls again, which shows that answering 1 restarts
    // the count.
    for (int round = 0; round < 2; ++round) {
      for (int call = 1; call <= c.answers_on; ++call) {
        EXPECT_EQ(rrm60_27MaxValueReached(c.kind), call == c.answers_on ? 1 : 0) << "call " << call;
      }
    }
    EXPECT_EQ(din3ErrorCode, 0u);
  }
}

TEST(RrmCounters, CampedLossCountsFourWhenStrongWithNearCellsAndUnknownKindsAreReported) {
  ResetList();
  T_cell_info* camped = Add(50, 12);
  // A near cell next to a camped cell at level 12 brings the limit for kind 18 down to 4, from the
  // 9 calls needed in the previous test.
  rrm60_SetCellState(Add(51, 20), RRM_CS_NEAR);
  p_rrm_CampedCellPtr = camped;
  for (int call = 1; call <= 4; ++call) EXPECT_EQ(rrm60_27MaxValueReached(18), call == 4 ? 1 : 0);
  ErrorProbe probe;
  EXPECT_EQ(rrm60_27MaxValueReached(3), 0);
  EXPECT_EQ(din3ErrorCode, RRM_ERR_COUNTER_KIND);
}

TEST(RrmCounters, SyncErrorsCountThreeOnlyForABaCarrier) {
  ResetList();
  s_rrm_IdleBaCells.rf_nei_cell_channels[0] = 60;
  // RRM_NO_ARFCN ends the BA list, so 60 is its one carrier.
  s_rrm_IdleBaCells.rf_nei_cell_channels[1] = RRM_NO_ARFCN;
  v_rrm_CellSelectSyncErrorCntr = 0;
  v_rrm_LastReqArfcn = 60;
  EXPECT_EQ(rrm60_27MaxValueReached(2), 0);
  EXPECT_EQ(rrm60_27MaxValueReached(2), 0);
  EXPECT_EQ(rrm60_27MaxValueReached(2), 1);
  // 61 is not in the BA list, so it gets no three tries: the first error already answers 1.
  v_rrm_LastReqArfcn = 61;
  EXPECT_EQ(rrm60_27MaxValueReached(2), 1);
}

TEST(RrmLists, WhiteListTakesTheBsicAndCampsBlackListRemoves) {
  ResetList();
  Add(70, 30);
  Add(71, 25);
  rrm51_36SetPowerLevListSearchStatus(70, 1);  // searched by the power campaign
  Ph_BsicInd_t ind{71, 0xC0 | 0x2D, 0};
  {
    InHand m(PH_BSIC_IND, ind);
    rrm60_13AddCellInWhiteList();
  }
  T_cell_info* c = rrm60_FindCell(71);
  // The indication carried 0xED; only its low six bits, 0x2D, are kept as the BSIC.
  EXPECT_EQ(c->bsic, 0x2D);
  EXPECT_EQ(p_rrm_CampedCellPtr, c);
  EXPECT_EQ(p_rrm_SearchedCellPtr, c);
  // A cell never synchronised is removed and its carrier skipped by the scans.
  Ph_SyncErrorInd_t bad{70};
  {
    InHand m(PH_SYNC_ERROR_IND, bad);
    rrm60_12AddCellInBlackList();
  }
  EXPECT_EQ(Arfcns(), (std::vector<std::uint16_t>{71}));
  EXPECT_TRUE(rrm51_44IsNonGsmCell(70));
  // Removing 70 from record 0 moved cell 71 down from record 1. The camped cursor must have
  // followed, and c may no longer be used for this cell.
  EXPECT_EQ(p_rrm_CampedCellPtr->bcch_arfcn, 71);
  // White list on a missing cell: reported.
  ErrorProbe probe;
  Ph_BsicInd_t missing{99, 1, 0};
  InHand m(PH_BSIC_IND, missing);
  rrm60_13AddCellInWhiteList();
  EXPECT_EQ(din3ErrorCode, RRM_ERR_WHITE_CELL_MISSING);
}

TEST(RrmAccess, RequestReferencesPagingCausesAndRachParameters) {
  // The counter says how many references count as sent: with 2, the third is in the array but must
  // not match. From 3 upwards all three are compared, so 7 does not reach past the array.
  s_rrm_Access.ra_retrans_counter = 2;
  const u8 refs[3][3] = {{0x11, 0x22, 0x33}, {0x44, 0x55, 0x66}, {0x77, 0x88, 0x99}};
  std::memcpy(s_rrm_Access.request_reference, refs, sizeof refs);
  EXPECT_TRUE(rrm59_02CompareReqReference(refs[1]));
  EXPECT_FALSE(rrm59_02CompareReqReference(refs[2]));  // only the first min(counter, 3) were sent
  s_rrm_Access.ra_retrans_counter = 7;
  EXPECT_TRUE(rrm59_02CompareReqReference(refs[2]));
  rrm60_24InitRandomAccessData();
  EXPECT_EQ(s_rrm_Access.ra_retrans_counter, 0);
  // The first reference matched nothing because no request counts as sent once the counter is 0.
  EXPECT_FALSE(rrm59_02CompareReqReference(refs[0]));

  // GSM 04.08 9.1.8: answers to paging.
  for (std::uint8_t cause : {0x80, 0x11, 0x20, 0x30, 0xA0, 0x00, 0x7F}) {
    s_rrm_Access.establish_reason = cause;
    const bool paging = cause == 0x80 || cause == 0x11 || cause == 0x20 || cause == 0x30;
    EXPECT_EQ(rrm59_07PagingPerformed(), paging) << int(cause);
  }
  // Channel needed 0 (any), 1 (SDCCH) without AMR or half rate.
  struct {
    // Cause and random bits share the one octet of the channel request: a three-bit cause leaves
    // five random bits, and the four-bit SDCCH cause leaves four.
    std::uint8_t needed, cause, bits;
  } est[] = {{0, 0x80, 5}, {1, 0x11, 4}, {2, 0x80, 5}, {3, 0x80, 5}};
  for (const auto& e : est) {
    s_rrm_Assign.chan_desc.channel_type = e.needed;
    rrm60_34SetEstPaging();
    EXPECT_EQ(s_rrm_Access.establish_reason, e.cause);
    EXPECT_EQ(s_rrm_Access.random_size, e.bits);
  }

  // RACH control parameters (10.5.2.29): MAX RETRANS 2, TX-INTEGER 9, CELL_BAR_ACCESS 1;
  // AC15 and EC barred, classes 3 and 0 barred.
  ResetList();
  // The barring bits are written to the camped cell's record, so the camped cursor must be set
  // before rrm59_11RachData is called.
  p_rrm_CampedCellPtr = Add(5, 30);
  // The first octet is 0xA6, binary 10 1001 1 0: MAX RETRANS 2, TX-INTEGER 9, cell barred, and the
  // re-establishment bit 0. The other two, 0x84 and 0x09, are the access class mask, stored
  // unchanged in v_rrm_AccessControlClass.
  const u8 rach[3] = {0x80 | (9 << 2) | 0x02, 0x80 | 0x04, 0x09};
  rrm59_11RachData(rach);
  EXPECT_EQ(v_rrm_MaxRetrans, 2);
  EXPECT_EQ(v_rrm_TxInteger, 9);
  EXPECT_TRUE(p_rrm_CampedCellPtr->flags & RRM_CELL_BARRED);
  EXPECT_TRUE(p_rrm_CampedCellPtr->flags & RRM_CELL_EC_BARRED);
  EXPECT_EQ(p_rrm_CampedCellPtr->acc15_barred, 1);
  EXPECT_EQ(v_rrm_AccessControlClass[0], 0x84);
  EXPECT_EQ(v_rrm_AccessControlClass[1], 0x09);
}

TEST(RrmAccess, CellChangeOrderTargetNeedsASynchronisedBsicAndNoFailures) {
  ResetList();
  rrm59_15ResetRrCcoData();
  EXPECT_FALSE(rrm59_14IsRrCcoActive());
  EXPECT_EQ(s_rrm_RrCellChangeOrder.arfcn, RRM_NO_ARFCN);
  EXPECT_EQ(s_rrm_RrCellChangeOrder.ncMode, 255);
  s_rrm_RrCellChangeOrder.active = 1;
  s_rrm_RrCellChangeOrder.arfcn = 88;
  EXPECT_TRUE(rrm59_14IsRrCcoActive());
  EXPECT_FALSE(rrm59_16IsRrCcoReturnToOldCell());
  s_rrm_RrCellChangeOrder.returnToOldCell = 1;
  EXPECT_TRUE(rrm59_16IsRrCcoReturnToOldCell());
  {
    ErrorProbe probe;
    // The order names ARFCN 88, which is not in the list yet. The answer is no and the missing
    // cell is reported, where a listed cell with failures just gets a no.
    EXPECT_FALSE(rrm59_13IsRrCcoTargetCellSynchronised());
    EXPECT_EQ(din3ErrorCode, RRM_ERR_CCO_CELL_MISSING);
  }
  T_cell_info* t = Add(88, 30, RRM_BSIC_SYNC);
  EXPECT_TRUE(rrm59_13IsRrCcoTargetCellSynchronised());
  // One counted failure is enough to turn down a target whose BSIC is synchronised.
  t->counters = 0x01;
  EXPECT_FALSE(rrm59_13IsRrCcoTargetCellSynchronised());
  Ph_BsicInd_t ind{88, 0, 0};
  InHand m(PH_BSIC_IND, ind);
  EXPECT_TRUE(rrm59_12IsBsicIndOnRrCcoTargetCell());
}

TEST(RrmAccess, MissingHandoverTargetIsCreatedAsAFarCell) {
  ResetList();
  Add(1, 20);
  v_rrm_HandoverArfcn = 512;
  ErrorProbe probe;
  // The missing cell is reported, yet a record is still made and the search cursor set on it, so
  // that the handover finds its target in the list.
  rrm59_03CheckHandoverCellExists();
  EXPECT_EQ(din3ErrorCode, RRM_ERR_HO_CELL_MISSING);
  T_cell_info* t = rrm60_FindCell(512);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(rrm60_CellState(t), RRM_CS_FAR);
  EXPECT_EQ(rrm60_BsicState(t), RRM_BSIC_SYNC);
  EXPECT_EQ(p_rrm_SearchedCellPtr, t);
  EXPECT_EQ(Arfcns(), (std::vector<std::uint16_t>{1, 512}));
}

TEST(RrmAccess, ReestablishmentExcludesSynchronisedCellsOfForbiddenColourCodes) {
  ResetList();
  v_rrm_PlmnsPermitted = 0x04;  // NCC 2 only
  // A BSIC is the network colour code in the upper three bits and the base station colour code in
  // the lower three. Bit n of the permitted mask allows NCC n, so 0x04 allows this cell and
  // forbids NCC 5 below.
  Add(1, 20, RRM_BSIC_SYNC)->bsic = (2 << 3) | 1;
  Add(2, 30, RRM_BSIC_SYNC)->bsic = (5 << 3) | 1;
  // It has the forbidden NCC 5 too, but was never synchronised, so its BSIC is not held against it
  // and it stays a candidate.
  Add(3, 25, RRM_BSIC_NEVER)->bsic = 0xC0 | (5 << 3);
  // An exclusion left from before must be lifted by the initialisation, as this cell's colour code
  // is permitted.
  rrm60_FindCell(1)->flags |= RRM_CELL_EXCLUDED;
  rrm60_25InitReestablishment();
  // The list is also sorted by level, 30, 25, 20, so the cells are looked up by ARFCN for the
  // checks that follow.
  EXPECT_EQ(Arfcns(), (std::vector<std::uint16_t>{2, 3, 1}));
  EXPECT_FALSE(rrm60_Excluded(rrm60_FindCell(1)));
  EXPECT_TRUE(rrm60_Excluded(rrm60_FindCell(2)));
  EXPECT_FALSE(rrm60_Excluded(rrm60_FindCell(3)));
}

TEST(RrmIdentities, NewLaParametersStoreTheTmsiTheKeyAndTheForbiddenArea) {
  std::memset(a_rrm_ForbidenLaiList, 0, sizeof a_rrm_ForbidenLaiList);
  // Length 0 means that no key is in use, so the first request's key is taken. That sets the
  // length to 8, and the second request then leaves a_rrm_EncryptKey alone.
  v_rrm_EncryptKeyLength = 0;
  T_rr_new_la_param_req req{};
  req.tmsi_valid = true;
  const u8 tmsi[4] = {0x0A, 0x0B, 0x0C, 0x0D}, kc1[8] = {1, 2, 3, 4, 5, 6, 7, 8}, kc2[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  const u8 lai[5] = {0x32, 0xF4, 0x51, 0x00, 0x07};
  std::memcpy(req.tmsi, tmsi, 4);
  req.enc_key_sequence = 3;
  std::memcpy(req.encr_key, kc1, 8);
  std::memcpy(req.forb_lai_for_national_raom, lai, 5);
  {
    InHand m(RR_NEW_LA_PARAM_REQ, req);
    rrm60_42UpdateLaParam();
  }
  EXPECT_EQ(s_rrm_TmsiData.tmsi_valid, 1);
  EXPECT_EQ(std::memcmp(s_rrm_TmsiData.tmsi, tmsi, 4), 0);
  EXPECT_EQ(v_rrm_EncryptKeySeq, 3);
  EXPECT_EQ(v_rrm_EncryptKeyLength, 8);
  EXPECT_EQ(std::memcmp(a_rrm_EncryptKey, kc1, 8), 0);
  EXPECT_TRUE(rr62_01LaiInForbidenList(lai));
  // A key already in use stays; the SIM copy follows; an all-zero LAI adds nothing.
  std::memcpy(req.encr_key, kc2, 8);
  std::memset(req.forb_lai_for_national_raom, 0, 5);
  req.tmsi_valid = false;
  {
    InHand m(RR_NEW_LA_PARAM_REQ, req);
    rrm60_42UpdateLaParam();
  }
  EXPECT_EQ(s_rrm_TmsiData.tmsi_valid, 0);
  EXPECT_EQ(std::memcmp(a_rrm_EncryptKey, kc1, 8), 0);
  EXPECT_EQ(std::memcmp(a_rrm_EncryptKeySimStored, kc2, 8), 0);
  EXPECT_EQ(a_rrm_ForbidenLaiList[1][0], 0);
  // A body too short for the record is ignored.
  const u8 tiny[3] = {1, 0xFF, 0xFF};
  {
    // InHand puts 8 + 3 = 11 in the header length, which shows that the body is shorter than the
    // record.
    InHand m(RR_NEW_LA_PARAM_REQ, tiny);
    rrm60_42UpdateLaParam();
  }
  EXPECT_EQ(s_rrm_TmsiData.tmsi_valid, 0);
}

TEST(RrmIdentities, PagingIdentitiesAreComparedRightAligned) {
  struct Case {
    const char* what;
    std::vector<u8> ie;  // length octet, then the mobile identity (GSM 04.08 10.5.1.4)
    // match is the return value, ptmsi the output argument and tmsi_used the flag in s_rrm_Flags.
    // The last two tell which identity matched, and both stay 0 for an IMSI.
    bool match, ptmsi, tmsi_used;
  };
  // IMSI 234150123456785.
  const u8 imsi[8] = {0x29, 0x43, 0x51, 0x10, 0x32, 0x54, 0x76, 0x58};
  // The low three bits of the first identity octet give the type: 4 in 0xF4 for a TMSI, 1 in 0x29
  // for an IMSI. TMSI and P-TMSI share type 4, so the value decides which one it is. Two octets 12
  // 34 match the stored 00 00 12 34 as if led by zeros, while five octets are refused even though
  // their last four match.
  const std::vector<Case> cases = {
      {"TMSI of 2 octets", {3, 0xF4, 0x12, 0x34}, true, false, true},
      {"TMSI of 4 octets", {5, 0xF4, 0x00, 0x00, 0x12, 0x34}, true, false, true},
      {"other TMSI", {5, 0xF4, 0x00, 0x01, 0x12, 0x34}, false, false, false},
      {"P-TMSI", {5, 0xF4, 0xC0, 0x00, 0x00, 0x01}, true, true, false},
      {"old P-TMSI", {5, 0xF4, 0xC0, 0x00, 0x00, 0x02}, true, true, false},
      {"IMSI", {8, 0x29, 0x43, 0x51, 0x10, 0x32, 0x54, 0x76, 0x58}, true, false, false},
      {"other IMSI", {8, 0x29, 0x43, 0x51, 0x10, 0x32, 0x54, 0x76, 0x59}, false, false, false},
      {"no identity", {1, 0xF0}, false, false, false},
      {"TMSI too long", {6, 0xF4, 0, 0, 0, 0x12, 0x34}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s_rrm_TmsiData = T_rrm_TmsiData{};
    s_rrm_TmsiData.tmsi_valid = 1;
    const u8 t[4] = {0x00, 0x00, 0x12, 0x34}, p[4] = {0xC0, 0x00, 0x00, 0x01}, o[4] = {0xC0, 0x00, 0x00, 0x02};
    std::memcpy(s_rrm_TmsiData.tmsi, t, 4);
    s_rrm_TmsiData.ptmsi_flag = 1;
    std::memcpy(s_rrm_TmsiData.ptmsi, p, 4);
    s_rrm_TmsiData.old_ptmsi_flag = 1;
    std::memcpy(s_rrm_TmsiData.old_ptmsi, o, 4);
    v_rrm_MsIdentity.length = 8;
    std::memcpy(v_rrm_MsIdentity.imsi_con, imsi, 8);
    // Cleared for each case because a TMSI match sets it, and the next case would otherwise see
    // the old value.
    s_rrm_Flags.tmsi_used = 0;
    u8 ptmsi = 0;
    // Just a pointer is passed, so the leading length octet is what tells the function how far the
    // identity reaches.
    EXPECT_EQ(rrm60_01CompareImsi(c.ie.data(), &ptmsi), c.match);
    EXPECT_EQ(ptmsi, c.ptmsi ? 1 : 0);
    EXPECT_EQ(s_rrm_Flags.tmsi_used, c.tmsi_used ? 1 : 0);
  }
  s_rrm_TmsiData.tmsi_valid = 1;
  const u8 t4[4] = {0x00, 0x00, 0x12, 0x34};
  EXPECT_TRUE(rrm60_02CompareTmsi(t4));
  // The stored octets still equal t4; with the valid flag clear they must not match.
  s_rrm_TmsiData.tmsi_valid = 0;
  EXPECT_FALSE(rrm60_02CompareTmsi(t4));
}

}  // namespace
