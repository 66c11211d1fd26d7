// The 27.007 phone, security and network commands on the AT line (the PC on
// UART0, simulated time): +CPIN against the security supervisor, +CSQ/+CBC
// against the phone parameters supervisor, +CCLK against the clock driver;
// +CREG/+COPS with the network supervisor's part played by the test (the
// booted handset has no network here), its requests checked and its answers
// and reports given in its own message layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../PROT/spv/accessi/acc_boot.h"
#include "at_pc.h"
#include "atpctm.h"
#include "atpi.h"
#include "gda3date.h"
#include "hcl.h"
#include "spn_rig.h"
#include "spvgcalli.h"
#include "spvmsgi.h"
#include "spvneti.h"
#include "spvseci.h"

namespace {

using namespace at_pc;

template <typename T>
Bytes bytes_of(const T& v) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
  return Bytes(p, p + sizeof v);
}

// The body of the last APPI request a recorded process received (behind the 12-octet header).
Bytes appi_body(AtLine& pc, std::uint8_t process, std::uint16_t op) {
  const power_rig::Received* r = pc.rig.last_to(process, op);
  EXPECT_NE(r, nullptr) << "no request " << op;
  if (r == nullptr || r->full.size() < 4) return {};
  return Bytes(r->full.begin() + 4, r->full.end());
}

// ---- +CPIN (the security supervisor) -----------------------------------------------------------
// The security supervisor's code states {count, spare, states of PIN1, PIN2, PUK1, PUK2}.
Bytes pin_states(std::uint8_t pin1) {
  Bytes b{4, 0};
  for (const std::uint8_t id : {SPE_CHV1, SPE_CHV2, SPE_UNBLOCK_CHV1, SPE_UNBLOCK_CHV2}) {
    const t_spe_PinStatus s{id, id == SPE_CHV1 ? pin1 : static_cast<u8>(SPE_ENABLED), 3, 4, 8, 10};
    const Bytes e = bytes_of(s);
    b.insert(b.end(), e.begin(), e.end());
  }
  return b;
}

TEST(AtPhone, CpinAsksTheSecuritySupervisorAndChecksEveryCharacter) {
  AtLine pc;
  pc.rig.clear();
  run_steps(pc, {{"AT+CPIN=?", OK},
                 {"AT+CPIN?", info("+CPIN: READY") + OK},
                 // Every character of both codes must be a digit: nothing goes to the supervisor.
                 {"AT+CPIN=\"12a4\"", ERROR},
                 {"AT+CPIN=\"1234\",\"12x4\"", ERROR},
                 {"AT+CMEE=1", OK}});
  EXPECT_EQ(pc.rig.last_to(PROCESS_SPE, APPI_SEC_PIN_VERIFY_REQ), nullptr);
  const Bytes status = appi_body(pc, PROCESS_SPE, APPI_SEC_PIN_STATUS_REQ);
  ASSERT_GE(status.size(), 5u);
  EXPECT_EQ(Bytes(status.begin(), status.begin() + 5),
            (Bytes{4, SPE_CHV1, SPE_CHV2, SPE_UNBLOCK_CHV1, SPE_UNBLOCK_CHV2}));
  // No code awaited (the card's PIN is not asked for): 27.007 operation not allowed.
  EXPECT_EQ(pc.answer("AT+CPIN=\"1234\""), cme(3));
  EXPECT_EQ(pc.answer("AT+CPIN=\"12345678\",\"1234\""), cme(3)) << "no code is blocked";
  EXPECT_EQ(pc.rig.last_to(PROCESS_SPE, APPI_SEC_PIN_VERIFY_REQ), nullptr);
}

