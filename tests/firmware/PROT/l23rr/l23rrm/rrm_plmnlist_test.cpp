// PLMN lists of a PLMN search (best cell per PLMN, low-priority cells replaced, at most 10
// PLMNs, forbidden location areas), the HPLMN search, the 15 forbidden location areas and
// their 12-hour reset (RR_RESET_FORB_LAI_REQ), the band-indicator ring and the band of an ARFCN,
// the last against libosmogsm's gsm_arfcn2band_rc (GSM 05.05 channel numbering).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "l1a_prim.h"
#include "power_rig.h"
#include "rrm_celldb.h"
#include "rrml1.h"

extern "C" {
#include <osmocom/gsm/gsm_utils.h>
}

namespace {

using Lai = std::array<u8, 5>;
Lai MakeLai(int plmn_index, std::uint16_t lac) {
  // MCC 2xy (x = index mod 10, y = 4 + index div 10), MNC 01: a distinct PLMN per index.
  return {static_cast<u8>(0x02 | ((plmn_index % 10) << 4)), static_cast<u8>(0xF0 | (4 + plmn_index / 10)), 0x10,
          static_cast<u8>(lac >> 8), static_cast<u8>(lac)};
}

void Reset() {
  for (T_cell_info& c : a_rrm_CellList) rrm60_23InitCell(&c);
  p_rrm_CampedCellPtr = p_rrm_SearchedCellPtr = p_rrm_ActLevPtr = p_rrm_TargetCellPtr = nullptr;
  v_rrm_MaxNumberOfNeighbors = 37;
  v_rrm_MaxNumberSearchedArfcn = 120;
  v_rrm_MaxNeighCountExceeded = 0;
  v_rrm_CampedStatus = RRM_CAMPED_NORMAL;  // a PLMN search while camped
  v_rrm_ConfigFreqBand = 0x04;
  v_rrm_SimAdOpMode = 0;
  std::memset(&s_rrm_SelectedPlmn, 0, sizeof s_rrm_SelectedPlmn);
  std::memset(&s_rrm_PlmnList, 0, sizeof s_rrm_PlmnList);
  std::memset(&s_rrm_VisiblePlmnList, 0, sizeof s_rrm_VisiblePlmnList);
  std::memset(a_rrm_ForbidenLaiList, 0, sizeof a_rrm_ForbidenLaiList);
  std::memset(&s_rrm_PlmnBandIndList, 0, sizeof s_rrm_PlmnBandIndList);
  s_rrm_Flags = T_rrm_flags{};
  din3ErrorCode = 0;
}

T_cell_info* Cell(std::uint16_t arfcn, u8 level, u8 cbq = 0) {
  T_cell_info* c = rrm60_30SearchCellInList(arfcn);
  rrm60_23InitCell(c);
  c->bcch_arfcn = arfcn;
  c->rx_level = level;
  c->cell_bar_qualify = cbq;
  return c;
}

// SYSTEM INFORMATION TYPE 3 (GSM 04.08 9.1.35) as broadcast: L2 pseudo length 18, LAI,
// MS_TXPWR_MAX_CCH 5 (33 dBm), RXLEV_ACCESS_MIN, CELL_BAR_ACCESS in the RACH control parameters.
std::array<u8, 23> Si3(const Lai& lai, u8 rxlev_min = 10, bool barred = false) {
  std::array<u8, 23> b{};
  b.fill(0x2B);
  b[0] = (18 << 2) | 1;
  b[1] = 0x06;
  b[2] = 0x1B;
  b[3] = 0x00;
  b[4] = 0x01;
  std::memcpy(&b[5], lai.data(), 5);
  b[10] = 0x49;
  b[11] = 0x03;
  b[12] = 0x00;
  b[13] = 0x00;
  b[14] = (2 << 5) | 5;
  b[15] = rxlev_min;
  b[16] = barred ? 0x02 : 0x00;
  b[17] = 0x00;
  b[18] = 0x00;
  return b;
}

// SYSTEM INFORMATION TYPE 4 (9.1.36): LAI at octet 3, cell selection parameters, RACH control.
std::array<u8, 23> Si4(const Lai& lai) {
  std::array<u8, 23> b{};
  b.fill(0x2B);
  b[0] = (12 << 2) | 1;
  b[1] = 0x06;
  b[2] = 0x1C;
  std::memcpy(&b[3], lai.data(), 5);
  b[8] = (2 << 5) | 5;
  b[9] = 10;
  b[10] = b[11] = b[12] = 0x00;
  return b;
}

u8 Found(std::uint16_t arfcn, const std::array<u8, 23>& si, u8 mode = 0) {
  return rrm57_06PlmnFoundInBlock(mode, arfcn, si.data());
}

TEST(RrmPlmnList, ALowPriorityCellIsReplacedByTheFirstNormalOne) {
  Reset();
  const Lai lai = MakeLai(1, 0x0101);
  Cell(10, 30, 1);
  Cell(20, 20, 0);
  Cell(30, 40, 1);
  Cell(40, 25, 0);
  EXPECT_EQ(Found(10, Si3(lai)), 1);
  ASSERT_EQ(s_rrm_PlmnList.Number, 1);
  EXPECT_EQ(s_rrm_PlmnList.info[0], 1);
  EXPECT_EQ(s_rrm_PlmnList.arfcn[0], 10);
  EXPECT_EQ(s_rrm_PlmnList.lac[0], 0x0101);
  EXPECT_EQ(s_rrm_PlmnList.Plmn[0].CellInfo, 1);
  Found(20, Si3(lai));  // weaker but of normal priority
  EXPECT_EQ(s_rrm_PlmnList.arfcn[0], 20);
  EXPECT_EQ(s_rrm_PlmnList.info[0], 0);
  EXPECT_EQ(s_rrm_PlmnList.Rxlevel[0], 20);
  Found(30, Si3(lai));  // stronger, but a low-priority cell never replaces a normal one
  EXPECT_EQ(s_rrm_PlmnList.arfcn[0], 20);
  Found(40, Si4(lai));  // stronger and normal (SI4 as well as SI3)
  EXPECT_EQ(s_rrm_PlmnList.arfcn[0], 40);
  EXPECT_EQ(s_rrm_PlmnList.Rxlevel[0], 25);
  rrm60_FindCell(40)->rx_level = 12;  // the same cell again: its level refreshed
  Found(40, Si3(lai));
  EXPECT_EQ(s_rrm_PlmnList.arfcn[0], 40);
  EXPECT_EQ(s_rrm_PlmnList.Rxlevel[0], 12);
  EXPECT_EQ(s_rrm_PlmnList.Number, 1);
}

TEST(RrmPlmnList, TheEleventhPlmnIsNotRecorded) {
  Reset();
  for (int i = 0; i < 11; ++i) {
    Cell(static_cast<std::uint16_t>(10 + i), 30);
    const u8 r = Found(static_cast<std::uint16_t>(10 + i), Si3(MakeLai(i, 1)));
    EXPECT_EQ(r, i < 10 ? 1 : 0) << i;
  }
  EXPECT_EQ(s_rrm_PlmnList.Number, 10);
  EXPECT_EQ(s_rrm_PlmnList.arfcn[9], 19);
}

TEST(RrmPlmnList, BarredBadOrUnreadCellsAreNotRecorded) {
  Reset();
  Cell(10, 30);
  EXPECT_EQ(Found(10, Si3(MakeLai(1, 1), 10, true)), 0);  // CELL_BAR_ACCESS
  EXPECT_EQ(Found(10, Si3(MakeLai(1, 1), 40)), 0);        // C1 = 30 - 40 < -5
  EXPECT_EQ(Found(10, Si3(Lai{0, 0, 0, 0, 1})), 0);       // no PLMN
  EXPECT_EQ(s_rrm_PlmnList.Number, 0);
  // Another message type is not a PLMN-search answer; a cell missing from the list is reported.
  auto si1 = Si3(MakeLai(1, 1));
  si1[2] = 0x19;
  EXPECT_EQ(Found(10, si1), 0);
  ErrorProbe probe;
  EXPECT_EQ(Found(99, Si3(MakeLai(1, 1))), 0);
  EXPECT_EQ(din3ErrorCode, RRM_ERR_PLMN_CELL_MISSING);
}

TEST(RrmPlmnList, AForbiddenAreaListsThePlmnWithoutAUsableCell) {
  Reset();
  const Lai forbidden = MakeLai(2, 7), allowed = MakeLai(2, 8);
  rr62_02AddForbLaiList(forbidden.data());
  Cell(10, 40);
  Cell(20, 35);
  Cell(30, 20);
  EXPECT_EQ(Found(10, Si3(forbidden)), 1);
  ASSERT_EQ(s_rrm_PlmnList.Number, 1);
  EXPECT_EQ(s_rrm_PlmnList.Plmn[0].CellInfo, 0);
  Found(20, Si3(forbidden));  // another cell of the same area: still nothing usable
  EXPECT_EQ(s_rrm_PlmnList.Plmn[0].CellInfo, 0);
  Found(30, Si3(allowed));  // weaker, but outside the forbidden area
  EXPECT_EQ(s_rrm_PlmnList.Plmn[0].CellInfo, 1);
  EXPECT_EQ(s_rrm_PlmnList.arfcn[0], 30);
  EXPECT_EQ(s_rrm_PlmnList.lac[0], 8);
}

TEST(RrmPlmnList, AllPlmnSearchFillsTheVisibleListToo) {
  Reset();
  s_rrm_Flags.all_plmns_search = 1;
  Cell(10, 30, 1);
  Cell(20, 20, 0);
  Found(10, Si3(MakeLai(3, 1)));
  EXPECT_EQ(s_rrm_VisiblePlmnList.Number, 1);
  EXPECT_EQ(s_rrm_VisiblePlmnList.info[0], 1);
  Found(20, Si3(MakeLai(3, 1)));
  EXPECT_EQ(s_rrm_VisiblePlmnList.arfcn[0], 20);
  EXPECT_EQ(s_rrm_PlmnList.arfcn[0], 20);
}

TEST(RrmPlmnList, HplmnSearchSelectsTheHomeNetwork) {
  Reset();
  const Lai home = MakeLai(4, 3);
  std::memcpy(&s_guf_HomePlmn, home.data(), 3);
  T_cell_info* c = Cell(10, 30);
  Cell(20, 30);
  EXPECT_EQ(Found(20, Si3(MakeLai(5, 3)), 2), 0);
  EXPECT_EQ(p_rrm_ActLevPtr, nullptr);
  EXPECT_EQ(Found(10, Si3(home, 10, true), 2), 0);  // barred: selected, but not a cell to use
  EXPECT_EQ(std::memcmp(&s_rrm_SelectedPlmn, home.data(), 3), 0);
  EXPECT_EQ(Found(10, Si3(home), 2), 1);
  EXPECT_EQ(p_rrm_ActLevPtr, c);
}

TEST(RrmPlmnList, ListsFromTheCellListAndTheSavedCampedData) {
  Reset();
  s_rrm_Flags.all_plmns_search = 1;
  struct {
    std::uint16_t arfcn;
    u8 level;
    int plmn;
    bool c1_bad, barred;
    u8 cbq;
  } cells[] = {{10, 30, 1, false, false, 0}, {11, 1, 2, false, false, 0}, {12, 30, 3, true, false, 0},
               {13, 30, 4, false, true, 0},  {14, 30, 5, false, true, 1}, {15, 40, 1, false, false, 0}};
  for (const auto& x : cells) {
    T_cell_info* c = Cell(x.arfcn, x.level, x.cbq);
    const Lai l = MakeLai(x.plmn, 1);
    std::memcpy(c->lai, l.data(), 5);
    c->flags = static_cast<u16>((x.c1_bad ? RRM_CELL_C1_BAD : 0) | (x.barred ? RRM_CELL_BARRED : 0));
  }
  rrm60_49CrePlmnList();
  // PLMN 1 once, PLMN 5 (barred with CBQ 1 counts); weak, bad and barred cells left out.
  ASSERT_EQ(s_rrm_PlmnList.Number, 2);
  EXPECT_EQ(s_rrm_PlmnList.arfcn[0], 10);
  EXPECT_EQ(s_rrm_PlmnList.arfcn[1], 14);
  EXPECT_EQ(s_rrm_VisiblePlmnList.Number, 2);

  std::memset(&s_rrm_VisiblePlmnList, 0, sizeof s_rrm_VisiblePlmnList);
  rrm60_29SaveCampedCellData();
  EXPECT_EQ(s_rrm_PlmnList.Number, 0);
  EXPECT_TRUE(rrm60_FindCell(10)->rxlev_access_min & RRM_RXMIN_EVALUATED);
  EXPECT_FALSE(rrm60_FindCell(11)->rxlev_access_min & RRM_RXMIN_EVALUATED);
  EXPECT_FALSE(rrm60_FindCell(12)->rxlev_access_min & RRM_RXMIN_EVALUATED);
  ASSERT_EQ(s_rrm_VisiblePlmnList.Number, 2);
  EXPECT_EQ(s_rrm_VisiblePlmnList.Rxlevel[0], 40);  // PLMN 1 raised to its stronger cell
}

TEST(RrmForbiddenLa, MostRecentFirstTheSixteenthDropsTheOldest) {
  Reset();
  for (int i = 1; i <= 16; ++i) rr62_02AddForbLaiList(MakeLai(1, static_cast<std::uint16_t>(i)).data());
  EXPECT_EQ(std::memcmp(a_rrm_ForbidenLaiList[0], MakeLai(1, 16).data(), 5), 0);
  EXPECT_EQ(std::memcmp(a_rrm_ForbidenLaiList[14], MakeLai(1, 2).data(), 5), 0);
  EXPECT_FALSE(rr62_01LaiInForbidenList(MakeLai(1, 1).data()));
  EXPECT_TRUE(rr62_01LaiInForbidenList(MakeLai(1, 2).data()));
  // A listed LAI changes nothing; an all-zero one is not a location area.
  u8 before[15][5];
  std::memcpy(before, a_rrm_ForbidenLaiList, sizeof before);
  rr62_02AddForbLaiList(MakeLai(1, 9).data());
  const Lai zero{};
  rr62_02AddForbLaiList(zero.data());
  EXPECT_EQ(std::memcmp(before, a_rrm_ForbidenLaiList, sizeof before), 0);
  EXPECT_TRUE(rr62_04ValidLai(MakeLai(1, 0).data()));
  EXPECT_FALSE(rr62_04ValidLai(zero.data()));
  // A forbidden area is never the selected PLMN's.
  std::memcpy(&s_rrm_SelectedPlmn, MakeLai(1, 0).data(), 3);
  EXPECT_FALSE(rrm60_31SelectedPlmn(MakeLai(1, 9).data()));
  EXPECT_TRUE(rrm60_31SelectedPlmn(MakeLai(1, 1).data()));
  EXPECT_FALSE(rrm60_31SelectedPlmn(MakeLai(2, 1).data()));
}

constexpr std::uint8_t kRr = 3, kMm = 16, kGmm = 17;

TEST(RrmForbiddenLa, ResetRequestClearsTheListMarksPlmnsUsableAndRestartsTwelveHours) {
  power_rig::Rig rig;
  rig.settle();
  rig.call_in(kGmm, [] {
    Reset();
    rr62_02AddForbLaiList(MakeLai(1, 5).data());
    s_rrm_PlmnList.Number = 2;
    s_rrm_PlmnList.Plmn[0].CellInfo = 0;
    s_rrm_PlmnList.Plmn[1].CellInfo = 0;
  });
  rig.settle();
  rig.send(kMm, kRr, RR_RESET_FORB_LAI_REQ);
  rig.settle();
  EXPECT_FALSE(rr62_01LaiInForbidenList(MakeLai(1, 5).data()));
  EXPECT_EQ(a_rrm_ForbidenLaiList[0][0], 0);
  EXPECT_EQ(s_rrm_PlmnList.Plmn[0].CellInfo, 1);
  EXPECT_EQ(s_rrm_PlmnList.Plmn[1].CellInfo, 1);
  const std::uint32_t remaining = RtkTimerExtractValue(rrm_TimerId(T_RRM_FORBIDDEN_LAI));
  const std::uint32_t twelve_hours = rrm51_ToTicks(720, RRM_UNIT_MIN);
  EXPECT_LE(remaining, twelve_hours);
  EXPECT_GT(remaining, twelve_hours - rrm51_ToTicks(1, RRM_UNIT_MIN));
}

TEST(RrmBandIndicator, RingOfTwentyKeepsTheCampedPlmn) {
  Reset();
  std::array<T_plmn_selected, 22> plmns{};
  for (int i = 0; i < 22; ++i) plmns[i] = T_plmn_selected{{static_cast<u8>(0x10 + i), 0xF1}, 0x10};
  auto plmn = [&](int i) -> const T_plmn_selected& { return plmns[static_cast<std::size_t>(i)]; };
  u8 ind = 9;
  EXPECT_FALSE(rrm64_10SearchPlmnInPlmnBandIndList(&plmn(0), &ind));
  EXPECT_EQ(ind, 0);  // no PCS 1900 configured: 512-810 read as DCS 1800
  v_rrm_ConfigFreqBand = 0x1D;
  EXPECT_FALSE(rrm64_10SearchPlmnInPlmnBandIndList(&plmn(0), &ind));
  EXPECT_EQ(ind, 1);
  for (int i = 0; i < 20; ++i) rrm64_09UpdatePlmnBandIndList(&plmn(i), static_cast<u8>(i & 1));
  EXPECT_EQ(s_rrm_PlmnBandIndList.next, 0);
  EXPECT_TRUE(rrm64_10SearchPlmnInPlmnBandIndList(&plmn(3), &ind));
  EXPECT_EQ(ind, 1);
  rrm64_09UpdatePlmnBandIndList(&plmn(3), 0);  // a listed PLMN is updated in place
  EXPECT_TRUE(rrm64_10SearchPlmnInPlmnBandIndList(&plmn(3), &ind));
  EXPECT_EQ(ind, 0);
  EXPECT_EQ(s_rrm_PlmnBandIndList.next, 0);
  // Camped on PLMN 0, which sits at the write position: the new entry goes after it.
  T_cell_info* camped = Cell(10, 30);
  std::memcpy(camped->lai, &plmn(0), 3);
  p_rrm_CampedCellPtr = camped;
  rrm64_09UpdatePlmnBandIndList(&plmn(20), 1);
  EXPECT_TRUE(rrm64_10SearchPlmnInPlmnBandIndList(&plmn(0), &ind));
  EXPECT_FALSE(rrm64_10SearchPlmnInPlmnBandIndList(&plmn(1), &ind));
  EXPECT_TRUE(rrm64_10SearchPlmnInPlmnBandIndList(&plmn(20), &ind));
  EXPECT_EQ(s_rrm_PlmnBandIndList.next, 2);
  // Not camped: the ring simply overwrites the oldest.
  p_rrm_CampedCellPtr = nullptr;
  rrm64_09UpdatePlmnBandIndList(&plmn(21), 1);
  EXPECT_FALSE(rrm64_10SearchPlmnInPlmnBandIndList(&plmn(2), &ind));
}

TEST(RrmBand, ArfcnToBandFollowsTheConfiguration) {
  struct Case {
    u8 config;
    std::uint16_t arfcn;
    u8 band;
    u32 report;
  };
  const std::vector<Case> cases = {
      {0x08, 50, 4, 0},            // single band: the configured band whatever the ARFCN
      {0x10, 700, 8, 0},           // PCS 1900 alone
      {0x20, 1, 16, 0},            // GSM 850 alone
      {0x04, 1000, 1, 0},          // P-GSM alone
      {0x02, 5, 2, 0},             // E-GSM alone
      {0x00, 5, 0, 0x0C400602},    // no band
      {0x1B, 600, 4, 0},           // DCS and PCS: without bit 15 DCS 1800
      {0x1B, 0x8000 | 600, 8, 0},  // with bit 15 PCS 1900
      {0x0B, 0, 2, 0},             // ARFCN 0 on an E-GSM multiband handset
      {0x0D, 0, 0, 0x0C400603},    // not with P-GSM
      {0x0D, 124, 1, 0},
      {0x0D, 975, 0, 0x0C400603},
      {0x23, 128, 16, 0},
      {0x0B, 886, 0, 0x0C400603},
      {0x0B, 0x8000 | 600, 0, 0x0C400603},  // a PCS channel without PCS 1900 configured
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.config) << " " << c.arfcn);
    v_rrm_ConfigFreqBand = c.config;
    din3ErrorCode = 0;
    EXPECT_EQ(rrm64_06ArfcnInWhichBand(c.arfcn), c.band);
    EXPECT_EQ(din3ErrorCode, c.report);
  }
}

