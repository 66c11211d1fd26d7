// The access process and the security supervisor after the start: the code
// checks and answers of the security supervisor, the restriction checks of
// calls, strings and short messages, the switch-off sequence and the
// toolkit's REFRESH, on the booted handset with the card model.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "acc_boot.h"
#include "upvsap.h"

namespace {

using namespace acc_test;

constexpr std::uint8_t SPC = PROCESS_SPC, SPG = PROCESS_SPG, SPD = PROCESS_SPD, STK = PROCESS_STK, ATP = 52;

// A started handset with CHV1 enabled and entered.
struct Started : Boot {
  Started() : Boot(pin_on()) {
    ui(APPI_SEC_PIN_VERIFY_REQ, verify(SPE_CHV1, "1234"));
    rig().run_for(board::from_s(20));
    EXPECT_TRUE(ended());
    rig().clear();
  }
};

// ---- Security supervisor --------------------------------------------------------------------

TEST(SecuritySupervisor, CodeChecksAnswerWithoutTheCardOrWithItsVerdict) {
  struct Case {
    const char* what;
    std::uint8_t from;
    std::uint16_t req;
    Bytes body;
    std::uint16_t answer;
    std::uint8_t cause;  // for an error
    bool card_asked;     // a PIN command went to the SIM access process
  };
  const std::vector<Case> cases = {
      {"three digits", MMI, APPI_SEC_PIN_VERIFY_REQ, verify(SPE_CHV1, "123"), APPI_SEC_PIN_VERIFY_ERR, SPE_CAUSE_LENGTH,
       false},
      {"a letter", MMI, APPI_SEC_PIN_VERIFY_REQ, verify(SPE_CHV1, "12a4"), APPI_SEC_PIN_VERIFY_ERR, SPE_CAUSE_FORMAT,
       false},
      {"two different new codes", MMI, APPI_SEC_PIN_CHANGE_REQ, two_codes(SPE_CHV1, "1234", "1111", "2222"),
       APPI_SEC_PIN_CHANGE_ERR, SPE_CAUSE_NEW_CODES, false},
      {"an unblock code of 7 digits", MMI, APPI_SEC_PIN_UNBLOCK_REQ,
       two_codes(SPE_UNBLOCK_CHV1, "1234567", "1111", "1111"), APPI_SEC_PIN_UNBLOCK_ERR, SPE_CAUSE_LENGTH, false},
      {"the lock code from the AT path", ATP, APPI_SEC_PIN_VERIFY_REQ, verify(SPE_LOCK, "0000"),
       APPI_SEC_PIN_VERIFY_ERR, SPE_CAUSE_NOT_AVAILABLE, false},
      {"the lock code from the user interface", MMI, APPI_SEC_PIN_VERIFY_REQ, verify(SPE_LOCK, "0000"),
       APPI_SEC_PIN_VERIFY_CNF, 0, false},
      {"CHV2 entered right", MMI, APPI_SEC_PIN_VERIFY_REQ, verify(SPE_CHV2, "5678"), APPI_SEC_PIN_VERIFY_CNF, 0, true},
      {"a change of CHV1", MMI, APPI_SEC_PIN_CHANGE_REQ, two_codes(SPE_CHV1, "1234", "4321", "4321"),
       APPI_SEC_PIN_CHANGE_CNF, 0, true},
  };
  Started s;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.rig().clear();
    s.ui(c.req, c.body, c.from);
    const auto got = s.to(c.from, c.answer);
    ASSERT_EQ(got.size(), 1u);
    if ((c.answer & 7) == 2) {
      EXPECT_EQ(appi(got[0], 2), (Bytes{16, c.cause}));
    }
    bool asked = false;
    for (const auto& r : s.rig().received())
      if (r.process == SAP && r.from == SPE && r.type >= 0x1428 && r.type <= 0x1448) asked = true;
    EXPECT_EQ(asked, c.card_asked);
  }
  // The lock code confirmed by the user interface counts as CHV1's verification for the access process.
  EXPECT_EQ(s.card->card->files().chv(1).code.substr(0, 4), "4321");
}