TEST(AtPhone, CpinGivesTheAwaitedCodeToTheSecuritySupervisor) {
  AtLine pc;
  power_rig::record_process(PROCESS_SPE);
  // The access process passes on the card's code states: PIN1 enabled, so it is awaited.
  pc.appi_to_atpctm(PROCESS_ACC, APPI_ACC_PIN_STATUS_IND, pin_states(SPE_ENABLED));
  auto status = [&](std::uint8_t pin1) { pc.appi_to_atpctm(PROCESS_SPE, APPI_SEC_PIN_STATUS_CNF, pin_states(pin1)); };
  EXPECT_EQ(pc.line("AT+CPIN?"), "AT+CPIN?\r");
  g_pc.clear();
  status(SPE_ENABLED);
  EXPECT_EQ(g_pc, info("+CPIN: SIM PIN") + OK);
  pc.line("AT+CPIN=\"1234\"");
  g_pc.clear();
  status(SPE_ENABLED);
  const Bytes verify = appi_body(pc, PROCESS_SPE, APPI_SEC_PIN_VERIFY_REQ);
  ASSERT_GE(verify.size(), 1u + SPE_CODE_SIZE);
  EXPECT_EQ(Bytes(verify.begin(), verify.begin() + 1 + SPE_CODE_SIZE), (Bytes{1, '1', '2', '3', '4', 0, 0, 0, 0, 0}));
  EXPECT_EQ(g_pc, "") << "the result waits for the card";
  pc.appi_to_atpctm(PROCESS_SPE, APPI_SEC_PIN_VERIFY_ERR, {16, SPE_CAUSE_OK, SPE_CHV1, SPE_ENABLED, 2, 10});
  EXPECT_EQ(g_pc, ERROR) << "+CME ERROR: 16 with CMEE 0";
  // A blocked PIN: the PUK and the new PIN go to the unblocking.
  pc.answer("AT+CMEE=2");
  pc.line("AT+CPIN=\"87654321\",\"4321\"");
  status(SPE_BLOCKED);
  const Bytes unblock = appi_body(pc, PROCESS_SPE, APPI_SEC_PIN_UNBLOCK_REQ);
  ASSERT_GE(unblock.size(), 1u + 3 * SPE_CODE_SIZE);
  EXPECT_EQ(unblock[0], SPE_UNBLOCK_CHV1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&unblock[1])), "87654321");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&unblock[1 + SPE_CODE_SIZE])), "4321");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&unblock[1 + 2 * SPE_CODE_SIZE])), "4321");
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPE, APPI_SEC_PIN_UNBLOCK_CNF, {SPE_UNBLOCK_CHV1, SPE_ENABLED, 3, 10});
  EXPECT_EQ(g_pc, OK);
  pc.line("AT+CPIN?");
  g_pc.clear();
  status(SPE_ENABLED);
  EXPECT_EQ(g_pc, info("+CPIN: READY") + OK) << "the code was given";
  // With PIN1 blocked and only one code: SIM PUK required.
  pc.line("AT+CPIN=\"1234\"");
  g_pc.clear();
  status(SPE_BLOCKED);
  EXPECT_EQ(g_pc, "\r\n+CME ERROR: SIM PUK required\r\n");
}

// The booted handset with a card whose PIN1 is enabled (code 1234): the start waits for the
// code, the PC sees it awaited (27.007 +CPIN "SIM PIN"), gives it, and the start goes on.
TEST(AtPhone, BootedCardWaitsForItsPinOnTheLine) {
  acc_test::Boot b(acc_test::pin_on());
  ASSERT_FALSE(b.ended()) << "the start waits for PIN1";
  AtLine pc(b.rig());
  run_steps(pc, {{"AT", OK}, {"AT+CPIN?", info("+CPIN: SIM PIN") + OK}});
  // The card's message store waits for PIN1 too: 27.005's "SIM PIN required".
  run_steps(pc, {{"AT+CPMS?", "\r\n+CMS ERROR: 311\r\n"}, {"AT+CMGD=1", "\r\n+CMS ERROR: 311\r\n"}});
  EXPECT_EQ(pc.raw("AT+CPIN=\"1234\"\r", board::from_s(3)), "AT+CPIN=\"1234\"\r" + OK);
  for (int i = 0; i < 100 && !b.ended(); ++i) b.rig().run_for(board::from_ms(100));
  EXPECT_TRUE(b.ended()) << "the start goes on once PIN1 is verified";
  run_steps(pc, {{"AT+CPIN?", info("+CPIN: READY") + OK}, {"AT+CPIN=\"1234\"", ERROR}});
  const std::string cpms = pc.answer("AT+CPMS?");
  EXPECT_EQ(cpms.rfind("\r\n+CPMS: \"SM\",", 0), 0u) << cpms;
}

