// RR's power-level list and band helpers: ARFCN to array mapping per band, the
// 1900 marking, search statuses, the next carrier to search with its caps and
// band preference, output powers and the random-number generator.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "rrm.h"

namespace {

// These bits are not the band codes the helpers return. The cases below show 900 under 0x02 and
// 0x04, 1800 under 0x08, 1900 under 0x10 and 850 under 0x20, while the returned codes are 2, 4, 8
// and 16 for 900, 1800, 1900 and 850.
constexpr u8 kAllBands = 0x3F;  // several bands, 900, 1800, 1900, 850

// Fresh RR data for each case.
void Reset(u8 config = kAllBands) {
  std::memset(&a_rrm_PowerLevelList, 0, sizeof a_rrm_PowerLevelList);
  v_rrm_searched_cells_850 = v_rrm_searched_cells_900 = v_rrm_searched_cells_1800 = v_rrm_searched_cells_1900 = 0;
  v_rrm_ConfigFreqBand = config;
  v_rrm_FreqBandInUse = 0;
  v_rrm_FreqBandInCell = 0;
  v_rrm_BandIndicator = 0;
  v_rrm_CampedStatus = RRM_NOT_CAMPED;
  v_rrm_LastIdleCampedArfcn = 0xFFFF;
  s_rrm_Flags = T_rrm_flags{};
  // Assigning a fresh value also drops all_plmns_search, which one case sets, so its lowered
  // minimum level cannot carry over into a later case.
  s_rrm_SelectedPlmn = T_plmn_selected{{0x00, 0xF1}, 0x10};  // MCC 001, MNC 01: a PLMN is requested
  // Cases without an expected report compare this with 0, so a code left by an earlier case would
  // fail them.
  din3ErrorCode = 0;
}

TEST(RrmLevelList, ArfcnMapsToItsBandAndIndex) {
  struct Case {
    u16 arfcn;
    u8 config;
    u8 band;  // 0: refused
    u16 index;
    u32 report;  // 0: none
  };
  // The 900 array joins two ARFCN ranges: 0 to 124 keep their number, and 975 onwards continues at
  // 125, so 1023 lands at 1023 - 975 + 125 = 173. The others count from the start of their range,
  // for example 885 - 512 = 373. A carrier of an unconfigured band is refused without a report; a
  // number outside the ranges is refused with one.
  const std::vector<Case> cases = {
      {0, kAllBands, 2, 0, 0},
      {124, kAllBands, 2, 124, 0},
      {975, kAllBands, 2, 125, 0},
      {1023, kAllBands, 2, 173, 0},
      {128, kAllBands, 16, 0, 0},
      {251, kAllBands, 16, 123, 0},
      {512, kAllBands, 4, 0, 0},
      {885, kAllBands, 4, 373, 0},
      {600, kAllBands, 4, 88, 0},           // without bit 15: DCS 1800
      {0x8000 | 600, kAllBands, 8, 88, 0},  // with bit 15: PCS 1900
      {0x8000 | 810, kAllBands, 8, 298, 0},
      {0x8000 | 811, kAllBands, 0, 0, 0x0C332601},
      {0xFFFF, kAllBands, 0, 0, 0x0C332603},
      {300, kAllBands, 0, 0, 0x0C332602},
      {900, kAllBands, 0, 0, 0x0C332602},
      {600, 0x10, 0, 0, 0},           // 1800 not configured
      {0x8000 | 600, 0x08, 0, 0, 0},  // 1900 not configured
      {0, 0x08, 0, 0, 0},             // 900 not configured
      {1000, 0x02, 2, 150, 0},        // E-GSM bit alone enables the 900 array
      {130, 0x06, 0, 0, 0},           // 850 not configured
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arfcn);
    ErrorProbe probe;
    Reset(c.config);
    // The call replaces the ARFCN with the array index through the pointer, so it gets a copy and
    // the table row stays intact.
    u16 a = c.arfcn;
    EXPECT_EQ(rrm51_38ValidateArfcn(&a), c.band);
    // On refusal only the returned 0 counts; callers should not read an index from the argument
    // then.
    if (c.band != 0) {
      EXPECT_EQ(a, c.index);
    }
    EXPECT_EQ(din3ErrorCode, c.report);
  }
}

