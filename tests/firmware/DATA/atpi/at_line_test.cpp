// The AT command line end to end: the PC's characters on UART0, the serial
// data link, the medium switch, the AT customisation process and the parser;
// what comes back on the line is compared with V.250, 3GPP TS 27.007 and
// 27.005 (echo, information text framed by CR LF, one final result code).
// The kernel runs every task in simulated time; the PC is the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "accessi.h"
#include "atpctm.h"
#include "atpi.h"
#include "board/board.h"
#include "board/sysdev.h"
#include "duart.h"
#include "henseq.h"
#include "hfd2pro.h"
#include "mis.h"
#include "plh_stub.h"
#include "power_rig.h"
#include "rtkconf.h"
#include "version.h"
#include "at_pc.h"

namespace {

using namespace at_pc;

// ---- Line collection and parse ------------------------------------------------------------

struct LineCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> steps;  // line sent, answer after its echo
};

class AtLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(AtLines, AnswerAsV250) {
  AtLine pc;
  for (const auto& [sent, want] : GetParam().steps) EXPECT_EQ(pc.answer(sent), want) << "after " << sent;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AtLines,
    ::testing::Values(
        LineCase{"BareAt", {{"AT", OK}, {"at", OK}, {"AT ", OK}}},
        LineCase{"TwoBasicCommandsRunBoth", {{"ATE1V0", "0\r"}, {"ATE1V1", OK}}},
        LineCase{"ExtendedCommandsAfterOneAnotherRunBoth",
                 {{"AT+CMEE=2;+CSCS?", "\r\n+CSCS: \"GSM\"\r\n" + OK},
                  {"AT+CMEE=1;+GPRSCELL?", "\r\n+CME ERROR: 4\r\n"},
                  {"AT+CMEE=2;+GPRSCELL?", "\r\n+CME ERROR: operation not supported\r\n"}}},
        LineCase{"UnknownCommands",
                 {{"ATY", ERROR},
                  {"AT+XYZ", ERROR},
                  {"AT$TSSPCSW=?", ERROR},
                  {"AT+CMEE=1", OK},
                  {"ATY", "\r\n+CME ERROR: 3\r\n"},
                  {"AT+XYZ", "\r\n+CME ERROR: 3\r\n"}}},
        // 27.007 commands this handset does not offer (restricted SIM access, the current calls'
        // list, USSD, the phone book's character-set extensions...) answer as any unknown command:
        // V.250 ERROR, with +CMEE 27.007's operation not allowed; what follows them does not run.
        LineCase{"CommandsNotOfferedAreUnknown",
                 {{"AT+CRSM=176,28423,0,0,10", ERROR},
                  {"AT+CLCC", ERROR},
                  {"AT+CUSD=1,\"*100#\",15", ERROR},
                  {"AT+CMEE=1", OK},
                  {"AT+CRSM=?", "\r\n+CME ERROR: 3\r\n"},
                  {"AT+CLCC;+CMEE=0", "\r\n+CME ERROR: 3\r\n"},
                  {"AT+CUSD?", "\r\n+CME ERROR: 3\r\n"},
                  {"AT+CPBS=?;+CCWA=1",
                   "\r\n+CPBS: (\"DC\",\"EN\",\"FD\",\"MC\",\"ON\",\"RC\",\"ME\",\"SM\")\r\n\r\n+CME ERROR: 3\r\n"},
                  {"AT+CMEE=2;+CHLD=?", "\r\n+CME ERROR: operation not allowed\r\n"},
                  {"AT+CMEE?", "\r\n+CMEE: 2\r\n" + OK}}},
        LineCase{"SyntaxErrorsStopTheLine",
                 {{"AT+CMEE=1,", ERROR}, {"ATE1X4", OK}, {"AT+CSCS=\"GSM", ERROR}, {"ATE0 +CMEE", ERROR}}},
        LineCase{"BasicCommandValues",
                 {{"ATE2", ERROR},
                  {"ATX5", ERROR},
                  {"ATX4", OK},
                  {"AT&D3", ERROR},
                  {"AT&C2", ERROR},
                  {"AT&F1", ERROR},
                  {"ATW1", ERROR},
                  {"ATW0", OK},
                  {"ATL3M1N0P T", OK},
                  {"AT&S1", OK}}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(AtLine, CharactersBeforeAtAreSkipped) {
  AtLine pc;
  EXPECT_EQ(pc.line("xyz\x01 AT"), "xyz\x01 AT\r" + OK);
  // A CR without "AT": nothing to run, nothing answered but the echo.
  EXPECT_EQ(pc.line("hello"), "hello\r");
}

TEST(AtLine, BackSpaceEditsTheLine) {
  AtLine pc;
  // "ATQ" then S5 (8) removes the Q: the line is ATE0.
  EXPECT_EQ(pc.line("ATQ\bE0"), "ATQ\bE0\r" + OK);
  EXPECT_EQ(pc.line("AT"), OK) << "E0 ran: no echo";
}

// Lines typed before the previous one is answered wait for it and run in their order, each with
// its one final result; none is dropped unanswered or refused for coming early.
TEST(AtLine, LinesTypedAtOnceRunInTurn) {
  AtLine pc;
  const std::string lines = "AT+CMEE?\rATE0\rAT+CMEE=2\rAT+CMEE?\r";
  const std::string a = pc.raw(lines, board::from_ms(800));
  ASSERT_EQ(a.substr(0, lines.size()), lines) << "the echo of what was typed";
  EXPECT_EQ(a.substr(lines.size()), "\r\n+CMEE: 0\r\n" + OK + OK + OK + "\r\n+CMEE: 2\r\n" + OK);
  // A line refused as too long among them answers ERROR in its turn.
  const std::string more = "AT+CMEE=1\rAT+" + std::string(360, 'X') + "\rAT+CMEE?\r";
  EXPECT_EQ(pc.raw(more, board::from_ms(800)), OK + ERROR + "\r\n+CMEE: 1\r\n" + OK);
}

TEST(AtLine, LineOf349CharactersIsRefused) {
  AtLine pc;
  const std::string fits = "AT" + std::string(345, ' ');  // 348 with its CR
  const std::string too_long = "AT" + std::string(346, ' ');
  EXPECT_EQ(pc.answer(fits), OK);
  EXPECT_EQ(pc.answer(too_long), ERROR);
  EXPECT_EQ(pc.answer("AT" + std::string(600, 'E')), ERROR);
  EXPECT_EQ(pc.answer("AT"), OK) << "collection starts afresh";
}

TEST(AtLine, ASlashRepeatsThePreviousLine) {
  AtLine pc;
  char v[16];
  std::snprintf(v, sizeof v, "%08X", static_cast<unsigned>(GetSoftwareVersion()));
  const std::string ati3 = info(std::string(v, 6)) + OK;
  EXPECT_EQ(pc.answer("ATI3"), ati3);
  // "A/" needs no CR.
  EXPECT_EQ(pc.raw("A/"), "A/" + ati3);
  EXPECT_EQ(pc.raw("a/"), "a/" + ati3);
}

TEST(AtLine, QuotedParameterKeepsItsCommas) {
  AtLine pc;
  // A refused type: the parse stays as the command saw it (a taken one lets the line go on).
  pc.answer("AT+CGDCONT=1,\"PPP\",\"internet,a,b\"");
  const t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  EXPECT_STREQ(c.a_Command, "CGDCONT");
  ASSERT_EQ(c.v_NumberOfParam, 3);
  EXPECT_STREQ(c.a_ParamList[0].p_Param, "1");
  EXPECT_STREQ(c.a_ParamList[1].p_Param, "PPP");
  EXPECT_EQ(c.a_ParamList[1].v_ParamType, ATP_PARAM_QUOTED);
  EXPECT_STREQ(c.a_ParamList[2].p_Param, "internet,a,b");
}

struct DialCase {
  const char* line;
  const char* command;
  std::vector<std::string> params;
};
class AtDial : public ::testing::TestWithParam<DialCase> {};
TEST_P(AtDial, DialGrammar) {
  AtLine pc;
  pc.answer(GetParam().line);
  const t_atp_CurrentCommandInfo& c = s_atp_CurrentCommandInfo;
  EXPECT_STREQ(c.a_Command, GetParam().command);
  ASSERT_EQ(c.v_NumberOfParam, GetParam().params.size());
  for (std::size_t i = 0; i < GetParam().params.size(); ++i)
    EXPECT_EQ(c.a_ParamList[i].p_Param, GetParam().params[i]) << i;
}
INSTANTIATE_TEST_SUITE_P(Table, AtDial,
                         ::testing::Values(DialCase{"ATD*99***1#", "D*99", {"", "", "1"}},
                                           DialCase{"ATD*99#", "D*99", {}}, DialCase{"ATD*98*2#", "D*98", {"2"}},
                                           DialCase{"ATD123;H", "D", {"123;"}},
                                           DialCase{"ATD(0)12W34T5", "D", {"012P345"}},
                                           DialCase{"ATD>\"Bob\"3", "D>", {"Bob", "3"}}));

TEST(AtLine, SimOutLeavesTheFirstRowsAndTheSerialNumber) {
  AtLine pc;
  pc.appi_to_atpctm(PROCESS_ACC, APPI_ACC_SIM_CARD_OUT_IND, {0});
  EXPECT_EQ(pc.answer("AT+CGMI"), ERROR);
  EXPECT_EQ(pc.answer("AT+CGSN"), info("000000000000000") + OK);
  EXPECT_EQ(pc.answer("ATE1"), OK) << "a row among the first 50";
  pc.appi_to_atpctm(PROCESS_ACC, APPI_ACC_SIM_CARD_IN_IND, {0});
  EXPECT_EQ(pc.answer("AT+CGMI"), info(GetManufacturerId()) + OK);
}

TEST(AtLine, WhileTheUserInterfaceStartsOnlyTheFirstRowsRun) {
  AtLine pc;
  plh_stub_SetLookState(1);
  EXPECT_EQ(pc.answer("AT+CGMM"), ERROR);
  EXPECT_EQ(pc.answer("ATZ"), ERROR) << "refused while the user interface starts (+CME ERROR 0, CMEE 0)";
  pc.appi_to_atpctm(PROCESS_ACC, APPI_ACC_SIM_CARD_IN_IND, {0});  // the start is over
  EXPECT_EQ(pc.answer("AT+CGMM"), info(GetATModelID()) + OK);
}

TEST(AtLine, SmsTextEntryNeverReachesTheCommandBuffer) {
  AtLine pc;
  struct Seen {
    static u8 done(const u8* t, u16 n) {
      text().assign(reinterpret_cast<const char*>(t), n);
      return ATP_OK;
    }
    static std::string& text() {
      static std::string s;
      return s;
    }
  };
  auto start = [&](u8 pdu) {
    pc.rig.call_in(PROCESS_STK, [pdu] { atp1_54StartSmsEntry(pdu, Seen::done); });
    pc.rig.settle();
  };
  g_pc.clear();
  start(0);
  EXPECT_EQ(g_pc, "\r\n> ");
  // A CR inside the text: stored as LF, the prompt again; "AT" inside it runs nothing.
  EXPECT_EQ(pc.raw("hello\r"), "hello\r\r\n> ");
  EXPECT_EQ(pc.raw("AT+CGMI"), "AT+CGMI");
  EXPECT_EQ(pc.raw("\x1a"), "\x1a" + OK);
  EXPECT_EQ(Seen::text(), "hello\nAT+CGMI");
  EXPECT_EQ(pc.answer("AT"), OK) << "line collection again";
  // ESC cancels with OK.
  start(0);
  EXPECT_EQ(pc.raw("abc\x1b"), "abc\x1b" + OK);
  // Text mode takes fewer than 322 characters, PDU mode fewer than 352.
  start(0);
  EXPECT_EQ(pc.raw(std::string(321, 'x') + "\x1a", board::from_ms(800)).substr(322), OK);
  start(0);
  EXPECT_EQ(pc.raw(std::string(322, 'x') + "\x1a", board::from_ms(800)).substr(323), ERROR);
  start(1);
  EXPECT_EQ(pc.raw(std::string(351, '0') + "\x1a", board::from_ms(800)).substr(352), OK);
  start(1);
  EXPECT_EQ(pc.raw(std::string(352, '0') + "\x1a", board::from_ms(800)).substr(353), ERROR);
  EXPECT_EQ(pc.answer("AT"), OK);
}

// ---- Results -----------------------------------------------------------------------------------

TEST(AtResults, QuietPrintsNothingButTheCustomisationProcessGetsTheCode) {
  AtLine pc;
  EXPECT_EQ(pc.answer("ATQ1"), "");
  pc.rig.clear();
  EXPECT_EQ(pc.answer("AT+XYZ"), "");
  const power_rig::Received* end = pc.rig.last_to(PROCESS_ATPCTM, MAPI_ATPCTM_COMMAND_END_IND);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->body[4], ATP_ERROR);
  EXPECT_EQ(pc.answer("ATQ0"), OK);
}

TEST(AtResults, NumericResults) {
  AtLine pc;
  EXPECT_EQ(pc.answer("ATV0"), "0\r");
  EXPECT_EQ(pc.answer("ATX9"), "4\r");
  EXPECT_EQ(pc.answer("ATS3?"), "013\r\n0\r") << "information text without its leading CR LF";
  EXPECT_EQ(pc.answer("ATV1"), OK);
}

struct CmeeCase {
  int cmee;
  std::string extended, message, unknown;
};
class AtCmee : public ::testing::TestWithParam<CmeeCase> {};
TEST_P(AtCmee, ErrorsFollowCmee) {
  AtLine pc;
  EXPECT_EQ(pc.answer("AT+CMEE=" + std::to_string(GetParam().cmee)), OK);
  EXPECT_EQ(pc.answer("AT+CMEE=9"), GetParam().extended) << "a failing 27.007 command";
  EXPECT_EQ(pc.answer("AT+CMSS=0"), GetParam().message) << "a 27.005 command (index 0: invalid memory index)";
  EXPECT_EQ(pc.answer("AT+ABC"), GetParam().unknown) << "an unknown command";
}
INSTANTIATE_TEST_SUITE_P(
    Table, AtCmee,
    ::testing::Values(CmeeCase{0, ERROR, "\r\n+CMS ERROR: 321\r\n", ERROR},
                      CmeeCase{1, "\r\n+CME ERROR: 3\r\n", "\r\n+CMS ERROR: 321\r\n", "\r\n+CME ERROR: 3\r\n"},
                      CmeeCase{2, "\r\n+CME ERROR: operation not allowed\r\n", "\r\n+CMS ERROR: 321\r\n",
                               "\r\n+CME ERROR: operation not allowed\r\n"}));

TEST(AtResults, TheResultOfALongListingComesAfterIt) {
  AtLine pc;
  const std::string profile =
      "E1 Q0 V1 X4 &C1 &D1 &K2 +FCLASS:0\r\nS00:000 S03:013 S04:010 S05:008 S07:050 S08:002 S10:014\r\n";
  EXPECT_EQ(pc.answer("AT&V"), "\r\nACTIVE PROFILE:\r\n" + profile + "\r\nSTORED PROFILE 0:\r\n" + profile +
                                   "\r\nSTORED PROFILE 1:\r\n" + profile + OK);
  EXPECT_EQ(pc.answer("AT&V1"), ERROR);
}

// ---- Basic commands ----------------------------------------------------------------------------

TEST(AtBasic, SRegisters) {
  AtLine pc;
  const std::vector<std::pair<std::string, std::string>> steps = {{"ATS3=13", OK},
                                                                  {"ATS5=8", OK},
                                                                  {"ATS3=10", ERROR},
                                                                  {"ATS3?", info("013") + OK},
                                                                  {"ATS7=0", ERROR},
                                                                  {"ATS10=255", ERROR},
                                                                  {"ATS10=254", OK},
                                                                  {"ATS10?", info("254") + OK},
                                                                  {"ATS7=30", OK},
                                                                  {"ATS?", info("030") + OK},
                                                                  {"ATS2?", info("043") + OK},
                                                                  {"ATS1?", info("000") + OK},
                                                                  {"ATS0=3", OK},
                                                                  {"ATS00?", info("003") + OK},
                                                                  {"ATS11=1", OK},
                                                                  {"ATS9=1", ERROR},
                                                                  {"ATS1=1", ERROR},
                                                                  {"ATS8=256", ERROR},
                                                                  {"ATS3=", ERROR}};
  for (const auto& [sent, want] : steps) EXPECT_EQ(pc.answer(sent), want) << sent;
  EXPECT_EQ(*hfd2_30ReadBlockNameInRamImage(0x1115), 254);
  EXPECT_EQ(*hfd2_30ReadBlockNameInRamImage(0x1113), 30);
}

TEST(AtBasic, StoredProfiles) {
  AtLine pc;
  auto word = [] {
    const u8* p = hfd2_30ReadBlockNameInRamImage(0x110D);
    return static_cast<u32>(p[0]) << 24 | static_cast<u32>(p[1]) << 16 | static_cast<u32>(p[2]) << 8 | p[3];
  };
  EXPECT_EQ(word(), 0xB1900000u) << "E1 Q0 V1 X4 &D1 &C1 and DTE-by-DCE flow control 2";
  EXPECT_EQ(pc.answer("ATX2S7=40S0=2&W1"), OK);
  const u32 saved = word();
  EXPECT_EQ(pc.answer("ATX0S7=60S0=0&C0"), OK);
  EXPECT_NE(word(), saved);
  EXPECT_EQ(pc.answer("ATZ1"), OK);
  EXPECT_EQ(word(), saved);
  EXPECT_EQ(*hfd2_30ReadBlockNameInRamImage(0x1113), 40);
  EXPECT_EQ(*hfd2_30ReadBlockNameInRamImage(0x110E), 2);
  EXPECT_EQ(pc.answer("ATZ2"), ERROR);
  EXPECT_EQ(pc.answer("ATZ"), OK) << "profile 0: the defaults";
  EXPECT_EQ(word(), 0xB1900000u);
  EXPECT_EQ(pc.answer("AT&F"), OK);
}

TEST(AtBasic, Identification) {
  AtLine pc;
  EXPECT_EQ(pc.answer("AT+CGMI"), info(GetManufacturerId()) + OK);
  EXPECT_EQ(pc.answer("AT+GMI"), info(GetManufacturerId()) + OK);
  EXPECT_EQ(pc.answer("AT+CGMM"), info(GetATModelID()) + OK);
  EXPECT_EQ(pc.answer("AT+CGMR"), info(GetRevisionId()) + OK);
  EXPECT_EQ(pc.answer("AT+CGMI=?"), OK);
  EXPECT_EQ(pc.answer("AT+GCAP"), info("+GCAP:+FCLASS,+CGSM") + OK);
  EXPECT_EQ(pc.answer("ATI5"), info(GetManufacturerId()) + OK);
  EXPECT_EQ(pc.answer("ATI2"), OK);
  EXPECT_EQ(pc.answer("ATI10"), ERROR);
  // The IMSI of block 0x0F4C: BCD, the first digit in the high nibble of octet 0.
  const u8 imsi[8] = {0x19, 0x10, 0x10, 0x00, 0x00, 0x00, 0x10, 0x32};
  std::memcpy(hfd2_30ReadBlockNameInRamImage(0x0F4C), imsi, sizeof imsi);
  EXPECT_EQ(pc.answer("AT+CIMI"), info("101010000000123") + OK);
}

TEST(AtBasic, CmeeAndCharacterSet) {
  AtLine pc;
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"AT+CMEE=?", "\r\n+CMEE: (0-2)\r\n" + OK},
      {"AT+CMEE?", "\r\n+CMEE: 0\r\n" + OK},
      {"AT+CMEE=2", OK},
      {"AT+CMEE?", "\r\n+CMEE: 2\r\n" + OK},
      {"AT+CMEE=3", "\r\n+CME ERROR: operation not allowed\r\n"},
      {"AT+CSCS=?", "\r\n+CSCS: (\"GSM\")\r\n" + OK},
      {"AT+CSCS=\"gsm\"", OK},
      {"AT+CSCS=\"UCS2\"", "\r\n+CME ERROR: operation not allowed\r\n"},
      {"AT+CSCS?", "\r\n+CSCS: \"GSM\"\r\n" + OK},
      {"AT+CMEE", "\r\n+CME ERROR: operation not allowed\r\n"}};
  for (const auto& [sent, want] : steps) EXPECT_EQ(pc.answer(sent), want) << sent;
}

