// The network supervisor's names: EF SPN, the CPHS operator name and its short form,
// EF OPL/PNN (GSM 04.08 network names packed by libosmocore) in the registration
// indication.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "l23mm.h"
#include "osmo_numbers.h"
#include "rtkconf.h"
#include "spn_rig.h"
#include "spvneti.h"
#include "upvi.h"

namespace {

using spn_rig::Bytes;

const std::string kAdm = " read=chv1 update=adm increase=never invalidate=adm rehabilitate=adm data=";

std::string text_hex(const std::string& t, std::size_t size) {
  Bytes b(t.begin(), t.end());
  b.resize(size, 0xFF);
  return sim_rig::str(b);
}

// A PNN record of `size` octets: the full-name TLV (tag 0x43) with the name packed by
// libosmocore, the coding octet saying how many bits of the last octet are spare.
Bytes pnn_record(const std::string& name, std::size_t size) {
  const Bytes packed = osmo_numbers::encode_7bit(name);
  const unsigned spare = static_cast<unsigned>(packed.size() * 8 - name.size() * 7);
  Bytes r = {0x43, static_cast<std::uint8_t>(packed.size() + 1), static_cast<std::uint8_t>(0x80 | spare)};
  r.insert(r.end(), packed.begin(), packed.end());
  r.resize(size, 0xFF);
  return r;
}

TEST(SpnNames, SpnFileDecodes) {
  struct Row {
    const char* what;
    Bytes file;
    const char* name;
    std::uint8_t coding, condition;
  };
  const Row rows[] = {
      {"17 octets of 0xFF: empty, GSM", Bytes(17, 0xFF), "", UPV_CODING_GSM, 1},
      {"a GSM name", {0x00, 'T', 'e', 's', 't', 0xFF, 0xFF}, "Test", UPV_CODING_GSM, 0},
      {"no name at all", {0x01}, "", UPV_CODING_GSM, 1},
      {"an empty file", {}, "", UPV_CODING_UNKNOWN, 255},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    t_spn_SpnInfo info = {};
    spn1_130DecodeSpnFile(r.file.empty() ? nullptr : r.file.data(), static_cast<u16>(r.file.size()), &info);
    EXPECT_STREQ(info.a_SpName, r.name);
    EXPECT_EQ(info.v_Coding, r.coding);
    EXPECT_EQ(info.v_DispCondition, r.condition);
  }
  // UCS-2 (GSM 11.11 annex B, 0x80): the application form, coding 2.
  const Bytes ucs2 = {0x01, 0x80, 0x04, 0x1F, 0x04, 0x40, 0xFF, 0xFF};
  t_spn_SpnInfo info = {};
  spn1_130DecodeSpnFile(ucs2.data(), static_cast<u16>(ucs2.size()), &info);
  EXPECT_EQ(info.v_Coding, UPV_CODING_UCS2);
  EXPECT_EQ(static_cast<std::uint8_t>(info.a_SpName[0]), 0x80);
  EXPECT_EQ(info.a_SpName[1], 2) << "two characters";
  EXPECT_EQ(std::memcmp(info.a_SpName + 2, ucs2.data() + 2, 4), 0);
}

// EF OPL's choice of a PNN record (3GPP TS 31.102 4.2.59): digits or the wildcard D, the
// MNC's length, the LAC range.
TEST(SpnNames, OplRecordsChooseThePnnRecord) {
  auto rec = [](Bytes plmn, std::uint16_t lac1, std::uint16_t lac2, std::uint8_t pnn) {
    Bytes b = plmn;
    b.insert(b.end(), {static_cast<std::uint8_t>(lac1 >> 8), static_cast<std::uint8_t>(lac1),
                       static_cast<std::uint8_t>(lac2 >> 8), static_cast<std::uint8_t>(lac2), pnn});
    t_spn_OplRecord r = {};
    EXPECT_TRUE(spn1_132DecodeOplRecord(b.data(), static_cast<u16>(b.size()), &r));
    return r;
  };
  struct Row {
    const char* what;
    t_spn_OplRecord opl;
    const char *mcc, *mnc;
    std::uint16_t lac;
    std::uint8_t want;
  };
  const Row rows[] = {
      {"262/07 in the range", rec({0x62, 0xF2, 0x70}, 0x0000, 0xFFFE, 2), "262", "07", 1, 2},
      {"262/07 at the range's end", rec({0x62, 0xF2, 0x70}, 0x0000, 0xFFFE, 2), "262", "07", 0xFFFE, 2},
      {"LAC2 FFFF selects nothing", rec({0x62, 0xF2, 0x70}, 0x0000, 0xFFFF, 2), "262", "07", 1, 0},
      {"LAC1 above LAC2", rec({0x62, 0xF2, 0x70}, 0x0010, 0x0001, 2), "262", "07", 5, 0},
      {"wildcard third MCC digit: 260/07", rec({0x62, 0xFD, 0x70}, 0, 0xFFFE, 2), "260", "07", 1, 2},
      {"wildcard third MCC digit: 269/07", rec({0x62, 0xFD, 0x70}, 0, 0xFFFE, 2), "269", "07", 1, 2},
      {"wildcard: 262/08 differs", rec({0x62, 0xFD, 0x70}, 0, 0xFFFE, 2), "262", "08", 1, 0},
      {"two-digit record, three-digit network", rec({0x62, 0xF2, 0x70}, 0, 0xFFFE, 2), "262", "070", 1, 0},
      {"a pointer past EF PNN", rec({0x62, 0xF2, 0x70}, 0, 0xFFFE, 9), "262", "07", 1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const spn_rig::Plmn p = spn_rig::plmn_words(r.mcc, r.mnc);
    EXPECT_EQ(spn1_134MatchOpl(&r.opl, 1, p.mcc, p.mnc, r.lac, 3), r.want);
  }
  const Bytes end = {0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFE, 1};
  t_spn_OplRecord r = {};
  EXPECT_FALSE(spn1_132DecodeOplRecord(end.data(), static_cast<u16>(end.size()), &r))
      << "an empty record ends the list";
  EXPECT_FALSE(spn1_132DecodeOplRecord(end.data(), 7, &r)) << "a short record";
}

// A network name packed by libosmocore: seven characters leave seven spare bits in the
// seventh octet, which hold no character.
TEST(SpnNames, PnnNamesPackedByLibosmocoreDecode) {
  for (const std::string name : {"Telekom", "Test", "TestNet1", "A network name", "Fifteen letters"}) {
    SCOPED_TRACE(name);
    const Bytes r = pnn_record(name, 30);
    t_spn_PnnName out = {};
    spn1_133DecodePnnRecord(r.data(), static_cast<u16>(r.size()), &out);
    EXPECT_STREQ(out.a_Text, name.c_str());
    EXPECT_EQ(out.v_PnnNameAlphabet, 0);
    EXPECT_EQ(out.v_AddCountryInitials, 0);
  }
  // A length beyond the record reads only the record.
  Bytes r = pnn_record("Telekom", 10);
  r[1] = 200;
  t_spn_PnnName out = {};
  spn1_133DecodePnnRecord(r.data(), static_cast<u16>(r.size()), &out);
  EXPECT_EQ(std::strncmp(out.a_Text, "Telekom", 8), 0);
}

// On the card: registered on 262/07, EF OPL points to PNN record 2, whose name the
// indication carries; EF SPN and the operator names beside it.
TEST(SpnNames, IndicationCarriesThePnnNameOfTheVisitedNetwork) {
  const Bytes opl = {0x62, 0xF2, 0x70, 0x00, 0x00, 0xFF, 0xFE, 0x02};
  Bytes pnn = pnn_record("Test", 16);
  const Bytes second = pnn_record("Telekom", 16);
  pnn.insert(pnn.end(), second.begin(), second.end());
  const std::string extra = "ef 3f00/7f20/6fc6 linear 8" + kAdm + sim_rig::str(opl) + std::string(16, 'f') + "\n" +
                            "ef 3f00/7f20/6fc5 linear 16" + kAdm + sim_rig::str(pnn) + "\n";
  spn_rig::Rig rig(spn_rig::profile(extra, "262071234567890"));
  rig.start(2, {SPN_INIT_SPN, SPN_INIT_ONSF, SPN_INIT_OPL, SPN_INIT_PNN});
  rig.clear();
  rig.mm_state(0, 0, 2, {0x62, 0xF2, 0x70}, 0x1234);
  rig.run();
  const t_spn_AppiRegistrationCnf ind = spn_rig::registration(rig.appi(PROCESS_ATPCTM, APPI_NET_REGISTRATION_IND));
  EXPECT_STREQ(ind.a_PnnName, "Telekom");
  EXPECT_EQ(ind.v_PnnAlphabet, 0);
  EXPECT_STREQ(ind.a_SpName, "Test SIM") << "the default card's EF SPN";
  EXPECT_EQ(ind.v_AlphabetSpName, UPV_CODING_GSM);
  EXPECT_EQ(ind.v_DisplayCondition, 1);
  EXPECT_STREQ(ind.a_OperatorName, "Test Net") << "the CPHS operator name fits one line";
  EXPECT_EQ(ind.v_RoamingValue, 0);
  EXPECT_EQ(rig.count(PROCESS_ATPCTM, APPI_NET_REGISTRATION_IND), 1u) << "sent once the record is read";
}

// Without EF OPL and EF PNN the indication has no PNN name (alphabet 255); a file of
// 0xFF names no service provider (GSM coding); a long operator name gives way to its
// short form.
TEST(SpnNames, NoPnnFilesEmptySpnAndTheShortOperatorName) {
  std::string p = spn_rig::profile("ef 3f00/7f20/6f46 transparent" + kAdm + std::string(34, 'f') + "\n" +
                                   "ef 3f00/7f20/6f14 transparent" + kAdm + text_hex("A very long operator name", 25) +
                                   "\n" + "ef 3f00/7f20/6f18 transparent" + kAdm + text_hex("Short", 10) + "\n");
  for (const char* fid : {"3f00/7f20/6fc5 ", "3f00/7f20/6fc6 "}) {
    const auto at = p.find("ef " + std::string(fid));
    ASSERT_NE(at, std::string::npos);
    p.erase(at, p.find('\n', at) + 1 - at);
  }
  spn_rig::Rig rig(p);
  rig.start(2, {SPN_INIT_SPN, SPN_INIT_ONSF, SPN_INIT_OPL, SPN_INIT_PNN});
  rig.clear();
  rig.mm_state(0, 0, 2, {0x00, 0xF1, 0x10});
  rig.run();
  const t_spn_AppiRegistrationCnf ind = spn_rig::registration(rig.appi(PROCESS_ATPCTM, APPI_NET_REGISTRATION_IND));
  EXPECT_STREQ(ind.a_PnnName, "");
  EXPECT_EQ(ind.v_PnnAlphabet, SPN_NO_ALPHABET);
  EXPECT_STREQ(ind.a_SpName, "");
  EXPECT_EQ(ind.v_AlphabetSpName, UPV_CODING_GSM);
  EXPECT_STREQ(ind.a_OperatorName, "Short");
}

// The acting HPLMN (EF 4F34: 001/01 on this card) takes the IMSI's home network's place:
// the network to be tried, and roaming on 262/07 with the display condition set.
TEST(SpnNames, ActingHplmnReplacesTheHomeNetwork) {
  const std::string spn = "ef 3f00/7f20/6f46 transparent" + kAdm + "00" + text_hex("Test SIM", 16) + "\n";
  spn_rig::Rig rig(spn_rig::profile(spn, "262071234567890"));
  rig.start(2, {SPN_INIT_APLMN, SPN_INIT_SPN});
  rig.from_mm(CAPI_REG_START_REGISTRATION_IND, {{0, nullptr, 0}, {0, nullptr, 0}});
  rig.run();
  const Bytes start = rig.appi(PROCESS_ATPCTM, APPI_NET_REGISTRATION_START_IND);
  const spn_rig::Plmn acting = spn_rig::plmn_words("001", "01");
  ASSERT_GE(start.size(), 4u);
  EXPECT_EQ(start[0] | start[1] << 8, acting.mcc);
  EXPECT_EQ(start[2] | start[3] << 8, acting.mnc);
  struct Row {
    Bytes plmn;
    std::uint8_t roaming, condition;
  };
  for (const Row& r : {Row{{0x62, 0xF2, 0x70}, 1, 1}, Row{{0x00, 0xF1, 0x10}, 0, 0}}) {
    rig.mm_state(0, 0, 2, r.plmn);
    rig.run();
    const t_spn_AppiRegistrationCnf ind = spn_rig::registration(rig.appi(PROCESS_ATPCTM, APPI_NET_REGISTRATION_IND));
    EXPECT_EQ(ind.v_RoamingValue, r.roaming);
    EXPECT_EQ(ind.v_DisplayCondition, r.condition);
    EXPECT_STREQ(ind.a_SpName, "Test SIM");
  }
}

}  // namespace