TEST(RrmLevelList, Pcs1900BitFollowsTheBandInUseThenTheIndicator) {
  struct Case {
    u8 config, in_use, indicator;
    u16 arfcn, expected;
  };
  // The indicator matters only while no band is in use: with band 4 in use and indicator 1, 600
  // stays plain. Numbers that are not 1900 carriers, such as 811 and 100, keep their value even
  // with band 8 in use.
  const std::vector<Case> cases = {
      {kAllBands, 8, 0, 600, 0x8000 | 600},
      {kAllBands, 4, 1, 600, 600},
      {kAllBands, 0, 1, 600, 0x8000 | 600},
      {kAllBands, 0, 0, 600, 600},
      {kAllBands, 8, 0, 811, 811},
      {kAllBands, 8, 0, 100, 100},
      {0x0E, 8, 1, 600, 600},  // 1900 not configured
  };
  for (const Case& c : cases) {
    Reset(c.config);
    v_rrm_FreqBandInUse = c.in_use;
    v_rrm_BandIndicator = c.indicator;
    u16 a = c.arfcn;
    rrm51_33SetPCS1900Bit(&a);
    EXPECT_EQ(a, c.expected) << c.arfcn << " in use " << int(c.in_use) << " indicator " << int(c.indicator);
  }
}

TEST(RrmLevelList, WeakLevelsMarkTheCarrierSearched) {
  // Levels 0 and 1 and the value 255 leave nothing worth searching, so storing them marks the
  // carrier at once. Level 2, stored below, is the lowest that stays searchable.
  for (u8 level : {u8{255}, u8{0}, u8{1}}) {
    Reset();
    rrm51_34PutRxlevInLevelList(20, level, 0);
    EXPECT_TRUE(rrm51_37IsAlreadySearched(20)) << int(level);
  }
  Reset();
  rrm51_34PutRxlevInLevelList(20, 2, 0);
  EXPECT_FALSE(rrm51_37IsAlreadySearched(20));
  EXPECT_EQ(rrm51_35GetRxLevFromLevelList(20), 2);
  // The same carrier number on 1800 and 1900 are two entries.
  rrm51_34PutRxlevInLevelList(600, 33, 0);
  rrm51_34PutRxlevInLevelList(0x8000 | 600, 44, 0);
  EXPECT_EQ(rrm51_35GetRxLevFromLevelList(600), 33);
  EXPECT_EQ(rrm51_35GetRxLevFromLevelList(0x8000 | 600), 44);
}

TEST(RrmLevelList, NotGsmCarrierIsSkippedByLevelWhileCampedOnARequestedPlmn) {
  struct Case {
    u8 camped;
    bool plmn_requested;
    u8 level;
    int campaigns;  // campaigns after which the carrier is searchable again
  };
  // While camped with a PLMN requested, a stronger carrier is left out for longer: level 8 for one
  // campaign, 9 and 12 for two, 13 and 14 for three, 16 for four. Without a requested PLMN even
  // level 8 waits four; when not camped, level 40 waits just one.
  const std::vector<Case> cases = {
      {1, true, 14, 3}, {1, true, 16, 4}, {1, true, 13, 3}, {1, true, 12, 2},
      {1, true, 9, 2},  {1, true, 8, 1},  {1, false, 8, 4}, {0, true, 40, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << int(c.level) << " camped " << int(c.camped));
    Reset();
    if (!c.plmn_requested) s_rrm_SelectedPlmn = T_plmn_selected{};
    rrm51_34PutRxlevInLevelList(30, c.level, 0);
    rrm51_36SetPowerLevListSearchStatus(30, 1);  // searched
    // Level, PLMN request and camped status are all in place before status 4 is set, because the
    // expected delay depends on the three of them.
    v_rrm_CampedStatus = c.camped;
    rrm51_36SetPowerLevListSearchStatus(30, 4);  // not a GSM carrier
    EXPECT_TRUE(rrm51_44IsNonGsmCell(30));
    for (int i = 1; i <= c.campaigns; ++i) {
      rrm51_43UpdateNonGsmCellReattemptDelay();
      // With level 14 the mark holds after campaigns 1 and 2 and is gone after the third.
      EXPECT_EQ(rrm51_44IsNonGsmCell(30), i < c.campaigns) << "after campaign " << i;
    }
    // Expiry removes only the not-GSM mark. The carrier still counts as searched, and its level
    // reads 0.
    EXPECT_TRUE(rrm51_37IsAlreadySearched(30));
    EXPECT_EQ(rrm51_35GetRxLevFromLevelList(30), 0);
  }
}

