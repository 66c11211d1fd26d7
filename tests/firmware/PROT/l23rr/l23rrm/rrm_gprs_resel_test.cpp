// GPRS cell reselection of GSM 05.08 10.1.2-10.1.4: GPRS_RESELECT_OFFSET codes (04.60 12.24),
// C31 = RLA_P - HCS_THR and C32 = C1 + offset with GPRS_TEMPORARY_OFFSET during
// GPRS_PENALTY_TIME (7 = infinity), C32_QUAL, the priority class ranking above C32, the
// hystereses (GPRS_CELL_RESELECT_HYSTERESIS in READY, RA_RESELECT_HYSTERESIS towards another
// routing area, C31_HYST), the C2 rule of cells without PBCCH with its counter, and the
// SPLIT_PG_CYCLE table of 05.02 6.5.6.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "din3def.h"
#include "rrm81gres.h"
#include "rrm_celldb.h"
#include "rrml1.h"

namespace {

// The reselection code under test works on global state, so tests call this before building their
// cells. It leaves GMM state, hystereses and C32_QUAL at 0 and selects the 52-multiframe camped
// status, so a test of the rule without PBCCH has to change that status afterwards.
// s_rrm_SelectedPlmn is not among the values restored here.
void Reset() {
  for (T_cell_info& c : a_rrm_CellList) rrm60_23InitCell(&c);
  // These point into the list that was just reinitialised and would otherwise keep naming records
  // of the previous test.
  p_rrm_CampedCellPtr = p_rrm_SearchedCellPtr = p_rrm_ActLevPtr = p_rrm_TargetCellPtr = nullptr;
  v_rrm_MaxNumberOfNeighbors = 37;
  v_rrm_MaxNeighCountExceeded = 0;
  v_rrm_CampedStatus = RRM_CAMPED_PACKET_52;
  v_rrm_ConfigFreqBand = 0x04;
  v_rrm_SimAdOpMode = 0;
  v_rrm_LaChangeCounter = 0;
  v_rrm_LastCampedArfcn = RRM_NO_ARFCN;
  v_rrm_CellReselectReason = RRM_REASON_NONE;
  v_rrm_GmmState = 0;
  v_rrm_C31Hyst = 0;
  v_rrm_C32Qual = 0;
  v_rrm_GprsCellReselectHysteresis = 0;
  v_rrm_RaReselHysteresis = 0;
  v_rrm_CellReselectHysteresis = 4;
  // One bit per NCC. With 0xFF, the NCC 2 that Cell() gives its records is permitted.
  v_rrm_PlmnsPermitted = 0xFF;
  v_rrm_MsMode = 3;
  std::memset(a_rrm_CampedSysinfo, 0, sizeof a_rrm_CampedSysinfo);
  s_rrm_Flags = T_rrm_flags{};
  din3ErrorCode = 0;
}

// The tables fill this by position, so the member order matters: {20, 35, 20, 5, 2, 16, 3, 0, 0}
// is ARFCN 20, RXLEV 35, C1 20, HCS_THR 5, priority 2, offset code 16, TO 3, PT 0 and timer 0.
// Trailing members left out take their defaults.
struct CellSpec {
  u16 arfcn;
  u8 rx;
  s16 c1;
  // 255 means no HCS threshold. When the serving cell has it, a neighbour's C31 is expected at
  // -125, the value for an absent C31.
  u8 hcs = 255;
  u8 prio = 0;
  u8 offset = 16;  // 0 dB
  u8 to = 0, pt = 0;
  u16 timer = 1000;  // penalty time over
};

// Returns a pointer into a_rrm_CellList, not a copy. C31 and C32 are left for the caller to
// compute, so a test can still change fields first. Tests that index the list directly rely on
// cells taking consecutive entries in the order of creation.
T_cell_info* Cell(const CellSpec& s) {
  T_cell_info* c = rrm60_30SearchCellInList(s.arfcn);
  rrm60_23InitCell(c);
  c->bcch_arfcn = s.arfcn;
  c->rx_level = s.rx;
  c->c1 = s.c1;
  c->flags = 0;
  c->bsic = 0x12;  // NCC 2, BCC 2
  // 255 means the network announced no BSIC. An announced value that differs from bsic rules the
  // cell out as a target.
  c->bsic_recieved_from_nw = 255;
  c->hcs_thr = s.hcs;
  c->priority_class = s.prio;
  c->cell_reselect_offset = s.offset;
  c->temporary_offset = s.to;
  c->penalty_time = s.pt;
  c->penalty_time_timer = s.timer;
  c->GprsReselParamRecvFlag = 1;
  c->same_ra_as_serving_cell = 1;
  return c;
}

// The serving cell is ARFCN 10 throughout. Call this before computing a neighbour, because the
// neighbour's C31 and penalty depend on the serving cell's HCS threshold and priority class.
T_cell_info* Camped(u8 rx, s16 c1, u8 hcs = 255, u8 prio = 0) {
  CellSpec s{10, rx, c1};
  s.hcs = hcs;
  s.prio = prio;
  T_cell_info* c = Cell(s);
  // Set before the calculation, so that rrm81_05 already finds this cell as the camped one.
  p_rrm_CampedCellPtr = c;
  rrm81_05CalculateC31AndC32(c);
  return c;
}

TEST(RrmGprsResel, ReselectOffsetCodes) {
  // 04.60 12.24: 0-9 from -52 in 4 dB steps, 10-22 from -12 in 2 dB steps, 23-31 from +16 in 4.
  const std::vector<std::pair<u8, s16>> codes = {{0, -52}, {1, -48}, {9, -16}, {10, -12}, {11, -10},
                                                 {16, 0},  {22, 12}, {23, 16}, {24, 20},  {31, 48}};
  Reset();
  // The pairs sit on both sides of each change of step: code 9 is -52 + 9 x 4 = -16, code 22 is
  // -12 + 12 x 2 = 12, and code 31 is 16 + 8 x 4 = 48.
  for (const auto& [code, db] : codes) EXPECT_EQ(rrm81_17GetGprsReselectOffset(code), db) << int(code);
  EXPECT_EQ(din3ErrorCode, 0u);
  // A code above 31 yields the top value, 48, and leaves its number in din3ErrorCode. The check
  // for no error must therefore come before this call.
  EXPECT_EQ(rrm81_17GetGprsReselectOffset(40), 48);
  EXPECT_EQ(din3ErrorCode, RRM_ERR_RESEL_OFFSET + 40);
}

TEST(RrmGprsResel, C31AndC32OfANeighbour) {
  struct Case {
    const char* what;
    // campedPrio against the neighbour's class 2 decides where the temporary offset bites: on C32
    // if they are equal, on C31 if they differ.
    u8 campedHcs, campedPrio;
    CellSpec n;
    bool lastCamped;
    // With TO 3 and equal classes, C32 is 20 + 0 - 30 = -10 and C31 stays 25. With TO 2 and
    // different classes, C31 is 25 - 20 = 5 and C32 stays 20. An infinite penalty shows as -1000
    // in C32 or -125 in C31.
    s16 c31, c32;
  };
  // Neighbour RXLEV 35, C1 20, HCS_THR 5: C31 = 35 - 10 = 25 while HCS is used.
  const std::vector<Case> cases = {
      {"offset 0 dB", 10, 2, {20, 35, 20, 5, 2, 16}, false, 25, 20},
      {"offset code 0: -52 dB", 10, 2, {20, 35, 20, 5, 2, 0}, false, 25, -32},
      {"offset code 31: +48 dB", 10, 2, {20, 35, 20, 5, 2, 31}, false, 25, 68},
      {"no HCS on the serving cell: C31 absent", 255, 2, {20, 35, 20, 5, 2, 16}, false, -125, 20},
      {"penalty, same priority: C32 - 10 x TO", 10, 2, {20, 35, 20, 5, 2, 16, 3, 0, 0}, false, 25, -10},
      {"penalty TO 7, same priority: C32 infinite", 10, 2, {20, 35, 20, 5, 2, 16, 7, 0, 0}, false, 25, -1000},
      {"penalty TO 2, other priority: C31 - 20", 10, 1, {20, 35, 20, 5, 2, 16, 2, 0, 0}, false, 5, 20},
      {"penalty TO 7, other priority: C31 infinite", 10, 1, {20, 35, 20, 5, 2, 16, 7, 0, 0}, false, -125, 20},
      {"penalty time (PT 1: 20 s) still running at 20 s", 10, 2, {20, 35, 20, 5, 2, 16, 7, 1, 20}, false, 25, -1000},
      {"penalty time over at 22 s", 10, 2, {20, 35, 20, 5, 2, 16, 7, 1, 22}, false, 25, 20},
      {"the last camped cell gets no penalty", 10, 2, {20, 35, 20, 5, 2, 16, 7, 0, 0}, true, 25, 20},
  };
  for (const Case& k : cases) {
    Reset();
    Camped(30, 25, k.campedHcs, k.campedPrio);
    T_cell_info* n = Cell(k.n);
    // Has to be set before the calculation, which exempts the last camped cell from a penalty that
    // would otherwise apply at timer 0.
    v_rrm_LastCampedArfcn = k.lastCamped ? n->bcch_arfcn : RRM_NO_ARFCN;
    rrm81_05CalculateC31AndC32(n);
    EXPECT_EQ(n->c31, k.c31) << k.what;
    EXPECT_EQ(n->c32, k.c32) << k.what;
  }
  Reset();
  T_cell_info* s = Camped(30, 25, 10, 0);
  EXPECT_EQ(s->c31, 10);  // 30 - 2 x 10
  EXPECT_EQ(s->c32, 25);  // C1
}

// With the flag at 0 both positive offsets count: 18 + 48 = 66 and 30 + 48 = 78. With it at 1 only
// the cell at RXLEV 40 keeps its +48, and the weaker one falls back to its C1 of 18.
TEST(RrmGprsResel, C32QualGivesAPositiveOffsetToTheStrongestSuitableCellOnly) {
  for (u8 qual : {0, 1}) {
    Reset();
    v_rrm_C32Qual = qual;
    Camped(30, 25);
    T_cell_info* weak = Cell({20, 28, 18, 255, 0, 31});
    T_cell_info* strong = Cell({30, 40, 30, 255, 0, 31});
    T_cell_info* negative = Cell({40, 20, 10, 255, 0, 0});
    // All three cells must be in the list by now, since the strongest is chosen among them. The
    // weak cell is computed first, so the choice cannot rest on results already stored for the
    // strong one.
    for (T_cell_info* c : {weak, strong, negative}) rrm81_05CalculateC31AndC32(c);
    EXPECT_EQ(strong->c32, 78) << int(qual);
    EXPECT_EQ(weak->c32, qual ? 18 : 66) << int(qual);
    EXPECT_EQ(negative->c32, -42) << int(qual);  // negative offsets always apply
  }
}

// The hysteresis code counts 2 dB per step and is subtracted only when the flag is set and GMM is
// READY. Code 2 turns C31 4 into 0, which fails because the test is strictly greater than 0, while
// 5 leaves 1 and passes.
TEST(RrmGprsResel, C31TestWithHysteresisInReady) {
  struct Case {
    u8 hyst, gcrh, gmm;
    s16 c31;
    bool passes;
  };
  const std::vector<Case> cases = {
      {0, 2, RRM_GMM_READY, 1, true},
      {1, 2, RRM_GMM_READY, 4, false},
      {1, 2, RRM_GMM_READY, 5, true},
      {1, 2, 3, 4, true},
      {0, 0, 3, 0, false},
      {1, 7, RRM_GMM_READY, 14, false},
  };
  for (const Case& k : cases) {
    Reset();
    v_rrm_C31Hyst = k.hyst;
    v_rrm_GprsCellReselectHysteresis = k.gcrh;
    v_rrm_GmmState = k.gmm;
    EXPECT_EQ(rrm80_22IsC31Greaterthan0(k.c31), k.passes) << int(k.hyst) << " " << k.c31;
  }
}

// The neighbour's C31 is 35 - 2 x 10 = 15, so both cells meet the C31 criterion and the class is
// compared first. Within class 3 the 3 dB hysteresis decides: 29 - 25 = 4 is enough, and 20 is
// below the serving cell's 25.
TEST(RrmGprsResel, HigherPriorityClassWinsOverC32) {
  struct Case {
    const char* what;
    u8 prio;
    s16 c1;
    bool needed;
  };
  // Serving: RXLEV 30, HCS_THR 10 -> C31 10, priority 3, C32 25.
  const std::vector<Case> cases = {
      {"higher priority class with a far lower C32", 5, 5, true},
      {"equal priority class, lower C32", 3, 20, false},
      {"equal priority class, C32 above the hysteresis", 3, 29, true},
      {"lower priority class, higher C32", 1, 60, false},
  };
  for (const Case& k : cases) {
    Reset();
    Camped(30, 25, 10, 3);
    T_cell_info* n = Cell({20, 35, k.c1, 10, k.prio});
    rrm81_05CalculateC31AndC32(n);
    // A neighbour without a positive C31 would not test the priority rule, so the case stops here.
    ASSERT_GT(n->c31, 0);
    EXPECT_EQ(rrm81_01CellChangeNeededGprsPbcch(), k.needed) << k.what;
    EXPECT_EQ(v_rrm_CellReselectReason, k.needed ? 11 : RRM_REASON_NONE) << k.what;
  }
}

// The thresholds replace one another instead of adding up: in READY a gain of 7 passes the 6 dB,
// though 3 + 6 would refuse it, and towards another routing area 9 passes the 8 dB. Only the
// recent LA change is added, 3 + 5 = 8, so 8 fails and 9 passes.
TEST(RrmGprsResel, C32HysteresesByGmmStateAndRoutingArea) {
  struct Case {
    const char* what;
    u8 gmm;
    bool sameRa;
    u8 laCounter;
    s16 gain;  // neighbour C32 above the serving cell's
    bool needed;
  };
  // Introduced hysteresis 3 dB, GPRS_CELL_RESELECT_HYSTERESIS 6 dB, RA_RESELECT_HYSTERESIS 8 dB.
  const std::vector<Case> cases = {
      {"standby, same RA: introduced hysteresis only", 3, true, 0, 4, true},
      {"standby, same RA: at the hysteresis", 3, true, 0, 3, false},
      {"READY, same RA: GPRS hysteresis", RRM_GMM_READY, true, 0, 4, false},
      {"READY, same RA: above the GPRS hysteresis", RRM_GMM_READY, true, 0, 7, true},
      {"standby, other RA: RA hysteresis", 3, false, 0, 8, false},
      {"standby, other RA: above the RA hysteresis", 3, false, 0, 9, true},
      {"READY, other RA: RA hysteresis", RRM_GMM_READY, false, 0, 9, true},
      {"recent LA change: 5 dB more", 3, true, 10, 8, false},
      {"recent LA change: above", 3, true, 10, 9, true},
  };
  for (const Case& k : cases) {
    Reset();
    v_rrm_GmmState = k.gmm;
    v_rrm_GprsCellReselectHysteresis = 3;
    v_rrm_RaReselHysteresis = 4;
    v_rrm_LaChangeCounter = k.laCounter;
    Camped(30, 25);
    // The default offset is 0 dB, so C32 equals C1 on both cells and gain is exactly the
    // difference being compared. The cast is needed because a brace list does not allow narrowing
    // from int.
    T_cell_info* n = Cell({20, 35, static_cast<s16>(25 + k.gain)});
    n->same_ra_as_serving_cell = k.sameRa ? 1 : 0;
    rrm81_05CalculateC31AndC32(n);
    EXPECT_EQ(rrm81_01CellChangeNeededGprsPbcch(), k.needed) << k.what;
  }
}

TEST(RrmGprsResel, UnsuitableServingCellOrUnallowedBsic) {
  Reset();
  T_cell_info* s = Camped(30, 25);
  T_cell_info* n = Cell({20, 35, 60});
  rrm81_05CalculateC31AndC32(n);
  n->bsic_recieved_from_nw = 0x13;  // the network announced another BSIC
  EXPECT_FALSE(rrm81_01CellChangeNeededGprsPbcch());
  // Bit n permits NCC n: 0x01 admits only NCC 0, and the 0x04 further down admits NCC 2.
  v_rrm_PlmnsPermitted = 0x01;  // NCC 2 not permitted
  n->bsic_recieved_from_nw = 255;
  EXPECT_FALSE(rrm81_01CellChangeNeededGprsPbcch());
  v_rrm_PlmnsPermitted = 0x04;
  EXPECT_TRUE(rrm81_01CellChangeNeededGprsPbcch());
  // An unsuitable serving cell gives reason 0, where a better neighbour gives 11.
  s->flags |= RRM_CELL_C1_BAD;
  // Clears the reason left by the preceding successful call, so that the check reads what the next
  // call stores.
  v_rrm_CellReselectReason = RRM_REASON_NONE;
  EXPECT_TRUE(rrm81_01CellChangeNeededGprsPbcch());
  EXPECT_EQ(v_rrm_CellReselectReason, 0);
}

TEST(RrmGprsResel, RankingByC31ThenPriorityClassThenC32) {
  Reset();
  Camped(30, 25, 10, 2);  // C31 10, C32 25
  // C31 >= 0 cells first, by priority class, each class by C32; then the rest by C32.
  Cell({20, 35, 10, 10, 5});  // C31 15, prio 5, C32 10
  Cell({30, 40, 40, 10, 2});  // C31 20, prio 2, C32 40
  Cell({40, 12, 50, 10, 7});  // C31 -8, C32 50
  Cell({50, 11, 30, 10, 7});  // C31 -9, C32 30
  Cell({60, 28, 5, 10, 5});   // C31 8, prio 5, C32 5
  // Starts at 1 because Camped() has already computed entry 0. Cells 40 and 50 get C31 12 - 20 =
  // -8 and 11 - 20 = -9, so their class 7 does not lift them above the others.
  for (u8 i = 1; i < 6; ++i) rrm81_05CalculateC31AndC32(&a_rrm_CellList[i]);
  rrm81_09SortCellListByPriorityClassC32andC31BetterThan0();
  const std::vector<u16> order = {20, 60, 30, 10, 40, 50};
  for (u8 i = 0; i < order.size(); ++i) EXPECT_EQ(a_rrm_CellList[i].bcch_arfcn, order[i]) << int(i);
  ASSERT_NE(p_rrm_CampedCellPtr, nullptr);
  EXPECT_EQ(p_rrm_CampedCellPtr->bcch_arfcn, 10);  // the cursor follows its record
  // Without any C31 >= 0 the whole list goes by C32.
  Reset();
  Camped(30, 25);
  Cell({20, 35, 10});
  Cell({30, 35, 40});
  for (u8 i = 1; i < 3; ++i) rrm81_05CalculateC31AndC32(&a_rrm_CellList[i]);
  rrm81_09SortCellListByPriorityClassC32andC31BetterThan0();
  EXPECT_EQ(a_rrm_CellList[0].bcch_arfcn, 30);
  EXPECT_EQ(a_rrm_CellList[1].bcch_arfcn, 10);
  EXPECT_EQ(a_rrm_CellList[2].bcch_arfcn, 20);
}

// The neighbour leads by 10 dB, more than 3 + 4 = 7, yet the first three evaluations only raise
// better_c2_counter and the fourth asks for the change.
TEST(RrmGprsResel, WithoutPbcchTheC2RuleWaitsForThreeSeconds) {
  Reset();
  v_rrm_CampedStatus = RRM_CAMPED_PACKET_51;
  const u8 plmn[3] = {0x32, 0xF4, 0x51};
  std::memcpy(&s_rrm_SelectedPlmn, plmn, 3);
  T_cell_info* s = Camped(30, 20);
  std::memcpy(s->lai, plmn, 3);
  T_cell_info* n = Cell({20, 35, 30});  // C2 10 dB above: beyond 3 dB and CRH 4 dB
  std::memcpy(n->lai, plmn, 3);
  n->ra_colour = 1;  // another routing area: CRH applies
  std::vector<bool> needed;
  for (int second = 0; second < 4; ++second) needed.push_back(rrm81_07CellChangeNeededGprs(1));
  EXPECT_EQ(needed, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(v_rrm_CellReselectReason, 1);
  // A measurement where the cell falls back resets its count.
  Reset();
  // Reset() went back to the 52-multiframe, so the status is set again, while the selected PLMN
  // still holds the value copied above.
  v_rrm_CampedStatus = RRM_CAMPED_PACKET_51;
  s = Camped(30, 20);
  std::memcpy(s->lai, plmn, 3);
  n = Cell({20, 35, 30});
  std::memcpy(n->lai, plmn, 3);
  n->ra_colour = 1;
  rrm81_07CellChangeNeededGprs(1);
  rrm81_07CellChangeNeededGprs(1);
  // The record is looked up by ARFCN, so the check does not depend on n still naming the same list
  // entry.
  EXPECT_EQ(rrm60_FindCell(20)->better_c2_counter, 2);
  rrm60_FindCell(20)->c1 = 22;  // within the hysteresis
  EXPECT_FALSE(rrm81_07CellChangeNeededGprs(1));
  EXPECT_EQ(rrm60_FindCell(20)->better_c2_counter, 0);
  // Same routing area outside READY: CELL_RESELECT_HYSTERESIS is not asked for.
  rrm60_FindCell(20)->ra_colour = p_rrm_CampedCellPtr->ra_colour;
  rrm60_FindCell(20)->c1 = 24;  // 4 dB: above the 3 dB introduced hysteresis, not above 3 + 4
  // Three calls take the counter from 0 to 3, so that the next one can succeed.
  for (int i = 0; i < 3; ++i) rrm81_07CellChangeNeededGprs(1);
  EXPECT_TRUE(rrm81_07CellChangeNeededGprs(1));
  v_rrm_GmmState = RRM_GMM_READY;  // in READY it is
  // The counter is preset to its limit, so only the 7 dB threshold can refuse the 4 dB lead.
  rrm60_FindCell(20)->better_c2_counter = 3;
  EXPECT_FALSE(rrm81_07CellChangeNeededGprs(1));
}

// Codes 1 to 64 stand for themselves, 65 to 98 come from the table, 0 means 704, and codes from 99
// up fall back to 1.
TEST(RrmGprsResel, SplitPagingCycleCodes) {
  // GSM 05.02 6.5.6 table of SPLIT_PG_CYCLE.
  const std::vector<std::pair<u8, u32>> codes = {{0, 704},  {1, 1},    {2, 2},    {64, 64}, {65, 71}, {66, 72},
                                                 {84, 128}, {95, 256}, {98, 352}, {99, 1},  {255, 1}};
  for (const auto& [code, value] : codes) EXPECT_EQ(rrm80_15SplitPgCycle(code), value) << int(code);
}

// Successive calls walk through the candidates and do not return one twice. C32 alone would give
// 20, 30, 40, 10. The bar removes 20 altogether, and the running T_RESEL moves 30 behind the
// serving cell.
TEST(RrmGprsResel, TheNextCandidateSkipsTriedBarredAndPenalisedCells) {
  Reset();
  Camped(30, 25);
  v_rrm_LastCampedArfcn = 10;
  T_cell_info* barred = Cell({20, 45, 45});
  barred->cell_bar_access_2 = 1;
  T_cell_info* resel = Cell({30, 40, 40});
  resel->t_resel = 10;  // T_RESEL running: only in the third pass
  T_cell_info* ok = Cell({40, 35, 35});
  for (u8 i = 0; i < 4; ++i) rrm81_05CalculateC31AndC32(&a_rrm_CellList[i]);
  v_rrm_CellReselectReason = 11;
  ASSERT_TRUE(rrm81_15ReselectCellLeftGprs());
  EXPECT_EQ(p_rrm_SearchedCellPtr->bcch_arfcn, 40);
  ASSERT_TRUE(rrm81_15ReselectCellLeftGprs());
  EXPECT_EQ(p_rrm_SearchedCellPtr->bcch_arfcn, 10);  // the serving cell itself (last camped, not held off)
  ASSERT_TRUE(rrm81_15ReselectCellLeftGprs());
  EXPECT_EQ(p_rrm_SearchedCellPtr->bcch_arfcn, 30);
  EXPECT_FALSE(rrm81_15ReselectCellLeftGprs());
  (void)ok;
}

}  // namespace
