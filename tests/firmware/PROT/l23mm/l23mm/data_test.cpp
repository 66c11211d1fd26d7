// MM's registration data and the SIM-held fields (GSM 11.11 EF LOCI, Kc,
// FPLMN, BCCH, ACC, HPLMN search period, acting HPLMN, PLMN selector): the
// parsers, their defaults, the list rules and the identity MM sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "error_probe.h"
#include "kernel_harness.h"
#include "l23mm.h"
#include "mm_rig.h"

namespace {

using mm_rig::Bytes;
using mm_rig::Plmn;
using V = std::vector<u8>;

// Runs the MM functions as plain calls: no task is started, so a test sets the globals, calls one
// function and reads the globals back. The state is global and outlives a call, which is why each
// test begins with a fresh initialisation.
class MmData : public ::testing::Test {
 protected:
  void SetUp() override {
    kh::init({});  // kernel objects (pools, timers), no task runs
    // The IMSI comes after the initialisation, the order that the tests repeating both steps also
    // keep. The home PLMN expected in the LOCI, list and acting HPLMN checks follows from it.
    mma3_04InternalInit();
    mm_rig::SetImsi();
  }
};

// ---- EF LOCI ---------------------------------------------------------------------------

struct LociCase {
  const char* name;
  // Raw file as the SIM would deliver it: octets 0-3 TMSI, 4-8 LAI, 9 the update period, 10 the
  // status. Its size is passed as the length, so a short vector is a short file.
  V file;
  u8 reg_mode;  // 0 automatic, 1 manual
  V tmsi;
  // Three PLMN octets, then two LAC octets. This is what MM must hold after its checks, which for
  // an unusable LAI is not what the file says.
  V lai;
  u8 t3212;
  // Taken from the low bits of octet 10: 0xF9 gives 1 and 0x03 gives 3.
  u8 status;
};

// Three outcomes are covered. A full file with a usable LAI is taken as it is. A full file with
// LAC 0 or an LAI of 0xFF octets keeps its TMSI, period and status, and just the LAI is replaced,
// in a way that depends on the registration mode. A file under 11 octets is dropped whole,
// although its first ten octets would be readable.
TEST_F(MmData, LociFillsTmsiLaiPeriodAndStatusOrTakesTheDefault) {
  // The home PLMN carries a third MNC digit, the high nibble of 0x12, so it reads 262-011. The
  // files below hold 62 F2 10, which is 262-01, so the fallback cannot be mistaken for the file's
  // own PLMN.
  const V home_lai = {0x62, 0x12, 0x10, 0xFF, 0xFE};  // home PLMN, LAC 0xFFFE
  const std::vector<LociCase> cases = {
      {"valid",
       {0x12, 0x34, 0x56, 0x78, 0x62, 0xF2, 0x10, 0x12, 0x34, 0x0A, 0x00},
       0,
       {0x12, 0x34, 0x56, 0x78},
       {0x62, 0xF2, 0x10, 0x12, 0x34},
       10,
       0},
      {"lac_0_automatic",
       {0x12, 0x34, 0x56, 0x78, 0x62, 0xF2, 0x10, 0x00, 0x00, 0x05, 0x01},
       0,
       {0x12, 0x34, 0x56, 0x78},
       home_lai,
       5,
       1},
      {"ff_octet_automatic",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x03},
       0,
       {0xFF, 0xFF, 0xFF, 0xFF},
       home_lai,
       0,
       3},
      {"lac_0_manual",
       {0x12, 0x34, 0x56, 0x78, 0x62, 0xF2, 0x10, 0x00, 0x00, 0x05, 0x01},
       1,
       {0x12, 0x34, 0x56, 0x78},
       {0xFF, 0xFF, 0xFF, 0x00, 0x00},
       5,
       1},
      {"status_high_bits_ignored",
       {0x12, 0x34, 0x56, 0x78, 0x62, 0xF2, 0x10, 0x12, 0x34, 0x0A, 0xF9},
       0,
       {0x12, 0x34, 0x56, 0x78},
       {0x62, 0xF2, 0x10, 0x12, 0x34},
       10,
       1},
      {"longer_file_read_to_11",
       {0x12, 0x34, 0x56, 0x78, 0x62, 0xF2, 0x10, 0x12, 0x34, 0x0A, 0x00, 0x77, 0x88},
       0,
       {0x12, 0x34, 0x56, 0x78},
       {0x62, 0xF2, 0x10, 0x12, 0x34},
       10,
       0},
      // A short file takes the default: no TMSI, home PLMN + 0xFFFE, periods 255, not updated.
      {"short_file",
       {0x12, 0x34, 0x56, 0x78, 0x62, 0xF2, 0x10, 0x12, 0x34, 0x0A},
       0,
       {0xFF, 0xFF, 0xFF, 0xFF},
       home_lai,
       255,
       1},
      {"empty_file", {}, 0, {0xFF, 0xFF, 0xFF, 0xFF}, home_lai, 255, 1},
  };
  for (const LociCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous row stored, so that a default is seen to be written and not left
    // over. The IMSI is not set again, and the rows falling back to the home PLMN still get it.
    mma3_04InternalInit();
    // Must be set before the parse, because the mode picks the replacement for LAC 0: the home
    // PLMN with 0xFFFE in automatic mode, FF FF FF 00 00 in manual mode.
    v_mma_RegMode = c.reg_mode;
    // For the empty file data() may be null, so the zero length alone tells the parser that there
    // is nothing to read.
    mma3_14StLoci(c.file.data(), static_cast<u16>(c.file.size()));
    EXPECT_EQ(Bytes(a_mma_Tmsi, 4), c.tmsi);
    // One parse seeds six copies of the LAI. A copy left out would keep its value from the
    // initialisation, which for a_mma_Lai and a_mma_LaiLastLuAccepted is 00 00 00 00 FE.
    for (const u8* lai :
         {a_mma_Lai, a_mma_OldLai, a_mma_LaiLastLuAccepted, a_mma_LaiForLu, a_mma_LaiForSim, a_mma_LaiOnSim})
      EXPECT_EQ(Bytes(lai, 5), c.lai);
    EXPECT_EQ(v_mma_LocupdTime, c.t3212);
    // The copy of the SIM's value follows the working value even for a short file, where both
    // become 255.
    EXPECT_EQ(v_mma_LocupdTime_on_sim, c.t3212);
    EXPECT_EQ(v_mma_UpdateStatus, c.status);
  }
}

