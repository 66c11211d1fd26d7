// Power-on causes, RAM initialisation by start type, non-blocking reports and
// the crash-log listing of `handset`.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "din_harness.h"
#include "lk4tim.h"

namespace {

using namespace din_test;
using Cause = board::PowerOnOptions::Cause;

struct CauseCase {
  const char* name;
  Cause cause;
  std::uint16_t pads;
  std::uint8_t expect;
  std::uint8_t mmi;
};
void PrintTo(const CauseCase& c, std::ostream* os) { *os << c.name; }
const CauseCase kCauses[] = {
    {"onkey", Cause::kOnKey, 0x0020, DIN_CAUSE_ONKEY, 1},
    {"wakeup", Cause::kWakeUp, 0x0020, DIN_CAUSE_WAKEUP, 2},
    {"charger", Cause::kCharger, 0x0020, DIN_CAUSE_CHARGER, 4},
    {"pad_low_other", Cause::kOnKey, 0x0000, DIN_CAUSE_OTHER, 1},
};

class PowerOnCause : public testing::TestWithParam<CauseCase> {};

TEST_P(PowerOnCause, FirstRuleThatHolds) {
  const CauseCase& c = GetParam();
  power_on(fresh_dir("cause"), c.cause);
  board::sys().set_pad_input(c.pads);
  start_up_without_kernel();
  EXPECT_EQ(v_din_PowerOnCause, c.expect);
  EXPECT_EQ(v_MMI_InitCause, c.mmi);
  EXPECT_EQ(v_din_InitType, 1);
}

INSTANTIATE_TEST_SUITE_P(Rules, PowerOnCause, testing::ValuesIn(kCauses),
                         [](const testing::TestParamInfo<CauseCase>& i) { return std::string(i.param.name); });

TEST(PowerOnCauseNone, SwitchesTheHandsetOff) {
  auto dir = fresh_dir("none");
  EXPECT_EQ(in_child([&] {
              power_on(dir, Cause::kNone);
              start_up_without_kernel();
            }),
            kExitPowerOff);
}

TEST(StartUp, PowerOnClearsProtectedRamAndATestStartToo) {
  auto dir = fresh_dir("clear");
  ASSERT_EQ(blocking_error_in_child(dir, 0x01020304), kExitWatchdog);
  // The restart after the reset is a test-tool start: protected RAM is cleared.
  power_on(dir);
  answer_handshake({'O'});
  start_up_without_kernel();
  EXPECT_EQ(ErrorInfoBufIndex, 0);
  EXPECT_EQ(v_din_ErrorCode, 0u);
  EXPECT_TRUE(s_din_InitStatus & DIN_TAT_IN_PROGRESS);
  // The crash log has the record all the same (written before the handshake).
  EXPECT_EQ(crash_codes(), std::vector<std::uint32_t>{0x01020304u});
}

TEST(NonBlocking, ReportReturnsAndLeavesOnlyTheLastCode) {
  power_on(fresh_dir("nonblocking"));
  start_up_without_kernel();
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, 0x3B000001);
  din3_0GeneralDefense(7, 0x3B000002);
  EXPECT_EQ(din3ErrorCode, 0x3B000002u);
  EXPECT_EQ(v_din_ErrorCode, 0u);
  EXPECT_EQ(ErrorInfoBufIndex, 0);
  EXPECT_FALSE(v_din3_Stopped);
}

TEST(HandsetProgram, ListsTheCrashLog) {
  auto dir = fresh_dir("listing");
  ASSERT_EQ(blocking_error_in_child(dir, 0xFB100011), kExitWatchdog);
  ASSERT_EQ(in_child([&] {
              power_on(dir);
              start_up_without_kernel();
            }),
            kExitReturned);
  std::string cmd = std::string(HANDSET_BINARY_DIR) + "/app/handset --crash-log --state " + dir.string();
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  ASSERT_TRUE(p);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p.get())) out += buf;
  EXPECT_NE(out.find("crash log: 1 record"), std::string::npos) << out;
  EXPECT_NE(out.find("0xFB100011"), std::string::npos) << out;
}

}  // namespace
