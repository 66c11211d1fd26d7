// Cell selection and reselection criteria: C1 and C2 of GSM 05.08 6.4 (C1 = A - max(B, 0),
// C2 with CELL_RESELECT_OFFSET, TEMPORARY_OFFSET during PENALTY_TIME, PENALTY_TIME 31), the
// C1 thresholds and the camped cell's tolerance, the decision to reselect (introduced
// hysteresis, CELL_RESELECT_HYSTERESIS towards other location areas, two evaluations, 5 dB
// within 15 s), the access-class rules of GSM 04.08 3.3.1.1 / 03.22, priorities and the
// signal bars. Power values are those of GSM 05.05 (power control levels, power classes).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <array>

#include "din3def.h"
#include "l1a_prim.h"
#include "error_probe.h"
#include "rrm_celldb.h"
#include "rrml1.h"

namespace {

// The three octets are the packed digits that open a location area identification, so the same
// value can be copied to the head of a cell's LAI, to s_rrm_SelectedPlmn and to s_guf_HomePlmn.
// Digits are swapped within each octet: 0x32 0xF4 0x51 reads 2, 3, then 4 with the filler F for
// the third MNC digit, then 1, 5. The kUs310 value has no filler, because its MNC has three
// digits: 0x00 carries MCC digit 0 and the third MNC digit 0.
struct Plmn {
  u8 o[3];
};
constexpr Plmn kUk15{{0x32, 0xF4, 0x51}};   // MCC 234, MNC 15
constexpr Plmn kUk30{{0x32, 0xF4, 0x03}};   // MCC 234, MNC 30
constexpr Plmn kDe01{{0x62, 0xF2, 0x10}};   // MCC 262, MNC 01
constexpr Plmn kUs310{{0x13, 0x00, 0x62}};  // MCC 310, MNC 260
constexpr Plmn kUs312{{0x13, 0x02, 0x35}};  // MCC 312, MNC 530

// The location area code is stored high octet first behind the PLMN, so the small codes used in
// these tests show up in lai[4] alone.
void SetLai(T_cell_info* c, const Plmn& p, std::uint16_t lac) {
  std::memcpy(c->lai, p.o, 3);
  c->lai[3] = static_cast<u8>(lac >> 8);
  c->lai[4] = static_cast<u8>(lac);
}

// The tested functions work on globals, so the tests and most table rows start here to keep one
// case from colouring the next. Values not set here, such as v_rrm_AccessAllowed,
// v_rrm_MsIdentity, the access class arrays, v_rrm_LastCampedC1, v_rrm_LastCampedLai and
// s_rrm_RrCellChangeOrder, carry over, and a test that depends on one must set it itself.
void Reset(u8 config = 0x04) {
  for (T_cell_info& c : a_rrm_CellList) rrm60_23InitCell(&c);
  // The cell pointers refer to entries of the list just initialised, so they are dropped with it;
  // a test that needs a camped or searched cell sets the pointer after calling Cell.
  p_rrm_CampedCellPtr = p_rrm_SearchedCellPtr = p_rrm_ActLevPtr = p_rrm_TargetCellPtr = nullptr;
  v_rrm_MaxNumberOfNeighbors = 37;
  v_rrm_MaxNeighCountExceeded = 0;
  v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
  v_rrm_ConfigFreqBand = config;
  v_rrm_SimAdOpMode = 0;
  v_rrm_CellReselectHysteresis = 4;  // field value 2
  v_rrm_LaChangeCounter = 0;
  v_rrm_LastCampedArfcn = RRM_NO_ARFCN;
  v_rrm_CellReselectReason = RRM_REASON_NONE;
  v_rrm_GprsParamRecdInPmo = 0;
  std::memset(a_rrm_CampedSysinfo, 0, sizeof a_rrm_CampedSysinfo);
  std::memset(a_rrm_ForbidenLaiList, 0, sizeof a_rrm_ForbidenLaiList);
  std::memcpy(&s_rrm_SelectedPlmn, kUk15.o, 3);
  std::memcpy(&s_guf_HomePlmn, kUk15.o, 3);
  s_rrm_Flags = T_rrm_flags{};
  din3ErrorCode = 0;
}

// A cell with a known C2 (no offsets, the penalty time over).
T_cell_info* Cell(std::uint16_t arfcn, s16 c2, const Plmn& p, std::uint16_t lac, u8 level = 30) {
  // The entry is found first and initialised second, so the ARFCN and the other values have to be
  // written after rrm60_23InitCell. Calling this helper again with the same ARFCN starts that cell
  // afresh.
  T_cell_info* c = rrm60_30SearchCellInList(arfcn);
  rrm60_23InitCell(c);
  c->bcch_arfcn = arfcn;
  c->rx_level = level;
  // The field c1 holds C2, the value cells are ranked by, while the plain C1 is kept in FtmC1. A
  // value given here lasts until a tested function runs rrm58_07CalculateC1 on the cell; tests
  // that expect such a recalculation set rx_level and rxlev_access_min to suit.
  c->c1 = c2;
  c->flags = 0;
  // The longest penalty is 20 x 30 + 20 = 620 s, as PENALTY_TIME 31 has a meaning of its own, so
  // 1000 is past every one of them.
  c->penalty_time_timer = 1000;
  c->ms_txpwr_max_cch = 5;  // 33 dBm on GSM 900: no excess power for a class-4 handset
  SetLai(c, p, lac);
  return c;
}

// Each row fixes one part of C1 = A - max(B, 0), with A = rx - min and B = the permitted power
// minus the handset's maximum. In the second row A = 30 - 10 = 20 and B = 39 - 33 = 6, which gives
// 14. In the last row B = 24 - 30 = -6 counts as 0, so C1 stays 20 - 15 = 5.
TEST(RrmCriteria, C1IsLevelMinusAccessMinMinusExcessPower) {
  struct Case {
    u8 config, rx, min, pcl;
    s16 c1;
    bool bad;
  };
  const std::vector<Case> cases = {
      {0x04, 30, 10, 5, 20, false},                                // GSM 900: PCL 5 = 33 dBm = class 4's maximum
      {0x04, 30, 10, 2, 14, false},                                // PCL 2 = 39 dBm: 6 dB above 33
      {0x04, 30, 10, 0, 14, false},                                // PCL 0 counts as 39 dBm
      {0x04, 5, 20, 5, -15, true},                                 // negative values kept
      {0x04, 10, 15, 5, -5, false},                                // at the threshold -5
      {0x04, 10, 16, 5, -6, true},  {0x08, 40, 6, 29, 28, false},  // DCS 1800: PCL 29 = 36 dBm, class 1 = 30 dBm
      {0x08, 20, 15, 0, 5, false},                                 // PCL 0 = 30 dBm
      {0x08, 20, 15, 3, 5, false},                                 // PCL 3 = 24 dBm: below the class, nothing added
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.config) << " rx " << int(c.rx) << " pcl " << int(c.pcl));
    Reset(c.config);
    // The starting C2 of 0 differs from every expected result, so a calculation that left the
    // field alone would fail the row.
    T_cell_info* cell = Cell(100, 0, kUk15, 1, c.rx);
    cell->rxlev_access_min = c.min;
    cell->ms_txpwr_max_cch = c.pcl;
    cell->flags = c.bad ? 0 : RRM_CELL_C1_BAD;  // the opposite of the expected value
    rrm58_07CalculateC1(cell);
    EXPECT_EQ(cell->FtmC1, c.c1);
    EXPECT_EQ(cell->c1, c.c1);  // no offsets: C2 = C1
    EXPECT_EQ(rrm60_C1Bad(cell), c.bad);
  }
}