// ---- Short and long files of the other EFs ---------------------------------------------

TEST_F(MmData, KcAccBcchHplmnAndActingHplmnWithinTheirLengths) {
  // Eight key octets, then the key sequence number in the ninth. The octets differ from each
  // other, so a shifted copy would show.
  const V kc = {1, 2, 3, 4, 5, 6, 7, 8, 0x03};
  mma3_10StKc(kc.data(), 9);
  EXPECT_EQ(Bytes(a_mma_CiphKey, 8), V(kc.begin(), kc.begin() + 8));
  EXPECT_EQ(Bytes(a_mma_CiphKeyOnSim, 8), V(kc.begin(), kc.begin() + 8));
  EXPECT_EQ(v_mma_CiphKeySeq, 3);
  // The same data with a length one less. The valid key from the call before is still stored, so
  // this proves that a short file overwrites the key and does not just leave it alone.
  mma3_10StKc(kc.data(), 8);  // short: no key, CKSN 7
  EXPECT_EQ(Bytes(a_mma_CiphKey, 8), V(8, 0xFF));
  EXPECT_EQ(v_mma_CiphKeySeq, 7);
  EXPECT_EQ(v_mma_CiphKeySeqOnSim, 7);

  const V acc = {0x02, 0x40};
  mma3_09StAccessCtrl(acc.data(), 2);
  EXPECT_EQ(Bytes(a_mma_AccessCtrl, 2), acc);
  // One octet is half an access class field. It is not merged with the stored one: both octets
  // become 0.
  mma3_09StAccessCtrl(acc.data(), 1);
  EXPECT_EQ(Bytes(a_mma_AccessCtrl, 2), V(2, 0));

  V bcch(16);
  // Gives 0x80 to 0x8F, sixteen different values, so an offset or a copy that ends early changes
  // the comparison.
  for (u8 i = 0; i < 16; ++i) bcch[i] = static_cast<u8>(0x80 + i);
  mma3_20StBcchInfo(bcch.data(), 16);
  EXPECT_EQ(Bytes(a_mma_NeighbourCell, 16), bcch);
  EXPECT_EQ(Bytes(a_mma_BaListOnSim, 16), bcch);
  EXPECT_EQ(Bytes(a_mma_BaListForSim, 16), bcch);
  // One octet short clears the neighbour cell list and does not take the first fifteen.
  mma3_20StBcchInfo(bcch.data(), 15);
  EXPECT_EQ(Bytes(a_mma_NeighbourCell, 16), V(16, 0));

  // 80 is the largest period accepted; 81 and 255 fall back to 5. The rows run in order without a
  // reset, so the empty file is compared with the 5 that the 255 row left behind.
  struct {
    V file;
    u8 period;
  } hplmn[] = {{{10}, 10}, {{80}, 80}, {{81}, 5}, {{255}, 5}, {{}, 5}};  // empty: the value stays
  for (const auto& h : hplmn) {
    mma3_30StHplmn(h.file.data(), static_cast<u16>(h.file.size()));
    EXPECT_EQ(v_mma_TimerHplmn, h.period);
  }

  const V acting = {0x02, 0xF8, 0x01};  // 208-10
  // An acting HPLMN takes the place of the home PLMN derived from the IMSI, in the same variable
  // that other functions compare with.
  mma3_17StActingHplmn(acting.data(), 3);
  EXPECT_EQ(Plmn(s_mma_HomePlmn), acting);
  mma3_17StActingHplmn(acting.data(), 2);  // short: no acting HPLMN, the IMSI's home again
  EXPECT_EQ(Plmn(s_mma_HomePlmn), Plmn(mm_rig::kHome));
}

// ---- Forbidden PLMNs --------------------------------------------------------------------

T_plmn_selected Nth(u8 n) { return T_plmn_selected{{0x02, static_cast<u8>(0xF0 | 0x2)}, static_cast<u8>(n << 4 | 1)}; }

