// Custom command sequences of the AT customisation process, end to end on the
// AT line: a line holding one of the custom commands runs command by command,
// the standard ones through the parser with their final results hidden, and
// shows one final result code (V.250: one result per command line).
#include <gtest/gtest.h>

#include <string>

#include "atpctm.h"
#include "power_rig.h"
#include "rtkconf.h"
#include "spvneti.h"
#include "at_pc.h"

namespace {

using namespace at_pc;

struct SeqCase {
  const char* name;
  Steps steps;  // line sent, answer after its echo
};

class AtCustomSequences : public ::testing::TestWithParam<SeqCase> {};

TEST_P(AtCustomSequences, OneFinalResult) {
  AtLine pc;
  run_steps(pc, GetParam().steps);
}

// One information line (at_pc::info; the name "info" is taken inside the gtest macros).
std::string shown(const std::string& t) { return at_pc::info(t); }
const std::string k_X = shown("*PROPRIETARYX command received");

INSTANTIATE_TEST_SUITE_P(
    Table, AtCustomSequences,
    ::testing::Values(
        SeqCase{"CheckState",
                {{"AT*CHECKSTATE", shown("ATP state: IDLE") + OK}, {"at *checkstate", shown("ATP state: IDLE") + OK}}},
        // E1's OK and +CMEE?'s OK hidden, its information line shown, one OK at the end.
        SeqCase{"StandardAroundCustom", {{"ATE1*PROPRIETARYX;+CMEE?", k_X + shown("+CMEE: 0") + OK}}},
        SeqCase{"SetFormsRebuilt",
                {{"AT+CMEE=2;*PROPRIETARYX", k_X + OK},
                 {"AT+CMEE?", shown("+CMEE: 2") + OK},
                 {"AT+CMEE = 1 ;*PROPRIETARYX;+CMEE=?", k_X + shown("+CMEE: (0-2)") + OK},
                 {"AT+CMEE?", shown("+CMEE: 1") + OK}}},
        // The +CMEE? of *CALLATP stays hidden, information line and result alike.
        SeqCase{"CallAtpLocal",
                {{"AT*CALLATP", shown("*CALLATP command local") + OK},
                 {"AT*CALLATP;*CALLATP", shown("*CALLATP command local") + shown("*CALLATP command local") + OK}}},
        // A failing standard command ends the line with ERROR; what follows it does not run.
        SeqCase{"FailureStopsTheLine",
                {{"AT*PROPRIETARYX;+XYZ;*CHECKSTATE", k_X + ERROR},
                 {"AT+CMEE=1;+GPRSCELL?;*PROPRIETARYX", ERROR},
                 {"AT*CHECKSTATE;+CMEE=7;+CMEE=2", shown("ATP state: IDLE") + ERROR},
                 {"AT+CMEE?", shown("+CMEE: 1") + OK}}},
        // A line the splitter refuses goes to the parser unchanged, which reports it.
        SeqCase{"SyntaxErrorToTheParser",
                {{"AT*PROPRIETARYX;+CSCS=\"GSM", ERROR}, {"AT*PROPRIETARYX?X", ERROR}, {"AT*CHECKSTATE$", ERROR}}},
        // Quoted parameters pass as they were typed.
        SeqCase{"QuotedParameter", {{"AT*PROPRIETARYX;+CSCS=\"GSM\";+CSCS?", k_X + shown("+CSCS: \"GSM\"") + OK}}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(AtCustom, EchoOfTheSequenceSetting) {
  AtLine pc;
  EXPECT_EQ(pc.answer("ATE0"), OK);
  // Without echo the line is not repeated; its E1 runs and the next line is echoed.
  EXPECT_EQ(pc.line("ATE1*PROPRIETARYX"), k_X + OK);
  EXPECT_EQ(pc.answer("AT"), OK);
}

// "A/" repeats the whole line before it, a sequence as well as a plain line.
TEST(AtCustom, RepeatRunsTheSequenceAgain) {
  AtLine pc;
  EXPECT_EQ(pc.answer("AT+CMEE=1;*CHECKSTATE"), shown("ATP state: IDLE") + OK);
  EXPECT_EQ(pc.raw("A/"), "A/" + shown("ATP state: IDLE") + OK);
  EXPECT_EQ(pc.answer("AT+CMEE?"), shown("+CMEE: 1") + OK);
  EXPECT_EQ(pc.raw("A/"), "A/" + shown("+CMEE: 1") + OK);
}

TEST(AtCustom, LineTypedDuringASequenceWaitsForIt) {
  AtLine pc;
  const std::string a = pc.raw("AT*CALLATP;*CHECKSTATE\rAT+CMEE?\r", board::from_ms(800));
  const std::string echo = "AT*CALLATP;*CHECKSTATE\rAT+CMEE?\r";
  ASSERT_EQ(a.substr(0, echo.size()), echo);
  EXPECT_EQ(a.substr(echo.size()),
            shown("*CALLATP command local") + shown("ATP state: IDLE") + OK + shown("+CMEE: 0") + OK);
  // Three lines typed meanwhile wait and run after it, in their order, each with its result.
  const std::string three = "AT*CALLATP\rAT+CMEE?\rATE0\rAT+CMEE=2\r";
  const std::string b = pc.raw(three, board::from_ms(800));
  ASSERT_EQ(b.substr(0, three.size()), three);
  EXPECT_EQ(b.substr(three.size()), shown("*CALLATP command local") + OK + shown("+CMEE: 0") + OK + OK + OK);
  EXPECT_EQ(pc.raw("AT+CMEE?\r"), shown("+CMEE: 2") + OK) << "E0 and +CMEE=2 ran";
}

// *PROPRIETARYZ asks the network supervisor for GPRS class switch {2, 1}; its answer, or its
// error, goes on with the line.
TEST(AtCustom, ProprietaryZWaitsForTheClassSwitch) {
  AtLine pc;
  power_rig::record_process(PROCESS_SPN);
  pc.rig.settle();
  for (const auto& [answer, final] :
       {std::pair{APPI_NET_GPRS_SWITCH_CLASS_CNF, k_X + OK}, std::pair{APPI_NET_GPRS_SWITCH_CLASS_ERR, ERROR}}) {
    pc.rig.clear();
    EXPECT_EQ(pc.answer("AT*PROPRIETARYZ;*PROPRIETARYX"), shown("*PROPRIETARYZ command received"));
    const power_rig::Received* r = pc.rig.last_to(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_REQ);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->from, PROCESS_ATPCTM);
    EXPECT_EQ(power_rig::body(r, 6), (Bytes{0, 0, 0, 0, 2, 1}));
    g_pc.clear();
    pc.appi_to_atpctm(PROCESS_SPN, answer, {16, 1});
    pc.rig.run_for(board::from_ms(400));
    EXPECT_EQ(g_pc, final) << answer;
  }
  // No answer at all: the line ends with ERROR once the parser's own supervisor wait (180 s) is
  // over; the lines typed meanwhile then run, each with its own final result.
  EXPECT_EQ(pc.answer("AT*PROPRIETARYZ;*PROPRIETARYX"), shown("*PROPRIETARYZ command received"));
  EXPECT_EQ(pc.raw("AT*PROPRIETARYZ\rAT+CMEE?\r"), "AT*PROPRIETARYZ\rAT+CMEE?\r") << "typed meanwhile: wait";
  g_pc.clear();
  pc.rig.run_for(board::from_s(179));
  EXPECT_EQ(g_pc, "");
  pc.rig.run_for(board::from_s(2));
  EXPECT_EQ(g_pc, ERROR + shown("*PROPRIETARYZ command received")) << "the next line runs";
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_ERR, {16, 1});
  pc.rig.run_for(board::from_ms(400));
  EXPECT_EQ(g_pc, ERROR + shown("+CMEE: 0") + OK);
  EXPECT_EQ(pc.answer("AT"), OK);
}

// Lines typed while a sequence waits fill the command buffer (600 octets): those that fit wait
// and run in their turn; one that finds the buffer full is refused in its turn with ERROR; the
// ones after it still fit once it is refused, and run.
TEST(AtCustom, LinesBeyondTheBufferAreRefusedInTheirTurn) {
  AtLine pc;
  power_rig::record_process(PROCESS_SPN);
  pc.rig.settle();
  EXPECT_EQ(pc.answer("AT*PROPRIETARYZ"), shown("*PROPRIETARYZ command received"));
  const std::string wide = "AT" + std::string(240, ' ') + "+CMEE?\r";  // 249 octets
  ASSERT_EQ(wide.size(), 249u);
  pc.raw(wide + wide + wide + "AT+CMEE?\r");
  g_pc.clear();
  pc.appi_to_atpctm(PROCESS_SPN, APPI_NET_GPRS_SWITCH_CLASS_ERR, {16, 1});
  pc.rig.run_for(board::from_ms(800));
  const std::string cmee = shown("+CMEE: 0") + OK;
  EXPECT_EQ(g_pc, ERROR + cmee + cmee + ERROR + cmee);
  EXPECT_EQ(pc.answer("AT"), OK);
}

}  // namespace
