// The SIM path of the whole handset: the environment manager's start sequence
// starts the SIM card handler, which enables the card-interface sources of the
// PMU and tells the SIM access process the card interface is there, which then
// activates the card for the access process's start; `handset`
// puts its default card into the slot and keeps the card's profile.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "din_harness.h"
#include "board/board.h"
#include "board/i2c_devices.h"
#include "board/sim.h"
#include "din0init.h"
#include "din3def.h"
#include "hsmc.h"
#include "upvsap.h"

namespace {

void run(unsigned ms) {
  board::Board& b = board::the_board();
  b.cpu.set_run_limit(b.events.now() + board::from_ms(ms));
  b.frame_timer.start();
  din0_00Startup();
}

TEST(SimStart, TheStartSequenceStartsTheSimCardHandlerAndTheAccessProcessReadsTheCard) {
  auto dir = din_test::fresh_dir("sim");
  din_test::power_on(dir);
  board::SimFiles files;
  ASSERT_TRUE(files.load_text(board::SimFiles::default_profile(), nullptr));
  auto card = std::make_shared<board::SimCard>(files);
  board::sim_board().insert(card);
  run(3000);
  // Supply error, mute card and early answer (sources 16, 19, 20) unmasked.
  EXPECT_EQ(board::i2c_board().pmu.reg(0x11) & 0x19, 0);
  // The card handler told the SIM access process, which reset the card; the access process's
  // start enquired the files it asks before the PIN (EF ECC known: the memory manager's copy
  // stands for the card's missing file) and waits for CHV1 before the IMSI and location rows
  // (EF LOCI not known yet).
  EXPECT_TRUE(board::sim_board().supplied()) << "powered on the access process's request";
  EXPECT_GT(card->commands(), 0u);
  EXPECT_NE(upv1_13TestAllAccessFiles(39), 0);
  EXPECT_EQ(upv1_13TestAllAccessFiles(57), 0);
  EXPECT_EQ(v_din_ErrorCode, 0u);
}

std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(SimStart, HandsetCreatesTheDefaultCardProfileAndRefusesABadOne) {
  auto dir = din_test::fresh_dir("sim_cli");
  std::string handset = std::string(HANDSET_BINARY_DIR) + "/app/handset";
  std::string cmd = handset + " --for 200ms --state " + dir.string() + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string profile = slurp(dir / "sim.txt");
  EXPECT_EQ(profile, board::SimFiles::default_profile());
  auto bad = dir / "bad.txt";
  std::ofstream(bad) << "ki 0011\n";
  cmd = handset + " --for 200ms --sim " + bad.string() + " > " + (dir / "out.txt").string() + " 2>&1";
  EXPECT_NE(std::system(cmd.c_str()), 0);
  EXPECT_NE(slurp(dir / "out.txt").find("line 1: ki needs 32 hex digits"), std::string::npos);
}

}  // namespace
