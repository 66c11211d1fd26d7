// GSM 04.08 frequency lists: every format (bit map 0, range 1024/512/256/128, variable bit map)
// decoded by RR and by libosmogsm's gsm48_decode_freq_list on the same octets, over lists built
// by libosmogsm's Annex J range encoder and over random octets; the edges of the standard (F0,
// W(1) = 0, ORIG-ARFCN, wrap-around, order, duplicates, capacity, PCS 1900 marking, bands).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "din3def.h"
#include "error_probe.h"
#include "rrm57sys.h"

extern "C" {
#include <osmocom/gsm/gsm48_arfcn_range_encode.h>
#include <osmocom/gsm/gsm48_ie.h>
}

namespace {

constexpr u8 kAllBands = 0x3B;  // several bands: E-GSM, DCS 1800, PCS 1900, GSM 850

class FreqList : public ::testing::Test {
 protected:
  void SetUp() override {
    InitKernelPoolsForTest();
    v_rrm_ConfigFreqBand = kAllBands;
    v_rrm_BandIndicator = 0;
    v_rrm_FreqBandInUse = 0;
    din3ErrorCode = 0;
  }
};

// RR's decoding, capacity as given, no PCS marking (band 0).
std::vector<u16> Rr(const std::vector<u8>& ie, u8 capacity = 200, u8 ncd2 = 0, u8 band = 0, u8 bi = 0) {
  std::vector<u16> out(capacity + 4, 0xBEEF);
  out[0] = RRM_NO_ARFCN;
  std::vector<u8> copy = ie;  // exactly the IE: an overrun is seen by the sanitizer
  rrm57_22DecodeFreqList(copy.data(), static_cast<u8>(copy.size()), out.data(), capacity, ncd2, band, bi);
  for (std::size_t i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], 0xBEEF) << "written past the capacity";
  std::vector<u16> r;
  for (u8 i = 0; i < capacity && out[i] != RRM_NO_ARFCN; ++i) r.push_back(out[i]);
  return r;
}

// libosmogsm's decoding as a set of ARFCNs.
std::set<u16> Osmo(const std::vector<u8>& ie, u8 mask = 0xCE) {
  std::vector<gsm_sysinfo_freq> f(1024);
  std::vector<u8> copy = ie;
  copy.resize(std::max<std::size_t>(copy.size(), 32), 0);  // it may look at a fixed-size view
  gsm48_decode_freq_list(f.data(), copy.data(), static_cast<u8>(ie.size()), mask, 1);
  std::set<u16> s;
  for (u16 a = 0; a < 1024; ++a) {
    if (f[a].mask) s.insert(a);
  }
  return s;
}

std::set<u16> AsSet(const std::vector<u16>& v) { return {v.begin(), v.end()}; }

// Increasing order with ARFCN 0 last (the top of E-GSM), each value once.
void ExpectSortedOnce(const std::vector<u16>& v) {
  for (std::size_t i = 1; i < v.size(); ++i) {
    const int a = v[i - 1] == 0 ? 1024 : v[i - 1], b = v[i] == 0 ? 1024 : v[i];
    EXPECT_LT(a, b) << "at " << i;
  }
}