// Every channel of a handset with every band agrees with libosmogsm's numbering (R-GSM
// 955-974 and the 450/480 bands are not supported by this handset).
TEST(RrmBand, AllBandsAgreeWithLibosmogsm) {
  v_rrm_ConfigFreqBand = 0x3F;  // multiband: E-GSM, P-GSM, DCS, PCS, 850
  std::vector<std::uint16_t> arfcns;
  for (std::uint16_t a = 0; a < 1024; ++a) arfcns.push_back(a);
  for (std::uint16_t a = 512; a <= 810; ++a) arfcns.push_back(static_cast<std::uint16_t>(a | 0x8000));
  int compared = 0;
  for (std::uint16_t a : arfcns) {
    enum gsm_band band;
    if (gsm_arfcn2band_rc(a, &band) != 0) continue;
    const std::uint16_t n = a & 0x3FF;
    u8 want = 0;
    switch (band) {
      case GSM_BAND_900:
        want = (n >= 955 && n <= 974) ? 0 : 2;
        break;
      case GSM_BAND_1800:
        want = 4;
        break;
      case GSM_BAND_1900:
        want = 8;
        break;
      case GSM_BAND_850:
        want = 16;
        break;
      default:
        want = 0;
        break;
    }
    din3ErrorCode = 0;
    EXPECT_EQ(rrm64_06ArfcnInWhichBand(a), want) << std::hex << a;
    EXPECT_EQ(din3ErrorCode, want == 0 ? 0x0C400603u : 0u) << std::hex << a;
    ++compared;
  }
  EXPECT_GT(compared, 900);
}