// In these three modes a C1 of -1 already makes the cell bad, where the ordinary threshold of -5
// would still accept it. The level stays at 10 and only the minimum moves, from 11 to 10, so the
// two checks sit on either side of zero.
TEST(RrmCriteria, TestSimThresholdIsZero) {
  for (u8 mode : {128, 129, 4}) {
    Reset();
    v_rrm_SimAdOpMode = mode;
    T_cell_info* cell = Cell(100, 0, kUk15, 1, 10);
    cell->rxlev_access_min = 11;  // C1 -1
    rrm58_07CalculateC1(cell);
    EXPECT_TRUE(rrm60_C1Bad(cell));
    cell->rxlev_access_min = 10;  // C1 0
    rrm58_07CalculateC1(cell);
    EXPECT_FALSE(rrm60_C1Bad(cell));
  }
}

TEST(RrmCriteria, C2OffsetsAndThePenaltyTime) {
  // CELL_RESELECT_OFFSET counts in steps of 2 dB and TEMPORARY_OFFSET in steps of 10 dB, so cro 3
  // and to 2 give 20 + 6 - 20 = 6 during the penalty and 26 after it. With pt 2 the penalty lasts
  // 20 x 2 + 20 = 60 s and still applies at exactly 60. An infinite temporary offset gives the
  // fixed value -6 whatever cro is, one below the threshold of -5.
  struct Case {
    u8 cro, to, pt;
    u16 timer;
    bool last_camped, camped;
    s16 c2;
  };
  // C1 = 20 in every case.
  const std::vector<Case> cases = {
      {5, 3, 31, 0, false, false, 10},  // PENALTY_TIME 31: C2 = C1 - CRO
      {3, 2, 0, 0, false, false, 6},    // C1 + CRO - TO
      {3, 2, 0, 20, false, false, 6},   // penalty lasts 20 x PT + 20 s
      {3, 2, 0, 25, false, false, 26},  // over: C1 + CRO
      {3, 2, 2, 60, false, false, 6},     {3, 2, 2, 65, false, false, 26},
      {0, 7, 0, 0, false, false, -6},                                     // TEMPORARY_OFFSET infinity
      {10, 7, 5, 0, false, false, -6},    {3, 2, 0, 0, true, false, 26},  // the cell just left: no penalty
      {3, 2, 0, 0, false, true, 26},                                      // the camped cell: no penalty
      {63, 0, 0, 100, false, false, 146},                                 // not limited
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cro " << int(c.cro) << " to " << int(c.to) << " pt " << int(c.pt) << " t "
                                    << c.timer);
    Reset();
    T_cell_info* cell = Cell(100, 0, kUk15, 1, 30);
    cell->rxlev_access_min = 10;
    cell->ms_txpwr_max_cch = 5;
    cell->cell_reselect_offset = c.cro;
    cell->temporary_offset = c.to;
    cell->penalty_time = c.pt;
    // This replaces the expired timer set by Cell; without it no row could see the temporary
    // offset.
    cell->penalty_time_timer = c.timer;
    // The exemption for the cell just left goes by ARFCN, so this has to be the number given to
    // Cell above.
    if (c.last_camped) v_rrm_LastCampedArfcn = 100;
    if (c.camped) p_rrm_CampedCellPtr = cell;
    rrm58_07CalculateC1(cell);
    EXPECT_EQ(cell->FtmC1, 20);
    EXPECT_EQ(cell->c1, c.c2);
    EXPECT_EQ(cell->FtmC2, c.c2);
  }
}

// For any other cell a C1 of -6 is bad at once, as the row with the same level and minimum in
// C1IsLevelMinusAccessMinMinusExcessPower shows. The camped cell gets one evaluation of grace,
// remembered in first_camped_c1_below_tolerance, and the next low result marks it bad and clears
// that flag.
TEST(RrmCriteria, CampedCellToleratesOneLowC1) {
  Reset();
  T_cell_info* cell = Cell(100, 0, kUk15, 1, 10);
  // The grace depends on this pointer, so it must be set before the first calculation.
  p_rrm_CampedCellPtr = cell;
  cell->ms_txpwr_max_cch = 5;
  cell->rxlev_access_min = 16;  // C1 -6
  rrm58_07CalculateC1(cell);
  EXPECT_FALSE(rrm60_C1Bad(cell));
  EXPECT_EQ(s_rrm_Flags.first_camped_c1_below_tolerance, 1);
  EXPECT_EQ(s_rrm_Flags.first_camped_c1_below_0, 1);
  // Nothing has changed since the first call: the repetition alone turns the tolerated value into
  // a bad one.
  rrm58_07CalculateC1(cell);
  EXPECT_TRUE(rrm60_C1Bad(cell));
  EXPECT_EQ(s_rrm_Flags.first_camped_c1_below_tolerance, 0);
  // The bad camped cell triggers a reselection with reason 0.
  EXPECT_TRUE(rrm58_18CellChangeNeeded());
  EXPECT_EQ(v_rrm_CellReselectReason, 0);
  // With 10 - 4 = 6 the cell recovers in a single evaluation, and first_camped_c1_below_0, which
  // also switches off the introduced hysteresis, is cleared with it.
  cell->rxlev_access_min = 4;  // C1 6
  rrm58_07CalculateC1(cell);
  EXPECT_FALSE(rrm60_C1Bad(cell));
  EXPECT_EQ(s_rrm_Flags.first_camped_c1_below_0, 0);
}

