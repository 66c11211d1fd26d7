// The supplementary-services supervisor on the booted handset with the card model: the
// test plays the user interface (51), the access process (34: restriction checks) and the
// SS entity / router (the network's components, in the facility scanner's layout of
// l23guf.h). Expected octets are GSM 09.02 / 04.80 values (SS codes, basic services,
// SS-Status bits) and the CAPI SS layout of l23cmr.h.
#include <gtest/gtest.h>

#include <cstring>

#include "accessi.h"
#include "hfd2pro.h"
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

constexpr u8 kMmi = PROCESS_MMI, kAcc = PROCESS_ACC, kSps = PROCESS_SPS, kCmr = PROCESS_CMR;
const std::string kFlags =
    "ef 3f00/7f20/6f13 transparent read=chv1 update=chv1 increase=never invalidate=adm "
    "rehabilitate=adm data=5555\n";

struct Sps {
  sps_rig::Rig rig;
  explicit Sps(const std::string& extra = "") : rig(spn_rig::profile(extra)) {}
  // A request from the user interface, passed by the access process's check.
  void request(u16 op, const t_upv_AppiCommands& body, bool pass = true) {
    rig.appi_from(kMmi, kSps, op, Of(body));
    rig.run();
    ASSERT_EQ(rig.count(kAcc, SPV_CHECK_RESTRICTION_REQ), 1u);
    if (pass) rig.appi_from(kAcc, kSps, SPV_CHECK_RESTRICTION_CNF, Bytes(172, 0));
    rig.run();
  }
  Bytes facility_req() {
    const auto r = rig.raw(kCmr, CAPI_SS_FACILITY_REQ);
    EXPECT_EQ(r.size(), 1u);
    return r.empty() ? Bytes{} : r.back();
  }
  // The network's return result of operation `op` with positions p3... of its result.
  void result(u8 op, std::vector<Bytes> positions) {
    const Bytes code = {0x02, op};
    std::vector<t_guf_CapiValue> v = {{1, nullptr, 0}, {0xA2, nullptr, 0}, {0, code.data(), 2}};
    for (const Bytes& p : positions) v.push_back({0, p.empty() ? nullptr : p.data(), static_cast<u16>(p.size())});
    rig.capi_to_sps(CAPI_SS_FACILITY_CNF, v);
    rig.run();
  }
};

t_upv_AppiCommands Erasure(u8 ss, u8 bs) {
  t_upv_AppiCommands c{};
  c.s_Erasure = {0, ss, bs};
  return c;
}

// A length-prefixed item.
Bytes L(const Bytes& b) {
  Bytes o{static_cast<u8>(b.size())};
  o.insert(o.end(), b.begin(), b.end());
  return o;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes o;
  for (const Bytes& p : parts) o.insert(o.end(), p.begin(), p.end());
  return o;
}