// A 16-octet IE encoding a set with libosmogsm's Annex J range encoder; empty when it refuses.
std::vector<u8> OsmoEncode(std::vector<int> arfcns, int* range_out) {
  int f0 = 0;
  const int range = osmo_gsm48_range_enc_determine_range(arfcns.data(), static_cast<int>(arfcns.size()), &f0);
  *range_out = range;
  if (range == OSMO_GSM48_ARFCN_RANGE_INVALID) return {};
  int f0_included = 0;
  const int n = osmo_gsm48_range_enc_filter_arfcns(arfcns.data(), static_cast<int>(arfcns.size()), f0, &f0_included);
  std::vector<int> w(OSMO_GSM48_RANGE_ENC_MAX_ARFCNS + 4, 0);
  osmo_gsm48_range_enc_arfcns(static_cast<osmo_gsm48_range>(range), arfcns.data(), n, w.data(), 0);
  std::vector<u8> ie(16, 0);
  int rc = -1;
  switch (range) {
    case OSMO_GSM48_ARFCN_RANGE_128:
      rc = osmo_gsm48_range_enc_128(ie.data(), f0, w.data());
      break;
    case OSMO_GSM48_ARFCN_RANGE_256:
      rc = osmo_gsm48_range_enc_256(ie.data(), f0, w.data());
      break;
    case OSMO_GSM48_ARFCN_RANGE_512:
      rc = osmo_gsm48_range_enc_512(ie.data(), f0, w.data());
      break;
    default:
      rc = osmo_gsm48_range_enc_1024(ie.data(), f0, f0_included, w.data());
      break;
  }
  if (rc != 0) return {};
  return ie;
}

TEST_F(FreqList, RangeListsOfRandomSetsAgreeWithTheEncodedSet) {
  struct Case {
    int span;  // channels drawn from [base, base + span)
    int max_count;
    int range;
  };
  // Spans that make the encoder choose each range; counts up to what 16 octets hold.
  const Case cases[] = {{128, 28, OSMO_GSM48_ARFCN_RANGE_128},
                        {256, 21, OSMO_GSM48_ARFCN_RANGE_256},
                        {512, 17, OSMO_GSM48_ARFCN_RANGE_512},
                        {1024, 16, OSMO_GSM48_ARFCN_RANGE_1024}};
  std::mt19937 rng(4608);
  for (const Case& c : cases) {
    int checked = 0;
    for (int iter = 0; iter < 400; ++iter) {
      const int count = 1 + static_cast<int>(rng() % c.max_count);
      const int base = c.span == 1024 ? 0 : static_cast<int>(rng() % 1024);
      std::set<int> chosen;
      while (static_cast<int>(chosen.size()) < count) chosen.insert((base + static_cast<int>(rng() % c.span)) % 1024);
      std::vector<int> arfcns(chosen.begin(), chosen.end());
      int range = 0;
      const std::vector<u8> ie = OsmoEncode(arfcns, &range);
      if (ie.empty() || range != c.range) continue;
      ++checked;
      std::set<u16> want(chosen.begin(), chosen.end());
      const std::vector<u16> got = Rr(ie);
      EXPECT_EQ(AsSet(got), want) << "range " << range << " iteration " << iter;
      EXPECT_EQ(Osmo(ie), want) << "oracle, range " << range;
      EXPECT_EQ(got.size(), want.size());
      ExpectSortedOnce(got);
    }
    EXPECT_GT(checked, 50) << "range " << c.range << ": too few sets were encodable";
  }
}

// Writes vp_Bits bits of a value most significant first from bit position pos (0 = bit 8 of octet 0).
void Put(std::vector<u8>& ie, unsigned& pos, unsigned value, unsigned bits) {
  for (unsigned i = 0; i < bits; ++i, ++pos) {
    if (pos / 8 >= ie.size()) return;
    if ((value >> (bits - 1 - i)) & 1) ie[pos / 8] |= static_cast<u8>(0x80 >> (pos % 8));
  }
}

