// The phone parameters supervisor: its card files on the booted handset with the card model
// (EF LP and EF PUCT of GSM 11.11 10.3.1 / 10.3.9, the CPHS customer service profile), and its
// status relays. The test plays the user interface, the access process (start-inits) and the
// radio resource process.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>

#include "../upvi/upv_reports.h"
#include "accessi.h"
#include "hfd2pro.h"
#include "henif.h"
#include "rtkconf.h"
#include "sps_rig.h"
#include "spn_rig.h"
#include "spvcomi.h"
#include "upvsap.h"

namespace {

using sps_rig::As;
using sps_rig::Bytes;
using sps_rig::Of;
using sps_rig::Prefix;

class SppFiles : public UpvTest {};

// EF PUCT's price (GSM 11.11 10.3.9): EPPU (12 bits) × 10^EX, or / 10^EX with the sign bit.
TEST_F(SppFiles, PricePerUnitDecodesAsGsm1111) {
  const struct {
    u8 o4, o5;
    double value;
  } rows[] = {{0x01, 0x22, 180.0}, {0x01, 0x32, 1.8},  {0x00, 0x05, 5.0},   {0xFF, 0x0F, 4095.0},
              {0x00, 0xE1, 1e7},   {0x00, 0xF1, 1e-7}, {0x7D, 0x00, 2000.0}};
  for (const auto& r : rows) {
    const u8 p[2] = {r.o4, r.o5};
    EXPECT_DOUBLE_EQ(spp7_104GSMtofloat(p), r.value) << std::hex << int(r.o4) << " " << int(r.o5);
  }
}

// A save's order: each asked code moved to the place of its rank.
TEST_F(SppFiles, LanguageOrderOfASave) {
  const struct {
    Bytes file, asked, result;
  } rows[] = {
      {{0, 3, 1}, {1, 0}, {1, 0, 3}},        // {English, German} on {German, French, English}
      {{0, 3, 1}, {3}, {3, 0, 1}},           // French first
      {{0, 3, 1}, {2}, {2, 0, 3}},           // Italian, not on the card: the last drops out
      {{0, 3, 1}, {1, 0, 3, 2}, {1, 0, 3}},  // ranks beyond the file ignored
      {{0xFF, 0xFF}, {4}, {4, 0xFF}},        // an empty list
  };
  for (const auto& r : rows) {
    Bytes list = r.file;
    for (std::size_t i = 0; i < r.asked.size(); ++i)
      spp6_102UpdLanguagePriority(static_cast<u8>(list.size()), list.data(), r.asked[i], static_cast<u8>(i));
    EXPECT_EQ(list, r.result);
  }
}

// CPHS CSP: (service group, services) pairs in any order, each group at its place.
TEST_F(SppFiles, CustomerServiceProfileGroups) {
  const Bytes csp = {0x02, 0x80, 0x06, 0x80, 0xC0, 0x40, 0xD5, 0xFF, 0x42, 0x11, 0x09};  // an odd octet at the end
  t_spp_ReadCustomerServiceProfileCnf c;
  spp3_100CspToRecord(csp.data(), static_cast<u16>(csp.size()), &c);
  EXPECT_EQ(c.v_NumberOfServiceGroupeCode, 5);
  EXPECT_EQ(c.v_CallRestriction, 0x80);
  EXPECT_EQ(c.v_CPHSTeleservices, 0x80);
  EXPECT_EQ(c.v_ValueAddedServices, 0x40);
  EXPECT_EQ(c.v_InformationNumbers, 0xFF);
  EXPECT_EQ(c.v_CallOffering, 0);
  EXPECT_EQ(c.v_Phase2PlusServices, 0);
  EXPECT_EQ(spp6_103LanguageEntry(1), 1);
  EXPECT_EQ(spp6_103LanguageEntry(240), 20);
  EXPECT_EQ(spp6_103LanguageEntry(99), 255);
}

const std::string kUser = "read=chv1 update=chv1 increase=never invalidate=adm rehabilitate=adm";

struct Spp {
  sps_rig::Rig rig;
  explicit Spp(const std::string& extra) : rig(spn_rig::profile(extra)) {
    rig.appi_from(PROCESS_ACC, PROCESS_SPP, SPV_PAP_START_INIT_FIELDLEV_REQ, {SPP_INIT_FIELDLEV, 0});
    rig.run();
    rig.clear();
  }
  Bytes ef(u16 id) {
    const board::SimFiles::Ef* e = rig.card.card->files().ef(0x7F20, id);
    return e != nullptr ? e->data : Bytes{};
  }
};

// EF PUCT "EUR" at 1.8 per unit, then a save of the currency alone ("GBP", the price's value all
// ones): the price octets stay as the card holds them.
TEST(SppCard, PricePerUnitReadAndCurrencySave) {
  Spp s("ef 3f00/7f20/6f41 transparent " + kUser + " data=4555520132\n");
  s.rig.appi_from(PROCESS_MMI, PROCESS_SPP, APPI_PAP_READ_PUCT_REQ, {});
  s.rig.run();
  auto c = As<t_spp_ReadPuctCnf>(s.rig.appi(PROCESS_MMI, APPI_PAP_READ_PUCT_CNF));
  EXPECT_STREQ(c.v_CurrencyCodeValue, "EUR");
  EXPECT_EQ(c.a_PricePerUnitValue[0], 0x01);
  EXPECT_EQ(c.a_PricePerUnitValue[1], 0x32);
  EXPECT_DOUBLE_EQ(c.v_PricePerUnitValue, 1.8);
  t_spp_SavePuctReq r{};
  std::memcpy(r.v_CurrencyCodeValue, "GBP", 4);
  r.a_PricePerUnitValue[0] = 0x55;
  std::memset(&r.v_PricePerUnitValue, 0xFF, sizeof r.v_PricePerUnitValue);
  s.rig.appi_from(PROCESS_MMI, PROCESS_SPP, APPI_PAP_SAVE_PUCT_REQ, Of(r));
  s.rig.run();
  EXPECT_EQ(s.ef(0x6F41), (Bytes{'G', 'B', 'P', 0x01, 0x32}));
  c = As<t_spp_ReadPuctCnf>(s.rig.appi(PROCESS_MMI, APPI_PAP_SAVE_PUCT_CNF));
  EXPECT_STREQ(c.v_CurrencyCodeValue, "GBP");
  EXPECT_DOUBLE_EQ(c.v_PricePerUnitValue, 1.8);
  // A price (0x01 0x22: 180) without a currency.
  r = {};
  r.v_CurrencyCodeValue[0] = static_cast<char>(0xFF);
  r.a_PricePerUnitValue[0] = 0x01;
  r.a_PricePerUnitValue[1] = 0x22;
  r.v_PricePerUnitValue = 180.0f;
  s.rig.appi_from(PROCESS_MMI, PROCESS_SPP, APPI_PAP_SAVE_PUCT_REQ, Of(r));
  s.rig.run();
  EXPECT_EQ(s.ef(0x6F41), (Bytes{'G', 'B', 'P', 0x01, 0x22}));
}

// The default card's EF PUCT needs CHV2 to be written: the save is refused with the verdict.
TEST(SppCard, PricePerUnitSaveWithoutUpdateRightIsRefused) {
  Spp s("");
  t_spp_SavePuctReq r{};
  std::memcpy(r.v_CurrencyCodeValue, "GBP", 4);
  s.rig.appi_from(PROCESS_MMI, PROCESS_SPP, APPI_PAP_SAVE_PUCT_REQ, Of(r));
  s.rig.run();
  const auto e = As<t_spp_Err>(s.rig.appi(PROCESS_MMI, APPI_PAP_SAVE_PUCT_ERR));
  EXPECT_EQ(e.v_CauseSelect, 16);
  EXPECT_NE(e.v_Cause & 0x0F, 2);
  EXPECT_EQ(s.ef(0x6F41), (Bytes{0xFF, 0xFF, 0xFF, 0x00, 0x00}));
}

// EF LP {German, French, English}: read in file order, a save of {English, German} gives
// {English, German, French} on the card.
TEST(SppCard, LanguagePreferenceReadAndSave) {
  Spp s(
      "ef 3f00/7f20/6f05 transparent read=always update=chv1 increase=never invalidate=adm rehabilitate=adm "
      "data=000301\n");
  s.rig.appi_from(PROCESS_MMI, PROCESS_SPP, APPI_PAP_READ_LANGUAGE_REQ, {});
  s.rig.run();
  auto c = As<t_spp_ReadLanguageCnf>(s.rig.appi(PROCESS_MMI, APPI_PAP_READ_LANGUAGE_CNF));
  ASSERT_EQ(c.v_NumberOfLanguages, 3);
  EXPECT_EQ(Bytes(c.a_ListOfPreferedLanguages, c.a_ListOfPreferedLanguages + 3), (Bytes{0, 3, 1}));
  t_spp_SaveLanguageReq r{};
  r.v_NumberOfLanguages = 2;
  r.a_ListOfPreferedLanguages[0] = 1;
  r.a_ListOfPreferedLanguages[1] = 0;
  s.rig.appi_from(PROCESS_MMI, PROCESS_SPP, APPI_PAP_SAVE_LANGUAGE_REQ, Of(r));
  s.rig.run();
  EXPECT_EQ(s.ef(0x6F05), (Bytes{1, 0, 3}));
  const auto sc = As<t_spp_SaveLanguageCnf>(s.rig.appi(PROCESS_MMI, APPI_PAP_SAVE_LANGUAGE_CNF));
  EXPECT_EQ(sc.v_NumberOfLanguages, 2);
  // The set-up record without a language list allows every language of the table.
  EXPECT_EQ(c.v_SupportedLanguages, 0xFFFFFFF0u);
  // A code outside the table of languages is refused (30), the file untouched.
  r.a_ListOfPreferedLanguages[1] = 99;
  s.rig.appi_from(PROCESS_MMI, PROCESS_SPP, APPI_PAP_SAVE_LANGUAGE_REQ, Of(r));
  s.rig.run();
  EXPECT_EQ(As<t_spp_Err>(s.rig.appi(PROCESS_MMI, APPI_PAP_SAVE_LANGUAGE_ERR)).v_Cause, 30);
  EXPECT_EQ(s.ef(0x6F05), (Bytes{1, 0, 3}));
}

// The CSP start-up: without the file no alternate line service; with value-added services whose
// PLMN-mode bit (7) is 0, network selection goes back to automatic (block 0x0F05 bits 25-24).
TEST(SppCard, CustomerServiceProfileAtStartUp) {
  {
    SCOPED_TRACE("no CSP");
    Spp s(
        "ef 3f00/7f20/6f16 transparent read=chv1 update=adm increase=never invalidate=adm rehabilitate=adm "
        "data=02fc0f\n");
    s_upv_SimFlags.v_Als = 1;
    s.rig.appi_from(PROCESS_ACC, PROCESS_SPP, SPV_PAP_START_INIT_CSP_REQ, {SPP_INIT_CSP, SPV_START_INIT_ANSWER});
    s.rig.run();
    EXPECT_EQ(s.rig.appi(PROCESS_ACC, SPV_START_INIT_CNF)[0], SPP_INIT_CSP);
    EXPECT_EQ(s_upv_SimFlags.v_Als, 0);
  }
  {
    SCOPED_TRACE("CSP with ALS and PLMN mode 0");
    Spp s(
        "ef 3f00/7f20/6f15 transparent read=chv1 update=adm increase=never invalidate=adm rehabilitate=adm "
        "data=0680c000ffff\n");
    Bytes settings = s.rig.block(0x0F05, 12);
    ASSERT_EQ(settings.size(), 12u);
    settings[0] = static_cast<u8>((settings[0] & ~3) | 1);  // manual selection
    settings[2] = static_cast<u8>(settings[2] & ~0x1C);     // no line selected
    s.rig.save_block(0x0F05, settings);
    s.rig.appi_from(PROCESS_ACC, PROCESS_SPP, SPV_PAP_START_INIT_CSP_REQ, {SPP_INIT_CSP, SPV_START_INIT_ANSWER});
    s.rig.run();
    EXPECT_EQ(s.rig.appi(PROCESS_ACC, SPV_START_INIT_CNF)[0], SPP_INIT_CSP);
    EXPECT_EQ(s_upv_SimFlags.v_Als, 1);
    const Bytes after = s.rig.block(0x0F05, 4);
    EXPECT_EQ(after[0] & 3, 0);         // automatic
    EXPECT_EQ((after[2] >> 2) & 7, 1);  // line 1 selected
  }
}

// The status relays: a ciphering indication is one event (the next battery indication reports
// cipher 0), the plugged-at-power-on flag is seen once.
TEST(SppCard, StatusIndicationsReportEventsOnce) {
  Spp s("");
  s.rig.kernel_from(PROCESS_RR, PROCESS_SPP, RR_SPP_CIPHERING_IND, {1});
  s.rig.run();
  s.rig.kernel_from(PROCESS_ENV, PROCESS_SPP, MOBI_ENV_BAT_STATUS_IND, {80, 1, 0, 2, 0, 1});
  s.rig.run();
  s.rig.kernel_from(PROCESS_RR, PROCESS_SPP, RR_SPP_FIELD_STRENGTH_IND, {40});
  s.rig.run();
  std::vector<t_spp_StatusInd> got;
  for (const Bytes& b : s.rig.raw(PROCESS_MMI, APPI_PAP_BAT_FIELD_STATUS_IND))
    got.push_back(As<t_spp_StatusInd>(Bytes(b.begin() + 4, b.end())));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].v_Cipher, 1);
  EXPECT_EQ(got[1].v_Cipher, 0);
  EXPECT_EQ(got[1].v_BatLevel, 80);
  EXPECT_EQ(got[1].v_Plugged_PowerOn, 1);
  EXPECT_EQ(got[2].v_Plugged_PowerOn, 0);
  EXPECT_EQ(got[2].v_FieldStrength, 40);
  EXPECT_EQ(got[2].v_Cipher, 0);
  s.rig.appi_from(PROCESS_MMI, PROCESS_SPP, APPI_PAP_ACTIVATION_REQ, {7});
  s.rig.run();
  EXPECT_EQ(s.rig.appi(PROCESS_MMI, APPI_PAP_ACTIVATION_ERR)[0], 7);
}

