// USSD (GSM 04.90) through the supplementary-services supervisor: the text coding against
// libosmogsm's GSM 03.38 packing, the phase 1 fall-back, and the network's own requests with
// the first application answer going out. The test plays the user interface, the access
// process and the SS entity, as in sps_supervisor_test.cpp.
#include <gtest/gtest.h>

#include <cstring>

#include "../upvi/upv_reports.h"
#include "accessi.h"
#include "l23cmr.h"
#include "osmo_numbers.h"
#include "rtkconf.h"
#include "sps_rig.h"
#include "spn_rig.h"
#include "spvssi.h"

namespace {

using sps_rig::As;
using sps_rig::Bytes;
using sps_rig::Of;
using sps_rig::Prefix;

class SpsUssdText : public UpvTest {};

Bytes Format(u8 alphabet, const char* text) {
  u8 out[200];
  const u16 n = sps2_104FormatUssd(alphabet, text, out, sizeof out);
  return n == 0xFFFF ? Bytes{} : Bytes(out, out + n);
}

// GSM 03.38 6.1.2.3.1: 7 characters leave 7 spare bits, filled with CR; 8 fill 7 octets; a text
// ending with CR on an octet boundary gets a second CR (8 octets).
TEST_F(SpsUssdText, SevenBitPackingAsGsm0338AndLibosmogsm) {
  for (const char* t : {"*100#", "1234567", "12345678", "1234567\r", "Your balance is 42.00", "123456789012345"})
    EXPECT_EQ(Format(0, t), osmo_numbers::encode_7bit_ussd(t)) << t;
  EXPECT_EQ(Format(0, "1234567").size(), 7u);
  EXPECT_EQ(Format(0, "12345678").size(), 7u);
  EXPECT_EQ(Format(0, "1234567\r").size(), 8u);
  EXPECT_EQ(Format(1, "abc"), (Bytes{'a', 'b', 'c'}));
  const char ucs2[] = {'\x80', 2, 0, 'H', 0, 'i', 0};
  EXPECT_EQ(Format(2, ucs2), (Bytes{0, 'H', 0, 'i'}));
  EXPECT_TRUE(Format(7, "abc").empty());
  EXPECT_EQ(Taken(), std::vector<std::uint32_t>{0x6B026800});
}

// The network's texts, each decoded within its length.
TEST_F(SpsUssdText, NetworkTextsAreDecodedWithinTheirLengths) {
  const Bytes seven = osmo_numbers::encode_7bit_ussd("1234567");  // 8 septets, the last a CR filler
  const Bytes eight = osmo_numbers::encode_7bit_ussd("12345678");
  const Bytes lang = osmo_numbers::encode_7bit_ussd("en\rHello");          // DCS 0x10: language, CR, text
  const Bytes ucs2_lang = {0x65, 0x37, 0x00, 'H', 0x00, 'i', 0x00, 0x0D};  // "en" packed, "Hi", CR
  const Bytes ucs2 = {0x04, 0x14, 0x00, 'a'};                              // Д a
  const Bytes latin = {'O', 'K', '!'};
  const struct {
    const char* what;
    bool has_dcs;
    u8 dcs;
    Bytes in;
    u8 alphabet;
    const char* text;
  } rows[] = {
      {"7 characters and the CR filler", true, 0x0F, seven, 0, "1234567"},
      {"8 characters", true, 0x0F, eight, 0, "12345678"},
      {"language prefix", true, 0x10, lang, 0, "Hello"},
      {"UCS-2 with a language prefix", true, 0x11, ucs2_lang, 2, "Hi"},
      {"UCS-2", true, 0x48, ucs2, 2,
       "\xD0\x94"
       "a"},
      {"8-bit", true, 0x44, latin, 1, "OK!"},
      {"no dcs: 8-bit", false, 0, latin, 1, "OK!"},
      {"empty", true, 0x0F, {}, 0, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    t_sps_UssdString u;
    sps4_101UssdString(r.has_dcs, r.dcs, r.in.data(), static_cast<u16>(r.in.size()), &u);
    EXPECT_EQ(u.v_Alphabet, r.alphabet);
    EXPECT_STREQ(u.a_UssdString, r.text);
  }
  // A string longer than any the network may send fills the record and no more.
  const Bytes big(255, 0x41);
  t_sps_UssdString u;
  sps4_101UssdString(true, 0x44, big.data(), static_cast<u16>(big.size()), &u);
  EXPECT_EQ(std::strlen(u.a_UssdString), sizeof u.a_UssdString - 1);
  sps4_101UssdString(true, 0x0F, big.data(), static_cast<u16>(big.size()), &u);
  EXPECT_LT(strnlen(u.a_UssdString, sizeof u.a_UssdString), sizeof u.a_UssdString);
}

// A phase 1 network rejects processUnstructuredSS-Request (invoke problem 0x81, unrecognised
// operation 1): the text goes once more as processUnstructuredSS-Data in 8-bit; a second
// rejection ends the request.
TEST(SpsUssd, PhaseTwoRejectionIsRetriedOnceAsPhaseOne) {
  sps_rig::Rig rig(spn_rig::profile());
  t_upv_AppiUnstructuredSendReq r{};
  r.v_UssdType = 1;
  std::strcpy(r.s_UssdString.a_UssdString, "*100#");
  rig.appi_from(PROCESS_MMI, PROCESS_SPS, APPI_SS_UNSTRUCTURED_SEND_REQ, Of(r));
  rig.run();
  const Bytes chk = rig.appi(PROCESS_ACC, SPV_CHECK_RESTRICTION_REQ);
  ASSERT_GE(chk.size(), 8u);
  EXPECT_EQ(Prefix(chk, 1), Bytes{2});  // a USSD string
  EXPECT_EQ(chk[4], 0);                 // digits, '*' and '#' only
  rig.appi_from(PROCESS_ACC, PROCESS_SPS, SPV_CHECK_RESTRICTION_CNF, Bytes(172, 0));
  rig.run();
  const Bytes packed = osmo_numbers::encode_7bit_ussd("*100#");
  Bytes want = {161, 59, 0, 0, 0, 0, 0, 1, 0x0F, static_cast<u8>(packed.size())};
  want.insert(want.end(), packed.begin(), packed.end());
  auto reqs = rig.raw(PROCESS_CMR, CAPI_SS_FACILITY_REQ);
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(Prefix(reqs[0], want.size()), want);
  const Bytes problem = {0x81, 0x01};
  for (int i = 0; i < 2; ++i) {
    rig.capi_to_sps(CAPI_SS_FACILITY_CNF, {{1, nullptr, 0}, {0xA4, nullptr, 0}, {0, problem.data(), 2}});
    rig.run();
  }
  reqs = rig.raw(PROCESS_CMR, CAPI_SS_FACILITY_REQ);
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(Prefix(reqs[1], 13), (Bytes{161, 19, 0, 0, 0, 0, 0, 0, 5, '*', '1', '0', '0'}));
  const auto e = As<t_sps_SsCommandErr>(rig.appi(PROCESS_MMI, APPI_SS_UNSTRUCTURED_SEND_ERR));
  EXPECT_EQ(e.v_CauseSelect, 0x81);
  EXPECT_EQ(e.v_Cause, 1);
  EXPECT_EQ(e.v_RestrictionType, 2);
  EXPECT_EQ(rig.count(PROCESS_MMI, APPI_SS_UNSTRUCTURED_SEND_CNF), 0u);
}

// A component answer without its component value (the network's octets give no invoke kind):
// reported, and the request ends with its error; the handset goes on (the next request is served).
TEST(SpsUssd, AComponentWithoutItsValueEndsTheRequestWithItsError) {
  sps_rig::Rig rig(spn_rig::profile());
  for (int round = 0; round < 2; ++round) {
    t_upv_AppiUnstructuredSendReq r{};
    r.v_UssdType = 1;
    std::strcpy(r.s_UssdString.a_UssdString, "*100#");
    rig.appi_from(PROCESS_MMI, PROCESS_SPS, APPI_SS_UNSTRUCTURED_SEND_REQ, Of(r));
    rig.run();
    rig.appi_from(PROCESS_ACC, PROCESS_SPS, SPV_CHECK_RESTRICTION_CNF, Bytes(172, 0));
    rig.run();
    ASSERT_EQ(rig.raw(PROCESS_CMR, CAPI_SS_FACILITY_REQ).size(), static_cast<std::size_t>(round + 1));
    // The component's class octet, and the message ends there.
    u8 buf[400] = {};
    const t_guf_CapiValue v[] = {{1, nullptr, 0}};
    const u16 len = guf3_5CapiBuildMsg(CAPI_SS_FACILITY_CNF, buf, sizeof buf, v, 1);
    ASSERT_GT(len, GUF_CAPI_HEADER + 1);
    rig.kernel_from(PROCESS_SS, PROCESS_SPS, CAPI_SS_FACILITY_CNF,
                    Bytes(buf + GUF_CAPI_HEADER, buf + GUF_CAPI_HEADER + 1));
    rig.run();
    EXPECT_EQ(rig.count(PROCESS_MMI, APPI_SS_UNSTRUCTURED_SEND_ERR), static_cast<std::size_t>(round + 1));
    EXPECT_EQ(rig.count(PROCESS_MMI, APPI_SS_UNSTRUCTURED_SEND_CNF), 0u);
    // The missing value is reported as a network answer without its cause.
    EXPECT_EQ(rig.card.rig.count_report(0x6B040100u), static_cast<std::size_t>(round + 1));
  }
}

// The network's unstructuredSS-Request (60): to the user interface; the first answer goes out
// as the return result, a later one is refused (cause 1); the end of the dialogue is told.
TEST(SpsUssd, NetworkRequestTakesTheFirstAnswer) {
  sps_rig::Rig rig(spn_rig::profile());
  const Bytes code = {0x02, 60}, dcs = {0x0F};
  const Bytes menu = osmo_numbers::encode_7bit_ussd("Menu");
  rig.capi_to_sps(CAPI_SS_FACILITY_IND, {{1, nullptr, 0},
                                         {0xA1, nullptr, 0},
                                         {0, code.data(), 2},
                                         {0, dcs.data(), 1},
                                         {0, menu.data(), static_cast<u16>(menu.size())}});
  rig.run();
  const auto ind = As<t_sps_AppiUnstructured>(rig.appi(PROCESS_MMI, APPI_SS_UNSTRUCTURED_IND));
  EXPECT_STREQ(ind.s_UssdString.a_UssdString, "Menu");
  t_sps_AppiUnstructured answer{};
  std::strcpy(answer.s_UssdString.a_UssdString, "1");
  rig.appi_from(PROCESS_MMI, PROCESS_SPS, APPI_SS_UNSTRUCTURED_RSP, Of(answer));
  rig.run();
  rig.appi_from(PROCESS_ATPCTM, PROCESS_SPS, APPI_SS_UNSTRUCTURED_RSP, Of(answer));
  rig.run();
  const auto rsp = rig.raw(PROCESS_CMR, CAPI_SS_FACILITY_RSP);
  ASSERT_EQ(rsp.size(), 1u);
  const Bytes one = osmo_numbers::encode_7bit_ussd("1");
  Bytes want = {0xA2, 60, 1, 0x0F, static_cast<u8>(one.size())};
  want.insert(want.end(), one.begin(), one.end());
  EXPECT_EQ(Prefix(rsp[0], want.size()), want);
  const auto e = As<t_sps_SsCommandErr>(rig.appi(PROCESS_ATPCTM, APPI_SS_UNSTRUCTURED_SEND_ERR));
  EXPECT_EQ(e.v_CauseSelect, 16);
  EXPECT_EQ(e.v_Cause, 1);
  rig.kernel_from(PROCESS_SS, PROCESS_SPS, CAPI_SS_FACILITY_COMPLETE_IND, {});
  rig.run();
  EXPECT_EQ(rig.count(PROCESS_MMI, APPI_SS_SESSION_COMPLETE_IND), 1u);
}

}  // namespace