// ---- The link and the state table --------------------------------------------------------------

TEST(AtLink, AnUnansweredConnectionIsAskedAgainEveryFiveSeconds) {
  AtLine pc(false);
  pc.rig.clear();
  pc.rig.run_for(board::from_ms(15100));
  std::vector<std::uint32_t> ticks;
  for (const auto& r : pc.rig.received_by(PROCESS_MMI))
    if (r.type == MAPI_ATP_CONNECT_IND) ticks.push_back(1);
  EXPECT_EQ(ticks.size(), 3u) << "at 5.0, 10.0 and 15.0 s";
  // Meanwhile the PC's lines go nowhere: the parser waits in its first state.
  EXPECT_EQ(pc.raw("AT\r"), "");
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_INIT);
}

TEST(AtLink, SimOutRestoresTheDefaultsUnlessItIsTheSameCard) {
  AtLine pc;
  EXPECT_EQ(pc.answer("ATS7=99"), OK);
  pc.appi_to_atpctm(PROCESS_ACC, APPI_ACC_SIM_CARD_OUT_IND, {128});
  EXPECT_EQ(*hfd2_30ReadBlockNameInRamImage(0x1113), 99) << "the same card";
  pc.appi_to_atpctm(PROCESS_ACC, APPI_ACC_SIM_CARD_OUT_IND, {0});
  EXPECT_EQ(*hfd2_30ReadBlockNameInRamImage(0x1113), 50) << "another card: the defaults";
}