TEST(RrmCriteria, ABetterCellMustBeBetterAtTwoEvaluations) {
  // A candidate has to exceed the camped C2 plus every margin that applies; equality is not
  // enough. The limits are 20 + 3 = 23 in the same area, 23 + 4 = 27 towards another area and 23 +
  // 5 = 28 while the counter runs. In limited service the last row wins with 24 although it lies
  // in another PLMN and area, so neither the PLMN nor CELL_RESELECT_HYSTERESIS counts there.
  struct Case {
    const char* what;
    bool same_la;
    Plmn plmn;
    s16 c2;
    u8 la_counter;
    bool limited;
    bool first, second;
  };
  // Camped C2 20, introduced hysteresis 3, CELL_RESELECT_HYSTERESIS 4 dB.
  const std::vector<Case> cases = {
      {"same LA, 1 dB over H", true, kUk15, 24, 0, false, false, true},
      {"same LA, at H", true, kUk15, 23, 0, false, false, false},
      {"same LA, within 15 s: 5 dB more", true, kUk15, 28, 10, false, false, false},
      {"same LA, within 15 s, 1 dB over", true, kUk15, 29, 10, false, false, true},
      {"other LA, at H + CRH", false, kUk15, 27, 0, false, false, false},
      {"other LA, 1 dB over H + CRH", false, kUk15, 28, 0, false, false, true},
      {"counter 5: flagged without the margin, triggers with it", true, kUk15, 26, 5, false, false, false},
      {"counter 5, over the margin", true, kUk15, 29, 5, false, false, true},
      {"other PLMN", false, kDe01, 40, 0, false, false, false},
      {"limited service, synchronised", false, kDe01, 24, 0, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    v_rrm_CampedStatus = c.limited ? RRM_CAMPED_LIMITED : RRM_CAMPED_NORMAL;
    v_rrm_LaChangeCounter = c.la_counter;
    p_rrm_CampedCellPtr = Cell(10, 20, kUk15, 1);
    T_cell_info* n = Cell(20, c.c2, c.plmn, c.same_la ? 1 : 2);
    // The candidate is synchronised in every row, so the outcome turns only on the C2, the area,
    // the PLMN, the counter and the service state.
    rrm60_SetBsicState(n, RRM_BSIC_SYNC);
    // The first evaluation is expected to be false in all rows, even for a clear winner: it only
    // notes the better cell, and the second call with unchanged data decides.
    EXPECT_EQ(rrm58_18CellChangeNeeded(), c.first);
    EXPECT_EQ(rrm58_18CellChangeNeeded(), c.second);
    if (c.second) {
      EXPECT_EQ(v_rrm_CellReselectReason, 1);
      // A triggered reselection sets the search back to the head of the list, so the candidates
      // are then tried from the start.
      EXPECT_EQ(p_rrm_SearchedCellPtr, &a_rrm_CellList[0]);
    }
    // The camped cell is checked through its ARFCN, because the evaluation must leave the handset
    // on the old cell until the new one has been accepted.
    EXPECT_EQ(p_rrm_CampedCellPtr->bcch_arfcn, 10);
  }
}

// A missing camped cell is not treated as "no change needed": the function reports the error and
// returns true, with the search pointer at the head of the list, so that a new cell is looked for.
TEST(RrmCriteria, NoCampedCellRestartsTheSearch) {
  Reset();
  Cell(10, 20, kUk15, 1);
  ErrorProbe probe;
  EXPECT_TRUE(rrm58_18CellChangeNeeded());
  EXPECT_EQ(din3ErrorCode, RRM_ERR_NO_CAMPED_CELL);
  EXPECT_EQ(p_rrm_SearchedCellPtr, &a_rrm_CellList[0]);
}

// The value is 3 dB normally and 0 once the camped cell's C1 has fallen below zero, which makes it
// easier to leave. Mode 4 also gives 0, but limited service takes precedence over it: the last
// check still runs in mode 4 and expects 3 again.
TEST(RrmCriteria, IntroducedHysteresis) {
  Reset();
  EXPECT_EQ(rrm64_05GetIntroducedHysteresis(), 3);
  s_rrm_Flags.first_camped_c1_below_0 = 1;
  EXPECT_EQ(rrm64_05GetIntroducedHysteresis(), 0);
  s_rrm_Flags.first_camped_c1_below_0 = 0;
  v_rrm_SimAdOpMode = 4;
  EXPECT_EQ(rrm64_05GetIntroducedHysteresis(), 0);
  v_rrm_CampedStatus = RRM_CAMPED_LIMITED;
  EXPECT_EQ(rrm64_05GetIntroducedHysteresis(), 3);
}

// IMSI 234150123456785 as a mobile identity IE (odd number of digits).
void SetImsi() {
  // The first octet carries digit 2 in its upper half and the odd-count mark and identity type in
  // its lower half; each later octet holds two digits, the lower half first. The last digit is 5,
  // which the class 13 rows of the next test rely on as an ordinary class.
  const u8 ie[8] = {0x29, 0x43, 0x51, 0x10, 0x32, 0x54, 0x76, 0x58};
  v_rrm_MsIdentity.length = 8;
  std::memcpy(v_rrm_MsIdentity.imsi_con, ie, 8);
}
// Both masks are stored high octet first: classes 8 to 15 lie in element 0 and classes 0 to 7 in
// element 1. A set bit means membership in own and a closed class in barred.
void SetClasses(std::uint16_t own, std::uint16_t barred) {
  v_rrm_OwnMsAccessControlClass[0] = static_cast<u8>(own >> 8);
  v_rrm_OwnMsAccessControlClass[1] = static_cast<u8>(own);
  v_rrm_AccessControlClass[0] = static_cast<u8>(barred >> 8);
  v_rrm_AccessControlClass[1] = static_cast<u8>(barred);
}
// C(3) is 0x0008 and C(11) is 0x0800, so C(3) | C(11) is 0x0808 and SetClasses puts 0x08 into both
// octets.
constexpr std::uint16_t C(int n) { return static_cast<std::uint16_t>(1u << n); }

TEST(RrmAccessClass, OrdinaryAndSpecialClasses) {
  // One open class that is valid in the cell's network is enough. Classes 11 and 15 count only in
  // the home PLMN, classes 12 and 13 anywhere in the home country. In most of the special-class
  // rows class 3 is barred, so that the special class alone decides.
  struct Case {
    const char* what;
    std::uint16_t own, barred;
    Plmn home, cell;
    bool allowed;
  };
  // Abroad a class 13 handset falls back on the ordinary class given by the last IMSI digit, here
  // 5, so barring class 5 as well turns access off. The class 11 rows outside the home PLMN are
  // refused although class 5 is open there.
  const std::vector<Case> cases = {
      {"class 3", C(3), 0, kUk15, kUk15, true},
      {"class 3 barred", C(3), C(3), kUk15, kUk15, false},
      {"class 9 alone", C(9), 0, kUk15, kUk15, true},
      {"class 9 barred", C(9), C(9), kUk15, kUk15, false},
      {"class 11 in the HPLMN", C(3) | C(11), C(3), kUk15, kUk15, true},
      {"class 11 barred", C(3) | C(11), C(3) | C(11), kUk15, kUk15, false},
      {"class 11 abroad", C(3) | C(11), C(3), kUk15, kDe01, false},
      {"class 11 in another home network", C(3) | C(11), C(3), kUk15, kUk30, false},
      {"class 15 in the HPLMN", C(3) | C(15), C(3), kUk15, kUk15, true},
      {"class 12 in the home country", C(3) | C(12), C(3), kUk15, kUk30, true},
      {"class 12 barred", C(3) | C(12), C(3) | C(12), kUk15, kUk30, false},
      {"class 13, MCC 312 with home MCC 310", C(3) | C(13), C(3), kUs310, kUs312, true},
      {"class 13 abroad: IMSI digit 5 free", C(3) | C(13), C(3), kUk15, kDe01, true},
      {"class 13 abroad: IMSI digit 5 barred", C(3) | C(13), C(3) | C(5), kUk15, kDe01, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    SetImsi();
    v_rrm_AccessAllowed = 1;
    std::memcpy(&s_guf_HomePlmn, c.home.o, 3);
    // The network being accessed is taken from the camped cell's LAI, while the home PLMN comes
    // from the global written just above.
    p_rrm_CampedCellPtr = Cell(10, 20, c.cell, 1);
    SetClasses(c.own, c.barred);
    EXPECT_EQ(rrm58_01AccessAllowed(), c.allowed);
  }
  // No access at all without the permission or without an identity.
  Reset();
  SetImsi();
  p_rrm_CampedCellPtr = Cell(10, 20, kUk15, 1);
  // Class 3 is open and the cell is in the home PLMN, so the two refusals below can come only from
  // the missing permission and the missing identity. The permission is given back before the
  // identity is removed, to test one at a time.
  SetClasses(C(3), 0);
  v_rrm_AccessAllowed = 0;
  EXPECT_FALSE(rrm58_01AccessAllowed());
  v_rrm_AccessAllowed = 1;
  v_rrm_MsIdentity.length = 0;
  EXPECT_FALSE(rrm58_01AccessAllowed());
}

// Only the country digits count, not the network code. MCC 310 and 312 are different codes of one
// country and match in both directions.
TEST(RrmAccessClass, HomeCountry) {
  struct Case {
    Plmn home, cell;
    bool same;
  };
  const std::vector<Case> cases = {{kUk15, kUk30, true},
                                   {kUk15, kDe01, false},
                                   {kUs310, kUs312, true},
                                   {kUs312, kUs310, true},
                                   {kUs310, kUk15, false}};
  for (const Case& c : cases) {
    std::memcpy(&s_guf_HomePlmn, c.home.o, 3);
    const u8 lai[5] = {c.cell.o[0], c.cell.o[1], c.cell.o[2], 0, 1};
    EXPECT_EQ(rrm58_46IsHPLMNCountry(lai), c.same);
  }
}

TEST(RrmAccessClass, EmergencyCalls) {
  // ec_barred is the cell's own bar, set in its flags, and flag is the global permission
  // emergency_call_allowed.
  struct Case {
    const char* what;
    bool ec_barred, flag;
    std::uint16_t own, barred;
    Plmn cell;
    bool allowed;
  };
  // The permission is needed in every case. If the cell does not bar emergency calls, classes and
  // PLMN are of no account, as the first row shows with a foreign cell. If it does, a special
  // class must be held, be open and be valid there: 11 and 15 in the home PLMN, 12 in the home
  // country.
  const std::vector<Case> cases = {
      {"not barred", false, true, C(3), 0, kDe01, true},
      {"not allowed now", false, false, C(3), 0, kUk15, false},
      {"barred, ordinary class", true, true, C(3), 0, kUk15, false},
      {"barred, class 12 in the IMSI's country", true, true, C(3) | C(12), 0, kUk30, true},
      {"barred, class 12 abroad", true, true, C(3) | C(12), 0, kDe01, false},
      {"barred, class 12 also barred", true, true, C(3) | C(12), C(12), kUk30, false},
      {"barred, class 11 in the HPLMN", true, true, C(3) | C(11), 0, kUk15, true},
      {"barred, class 15 outside the HPLMN", true, true, C(3) | C(15), 0, kUk30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    s_rrm_Flags.emergency_call_allowed = c.flag ? 1 : 0;
    T_cell_info* cell = Cell(10, 20, c.cell, 1);
    if (c.ec_barred) cell->flags |= RRM_CELL_EC_BARRED;
    SetClasses(c.own, c.barred);
    EXPECT_EQ(rrm58_10EmergencyCallAllowed(cell), c.allowed);
  }
}

TEST(RrmAccessClass, NormalPriority) {
  struct Case {
    bool barred;
    u8 cbq, sim_mode;
    Plmn cell;
    u8 acc15;
    bool normal;
  };
  // A barred cell keeps normal priority when cbq is 1. With cbq 0 it does so only if three things
  // come together: mode 4, acc15_barred set and a cell of kUk15; the last three rows fulfil all of
  // them and then drop one at a time.
  const std::vector<Case> cases = {
      {false, 0, 0, kUk15, 0, true}, {true, 1, 0, kUk15, 0, true},  {true, 0, 0, kUk15, 1, false},
      {true, 0, 4, kUk15, 1, true},  {true, 0, 4, kUk15, 0, false}, {true, 0, 4, kDe01, 1, false},
  };
  for (const Case& c : cases) {
    Reset();
    v_rrm_SimAdOpMode = c.sim_mode;
    T_cell_info* cell = Cell(10, 20, c.cell, 1);
    if (c.barred) cell->flags |= RRM_CELL_BARRED;
    cell->cell_bar_qualify = c.cbq;
    cell->acc15_barred = c.acc15;
    EXPECT_EQ(rrm64_04CrNormalPriorityCell(cell), c.normal);
    // Low priority follows cell_bar_qualify alone and is not the opposite of the check above: the
    // second row is both a normal-priority and a low-priority cell.
    EXPECT_EQ(rrm58_34CellLowPriority(cell), c.cbq == 1);
  }
}

TEST(RrmSignal, BarsAndWhenToReport) {
  // The pairs hold the lowest and highest level of each bar, so a limit moved by one fails. The
  // ranges are 0-7, 8-14, 15-19, 20-24, 25-29, 30-34 and 35-63.
  const std::vector<std::pair<u8, u8>> bars = {{0, 0},  {7, 0},  {8, 1},  {14, 1}, {15, 2}, {19, 2}, {20, 3},
                                               {24, 3}, {25, 4}, {29, 4}, {30, 5}, {34, 5}, {35, 6}, {63, 6}};
  for (auto [rx, bar] : bars) EXPECT_EQ(rrm58_SignalLevel(rx), bar) << int(rx);
  Reset();
  p_rrm_CampedCellPtr = Cell(10, 20, kUk15, 1, 21);
  // The value 255 lies outside the levels 0 to 63 and stands for "nothing reported yet", so the
  // next check must ask for a report.
  v_rrm_CampedFieldStrength = 255;
  EXPECT_TRUE(rrm58_24FieldStrengthIndNeeded());  // first after a reset
  p_rrm_CampedCellPtr->rx_level = 24;             // same bar
  EXPECT_FALSE(rrm58_24FieldStrengthIndNeeded());
  p_rrm_CampedCellPtr->rx_level = 25;
  EXPECT_TRUE(rrm58_24FieldStrengthIndNeeded());
  // The stored value is the level itself, not the bar, so later comparisons have to convert it
  // again.
  EXPECT_EQ(v_rrm_CampedFieldStrength, 25);
}

// Starting a reselection saves the C2 and LAI of the cell left, makes excluded cells available
// again and recomputes C2. Cells in the area just left gain CELL_RESELECT_HYSTERESIS: 20 + 4 = 24
// for ARFCN 10 and 15 + 4 = 19 for ARFCN 20, while ARFCN 30 in area 2 stays at 30.
TEST(RrmReselection, StartingKeepsTheCellLeftAndGrantsTheHysteresisToItsArea) {
  Reset();
  T_cell_info* a = Cell(10, 18, kUk15, 1, 30);  // C1 20 once recomputed
  a->rxlev_access_min = 10;
  T_cell_info* b = Cell(20, 0, kUk15, 1, 25);  // same LA: C1 15
  b->rxlev_access_min = 10;
  T_cell_info* c = Cell(30, 0, kUk15, 2, 40);  // other LA: C1 30
  c->rxlev_access_min = 10;
  T_cell_info* d = Cell(40, 7, kUk15, 1, 40);  // PLMN not read: left alone
  // Only the PLMN octets are cleared, the area code 1 remains. Such a cell gets neither a new C2
  // nor the bonus, so its 7 must survive.
  std::memset(d->lai, 0, 3);
  for (T_cell_info* x : {a, b, c, d}) x->flags |= RRM_CELL_EXCLUDED;
  p_rrm_CampedCellPtr = a;
  rrm58_25InitCellRes(1);
  EXPECT_EQ(v_rrm_CellReselectReason, 1);
  EXPECT_EQ(v_rrm_ReselectionType, 2);
  EXPECT_EQ(v_rrm_LastCampedArfcn, 10);
  // This is 18, the C2 from before the recalculation, and not the 20 or 24 that ARFCN 10 has
  // afterwards. The value therefore has to be saved before C2 is computed again.
  EXPECT_EQ(v_rrm_LastCampedC1, 18);
  EXPECT_EQ(std::memcmp(v_rrm_LastCampedLai, a->lai, 5), 0);
  // The cells are looked up by ARFCN again, so these checks do not depend on where an entry stands
  // in the list.
  EXPECT_EQ(rrm60_FindCell(10)->c1, 24);
  EXPECT_EQ(rrm60_FindCell(20)->c1, 19);
  EXPECT_EQ(rrm60_FindCell(30)->c1, 30);
  EXPECT_EQ(rrm60_FindCell(40)->c1, 7);
  for (std::uint16_t x : {10, 20, 30, 40}) EXPECT_FALSE(rrm60_Excluded(rrm60_FindCell(x)));

  // excluded and timer describe the cell being left: whether it is barred from the coming search
  // and how long it stays delayed in timer_counters.
  struct Case {
    u8 reason, expected_reason;
    bool excluded;
    u16 timer;
    u32 report;
  };
  // Reasons 2 and 5 both exclude and delay the old cell, 3 and 12 only delay it and 6 only
  // excludes it. Reason 15 is turned into 1, and reason 25 is reported as an error and replaced by
  // 19.
  const std::vector<Case> cases = {{2, 2, true, 5, 0},   {3, 3, false, 5, 0},  {5, 5, true, 5, 0},
                                   {6, 6, true, 0, 0},   {15, 1, false, 0, 0}, {25, 19, false, 0, RRM_ERR_RESEL_REASON},
                                   {12, 12, false, 5, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.reason));
    Reset();
    p_rrm_CampedCellPtr = Cell(10, 20, kUk15, 1);
    rrm58_25InitCellRes(k.reason);
    EXPECT_EQ(v_rrm_CellReselectReason, k.expected_reason);
    EXPECT_EQ(rrm60_Excluded(p_rrm_CampedCellPtr), k.excluded);
    EXPECT_EQ(p_rrm_CampedCellPtr->timer_counters, k.timer);
    EXPECT_EQ(din3ErrorCode, k.report);
  }
}

TEST(RrmReselection, AcceptableCells) {
  // For reason 1 the candidate must exceed the last C2 by the hysteresis: 20 + 4 = 24 is refused
  // and 25 accepted. The cell left is not measured against itself, so it passes with 10, but a
  // running delay blocks it even with 40. For reason 3 the comparison is dropped and a C2 of 0
  // will do, while barring, a bad C1 and a foreign PLMN still refuse the cell.
  struct Case {
    const char* what;
    u8 reason;
    Plmn plmn;
    u16 lac;
    s16 c2;
    bool last, delayed, barred, c1_bad;
    bool camped_elsewhere;  // the camped cell (the candidate itself) is in another LA than the last one
    bool ok;
  };
  // Last camped: LA 1 of the selected PLMN, C1 20; CELL_RESELECT_HYSTERESIS 4.
  const std::vector<Case> cases = {
      {"same LA, beats last + CRH", 1, kUk15, 1, 25, false, false, false, false, false, true},
      {"same LA, at last + CRH", 1, kUk15, 1, 24, false, false, false, false, false, false},
      {"the last cell itself", 1, kUk15, 1, 10, true, false, false, false, false, true},
      {"the last cell still delayed", 1, kUk15, 1, 40, true, true, false, false, false, false},
      {"other LA, beats last + CRH", 1, kUk15, 2, 25, false, false, false, false, true, true},
      {"other LA, at last + CRH", 1, kUk15, 2, 24, false, false, false, false, true, false},
      {"access failure: any suitable cell", 3, kUk15, 2, 0, false, false, false, false, false, true},
      {"barred", 3, kUk15, 2, 30, false, false, true, false, false, false},
      {"C1 bad", 3, kUk15, 2, 30, false, false, false, true, false, false},
      {"other PLMN while the last was selected", 3, kDe01, 2, 30, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    T_cell_info* old = Cell(10, 20, kUk15, 1);
    v_rrm_LastCampedC1 = 20;
    // The LAI is copied before the candidate is created: when last is set, the next call asks for
    // ARFCN 10 again and fills that cell anew.
    std::memcpy(v_rrm_LastCampedLai, old->lai, 5);
    T_cell_info* n = Cell(c.last ? 10 : 20, c.c2, c.plmn, c.lac);
    v_rrm_LastCampedArfcn = 10;
    if (c.delayed) n->timer_counters = 5;
    if (c.barred) n->flags |= RRM_CELL_BARRED;
    if (c.c1_bad) n->flags |= RRM_CELL_C1_BAD;
    p_rrm_CampedCellPtr = c.camped_elsewhere ? n : old;
    v_rrm_CellReselectReason = c.reason;
    EXPECT_EQ(rrm58_09CrAcceptableCell(n), c.ok);
  }
  // A cell of another PLMN is acceptable when the last LA was not in the selected PLMN either.
  Reset();
  const u8 foreign[5] = {0x62, 0xF2, 0x10, 0, 9};
  std::memcpy(v_rrm_LastCampedLai, foreign, 5);
  v_rrm_CellReselectReason = 3;
  // The same kind of cell is refused in the last row of the table. The difference is the last
  // area, which now lies outside the selected PLMN kUk15 set by Reset.
  EXPECT_TRUE(rrm58_09CrAcceptableCell(Cell(20, 30, kDe01, 2)));
  // A bad C1 is accepted on the return after a failed cell change order.
  Reset();
  T_cell_info* back = Cell(20, -20, kUk15, 1);
  back->flags |= RRM_CELL_C1_BAD;
  v_rrm_CellReselectReason = 14;
  s_rrm_RrCellChangeOrder.active = 1;
  s_rrm_RrCellChangeOrder.returnToOldCell = 1;
  EXPECT_TRUE(rrm58_09CrAcceptableCell(back));
  // Reset does not touch the cell change order, so it is cleared here to keep the exception for a
  // bad C1 out of the tests that follow.
  rrm59_15ResetRrCcoData();
}

// Cells 10 to 13 all have a higher C2 than cell 14, and each has one different reason to be passed
// over: delayed, excluded, barred, bad C1. Cell 14 can therefore be reached only if all four
// checks work.
TEST(RrmReselection, NextCellSkipsUnsuitableOnesAndFallsBackToTheCellLeft) {
  Reset();
  T_cell_info* last = Cell(10, 40, kUk15, 1, 33);
  last->timer_counters = 10;  // delayed
  Cell(11, 35, kUk15, 1)->flags |= RRM_CELL_EXCLUDED;
  Cell(12, 30, kUk15, 1)->flags |= RRM_CELL_BARRED;
  Cell(13, 25, kUk15, 1)->flags |= RRM_CELL_C1_BAD;
  Cell(14, 20, kUk15, 2, 28);
  p_rrm_CampedCellPtr = rrm60_FindCell(10);
  v_rrm_LastCampedArfcn = 10;
  std::memcpy(v_rrm_LastCampedLai, last->lai, 5);
  v_rrm_CellReselectReason = 3;
  s_rrm_Access.establish_reason = 0xA0;  // originating call
  EXPECT_TRUE(rrm58_29ReselectCellLeft());
  ASSERT_NE(p_rrm_SearchedCellPtr, nullptr);
  EXPECT_EQ(p_rrm_SearchedCellPtr->bcch_arfcn, 14);
  // A chosen cell is marked as tried at once. That is what makes repeated calls move on and
  // finally end.
  EXPECT_TRUE(rrm60_Excluded(p_rrm_SearchedCellPtr));
  EXPECT_EQ(rrm60_CellState(p_rrm_SearchedCellPtr), RRM_CS_SERVING);
  EXPECT_EQ(rrm60_CellState(rrm60_FindCell(10)), RRM_CS_NEAR);
  // Nothing else left (the others tried meanwhile): the cell left is taken back, its delay cleared.
  rrm60_FindCell(12)->flags |= RRM_CELL_EXCLUDED;
  rrm60_FindCell(13)->flags |= RRM_CELL_EXCLUDED;
  // Set to a value that differs from the level of the cell left, so that the 33 expected below
  // must have been taken from that cell.
  v_rrm_MaxRetransLevel = 255;
  EXPECT_TRUE(rrm58_29ReselectCellLeft());
  EXPECT_EQ(p_rrm_SearchedCellPtr->bcch_arfcn, 10);
  EXPECT_EQ(p_rrm_SearchedCellPtr->timer_counters, 0);
  EXPECT_EQ(v_rrm_MaxRetransLevel, 33);
  // And then nothing at all.
  EXPECT_FALSE(rrm58_29ReselectCellLeft());
}

TEST(RrmReselection, CountersOfTheLastReselection) {
  struct Case {
    u8 reason, counter;
  };
  for (const Case& c :
       std::vector<Case>{{0, 15}, {1, 15}, {3, 15}, {4, 0}, {10, 0}, {13, 0}, {14, 0}, {16, 0}, {18, 0}, {19, 0}}) {
    // There is no Reset between the rows, so the step from reason 3 to reason 4 also shows that a
    // running 15 is cleared and not merely left unset.
    v_rrm_CellReselectReason = c.reason;
    rrm58_44UpdateLaChangeCounter();
    EXPECT_EQ(v_rrm_LaChangeCounter, c.counter) << int(c.reason);
  }
  Reset();
  T_cell_info* x = Cell(10, 0, kUk15, 1);
  x->timer_counters = 35;
  rrm60_SetDelayLevel(x, 3);
  // A single call removes the whole delay, both the 35 in the timer and the level 3, and does not
  // count them down.
  rrm58_33UpdateCellDelay();
  EXPECT_EQ(x->timer_counters, 0);
  EXPECT_EQ(rrm60_DelayLevel(x), 0);
}

// Bit map 0 (GSM 04.08 10.5.2.1b.2 / 10.5.2.22): ARFCN N at octet 16 - (N - 1) div 8 of the
// 16-octet description, bit (N - 1) mod 8.
void BitMap0(u8* pp_Desc, std::initializer_list<int> arfcns) {
  // The bits are only ever added below, so the field is cleared first; anything else in these
  // octets, such as the EXT-IND bit, has to be set after this call. ARFCN 10 gives octet 15 - 9 /
  // 8 = 14 and bit 1, ARFCN 124 gives octet 0 and bit 3. The numbers must lie between 1 and 124.
  std::memset(pp_Desc, 0, 16);
  for (int n : arfcns) pp_Desc[15 - (n - 1) / 8] |= static_cast<u8>(1u << ((n - 1) % 8));
}

// Accepting a cell turns the stored blocks into working data: SI3 fills the cell options and the
// LAI, SI1 the cell's channel list, SI2 the neighbour list. A first octet of 0 means that a block
// is absent.
TEST(RrmServingCell, DataComesFromTheStoredSystemInformation) {
  Reset(0x04);  // P-GSM only: bit map 0 lists
  u8* si1 = a_rrm_CampedSysinfo[RRM_ROW_SI1];
  si1[0] = (21 << 2) | 1, si1[1] = 0x06, si1[2] = 0x19;
  BitMap0(si1 + 3, {10, 20});
  u8* si2 = a_rrm_CampedSysinfo[RRM_ROW_SI2];
  si2[0] = (22 << 2) | 1, si2[1] = 0x06, si2[2] = 0x1A;
  BitMap0(si2 + 3, {1, 124});
  // The LAI here ends in area code 7, while the cell is created with 1, so the comparison further
  // down proves that SI3 overwrites it. The octet 0x4C is 01 0011 0 0 in binary: retransmission
  // code 1, transmission integer 3, cell not barred.
  const u8 si3[23] = {(18 << 2) | 1,
                      0x06,
                      0x1B,
                      0x12,
                      0x34,
                      0x32,
                      0xF4,
                      0x51,
                      0x00,
                      0x07,
                      0x51,  // ATT 1, BS_AG_BLKS_RES 2, CCCH_CONF 1
                      0x05,  // BS_PA_MFRMS 5
                      30,    // T3212
                      0x67,  // PWRC 1, DTX 2, RADIO-LINK-TIMEOUT 7
                      0x65,  // CELL_RESELECT_HYSTERESIS 3, MS_TXPWR_MAX_CCH 5
                      8,     // RXLEV_ACCESS_MIN
                      0x4C,
                      0x00,
                      0x00,
                      0x2B,
                      0x2B,
                      0x2B,
                      0x2B};
  std::memcpy(a_rrm_CampedSysinfo[RRM_ROW_SI3], si3, 23);
  u8* si4 = a_rrm_CampedSysinfo[RRM_ROW_SI4];
  si4[0] = (12 << 2) | 1, si4[1] = 0x06, si4[2] = 0x1C;
  T_cell_info* cell = Cell(10, 0, kUk15, 1);
  cell->flags |= RRM_CELL_C1_BAD;
  p_rrm_SearchedCellPtr = cell;
  EXPECT_FALSE(rrm58_16CellAccepted());  // a bad C1: not accepted, SI1 forgotten
  EXPECT_EQ(si1[0], 0);
  // Only the first octet was cleared by the refusal. Putting it back makes SI1 valid again with
  // its bit map intact, which the channels 10 and 20 below confirm.
  si1[0] = (21 << 2) | 1;
  cell->flags = 0;
  EXPECT_TRUE(rrm58_16CellAccepted());
  EXPECT_EQ(p_rrm_CampedCellPtr, cell);
  EXPECT_EQ(v_rrm_CellIdentity[0], 0x12);
  EXPECT_EQ(v_rrm_CellIdentity[1], 0x34);
  EXPECT_EQ(std::memcmp(cell->lai, si3 + 5, 5), 0);
  EXPECT_EQ(v_rrm_Attach, 1);
  EXPECT_EQ(v_rrm_BsAgBlksRes, 2);
  EXPECT_EQ(v_rrm_CcchConf, 1);
  EXPECT_EQ(v_rrm_BaPaMfrms, 5);
  EXPECT_EQ(v_rrm_T3212Value, 30);
  EXPECT_EQ(v_rrm_PowerControl, 1);
  EXPECT_EQ(v_rrm_Dtx, 2);
  EXPECT_EQ(v_rrm_RadioLinkTimeOut & 0x0F, 7);
  // The field value 3 is kept in dB, as 3 x 2 = 6.
  EXPECT_EQ(v_rrm_CellReselectHysteresis, 6);
  EXPECT_EQ(cell->ms_txpwr_max_cch & 0x1F, 5);
  // The upper bits are masked off because this field also carries marks such as
  // RRM_RXMIN_PLMN_SEARCH.
  EXPECT_EQ(cell->rxlev_access_min & 0x3F, 8);
  EXPECT_EQ(v_rrm_MaxRetrans, 1);
  EXPECT_EQ(v_rrm_TxInteger, 3);
  EXPECT_EQ(s_rrm_CellChannelDesc.rf_cell_channels[0], 10);
  EXPECT_EQ(s_rrm_CellChannelDesc.rf_cell_channels[1], 20);
  // The channel lists end at the first RRM_NO_ARFCN, so an empty list has it in element 0.
  EXPECT_EQ(s_rrm_CellChannelDesc.rf_cell_channels[2], RRM_NO_ARFCN);
  EXPECT_EQ(s_rrm_IdleBaCells.rf_nei_cell_channels[0], 1);
  EXPECT_EQ(s_rrm_IdleBaCells.rf_nei_cell_channels[1], 124);
  EXPECT_EQ(s_rrm_IdleBaCells.rf_nei_cell_channels[2], RRM_NO_ARFCN);
  // Without SI1 the cell allocation is empty; the global part adds the reselection counter.
  si1[0] = 0;
  v_rrm_LaChangeCounter = 0;
  rrm60_36SetupGlobalData();
  EXPECT_EQ(s_rrm_CellChannelDesc.rf_cell_channels[0], RRM_NO_ARFCN);
  EXPECT_EQ(v_rrm_LaChangeCounter, 15);
  EXPECT_EQ(s_rrm_Flags.emergency_call_allowed, 1);
  // SI4 of the cell: LAI and barring.
  u8 si4b[23] = {(12 << 2) | 1, 0x06, 0x1C, 0x62, 0xF2, 0x10, 0x00, 0x09, 0x65, 8, 0x02, 0x04, 0x00};
  rrm60_05CreateNeiCellData(si4b);
  EXPECT_EQ(cell->lai[0], 0x62);
  EXPECT_EQ(cell->flags & (RRM_CELL_BARRED | RRM_CELL_EC_BARRED), RRM_CELL_BARRED | RRM_CELL_EC_BARRED);
}

// A PH_CCCH_IND in hand carrying one system information block.
struct CcchInHand {
  // The buffer is read as a T_FsmMsg, hence the alignment; the 8 octets in front of the body hold
  // the message header.
  alignas(8) std::array<u8, 8 + sizeof(Ph_CcchInd_t)> buf{};
  CcchInHand(std::uint16_t arfcn, const u8* pp_Block) {
    auto* m = reinterpret_cast<T_FsmMsg*>(buf.data());
    m->s_MsgHeader.v_Length = static_cast<u16>(8 + sizeof(Ph_CcchInd_t));
    m->s_MsgHeader.v_OperationType = PH_CCCH_IND;
    Ph_CcchInd_t ind{};
    ind.ChanType = 2;
    std::memcpy(ind.Data, pp_Block, 23);
    ind.Arfcn = arfcn;
    std::memcpy(rrm_Body(m), &ind, sizeof ind);
    p_rrm_InFsmMsgPtr = m;
  }
  // The pointer would otherwise refer to a dead buffer. As the destructor always stores null, a
  // second message is created only after the first has gone out of scope, which is why callers use
  // inner blocks.
  ~CcchInHand() { p_rrm_InFsmMsgPtr = nullptr; }
};

TEST(RrmServingCell, CellBarAccessOfEachSystemInformationType) {
  // rach_at is the octet holding the bar bit, and it moves with the layout of the block: in type
  // 0x1C the LAI and two more octets precede it, so it is 3 + 5 + 2 = 10, while in 0x1B it is 16.
  struct Case {
    u8 type, rach_at;
    bool counts;  // a type whose CELL_BAR_ACCESS decides
  };
  const std::vector<Case> cases = {{0x19, 19, true}, {0x1A, 20, true}, {0x02, 19, true},
                                   {0x1B, 16, true}, {0x1C, 10, true}, {0x1D, 19, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    Reset(0x0D);  // multiband: SI2bis supported
    T_cell_info* searched = Cell(40, 10, kUk15, 1);
    p_rrm_SearchedCellPtr = searched;
    u8 block[23] = {(18 << 2) | 1, 0x06, c.type};
    {
      // The block without the bar bit is tried first, so a later refusal can be put down to that
      // one bit and not to the type or the cell.
      CcchInHand m(40, block);
      EXPECT_TRUE(rrm58_20CellNotBarred());
    }
    block[c.rach_at] = 0x02;
    CcchInHand m(40, block);
    EXPECT_EQ(rrm58_20CellNotBarred(), !c.counts);
    // For a type that does not count, the bit must neither refuse the cell nor leave a mark in its
    // flags.
    EXPECT_EQ((searched->flags & RRM_CELL_BARRED) != 0, c.counts);
  }
}

TEST(RrmServingCell, HandoverMakesTheSearchedCellTheCampedOne) {
  Reset();
  T_cell_info* old = Cell(10, 20, kUk15, 1);
  rrm60_SetCellState(old, RRM_CS_SERVING);
  T_cell_info* target = Cell(20, 0, kDe01, 2);
  // The target's network has not been read yet, but its area code 2 is known. The handover must
  // fill in the PLMN kUk15 and leave the code alone.
  std::memset(target->lai, 0, 3);
  p_rrm_CampedCellPtr = old;
  p_rrm_SearchedCellPtr = target;
  // Any value other than 0 makes SI3 count as present; it belongs to the old cell and has to be
  // gone after the change.
  a_rrm_CampedSysinfo[RRM_ROW_SI3][0] = 0x49;
  v_rrm_ReceivedSysinfoFlags = 0x1F;
  s_rrm_Flags.decode_full_bcch = 1;
  rrm59_09SetCellChanged();
  EXPECT_EQ(p_rrm_CampedCellPtr, target);
  EXPECT_EQ(rrm60_CellState(old), RRM_CS_NEAR);
  EXPECT_EQ(rrm60_CellState(target), RRM_CS_SERVING);
  EXPECT_EQ(std::memcmp(target->lai, kUk15.o, 3), 0);
  EXPECT_EQ(target->lai[4], 2);
  // The last camped data describe the target itself and not the cell left, so it becomes the
  // reference for later reselections.
  EXPECT_EQ(v_rrm_LastCampedArfcn, 20);
  EXPECT_EQ(std::memcmp(v_rrm_LastCampedLai, target->lai, 5), 0);
  EXPECT_EQ(a_rrm_CampedSysinfo[RRM_ROW_SI3][0], 0);
  EXPECT_EQ(v_rrm_ReceivedSysinfoFlags, 0);
  EXPECT_EQ(s_rrm_Flags.handover_occured, 1);
}

// The new cell passes two comparisons: against the C2 of the cell left, and against listed cells
// not yet tried, which win only if they exceed it by the introduced hysteresis of 3.
TEST(RrmReselection, TheNewCellIsTakenUnlessABetterOneIsStillUntried) {
  Reset(0x0D);  // multiband: SI2bis and SI2ter supported
  u8* si2 = a_rrm_CampedSysinfo[RRM_ROW_SI2];
  si2[0] = (22 << 2) | 1, si2[1] = 0x06, si2[2] = 0x1A;
  BitMap0(si2 + 3, {1, 124});
  // This has to follow BitMap0, which clears the octet.
  si2[3] |= 0x20;  // EXT-IND: SI2bis to come
  // The octet 0x45 repeats hysteresis 2, that is 4 dB, and power level 5, and the 10 after it
  // repeats the minimum level, so reading SI3 leaves the arithmetic of this test unchanged.
  const u8 si3[23] = {(18 << 2) | 1, 0x06, 0x1B, 0x00, 0x01, 0x32, 0xF4, 0x51, 0x00, 0x01, 0x00, 0x00,
                      0x00,          0x00, 0x45, 10,   0x00, 0x00, 0x00, 0x2B, 0x2B, 0x2B, 0x2B};
  std::memcpy(a_rrm_CampedSysinfo[RRM_ROW_SI3], si3, 23);
  u8* si4 = a_rrm_CampedSysinfo[RRM_ROW_SI4];
  si4[0] = (12 << 2) | 1, si4[1] = 0x06, si4[2] = 0x1C;
  T_cell_info* old = Cell(10, 20, kUk15, 1);
  v_rrm_LastCampedArfcn = 10;
  v_rrm_LastCampedC1 = 20;
  std::memcpy(v_rrm_LastCampedLai, old->lai, 5);
  T_cell_info* fresh = Cell(20, 0, kUk15, 1, 32);  // C1 22, + CRH 4 in the last LA: 26 > 20 + 4
  fresh->rxlev_access_min = 10;
  fresh->flags |= RRM_CELL_EXCLUDED;
  T_cell_info* better = Cell(30, 40, kUk15, 1);  // 40 > 26 + 3 and not tried yet
  T_cell_info* near = Cell(40, 5, kUk15, 1);
  rrm60_SetCellState(near, RRM_CS_NEAR);
  rrm60_SetBsicState(near, RRM_BSIC_SYNC);
  rrm60_SetDelayLevel(near, 3);
  T_cell_info* far = Cell(50, 5, kUk15, 1);
  rrm60_SetCellState(far, RRM_CS_FAR);
  rrm60_SetDelayLevel(far, 4);
  p_rrm_CampedCellPtr = old;
  p_rrm_SearchedCellPtr = fresh;
  v_rrm_CellReselectReason = 1;
  v_rrm_MaxRetransLevel = 20;
  EXPECT_FALSE(rrm58_17CellChangeAccepted());
  EXPECT_EQ(fresh->c1, 26);
  // The refused cell loses its mark so that it can be chosen again after the better one has been
  // tried. If it stayed excluded, a failure of cell 30 would leave it out of the search.
  EXPECT_FALSE(rrm60_Excluded(fresh));  // to be tried again
  EXPECT_EQ(p_rrm_CampedCellPtr, old);
  better->flags |= RRM_CELL_EXCLUDED;  // tried and refused meanwhile
  // Only the exclusion of cell 30 has changed since the refusal, so that cell alone stood in the
  // way.
  EXPECT_TRUE(rrm58_17CellChangeAccepted());
  EXPECT_EQ(p_rrm_CampedCellPtr, fresh);
  EXPECT_EQ(v_rrm_LaChangeCounter, 15);
  EXPECT_EQ(v_rrm_MaxRetransLevel, 255);
  EXPECT_EQ(rrm60_DelayLevel(near), 0);
  // The synchronised near cell loses its delay completely, the far cell only part of it, from 4 to
  // 2.
  EXPECT_EQ(rrm60_DelayLevel(far), 2);
  EXPECT_EQ(s_rrm_IdleBaCells.v_StateSIBis, 0);  // awaited
  EXPECT_EQ(s_rrm_IdleBaCells.v_StateSITer, 2);  // not announced by the new cell
  // A cell of another LA must beat the last C2 by CELL_RESELECT_HYSTERESIS without the bonus.
  Reset(0x04);
  std::memcpy(a_rrm_CampedSysinfo[RRM_ROW_SI3], si3, 23);
  // The stored SI3 decides the area: Cell creates the candidate in area 1 below, but it is judged
  // as a cell of area 2 and gets no bonus. So 34 - 10 = 24 fails against 20 + 4, and 25 passes.
  a_rrm_CampedSysinfo[RRM_ROW_SI3][9] = 0x02;  // LAC 2
  si2 = a_rrm_CampedSysinfo[RRM_ROW_SI2];
  si2[0] = (22 << 2) | 1, si2[1] = 0x06, si2[2] = 0x1A;
  si4 = a_rrm_CampedSysinfo[RRM_ROW_SI4];
  si4[0] = (12 << 2) | 1, si4[1] = 0x06, si4[2] = 0x1C;
  v_rrm_LastCampedArfcn = 10;
  v_rrm_LastCampedC1 = 20;
  const u8 last_lai[5] = {0x32, 0xF4, 0x51, 0x00, 0x01};
  std::memcpy(v_rrm_LastCampedLai, last_lai, 5);
  fresh = Cell(20, 0, kUk15, 1, 34);  // C1 24: not above 20 + 4
  fresh->rxlev_access_min = 10;
  p_rrm_CampedCellPtr = p_rrm_SearchedCellPtr = fresh;
  v_rrm_CellReselectReason = 1;
  EXPECT_FALSE(rrm58_17CellChangeAccepted());
  fresh->rx_level = 35;  // C1 25
  EXPECT_TRUE(rrm58_17CellChangeAccepted());
}

TEST(RrmSelection, StepsOnTheSystemInformationInHand) {
  // selected is the result of rrm58_22CellSelecPlmnNotBarred, the other two are
  // rrm57_07ReestPossible with mode 1 and mode 2. Mode 2 overlooks a bad C1 and a foreign PLMN,
  // but not a barred cell or a barring block. The cell flagged as barred with cbq 0 can still be
  // selected, though not used for re-establishment.
  struct Case {
    const char* what;
    u8 type;
    Plmn plmn;
    bool barred_msg, c1_bad, cell_barred;
    bool selected, reest, reest_mode2;
  };
  const std::vector<Case> cases = {
      {"usable SI3", 0x1B, kUk15, false, false, false, true, true, true},
      {"usable SI1", 0x19, kUk15, false, false, false, true, true, true},
      {"barred by the block", 0x1B, kUk15, true, false, false, false, false, false},
      {"C1 bad", 0x1C, kUk15, false, true, false, false, false, true},
      {"other PLMN", 0x1B, kDe01, false, false, false, false, false, true},
      {"barred cell, CBQ 0", 0x1B, kUk15, false, false, true, true, false, false},
      {"SI13 is not a selection block", 0x00, kUk15, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    T_cell_info* cell = Cell(40, c.c1_bad ? -10 : 12, c.plmn, 1);
    if (c.c1_bad) cell->flags |= RRM_CELL_C1_BAD;
    if (c.cell_barred) cell->flags |= RRM_CELL_BARRED;
    u8 block[23] = {(18 << 2) | 1, 0x06, c.type};
    const u8 rach_at = c.type == 0x19 ? 19 : (c.type == 0x1C ? 10 : 16);
    if (c.barred_msg) block[rach_at] = 0x02;
    {
      CcchInHand m(40, block);
      EXPECT_EQ(rrm58_22CellSelecPlmnNotBarred(), c.selected);
      EXPECT_EQ(p_rrm_SearchedCellPtr, c.selected ? cell : nullptr);
    }
    // Evaluating a block can change the barred flag, so it is put back to the value of the row
    // before each further call.
    cell->flags &= static_cast<u16>(~RRM_CELL_BARRED);
    if (c.cell_barred) cell->flags |= RRM_CELL_BARRED;
    // Cleared so that the check below sees what this call has stored; a refusal has to leave it
    // null.
    p_rrm_CampedCellPtr = nullptr;
    {
      CcchInHand m(40, block);
      EXPECT_EQ(rrm57_07ReestPossible(1), c.reest);
      EXPECT_EQ(p_rrm_CampedCellPtr, c.reest ? cell : nullptr);
    }
    cell->flags &= static_cast<u16>(~RRM_CELL_BARRED);
    if (c.cell_barred) cell->flags |= RRM_CELL_BARRED;
    p_rrm_CampedCellPtr = nullptr;
    CcchInHand m(40, block);
    EXPECT_EQ(rrm57_07ReestPossible(2), c.reest_mode2);
  }
}

// The first half passes over a stronger cell of another PLMN and one with a bad C1 to reach cell
// 30. The second half needs no selected PLMN: in limited service the strongest usable cell counts.
TEST(RrmSelection, FirstCellOfTheSelectedPlmnAndTheBestEmergencyCell) {
  Reset();
  Cell(10, 30, kDe01, 1);
  Cell(20, 25, kUk15, 1)->flags |= RRM_CELL_C1_BAD;
  T_cell_info* good = Cell(30, 20, kUk15, 4);
  EXPECT_TRUE(rrm58_21CellSelecPlmnAvailable());
  EXPECT_EQ(p_rrm_SearchedCellPtr, good);
  EXPECT_EQ(good->lai[0] | good->lai[4], 0);  // to be read again
  // The accepted cell's LAI is now empty, so it no longer matches the selected PLMN, and the other
  // two are as unfit as before.
  EXPECT_FALSE(rrm58_21CellSelecPlmnAvailable());

  // Limited service: the indicated cell is kept unless a stronger usable cell of another PLMN exists.
  Reset();
  v_rrm_CampedStatus = RRM_CAMPED_LIMITED;
  T_cell_info* ind = Cell(10, 10, kUk15, 1, 20);
  T_cell_info* other = Cell(20, 10, kDe01, 1, 30);
  // Cell 20 is stronger, 30 against 20, with the same C2, so the mark in this field is the only
  // thing that keeps it from winning.
  other->rxlev_access_min |= RRM_RXMIN_PLMN_SEARCH;  // a PLMN-search cell does not count
  u8 block[23] = {(18 << 2) | 1, 0x06, 0x1B};
  {
    CcchInHand m(10, block);
    EXPECT_TRUE(rrm58_32ThisIsBestEmCell());
    EXPECT_EQ(p_rrm_CampedCellPtr, ind);
  }
  // A plain assignment drops the mark, after which the stronger cell counts. The indicated cell is
  // then refused, and the camped pointer left by the first call must be cleared.
  other->rxlev_access_min = 10;
  CcchInHand m(10, block);
  EXPECT_FALSE(rrm58_32ThisIsBestEmCell());
  EXPECT_EQ(p_rrm_CampedCellPtr, nullptr);
}

}  // namespace