TEST(RrmLevelList, ResetByMaskAndSingleReset) {
  Reset();
  rrm51_34PutRxlevInLevelList(10, 30, 0);
  rrm51_36SetPowerLevListSearchStatus(10, 2);  // known PLMN
  rrm51_34PutRxlevInLevelList(11, 30, 0);
  rrm51_36SetPowerLevListSearchStatus(11, 1);
  rrm51_36SetPowerLevListSearchStatus(11, 4);  // not GSM
  EXPECT_TRUE(rrm51_42IsKnownPlmnCell(10));
  // The argument is a mask of statuses to clear. Mask 2 turns carrier 10 back into a plain
  // searched one and leaves carrier 11, which has status 4, alone.
  rrm51_41ResetAllPowerLevListSearchStatus(2);
  EXPECT_FALSE(rrm51_42IsKnownPlmnCell(10));
  EXPECT_TRUE(rrm51_37IsAlreadySearched(10));
  EXPECT_EQ(rrm51_35GetRxLevFromLevelList(10), 30);  // level kept
  EXPECT_TRUE(rrm51_44IsNonGsmCell(11));
  rrm51_41ResetAllPowerLevListSearchStatus(4);
  EXPECT_FALSE(rrm51_44IsNonGsmCell(11));
  EXPECT_TRUE(rrm51_37IsAlreadySearched(11));
  // Without a requested PLMN nothing is reset.
  rrm51_36SetPowerLevListSearchStatus(10, 2);
  s_rrm_SelectedPlmn = T_plmn_selected{};
  // Mask 6 is 2 and 4 together, so it would cover carrier 10 if a PLMN were requested.
  rrm51_41ResetAllPowerLevListSearchStatus(6);
  EXPECT_TRUE(rrm51_42IsKnownPlmnCell(10));
  // One carrier back to "not searched", its band's counter down by one.
  v_rrm_searched_cells_900 = 3;
  rrm51_39ResetAlreadySearched(10);
  EXPECT_FALSE(rrm51_37IsAlreadySearched(10));
  EXPECT_EQ(v_rrm_searched_cells_900, 2);
  // With the counter already at 0 the reset must leave it there instead of counting below zero.
  v_rrm_searched_cells_900 = 0;
  rrm51_39ResetAlreadySearched(10);
  EXPECT_EQ(v_rrm_searched_cells_900, 0);
}