TEST(AtLink, QueryStateAndTheLinksEnd) {
  AtLine pc;
  pc.rig.clear();
  pc.rig.send(PROCESS_ATPCTM, PROCESS_ATP_PS, MAPI_ATPCTM_QUERY_ATP_STATE_REQ, {0, 0, 0, 0});
  pc.rig.settle();
  const power_rig::Received* cnf = pc.rig.last_to(PROCESS_ATPCTM, MAPI_ATPCTM_QUERY_ATP_STATE_CNF);
  ASSERT_NE(cnf, nullptr);
  EXPECT_EQ(cnf->body[4], ATP_STATE_IDLE);
  // DTR down for good: the link ends, the parser is back in its first state and tells the user interface.
  board::sys().set_dtr(false);
  pc.rig.run_for(board::from_s(3));
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_INIT);
  // The user interface (its placeholder, in its name) acknowledged the announced disconnection.
  const power_rig::Received* rsp = pc.rig.last_to(PROCESS_ATP_PS, MAPI_ATP_DISCONNECT_RSP);
  ASSERT_NE(rsp, nullptr);
  EXPECT_EQ(rsp->from, PROCESS_MMI);
  EXPECT_EQ(rsp->body[4], ATP_DISCONNECT_CAUSE_SELECT);
  EXPECT_EQ(rsp->body[5], ATP_DISCONNECT_CAUSE);
  // DTR up again: a new link.
  board::sys().set_dtr(true);
  pc.rig.settle();
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_IDLE);
  EXPECT_EQ(pc.answer("AT"), OK);
}