// Nth(n) builds 02 F2 n1, so the PLMNs differ in one nibble and n must stay within a nibble.
// mma0_24UpdateForbPlmn works on s_mma_Plmn, which therefore has to be set before each call;
// argument 0 adds it and 1 removes it.
TEST_F(MmData, NinthForbiddenPlmnEvictsTheFirstAndTheSimGetsTheLastFour) {
  for (u8 i = 1; i <= 9; ++i) {
    s_mma_Plmn = Nth(i);
    mma0_24UpdateForbPlmn(0);
  }
  // Number 5 sits in the middle of the list at this point. Had it been appended again or moved to
  // the end, the order check below would fail.
  s_mma_Plmn = Nth(5);
  mma0_24UpdateForbPlmn(0);  // already listed: nothing changes
  ASSERT_EQ(v_mma_ForbPlmnNb, 8);
  // The ninth entry pushed out number 1, leaving 2 to 9 with the oldest first, so index 0 holds
  // Nth(2) and index 7 holds Nth(9).
  for (u8 i = 0; i < 8; ++i) EXPECT_EQ(Plmn(a_mma_ForbPlmn[i]), Plmn(Nth(i + 2))) << int(i);
  // Room for four PLMNs of three octets. The function gets no length, so the caller must supply
  // all twelve.
  u8 sim[12];
  mma3_52ForbPlmnForSim(sim);
  V want;
  // The SIM gets the newest four of the eight, still oldest first: 6, 7, 8, 9.
  for (u8 n = 6; n <= 9; ++n) {
    const V p = Plmn(Nth(n));
    want.insert(want.end(), p.begin(), p.end());
  }
  EXPECT_EQ(Bytes(sim, 12), want);

  // Removing closes the gap and frees the last entry.
  s_mma_Plmn = Nth(4);
  mma0_24UpdateForbPlmn(1);
  ASSERT_EQ(v_mma_ForbPlmnNb, 7);
  // Before the removal index 2 held number 4. Number 5 moves down into its place, and the freed
  // slot 7 must read FF FF FF so that no stale copy of number 9 stays behind.
  EXPECT_EQ(Plmn(a_mma_ForbPlmn[2]), Plmn(Nth(5)));
  EXPECT_EQ(Plmn(a_mma_ForbPlmn[7]), V(3, 0xFF));

  // Fewer than four: padded with 0xFF.
  mma3_04InternalInit();
  // After the reset the list holds a single PLMN, so the SIM field is 02 F2 11 followed by nine
  // 0xFF octets.
  s_mma_Plmn = Nth(1);
  mma0_24UpdateForbPlmn(0);
  mma3_52ForbPlmnForSim(sim);
  V one = Plmn(Nth(1));
  one.resize(12, 0xFF);
  EXPECT_EQ(Bytes(sim, 12), one);
}

TEST_F(MmData, ForbiddenPlmnFileAppendsItsNonEmptyEntriesWithinTwelveOctets) {
  // Five triplets in 15 octets. The second is the empty FF FF FF, and the fifth starts at octet
  // 12, beyond the part that is read.
  const V file = {0x02, 0xF8, 0x01, 0xFF, 0xFF, 0xFF, 0x32, 0xF4, 0x51, 0x02, 0xF8, 0x02, 0x44, 0xF4, 0x07};
  mma3_13StForbPlmn(file.data(), static_cast<u16>(file.size()));
  // Four triplets are read and one is empty, which leaves three. They are stored without a gap, so
  // the file's third triplet lands at index 1.
  ASSERT_EQ(v_mma_ForbPlmnNb, 3);
  EXPECT_EQ(Plmn(a_mma_ForbPlmn[0]), (V{0x02, 0xF8, 0x01}));
  EXPECT_EQ(Plmn(a_mma_ForbPlmn[1]), (V{0x32, 0xF4, 0x51}));
  EXPECT_EQ(Plmn(a_mma_ForbPlmn[2]), (V{0x02, 0xF8, 0x02}));
  // Eleven octets are refused as a whole, but the entries already listed stay. This parser adds to
  // its list, unlike the ones above that reset their field on a short file.
  mma3_13StForbPlmn(file.data(), 11);  // short: none taken
  EXPECT_EQ(v_mma_ForbPlmnNb, 3);
}

// ---- Preferred list ------------------------------------------------------------------------

TEST_F(MmData, PreferredListStartsWithHomeDropsUnusedAndMergesPossibleEntries) {
  const T_plmn_selected vodafone = {{0x62, 0xF2}, 0x20}, o2 = {{0x62, 0xF2}, 0x70}, orange = {{0x02, 0xF8}, 0x01};
  // A search found o2 (suitable) and orange (suitable, not preferred).
  const V previous_search = {0x62, 0xF2, 0x70, 1, 0x02, 0xF8, 0x01, 1, 0x62, 0xF2, 0x20, 0};
  // A null selector with length 0 still gives a list, holding the home PLMN alone. The search
  // result then adds its three PLMNs, hence four elements.
  mma3_36MakePlmnListByPrefered(nullptr, 0);
  // Each search record has four octets: the PLMN and a flag that is 1 if it was suitable. 262-02
  // comes with 0, so it is listed without the possible mark.
  mma3_35UpdatePlmnListByPossible(previous_search.data(), static_cast<u16>(previous_search.size()), false);
  ASSERT_EQ(v_mma_NbOfElementsInPlmnList, 4);
  EXPECT_EQ(v_mma_ChkEcCellPresent, 1);

  // Forbidden before the list is rebuilt, so that the new list has to show the mark on a PLMN
  // which the selector does not contain.
  s_mma_Plmn = orange;
  mma0_24UpdateForbPlmn(0);  // orange forbidden
  // PLMN selector: vodafone, unused 000, the home PLMN again, FFFFFF, 00 FF 00, o2.
  const V sel = {0x62, 0xF2, 0x20, 0x00, 0x00, 0x00, 0x62, 0x12, 0x10,
                 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x62, 0xF2, 0x70};
  // Of the six triplets, three are unused patterns and one repeats the home PLMN. 262-02 and
  // 262-07 remain, which with the home PLMN makes three preferred entries. 208-10 is kept from the
  // old list as a possible one and goes behind them.
  mma3_36MakePlmnListByPrefered(sel.data(), static_cast<u16>(sel.size()));
  struct Entry {
    T_plmn_selected plmn;
    u8 flags;
  } want[] = {
      {mm_rig::kHome, MMA_PLMN_PREF},
      {vodafone, MMA_PLMN_PREF},
      {o2, MMA_PLMN_PREF | MMA_PLMN_POSS},
      {orange, MMA_PLMN_POSS | (1 << MMA_PLMN_FORB_SHIFT)},
  };
  ASSERT_EQ(v_mma_NbOfPreferedPlmn, 3);
  ASSERT_EQ(v_mma_NbOfElementsInPlmnList, 4);
  for (u8 i = 0; i < 4; ++i) {
    SCOPED_TRACE(int(i));
    EXPECT_EQ(Bytes(a_mma_PlmnList[i].mcc, 3), Plmn(want[i].plmn));
    // The whole flag octet is compared, so a stray mark fails as well: the home PLMN and 262-02
    // must not be shown as possible, since the search did not find them suitable.
    EXPECT_EQ(a_mma_PlmnList[i].flags, want[i].flags);
  }
  EXPECT_FALSE(mma0_23Eol());  // o2 is suitable and allowed
}

