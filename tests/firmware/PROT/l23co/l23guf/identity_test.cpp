// Identities, classmarks and PLMN rules. The classmarks and identities are
// placed in uplink messages (CLASSMARK CHANGE, CM SERVICE REQUEST, LOCATION
// UPDATING REQUEST, IDENTITY RESPONSE) and decoded by tshark's gsm_a_dtap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "error_probe.h"
#include "hfd2blk.h"
#include "l23guf.h"
#include "l23rrm.h"
#include "version.h"
#include "tshark.h"

namespace {

// Stores the word most significant octet first, whatever the host's byte order: DCS, 0x00008000,
// becomes 00 00 80 00.
void SetWord(u8* p, u32 v) {
  p[0] = static_cast<u8>(v >> 24), p[1] = static_cast<u8>(v >> 16), p[2] = static_cast<u8>(v >> 8),
  p[3] = static_cast<u8>(v);
}
// Replaces both switch words whole, so no bit of an earlier call survives; leaving out `second`
// clears that word. A failed ASSERT leaves just this helper, and the calling test goes on.
void SetFeatures(u32 first, u32 second = 0) {
  u8* f = hee_SetupParam::s_hee_Features::ram();
  ASSERT_NE(f, nullptr);
  SetWord(f, first);
  SetWord(hee_SetupParam::whole::ram() + 16, second);
}
// Bit positions in the first feature word. They are neither the GUF_BAND_* results nor the
// band-in-use numbers, where 1 is GSM 900, 2 EGSM, 4 DCS, 8 PCS and 16 GSM 850.
constexpr u32 DCS = 1u << 15, EGSM = 1u << 14, GSM900 = 1u << 13, B850 = 1u << 12, PCS = 1u << 11;

// IMEI 352099 00 176148, check digit 1, as the IMEI record keeps it: TAC, FAC and SNR in BCD,
// the first digit in the high half of each octet, then the check digit.
void SetImei() {
  u8* p = hee_ImeiParam::whole::ram();
  ASSERT_NE(p, nullptr);
  const u8 stored[8] = {0x35, 0x20, 0x99, 0x00, 0x17, 0x61, 0x48, 0x01};
  // The digits go behind the section header, which keeps its contents.
  std::memcpy(p + sizeof(t_hee_SectionHeader), stored, sizeof stored);
}

// Decodes each message with tshark; the text of each, in order.
std::vector<std::string> Dissect(const std::vector<std::vector<u8>>& msgs) {
  return tshark::dissect_each(msgs, "gsm_a_dtap");
}

// The value in parentheses ending the line that holds `label`.
std::string Field(const std::string& text, const std::string& label) {
  // Takes the first occurrence of the label and returns the rest of its line, so callers match a
  // trailing "(3)" with ends_with. On the last line eol is npos, and substr clamps the huge count
  // to the end of the text.
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return "<none>";
  const std::size_t eol = text.find('\n', at);
  return text.substr(at + label.size(), eol - at - label.size());
}

// One handset configuration with the texts tshark should print for it. Power is the coded value,
// class minus one: class 4 on 850/900 shows as (3), class 1 on 1800/1900 as (0).
struct Band {
  const char* name;
  u32 features;
  u8 band_in_use;
  u8 band_indicator;
  const char* power;             // RF power capability value of classmarks 1 and 2
  const char* fc;                // FC bit
  const char* multiband;         // classmark 3 multiband field
  std::vector<std::string> cm3;  // further lines classmark 3 must show
};

TEST(Identity, ClassmarksAndImeisvPerBandSetDecodeAsExpected) {
  // Without tshark the test returns early and counts as passed, not as skipped.
  if (!tshark::present()) return;
  ErrorProbe probe;
  SetImei();
  const u32 sv_saved = v_hm_FtaSoftwareVersion;
  v_hm_FtaSoftwareVersion = 0x00000023;  // software version number 23
  const u8 ind_saved = v_rrm_BandIndicator, band_saved = v_rrm_FreqBandInUse;
  // The multiband field adds 1 for P-GSM, 2 for E-GSM and 4 for DCS. EGSM together with GSM900
  // reports just the E-GSM bit, so egsm_dcs gives 2 + 4 = 6. With DCS and PCS both fitted, the
  // band indicator picks one: 1 drops DCS (2) and shows the 1900 capability, 0 keeps DCS (6) and
  // hides it. FC follows the band in use: the EGSM-capable rows running on DCS or PCS expect 0.
  const std::vector<Band> bands = {
      {"egsm_dcs",
       DCS | EGSM | GSM900,
       2,
       0,
       "(3)",
       "1",
       "6",
       {"Associated Radio Capability 2: 1", "Associated Radio Capability 1: 4",
        "GSM 850 Associated Radio Capability present: False", "GSM 1900 Associated Radio Capability present: False"}},
      {"gsm900_only", GSM900, 1, 0, "(3)", "0", "1", {"Associated Radio Capability 1: 4"}},
      {"dcs_only", DCS, 4, 0, "(0)", "0", "4", {"Associated Radio Capability 1: 1"}},
      {"dcs_pcs_on_pcs",
       DCS | PCS | EGSM | GSM900,
       8,
       1,
       "(0)",
       "0",
       "2",
       {"Associated Radio Capability 1: 4", "GSM 1900 Associated Radio Capability present: True",
        "GSM 1900 Associated Radio Capability: 0x01"}},
      {"dcs_pcs_on_dcs",
       DCS | PCS | EGSM | GSM900,
       4,
       0,
       "(0)",
       "0",
       "6",
       {"GSM 1900 Associated Radio Capability present: False"}},
      {"gsm850_pcs",
       B850 | PCS,
       16,
       1,
       "(3)",
       "0",
       "0",
       {"GSM 850 Associated Radio Capability present: True", "GSM 850 Associated Radio Capability: 0x04",
        "GSM 1900 Associated Radio Capability present: True", "GSM 1900 Associated Radio Capability: 0x01"}},
  };
  std::vector<std::vector<u8>> msgs;
  for (const Band& b : bands) {
    SetFeatures(b.features);
    // Classmark 3 is read without a band argument, so the features and these globals must be in
    // place before the readers run.
    v_rrm_BandIndicator = b.band_indicator;
    v_rrm_FreqBandInUse = b.band_in_use;
    // Sizes include the length octet: classmark 2 is 1 + 3, the IMEISV 1 + 9, the IMEI 1 + 8.
    // Classmark 3 also carries its tag, hence 2 + 12.
    u8 cm1 = 0, cm2[4], cm3[14], imeisv[10], imei[9];
    guf5_2ReadClassmark1(&cm1, b.band_in_use);
    guf5_3ReadClassmark2(cm2, b.band_in_use);
    guf5_6ReadClassmark3(cm3);
    guf5_1ReadImei(imeisv, 3);
    guf5_1ReadImei(imei, 2);
    ASSERT_EQ(cm3[0], 0x20);
    // Bounds the copy below: 2 + 12 octets is exactly the size of cm3.
    ASSERT_LE(cm3[1], 12);
    std::vector<u8> change = {0x06, 0x16};
    // Classmark 2 is a mandatory element and goes in without a tag; classmark 3 is optional and
    // brings its own tag, 0x20.
    change.insert(change.end(), cm2, cm2 + 4);
    change.insert(change.end(), cm3, cm3 + 2 + cm3[1]);
    std::vector<u8> service = {0x05, 0x24, 0x01};
    service.insert(service.end(), cm2, cm2 + 4);
    service.insert(service.end(), imeisv, imeisv + 1 + imeisv[0]);
    // 0x70 means no ciphering key (7) and normal updating (0). The location area is 00 F1 10, MCC
    // 001 and MNC 01 with F for the missing third digit, then area code 0001. Classmark 1 is a
    // bare octet without a length.
    std::vector<u8> lu = {0x05, 0x08, 0x70, 0x00, 0xF1, 0x10, 0x00, 0x01, cm1};
    lu.insert(lu.end(), imei, imei + 1 + imei[0]);
    std::vector<u8> idresp = {0x05, 0x19};
    idresp.insert(idresp.end(), imei, imei + 1 + imei[0]);
    msgs.push_back(change), msgs.push_back(service), msgs.push_back(lu), msgs.push_back(idresp);
  }
  const std::vector<std::string> out = Dissect(msgs);
  // The indexing below relies on one text per message.
  ASSERT_EQ(out.size(), msgs.size());
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const Band& b = bands[i];
    SCOPED_TRACE(b.name);
    // Four texts per band, in the order they were pushed: band 2 owns 8 to 11.
    const std::string& change = out[4 * i];
    const std::string& service = out[4 * i + 1];
    const std::string& lu = out[4 * i + 2];
    const std::string& idresp = out[4 * i + 3];
    for (const std::string* t : {&change, &service, &lu, &idresp}) {
      // Wrong element lengths show up as these dissector complaints even where the single fields
      // still read well.
      EXPECT_EQ(t->find("Malformed"), std::string::npos) << *t;
      EXPECT_EQ(t->find("Extraneous"), std::string::npos) << *t;
      EXPECT_EQ(t->find("Unknown IE"), std::string::npos) << *t;
    }
    EXPECT_NE(change.find("Classmark Change"), std::string::npos);
    // Just these two messages carry classmark 2; the location update has classmark 1, whose power
    // is checked further down.
    for (const std::string* t : {&change, &service}) {
      EXPECT_TRUE(Field(*t, "RF Power Capability: ").ends_with(b.power)) << *t;
      EXPECT_EQ(Field(*t, "A5/1 algorithm supported: "), "encryption algorithm A5/1 available");
      EXPECT_EQ(Field(*t, "A5/2 algorithm supported: "), "encryption algorithm A5/2 not available");
      EXPECT_EQ(Field(*t, "A5/3 algorithm supported: "), "encryption algorithm A5/3 not available");
      EXPECT_NE(Field(*t, "= FC Frequency Capability: ").find(b.fc[0] == '1' ? "does support" : "does not support"),
                std::string::npos)
          << *t;
      EXPECT_EQ(Field(*t, "CM3: ").find("The MS supports options"), 0u);
      EXPECT_EQ(Field(*t, "Revision Level: ").find("Used by GSM phase 2"), 0u);
    }
    EXPECT_EQ(Field(change, "Multiband supported field: "), b.multiband) << change;
    // These algorithm bits belong to classmark 3, so they are looked up in CLASSMARK CHANGE alone.
    for (int a = 4; a <= 7; ++a) {
      const std::string n = "A5/" + std::to_string(a);
      EXPECT_EQ(Field(change, n + " algorithm supported: "), "encryption algorithm " + n + " not available");
    }
    for (const std::string& l : b.cm3) EXPECT_NE(change.find(l), std::string::npos) << l << "\n" << change;
    // The 14 digits of TAC, FAC and SNR, then software version 23 in place of the check digit.
    EXPECT_NE(service.find("IMEISV (3520990017614823)"), std::string::npos) << service;
    EXPECT_TRUE(Field(lu, "RF Power Capability: ").ends_with(b.power)) << lu;
    // The fifteenth digit goes out as 0, as GSM requires, not as the stored check digit 1.
    EXPECT_NE(lu.find("IMEI (352099001761480)"), std::string::npos) << lu;
    EXPECT_NE(idresp.find("Identity Response"), std::string::npos) << idresp;
  }
  v_hm_FtaSoftwareVersion = sv_saved;
  v_rrm_BandIndicator = ind_saved;
  v_rrm_FreqBandInUse = band_saved;
  EXPECT_FALSE(probe.Reported());
}