// The parser's states as the customisation process asks them, and what each does with a
// command line, a new link and the user interface's answers.
TEST(AtStates, BlockedParsesWithItsRestrictionsAndReleasesANewLink) {
  AtLine pc(false);  // the user interface keeps the link: it refuses the connection
  pc.rig.send(PROCESS_MMI, PROCESS_ATP_PS, MAPI_ATP_CONNECT_RJT, {0, 0, 0, 0, 0});
  pc.rig.settle();
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_BLOCKED);
  plh_stub_SetSilent(PROCESS_MMI, false);  // lines are allowed again
  const std::vector<std::pair<std::string, std::string>> steps = {{"AT", OK},
                                                                  {"ATE1", ERROR},
                                                                  {"AT+CGMI", ERROR},
                                                                  {"AT+CPROT=0", "\r\nNO CARRIER\r\n"},
                                                                  {"AT+CHUP", OK} /* runs: no call to release */};
  for (const auto& [sent, want] : steps) EXPECT_EQ(pc.answer(sent), want) << sent;
  // A new link indication in Blocked has no row: released, the state stays.
  pc.rig.clear();
  pc.rig.send(PROCESS_MIS, PROCESS_ATPCTM, MOBI_MIS_CONNECT_IND, {0, DRV_OBJ_AT_MEDIUM, 170, 0});
  pc.rig.settle();
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_BLOCKED);
  EXPECT_EQ(pc.rig.last_to(PROCESS_MIS, MOBI_MIS_CONNECT_RSP), nullptr);
  // The protocol switch's answer has a row in Idle only.
  pc.rig.send(PROCESS_MMI, PROCESS_ATP_PS, MAPI_ATP_PROT_SWITCH_RSP, {0, 0, 0, 0});
  pc.rig.settle();
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_BLOCKED);
}