// The same card, its PIN1 entered on the keypad (the user interface asks the security
// supervisor): the line sees it given.
TEST(AtPhone, APinVerifiedOnTheKeypadIsSeenOnTheLine) {
  acc_test::Boot b(acc_test::pin_on());
  ASSERT_FALSE(b.ended());
  AtLine pc(b.rig());
  run_steps(pc, {{"AT+CPIN?", info("+CPIN: SIM PIN") + OK}});
  b.appi_send(PROCESS_MMI, PROCESS_SPE, APPI_SEC_PIN_VERIFY_REQ, {SPE_CHV1, '1', '2', '3', '4', 0, 0, 0, 0, 0});
  for (int i = 0; i < 100 && !b.ended(); ++i) b.rig().run_for(board::from_ms(100));
  EXPECT_TRUE(b.ended());
  run_steps(pc, {{"AT+CPIN?", info("+CPIN: READY") + OK}, {"AT+CMEE=1", OK}, {"AT+CPIN=\"1234\"", cme(3)}});
}

// ---- +CSQ, +CBC, +CIND, +CPAS, +CMER, +CMEC -----------------------------------------------------

TEST(AtPhone, LocalAndPhoneParameterAnswers) {
  AtLine pc;
  run_steps(pc, {// No measurement yet: 27.007's "not known or not detectable".
                 {"AT+CSQ", info("+CSQ: 99,99") + OK},
                 {"AT+CSQ=?", info("+CSQ: (0-31,99),(99)") + OK},
                 {"AT+CBC=?", info("+CBC: (0-3),(0-100)") + OK},
                 // Two waiting commands on one line: both answers, one final result.
                 {"AT+CSQ;+CPAS", info("+CSQ: 99,99") + info("+CPAS: 0") + OK},
                 {"AT+CPAS=?", info("+CPAS: (0,3,4)") + OK},
                 {"AT+CIND=?", info("+CIND: (\"battchg\",(0-5)),(\"signal\",(0-4))") + OK},
                 {"AT+CMER=?", info("+CMER: (0-1),(0),(0),(0-2),(0)") + OK},
                 {"AT+CMER=1,0,0,2,0", OK},
                 {"AT+CMER?", info("+CMER: 1,0,0,2,0") + OK},
                 {"AT+CMER=2", ERROR},
                 {"AT+CMEE=1", OK},
                 {"AT+CMER=0,1", cme(4)},
                 {"AT+CMEC=?", info("+CMEC: (0),(0),(0)") + OK},
                 {"AT+CMEC?", info("+CMEC: 0,0,0") + OK},
                 {"AT+CMEC=0,0,0", OK},
                 {"AT+CMEC=1", cme(4)},
                 // A failing command after a waiting one ends the line.
                 {"AT+CSQ;+CMEC=1;+CPAS", info("+CSQ: 99,99") + cme(4)}});
}

// ---- +CCLK (the clock driver) ---------------------------------------------------------------------