TEST_F(MmData, PreferredListTakesAtMost85Triplets) {
  V sel;
  // 90 triplets are 270 octets, more than the list accepts. i / 100 is 0 throughout, so the second
  // octet stays 0xF0, and the third holds i as two decimal digits: 0x00 for 0, 0x89 for 89.
  for (u16 i = 0; i < 90; ++i) {
    sel.push_back(0x02);
    sel.push_back(static_cast<u8>(0xF0 | (i / 100)));
    sel.push_back(static_cast<u8>(((i / 10) % 10) << 4 | (i % 10)));
  }
  mma3_36MakePlmnListByPrefered(sel.data(), static_cast<u16>(sel.size()));
  EXPECT_EQ(v_mma_NbOfPreferedPlmn, 86);  // the home PLMN and 85 triplets
  // Index 0 is the home PLMN, so index 85 is the 85th triplet, i = 84, coded 0x84. Triplets 85 to
  // 89 are dropped.
  EXPECT_EQ(Bytes(a_mma_PlmnList[85].mcc, 3), (V{0x02, 0xF0, 0x84}));
}

// ---- Higher-priority PLMN, home country, temporary forbidden -------------------------------

// Builds MM's list: the home PLMN, then these preferred PLMNs, each found
// suitable or not in a search.
void PreferredList(const std::vector<std::pair<T_plmn_selected, bool>>& entries) {
  // Two encodings of the same entries: three octets each for the selector and four for the search
  // result, whose last octet is the suitability.
  V sel, search;
  for (const auto& [p, suitable] : entries) {
    sel.insert(sel.end(), {p.mcc[0], p.mcc[1], p.mnc});
    search.insert(search.end(), {p.mcc[0], p.mcc[1], p.mnc, static_cast<u8>(suitable ? 1 : 0)});
  }
  // The selector fixes the order, and with it the priority. The search then marks entries already
  // in the list. The home PLMN is not in the search data unless an entry names it, so it starts
  // out not suitable.
  mma3_36MakePlmnListByPrefered(sel.data(), static_cast<u16>(sel.size()));
  mma3_35UpdatePlmnListByPossible(search.data(), static_cast<u16>(search.size()), false);
}