TEST(Identity, SetupBlockSwitchesAndBandInUse) {
  ErrorProbe probe;
  // Together the two settings cover the five bands, and show EFR, AMR, half-rate priority and slow
  // display both on and off.
  SetFeatures(DCS | EGSM | (1u << 1) | (1u << 25) | (1u << 7), (1u << 20));
  EXPECT_EQ(guf5_7ReadBandCapability(), GUF_BAND_DCS | GUF_BAND_EGSM);
  EXPECT_EQ(guf5_8GetEfrState(), 1);
  EXPECT_EQ(guf5_9GetHrState(), 1);
  EXPECT_EQ(guf5_10GetHrPriority(), 0);
  EXPECT_EQ(guf5_12GetAmrState(), 1);
  EXPECT_EQ(guf5_11GetPlmnSlowDisplay(), 0);
  SetFeatures((1u << 26) | B850 | PCS | GSM900, 1u << 13);
  EXPECT_EQ(guf5_7ReadBandCapability(), GUF_BAND_850 | GUF_BAND_PCS | GUF_BAND_GSM900);
  EXPECT_EQ(guf5_8GetEfrState(), 0);
  EXPECT_EQ(guf5_10GetHrPriority(), 1);
  EXPECT_EQ(guf5_12GetAmrState(), 0);
  EXPECT_EQ(guf5_11GetPlmnSlowDisplay(), 1);
  const u8 saved = v_rrm_FreqBandInUse;
  // Code 0 is not unique: GSM 900, GSM 850 and no band at all share it.
  const std::pair<u8, u8> map[] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {16, 0}, {0, 0}};
  for (auto [band, code] : map) {
    v_rrm_FreqBandInUse = band;
    EXPECT_EQ(guf5_10GetCurrentFreqBand(), code) << int(band);
  }
  v_rrm_FreqBandInUse = saved;
  EXPECT_FALSE(probe.Reported());
}