TEST(AtPhone, CclkSetsAndReadsTheClock) {
  AtLine pc;
  pc.rig.send(PROCESS_ENV, PROCESS_CLK_NUMBER, HCL_CLK_INIT_REQ, {1});
  pc.rig.run_ticks(HCL_RESET_TICKS + 5);
  run_steps(pc, {{"AT+CMEE=1", OK},
                 {"AT+CCLK=?", OK},
                 // 29 February of a leap year, zone +04 (quarter hours).
                 {"AT+CCLK=\"24/02/29,10:11:12+04\"", OK},
                 {"AT+CCLK?", info("+CCLK: \"24/02/29,10:11:00+04\"") + OK},
                 {"AT+CCLK=\"03/02/29,10:11:12+04\"", cme(25)},
                 {"AT+CCLK=\"23/02/29,10:11:12+04\"", cme(25)},
                 {"AT+CCLK=\"04/04/31,10:11:12+00\"", cme(25)},
                 {"AT+CCLK=\"04/13/01,10:11:12+00\"", cme(25)},
                 {"AT+CCLK=\"04/01/01,24:00:00+00\"", cme(25)},
                 {"AT+CCLK=\"04/01/01,10:60:00+00\"", cme(25)},
                 {"AT+CCLK=\"04/01/01,10:00:60+00\"", cme(25)},
                 {"AT+CCLK=\"04/01/01,10:00:00+49\"", cme(25)},
                 {"AT+CCLK=\"04/01/01,10:00:00-48\"", cme(25)},
                 {"AT+CCLK=\"04/01/01 10:00:00+00\"", cme(25)},
                 {"AT+CCLK=\"04/1/01,10:00:00+00\"", cme(25)},
                 {"AT+CCLK=\"0a/01/01,10:00:00+00\"", cme(25)},
                 {"AT+CCLK=\"20/12/31,23:59:59-47\"", OK},
                 {"AT+CCLK?", info("+CCLK: \"20/12/31,23:59:00-47\"") + OK},
                 // 29 February 2004 is a date, but before the clock's first year (2007): the
                 // clock refuses it and keeps its time (it never reads back as 2044).
                 {"AT+CCLK=\"04/02/29,10:11:12+04\"", cme(100)},
                 {"AT+CCLK?", info("+CCLK: \"20/12/31,23:59:00-47\"") + OK},
                 {"AT+CCLK=\"07/01/01,00:00:00+00\"", OK},
                 {"AT+CCLK?", info("+CCLK: \"07/01/01,00:00:00+00\"") + OK}});
}

// A supervisor or driver that never answers does not keep the line: after 180 s the command
// ends with +CME ERROR: 100 (unknown), the PC has the line again, and the late answer is
// released.
TEST(AtPhone, ACommandWithoutAnAnswerEndsAfterItsWait) {
  AtLine pc;
  power_rig::record_process(PROCESS_CLK_NUMBER);
  EXPECT_EQ(pc.answer("AT+CMEE=1"), OK);
  EXPECT_EQ(pc.line("AT+CCLK?;+CMEE?"), "AT+CCLK?;+CMEE?\r");
  g_pc.clear();
  pc.rig.run_for(board::from_s(179));
  EXPECT_EQ(g_pc, "") << "still waiting";
  pc.rig.run_for(board::from_s(2));
  EXPECT_EQ(g_pc, cme(100)) << "the rest of the line does not run";
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_IDLE);
  g_pc.clear();
  t_clk_TimeDateCnf late{};
  const auto* p = reinterpret_cast<const std::uint8_t*>(&late);
  pc.rig.send(PROCESS_CLK_NUMBER, PROCESS_ATPCTM, MOBI_CLK_TIME_DATE_CNF, Bytes(p, p + sizeof late));
  pc.rig.settle();
  EXPECT_EQ(g_pc, "");
  EXPECT_EQ(pc.answer("AT"), OK);
}