TEST_F(MmData, HigherPriorityPlmnIsAnEarlierSuitableOneOfTheVisitedCountryOrHome) {
  const T_plmn_selected fr1 = {{0x02, 0xF8}, 0x01}, fr2 = {{0x02, 0xF8}, 0x02}, fr3 = {{0x02, 0xF8}, 0x03},
                        us1 = {{0x13, 0x00}, 0x62}, us2 = {{0x13, 0x01}, 0x41}, be = {{0x06, 0xF2}, 0x01};
  // A PLMN counts as higher if it stands before the selected one, was found suitable and shares
  // the visited PLMN's country. A selected PLMN that is not listed ends nothing, so a suitable one
  // anywhere in the list qualifies. 310-260 and 311-140 have different country codes but are taken
  // as one country.
  struct {
    const char* name;
    std::vector<std::pair<T_plmn_selected, bool>> list;
    T_plmn_selected selected, visited;
    u8 found;
    T_plmn_selected want;
  } cases[] = {
      {"earlier_same_country", {{fr2, true}, {fr1, true}}, fr1, fr1, 1, fr2},
      {"selected_first", {{fr1, true}, {fr2, true}}, fr1, fr1, 0, {}},
      {"earlier_not_suitable", {{fr2, false}, {fr1, true}}, fr1, fr1, 0, {}},
      {"earlier_other_country", {{be, true}, {fr1, true}}, fr1, fr1, 0, {}},
      {"selected_not_listed", {{fr3, true}}, fr1, fr1, 1, fr3},
      {"north_america_is_one_country", {{us2, true}, {us1, true}}, us1, us1, 1, us2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset the PLMNs of the previous row would still be in the list and could be
    // returned as the higher one.
    mma3_04InternalInit();
    mm_rig::SetImsi();
    PreferredList(c.list);
    s_mma_Plmn = c.selected;
    T_plmn_selected out{};
    EXPECT_EQ(mma0_38FindHigherPriorityPlmn(&c.visited, &out), c.found);
    // When nothing is found the wanted PLMN is just an empty placeholder, so the output is
    // compared only after a hit.
    if (c.found) {
      EXPECT_EQ(Plmn(out), Plmn(c.want));
    }
  }
  // The home PLMN (first entry) found suitable is higher than any visited one.
  mma3_04InternalInit();
  mm_rig::SetImsi();
  PreferredList({{fr1, true}});
  // A second search result naming the home PLMN alone gives the first entry its suitable mark. It
  // is in country 262 while the visited network is in 208, so the hit below shows that the country
  // rule does not apply to the home PLMN.
  const V home_found = {mm_rig::kHome.mcc[0], mm_rig::kHome.mcc[1], mm_rig::kHome.mnc, 1};
  mma3_35UpdatePlmnListByPossible(home_found.data(), 4, false);
  s_mma_Plmn = fr1;
  T_plmn_selected out{};
  EXPECT_EQ(mma0_38FindHigherPriorityPlmn(&fr1, &out), 1);
  EXPECT_EQ(Plmn(out), Plmn(mm_rig::kHome));
}

TEST_F(MmData, VisitorInTheHomeCountry) {
  // A visitor is on another PLMN of the home country. For North America the match covers a range
  // of country codes: 316 goes with home 310, while 322 does not.
  struct {
    T_plmn_selected home, selected;
    bool want;
  } cases[] = {
      {mm_rig::kHome, mm_rig::kHome, false},                // on the home PLMN
      {mm_rig::kHome, {{0x62, 0xF2}, 0x20}, true},          // 262-02 with home 262
      {mm_rig::kHome, {{0x02, 0xF8}, 0x01}, false},         // 208-10
      {{{0x13, 0x00}, 0x62}, {{0x13, 0x06}, 0x41}, true},   // home 310-260, 316-14
      {{{0x13, 0x00}, 0x62}, {{0x23, 0xF2}, 0x01}, false},  // home 310-260, 322-10
  };
  for (const auto& c : cases) {
    // Written straight into the global, past the IMSI, so that a home network abroad can be tried.
    s_mma_HomePlmn = c.home;
    s_mma_Plmn = c.selected;
    EXPECT_EQ(mma0_34PmnVisitorOfTheHomeCoutry(), c.want) << int(c.selected.mcc[0]) << " " << int(c.selected.mnc);
  }
}

TEST_F(MmData, TemporarilyForbiddenPlmnsHoldFiveAndClearTheirMarks) {
  const T_plmn_selected a = {{0x02, 0xF8}, 0x01};
  PreferredList({{a, true}});
  // Six different PLMNs: the listed one first, then Nth(1) to Nth(5). When the five places are
  // taken the newcomer is lost, whereas the permanent list drops its oldest entry.
  for (u8 i = 0; i < 6; ++i) {
    s_mma_Plmn = i == 0 ? a : Nth(i);
    mma0_36SetCurrentPLMNasTemporaryForbidden();
  }
  EXPECT_EQ(v_mma_TmpForbPlmnNb, 5);  // a sixth is not stored
  // Index 0 is the home PLMN and index 1 the listed one. The forbidden field holds 2 for a
  // temporary ban, against 1 for a permanent one, so the two can be told apart when the marks are
  // cleared.
  EXPECT_EQ(a_mma_PlmnList[1].flags & MMA_PLMN_FORB_MASK, 2 << MMA_PLMN_FORB_SHIFT);
  EXPECT_TRUE(mma0_23Eol());  // the only suitable PLMN is forbidden for now
  // Set by hand so that the clearing below has something to undo; it must reset this flag and the
  // stored first LAI as well as the list.
  v_mma_PlmnSelection_CauseTmpForbidden_OnGoing = 1;
  a_mma_FirstLai_4LAURej[0] = 0x02;
  mma0_37SClearTemporaryForbiddenPLMN();
  EXPECT_EQ(v_mma_TmpForbPlmnNb, 0);
  EXPECT_EQ(a_mma_PlmnList[1].flags & MMA_PLMN_FORB_MASK, 0);
  EXPECT_EQ(v_mma_PlmnSelection_CauseTmpForbidden_OnGoing, 0);
  EXPECT_EQ(a_mma_FirstLai_4LAURej[0], 0);
  // With the mark gone, the suitable PLMN can be chosen again and the list is no longer exhausted.
  EXPECT_FALSE(mma0_23Eol());
}

TEST_F(MmData, ForbiddenPlmnOfTheCurrentLaiBecomesTheLastNotAllowed) {
  const T_plmn_selected a = {{0x02, 0xF8}, 0x01};
  const u8 lai[5] = {0x02, 0xF8, 0x01, 0x00, 0x10};
  // The checks take the PLMN from the first three octets of the current LAI, not from s_mma_Plmn.
  std::memcpy(a_mma_Lai, lai, 5);
  EXPECT_TRUE(mma0_32NewPlmnAllowed());
  EXPECT_FALSE(mma3_44CheckForbPlmnList());
  s_mma_Plmn = a;
  mma0_24UpdateForbPlmn(0);
  // This check also has an effect: on a hit it stores the PLMN as the last one not allowed. The
  // last expectation depends on that, so the two calls cannot be swapped.
  EXPECT_TRUE(mma3_44CheckForbPlmnList());
  EXPECT_EQ(Plmn(s_mma_LastPlmnNotAll), Plmn(a));
  EXPECT_FALSE(mma0_32NewPlmnAllowed());
}

TEST_F(MmData, InitialisationResetsAndDeletions) {
  // Initial values.
  EXPECT_EQ(v_mma_UpdateStatus, MMA_NOT_REGISTERED);
  EXPECT_EQ(v_mma_LocUpdType, 255);
  EXPECT_EQ(v_mma_CiphKeySeq, 7);
  EXPECT_EQ(v_mma_CurrentService, 6);
  EXPECT_EQ(v_mma_Nmo, 254);
  // The LAI after initialisation has LAC 0x00FE, not the 0xFFFE that a short LOCI file leaves.
  EXPECT_EQ(Bytes(a_mma_Lai, 5), (V{0, 0, 0, 0, 0xFE}));
  EXPECT_EQ(Bytes(a_mma_LaiLastLuAccepted, 5), (V{0, 0, 0, 0, 0xFE}));
  EXPECT_EQ(Bytes(a_mma_Tmsi, 4), V(4, 0xFF));
  EXPECT_EQ(a_mma_Ctable[3][0], MMA_CT_FREE);
  EXPECT_EQ(v_mma_SwitchOn, 1);
  // Deletions.
  const u8 accepted[5] = {0x62, 0xF2, 0x10, 0x12, 0x34};
  // Deletion 2 builds its result from the last accepted LAI, keeping the PLMN 62 F2 10 and
  // replacing the LAC by FF FE, so this must be filled in first.
  std::memcpy(a_mma_LaiLastLuAccepted, accepted, 5);
  std::memset(a_mma_Tmsi, 0x11, 4);
  // The argument selects what is deleted: 1 the TMSI, 2 the LAI copies, 3 the ciphering key, 4 the
  // key sequence number. Deleting the key and its number takes two calls.
  mma2_04DelInformation(1);
  EXPECT_EQ(Bytes(a_mma_Tmsi, 4), V(4, 0xFF));
  mma2_04DelInformation(2);
  EXPECT_EQ(Bytes(a_mma_LaiForSim, 5), (V{0x62, 0xF2, 0x10, 0xFF, 0xFE}));
  EXPECT_EQ(Bytes(a_mma_LaiForLu, 5), (V{0x62, 0xF2, 0x10, 0xFF, 0xFE}));
  mma2_04DelInformation(3);
  EXPECT_EQ(Bytes(a_mma_CiphKey, 8), V(8, 0xFF));
  v_mma_CiphKeySeq = 2;
  mma2_04DelInformation(4);
  EXPECT_EQ(v_mma_CiphKeySeq, 7);
  // Reset of the conditions: no TMSI, no IMSI, no acting HPLMN.
  const T_plmn_selected acting = {{0x02, 0xF8}, 0x01};
  guf5_19SetActingHplmn(&acting);
  // Raised so that the reset has to lower them; the IMSI length is already non-zero from the
  // set-up.
  v_mma_ChkAtt = 1, v_mma_GmmActivated = 1, v_mma_ChkRefreshPending = 1;
  mma2_03ResetAllCond();
  EXPECT_EQ(v_mma_ImsiLen, 0);
  EXPECT_EQ(v_mma_ChkAtt, 0);
  EXPECT_EQ(v_mma_GmmActivated, 0);
  EXPECT_EQ(v_mma_ChkRefreshPending, 0);
  EXPECT_EQ(Plmn(s_guf_ActingHplmn), V(3, 0xFF));
}

// ---- Forbidden location areas -------------------------------------------------------------

TEST_F(MmData, ForbiddenLaiListKeepsFifteenNewestFirst) {
  // Sixteen areas for fifteen places, each offered twice. If the repeat were stored too, index 14
  // would hold 9 and not 2.
  for (u8 i = 1; i <= 16; ++i) {
    const u8 lai[5] = {0x62, 0xF2, 0x10, 0x00, i};
    std::memcpy(a_mma_Lai, lai, 5);
    mma3_23AddForbLaiList();
    mma3_23AddForbLaiList();  // listed already: not added twice
  }
  EXPECT_EQ(a_mma_LaiNotAllowed[0][4], 16);
  EXPECT_EQ(a_mma_LaiNotAllowed[14][4], 2);  // the first dropped
  // The current LAI is still the last one added, so it is found in the list.
  EXPECT_TRUE(mma3_29ForbLaiList());
  const u8 gone[5] = {0x62, 0xF2, 0x10, 0x00, 9};
  mma3_45RemoveLaiFromForbLaiList(gone);
  // Newest first, index k holds 16 - k, so area 9 was at index 7. Area 8 moves up into it and the
  // last slot is zeroed.
  EXPECT_EQ(a_mma_LaiNotAllowed[7][4], 8);
  EXPECT_EQ(Bytes(a_mma_LaiNotAllowed[14], 5), V(5, 0));
  v_mma_PlmnModeReqPending = 1;
  v_mma_RegistrationType = 1;
  // Area 16 is still listed, yet the check says no while these two variables are set: they suspend
  // the list.
  EXPECT_FALSE(mma3_29ForbLaiList());
}

// ---- Identity in requests -----------------------------------------------------------------

struct IdentityCase {
  const char* name;
  u8 update_status;
  bool same_plmn;  // current LAI in the last accepted LAI's PLMN
  bool tmsi;
  bool imsi;
  // Matters when neither TMSI nor IMSI is there: 0, the emergency service, sends the IMEI, and 1
  // sends an empty identity.
  u8 serv_type;
  // Length octet first, then the identity, so an empty identity is the single octet 00.
  V want;
};

// The rows follow the order of choice. An invalid IMSI leads to the IMEI even with a TMSI stored.
// Otherwise the TMSI is used if the current PLMN is the one of the last accepted update, then the
// IMSI, and last the IMEI or nothing.
TEST_F(MmData, WriteIdentityChoosesImeiTmsiImsiOrNone) {
  mm_rig::SetImei();
  // Length 5, the type octet F4, then the four TMSI octets.
  const V tmsi = {0x05, 0xF4, 0xDE, 0xAD, 0xBE, 0xEF};
  V imsi = {0x08};
  imsi.insert(imsi.end(), mm_rig::kImsi.begin(), mm_rig::kImsi.end());
  const std::vector<IdentityCase> cases = {
      {"imsi_invalid", MMA_IMSI_INVALID, true, true, true, 0, mm_rig::kImeiLv},
      {"tmsi_same_plmn", MMA_UPDATED, true, true, true, 0, tmsi},
      {"other_plmn_imsi", MMA_UPDATED, false, true, true, 0, imsi},
      {"no_tmsi_imsi", MMA_NOT_UPDATED, true, false, true, 0, imsi},
      {"nothing_emergency_imei", MMA_NOT_UPDATED, true, false, false, 0, mm_rig::kImeiLv},
      {"nothing_other_service_empty", MMA_NOT_UPDATED, true, false, false, 1, {0x00}},
  };
  for (const IdentityCase& c : cases) {
    SCOPED_TRACE(c.name);
    v_mma_UpdateStatus = c.update_status;
    const u8 accepted[5] = {0x62, 0xF2, 0x10, 0x12, 0x34};
    std::memcpy(a_mma_LaiLastLuAccepted, accepted, 5);
    const u8 other[5] = {0x02, 0xF8, 0x01, 0x12, 0x34};
    std::memcpy(a_mma_Lai, c.same_plmn ? accepted : other, 5);
    // A TMSI is usable throughout the PLMN, so a different area code alone must not change the
    // choice to the IMSI.
    if (c.same_plmn) a_mma_Lai[4] = 0x99;  // another LA of the same PLMN
    const u8 t[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    if (c.tmsi)
      std::memcpy(a_mma_Tmsi, t, 4);
    else
      std::memset(a_mma_Tmsi, 0xFF, 4);
    // A length of 0 is how MM knows that there is no IMSI; the digits themselves stay in place.
    v_mma_ImsiLen = c.imsi ? 8 : 0;
    v_mma_ServType = c.serv_type;
    T_mob_ident id;
    mma4_04WriteIdentity(&id);
    // Reads the length octet and as many octets after it as it announces, so a wrong length fails
    // like a wrong identity.
    EXPECT_EQ(Bytes(&id.len, 1 + id.len), c.want);
  }
}

// ---- Location data from the network ---------------------------------------------------------

TEST_F(MmData, TmsiFromLocationUpdatingAcceptAndReallocationIsRightAligned) {
  struct {
    const char* name;
    // The LAI fills octets 2 to 6 in both messages. The accept then has the tag 17 before the
    // identity's length, while the reallocation has the length directly. In the short case length
    // 3 covers F4 AA BB, and the two TMSI octets move to the right behind 00 00.
    V msg;
    V tmsi;
  } cases[] = {
      {"accept_tmsi",
       {0x05, 0x02, 0x62, 0xF2, 0x10, 0x12, 0x34, 0x17, 0x05, 0xF4, 0x01, 0x02, 0x03, 0x04},
       {0x01, 0x02, 0x03, 0x04}},
      {"realloc_short_tmsi",
       {0x05, 0x1A, 0x62, 0xF2, 0x10, 0x12, 0x34, 0x03, 0xF4, 0xAA, 0xBB},
       {0x00, 0x00, 0xAA, 0xBB}},
      // The identity passes the message end: nothing is taken.
      {"realloc_truncated", {0x05, 0x1A, 0x62, 0xF2, 0x10, 0x12, 0x34, 0x05, 0xF4, 0xAA}, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Refilled for each row, so that the leading zeros of a short TMSI are seen to be written and
    // a refused identity leaves four 0xFF octets.
    std::memset(a_mma_Tmsi, 0xFF, 4);
    T_l3_message m{};
    m.length = static_cast<u8>(c.msg.size());
    std::memcpy(m.msg, c.msg.data(), c.msg.size());
    mma3_19StTmsi(&m);
    EXPECT_EQ(Bytes(a_mma_Tmsi, 4), c.tmsi);
  }
}

TEST_F(MmData, LaiFromAcceptAndReallocationAndTheAlgorithmAnswer) {
  // A recognisable pattern, because storing an LAI also copies the neighbour cell list into the
  // list meant for the SIM.
  std::memset(a_mma_NeighbourCell, 0x5A, 16);
  s_mma_Plmn = {{0x02, 0xF8}, 0x01};
  // The rows build on each other. The reallocation must leave the selected PLMN at 62 F2 70, the
  // value set by the accept before it, although its own LAI names another PLMN.
  struct {
    const char* name;
    V msg;
    V plmn;    // selected PLMN afterwards
    // The low three bits of the identity's type octet: F4 gives 4, a TMSI, and 29 gives 1, an
    // IMSI. 8 lies outside those bits and stands for no identity.
    u8 ident;  // mma0_07MobileIdent
  } cases[] = {
      {"accept_sets_the_selected_plmn",
       {0x05, 0x02, 0x62, 0xF2, 0x10, 0x12, 0x34, 0x17, 0x05, 0xF4, 1, 2, 3, 4},
       {0x62, 0xF2, 0x10},
       4},
      {"accept_without_identity", {0x05, 0x02, 0x62, 0xF2, 0x70, 0x00, 0x01}, {0x62, 0xF2, 0x70}, 8},
      {"reallocation_keeps_it",
       {0x05, 0x1A, 0x06, 0xF2, 0x01, 0x00, 0x02, 0x08, 0x29, 0x26, 0x10, 0x21, 0x43, 0x65, 0x87, 0x09},
       {0x62, 0xF2, 0x70},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    T_l3_message m{};
    m.length = static_cast<u8>(c.msg.size());
    std::memcpy(m.msg, c.msg.data(), c.msg.size());
    mma3_15StLai(&m);
    const V lai(c.msg.begin() + 2, c.msg.begin() + 7);
    EXPECT_EQ(Bytes(a_mma_Lai, 5), lai);
    EXPECT_EQ(Bytes(a_mma_LaiForLu, 5), lai);
    EXPECT_EQ(Bytes(a_mma_LaiForSim, 5), lai);
    EXPECT_EQ(Bytes(a_mma_BaListForSim, 16), V(16, 0x5A));
    EXPECT_EQ(Plmn(s_mma_Plmn), c.plmn);
    EXPECT_EQ(mma0_07MobileIdent(&m), c.ident);
  }
  // The accepted LAI is recorded by this separate call, after the message's LAI has become the
  // current one.
  mma3_16StLocupdLai();
  EXPECT_EQ(Bytes(a_mma_LaiLastLuAccepted, 5), Bytes(a_mma_Lai, 5));
  // RUN GSM ALGORITHM answer: index, SRES, Kc; a short one gives nothing.
  const V cnf = {3, 0xA1, 0xA2, 0xA3, 0xA4, 1, 2, 3, 4, 5, 6, 7, 8, 0, 2};
  mma3_11StRunGsmAlgCnf(cnf.data(), static_cast<u16>(cnf.size()));
  EXPECT_EQ(Bytes(a_mma_Sres, 4), (V{0xA1, 0xA2, 0xA3, 0xA4}));
  EXPECT_EQ(Bytes(a_mma_CiphKey, 8), (V{1, 2, 3, 4, 5, 6, 7, 8}));
  // The four SRES octets are complete here and just the key is cut off. Neither part may be taken,
  // or SRES and key would come from different answers.
  const V short_cnf = {3, 0xB1, 0xB2, 0xB3, 0xB4, 9, 9};
  mma3_11StRunGsmAlgCnf(short_cnf.data(), static_cast<u16>(short_cnf.size()));
  EXPECT_EQ(Bytes(a_mma_Sres, 4), (V{0xA1, 0xA2, 0xA3, 0xA4}));
  // Release reasons: only a change of cell (2) keeps a re-establishment in work.
  v_mma_ReestInWork = 1;
  mma3_24CheckRrRelInd(2);
  EXPECT_EQ(v_mma_ReestInWork, 1);
  mma3_24CheckRrRelInd(4);
  EXPECT_EQ(v_mma_ReestInWork, 0);
  EXPECT_EQ(v_mma_RelReason, 4);
}

TEST_F(MmData, LocationUpdatePreparationTurnsAttachIntoNormalUpdate) {
  // Argument 0 stays 0 while the last accepted LAI equals the current one and becomes 1 if it
  // differs. Argument 3 stays 3 at the first attempt even in another LAI, but becomes 1 after four
  // attempts. Argument 2 becomes 1.
  struct {
    u8 type;
    bool lai_differs;
    u8 attempts;
    u8 want;
  } cases[] = {{0, false, 0, 0}, {0, true, 0, 1}, {3, true, 0, 3}, {3, false, 4, 1}, {2, false, 0, 1}};
  v_mma_LocUpdType = MMA_LU_PERIODIC;
  for (const auto& c : cases) {
    std::memcpy(a_mma_LaiLastLuAccepted, a_mma_Lai, 5);
    // Flipping the lowest bit of the area code is the smallest difference that must count as
    // another LAI.
    if (c.lai_differs) a_mma_LaiLastLuAccepted[4] ^= 1;
    v_mma_AttemptCounter = c.attempts;
    v_mma_ChkSpecProc = 0;
    mma0_19PrepareLocUpd(c.type);
    EXPECT_EQ(v_mma_LocUpdType, c.want) << int(c.type) << c.lai_differs << int(c.attempts);
    EXPECT_EQ(v_mma_ChkSpecProc, 1);
  }
}

// ---- History and data snapshot --------------------------------------------------------------

TEST_F(MmData, HistorySharesOneSequenceWrappingAfter255AndKeeps99Octets) {
  // One step before the wrap of the number, with the slot index on its last value, so that the
  // sequence and the ring of 20 slots both wrap within a few calls.
  v_cmm_gmm_msg_history_index = 254;
  v_mma_cmm_msg_index = 19;
  V big(150);
  // Values 1 to 150, without a 0, so the cut after 99 octets can be told from padding.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<u8>(i + 1);
  mma3_48MmMessageDump(big.data(), static_cast<u16>(big.size()));
  const V small = {0x05, 0x1B};
  mma3_48MmMessageDump(small.data(), 2);
  // Takes number 0 without using a slot, which is why the next message gets number 1 but the
  // directly following slot.
  EXPECT_EQ(mma3_53NextHistorySequence(), 0);  // a GMM entry takes the next number
  mma3_48MmMessageDump(small.data(), 2);
  EXPECT_EQ(a_mma_cmm_msg_octet[19][0], 254);
  EXPECT_EQ(Bytes(a_mma_cmm_msg_octet[19] + 1, 99), V(big.begin(), big.begin() + 99));
  EXPECT_EQ(a_mma_cmm_msg_octet[0][0], 255);
  // The octet after a two-octet message must be 0, so that nothing else seems to belong to the
  // message.
  EXPECT_EQ(Bytes(a_mma_cmm_msg_octet[0] + 1, 3), (V{0x05, 0x1B, 0x00}));
  EXPECT_EQ(a_mma_cmm_msg_octet[1][0], 1);
  EXPECT_EQ(v_mma_cmm_msg_index, 2);
}

TEST_F(MmData, SnapshotRecordCarriesNoCipheringKey) {
  const V kc = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x02};
  mma3_10StKc(kc.data(), 9);
  t_tra_cmm_appli r;
  // Filled with a non-zero pattern, so the zeros expected in the key field must have been written
  // by the snapshot function.
  std::memset(&r, 0xA5, sizeof r);
  mma3_49Get_CMM_APPLI_DATA(&r);
  EXPECT_EQ(Bytes(r.a_CiphKey, 8), V(8, 0));
  EXPECT_EQ(r.v_CiphKeySeq, 2);
  EXPECT_EQ(Plmn(r.s_HomePlmn), Plmn(mm_rig::kHome));
  // The key's octets appear nowhere in the record.
  const V needle(kc.begin(), kc.begin() + 8);
  const u8* raw = reinterpret_cast<const u8*>(&r);
  // The whole record is searched, padding included, so a key copied into some other field would be
  // found too. std::search returns the end pointer if there is no match.
  EXPECT_EQ(std::search(raw, raw + sizeof r, needle.begin(), needle.end()), raw + sizeof r);
}

}  // namespace