// A measurement asked while a card file is read goes to the radio after the file's answer.
TEST(SppCard, MeasurementDuringACardReadIsServedAfterIt) {
  Spp s("ef 3f00/7f20/6f41 transparent " + kUser + " data=4555520132\n");
  s.rig.appi_from(PROCESS_MMI, PROCESS_SPP, APPI_PAP_READ_PUCT_REQ, {});
  s.rig.appi_from(PROCESS_MMI, PROCESS_SPP, APPI_PAP_NET_MEASURE_INF_REQ, {});
  s.rig.run();
  std::size_t cnf = 0, req = 0, i = 0;
  for (const auto& r : s.rig.card.rig.received()) {
    ++i;
    if (r.process == PROCESS_MMI && r.type == APPI_PAP_READ_PUCT_CNF) cnf = i;
    if (r.process == PROCESS_RR && r.type == RR_SPP_MEASURE_REQ) req = i;
  }
  ASSERT_NE(cnf, 0u);
  ASSERT_NE(req, 0u);
  EXPECT_LT(cnf, req);
  // RR's answer: the length octet 16 and the 16 octets of a Measurement Results element (GSM
  // 04.08 10.5.2.20: RXLEV-FULL 50, one neighbour at RXLEV 35 with BSIC 7), then the BCCH
  // channel list of ARFCN 30 (GSM 11.14 12.29). All 16 octets reach the toolkit (12.22).
  const std::vector<u8> nmr = {0x32, 0x00, 0x00, 0x63, 0x00, 0xE0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<u8> body = {16};
  body.insert(body.end(), nmr.begin(), nmr.end());
  body.insert(body.end(), {2, 0x07, 0x80});
  s.rig.kernel_from(PROCESS_RR, PROCESS_SPP, RR_SPP_MEASURE_CNF, body);
  s.rig.run();
  const auto m = As<t_spp_NetworkMeasurementInfosCnf>(s.rig.appi(PROCESS_MMI, APPI_PAP_NET_MEASURE_INF_CNF));
  ASSERT_EQ(m.s_NetworkMeasurementResult.v_Length, 16);
  EXPECT_TRUE(std::equal(nmr.begin(), nmr.end(), m.s_NetworkMeasurementResult.a_Contents));
  EXPECT_EQ(m.s_BcchChannelList.v_Length, 2);
  EXPECT_EQ(m.s_BcchChannelList.a_Contents[0], 0x07);
  EXPECT_EQ(m.s_BcchChannelList.a_Contents[1], 0x80);
}

}  // namespace
