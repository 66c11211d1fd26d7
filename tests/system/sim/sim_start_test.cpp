// The SIM path of the whole handset: the environment manager's start sequence
// starts the SIM card handler, which enables the card-interface sources of the
// PMU and tells the access process the card interface is there; `handset`
// puts its default card into the slot and keeps the card's profile.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "../../firmware/DRIV/init/din_harness.h"
#include "board/board.h"
#include "board/i2c_devices.h"
#include "board/sim.h"
#include "din0init.h"
#include "din3def.h"
#include "hsmc.h"
#include "plh.h"

namespace {

constexpr std::uint8_t kSap = 20, kHsmc = 18;

void run(unsigned ms) {
  board::Board& b = board::the_board();
  b.cpu.set_run_limit(b.events.now() + board::from_ms(ms));
  b.frame_timer.start();
  din0_00Startup();
}

TEST(SimStart, TheStartSequenceStartsTheSimCardHandler) {
  auto dir = din_test::fresh_dir("sim");
  din_test::power_on(dir);
  board::SimFiles files;
  ASSERT_TRUE(files.load_text(board::SimFiles::default_profile(), nullptr));
  board::sim_board().insert(std::make_shared<board::SimCard>(files));
  run(1500);
  unsigned presence = 0;
  std::uint32_t first = v_plh_LogCount > PLH_LOG_SIZE ? v_plh_LogCount - PLH_LOG_SIZE : 0;
  for (std::uint32_t i = first; i < v_plh_LogCount; ++i) {
    const t_plh_Record& r = a_plh_Log[i % PLH_LOG_SIZE];
    if (r.v_Process == kSap && r.v_Kind == RTK_OBJ_MESSAGE && r.v_OperationType == TDA_CARD_PRESENCE_ACTIVE_IND) {
      ++presence;
      EXPECT_EQ(r.s_Transmitter, Rtk_Identity(0, kHsmc));
    }
  }
  EXPECT_EQ(presence, 1u);
  // Supply error, mute card and early answer (sources 16, 19, 20) unmasked.
  EXPECT_EQ(board::i2c_board().pmu.reg(0x11) & 0x19, 0);
  EXPECT_FALSE(board::sim_board().supplied()) << "the card is powered only on the access process's request";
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