// The request as the clock gets it (the clock itself counts from 2007): the year's two digits
// 00-98 are 2000-2098, 99 is 1999.
TEST(AtPhone, CclkPacksTheYear) {
  AtLine pc;
  power_rig::record_process(PROCESS_CLK_NUMBER);
  struct Case {
    const char* time;
    unsigned year, month, day, hour, minute, zone, sign;
  };
  for (const Case& c :
       {Case{"99/06/15,08:30:00+08", 1999, 6, 15, 8, 30, 8, 0}, Case{"04/02/29,10:11:12+04", 2004, 2, 29, 10, 11, 4, 0},
        Case{"00/01/01,00:00:00-47", 2000, 1, 1, 0, 0, 47, 1},
        Case{"98/12/31,23:59:59+48", 2098, 12, 31, 23, 59, 48, 0}}) {
    pc.rig.clear();
    pc.line(std::string("AT+CCLK=\"") + c.time + "\"");
    const power_rig::Received* r = pc.rig.last_to(PROCESS_CLK_NUMBER, MOBI_CLK_TIME_DATE_SETUP_REQ);
    ASSERT_NE(r, nullptr) << c.time;
    ASSERT_GE(r->full.size(), sizeof(t_clk_TimeDateSetupReq));
    t_clk_TimeDateSetupReq q;
    std::memcpy(&q, r->full.data(), sizeof q);
    EXPECT_EQ(q.s_DateTime.v_YearBitField, c.year) << c.time;
    EXPECT_EQ(q.s_DateTime.v_MonthBitField, c.month) << c.time;
    EXPECT_EQ(q.s_DateTime.v_DayBitField, c.day) << c.time;
    EXPECT_EQ(q.s_DateTime.v_HourBitField, c.hour) << c.time;
    EXPECT_EQ(q.s_DateTime.v_MinutesBitField, c.minute) << c.time;
    EXPECT_EQ(q.s_TimeZone.v_Value, c.zone) << c.time;
    EXPECT_EQ(q.s_TimeZone.v_Sign, c.sign) << c.time;
    // The clock's answer ends the command.
    t_clk_TimeDateSetupCnf a{};
    const auto* p = reinterpret_cast<const std::uint8_t*>(&a);
    g_pc.clear();
    pc.rig.send(PROCESS_CLK_NUMBER, PROCESS_ATPCTM, MOBI_CLK_TIME_DATE_SETUP_CNF, Bytes(p, p + sizeof a));
    pc.rig.settle();
    EXPECT_EQ(g_pc, OK) << c.time;
  }
}

// ---- +CREG, +COPS (the network supervisor's part played here) -----------------------------------

t_spn_AppiRegistrationCnf registered(const std::string& mcc, const std::string& mnc, std::uint16_t lac,
                                     std::uint16_t cell, std::uint8_t state, std::uint8_t roaming) {
  t_spn_AppiRegistrationCnf r{};
  const spn_rig::Plmn p = spn_rig::plmn_words(mcc, mnc);
  r.v_MccValue = p.mcc;
  r.v_MncValue = p.mnc;
  r.v_LacIdentity = lac;
  r.v_CellIdentity = cell;
  r.v_RegState = state;
  r.v_RoamingValue = roaming;
  return r;
}

// A restart starts the network, the card and the supervisors again: the parser's new instance
// knows no registration or attach of the earlier one (27.007 7.2, 10.1.20: stat 0 until the network
// supervisor reports one), and a request the earlier one sent and never had answered does not keep
// the PC's requests to that supervisor refused; the message storage, a setting kept in RAM only,
// is the card's again (+CPMS? asks the SMS supervisor, not the handset's store).
TEST(AtNetwork, ARestartForgetsTheRegistrationAndTheUnansweredRequest) {
  {
    AtLine pc;
    power_rig::record_process(PROCESS_SPN);
    set_class(pc, 2);  // class B: the PC may attach
    pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_REGISTRATION_IND,
                      bytes_of(registered("001", "01", 0x12AB, 0x00CD, SPN_STATE_FULL_SERVICE, 0)));
    pc.answer("AT+CPMS=\"ME\"");
    run_steps(pc, {{"AT+CREG?", info("+CREG: 0,1") + OK},
                   {"AT+CGATT=1", ""},
                   {"AT+CGREG?", info("+CGREG: 0,2") + OK}});  // the class switch unanswered
  }
  AtLine pc;  // the handset started again
  power_rig::record_process(PROCESS_SPN);
  set_class(pc, 2);
  pc.rig.clear();
  run_steps(pc, {{"AT+CREG?", info("+CREG: 0,0") + OK},
                 {"AT+CGREG?", info("+CGREG: 0,0") + OK},
                 {"AT+CGATT?", info("+CGATT: 0") + OK},
                 {"AT+CGATT=1", ""}});
  EXPECT_NE(pc.rig.last_to(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_REQ), nullptr) << "asked again";
  pc.answer("AT+CPMS?");
  EXPECT_NE(pc.rig.last_to(PROCESS_SPM, APPI_SMS_STATUS_MSG_LIST_REQ), nullptr) << "the card's store";
}