TEST_F(FreqList, RandomWListsOfEveryRangeDecodeAsLibosmogsmDoes) {
  // Random non-zero W values packed as 04.08 10.5.2.13.3-6 lay them out (W(1) of the range's
  // width, one bit less at each power-of-two index), as many as fit, on a random ORIG-ARFCN.
  struct Format {
    u8 id;
    unsigned first_bit, first_width;
  };
  const Format formats[] = {{0x80, 6, 10}, {0x84, 6, 10}, {0x88, 17, 9}, {0x8A, 17, 8}, {0x8C, 17, 7}};
  std::mt19937 rng(1024);
  for (const Format& f : formats) {
    for (int iter = 0; iter < 500; ++iter) {
      std::vector<u8> ie(16, 0);
      ie[0] = f.id;
      unsigned pos = 0;
      if (f.first_bit == 17) {  // ORIG-ARFCN: bit 1 of octet 0, octet 1, bit 8 of octet 2
        pos = 7;
        Put(ie, pos, rng() % 1024, 10);
      }
      pos = f.first_bit;
      const unsigned count = 1 + rng() % 40;
      unsigned width = f.first_width;
      for (unsigned k = 1; k <= count && width > 0; ++k) {
        if (k > 1 && (k & (k - 1)) == 0) --width;
        if (width == 0 || pos + width > 128) break;
        Put(ie, pos, 1 + rng() % ((1u << width) - 1), width);
      }
      const std::vector<u16> got = Rr(ie);
      EXPECT_EQ(AsSet(got), Osmo(ie)) << "format " << std::hex << int(f.id) << " iteration " << std::dec << iter;
      ExpectSortedOnce(got);
    }
  }
}

TEST_F(FreqList, RandomBitMapsDecodeAsLibosmogsmDoes) {
  // Variable bit map and bit map 0 over random contents.
  const u8 formats[][2] = {{0xCE, 0x8E}, {0xC0, 0x00}};
  std::mt19937 rng(512);
  for (const auto& f : formats) {
    for (int iter = 0; iter < 300; ++iter) {
      std::vector<u8> ie(16);
      for (u8& o : ie) o = static_cast<u8>(rng());
      ie[0] = static_cast<u8>((ie[0] & ~f[0]) | f[1]);
      const std::vector<u16> got = Rr(ie);
      EXPECT_EQ(AsSet(got), Osmo(ie)) << "format " << std::hex << int(f[1]) << " iteration " << std::dec << iter;
      EXPECT_EQ(got.size(), AsSet(got).size()) << "an ARFCN repeated";
      ExpectSortedOnce(got);
    }
  }
}

TEST_F(FreqList, AZeroWClosesTheList) {
  // Range 128 on ORIG-ARFCN 0: W(1) = 5, W(2) = 0, W(3) = 7. The list ends at W(2): 04.08 lets no
  // value follow a null W, so what comes after it is not taken.
  std::vector<u8> ie(16, 0);
  ie[0] = 0x8C;
  unsigned pos = 17;
  Put(ie, pos, 5, 7);
  Put(ie, pos, 0, 6);
  Put(ie, pos, 7, 6);
  EXPECT_EQ(Rr(ie), (std::vector<u16>{5, 0}));  // ARFCN 0 last: E-GSM is configured
}