TEST(RrmBand, ArfcnInBaLooksAtTheFirst32) {
  std::array<T_radio_freq_no, 33> ba{};
  for (std::uint16_t i = 0; i < 33; ++i) ba[i] = static_cast<T_radio_freq_no>(100 + i);
  EXPECT_EQ(rrm64_01SearchArfcnInBa(100, ba.data()), 0);
  EXPECT_EQ(rrm64_01SearchArfcnInBa(131, ba.data()), 31);
  EXPECT_EQ(rrm64_01SearchArfcnInBa(132, ba.data()), 255);
  ba[5] = RRM_NO_ARFCN;
  EXPECT_EQ(rrm64_01SearchArfcnInBa(110, ba.data()), 255);  // after the end of the list
  EXPECT_EQ(rrm64_01SearchArfcnInBa(RRM_NO_ARFCN, ba.data()), 255);
}

// A kept SI2 of a false near cell: its neighbours need no power search; the message goes back
// to the pool whether it was usable or not.
TEST(RrmFalseNear, KeptSi2MarksItsNeighboursSearched) {
  InitKernelPoolsForTest();
  for (bool barred : {false, true}) {
    SCOPED_TRACE(barred);
    Reset();
    v_rrm_ConfigFreqBand = 0x0D;  // P-GSM 900 and DCS 1800
    std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList);
    T_cell_info* c = Cell(40, 30);
    c->flags = barred ? RRM_CELL_BARRED : 0;
    const Lai lai = MakeLai(1, 1);
    std::memcpy(c->lai, lai.data(), 5);
    auto* m = static_cast<T_FsmMsg*>(RtkGetMemory(static_cast<u16>(8 + sizeof(Ph_CcchInd_t))));
    ASSERT_NE(m, nullptr);
    m->s_MsgHeader.v_Length = static_cast<u16>(8 + sizeof(Ph_CcchInd_t));
    m->s_MsgHeader.v_OperationType = PH_CCCH_IND;
    Ph_CcchInd_t ind{};
    ind.Arfcn = 40;
    ind.Data[0] = (22 << 2) | 1, ind.Data[1] = 0x06, ind.Data[2] = 0x1A;
    // Bit map 0 (GSM 04.08 10.5.2.22): ARFCN 5 and 60.
    ind.Data[3 + 15 - (5 - 1) / 8] |= static_cast<u8>(1u << ((5 - 1) % 8));
    ind.Data[3 + 15 - (60 - 1) / 8] |= static_cast<u8>(1u << ((60 - 1) % 8));
    std::memcpy(rrm_Body(m), &ind, sizeof ind);
    a_rrm_FalseNearInfo[0] = {40, 0, m};
    rrm64_11ProcessNearCellBaList(0);
    EXPECT_EQ(a_rrm_FalseNearInfo[0].msgPtr, nullptr);
    EXPECT_EQ(rrm51_37IsAlreadySearched(5), !barred);
    EXPECT_EQ(rrm51_37IsAlreadySearched(60), !barred);
    EXPECT_FALSE(rrm51_37IsAlreadySearched(6));
    a_rrm_FalseNearInfo[0] = {RRM_NO_ARFCN, 0, nullptr};
  }
}

}  // namespace
