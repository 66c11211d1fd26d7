// `handset --dcm-test` / `--ppp-test` through the whole handset on the built-in network, in
// simulated time: the program starts one transaction of the data call manager as an application
// would. Without a PPP server behind the network's interworking side (no --iwf) the
// circuit-switched form dials the data call, the PPP client's LCP requests go unanswered and,
// after the client's 18 s of LCP, the start ends with the IP stack's selector 26 and the call is
// cleared. Bad forms of the option are refused before the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "system_shell.h"

namespace {

class DcmTestOption : public system_shell::CardDirTest {
 protected:
  DcmTestOption() : CardDirTest("dcm_test_") {}
  std::string Run(const std::string& option, const std::string& value, const std::string& duration) {
    std::ofstream(dir_ / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\n"
                                       "subscriber card\n";
    const std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset --for " + duration + " --flash " +
                            (dir_ / "flash.img").string() + " --sim " + (dir_ / "sim.txt").string() + " --net " +
                            (dir_ / "net.txt").string() + " --register --pin 1234 " + option + " '" + value + "'";
    return system_shell::output(cmd + " 2>&1");
  }
  static double At(const std::string& out, const std::string& what) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("dcm-test: " + what + " at ([0-9.]+) s"))) return -1;
    return std::stod(m[1].str());
  }
};

// Both spellings of the circuit-switched form: the call is set up, no PPP server answers.
TEST_F(DcmTestOption, AnUnansweredPppLinkEndsTheStartWithTheStacksCauseAndTheCallIsCleared) {
  for (const char* option :
       {"--dcm-test csd:1234,user=web,password=secret", "--ppp-test 1234,user=web,password=secret"}) {
    SCOPED_TRACE(option);
    std::filesystem::remove(dir_ / "flash.img");
    std::string o(option);
    const auto space = o.find(' ');
    const std::string out = Run(o.substr(0, space), o.substr(space + 1), "90s");
    EXPECT_NE(out.find("dcm-test: circuit-switched transaction asked"), std::string::npos) << out;
    EXPECT_NE(out.find("  SETUP"), std::string::npos) << "the call is dialled\n" << out;
    const double counter = At(out, "START_COUNTER_IND");
    const double err = At(out, "ERR");
    ASSERT_GT(counter, 0) << "the call connected\n" << out;
    ASSERT_GT(err, 0) << out;
    // 18 s of LCP (10 requests 3 s apart bounded by the total) after the data link came up.
    EXPECT_GE(err - counter, 17.0) << out;
    EXPECT_LE(err - counter, 25.0) << out;
    EXPECT_NE(out.find("selector 26"), std::string::npos) << out;
    EXPECT_NE(out.find("  RELEASE COMPLETE"), std::string::npos) << "the call is cleared\n" << out;
    EXPECT_NE(out.find("dcm-test: 0 CNF, 1 ERR"), std::string::npos) << out;
    EXPECT_EQ(out.find("secret"), std::string::npos) << "the password is never printed\n" << out;
    EXPECT_EQ(out.find("restart"), std::string::npos) << out;
  }
}

TEST_F(DcmTestOption, BadFormsAreRefusedBeforeTheRun) {
  const struct {
    const char* option;
    const char* value;
  } cases[] = {
      {"--dcm-test", "csd:12a4"},       {"--dcm-test", "csd:"},
      {"--dcm-test", "gprs:apn="},      {"--dcm-test", "wlan:x"},
      {"--dcm-test", "csd:1234,pin=1"}, {"--ppp-test", "1234,user=abcdefghijklmnopqrstuvwxyz0123456"},  // 32 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value);
    const std::string out = Run(c.option, c.value, "1s");
    EXPECT_NE(out.find("Try 'handset --help'"), std::string::npos) << out;
    EXPECT_EQ(out.find("transaction asked"), std::string::npos) << "no run\n" << out;
  }
}

