// The PIN across a forced internal restart of the `handset` program: the code the
// user entered is presented again by the restarted handset, which registers
// without asking; its digits reach neither the flash image, the trace log, the
// crash record nor the state directory; after a power-off the PIN is asked again.
// The trace log holds the system traces of the processes that carry the code (the
// security supervisor, the access process, the SIM access process and the card
// handler): the messages that carried it are in it, their code octets zeros.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <string>

#include "system_shell.h"
#include "board/sim_card.h"
#include "program_rig.h"

namespace {

using program_test::Result;
using program_test::run;
const char* const H = "app/handset";
// A code found nowhere else in the handset's data.
const std::string kPin = "73916482";

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}
// The code's digits as the trace log shows a message's body octets.
std::string as_octets(const std::string& digits) {
  std::string s;
  for (char c : digits) {
    char b[4];
    std::snprintf(b, sizeof b, "%s%02X", s.empty() ? "" : " ", static_cast<unsigned>(c));
    s += b;
  }
  return s;
}

// Every file of the directory tree, read whole, that holds the digits.
std::vector<std::string> holding(const std::filesystem::path& dir, const std::string& digits) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file() && program_test::read_file(e.path()).find(digits) != std::string::npos)
      out.push_back(e.path().filename().string());
  return out;
}

TEST(PinRestart, TheRestartedHandsetPresentsTheKeptCodeAndNoCopyStaysOutside) {
  program_test::WorkDir dir;
  std::string card = board::SimFiles::default_profile();
  card.replace(card.find("chv1 1234 3\n"), 12, "chv1 " + kPin + " 3\n");
  std::ofstream(dir / "card.txt") << card;
  std::ofstream(dir / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60\nsubscriber card\n";
  const std::vector<std::string> common = {"--state",
                                           "st",
                                           "--flash",
                                           "flash.img",
                                           "--sim",
                                           "card.txt",
                                           "--net",
                                           "net.txt",
                                           "--register",
                                           "--pin",
                                           kPin,
                                           "--trace-log",
                                           "trace.log",
                                           "--trace-cmd",
                                           "sys-on SPE 2 2",
                                           "--trace-cmd",
                                           "sys-on ACC 2 2",
                                           "--trace-cmd",
                                           "sys-on SAP 2 2",
                                           "--trace-cmd",
                                           "sys-on HSMC 2 2"};
  std::vector<std::string> args = common;
  // Every life meets the error at 9 s: after the third the handset stays off.
  for (const char* a : {"--for", "30s", "--raise-error", "0x11223344@9s"}) args.push_back(a);
  Result r = run(dir, H, args);
  EXPECT_EQ(count(r.err, "handset: watchdog reset: blocking error 0x11223344"), 3u) << r.err;
  // The user's code once, in the first life; each restarted life asks again for full service.
  EXPECT_EQ(count(r.out, "registration: PIN1 verified"), 1u) << r.out;
  EXPECT_EQ(count(r.out, "registration: asked"), 3u) << r.out;
  EXPECT_EQ(count(r.out, "wants PIN1"), 0u) << r.out;
  // The card still has its three attempts: no attempt was spent on a wrong code.
  EXPECT_NE(program_test::read_file(dir / "card.txt").find("chv1 " + kPin + " 3\n"), std::string::npos);
  // Outside the card itself, the digits are nowhere: the flash image (with its crash
  // records), the trace log, the state directory.
  // The messages that carried the code are in the trace log, in each of the three lives: the
  // user interface's verify request to the security supervisor (APPI_SEC_PIN_VERIFY_REQ, the
  // first life), the supervisor's to the SIM access process (MOBI_SAP_PIN_VERIFY_REQ) and that
  // process's VERIFY CHV command to the card handler (GSM 11.11 9.2.9: A0 20 00 01 08, the code
  // after the 3 fill octets), each seen as it is sent and as it is received.
  const std::string log = program_test::read_file(dir / "trace.log");
  EXPECT_GE(system_shell::lines_holding(log, {" rx ", "SPE/0 "}) + system_shell::lines_holding(log, {" tx ", "SPE/0 "}),
            20u)
      << log;
  EXPECT_EQ(system_shell::lines_holding(log, {" rx ", "MMI/0 \xE2\x86\x92 SPE/0  0x2610"}), 1u) << log;
  EXPECT_EQ(system_shell::lines_holding(log, {"SPE/0 \xE2\x86\x92 SAP/0  0x1428"}), 6u) << log;
  EXPECT_EQ(system_shell::lines_holding(log, {"SAP/0 \xE2\x86\x92 HSMC/0  0x1230", " A0 20 00 01 08 00 00 00 "}), 6u)
      << log;
  EXPECT_EQ(program_test::read_file(dir / "flash.img").find(kPin), std::string::npos);
  EXPECT_EQ(log.find(kPin), std::string::npos);
  EXPECT_EQ(log.find(as_octets(kPin)), std::string::npos) << as_octets(kPin);
  EXPECT_TRUE(holding(dir / "st", kPin).empty());
  Result crash = run(dir, H, {"--flash", "flash.img", "--crash-log"});
  EXPECT_EQ(count(crash.out, "code 0x11223344"), 3u) << crash.out;
  EXPECT_EQ(crash.out.find(kPin), std::string::npos);
  // A power-on after that: the code is asked for (and given) again.
  std::vector<std::string> again = common;
  for (const char* a : {"--for", "8s"}) again.push_back(a);
  Result r2 = run(dir, H, again);
  EXPECT_EQ(count(r2.out, "registration: PIN1 verified"), 1u) << r2.out;
  EXPECT_TRUE(holding(dir / "st", kPin).empty());
}

}  // namespace
