// The call supervisor: the CAPI set-up it writes (the CAPI call family's layout: length-
// prefixed parameters, 0 = absent; GSM 04.08 10.5.4.5 / 10.5.4.7 contents), emergency
// numbers (the built-in ones and the card's EF ECC, GSM 11.11 10.3.27), refusals, the
// incoming-call answers, release causes and repeat rules, in-call services as call
// control and the network answer them, and advice of charge with the card's EF ACM /
// EF ACMmax (GSM 11.11 10.3.17, 10.3.18; GSM 02.86 e-parameters), the network's
// notifySS forms (3GPP TS 24.080 NotifySS-Arg, checked by tshark's gsm_ss dissector) and
// the amplifier bytes on the board's I2C bus as a call's audio opens and closes.
#include <gtest/gtest.h>

#include "accessi.h"
#include "board/i2c_devices.h"
#include "dspif.h"
#include "hauif.h"
#include "hfm.h"
#include "hmel.h"
#include "settings.h"
#include "l23cmr.h"
#include "rtkconf.h"
#include "spc_rig.h"
#include "tshark.h"

namespace {

using spc_rig::Bytes;
using spc_rig::bytes;
using spc_rig::record;
using spc_rig::Rig;
using spc_rig::setup;

constexpr u8 kUi = PROCESS_MMI, kStk = PROCESS_STK, kAt = PROCESS_ATPCTM;

// ---- Formats ------------------------------------------------------------------------------------
Bytes SetupBody(const t_spc_AppiMoSetupReq& r) {
  u8 buf[200] = {};
  const u8 line = spc3_04GetLineAndBcListType(&r.s_BcList, r.v_ALSLineId);
  const u16 n = spc1_01BuildCallSetupReq(&r, line, buf, sizeof buf);
  EXPECT_GT(n, 8);
  return n > 8 ? Bytes(buf + 8, buf + n) : Bytes{};
}

TEST(SpcFormats, SetupRequestsCarryTheirParametersInOrder) {
  // Called number 1234567: IE length 5, unknown type / ISDN plan 0x81, BCD 21 43 65 F7.
  const Bytes called = {6, 5, 0x81, 0x21, 0x43, 0x65, 0xF7};
  struct Case {
    const char* what;
    void (*change)(t_spc_AppiMoSetupReq&);
    Bytes bearer, cug, clir, line, sub = {0};
  };
  const Case cases[] = {
      {"speech, nothing else", [](t_spc_AppiMoSetupReq&) {}, {0}, {0}, {0}, {0}},
      {"CUG 5 suppressed",
       [](t_spc_AppiMoSetupReq& r) { r.v_CugIndex = 5, r.v_CugSuppressIndication = 1; },
       {0},
       {2, 1, 5},
       {0},
       {0}},
      {"CUG 300",
       [](t_spc_AppiMoSetupReq& r) { r.v_CugIndex = 300, r.v_CugSuppressIndication = 1; },
       {0},
       {3, 1, 0x01, 0x2C},
       {0},
       {0}},
      {"CLIR suppression", [](t_spc_AppiMoSetupReq& r) { r.v_ClirSelect = 0xA1; }, {0}, {0}, {1, 0xA1}, {0}},
      // 9600 bit/s transparent data (ITC 1): the bearer {count 1, length 3, contents}, no line.
      {"data bearer",
       [](t_spc_AppiMoSetupReq& r) {
         r.s_BcList.s_BcList1.v_Length = 3;
         r.s_BcList.s_BcList1.a_Contents[0] = 0xA1, r.s_BcList.s_BcList1.a_Contents[1] = 0x88,
         r.s_BcList.s_BcList1.a_Contents[2] = 0x81;
       },
       {5, 1, 3, 0xA1, 0x88, 0x81},
       {0},
       {0},
       {0}},
      // Two bearers with their repeat indicator: {2, repeat, a, ..., b, ...}.
      {"two bearers",
       [](t_spc_AppiMoSetupReq& r) {
         r.s_BcList.v_RepeatIndicator = 1;
         r.s_BcList.s_BcList1.v_Length = 1, r.s_BcList.s_BcList1.a_Contents[0] = 0xA0;
         r.s_BcList.s_BcList2.v_Length = 1, r.s_BcList.s_BcList2.a_Contents[0] = 0xA3;
       },
       {6, 2, 1, 1, 0xA0, 1, 0xA3},
       {0},
       {0},
       {0}},
      {"second line", [](t_spc_AppiMoSetupReq& r) { r.v_ALSLineId = 1; }, {0}, {0}, {0}, {1, 1}},
      // A user-specified called party subaddress (3GPP TS 24.008 10.5.4.8: octet 3 0xA0, then the
      // information): the IE's value with its length octet.
      {"subaddress",
       [](t_spc_AppiMoSetupReq& r) {
         r.s_CalledSubAddress = {4, {0xA0, 0x12, 0x34, 0x56}};
       },
       {0},
       {0},
       {0},
       {0},
       {5, 4, 0xA0, 0x12, 0x34, 0x56}},
      // The IE holds at most 21 octets of contents (23 in all): a longer length is left out.
      {"subaddress too long",
       [](t_spc_AppiMoSetupReq& r) {
         r.s_CalledSubAddress.v_Length = 22;
         r.s_CalledSubAddress.a_Contents[0] = 0x80;
       },
       {0},
       {0},
       {0},
       {0},
       {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t_spc_AppiMoSetupReq r = setup("1234567");
    r.s_CalledNumber.v_TonNpi = 0x81;
    c.change(r);
    Bytes want = c.bearer;
    want.insert(want.end(), c.cug.begin(), c.cug.end());
    want.push_back(0);  // calling subaddress
    want.insert(want.end(), called.begin(), called.end());
    want.insert(want.end(), c.sub.begin(), c.sub.end());
    want.insert(want.end(), {0, 0, 0, 0});  // LLC, HLC, two unread
    want.insert(want.end(), c.clir.begin(), c.clir.end());
    want.insert(want.end(), c.line.begin(), c.line.end());
    EXPECT_EQ(SetupBody(r), want);
  }
}

TEST(SpcFormats, RecordsKeepTheirOffsets) {
  static_assert(offsetof(t_spc_AppiMoSetupReq, a_DtmfBuffer) == 4);
  static_assert(offsetof(t_spc_AppiMoSetupReq, s_BcList) == 91);
  static_assert(offsetof(t_upv_BcList, s_BcList2) == 16);
  static_assert(offsetof(t_spc_AppiCallErr, a_CallIdListStatus) == 2 && offsetof(t_spc_AppiCallErr, v_CallId) == 9);
  static_assert(offsetof(t_spc_AppiAsyncDisconnectInd, v_MaxNumberOfCallRepeatAttempts) == 10);
  static_assert(offsetof(t_spc_AppiCostInd, v_CallId) == 12);
  static_assert(sizeof(t_spc_AppiEmergencyNumbersCnf) == 42);
  static_assert(offsetof(t_spc_AppiEctInd, s_PartyNumber) == 2 && sizeof(t_spc_AppiEctInd) == 2 + 4 + 40);
  static_assert(offsetof(t_spc_LongPresentationPhoneNumber, s_PhoneNumber.a_PhoneNumber) == 4);
  // ticks(x) = (x * 100000 / 4615) / 2 + 1 for tenths of a second.
  EXPECT_EQ(spc3_TicksOf(100), 1084u);
  EXPECT_EQ(spc3_TicksOf(50), 542u);
}

// ---- Start-up and emergency numbers -------------------------------------------------------------
// EF ECC (three BCD octets a code): 112, 91, 1234.
std::string EccFile(const std::string& hex) {
  return "ef 3f00/7f20/6fb7 transparent read=always update=adm increase=never invalidate=adm rehabilitate=adm "
         "data=" +
         hex + "\n";
}
const std::string kEcc = EccFile("11f2ff19ffff2143ff");

TEST(SpcStart, BothInitsAreAnsweredAndTheServicesReported) {
  Rig r;
  r.start();
  const auto cnfs = r.got(PROCESS_ACC, SPV_START_INIT_CNF);
  ASSERT_EQ(cnfs.size(), 2u);
  EXPECT_EQ(cnfs[0][0], SPC_INIT_ECC);
  EXPECT_EQ(cnfs[1][0], SPC_INIT_AOC);
  const auto services = record<t_spc_AppiServicesCnf>(r.last(kUi, APPI_CALL_SERVICES_IND));
  EXPECT_EQ(services.v_ServiceBloc, 2);
  // The charging level: the card keeps ACM and ACMmax, both readable, ACM increasable.
  const auto listen = r.capi();
  ASSERT_FALSE(listen.empty());
  EXPECT_EQ(listen.back().first, CAPI_CALL_LISTEN_REQ);
  EXPECT_EQ(Bytes(listen.back().second.begin(), listen.back().second.begin() + 3), (Bytes{0x78, 0xE1, 0xFF}));
  // An init request that asks for no answer gets none.
  r.clear();
  r.from_acc(SPV_CALL_START_INIT_ECC_REQ, {SPC_INIT_ECC, 0});
  r.run(board::from_s(1));
  EXPECT_TRUE(r.got(PROCESS_ACC, SPV_START_INIT_CNF).empty());
}

TEST(SpcEmergency, NumbersDependOnTheRequesterTheCardAndItsCodes) {
  struct Case {
    const char* number;
    u8 from, cmd;
    bool no_card, emergency;
  };
  const Case cases[] = {
      {"112", kUi, 0, false, true},   {"999", kStk, 0, false, true}, {"911", kUi, 0, false, true},
      {"911", kStk, 0, false, false}, {"118", kUi, 0, false, false}, {"000", kUi, 0, false, false},
      {"91", kUi, 0, false, true},    {"1234", kUi, 0, false, true}, {"91", kStk, 0, false, false},
      {"91", kUi, 4, false, false},   {"91", kUi, 8, false, false},  {"5555", kUi, 0, false, false},
      {"118", kUi, 0, true, true},    {"08", kUi, 0, true, true},    {"000", kUi, 0, true, true},
      {"110", kStk, 0, true, true},   {"119", kUi, 0, true, true},   {"1190", kUi, 0, true, false},
  };
  Rig r(kEcc);
  r.start();
  bool card_out = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    if (c.no_card && !card_out) {
      r.from_acc(APPI_ACC_SIM_CARD_IN_IND, {ACC_CARD_NONE});
      card_out = true;
    }
    t_spc_AppiCheckEmergencyReq q = {};
    std::memcpy(q.s_CalledNumber.a_PhoneNumber, c.number, std::strlen(c.number));
    q.v_RestrictionCmd = c.cmd;
    r.clear();
    r.from_app(c.from, APPI_CALL_CHECK_EMERGENCY_REQ, bytes(q));
    const auto cnf = record<t_spc_AppiCheckEmergencyCnf>(r.last(c.from, APPI_CALL_CHECK_EMERGENCY_CNF));
    EXPECT_EQ(cnf.v_EmergencyStatus, c.emergency ? 1 : 0);
    EXPECT_STREQ(cnf.s_CalledNumber.a_PhoneNumber, c.number);
  }
}

TEST(SpcEmergency, TheListHoldsTheCardsCodesAnd999) {
  struct Case {
    std::string file;
    std::vector<std::string> list;
  };
  // Without a card's code the list is 112 and 999; the card's codes come behind 112, then 999
  // unless a code is 999 itself (not listed twice); a card's 911 is listed as its own code.
  const Case cases[] = {
      {kEcc, {"112", "91", "1234", "999", "", ""}},
      {EccFile("ffffffffffff"), {"112", "999", "", "", "", ""}},
      {EccFile("11f2ff99f9ff"), {"112", "999", "", "", "", ""}},
      {EccFile("11f2ff19f1ff"), {"112", "911", "999", "", "", ""}},
  };
  for (const Case& c : cases) {
    Rig r(c.file);
    r.start();
    r.from_app(kUi, APPI_CALL_EMERGENCY_NUMBERS_REQ, {});
    const auto cnf = record<t_spc_AppiEmergencyNumbersCnf>(r.last(kUi, APPI_CALL_EMERGENCY_NUMBERS_CNF));
    std::vector<std::string> got;
    for (const auto& e : cnf.a_EmergencyNumbersList) got.emplace_back(e.a_Number, strnlen(e.a_Number, 7));
    EXPECT_EQ(got, c.list);
  }
}

TEST(SpcEmergency, AnEmergencyCallGoesOutWhereACellExists) {
  struct Case {
    const char* number;
    u8 from, registration;
    u16 sent;          // what goes out: the CAPI emergency set-up, or the restriction check
    u8 refused_cause;  // MO_SETUP_ERR to the user interface, 0 none
  };
  const Case cases[] = {
      {"112", kUi, 1, CAPI_CALL_SETUP_EMERGENCY_REQ, 0},  // limited service: still an emergency call
      {"112", kUi, 0, 0, SPC_CAUSE_NO_NETWORK},           // no cell at all
      {"911", kUi, 2, CAPI_CALL_SETUP_EMERGENCY_REQ, 0},
      {"911", kStk, 2, SPV_CHECK_RESTRICTION_REQ, 0},  // from the toolkit: an ordinary call
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    Rig r;
    r.start();
    r.registration(c.registration);
    r.clear();
    r.from_app(c.from, APPI_CALL_MO_SETUP_REQ, bytes(setup(c.number)));
    const auto capi = r.capi();
    EXPECT_EQ(!capi.empty() && capi[0].first == CAPI_CALL_SETUP_EMERGENCY_REQ, c.sent == CAPI_CALL_SETUP_EMERGENCY_REQ);
    EXPECT_EQ(r.got(PROCESS_ACC, SPV_CHECK_RESTRICTION_REQ).size(), c.sent == SPV_CHECK_RESTRICTION_REQ ? 1u : 0u);
    if (c.refused_cause != 0) {
      const auto err = record<t_spc_AppiMoSetupErr>(r.last(kUi, APPI_CALL_MO_SETUP_ERR));
      EXPECT_EQ(err.v_CauseSelect, SPC_SELECT_SPV);
      EXPECT_EQ(err.v_Cause, c.refused_cause);
    }
  }
}

// ---- Outgoing calls -----------------------------------------------------------------------------
u8 SetupErrCause(Rig& r) {
  const auto errs = r.got(kUi, APPI_CALL_MO_SETUP_ERR);
  return errs.empty() ? 0 : record<t_spc_AppiMoSetupErr>(errs.back()).v_Cause;
}

TEST(SpcOutgoing, RequestsAreRefusedWithTheirCause) {
  Rig r;
  r.start();
  r.registration(2);
  // "0" is dialled, "5" is too short.
  r.from_app(kUi, APPI_CALL_MO_SETUP_REQ, bytes(setup("5")));
  EXPECT_EQ(SetupErrCause(r), SPC_CAUSE_STATE);
  r.from_app(kUi, APPI_CALL_MO_SETUP_REQ, bytes(setup("0")));
  EXPECT_EQ(r.got(PROCESS_ACC, SPV_CHECK_RESTRICTION_REQ).size(), 1u);
  // A second request while the first is alerting: 33; accepted once the first is active.
  r.from_acc(SPV_CHECK_RESTRICTION_CNF, r.last(PROCESS_ACC, SPV_CHECK_RESTRICTION_REQ));
  r.from_cc(CAPI_CALL_SETUP_CNF, {{0, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}});
  r.from_cc(CAPI_CALL_INFO_IND, {{0, nullptr, 0}, {0, nullptr, 0}, {64, nullptr, 0}, {}});
  r.from_cc(CAPI_CALL_INFO_IND, {{0, nullptr, 0}, {0, nullptr, 0}, {32, nullptr, 0}, {}});
  EXPECT_EQ(r.got(kUi, APPI_CALL_MO_ALERT_IND).size(), 1u);
  r.clear();
  r.from_app(kUi, APPI_CALL_MO_SETUP_REQ, bytes(setup("1234567")));
  EXPECT_EQ(SetupErrCause(r), SPC_CAUSE_BUSY);
  r.from_cc(CAPI_CALL_CONNECT_ACTIVE_IND, {{0, nullptr, 0}, {}, {}});
  r.clear();
  r.from_app(kUi, APPI_CALL_MO_SETUP_REQ, bytes(setup("1234567")));
  EXPECT_EQ(SetupErrCause(r), 0);
  EXPECT_EQ(r.got(PROCESS_ACC, SPV_CHECK_RESTRICTION_REQ).size(), 1u);
  // A closed user group index the network cannot carry.
  Rig r2;
  r2.start();
  t_spc_AppiMoSetupReq cug = setup("1234567");
  cug.v_CugIndex = 40000;
  r2.from_app(kUi, APPI_CALL_MO_SETUP_REQ, bytes(cug));
  EXPECT_EQ(SetupErrCause(r2), SPC_CAUSE_STATE);
  EXPECT_TRUE(r2.card.rig.has_report(0x65010102));
}

TEST(SpcOutgoing, SevenCallsFillTheSlotsAndIdsAreReusedFromOne) {
  Rig r;
  r.start();
  r.registration(2);
  for (u8 ti = 8; ti < 15; ++ti) r.from_cc(CAPI_CALL_SETUP_IND, {{ti, nullptr, 0}});
  const auto offers = r.got(kUi, APPI_CALL_SETUP_IND);
  ASSERT_EQ(offers.size(), 7u);
  for (u8 k = 0; k < 7; ++k) EXPECT_EQ(record<t_spc_AppiSetupInd>(offers[k]).v_CallId, k + 1);
  r.from_app(kUi, APPI_CALL_MO_SETUP_REQ, bytes(setup("1234567")));
  EXPECT_EQ(SetupErrCause(r), SPC_CAUSE_NO_SLOT);
  EXPECT_TRUE(r.card.rig.has_report(0x65021400));
  // Call id 1 released by the network: the next incoming call gets id 1 again.
  r.from_cc(CAPI_CALL_DISCONNECT_IND, {{8, nullptr, 0}, {CMR_CLASS_CC, nullptr, 0}, {16, nullptr, 0}});
  r.clear();
  r.from_cc(CAPI_CALL_SETUP_IND, {{15, nullptr, 0}});
  EXPECT_EQ(record<t_spc_AppiSetupInd>(r.last(kUi, APPI_CALL_SETUP_IND)).v_CallId, 1);
}

TEST(SpcOutgoing, ReleaseByTheNetworkGivesTheRepeatRules) {
  struct Case {
    u8 attempt, cause;
    u8 attempts, wait;
  };
  // First attempt user busy: 10 attempts, 5 s; the second attempt no answer (1 attempt class
  // would be cause 1); attempt 10 and beyond allow none.
  const Case cases[] = {{0, 17, 10, 5}, {0, 1, 1, 5}, {0, 16, 0, 0}, {10, 17, 0, 0}, {11, 17, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.attempt) * 100 + c.cause);
    Rig r;
    r.start();
    r.registration(2);
    t_spc_AppiMoSetupReq q = setup("1234567");
    q.v_RepeatCallAttemptNumber = c.attempt;
    r.from_app(kUi, APPI_CALL_MO_SETUP_REQ, bytes(q));
    r.from_acc(SPV_CHECK_RESTRICTION_CNF, r.last(PROCESS_ACC, SPV_CHECK_RESTRICTION_REQ));
    r.from_cc(CAPI_CALL_SETUP_CNF, {{0, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}});
    r.from_cc(CAPI_CALL_INFO_IND, {{0, nullptr, 0}, {0, nullptr, 0}, {64, nullptr, 0}, {}});
    r.from_cc(CAPI_CALL_DISCONNECT_IND, {{0, nullptr, 0}, {CMR_CLASS_CC, nullptr, 0}, {c.cause, nullptr, 0}});
    const auto d = record<t_spc_AppiAsyncDisconnectInd>(r.last(kUi, APPI_CALL_ASYNC_DISCONNECT_IND));
    EXPECT_EQ(d.v_CauseSelect, SPC_SELECT_CC);
    EXPECT_EQ(d.v_Cause, c.cause);
    EXPECT_EQ(d.v_MaxNumberOfCallRepeatAttempts, c.attempts);
    EXPECT_EQ(d.v_RepeatCallAttemptWaitingTime, c.wait);
    // The toolkit is told the network's cause, from the network.
    const Bytes note = r.last(kStk, APPI_CALL_DISCONNECT_NOTIFICATION_IND);
    EXPECT_EQ(Bytes(note.begin(), note.begin() + 4), (Bytes{0, SPC_SELECT_CC, c.cause, 1}));
  }
}

// What an application's hang-up can end, through an outgoing call's set-up: the set-up without
// a call id (cancelled as call id 0) until call control confirms it, then call id 1 in every
// state up to its release; an incoming call still offered is not among them.
TEST(SpcOutgoing, TheCallsToReleaseFollowTheSetUp) {
  Rig r;
  r.start();
  r.registration(2);
  EXPECT_EQ(spc2_94CallsToRelease(), 0);
  r.from_app(kUi, APPI_CALL_MO_SETUP_REQ, bytes(setup("1234567")));
  EXPECT_EQ(spc2_94CallsToRelease(), SPC_PRESENT_MO_SETUP) << "restriction check";
  r.from_acc(SPV_CHECK_RESTRICTION_CNF, r.last(PROCESS_ACC, SPV_CHECK_RESTRICTION_REQ));
  EXPECT_EQ(spc2_94CallsToRelease(), SPC_PRESENT_MO_SETUP) << "set-up sent";
  r.from_cc(CAPI_CALL_SETUP_CNF, {{0, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}});
  EXPECT_EQ(spc2_94CallsToRelease(), 1) << "confirmed, before any answer of the network";
  u8 list[SPC_NB_CALLS] = {};
  spc2_93SetCallIdListStatus(list);
  EXPECT_EQ(list[0], 0) << "the status list shows no call in set-up";
  // An offered incoming call (call id 2) cannot be released yet.
  r.from_cc(CAPI_CALL_SETUP_IND, {{8, nullptr, 0}});
  EXPECT_EQ(spc2_94CallsToRelease(), 1);
  // The confirmed call released before the network's answer: call control is asked at once.
  t_spc_AppiDisconnectReq d = {};
  d.v_CallId = 1;
  r.clear();
  r.from_app(kAt, APPI_CALL_DISCONNECT_REQ, bytes(d));
  EXPECT_TRUE(r.got(kAt, APPI_CALL_DISCONNECT_ERR).empty());
  EXPECT_EQ(r.capi().back().first, CAPI_CALL_DISCONNECT_REQ);
  r.from_cc(CAPI_CALL_DISCONNECT_CNF, {{0, nullptr, 0}, {CMR_CLASS_CC, nullptr, 0}, {16, nullptr, 0}});
  EXPECT_EQ(record<t_spc_AppiCallDisconnectCnf>(r.last(kAt, APPI_CALL_DISCONNECT_CNF)).v_CallId, 1);
  EXPECT_EQ(spc2_94CallsToRelease(), 0);
}

// A set-up cancelled with call id 0 before call control confirms it is released at the
// confirmation, and the canceller is answered.
TEST(SpcOutgoing, ASetUpCancelledBeforeItsConfirmationIsReleasedAtIt) {
  Rig r;
  r.start();
  r.registration(2);
  r.from_app(kUi, APPI_CALL_MO_SETUP_REQ, bytes(setup("1234567")));
  r.from_acc(SPV_CHECK_RESTRICTION_CNF, r.last(PROCESS_ACC, SPV_CHECK_RESTRICTION_REQ));
  const t_spc_AppiDisconnectReq d = {};
  r.from_app(kAt, APPI_CALL_DISCONNECT_REQ, bytes(d));
  EXPECT_EQ(spc2_94CallsToRelease(), 0) << "already being cancelled";
  r.clear();
  r.from_cc(CAPI_CALL_SETUP_CNF, {{0, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}});
  const auto disc = r.capi().back();
  EXPECT_EQ(disc.first, CAPI_CALL_DISCONNECT_REQ);
  EXPECT_EQ(Bytes(disc.second.begin(), disc.second.begin() + 3), (Bytes{0, CMR_CLASS_CC, 16}));
  r.from_cc(CAPI_CALL_DISCONNECT_CNF, {{0, nullptr, 0}, {CMR_CLASS_CC, nullptr, 0}, {16, nullptr, 0}});
  EXPECT_FALSE(r.got(kAt, APPI_CALL_DISCONNECT_CNF).empty());
  EXPECT_EQ(spc2_94CallsToRelease(), 0);
}

// ---- Incoming calls -----------------------------------------------------------------------------
TEST(SpcIncoming, TheApplicationsAnswersDecide) {
  struct Case {
    bool ui_accepts, at_accepts, signal;
    bool accepted, alerted_at_once;
  };
  const Case cases[] = {
      {true, false, true, true, true},     // one accept is enough; the Signal IE: alerted at once
      {true, false, false, true, false},   // without it the call waits for the traffic channel
      {false, false, true, false, false},  // two rejects: user busy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.ui_accepts) * 100 + int(c.at_accepts) * 10 + int(c.signal));
    Rig r;
    r.start();
    const u8 signal = 0x01;
    r.from_cc(CAPI_CALL_SETUP_IND,
              {{8, nullptr, 0}, {}, {0, c.signal ? &signal : nullptr, c.signal ? u16{1} : u16{0}}});
    const u8 id = record<t_spc_AppiSetupInd>(r.last(kUi, APPI_CALL_SETUP_IND)).v_CallId;
    EXPECT_EQ(r.got(kAt, APPI_CALL_SETUP_IND).size(), 1u);  // both applications are asked
    const auto answer = [&](u8 app, bool accept) {
      if (accept) {
        t_spc_AppiSetupRsp a = {};
        a.v_CallId = id, a.v_CallType = 1;
        r.from_app(app, APPI_CALL_SETUP_RSP, bytes(a));
      } else {
        r.from_app(app, APPI_CALL_SETUP_RJT, bytes(t_spc_AppiSetupRjt{SPC_SELECT_SPV, 17, id, 1}));
      }
    };
    answer(kUi, c.ui_accepts);
    EXPECT_TRUE(r.capi().empty() || r.capi().back().first == CAPI_CALL_LISTEN_REQ) << "one answer still awaited";
    answer(kAt, c.at_accepts);
    const auto sent = r.capi();
    ASSERT_FALSE(sent.empty());
    std::size_t rsp = 0;
    while (rsp < sent.size() && sent[rsp].first != CAPI_CALL_SETUP_RSP) ++rsp;
    ASSERT_LT(rsp, sent.size());
    // TI, cause pair: 0/0 accepted, 0x43/17 user busy.
    EXPECT_EQ(Bytes(sent[rsp].second.begin(), sent[rsp].second.begin() + 3),
              c.accepted ? (Bytes{8, 0, 0}) : (Bytes{8, CMR_CLASS_CC, 17}));
    const bool alerted = rsp + 1 < sent.size() && sent[rsp + 1].first == CAPI_CALL_ALERT_REQ;
    EXPECT_EQ(alerted, c.alerted_at_once);
    if (c.accepted && !c.alerted_at_once) {
      // The channel: information 128; then the user is alerted.
      const u8 sync[3] = {0, 1, 1};
      r.from_cc(CAPI_CALL_INFO_IND, {{8, nullptr, 0}, {0, nullptr, 0}, {128, nullptr, 0}, {0, sync, 3}});
      EXPECT_EQ(r.capi().back().first, CAPI_CALL_ALERT_REQ);
    }
    if (c.accepted) {
      EXPECT_EQ(r.got(kUi, APPI_CALL_USER_ALERT_IND).size(), 1u);
      r.from_app(kUi, APPI_CALL_ANSWER_REQ, {id});
      EXPECT_EQ(r.capi().back().first, CAPI_CALL_CONNECT_RSP);
      r.from_cc(CAPI_CALL_CONNECT_ACTIVE_IND, {{8, nullptr, 0}, {}, {}});
      const auto cnf = record<t_spc_AppiCallCnf>(r.last(kUi, APPI_CALL_ANSWER_CNF));
      EXPECT_EQ(cnf.v_CallId, id);
      EXPECT_EQ(cnf.a_CallIdListStatus[id - 1], 2);  // active
    } else {
      EXPECT_EQ(r.got(kUi, APPI_CALL_BC_REJECT_IND).size(), 1u);
    }
  }
}

TEST(SpcRelease, TheLastCallReleasedByTheUserClosesTheAudioAndTellsTheToolkit) {
  Rig r;
  r.start();
  r.registration(2);
  const u8 id = r.active_call("1234567", 0);
  // Opened for the connected speech call (notification 16), closed at the release (17).
  t_spc_AppiDisconnectReq d = {};
  d.v_CallId = id;
  r.from_app(kUi, APPI_CALL_DISCONNECT_REQ, bytes(d));
  const auto disc = r.capi().back();
  EXPECT_EQ(disc.first, CAPI_CALL_DISCONNECT_REQ);
  EXPECT_EQ(Bytes(disc.second.begin(), disc.second.begin() + 3), (Bytes{0, CMR_CLASS_CC, 16}));
  r.from_cc(CAPI_CALL_DISCONNECT_CNF, {{0, nullptr, 0}, {CMR_CLASS_CC, nullptr, 0}, {16, nullptr, 0}});
  std::vector<u8> audio;
  for (const Bytes& n : r.got(kUi, APPI_CALL_NOTIFICATION_IND)) audio.push_back(n[1]);
  EXPECT_EQ(audio, (std::vector<u8>{16, 17}));
  EXPECT_EQ(record<t_spc_AppiCallDisconnectCnf>(r.last(kUi, APPI_CALL_DISCONNECT_CNF)).v_CallId, id);
  EXPECT_EQ(r.got(kUi, APPI_CALL_COM_END_IND).size(), 1u);
  const Bytes note = r.last(kStk, APPI_CALL_DISCONNECT_NOTIFICATION_IND);
  EXPECT_EQ(Bytes(note.begin(), note.begin() + 4), (Bytes{0, 18, 16, 0}));
  // An unknown call id.
  d.v_CallId = 5;
  r.from_app(kUi, APPI_CALL_DISCONNECT_REQ, bytes(d));
  EXPECT_EQ(record<t_spc_AppiCallErr>(r.last(kUi, APPI_CALL_DISCONNECT_ERR)).v_Cause, SPC_CAUSE_UNKNOWN_ID);
}

// The amplifier bytes a connected speech call's audio writes on the I2C bus, by the audio
// path's organ (2 earpiece, 5 headset, 14 loudspeaker), with receiver gains 5 (ear) and 7
// (main); at its closing the headset's amplifier goes off and the loudspeaker's voice-clarity
// switch is undone.
TEST(SpcAudio, TheAmplifierFollowsTheOrganAsTheCallsAudioOpensAndCloses) {
  struct Row {
    const char* what;
    u8 organ, amplifier_on, second_melody;
    Bytes opening;  // the call's bytes, in order
  };
  const std::vector<Row> rows = {
      {"headset", 5, 0, 0, {12, 5 | 0xC0, 5 | 0xE0}},
      {"earpiece", 2, 0, 0, {9, 7 | 0x80}},
      {"earpiece with a second melody playing", 2, 0, 1, {}},
      {"headset with the amplifier on", 5, 1, 0, {}},
      {"loudspeaker", 14, 0, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Rig r;
    r.start();
    r.registration(2);
    // The audio driver's state, set while simulated time stands still.
    v_hau_CurrentOrgan = row.organ;
    v_LM4845_OnOff_State = row.amplifier_on;
    smafplaying2 = row.second_melody;
    gv_Lm4946_receiver_ear = 5, gv_Lm4946_receiver_main = 7;
    VCChangerByLDFlag = 1;
    v_dsp_VoiceClarity = 1;
    v_hau_AmplifierTone = 0;
    std::vector<std::uint8_t>& bus = board::i2c_board().amplifier.received;
    bus.clear();
    const u8 id = r.active_call("1234567", 0);
    // The audio path manager opening on the headset writes its own bytes (ear gain | 0x80, 10)
    // between these: only the bytes of the call's sequences are compared.
    Bytes opened;
    for (const u8 b : bus)
      if (b == 12 || b == (5 | 0xC0) || b == (5 | 0xE0) || b == 9 || b == (7 | 0x80)) opened.push_back(b);
    EXPECT_EQ(opened, row.opening);
    EXPECT_EQ(v_hau_AmplifierTone, row.opening.empty() ? 0 : 1);
    EXPECT_EQ(v_hau_Call_Active, 1);
    bus.clear();
    t_spc_AppiDisconnectReq d = {};
    d.v_CallId = id;
    r.from_app(kUi, APPI_CALL_DISCONNECT_REQ, bytes(d));
    EXPECT_EQ(v_hau_Call_Active, 0);
    if (row.organ == 5) {
      EXPECT_EQ(Bytes(bus.begin(), bus.end()), Bytes{8});
      EXPECT_EQ(v_LM4845_OnOff_State, 0);
    }
    EXPECT_EQ(VCChangerByLDFlag, 0);
    EXPECT_EQ(v_dsp_VoiceClarity, 0);
    smafplaying2 = 0;
    gv_Lm4946_receiver_ear = gv_Lm4946_receiver_main = 0;
  }
}

TEST(SpcRelease, SwitchOffReleasesTheCallsThenAnswers) {
  struct Case {
    u8 octet;  // below 255: every call; 255: all but emergency calls
    bool emergency_kept;
  };
  for (const Case c : {Case{0, false}, Case{255, true}}) {
    Rig r;
    r.start();
    r.registration(2);
    // No call: the answer at once.
    r.from_acc(SPV_CALL_DISCONNECT_IND, {c.octet});
    EXPECT_EQ(r.got(PROCESS_ACC, SPV_CALL_DISCONNECT_RSP).size(), 1u);
    r.clear();
    r.from_app(kUi, APPI_CALL_MO_SETUP_REQ, bytes(setup("112")));
    r.from_cc(CAPI_CALL_SETUP_CNF, {{0, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}});
    r.from_cc(CAPI_CALL_CONNECT_ACTIVE_IND, {{0, nullptr, 0}, {}, {}});
    r.from_acc(SPV_CALL_DISCONNECT_IND, {c.octet});
    const bool released = r.capi().back().first == CAPI_CALL_DISCONNECT_REQ;
    EXPECT_EQ(released, !c.emergency_kept);
    EXPECT_EQ(r.got(PROCESS_ACC, SPV_CALL_DISCONNECT_RSP).size(), c.emergency_kept ? 1u : 0u);
    if (released) {
      r.from_cc(CAPI_CALL_DISCONNECT_CNF, {{0, nullptr, 0}, {CMR_CLASS_CC, nullptr, 0}, {16, nullptr, 0}});
      EXPECT_EQ(r.got(PROCESS_ACC, SPV_CALL_DISCONNECT_RSP).size(), 1u);
      const auto d = record<t_spc_AppiAsyncDisconnectInd>(r.last(kUi, APPI_CALL_ASYNC_DISCONNECT_IND));
      EXPECT_EQ(d.v_CauseSelect, SPC_SELECT_SPV);
      EXPECT_EQ(d.v_Cause, SPC_CAUSE_SWITCH_OFF);
    }
  }
}

TEST(SpcRelease, SwitchOffDuringASetUpEndsEachRequestWithOneAnswer) {
  Rig r(kEcc);
  r.start();
  r.registration(2);
  // In the restriction check: refused at once (cause 24); its check's answer is dropped.
  r.from_app(kUi, APPI_CALL_MO_SETUP_REQ, bytes(setup("1234567")));
  const Bytes check = r.last(PROCESS_ACC, SPV_CHECK_RESTRICTION_REQ);
  r.from_acc(SPV_CALL_DISCONNECT_IND, {0});
  EXPECT_EQ(SetupErrCause(r), SPC_CAUSE_SWITCH_OFF);
  EXPECT_EQ(r.got(PROCESS_ACC, SPV_CALL_DISCONNECT_RSP).size(), 1u);
  r.from_acc(SPV_CHECK_RESTRICTION_CNF, check);
  EXPECT_TRUE(r.capi().empty() || r.capi().back().first != CAPI_CALL_SETUP_REQ);
  // With the set-up at call control: released at its confirmation, answered once, then the response.
  r.clear();
  r.from_app(kUi, APPI_CALL_MO_SETUP_REQ, bytes(setup("1234567")));
  r.from_acc(SPV_CHECK_RESTRICTION_CNF, r.last(PROCESS_ACC, SPV_CHECK_RESTRICTION_REQ));
  r.from_acc(SPV_CALL_DISCONNECT_IND, {0});
  EXPECT_TRUE(r.got(PROCESS_ACC, SPV_CALL_DISCONNECT_RSP).empty());
  r.from_cc(CAPI_CALL_SETUP_CNF, {{0, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}});
  EXPECT_EQ(r.capi().back().first, CAPI_CALL_DISCONNECT_REQ);
  EXPECT_EQ(r.got(kUi, APPI_CALL_MO_SETUP_CNF).size(), 1u);
  r.from_cc(CAPI_CALL_DISCONNECT_CNF, {{0, nullptr, 0}, {CMR_CLASS_CC, nullptr, 0}, {16, nullptr, 0}});
  EXPECT_EQ(r.got(kUi, APPI_CALL_DISCONNECT_CNF).size(), 1u);
  EXPECT_EQ(r.got(PROCESS_ACC, SPV_CALL_DISCONNECT_RSP).size(), 1u);
}

// ---- In-call services ---------------------------------------------------------------------------
// A return result (GSM 04.80 3.6.1: tag A2, invoke id 1) and a return error (A3, error 43).
const Bytes kResult = {0xA2, 0x03, 0x02, 0x01, 0x01};
const Bytes kError = {0xA3, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x2B};
void Facility(Rig& r, u8 ti, const Bytes& comp) {
  r.from_cc(CAPI_CALL_INFO_IND,
            {{ti, nullptr, 0}, {0x20, nullptr, 0}, {0, nullptr, 0}, {0, comp.data(), static_cast<u16>(comp.size())}});
}
// A BER element.
Bytes Ber(u8 tag, const Bytes& value) {
  Bytes b = {tag, static_cast<u8>(value.size())};
  b.insert(b.end(), value.begin(), value.end());
  return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}
// An invoke of notifySS (operation 16, invoke id 1) with the NotifySS-Arg elements.
Bytes NotifySs(const Bytes& elements) { return Ber(0xA1, Cat({{0x02, 1, 1, 0x02, 1, 16}, Ber(0x30, elements)})); }
// What tshark's gsm_ss dissector shows of the component in a network FACILITY (GSM 04.08 9.3.9).
std::string Dissected(const Bytes& comp) {
  Bytes m = {0x83, 0x3A, static_cast<u8>(comp.size())};
  m.insert(m.end(), comp.begin(), comp.end());
  return tshark::dissect(m, "gsm_a_dtap");
}

std::vector<u16> Sent(Rig& r) {
  std::vector<u16> ops;
  for (const auto& m : r.capi()) ops.push_back(m.first);
  return ops;
}

TEST(SpcServices, HoldSwapAndMultipartyFollowTheNetwork) {
  Rig r;
  r.start();
  r.registration(2);
  const u8 a = r.active_call("1111", 0);
  const t_spc_AppiCallIdReq first = {a};
  r.from_app(kUi, APPI_CALL_HOLD_REQ, bytes(first));
  r.from_cc(CAPI_CALL_HOLD_CNF, {{0, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}});
  EXPECT_EQ(record<t_spc_AppiCallCnf>(r.last(kUi, APPI_CALL_HOLD_CNF)).a_CallIdListStatus[a - 1], 4);  // held
  const u8 b = r.active_call("2222", 1);
  // Build: both become members (8 added to their state).
  r.clear();
  r.from_app(kUi, APPI_CALL_MPTY_REQ, {b, SPC_MPTY_BUILD});
  ASSERT_EQ(Sent(r), (std::vector<u16>{CAPI_CALL_INFO_REQ}));
  const Bytes build = r.capi()[0].second;
  ASSERT_GE(build.size(), 6u);
  EXPECT_EQ(Bytes(build.begin(), build.begin() + 6), (Bytes{1, 0x20, 0, 2, 0xA1, 124}));
  Facility(r, 1, kResult);
  const auto built = record<t_spc_AppiMptyCnf>(r.last(kUi, APPI_CALL_MPTY_CNF));
  EXPECT_EQ(built.a_CallIdListStatus[a - 1], 2 | 8);
  EXPECT_EQ(built.a_CallIdListStatus[b - 1], 2 | 8);
  // A member is not held on its own.
  r.from_app(kUi, APPI_CALL_HOLD_REQ, bytes(first));
  EXPECT_EQ(record<t_spc_AppiCallErr>(r.last(kUi, APPI_CALL_HOLD_ERR)).v_Cause, SPC_CAUSE_STATE);
  // Hold the multiparty call (123), then a third call; swap: the single call's hold as
  // HOLD, the multiparty's retrieve as operation 122; one answer after both halves.
  r.from_app(kUi, APPI_CALL_MPTY_REQ, {a, SPC_MPTY_HOLD});
  Facility(r, 0, kResult);
  const u8 c = r.active_call("3333", 2);
  r.clear();
  r.from_app(kUi, APPI_CALL_SWAP_REQ, {});
  ASSERT_EQ(Sent(r), (std::vector<u16>{CAPI_CALL_HOLD_REQ, CAPI_CALL_INFO_REQ}));
  EXPECT_EQ(r.capi()[1].second[5], SPC_MPTY_RETRIEVE);
  r.from_cc(CAPI_CALL_HOLD_CNF, {{2, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}});
  EXPECT_TRUE(r.got(kUi, APPI_CALL_SWAP_CNF).empty());
  Facility(r, 0, kResult);
  const Bytes swapped = r.last(kUi, APPI_CALL_SWAP_CNF);
  ASSERT_GE(swapped.size(), 7u);
  EXPECT_EQ(swapped[c - 1], 4);
  EXPECT_EQ(swapped[a - 1], 2 | 8);
  // Swap back where the hold fails and the retrieve succeeds: the error after both.
  r.clear();
  r.from_app(kUi, APPI_CALL_SWAP_REQ, {});
  Facility(r, 0, kError);  // the multiparty's hold refused
  EXPECT_TRUE(r.got(kUi, APPI_CALL_SWAP_ERR).empty());
  r.from_cc(CAPI_CALL_RETRIEVE_CNF, {{2, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}});
  EXPECT_EQ(r.got(kUi, APPI_CALL_SWAP_ERR).size(), 1u);
}

TEST(SpcServices, DtmfGoesToTheActiveCallOrTheOneAlerting) {
  Rig r;
  r.start();
  r.registration(2);
  r.from_app(kUi, APPI_CALL_MO_SETUP_REQ, bytes(setup("1234567")));
  r.from_acc(SPV_CHECK_RESTRICTION_CNF, r.last(PROCESS_ACC, SPV_CHECK_RESTRICTION_REQ));
  r.from_cc(CAPI_CALL_SETUP_CNF, {{3, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}});
  r.from_cc(CAPI_CALL_INFO_IND, {{3, nullptr, 0}, {0, nullptr, 0}, {64, nullptr, 0}, {}});
  r.from_cc(CAPI_CALL_INFO_IND, {{3, nullptr, 0}, {0, nullptr, 0}, {32, nullptr, 0}, {}});
  struct Case {
    u8 type;
    std::vector<u16> sent;
  };
  for (const Case& c : {Case{1, {CAPI_CALL_DTMF_START_REQ}}, Case{0, {CAPI_CALL_DTMF_STOP_REQ}},
                        Case{2, {CAPI_CALL_DTMF_START_REQ, CAPI_CALL_DTMF_STOP_REQ}}, Case{3, {}}}) {
    r.clear();
    r.from_app(kUi, APPI_CALL_DTMF_REQ, {c.type, '5'});
    EXPECT_EQ(Sent(r), c.sent) << int(c.type);
    for (const auto& m : r.capi()) {
      EXPECT_EQ(m.second[0], 3);  // the alerting call's TI
      if (m.first == CAPI_CALL_DTMF_START_REQ) {
        EXPECT_EQ(m.second[1], '5');
      }
    }
  }
}

// ---- Advice of charge ---------------------------------------------------------------------------
// forwardChargeAdvice (GSM 04.86 / 04.80: operation 125) for AoC charging (SS code 0x72)
// with e1, e2, e3, e7 as [1], [2], [3], [7] (GSM 02.24 e-parameters).
Bytes ChargeAdvice(u16 e1, u16 e2, u16 e3, u16 e7) {
  const Bytes info = {0x81, 1, static_cast<u8>(e1), 0x82, 1, static_cast<u8>(e2),
                      0x83, 1, static_cast<u8>(e3), 0x87, 1, static_cast<u8>(e7)};
  Bytes arg = {0x30, static_cast<u8>(3 + 2 + info.size()), 0x80, 1, 0x72, 0xA1, static_cast<u8>(info.size())};
  arg.insert(arg.end(), info.begin(), info.end());
  Bytes comp = {0xA1, static_cast<u8>(6 + arg.size()), 0x02, 1, 1, 0x02, 1, 125};
  comp.insert(comp.end(), arg.begin(), arg.end());
  return comp;
}
std::string Acm(Rig& r) {
  const board::SimFiles::Ef* ef = r.card.card->files().ef(0x7F20, 0x6F39);
  return ef == nullptr ? "" : sim_rig::str(Bytes(ef->data.begin(), ef->data.begin() + 3));
}
std::string AcmLine(const std::string& acm, const std::string& max) {
  return "ef 3f00/7f20/6f39 cyclic 3 read=chv1 update=chv1 increase=chv1 invalidate=adm rehabilitate=adm data=" + acm +
         acm +
         "\nef 3f00/7f20/6f37 transparent read=chv1 update=chv1 increase=never invalidate=adm "
         "rehabilitate=adm data=" +
         max + "\n";
}

TEST(SpcCharge, IntervalsIncreaseTheCardsMeterAtTheirPace) {
  Rig r(kEcc + AcmLine("000000", "000000"));
  r.start();
  r.registration(2);
  r.active_call("1234567", 0);
  // e7 = 10 s first, then e2 = 5 s intervals of e1 x e3 = 10 x 100 thousandths: one unit each.
  Facility(r, 0, ChargeAdvice(10, 50, 100, 100));
  r.run(board::from_ms(9900));
  EXPECT_EQ(Acm(r), "000000");  // ticks(100) = 1084, 10.006 s
  r.run(board::from_ms(400));
  EXPECT_EQ(Acm(r), "000001");
  r.run(board::from_ms(5100));  // ticks(50) = 542 later: the second interval, after the pacing
  EXPECT_EQ(Acm(r), "000002");
  const auto cost = record<t_spc_AppiCostInd>(r.last(kUi, APPI_CALL_COST_IND));
  EXPECT_EQ(cost.v_CallCost, 2000u);
  EXPECT_EQ(cost.v_AccumulatedCallMeter, 2u);
}

TEST(SpcCharge, TheMeterAtItsMaximumRefusesAndReleases) {
  struct Case {
    std::string acm, max;
    bool refused;
  };
  for (const Case& c : {Case{"000005", "000005", true}, Case{"000005", "000000", false}}) {
    SCOPED_TRACE(c.max);
    Rig r(kEcc + AcmLine(c.acm, c.max));
    r.start();
    r.registration(2);
    r.from_app(kUi, APPI_CALL_MO_SETUP_REQ, bytes(setup("1234567")));
    EXPECT_EQ(SetupErrCause(r), c.refused ? SPC_CAUSE_ACM_MAX : 0);
  }
  // The maximum reached during a charged call: released with 68, reported as 21.
  Rig r(kEcc + AcmLine("000004", "000005"));
  r.start();
  r.registration(2);
  r.active_call("1234567", 0);
  Facility(r, 0, ChargeAdvice(10, 50, 100, 0));
  r.run(board::from_s(6));  // the first interval (5 s): 5 units reached
  EXPECT_EQ(Acm(r), "000005");
  r.run(board::from_s(5));  // the next one finds the meter at its maximum
  const auto disc = r.capi().back();
  ASSERT_EQ(disc.first, CAPI_CALL_DISCONNECT_REQ);
  EXPECT_EQ(Bytes(disc.second.begin(), disc.second.begin() + 3), (Bytes{0, CMR_CLASS_CC, 68}));
  r.from_cc(CAPI_CALL_DISCONNECT_CNF, {{0, nullptr, 0}, {CMR_CLASS_CC, nullptr, 0}, {68, nullptr, 0}});
  const auto d = record<t_spc_AppiAsyncDisconnectInd>(r.last(kUi, APPI_CALL_ASYNC_DISCONNECT_IND));
  EXPECT_EQ(d.v_Cause, SPC_CAUSE_ACM_MAX);
}

TEST(SpcCharge, SavedValuesAreHeldAtThreeOctets) {
  Rig r(kEcc + AcmLine("000000", "000000"));
  r.start();
  r.from_app(kUi, APPI_CALL_SAVE_REQ, bytes(t_spc_AppiSaveReq{0x1000000, SPC_ELEMENT_ACMMAX}));
  r.run(board::from_s(1));
  const auto cnf = record<t_spc_AppiAccessCnf>(r.last(kUi, APPI_CALL_SAVE_CNF));
  EXPECT_EQ(cnf.v_ElementValue, 0xFFFFFFu);
  const board::SimFiles::Ef* ef = r.card.card->files().ef(0x7F20, 0x6F37);
  ASSERT_NE(ef, nullptr);
  EXPECT_EQ(sim_rig::str(ef->data), "ffffff");
  r.from_app(kUi, APPI_CALL_READ_REQ, {SPC_ELEMENT_ACMMAX});
  EXPECT_EQ(record<t_spc_AppiAccessCnf>(r.last(kUi, APPI_CALL_READ_CNF)).v_ElementValue, 0xFFFFFFu);
  r.from_app(kUi, APPI_CALL_READ_REQ, {7});
  EXPECT_EQ(record<t_spc_AppiAccessErr>(r.last(kUi, APPI_CALL_READ_ERR)).v_Cause, SPC_CAUSE_STATE);
}

}  // namespace

namespace {

// ---- Outside input ------------------------------------------------------------------------------
// Facility components of every kind with random contents and lengths, and call-control
// indications with random parameters, on an active call: read within their lengths,
// never a restart (the rig fails on any blocking error), and the supervisor still answers.
// ---- The network's notifications -----------------------------------------------------------------
TEST(SpcNotify, NotifySsFormsBecomeNotificationsCugAndTransferInformation) {
  if (!tshark::present()) return;
  const Bytes cfu = Ber(0x81, {0x21}), ect = Ber(0x81, {0x31});
  const Bytes party = {0x91, 0x21, 0x43, 0x65};  // international, E.164: +123456
  struct Row {
    const char* what;
    Bytes elements;
    std::string shown;      // what tshark reads in it
    std::vector<u8> notes;  // APPI_CALL_NOTIFICATION_IND ids
    int cug;                // APPI_CALL_CUG_INFO_IND index, -1 none
    int party_state;        // APPI_CALL_ECT_IND, -1 none
    u8 presentation;
    std::string number;
  };
  const std::vector<Row> rows = {
      {"waiting", Ber(0x8E, {}), "callIsWaiting-Indicator", {5}, -1, -1, 0, ""},
      {"on hold", Ber(0x8F, {1}), "callOnHold-Indicator: callOnHold (1)", {6}, -1, -1, 0, ""},
      {"retrieved", Ber(0x8F, {0}), "callOnHold-Indicator: callRetrieved (0)", {7}, -1, -1, 0, ""},
      {"multiparty", Ber(0x90, {}), "mpty-Indicator", {8}, -1, -1, 0, ""},
      {"clir rejected", Ber(0x92, {}), "clirSuppressionRejected", {9}, -1, -1, 0, ""},
      {"hold and mpty", Cat({Ber(0x8F, {1}), Ber(0x90, {})}), "mpty-Indicator", {6}, -1, -1, 0, ""},
      {"forwarded", Cat({cfu, Ber(0x85, {0x02})}), "ss-Notification: 02", {2}, -1, -1, 0, ""},
      {"forwarding active", Cat({cfu, Ber(0x84, {0x05})}), "A bit: Active", {0x21}, -1, -1, 0, ""},
      {"cug", Ber(0x91, {0x01, 0x2C}), "cug-Index: 300", {}, 300, -1, 0, ""},
      {"transfer, active, number",
       Cat({ect, Ber(0xB3, Cat({Ber(0x80, {1}), Ber(0xA1, Ber(0xA0, Ber(0x80, party)))}))}),
       "rdn: presentationAllowedAddress (0)",
       {},
       -1,
       1,
       0,
       "+123456"},
      {"transfer, alerting, restricted",
       Cat({ect, Ber(0xB3, Cat({Ber(0x80, {0}), Ber(0xA1, Ber(0x81, {}))}))}),
       "rdn: presentationRestricted (1)",
       {},
       -1,
       0,
       32,
       ""},
      {"transfer, not available",
       Cat({ect, Ber(0xB3, Cat({Ber(0x80, {1}), Ber(0xA1, Ber(0x82, {}))}))}),
       "rdn: numberNotAvailableDueToInterworking (2)",
       {},
       -1,
       1,
       64,
       ""},
      {"transfer without a number",
       Cat({ect, Ber(0xB3, Ber(0x80, {1}))}),
       "ect-CallState: active (1)",
       {},
       -1,
       1,
       255,
       ""},
      {"transfer indicator without its code", Ber(0xB3, Ber(0x80, {1})), "ect-Indicator", {}, -1, -1, 0, ""},
  };
  Rig r;
  r.start();
  r.registration(2);
  const u8 id = r.active_call("1234567", 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Bytes comp = NotifySs(row.elements);
    const std::string text = Dissected(comp);
    EXPECT_NE(text.find(row.shown), std::string::npos) << text;
    EXPECT_EQ(text.find("Malformed"), std::string::npos) << text;
    r.clear();
    Facility(r, 0, comp);
    std::vector<u8> notes;
    for (const Bytes& n : r.got(kUi, APPI_CALL_NOTIFICATION_IND)) {
      EXPECT_EQ(n[0], id);
      notes.push_back(n[1]);
    }
    EXPECT_EQ(notes, row.notes);
    const auto cugs = r.got(kUi, APPI_CALL_CUG_INFO_IND);
    ASSERT_EQ(cugs.size(), row.cug < 0 ? 0u : 1u);
    if (row.cug >= 0) {
      EXPECT_EQ(record<t_spc_AppiCugInfoInd>(cugs[0]).v_CugIndex, row.cug);
      EXPECT_EQ(record<t_spc_AppiCugInfoInd>(cugs[0]).v_CallId, id);
    }
    const auto ects = r.got(kUi, APPI_CALL_ECT_IND);
    ASSERT_EQ(ects.size(), row.party_state < 0 ? 0u : 1u);
    if (row.party_state < 0) continue;
    const auto ind = record<t_spc_AppiEctInd>(ects[0]);
    EXPECT_EQ(ind.v_CallId, id);
    EXPECT_EQ(ind.v_PartyState, row.party_state);
    EXPECT_EQ(ind.s_PartyNumber.v_PresentationIndicator, row.presentation);
    EXPECT_EQ(std::string(ind.s_PartyNumber.s_PhoneNumber.a_PhoneNumber), row.number);
    if (!row.number.empty()) {
      EXPECT_EQ(ind.s_PartyNumber.s_PhoneNumber.v_TonNpi, 0x91);
    }
  }
}

TEST(SpcInput, RandomComponentsAndIndicationsAreReadWithinTheirLengths) {
  Rig r(kEcc + AcmLine("000000", "000000"));
  r.start();
  r.registration(2);
  const u8 id = r.active_call("1234567", 0);
  u32 seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<u8>(seed >> 16);
  };
  for (int k = 0; k < 300; ++k) {
    Bytes comp;
    if (k % 3 == 0) {
      comp = ChargeAdvice(next(), next(), next(), next());  // valid shape, random values
      comp[static_cast<std::size_t>(next()) % comp.size()] = next();
    } else {
      const std::size_t n = next() % 40;
      comp.push_back(static_cast<u8>(0xA1 + next() % 4));
      for (std::size_t i = 0; i < n; ++i) comp.push_back(next());
    }
    Facility(r, 0, comp);
    if (k % 10 == 0) {
      const Bytes info = {next(), next(), next()};
      r.from_cc(CAPI_CALL_INFO_IND, {{0, nullptr, 0}, {next(), nullptr, 0}, {next(), nullptr, 0}, {0, info.data(), 3}});
    }
  }
  EXPECT_FALSE(r.got(kAt, APPI_CALL_COST_ALERT_IND).empty());  // the valid ones were taken
  r.from_app(kUi, APPI_CALL_STATUS_REQ, {});
  const auto status = record<t_spc_AppiStatusCnf>(r.last(kUi, APPI_CALL_STATUS_CNF));
  EXPECT_NE(status.a_CallIdListStatus[id - 1], 0);  // the call is still known
}

}  // namespace