// The GPRS form on the built-in network's SGSN and GGSN: once attached, the context of APN
// "internet" comes up with the scripted network's address 192.0.2.10 and name server 192.0.2.53
// (the accept's PCO), the IP stack over it through the SNDCP link driver; the program stops it
// 3 s before the run's end and the manager confirms. Registered for GPRS alone, the transaction
// starts once the attach made the packet service available.
TEST_F(DcmTestOption, TheGprsFormBringsAContextUpOnTheScriptedNetwork) {
  for (const char* registration : {"--gprs", "--gprs-only"}) {
    SCOPED_TRACE(registration);
    std::filesystem::remove(dir_ / "flash.img");
    const std::string stack = std::string(HANDSET_BINARY_DIR) + "/app/handset";
    std::ofstream(dir_ / "net.txt")
        << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=2\n"
           "subscriber card\nptmsi C0A1B2C3\n";
    const std::string out =
        system_shell::output(stack + " --for 60s --flash " + (dir_ / "flash.img").string() + " --sim " +
                             (dir_ / "sim.txt").string() + " --net " + (dir_ / "net.txt").string() + " --register " +
                             registration + " --pin 1234 --dcm-test gprs:apn=internet 2>&1");
    ASSERT_NE(out.find("    <- ATTACH COMPLETE\n"), std::string::npos) << out;
    const double cnf = At(out, "CNF");
    ASSERT_GT(cnf, 0) << out;
    EXPECT_NE(out.find("stack mode 0, address 192.0.2.10, DNS 192.0.2.53"), std::string::npos) << out;
    EXPECT_GT(At(out, "STOP_CNF"), cnf) << out;
    EXPECT_NE(out.find("dcm-test: 1 CNF, 0 ERR, 0 ASYNC_STOP_IND, 1 STOP_CNF"), std::string::npos) << out;
    EXPECT_EQ(out.find("restart"), std::string::npos) << out;
  }
}

// The same on a scripted SGSN that never answers (`gprs-attach silent`, `pdp-context silent`,
// 24.008 4.7.3.1.5 and 6.1.3.1.5): the start ends with the manager's error within the
// timers, never waits on. The attach: GMM's first T3310 expiry (15 s) already tells the network
// supervisor the attempt, whose answer refuses the class change (25, 0), within T3310's five
// periods; the activation: T3380 (30 s) five times, then session management's local cause 38
// (selector 65), the request sent five times.
TEST_F(DcmTestOption, TheGprsFormEndsWithTheManagersErrorWhenTheSgsnNeverAnswers) {
  const std::string handset = std::string(HANDSET_BINARY_DIR) + "/app/handset";
  const struct {
    const char* line;
    const char* error;
    double at_least, at_most;  // seconds from the start's request to its error
    const char* request;       // what the SGSN's log shows the handset sent, and how often
    std::size_t requests;
  } cases[] = {
      {"gprs-attach silent", "selector 25 cause 0", 0.0, 5 * 15.0, "<- ATTACH REQUEST", 2},
      {"pdp-context silent", "selector 65 cause 38", 5 * 30.0, 5 * 30.0 + 15.0, "<- SM message type 41", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::filesystem::remove(dir_ / "flash.img");
    std::ofstream(dir_ / "net.txt")
        << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=2\n"
           "subscriber card\nptmsi C0A1B2C3\n"
        << c.line << "\n";
    const std::string out = system_shell::output(
        handset + " --for 240s --flash " + (dir_ / "flash.img").string() + " --sim " + (dir_ / "sim.txt").string() +
        " --net " + (dir_ / "net.txt").string() + " --register --gprs --pin 1234 --dcm-test gprs:apn=internet 2>&1");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("GPRS transaction asked at ([0-9.]+) s"))) << out;
    const double asked = std::stod(m[1].str());
    const double err = At(out, "ERR");
    ASSERT_GT(err, 0) << out;
    EXPECT_GE(err - asked, c.at_least) << out;
    EXPECT_LE(err - asked, c.at_most) << out;
    EXPECT_NE(out.find(c.error), std::string::npos) << out;
    EXPECT_NE(out.find("dcm-test: 0 CNF, 1 ERR"), std::string::npos) << out;
    std::size_t sent = 0;
    for (std::size_t at = out.find(c.request); at != std::string::npos; at = out.find(c.request, at + 1)) ++sent;
    EXPECT_GE(sent, c.requests) << "the request went and went again\n" << out;
    EXPECT_EQ(out.find("restart"), std::string::npos) << out;
  }
}

}  // namespace