TEST(SecuritySupervisor, StatusOfCodesOneSeventeenAndThreeOnACardWithChv1Disabled) {
  Boot b(pin_off());
  ASSERT_TRUE(b.ended());
  b.rig().clear();
  b.ui(APPI_SEC_PIN_STATUS_REQ, {3, SPE_CHV1, SPE_UNBLOCK_CHV1, SPE_LOCK, 0, 0, 0});
  const auto cnf = b.to(MMI, APPI_SEC_PIN_STATUS_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  const Bytes got = appi(cnf[0], 2 + 3 * 6);
  // {id, status, tries, min, max, unblock tries} each; GSM 11.11: 3 CHV1 attempts, 10 unblock attempts.
  EXPECT_EQ(Bytes(got.begin() + 2, got.begin() + 8), (Bytes{SPE_CHV1, SPE_DISABLED, 3, 4, 8, 10}));
  EXPECT_EQ(got[8], SPE_UNBLOCK_CHV1);
  EXPECT_EQ(got[9], SPE_ENABLED);
  EXPECT_EQ(got[10], 10);
  EXPECT_EQ(got[14], SPE_LOCK);
  EXPECT_EQ(got[15], SPE_DISABLED);
}

// ---- Error restart ---------------------------------------------------------------------------

TEST(AccRestart, TheKeptCodeIsPresentedAgainOnlyWhenItsThreeCopiesAgree) {
  struct Case {
    const char* what;
    bool corrupt;
  };
  for (const Case c : {Case{"three equal copies", false}, Case{"one copy changed", true}}) {
    SCOPED_TRACE(c.what);
    // The start after an error restart (0x80), with the copies the last life left.
    Boot b(pin_on(), 0x80, "", [&] {
      for (auto& copy : a_spe_Chv1ReconfValue) {
        std::memset(copy, 0, SPE_CODE_SIZE);
        std::memcpy(copy, "1234", 4);
      }
      if (c.corrupt) a_spe_Chv1ReconfValue[1][3] = '5';
    });
    if (!c.corrupt) {
      EXPECT_TRUE(b.ended()) << "registered without asking";
      EXPECT_EQ(b.modes(), (Bytes{ACC_MODE_FULL}));
      EXPECT_TRUE(b.to(MMI, APPI_SEC_PIN_VERIFY_CNF).empty());
      continue;
    }
    EXPECT_FALSE(b.ended());
    EXPECT_EQ(b.modes(), (Bytes{ACC_MODE_LIMITED})) << "the PIN is asked";
    EXPECT_EQ(b.to(MMI, APPI_ACC_PIN_STATUS_IND).size(), 1u);
    for (const auto& copy : a_spe_Chv1ReconfValue) EXPECT_EQ(copy[0], 0) << "the copies are wiped";
    EXPECT_EQ(b.card->card->files().chv(1).left, 3u) << "no attempt spent";
  }
}

TEST(AccRestart, ASwitchOffWipesTheKeptCode) {
  Started s;
  EXPECT_EQ(a_spe_Chv1ReconfValue[0][0], '1');
  s.appi_send(MMI, ACC, APPI_ACC_SWITCH_OFF_REQ, {});
  s.rig().run_for(board::from_s(30));
  for (const auto& copy : a_spe_Chv1ReconfValue)
    for (std::uint8_t v : copy) EXPECT_EQ(v, 0);
}

// ---- Restriction checks ---------------------------------------------------------------------

// {type, command bits, 2 spare, 168 octets of data: the number (or the string) at 0, a short
// message's service centre at 44}.
Bytes restriction(std::uint8_t type, std::uint8_t cmd, const std::string& number, const std::string& centre = "") {
  Bytes b(4 + 168, 0);
  b[0] = type, b[1] = cmd;
  std::copy(number.begin(), number.end(), b.begin() + 4);
  std::copy(centre.begin(), centre.end(), b.begin() + 4 + 44);
  return b;
}

TEST(AccRestrictions, TableOfRequests) {
  struct Case {
    const char* what;
    std::uint8_t from;
    Bytes req;
    std::uint8_t registered;
    std::uint16_t answer;
    std::uint8_t cause;
    bool spd_asked;
  };
  const std::vector<Case> cases = {
      {"a wild card in a call", SPC, restriction(0, 2, "12?4"), 2, SPV_CHECK_RESTRICTION_ERR, 8, false},
      {"a wait in a message's centre", 39, restriction(3, 0, "123", "12W4"), 2, SPV_CHECK_RESTRICTION_ERR, 8, false},
      {"a call while not registered", SPC, restriction(0, 0, "1234"), 0, SPV_CHECK_RESTRICTION_ERR, 9, false},
      {"a context while not registered", SPG, restriction(0, 0, "*99#"), 0, SPV_CHECK_RESTRICTION_CNF, 0, false},
      {"a registered call", SPC, restriction(0, 0, "1234"), 2, SPV_CHECK_RESTRICTION_CNF, 0, false},
      {"fixed dialling asked", SPC, restriction(0, 2, "1234"), 2, 0, 0, true},
      {"the toolkit's own call", STK, restriction(0, 2, "1234"), 2, SPV_CHECK_RESTRICTION_CNF, 0, false},
  };
  Started s;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.rig().clear();
    v_acc_RegistrationState = c.registered;
    s.appi_send(c.from, ACC, SPV_CHECK_RESTRICTION_REQ, c.req);
    s.rig().run_for(board::from_s(1));
    EXPECT_EQ(!s.to(SPD, SPV_DIR_CHECK_PHONE_NUMBER_REQ).empty(), c.spd_asked);
    if (c.spd_asked) {
      // The directory supervisor's verdict (octet 13) comes back in the confirmation: this
      // card's fixed dialling is off, so the directory confirms with length 0.
      const auto dir = s.to(ACC, SPV_DIR_CHECK_PHONE_NUMBER_CNF);
      ASSERT_EQ(dir.size(), 1u);
      const auto cnf = s.to(c.from, SPV_CHECK_RESTRICTION_CNF);
      ASSERT_EQ(cnf.size(), 1u);
      EXPECT_EQ(appi(cnf[0], 2)[1], 0);
      continue;
    }
    const auto got = s.to(c.from, c.answer);
    ASSERT_EQ(got.size(), 1u);
    if (c.answer == SPV_CHECK_RESTRICTION_ERR) {
      EXPECT_EQ(appi(got[0], 2), (Bytes{16, c.cause}));
      EXPECT_EQ(got[0].length + 8, 428u);
    }
  }
  v_acc_RegistrationState = 0;
}