TEST(AtNetwork, CregReportsTheRegistration) {
  AtLine pc;
  power_rig::record_process(PROCESS_SPN);
  run_steps(pc, {{"AT+CREG=?", info("+CREG: (0-2)") + OK},
                 {"AT+CREG?", info("+CREG: 0,0") + OK},
                 {"AT+CREG=3", ERROR},
                 {"AT+CREG=2", OK}});
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_REGISTRATION_IND,
                    bytes_of(registered("001", "01", 0x12AB, 0x00CD, SPN_STATE_FULL_SERVICE, 0)));
  EXPECT_EQ(g_pc, info("+CREG: 1,\"12AB\",\"00CD\"")) << "unsolicited: without n";
  EXPECT_EQ(pc.answer("AT+CREG?"), info("+CREG: 2,1,\"12AB\",\"00CD\"") + OK);
  // The same state again reports nothing; roaming does.
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_REGISTRATION_IND,
                    bytes_of(registered("001", "01", 0x12AB, 0x00CD, SPN_STATE_FULL_SERVICE, 0)));
  EXPECT_EQ(g_pc, "");
  pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_REGISTRATION_IND,
                    bytes_of(registered("262", "07", 0x0001, 0xBEEF, SPN_STATE_FULL_SERVICE, 1)));
  EXPECT_EQ(g_pc, info("+CREG: 5,\"0001\",\"BEEF\""));
  EXPECT_EQ(pc.answer("AT+CREG=1"), OK);
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_NO_REGISTRATION_IND, {66, 11});
  EXPECT_EQ(g_pc, info("+CREG: 3")) << "registration denied";
  EXPECT_EQ(pc.answer("AT+CREG?"), info("+CREG: 1,3") + OK);
}

// On a network of MCC 505 the autobauding bearer is not offered: the bearer in force is 9600
// bit/s non-transparent (+CBST: 7,0,1), in RAM only; back on another network the user's
// setting (+CBST=0) is there again, and the stored block never changed.
TEST(AtNetwork, Mcc505TakesTheNineThousandSixHundredBearerInRamOnly) {
  AtLine pc;
  run_steps(pc, {{"AT+CBST=0,0,1", OK}, {"AT+CBST?", info("+CBST: 0,0,1") + OK}});
  const std::uint32_t stored = block_word(0x1101);
  pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_REGISTRATION_IND,
                    bytes_of(registered("505", "01", 1, 2, SPN_STATE_FULL_SERVICE, 1)));
  run_steps(pc, {{"AT+CBST?", info("+CBST: 7,0,1") + OK},
                 {"AT+CBST=?", info("+CBST: (7,71),(0),(1)") + OK},
                 {"AT+CBST=0,0,1", ERROR}});
  EXPECT_EQ(block_word(0x1101), stored);
  pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_REGISTRATION_IND,
                    bytes_of(registered("262", "07", 1, 2, SPN_STATE_FULL_SERVICE, 1)));
  run_steps(pc, {{"AT+CBST?", info("+CBST: 0,0,1") + OK}});
}