TEST(AtStates, ProtocolSwitchLeadsToObexAndAConnectionBackToIdle) {
  AtLine pc;
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_IDLE);
  pc.rig.send(PROCESS_MMI, PROCESS_ATP_PS, MAPI_ATP_PROT_SWITCH_RSP, {0, 0, 0, 0});
  pc.rig.settle();
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_OBEX);
  EXPECT_EQ(pc.raw("AT\r"), "") << "no command line in Obex";
  // The user interface gives the link back: OK, and command lines again.
  pc.rig.send(PROCESS_MMI, PROCESS_ATP_PS, MAPI_ATP_CONNECT_RSP, {0, 0, 0, 0, 0});
  pc.rig.settle();
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_IDLE);
  EXPECT_EQ(pc.answer("AT"), OK);
}

TEST(AtStates, InitDropsThePcsDataAndAnswersTheSwitchOff) {
  AtLine pc(false);
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_INIT);
  EXPECT_EQ(pc.raw("ATE1\r"), "");
  pc.rig.clear();
  pc.rig.send(PROCESS_MMI, PROCESS_ATP_PS, MAPI_ATP_SWITCH_OFF_REQ, {0, 0, 0, 0});
  pc.rig.settle();
  EXPECT_NE(pc.rig.last_to(PROCESS_MMI, MAPI_ATP_SWITCH_OFF_CNF), nullptr);
  EXPECT_EQ(atp1_302CurrentState(), ATP_STATE_INIT);
}

}  // namespace