// An IMSI as a mobile identity: length, digit 1 high | odd + type 1, then two digits per octet.
std::vector<u8> Imsi(const std::string& digits) {
  // Needs exactly 15 digits, since the loop reads pairs up to digits[14]. "310151234567890" starts
  // 08 39 01 51 21.
  std::vector<u8> v = {8, static_cast<u8>((digits[0] - '0') << 4 | 0x09)};
  for (std::size_t i = 1; i < 15; i += 2) v.push_back(static_cast<u8>((digits[i + 1] - '0') << 4 | (digits[i] - '0')));
  return v;
}
// A PLMN in the 04.08 coding from its MCC and MNC digits ("15" two-digit, "150" three).
T_plmn_selected Plmn(const std::string& mcc, const std::string& mnc) {
  // A two-digit MNC puts F in the high half of the second MCC octet: 310/15 becomes 13 F0 51,
  // 310/150 becomes 13 00 51.
  const u8 m3 = mnc.size() == 3 ? mnc[2] - '0' : 0xF;
  return {{static_cast<u8>((mcc[1] - '0') << 4 | (mcc[0] - '0')), static_cast<u8>(m3 << 4 | (mcc[2] - '0'))},
          static_cast<u8>((mnc[1] - '0') << 4 | (mnc[0] - '0'))};
}