TEST_F(FreqList, EdgesOfTheStandard) {
  struct Case {
    const char* what;
    u8 config;
    std::vector<u8> ie;
    std::vector<u16> want;  // in order
  };
  const std::vector<Case> cases = {
      // Range 1024, W(1) = 1, W(2) = 0: ARFCN 1 only; F0 adds 0 only with E-GSM, sorted last.
      {"F0 with E-GSM", kAllBands, {0x84, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 0}},
      {"F0 without E-GSM", 0x0D, {0x84, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1}},
      {"range 1024 W(1) = 0", kAllBands, {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
      {"range 1024 W(1) = 1023", kAllBands, {0x83, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1023}},
      // Range 512, ORIG-ARFCN 1000 (0b1111101000), W(1) = 100: 1000 and (1000 + 100) mod 1024 = 76.
      {"range 512 wraps",
       kAllBands,
       {0x89, 0xF4, 0x00 | (100 >> 2), (100 & 3) << 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {76, 1000}},
      // Range 128 with W(1) = 0: ORIG-ARFCN (512) alone.
      {"range 128 W(1) = 0", kAllBands, {0x8D, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {512}},
      // Variable bit map, ORIG-ARFCN 1022: bits for 1023, 0 (wrap), 1, 2.
      {"variable bit map wraps",
       kAllBands,
       {0x8F, 0xFF, 0x00 | 0x40 | 0x20 | 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {2, 1022, 1023, 0}},
      // Bit map 0: bit 1 of the last octet is ARFCN 1; bit 4 of the first is ARFCN 124.
      {"bit map 0", kAllBands, {0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x03}, {1, 2, 16, 124}},
      // Bits 8-7 = 01 is no format: the output stays as it was (empty here).
      {"unknown format",
       kAllBands,
       {0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       {}},
      // Too short for ORIG-ARFCN: refused, the output as it was.
      {"range 512 of two octets", kAllBands, {0x89, 0xF4}, {}},
      {"bit map 0 of 15 octets", kAllBands, {0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}, {}},
      {"empty IE", kAllBands, {}, {}},
  };
  for (const Case& c : cases) {
    v_rrm_ConfigFreqBand = c.config;
    EXPECT_EQ(Rr(c.ie), c.want) << c.what;
  }
}

TEST_F(FreqList, CapacityKeepsThePlaceOfTheTerminator) {
  // Bit map 0 with ARFCN 1..124 all set.
  std::vector<u8> all(16, 0xFF);
  all[0] = 0x0F;
  for (u8 cap : {1, 2, 5, 33}) {
    const std::vector<u16> got = Rr(all, cap);
    ASSERT_EQ(got.size(), cap - 1u) << "capacity " << int(cap);
    for (u16 i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], i + 1);
  }
  // Variable bit map: ORIG-ARFCN and the first set bit need three places.
  const std::vector<u8> vbm = {0x8F, 0xFF, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Rr(vbm, 1), std::vector<u16>{});
  EXPECT_EQ(Rr(vbm, 2), std::vector<u16>{1022});
  EXPECT_EQ(Rr(vbm, 3), (std::vector<u16>{1022, 1023}));
  // Range 1024 with F0 on a full list: ARFCN 0 is dropped and reported.
  std::vector<int> arfcns = {10, 300, 600, 1000};
  int range = 0;
  std::vector<u8> ie = OsmoEncode(arfcns, &range);
  ASSERT_EQ(range, OSMO_GSM48_ARFCN_RANGE_1024);
  ie[0] |= 0x04;
  din3ErrorCode = 0;
  EXPECT_EQ(Rr(ie, 5), (std::vector<u16>{10, 300, 600, 1000}));
  EXPECT_EQ(din3ErrorCode, 0x0C391A00u);
  EXPECT_EQ(Rr(ie, 6), (std::vector<u16>{10, 300, 600, 1000, 0}));
}

TEST_F(FreqList, NeighbourCellDescription2IgnoresItsMultibandBit) {
  // SI2ter's description: bit 7 is multiband reporting. Range 512 with that bit set still decodes.
  const std::vector<u8> ie = {0x89 | 0x40, 0xF4, 100 >> 2, (100 & 3) << 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Rr(ie, 33, 1), (std::vector<u16>{76, 1000}));
  EXPECT_EQ(AsSet(Rr(ie, 33, 1)), Osmo(ie, 0x8E));
  EXPECT_EQ(Rr(ie, 33, 0), std::vector<u16>{}) << "without the flag bit 7 makes it no format";
}

TEST_F(FreqList, Pcs1900MarkingFollowsTheServingBandAndTheBandIndicator) {
  std::vector<int> arfcns = {511, 512, 700, 810, 811};
  int range = 0;
  const std::vector<u8> ie = OsmoEncode(arfcns, &range);
  ASSERT_FALSE(ie.empty());
  const u16 P = RRM_PCS_BIT;
  struct Case {
    u8 band, bi;
    std::vector<u16> want;
  };
  const std::vector<Case> cases = {
      {RRM_BAND_1900, 0, {511, P | 512, P | 700, P | 810, 811}},
      {RRM_BAND_900, 1, {511, P | 512, P | 700, P | 810, 811}},
      {RRM_BAND_900, 0, {511, 512, 700, 810, 811}},
      {RRM_BAND_1800, 1, {511, 512, 700, 810, 811}},
      {0, 1, {511, 512, 700, 810, 811}},
  };
  for (const Case& c : cases) EXPECT_EQ(Rr(ie, 33, 0, c.band, c.bi), c.want) << int(c.band) << "/" << int(c.bi);
  // The decoder of the MAC takes the camped cell's band indicator.
  v_rrm_BandIndicator = 1;
  std::vector<u16> out(33);
  rrm57_47DecodeFreqListOnly(ie.data(), 16, out.data(), 33, 0, RRM_BAND_900);
  EXPECT_EQ(out[1], P | 512);
}

TEST_F(FreqList, AddingAListMergesSortsAndDropsDuplicates) {
  std::vector<u16> list(RRM_BA_CAPACITY, RRM_NO_ARFCN);
  int r1 = 0, r2 = 0;
  std::vector<u8> a = OsmoEncode({5, 17, 60}, &r1);
  std::vector<u8> b = OsmoEncode({3, 17, 61, 1000}, &r2);
  rrm57_28DecodeAndAddFreqList(a.data(), 16, list.data(), RRM_BA_CAPACITY, 0);
  rrm57_28DecodeAndAddFreqList(b.data(), 16, list.data(), RRM_BA_CAPACITY, 0);
  std::vector<u16> got;
  for (u16 v : list) {
    if (v == RRM_NO_ARFCN) break;
    got.push_back(v);
  }
  EXPECT_EQ(got, (std::vector<u16>{3, 5, 17, 60, 61, 1000}));
}

TEST_F(FreqList, UnsupportedBandsAreRemovedAndTheFullListKept) {
  v_rrm_ConfigFreqBand = 0x0B;  // E-GSM and DCS 1800, several bands
  T_radio_freq_no* l = s_rrm_IdleBaCells.rf_nei_cell_channels;
  const u16 in[] = {1, 130, 600, 975, RRM_PCS_BIT | 600, 1023, RRM_NO_ARFCN};
  std::fill(l, l + RRM_BA_CAPACITY, RRM_NO_ARFCN);
  std::copy(std::begin(in), std::end(in), l);
  EXPECT_EQ(rrm57_53RemoveUnsupportedARFCNs(l, RRM_BA_CAPACITY), 4);
  EXPECT_EQ(std::vector<u16>(l, l + 5), (std::vector<u16>{1, 600, 975, 1023, RRM_NO_ARFCN}));
  EXPECT_EQ(std::vector<u16>(s_rrm_UnfilteredIdleBaCells.rf_nei_cell_channels,
                             s_rrm_UnfilteredIdleBaCells.rf_nei_cell_channels + 7),
            std::vector<u16>(std::begin(in), std::end(in)));
}

TEST_F(FreqList, BandOfAnArfcn) {
  struct Case {
    u8 config;
    u16 arfcn;
    u8 band;
  };
  const std::vector<Case> cases = {
      {0x04, 600, 1},  // single band: the configured band whatever the ARFCN
      {0x08, 5, 4},   {0x3B, RRM_PCS_BIT | 600, 8},
      {0x3B, 600, 4}, {0x3B, 130, 16},
      {0x3B, 0, 2},   {0x3B, 1000, 2},
      {0x0D, 0, 0},  // P-GSM and DCS: ARFCN 0 is E-GSM only
      {0x0D, 124, 1}, {0x3B, 900, 0},
  };
  for (const Case& c : cases) {
    v_rrm_ConfigFreqBand = c.config;
    EXPECT_EQ(rrm64_06ArfcnInWhichBand(c.arfcn), c.band) << std::hex << int(c.config) << " " << c.arfcn;
  }
}

}  // namespace