// The requests as connection management gets them (CAPI_SS_FACILITY_REQ: the invoke octet,
// operation, SS code, basic service {type, code}, forwarded-to number, subaddress, no-reply
// time, dcs, string), and the string the access process checks.
TEST(SpsSupervisor, RequestsReachConnectionManagementAsGsm0902Operations) {
  {
    SCOPED_TRACE("erasure of CFU for facsimile (basic service 13: teleservice 0x60)");
    Sps s;
    s.request(APPI_SS_ERASURE_REQ, Erasure(0x21, 13));
    const Bytes chk = s.rig.appi(kAcc, SPV_CHECK_RESTRICTION_REQ);
    ASSERT_GE(chk.size(), 4u + 2 + 9);
    EXPECT_EQ(chk[0], 1);  // an SS string
    EXPECT_STREQ(reinterpret_cast<const char*>(chk.data() + 6), "##21**13#");
    EXPECT_EQ(Prefix(s.facility_req(), 12), (Bytes{161, 11, 1, 0x21, 2, 0, 0x60, 0, 0, 0, 0, 0}));
  }
  {
    SCOPED_TRACE("registration of CFU without basic service: the number in BCD");
    Sps s;
    t_upv_AppiCommands c{};
    c.s_Registration = {0, 0x21, 255, 255, {0x81, 0, "0123456789"}};
    s.request(APPI_SS_REGISTRATION_REQ, c);
    const Bytes bcd = osmo_numbers::encode_bcd("0123456789", 0x81);  // length, type, digits
    Bytes want = {161, 10, 1, 0x21, 0};
    want.insert(want.end(), bcd.begin(), bcd.end());
    want.insert(want.end(), {0, 0, 0, 0});
    EXPECT_EQ(Prefix(s.facility_req(), want.size()), want);
  }
  {
    SCOPED_TRACE("activation of call waiting for telephony (11): all speech services, 0x10");
    Sps s;
    t_upv_AppiCommands c{};
    c.s_Activation = {0, 0x41, 11, ""};
    s.request(APPI_SS_ACTIVATION_REQ, c);
    EXPECT_EQ(Prefix(s.facility_req(), 7), (Bytes{161, 12, 1, 0x41, 2, 0, 0x10}));
  }
  {
    SCOPED_TRACE("password registration without SS code: all barring services (0x90)");
    Sps s;
    t_upv_AppiCommands c{};
    c.s_RegisterPassword = {0, 255, "1234", "5678", "5678"};
    s.request(APPI_SS_REGISTER_PASSWORD_REQ, c);
    EXPECT_EQ(Prefix(s.facility_req(), 5), (Bytes{161, 17, 1, 0x90, 0}));
  }
}

// A refused check answers the request with the access process's causes; nothing goes out.
TEST(SpsSupervisor, RefusedCheckAnswersTheRequester) {
  Sps s;
  s.request(APPI_SS_ERASURE_REQ, Erasure(0x21, 255), false);
  s.rig.appi_from(kAcc, kSps, SPV_CHECK_RESTRICTION_ERR, {16, 8, 1});
  s.rig.run();
  const auto e = As<t_sps_SsCommandErr>(s.rig.appi(kMmi, APPI_SS_ERASURE_REQ + APPI_SS_ERR));
  EXPECT_EQ(e.v_CauseSelect, 16);
  EXPECT_EQ(e.v_Cause, 8);
  EXPECT_EQ(e.s_SsRestriction.v_OperationType, SPS_OP_ERASURE);
  EXPECT_EQ(s.rig.count(kCmr, CAPI_SS_FACILITY_REQ), 0u);
}