// ---- Switch-off -----------------------------------------------------------------------------

TEST(AccSwitchOff, CallsThenDetachThenToolkitThenCardThenTheConfirmation) {
  Started s;
  s.appi_send(MMI, ACC, APPI_ACC_SWITCH_OFF_REQ, {});
  s.rig().run_for(board::from_ms(200));
  s.appi_send(SPC, ACC, SPV_CALL_DISCONNECT_RSP, {});
  s.rig().run_for(board::from_ms(200));
  s.appi_send(STK, ACC, APPI_ACC_DEACTIVATE_CARD_RSP, {});
  s.rig().run_for(board::from_s(2));
  V order;
  for (const auto& r : s.rig().received())
    if (r.from == ACC) order.push_back(r.type);
  auto pos = [&](std::uint16_t t) { return std::find(order.begin(), order.end(), t) - order.begin(); };
  const V steps = {SPV_CALL_DISCONNECT_IND, SPV_NET_DEREGISTRATION_REQ, APPI_ACC_DEACTIVATE_CARD_IND,
                   MOBI_SAP_DEACTIVATE_CARD_REQ, APPI_ACC_SWITCH_OFF_CNF};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_LT(pos(steps[i]), static_cast<long>(order.size()));
    if (i > 0) {
      EXPECT_LT(pos(steps[i - 1]), pos(steps[i]));
    }
  }
  EXPECT_EQ(spv_at(s.to(SPN, SPV_NET_DEREGISTRATION_REQ).at(0), 0), ACC_MODE_OFF);
  EXPECT_EQ(s.to(MMI, APPI_ACC_SWITCH_OFF_CNF).size(), 1u);
}

// At the switch-off the card's files become inaccessible: each owner of a file read or updated
// under CHV1 (EF ADN of the directory supervisor, EF SMS of the short-message supervisor: GSM
// 11.11 10.5.1, 10.5.3) is told once; a process without such a file is not.
TEST(AccSwitchOff, TheOwnersOfProtectedFilesAreToldOnce) {
  Started s;
  s.appi_send(MMI, ACC, APPI_ACC_SWITCH_OFF_REQ, {});
  s.rig().run_for(board::from_s(12));  // the toolkit (a placeholder) does not answer: its step's guard
  EXPECT_EQ(s.to(SPD, SPV_NEW_STATUS_IND).size(), 1u);
  EXPECT_EQ(s.to(PROCESS_SPM, SPV_NEW_STATUS_IND).size(), 1u);
  EXPECT_TRUE(s.to(ACC, SPV_NEW_STATUS_IND).empty());
  EXPECT_EQ(s.to(MMI, APPI_ACC_SWITCH_OFF_CNF).size(), 1u);
}

TEST(AccSwitchOff, StepsWhoseAnswerNeverComesAreGuarded) {
  Started s;
  s.appi_send(MMI, ACC, APPI_ACC_SWITCH_OFF_REQ, {});
  s.rig().run_for(board::from_s(30));  // neither the call supervisor nor the toolkit answers
  EXPECT_EQ(s.to(MMI, APPI_ACC_SWITCH_OFF_CNF).size(), 1u);
}

TEST(AccSwitchOff, WithoutACardTheConfirmationComesAtOnce) {
  Boot b(std::nullopt);
  b.rig().clear();
  b.appi_send(MMI, ACC, APPI_ACC_SWITCH_OFF_REQ, {});
  b.rig().run_for(board::from_ms(100));
  EXPECT_EQ(b.to(MMI, APPI_ACC_SWITCH_OFF_CNF).size(), 1u);
  EXPECT_TRUE(b.to(SPC, SPV_CALL_DISCONNECT_IND).empty());
}