TEST(RrmLevelList, InvalidCarrierIsReportedAndChangesNothing) {
  struct Case {
    // Lambdas without captures convert to a plain function pointer, so calls with different
    // signatures fit one table, and those returning a value check it themselves.
    void (*call)();
    u32 report;
  };
  // Getters answer a refused carrier with 0 or false. The last row differs: carrier 10 is valid
  // but status 3 is not accepted, which has its own code.
  const std::vector<Case> cases = {
      {[] { rrm51_34PutRxlevInLevelList(0xFFFF, 30, 0); }, 0x0C332200},
      {[] { EXPECT_EQ(rrm51_35GetRxLevFromLevelList(300), 0); }, 0x0C332300},
      {[] { rrm51_36SetPowerLevListSearchStatus(0x8000 | 900, 1); }, 0x0C332400},
      {[] { EXPECT_FALSE(rrm51_37IsAlreadySearched(0xFFFF)); }, 0x0C332500},
      {[] { rrm51_39ResetAlreadySearched(300); }, 0x0C332700},
      {[] { EXPECT_FALSE(rrm51_42IsKnownPlmnCell(300)); }, 0x0C332A00},
      {[] { EXPECT_FALSE(rrm51_44IsNonGsmCell(300)); }, 0x0C332C00},
      {[] { rrm51_36SetPowerLevListSearchStatus(10, 3); }, 0x0C332404},
  };
  for (const Case& c : cases) {
    ErrorProbe probe;
    Reset();
    c.call();
    EXPECT_EQ(din3ErrorCode, c.report);
    EXPECT_FALSE(probe.Blocking(c.report));
  }
}

TEST(RrmNextCell, EqualLevelsPrefer900Then1800Then1900Then850) {
  Reset();
  // Stored in the reverse of the expected band order, so the result cannot come from insertion
  // order. Carrier 700 has a weaker level and must come last although 1800 ranks second.
  rrm51_34PutRxlevInLevelList(130, 40, 0);
  rrm51_34PutRxlevInLevelList(0x8000 | 600, 40, 0);
  rrm51_34PutRxlevInLevelList(600, 40, 0);
  rrm51_34PutRxlevInLevelList(10, 40, 0);
  rrm51_34PutRxlevInLevelList(700, 20, 0);
  const std::vector<std::pair<u16, u8>> expected = {{10, 40}, {600, 40}, {0x8000 | 600, 40}, {130, 40}, {700, 20}};
  for (const auto& [arfcn, level] : expected) {
    u8 got_level = 0;
    EXPECT_EQ(rrm51_32GetNextHighestCell(0, 10, &got_level, 0), arfcn);
    EXPECT_EQ(got_level, level);
  }
  u8 got_level = 0;
  // An exhausted list gives 0xFFFF and level 255, and this call adds nothing to the counters
  // below.
  EXPECT_EQ(rrm51_32GetNextHighestCell(0, 10, &got_level, 0), 0xFFFF);
  EXPECT_EQ(got_level, 255);
  EXPECT_EQ(v_rrm_searched_cells_900, 1);
  EXPECT_EQ(v_rrm_searched_cells_1800, 2);
  EXPECT_EQ(v_rrm_searched_cells_1900, 1);
  EXPECT_EQ(v_rrm_searched_cells_850, 1);
}

TEST(RrmNextCell, HighestLevelLowestCarrierAndArfcnOfEachRange) {
  Reset();
  rrm51_34PutRxlevInLevelList(1000, 30, 0);
  rrm51_34PutRxlevInLevelList(5, 30, 0);
  rrm51_34PutRxlevInLevelList(3, 30, 0);
  rrm51_34PutRxlevInLevelList(251, 50, 0);
  rrm51_34PutRxlevInLevelList(885, 45, 0);
  rrm51_34PutRxlevInLevelList(0x8000 | 810, 35, 0);
  rrm51_34PutRxlevInLevelList(975, 8, 0);  // below the minimum
  // Three carriers share level 30 and come out by rising number: 3, 5, 1000. Carrier 975 at level
  // 8 misses the minimum of 10 and is passed over without being marked, so it can still be found
  // below.
  const std::vector<u16> expected = {251, 885, 0x8000 | 810, 3, 5, 1000, 0xFFFF};
  for (u16 arfcn : expected) {
    u8 level = 0;
    EXPECT_EQ(rrm51_32GetNextHighestCell(0, 10, &level, 0), arfcn);
  }
  // A search of all PLMNs lowers the minimum to 4.
  s_rrm_Flags.all_plmns_search = 1;
  u8 level = 0;
  EXPECT_EQ(rrm51_32GetNextHighestCell(0, 10, &level, 0), 975);
  EXPECT_EQ(level, 8);
}