// On a network of MCC 505 the autobauding setting dials 9600 bit/s V.32, 3.1 kHz audio,
// non-transparent (24.008 10.5.4.5 octets 3-6c), without the autobauding low-layer compatibility;
// elsewhere the stored setting's bearer.
TEST(AtNetwork, Mcc505DialsTheNineThousandSixHundredBearer) {
  AtLine pc;
  power_rig::record_process(PROCESS_SPC);
  run_steps(pc, {{"AT+CBST=0,0,1", OK}});
  struct Case {
    const char* mcc;
    Bytes bc;
    std::uint8_t llc_length;
  };
  const Case cases[] = {{"505", {0xA2, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA6}, 0},
                        {"262", {0xA2, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA8}, 6}};
  for (const Case& c : cases) {
    pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_REGISTRATION_IND,
                      bytes_of(registered(c.mcc, "01", 1, 2, SPN_STATE_FULL_SERVICE, 1)));
    pc.rig.clear();
    EXPECT_EQ(pc.answer("ATD0123456"), "") << c.mcc;
    const power_rig::Received* r = pc.rig.last_to(PROCESS_SPC, APPI_CALL_MO_SETUP_REQ);
    ASSERT_NE(r, nullptr) << c.mcc;
    t_spc_AppiMoSetupReq q;
    std::memcpy(&q, &r->full[4], sizeof q);
    EXPECT_EQ(Bytes(q.s_BcList.s_BcList1.a_Contents, q.s_BcList.s_BcList1.a_Contents + q.s_BcList.s_BcList1.v_Length),
              c.bc)
        << c.mcc;
    EXPECT_EQ(q.s_LlcList.v_Llc1Length, c.llc_length) << c.mcc;
    g_pc.clear();
    pc.appi_to_atpctm(PROCESS_SPC, APPI_CALL_MO_SETUP_ERR, {16, 9});
    pc.rig.run_for(board::from_ms(200));
    EXPECT_EQ(g_pc, "\r\nNO CARRIER\r\n");
  }
}

