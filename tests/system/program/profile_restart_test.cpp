// A restart of the whole `handset` program while the card has its TERMINAL PROFILE (GSM 11.14
// 6.6): the mark of the download is in the RAM the error restart keeps, and the restarted
// handset sends the profile's first 6 octets only. A slow card (the profile's "silent 10 3": it
// does not answer the profile's command while the card handler tries it three times) holds the
// download long enough for a blocking error raised at a time of the simulated start: the time
// is taken from a first run's SIM capture, the download starting after EF phase is read.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/sim_card.h"
#include "program_rig.h"
#include "system_shell.h"
#include "tshark.h"

namespace profile_restart {
namespace {

using program_test::Result;
using program_test::run;
const char* const kHandset = "app/handset";

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ProfileRestart, ARestartDuringTheProfileDownloadSendsTheShortProfile) {
  if (!tshark::present()) GTEST_SKIP() << "tshark not found";
  program_test::WorkDir dir;
  std::string card = board::SimFiles::default_profile();
  card.replace(card.find("chv1 1234 3\n"), 12, "chv1 1234 3 disabled\n");
  card += "silent 10 3\n";
  std::ofstream(dir / "card.txt") << card;
  // The first run: the command after EF phase's READ BINARY is the profile's, unanswered until the
  // card handler gives it up; the next command comes after the card is activated anew.
  Result first =
      run(dir, kHandset, {"--for", "20s", "--flash", "first.img", "--sim", "card.txt", "--sim-capture", "sim.pcap"});
  ASSERT_EQ(first.code, 0) << first.err;
  const std::vector<std::string> apdus = tshark::fields(
      (dir / "sim.pcap").string(), "gsm_sim", "-e frame.time_relative -e gsm_sim.apdu.ins -e gsm_sim.file_id");
  double phase_read = -1, next = -1;
  bool phase = false;
  for (const std::string& line : apdus) {
    const double t = std::stod(line);
    if (line.find("0x6fae") != std::string::npos) phase = true;
    if (phase_read < 0 && phase && line.find("\t0xb0") != std::string::npos) {
      phase_read = t;
    } else if (phase_read >= 0) {
      next = t;
      break;
    }
  }
  std::string listed;  // for a failure's message
  for (const std::string& line : apdus) listed += line + "\n";
  ASSERT_GT(phase_read, 0) << "EF phase read\n" << listed;
  ASSERT_GT(next - phase_read, 1.0) << "the download waits for the slow card\n" << listed;
  const long at_ms = static_cast<long>((phase_read + (next - phase_read) / 2) * 1000);
  // Every life meets the error while its download waits for the card; after the third the
  // handset stays off. The protected RAM lives in the state directory across the lives.
  Result r =
      run(dir, kHandset,
          {"--state", "st", "--for", "30s", "--flash", "flash.img", "--sim", "card.txt", "--trace-log", "trace.log",
           "--trace-cmd", "sys-on SAP 2 2", "--raise-error", "0x0BADCAFE@" + std::to_string(at_ms) + "ms"});
  EXPECT_GE(occurrences(r.err, "handset: watchdog reset: blocking error 0x0BADCAFE"), 1u) << r.err;
  // The TERMINAL PROFILE commands the SIM access process gave the card handler (A0 10 00 00 P3):
  // the whole profile in the first life, its first 6 octets after the restart.
  const std::string log = program_test::read_file(dir / "trace.log");
  const std::size_t whole = system_shell::lines_holding(log, {"SAP/0 \xE2\x86\x92 HSMC/0  0x1230", " A0 10 00 00 10 "});
  const std::size_t short_ =
      system_shell::lines_holding(log, {"SAP/0 \xE2\x86\x92 HSMC/0  0x1230", " A0 10 00 00 06 "});
  EXPECT_EQ(whole, 1u) << log;
  EXPECT_GE(short_, 1u) << log;
  EXPECT_LT(log.find(" A0 10 00 00 10 "), log.find(" A0 10 00 00 06 "));
}

}  // namespace
}  // namespace profile_restart