TEST(RrmNextCell, CapsOnHandedOutCarriers) {
  struct Case {
    u8 mode;
    u16 c900, c1800, c1900, c850;
    u16 expected;
  };
  // Candidates: 900 ARFCN 1 level 50, 850 ARFCN 140 level 40, 1800 ARFCN 520 level 30.
  const std::vector<Case> cases = {
      {1, 30, 30, 20, 1, 0xFFFF},                              // mode 1: 81 handed out
      {1, 30, 30, 20, 0, 1},                                   // mode 1: 80 handed out
      {1, 45, 0, 0, 0, 1},                                     // mode 1 ignores the band caps
      {0, 40, 0, 0, 0, 140},                                   // 900 reached 40
      {0, 39, 0, 0, 0, 1},        {0, 40, 0, 0, 30, 520},      // 850 reached 30
      {0, 40, 0, 0, 29, 140},     {2, 40, 40, 0, 30, 0xFFFF},  // every band with a candidate at its cap
  };
  for (const Case& c : cases) {
    Reset();
    rrm51_34PutRxlevInLevelList(1, 50, 0);
    rrm51_34PutRxlevInLevelList(140, 40, 0);
    rrm51_34PutRxlevInLevelList(520, 30, 0);
    // The counters are set after Reset, which zeroes them.
    v_rrm_searched_cells_900 = c.c900;
    v_rrm_searched_cells_1800 = c.c1800;
    v_rrm_searched_cells_1900 = c.c1900;
    v_rrm_searched_cells_850 = c.c850;
    u8 level = 0;
    EXPECT_EQ(rrm51_32GetNextHighestCell(c.mode, 10, &level, 0), c.expected)
        << "mode " << int(c.mode) << " counters " << c.c900 << " " << c.c1800 << " " << c.c1900 << " " << c.c850;
    if (c.expected == 0xFFFF) {
      EXPECT_EQ(level, 255);
    }
  }
}

TEST(RrmNextCell, NoMarkLeavesTheCarrierToSearch) {
  Reset();
  rrm51_34PutRxlevInLevelList(77, 33, 0);
  u8 level = 0;
  // A last argument of 1 only looks: the carrier is neither marked nor counted, so the next call
  // with 0 returns it again.
  EXPECT_EQ(rrm51_32GetNextHighestCell(0, 10, &level, 1), 77);
  EXPECT_FALSE(rrm51_37IsAlreadySearched(77));
  EXPECT_EQ(v_rrm_searched_cells_900, 0);
  EXPECT_EQ(rrm51_32GetNextHighestCell(0, 10, &level, 0), 77);
  EXPECT_TRUE(rrm51_37IsAlreadySearched(77));
  EXPECT_EQ(v_rrm_searched_cells_900, 1);
}

TEST(RrmPower, NominalPowerOfPowerControlLevels) {
  // GSM 05.05 tables of the power-control levels.
  struct Case {
    u8 band, level, dbm;
    u32 report;
  };
  // For 900 and 850 the power falls 2 dB per level from 39 at level 2, so level 18 gives 39 - 2 *
  // 16 = 7, with 39 and 5 as the limits. Band 4 starts at 30, so level 14 gives 2, and its top
  // levels 29 to 31 go back up to 36, 34 and 32. Gaps in the 1900 table give 0 with a report,
  // while 1800 levels 15 and 28 give 0 silently.
  const std::vector<Case> cases = {
      {2, 0, 39, 0},  {2, 2, 39, 0},          {2, 3, 37, 0},          {2, 18, 7, 0},  {2, 19, 5, 0},
      {16, 5, 33, 0}, {1, 31, 5, 0},          {8, 0, 30, 0},          {8, 15, 0, 0},  {8, 30, 33, 0},
      {8, 31, 32, 0}, {8, 16, 0, 0x0C331800}, {8, 29, 0, 0x0C331800}, {4, 0, 30, 0},  {4, 14, 2, 0},
      {4, 15, 0, 0},  {4, 28, 0, 0},          {4, 29, 36, 0},         {4, 30, 34, 0}, {4, 31, 32, 0},
  };
  for (const Case& c : cases) {
    ErrorProbe probe;
    Reset();
    v_rrm_FreqBandInCell = c.band;
    EXPECT_EQ(rrm51_24PowerLevelToNominalPower(c.level), c.dbm) << "band " << int(c.band) << " level " << int(c.level);
    EXPECT_EQ(din3ErrorCode, c.report);
  }
}

