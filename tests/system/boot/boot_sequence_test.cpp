// The whole handset from the reset vector: once every task has settled the
// background task starts the environment manager, whose start sequence ends
// with the start cause at the access process.
#include <gtest/gtest.h>

#include "din_harness.h"
#include "board/board.h"
#include "board/sysdev.h"
#include "din0init.h"
#include "din1exce.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "acc_start_watch.h"
#include "plh.h"

namespace {

constexpr std::uint8_t ACC = 34, ENV = 10;
constexpr std::uint16_t MOBI_ENV_START_IND = 0x0A0D;
constexpr unsigned kRunMs = 1500;
// A blocking error ends in the watchdog reset after the dump: two sector erases
// (0.7 s each), the dump written, the shortest watchdog time.
constexpr unsigned kBlockingMs = 4000;

// Runs the reset vector for `ms` of simulated time (returns when the run limit halts the processor).
void run(unsigned ms) {
  acc_watch::install();
  board::Board& b = board::the_board();
  b.cpu.set_run_limit(b.events.now() + board::from_ms(ms));
  b.frame_timer.start();
  din0_00Startup();
}

// The records of what the placeholder `process` (or the access process) received with this
// operation type.
std::vector<t_plh_Record> received(std::uint8_t process, std::uint16_t type) {
  if (process == ACC) return acc_watch::received(type);
  std::vector<t_plh_Record> out;
  std::uint32_t first = v_plh_LogCount > PLH_LOG_SIZE ? v_plh_LogCount - PLH_LOG_SIZE : 0;
  for (std::uint32_t i = first; i < v_plh_LogCount; ++i) {
    const t_plh_Record& r = a_plh_Log[i % PLH_LOG_SIZE];
    if (r.v_Process == process && r.v_Kind == RTK_OBJ_MESSAGE && r.v_OperationType == type) out.push_back(r);
  }
  return out;
}

struct PowerOnCase {
  const char* name;
  board::PowerOnOptions::Cause cause;
  std::uint8_t din_cause;    // what start-up derives
  std::uint8_t start_cause;  // what ENV tells the access process
};
class BootPowerOn : public testing::TestWithParam<PowerOnCase> {};

TEST_P(BootPowerOn, StartSequenceReachesTheAccessProcessOnce) {
  const PowerOnCase& c = GetParam();
  auto dir = din_test::fresh_dir("boot");
  din_test::power_on(dir, c.cause);
  run(kRunMs);
  EXPECT_EQ(v_din_PowerOnCause, c.din_cause);
  EXPECT_EQ(v_dpw_StartMsgSent, 1);
  auto starts = received(ACC, MOBI_ENV_START_IND);
  ASSERT_EQ(starts.size(), 1u) << "the start sequence runs once";
  EXPECT_EQ(starts[0].s_Transmitter, Rtk_Identity(0, ENV));
  EXPECT_EQ(starts[0].a_Body[0], c.start_cause);
  EXPECT_EQ(v_din_ErrorCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, BootPowerOn,
    testing::Values(PowerOnCase{"OnKey", board::PowerOnOptions::Cause::kOnKey, DIN_CAUSE_ONKEY, 0x00},
                    PowerOnCase{"Charger", board::PowerOnOptions::Cause::kCharger, DIN_CAUSE_CHARGER, 0x42},
                    PowerOnCase{"AlarmWakeUp", board::PowerOnOptions::Cause::kWakeUp, DIN_CAUSE_WAKEUP, 0x41}),
    [](const testing::TestParamInfo<PowerOnCase>& i) { return std::string(i.param.name); });

// Every answer to the start-mode handshake boots the whole system without a
// blocking error: the normal, customer-mode and test-tool starts end with the
// start indication at the access process; the serial test start does not get
// there. The customer-mode start keeps the trace link on UART1 although its
// test flag is set.
struct StartModeCase {
  const char* name;
  int reply;  // -1: no answer (normal start)
  std::uint16_t env_msg;
  bool reaches_access;
};
class BootStartMode : public testing::TestWithParam<StartModeCase> {};

TEST_P(BootStartMode, WholeSystemStartsWithoutBlockingError) {
  const StartModeCase& c = GetParam();
  auto dir = din_test::fresh_dir("boot");
  din_test::power_on(dir);
  if (c.reply >= 0) din_test::answer_handshake({static_cast<std::uint8_t>(c.reply)});
  run(kRunMs);
  EXPECT_EQ(v_din_ErrorCode, 0u);
  EXPECT_EQ(v_din_EnvTypeMsg, c.env_msg);
  EXPECT_EQ(v_dpw_StartMsgSent, 1);
  EXPECT_EQ(received(ACC, MOBI_ENV_START_IND).size(), c.reaches_access ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, BootStartMode,
                         testing::Values(StartModeCase{"Normal", -1, HARI_ENV_INIT_ON_REQ, true},
                                         StartModeCase{"Customer", 0xB0, HARI_ENV_INIT_ON_REQ, true},
                                         StartModeCase{"TestToolO", 'O', HARI_ENV_INIT_TAT_REQ, true},
                                         StartModeCase{"TestToolY", 'Y', HARI_ENV_INIT_TAT_REQ, true},
                                         StartModeCase{"TestToolZ", 'Z', HARI_ENV_INIT_TAT_REQ, true},
                                         StartModeCase{"TestToolFlow", 0xCB, HARI_ENV_INIT_TAT_REQ, true},
                                         StartModeCase{"SerialTest", 'X', HARI_ENV_INIT_SSITT_REQ, false}),
                         [](const testing::TestParamInfo<StartModeCase>& i) { return std::string(i.param.name); });

TEST(BootSequence, RestartAfterABlockingErrorReachesTheAccessProcessWithTheRestartCause) {
  auto dir = din_test::fresh_dir("boot");
  // First life: a full start, then a blocking error at interrupt level; it ends in the watchdog reset.
  int code = din_test::in_child([&] {
    din_test::power_on(dir);
    // Layer 1 installs its own frame handler when the handset looks for a cell: the faulty one
    // is put back every millisecond until a frame interrupt runs it.
    struct Fault {
      static void arm() {
        p_din_AddressFrameInt = [] { din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x22010203); };
        board::the_board().events.at(board::the_board().events.now() + board::from_ms(1), arm);
      }
    };
    board::the_board().events.at(board::from_ms(kRunMs), Fault::arm);
    run(kRunMs + kBlockingMs);
  });
  ASSERT_EQ(code, din_test::kExitWatchdog);
  // Second life: the start after the reset (it first rewrites the crash log:
  // two more sector erases).
  din_test::power_on(dir);
  run(kRunMs + kBlockingMs);
  EXPECT_EQ(v_din_PowerOnCause, DIN_CAUSE_WATCHDOG);
  EXPECT_EQ(v_din_EnvTypeMsg, HARI_ENV_INIT_ON_REQ) << "a restart is a normal start with the watchdog cause";
  auto starts = received(ACC, MOBI_ENV_START_IND);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].a_Body[0], 0x80) << "restart with the handset on";
}

}  // namespace