TEST(Identity, HomePlmnFollowsTheImsiOrTheActingHplmn) {
  struct Case {
    const char* name;
    const char* imsi;
    const char* acting_mcc;
    const char* acting_mnc;
    const char* cell_mcc;
    const char* cell_mnc;
    bool home;
  };
  // Against a two-digit cell MNC, the 310 rows count as home only if the IMSI's third MNC digit is
  // 0, while the 208 rows ignore that digit. An acting home PLMN replaces the IMSI's: 208/10 is
  // then home and 208/01 no longer is.
  const Case cases[] = {
      {"310151_vs_310_15", "310151234567890", nullptr, nullptr, "310", "15", false},
      {"310150_vs_310_15", "310150234567890", nullptr, nullptr, "310", "15", true},
      {"310150_vs_310_150", "310150234567890", nullptr, nullptr, "310", "150", true},
      {"316151_vs_316_151", "316151234567890", nullptr, nullptr, "316", "151", true},
      {"208011_vs_208_01", "208011234567890", nullptr, nullptr, "208", "01", true},
      {"208011_vs_208_02", "208011234567890", nullptr, nullptr, "208", "02", false},
      {"208011_vs_209_01", "208011234567890", nullptr, nullptr, "209", "01", false},
      {"acting_208_10", "208011234567890", "208", "10", "208", "10", true},
      {"acting_208_10_not_imsi", "208011234567890", "208", "10", "208", "01", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.acting_mcc != nullptr) {
      const T_plmn_selected a = Plmn(c.acting_mcc, c.acting_mnc);
      guf5_19SetActingHplmn(&a);
    } else {
      // Null removes the acting PLMN, so a row without one does not inherit it from the row
      // before.
      guf5_19SetActingHplmn(nullptr);
    }
    const std::vector<u8> imsi = Imsi(c.imsi);
    T_plmn_selected home;
    // Must precede the comparison, which receives just the cell and takes the home PLMN from
    // stored state.
    guf5_5StHomePlmn(imsi.data(), &home);
    const T_plmn_selected cell = Plmn(c.cell_mcc, c.cell_mnc);
    EXPECT_EQ(guf5_4HomePlmn(&cell), c.home);
  }
  // The check below expects the PLMN of the IMSI, so no acting one may remain.
  guf5_19SetActingHplmn(nullptr);
  // The IMSI's sixth digit is the home PLMN's third MNC digit.
  const std::vector<u8> imsi = Imsi("310151234567890");
  T_plmn_selected home;
  guf5_5StHomePlmn(imsi.data(), &home);
  EXPECT_EQ(home.mcc[0], 0x13);
  EXPECT_EQ(home.mcc[1], 0x10);
  EXPECT_EQ(home.mnc, 0x51);
}

}  // namespace