// ---- SIM reset ------------------------------------------------------------------------------

// The toolkit's SIM reset: calls and contexts released for good (255), limited service, a cold
// reset of the card (deactivated, activated again with class 1), the reset confirmed, and the card's start runs again
// from the beginning: its CHV1 is asked for anew.
TEST(AccReset, ReleasesAsksLimitedServiceReactivatesTheCardAndStartsAgain) {
  Started s;
  s.appi_send(STK, ACC, APPI_ACC_RESET_REQ, {});
  s.rig().run_for(board::from_s(15));
  const auto calls = s.to(SPC, SPV_CALL_DISCONNECT_IND);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(spv_at(calls[0], 0), 255);
  ASSERT_EQ(s.to(PROCESS_SPG, SPV_GCALL_DISCONNECT_IND).size(), 1u);
  EXPECT_EQ(s.modes(), Bytes{ACC_MODE_LIMITED});
  const auto act = s.to(SAP, MOBI_SAP_ACTIVATE_CARD_REQ);
  ASSERT_EQ(act.size(), 1u);
  EXPECT_EQ(act[0].body[0], 1);
  EXPECT_EQ(s.to(STK, APPI_ACC_RESET_CNF).size(), 1u);
  EXPECT_TRUE(s.to(STK, APPI_ACC_RESET_ERR).empty());
  V order;
  for (const auto& r : s.rig().received())
    if (r.from == ACC) order.push_back(r.type);
  auto pos = [&](std::uint16_t t) { return std::find(order.begin(), order.end(), t) - order.begin(); };
  EXPECT_LT(pos(SPV_CALL_DISCONNECT_IND), pos(MOBI_SAP_DEACTIVATE_CARD_REQ));
  EXPECT_LT(pos(MOBI_SAP_DEACTIVATE_CARD_REQ), pos(MOBI_SAP_ACTIVATE_CARD_REQ));
  EXPECT_LT(pos(MOBI_SAP_ACTIVATE_CARD_REQ), pos(APPI_ACC_RESET_CNF));
  // The start again: the card announced and CHV1 asked for (the card has it enabled).
  EXPECT_EQ(s.to(MMI, APPI_ACC_SIM_CARD_IN_IND).size(), 1u);
  EXPECT_EQ(s.to(MMI, APPI_ACC_PIN_STATUS_IND).size(), 1u);
  EXPECT_EQ(s_upv_SimAccessRights.v_Chv1Status, 0) << "the code verified before the reset no longer counts";
}

// ---- REFRESH --------------------------------------------------------------------------------

TEST(AccRefresh, TheSmsFileRerunsTheSmsInitAndIsConfirmed) {
  Started s;
  s.appi_send(STK, ACC, APPI_ACC_REFRESH_REQ, {1, 1, UPV_EF_SMS});
  s.rig().run_for(board::from_s(5));
  EXPECT_EQ(s.to(STK, APPI_ACC_REFRESH_CNF).size(), 1u);
  bool sms_init = false;
  for (const auto& r : s.rig().received())
    if (r.process == 39 && r.from == ACC && r.type == SpvStartInitRequest(23)) sms_init = true;
  EXPECT_TRUE(sms_init);
  EXPECT_TRUE(s.to(SAP, MOBI_SAP_BINARY_READ_REQ).empty()) << "no start-up file read again";
}

TEST(AccRefresh, EfImsiRereadsTheStartFilesAndRegistersAgain) {
  Started s;
  s.appi_send(STK, ACC, APPI_ACC_REFRESH_REQ, {1, 1, UPV_EF_IMSI});
  s.rig().run_for(board::from_s(10));
  EXPECT_EQ(s.to(STK, APPI_ACC_REFRESH_CNF).size(), 1u);
  std::vector<std::uint8_t> read;
  for (const auto& r : s.to(SAP, MOBI_SAP_BINARY_READ_REQ)) read.push_back(r.body[0]);
  for (std::uint8_t f : {UPV_EF_PHASE, UPV_EF_AD, UPV_EF_SST, UPV_EF_IMSI})
    EXPECT_NE(std::find(read.begin(), read.end(), f), read.end()) << int(f);
  EXPECT_FALSE(s.to(SPN, SPV_NET_REGISTRATION_REQ).empty());
}

TEST(AccRefresh, WhileBlockedItIsRefused) {
  Boot b(std::nullopt);
  b.appi_send(STK, ACC, APPI_ACC_REFRESH_REQ, {1, 1, UPV_EF_SMS});
  b.rig().run_for(board::from_s(1));
  const auto err = b.to(STK, APPI_ACC_REFRESH_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(appi(err[0], 2), (Bytes{16, 65}));
}

}  // namespace