// Interrogation of CFU answered with forwarding features for telephony (0x11) and facsimile
// (0x60), both active (SS-Status P R A): the confirmation, the CPHS flags of line 1 and fax
// (0x0A), block 0x0F3F and EF 6F13 written; the same answer again writes nothing.
TEST(SpsSupervisor, ForwardingFeaturesSetTheCphsFlagsOnce) {
  Sps s(kFlags);
  s.rig.appi_from(kAcc, kSps, SPV_SS_START_INIT_CFUFLAG_REQ, {SPS_CFU_INIT_ID, SPV_START_INIT_ANSWER});
  s.rig.run();
  EXPECT_EQ(Prefix(s.rig.appi(kAcc, SPV_START_INIT_CNF), 2), (Bytes{SPS_CFU_INIT_ID, 255}));
  EXPECT_EQ(s.rig.block(0x0F3F, 1), Bytes{0x55});
  const Bytes number = {0x91, 0x94, 0x21, 0x43, 0xF5};  // +4912345
  const Bytes f1 = L(Cat({L({0, 0x11}), L({0x07}), L(number)}));
  const Bytes f2 = L(Cat({L({0, 0x60}), L({0x07})}));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    s.rig.clear();
    s.rig.card.apdus.clear();
    t_upv_AppiCommands c{};
    c.s_Interrogation = {0, 0x21, 255, 255};
    s.request(APPI_SS_INTERROGATION_REQ, c);
    EXPECT_EQ(Prefix(s.facility_req(), 5), (Bytes{161, 14, 1, 0x21, 0}));
    s.result(14, {{}, {}, Cat({f1, f2})});
    const auto cnf = As<t_sps_AppiInterrogationCnf>(s.rig.appi(kMmi, APPI_SS_INTERROGATION_REQ + APPI_SS_CNF));
    EXPECT_EQ(cnf.v_SsCode, 0x21);
    ASSERT_EQ(cnf.v_NumberOfSSFeatures, 2);
    EXPECT_EQ(cnf.a_Feature_Ss[0].v_BasicServiceCode, 11);
    EXPECT_EQ(cnf.a_Feature_Ss[0].v_SsStatus, 1);
    EXPECT_STREQ(cnf.a_Feature_Ss[0].s_LimitedPhoneNumber.a_PhoneNumber, "+4912345");
    EXPECT_EQ(cnf.a_Feature_Ss[1].v_BasicServiceCode, 13);
    EXPECT_EQ(cnf.a_Feature_Ss[1].v_NoReplyCondTime, 255);
    EXPECT_EQ(cnf.v_ClirOption, 255);
    EXPECT_EQ(s.rig.count(kMmi, APPI_SS_FEATURE_SS_IND), 1u);
    EXPECT_EQ(s.rig.block(0x0F3F, 1), Bytes{0x5A});
    const board::SimFiles::Ef* ef = s.rig.card.card->files().ef(0x7F20, 0x6F13);
    ASSERT_NE(ef, nullptr);
    EXPECT_EQ(ef->data, (Bytes{0x5A, 0x5A}));  // line 2 5 / line 1 A, data 5 / fax A
    std::size_t updates = 0;
    for (const std::string& a : s.rig.card.apdus) updates += a.rfind("a0d6", 0) == 0;  // UPDATE BINARY
    EXPECT_EQ(updates, round == 0 ? 1u : 0u);
  }
}

// SS-Status (GSM 09.02 17.7.4: Q 8, P 4, R 2, A 1): P and A for CLIP, which can neither be
// registered nor activated by the user, is active; for CFU it is not registered.
TEST(SpsSupervisor, SsStatusOfServicesTheUserCannotRegister) {
  for (const auto& [ss, status] : {std::pair<u8, u8>{0x11, 1}, {0x21, 0}}) {
    SCOPED_TRACE(int(ss));
    Sps s;
    t_upv_AppiCommands c{};
    c.s_Interrogation = {0, ss, 255, 255};
    s.request(APPI_SS_INTERROGATION_REQ, c);
    s.result(14, {{0x05}});
    const auto cnf = As<t_sps_AppiInterrogationCnf>(s.rig.appi(kMmi, APPI_SS_INTERROGATION_REQ + APPI_SS_CNF));
    EXPECT_EQ(cnf.v_NumberOfSSFeatures, 1);
    EXPECT_EQ(cnf.a_Feature_Ss[0].v_SsStatus, status);
  }
}