TEST(AtNetwork, CopsSelectsAndReportsTheOperator) {
  AtLine pc;
  power_rig::record_process(PROCESS_SPN);
  pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_REGISTRATION_IND,
                    bytes_of(registered("262", "07", 1, 2, SPN_STATE_FULL_SERVICE, 1)));
  run_steps(pc, {{"AT+COPS?", info("+COPS: 0,0,\"\"") + OK},
                 {"AT+COPS=3,2", OK},
                 {"AT+COPS?", info("+COPS: 0,2,\"26207\"") + OK},
                 {"AT+COPS", ERROR},
                 {"AT+COPS=0,1", ERROR} /* format 1 is one digit but not offered */,
                 {"AT+CMEE=1", OK},
                 {"AT+COPS=2", cme(4)},
                 {"AT+COPS=1,0,\"Test\"", cme(4)},
                 {"AT+COPS=1,2,\"0010\"", cme(4)},
                 {"AT+COPS=1", cme(3)} /* a failing command: operation not allowed */});
  // Manual selection of 001-01: the supervisor is asked for that network.
  pc.rig.clear();
  EXPECT_EQ(pc.line("AT+COPS=1,2,\"00101\""), "AT+COPS=1,2,\"00101\"\r");
  Bytes req = appi_body(pc, PROCESS_SPN, APPI_NET_REGISTRATION_REQ);
  ASSERT_GE(req.size(), 5u);
  const spn_rig::Plmn p = spn_rig::plmn_words("001", "01");
  std::uint16_t mcc, mnc;
  std::memcpy(&mcc, &req[0], 2);
  std::memcpy(&mnc, &req[2], 2);
  EXPECT_EQ(mcc, p.mcc);
  EXPECT_EQ(mnc, p.mnc);
  EXPECT_EQ(req[4], 1) << "manual";
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_REGISTRATION_CNF,
                    bytes_of(registered("001", "01", 1, 2, SPN_STATE_FULL_SERVICE, 0)));
  EXPECT_EQ(g_pc, OK);
  EXPECT_EQ(pc.answer("AT+COPS?"), info("+COPS: 1,2,\"00101\"") + OK);
  // A three-digit MNC.
  pc.line("AT+COPS=1,2,\"310410\"");
  req = appi_body(pc, PROCESS_SPN, APPI_NET_REGISTRATION_REQ);
  ASSERT_GE(req.size(), 5u);
  const spn_rig::Plmn q = spn_rig::plmn_words("310", "410");
  std::memcpy(&mcc, &req[0], 2);
  std::memcpy(&mnc, &req[2], 2);
  EXPECT_EQ(mcc, q.mcc);
  EXPECT_EQ(mnc, q.mnc);
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_REGISTRATION_ERR, {66, 11});
  EXPECT_EQ(g_pc, cme(111)) << "PLMN not allowed";
  // Automatic again.
  pc.line("AT+COPS=0");
  req = appi_body(pc, PROCESS_SPN, APPI_NET_REGISTRATION_REQ);
  ASSERT_GE(req.size(), 5u);
  EXPECT_EQ(req[4], 0);
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_REGISTRATION_CNF,
                    bytes_of(registered("001", "01", 1, 2, SPN_STATE_FULL_SERVICE, 0)));
  EXPECT_EQ(g_pc, OK);
  // The networks around: empty names, the registered one stat 2, a forbidden one 3.
  pc.line("AT+COPS=?");
  t_spn_AppiAvailablePlmnCnf list{};
  list.v_NbPlmn = 2;
  const spn_rig::Plmn f = spn_rig::plmn_words("262", "07");
  list.a_Plmn[0] = t_spn_AvailPlmn{p.mcc, p.mnc, 1, 1};
  list.a_Plmn[1] = t_spn_AvailPlmn{f.mcc, f.mnc, 1, 0};
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_AVAILABLE_PLMN_CNF, bytes_of(list));
  EXPECT_EQ(g_pc, info("+COPS: (2,\"\",\"\",\"00101\"),(3,\"\",\"\",\"26207\"),,(0,1,3,4),(0,2)") + OK);
}

// The bands the handset searches: the feature word's band bits (GSM 850 bit 12, PCS 1900 bit
// 11, DCS 1800 bit 15; E-GSM 14 and GSM 900 13 cleared), then the registration restarts.
TEST(AtNetwork, BandselRewritesTheBandsAndRestartsTheRegistration) {
  AtLine pc;
  power_rig::record_process(PROCESS_SPN);
  auto features = [] { return block_word(0x0701); };
  const std::uint32_t others = features() & ~0xF800u;
  struct Case {
    const char* line;
    std::uint32_t bands;
  };
  for (const Case& c : {Case{"AT*BANDSEL=0", 1u << 12}, Case{"AT*BANDSEL=1", 1u << 12 | 1u << 11},
                        Case{"AT*BANDSEL=2", 1u << 15}, Case{"AT*BANDSEL=7", 1u << 15 | 1u << 12 | 1u << 11}}) {
    pc.rig.clear();
    EXPECT_EQ(pc.line(c.line), std::string(c.line) + "\r");
    EXPECT_EQ(features(), others | c.bands) << c.line;
    EXPECT_NE(pc.rig.last_to(PROCESS_SPN, APPI_NET_RESTART_REQ), nullptr) << c.line;
    g_pc.clear();
    pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_RESTART_CNF, {});
    EXPECT_EQ(g_pc, OK) << c.line;
  }
  EXPECT_EQ(pc.answer("AT*BANDSEL"), ERROR);
  EXPECT_EQ(pc.answer("AT*BANDSEL=256"), ERROR);
}

}  // namespace
