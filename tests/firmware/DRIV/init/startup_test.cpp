// Power-on causes, RAM initialisation by start type, non-blocking reports and
// the crash-log listing of `handset`.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "board/i2c_devices.h"
#include "din_harness.h"
#include "lcd.h"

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
  // A low pad comes with a test jig on the connector, which holds the PMU's input bit 1 low.
  if (c.pads == 0) board::i2c_board().pmu.set_reg(0x04, 0);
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

// A program killed while the start after a watchdog reset writes its crash
// record (or before) loses nothing: the next start is again the start after
// that reset, and writes the record.
class KilledDuringCrashRecord : public testing::TestWithParam<int> {};

TEST_P(KilledDuringCrashRecord, NextStartWritesTheRecord) {
  auto dir = fresh_dir("killed");
  ASSERT_EQ(blocking_error_in_child(dir, 0x01020304), kExitWatchdog);
  // The kill: the process ends at the nth flash operation of the start, before it is done.
  const int nth = GetParam();
  ASSERT_EQ(in_child([&] {
              power_on(dir);
              board::the_board().flash.set_power_cut_handler([] { std::_Exit(kExitPowerCut); });
              board::the_board().flash.inject_power_cut_at(static_cast<std::uint64_t>(nth),
                                                           board::NorFlash::CutEffect::kNone);
              start_up_without_kernel();
            }),
            kExitPowerCut);
  power_on(dir);
  start_up_without_kernel();
  EXPECT_EQ(v_din_InitType, 2) << "the start after the same watchdog reset";
  EXPECT_EQ(v_din_PowerOnCause, DIN_CAUSE_WATCHDOG);
  EXPECT_EQ(crash_codes(), std::vector<std::uint32_t>{0x01020304u});
  // Once the record is in flash the cause is used up: the next start is a power-on.
  power_on(dir);
  start_up_without_kernel();
  EXPECT_EQ(v_din_InitType, 1);
  EXPECT_EQ(crash_codes(), std::vector<std::uint32_t>{0x01020304u});
  board::the_board().flash.detach_image();
  std::filesystem::remove_all(dir);
}

// Cut at the first operation (the scratch copy's erase), inside the scratch
// copy (16,384 words), at the log's erase, inside the record, at the count's
// last word.
INSTANTIATE_TEST_SUITE_P(AtOperation, KilledDuringCrashRecord, testing::Values(1, 2, 16386, 16400, 16712));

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