// The network's errors: a return error (callBarred 13), a reject (invoke problem 0x81,
// unrecognised operation 1), a RELEASE COMPLETE cause (0x49, 96), and a confirmation without
// its two first octets (a network failure, reported).
TEST(SpsSupervisor, NetworkErrorsAnswerTheRequest) {
  const struct {
    const char* what;
    std::vector<t_guf_CapiValue> cnf;
    u8 select, cause;
  } rows[] = {
      {"return error", {{1, nullptr, 0}, {0xA3, nullptr, 0}, {0, reinterpret_cast<const u8*>("\x02\x0D"), 2}}, 163, 13},
      {"reject", {{1, nullptr, 0}, {0xA4, nullptr, 0}, {0, reinterpret_cast<const u8*>("\x81\x01"), 2}}, 0x81, 1},
      {"release complete", {{0x49, nullptr, 0}, {96, nullptr, 0}}, 0x49, 96},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Sps s;
    s.request(APPI_SS_ERASURE_REQ, Erasure(0x21, 255));
    s.rig.capi_to_sps(CAPI_SS_FACILITY_CNF, r.cnf);
    s.rig.run();
    const auto e = As<t_sps_SsCommandErr>(s.rig.appi(kMmi, APPI_SS_ERASURE_REQ + APPI_SS_ERR));
    EXPECT_EQ(e.v_CauseSelect, r.select);
    EXPECT_EQ(e.v_Cause, r.cause);
  }
  Sps s;
  s.request(APPI_SS_ERASURE_REQ, Erasure(0x21, 255));
  s.rig.kernel_from(PROCESS_SS, kSps, CAPI_SS_FACILITY_CNF, {});
  s.rig.run();
  const auto e = As<t_sps_SsCommandErr>(s.rig.appi(kMmi, APPI_SS_ERASURE_REQ + APPI_SS_ERR));
  EXPECT_EQ(e.v_CauseSelect, 16);
  EXPECT_EQ(e.v_Cause, 34);
  EXPECT_TRUE(s.rig.card.rig.has_report(0x6B040100));
}

// getPassword (GSM 04.80 / 09.02 guidance 0 enterPW): the password the activation carried answers
// the first without the user; it is used once, the second asks the user.
TEST(SpsSupervisor, GetPasswordUsesTheRequestsPasswordOnce) {
  Sps s;
  t_upv_AppiCommands c{};
  c.s_Activation = {0, 0x92, 255, "1234"};
  s.request(APPI_SS_ACTIVATION_REQ, c);
  const Bytes guidance = {0};
  const Bytes code = {0x02, 18};
  for (int i = 0; i < 2; ++i) {
    s.rig.capi_to_sps(CAPI_SS_FACILITY_IND,
                      {{1, nullptr, 0}, {0xA1, nullptr, 0}, {0, code.data(), 2}, {0, guidance.data(), 1}});
    s.rig.run();
  }
  const auto rsp = s.rig.raw(kCmr, CAPI_SS_FACILITY_RSP);
  ASSERT_EQ(rsp.size(), 1u);
  // Return result, getPassword, no dcs, no string, the password.
  EXPECT_EQ(Prefix(rsp[0], 9), (Bytes{0xA2, 18, 0, 0, 4, '1', '2', '3', '4'}));
  EXPECT_EQ(Prefix(s.rig.appi(kMmi, APPI_SS_GET_PASSWORD_IND), 1), Bytes{0});  // enter password
  s.rig.appi_from(kMmi, kSps, APPI_SS_GET_PASSWORD_RSP, {'9', '8', '7', '6', 0});
  s.rig.run();
  const auto rsp2 = s.rig.raw(kCmr, CAPI_SS_FACILITY_RSP);
  ASSERT_EQ(rsp2.size(), 2u);
  EXPECT_EQ(Prefix(rsp2[1], 9), (Bytes{0xA2, 18, 0, 0, 4, '9', '8', '7', '6'}));
}

// Clear: at once refused with nothing pending; during an operation, the network's transaction
// released and the clear confirmed about a second later.
TEST(SpsSupervisor, ClearIsRefusedInIdleAndConfirmedAfterASecondOtherwise) {
  Sps s;
  s.rig.appi_from(kMmi, kSps, APPI_SS_CLEAR_REQ, {});
  s.rig.run(board::from_ms(50));
  EXPECT_EQ(s.rig.count(kMmi, APPI_SS_CLEAR_ERR), 1u);
  s.request(APPI_SS_ERASURE_REQ, Erasure(0x21, 255));
  s.rig.appi_from(kMmi, kSps, APPI_SS_CLEAR_REQ, {});
  s.rig.run(board::from_ms(900));
  EXPECT_EQ(s.rig.count(kCmr, CAPI_SS_CLEAR_REQ), 1u);
  EXPECT_EQ(s.rig.count(kMmi, APPI_SS_CLEAR_CNF), 0u);
  s.rig.run(board::from_ms(300));
  EXPECT_EQ(s.rig.count(kMmi, APPI_SS_CLEAR_CNF), 1u);
  EXPECT_EQ(s.rig.count(kMmi, APPI_SS_CLEAR_ERR), 1u);
}