TEST(RrmPower, MaximumOutputPowerByBand) {
  struct Case {
    u8 config, cell_band, dbm;
    u32 report;
  };
  // With bit 0x01 set the band of the cell decides; without it the configured band does, so 0x06
  // gives 33 even for cell band 4. If neither settles it, the result is 33 with a report.
  const std::vector<Case> cases = {
      {0x0F, 2, 33, 0}, {0x0F, 16, 33, 0}, {0x0F, 4, 30, 0}, {0x0F, 8, 30, 0}, {0x0F, 0, 33, 0x0C331900},
      {0x06, 4, 33, 0}, {0x20, 0, 33, 0},  {0x08, 2, 30, 0}, {0x10, 0, 30, 0}, {0x00, 2, 33, 0x0C331901},
  };
  for (const Case& c : cases) {
    ErrorProbe probe;
    Reset(c.config);
    v_rrm_FreqBandInCell = c.cell_band;
    EXPECT_EQ(rrm51_25MaxOutputRFPower(), c.dbm) << "config " << int(c.config) << " cell " << int(c.cell_band);
    EXPECT_EQ(din3ErrorCode, c.report);
  }
}

TEST(RrmFalseNear, FourSlotsThenRefused) {
  ErrorProbe probe;
  // 0xFFFF marks a free slot. Reset does not touch this table, so the test empties it here and
  // again at its end.
  for (auto& s : a_rrm_FalseNearInfo) s.arfcn = 0xFFFF;
  din3ErrorCode = 0;
  u8 slot = 99;
  EXPECT_FALSE(rrm51_30IsArfcnInFalseNearInfo(20, &slot));
  // Slots fill in order from 0, so the fourth carrier lands in slot 3 and carrier 30 is found in
  // slot 1. A fifth is refused and reported; no older entry gives way.
  for (u16 a : {u16{20}, u16{30}, u16{40}, u16{50}}) EXPECT_TRUE(rrm51_31AddArfcnInFalseNearInfo(a, &slot));
  EXPECT_EQ(slot, 3);
  EXPECT_TRUE(rrm51_30IsArfcnInFalseNearInfo(30, &slot));
  EXPECT_EQ(slot, 1);
  EXPECT_FALSE(rrm51_31AddArfcnInFalseNearInfo(60, &slot));
  EXPECT_EQ(din3ErrorCode, 0x0C331F00u);
  for (auto& s : a_rrm_FalseNearInfo) s.arfcn = 0xFFFF;
}

TEST(RrmRandom, SixteenBitLinearCongruentialGeneratorScaledToTheLimit) {
  // The generator as chosen: x' = (25173 x + 13849) mod 65536, result (limit + 1) x' div 65536.
  v_rrm_RandomSeed = 1;
  u32 x = 1;
  // The seed is not reset between limits, so x has to follow the generator through all the calls.
  for (u32 limit : {0u, 1u, 9u, 255u, 1000u, 65535u}) {
    for (int i = 0; i < 200; ++i) {
      x = (25173u * x + 13849u) & 0xFFFFu;
      const u16 r = rrm54_30GenerateRandomNumber(limit);
      // From seed 1 the first x is 25173 + 13849 = 39022; with a limit of 9 that value would give
      // 10 * 39022 / 65536 = 5. As x stays below 65536, the result cannot exceed the limit, and
      // limit 65535 returns x itself.
      EXPECT_EQ(r, static_cast<u16>((static_cast<u64>(limit) + 1) * x / 65536u));
      EXPECT_LE(r, limit);
      EXPECT_EQ(v_rrm_RandomSeed, x);
    }
  }
}

}  // namespace