// The network's component is outside input: a feature list of seven is taken to five, an item
// whose length passes its list ends the list there, a number too long for the record is dropped.
TEST(SpsSupervisor, FeatureListsAreReadWithinTheirBounds) {
  Sps s;
  t_upv_AppiCommands c{};
  c.s_Interrogation = {0, 0x21, 255, 255};
  s.request(APPI_SS_INTERROGATION_REQ, c);
  Bytes list;
  for (int i = 0; i < 7; ++i) list = Cat({list, L(Cat({L({0, 0x11}), L({0x07})}))});
  s.result(14, {{}, {}, list});
  auto cnf = As<t_sps_AppiInterrogationCnf>(s.rig.appi(kMmi, APPI_SS_INTERROGATION_REQ + APPI_SS_CNF));
  EXPECT_EQ(cnf.v_NumberOfSSFeatures, 5);
  s.rig.clear();
  s.request(APPI_SS_INTERROGATION_REQ, c);
  const Bytes long_number = L(Bytes(22, 0x11));               // 22 octets: more than a forwarded-to number holds
  const Bytes broken = {0x09, 0x02, 0x00, 0x60, 0x7F, 0x01};  // an item claiming 127 octets
  s.result(14, {{}, {}, Cat({L(Cat({L({0, 0x11}), L({0x07}), long_number})), broken})});
  cnf = As<t_sps_AppiInterrogationCnf>(s.rig.appi(kMmi, APPI_SS_INTERROGATION_REQ + APPI_SS_CNF));
  EXPECT_EQ(cnf.v_NumberOfSSFeatures, 1);
  EXPECT_EQ(cnf.a_Feature_Ss[0].v_BasicServiceCode, 11);
  EXPECT_STREQ(cnf.a_Feature_Ss[0].s_LimitedPhoneNumber.a_PhoneNumber, "");
}

// A USSD request in an alphabet USSD does not know is refused, nothing is checked or sent.
TEST(SpsSupervisor, UnknownUssdAlphabetIsRefused) {
  Sps s;
  t_upv_AppiCommands c{};
  c.s_Unstructured.s_UssdString.v_Alphabet = 7;
  std::strcpy(c.s_Unstructured.s_UssdString.a_UssdString, "*100#");
  s.rig.appi_from(kMmi, kSps, APPI_SS_UNSTRUCTURED_SEND_REQ, Of(c.s_Unstructured));
  s.rig.run();
  const auto e = As<t_sps_SsCommandErr>(s.rig.appi(kMmi, APPI_SS_UNSTRUCTURED_SEND_ERR));
  EXPECT_EQ(e.v_CauseSelect, 16);
  EXPECT_EQ(e.v_RestrictionType, 2);
  EXPECT_EQ(s.rig.count(kAcc, SPV_CHECK_RESTRICTION_REQ), 0u);
}

// The parser as a service: APPI_SS_CHECK_GSM_STRING_REQ answers with the parsed record.
TEST(SpsSupervisor, CheckGsmStringAnswersTheParse) {
  Sps s;
  t_sps_AppiCheckGsmStringReq r{};
  std::strcpy(r.a_String, "*#21#");
  s.rig.appi_from(kMmi, kSps, APPI_SS_CHECK_GSM_STRING_REQ, Of(r));
  s.rig.run();
  const auto p = As<t_upv_AppiSsRestriction>(s.rig.appi(kMmi, APPI_SS_CHECK_GSM_STRING_CNF));
  EXPECT_EQ(p.v_OperationType, SPS_OP_INTERROGATION);
  EXPECT_EQ(p.u_AppiCommands.s_Interrogation.v_SsCode, 0x21);
}

}  // namespace
