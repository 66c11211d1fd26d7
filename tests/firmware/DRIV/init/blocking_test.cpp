// Blocking errors: through the watchdog reset to the crash log, the kept
// protected RAM and the error history; bare watchdog expiries; power cuts
// while the crash log is rewritten.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <tuple>

#include "din1exce.h"
#include "board/sysdev.h"
#include "din_harness.h"
#include "hfd2pro.h"
#include "lk4tim.h"

extern std::uint8_t RachFlagCount;

namespace {

using namespace din_test;

TEST(BlockingError, WatchdogRestartAppendsThePostMortemRecordAndKeepsProtectedRam) {
  auto dir = fresh_dir("blocking");
  // A task context raises the error; the handset stops and the watchdog resets it.
  int rc = in_child([&] {
    power_on(dir);
    start_up_without_kernel();
    dbgYear = 26;
    dbgMonth = 12;
    dbgDay = 16;
    dbgHour = 21;
    dbgMin = 5;
    v_din_RamDumpOn = 0x5A;  // protected RAM: must survive
    static std::uint8_t stack[64 * 1024];
    hw_context* task =
        hw_context_create(stack, sizeof stack, [] { din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x3C123456); });
    hw_context_run(task);
  });
  ASSERT_EQ(rc, kExitWatchdog);

  power_on(dir);
  start_up_without_kernel();
  EXPECT_EQ(v_din_PowerOnCause, DIN_CAUSE_WATCHDOG);
  EXPECT_EQ(v_din_ErrorCode, 0x3C123456u);
  EXPECT_EQ(v_din_RamDumpOn, 0x5A);
  EXPECT_EQ(ErrorInfoBuf[0], 0x3C123456u);
  EXPECT_EQ(ErrorInfoBufIndex, 1);
  EXPECT_EQ(v_din_NbGeneralDefense, 1);
  EXPECT_EQ(ErrorbyMacro, 0);
  // The crash log: count 1, the record at 0x7F8004 with the code and the date.
  EXPECT_EQ(flash32(DIN_CRASH_LOG), 1u);
  EXPECT_EQ(flash32(DIN_CRASH_LOG + 4 + 8), 0x3C123456u);
  EXPECT_EQ(flash32(DIN_CRASH_LOG + 4 + 4), 26u << 24 | 12u << 16 | 16u << 8 | 21u);
  EXPECT_EQ(flash32(DIN_CRASH_LOG + 4) >> 24, 5u);
  EXPECT_EQ(flash32(DIN_CRASH_LOG + 4) & 1, 0u);  // not in an interrupt
  // The dump regions were written: the message history index word at 0x798000.
  EXPECT_NE(flash32(DIN_DUMP_HISTORY), 0xFFFFFFFFu);
  // The error handler saved the history: start-up did not write the frame history.
  EXPECT_EQ(flash32(DIN_FINT_HISTORY), 0xFFFFFFFFu);
}

TEST(BlockingError, FirstTenCodesKeptInOrder) {
  auto dir = fresh_dir("ten");
  for (std::uint32_t i = 0; i < 11; ++i) ASSERT_EQ(blocking_error_in_child(dir, 0x41000100 + i), kExitWatchdog) << i;
  power_on(dir);
  start_up_without_kernel();
  for (std::uint32_t i = 0; i < 10; ++i) EXPECT_EQ(ErrorInfoBuf[i], 0x41000100 + i) << i;
  EXPECT_TRUE(ErrorInfoBuffer_full);
  EXPECT_EQ(ErrorInfoBufIndex, 0);
  EXPECT_EQ(v_din_ErrorCode, 0x4100010Au);  // the eleventh is still the last code
  EXPECT_EQ(v_din_NbGeneralDefense, 11);
  auto codes = crash_codes();
  ASSERT_EQ(codes.size(), 11u);
  EXPECT_EQ(codes.back(), 0x4100010Au);
}

TEST(BlockingError, AccessBurstsRecordDeadDeadButTheHistoryKeepsTheCode) {
  auto dir = fresh_dir("rach");
  ASSERT_EQ(blocking_error_in_child(dir, 0x12345678, [] { RachFlagCount = 1; }), kExitWatchdog);
  power_on(dir);
  start_up_without_kernel();
  EXPECT_EQ(ErrorInfoBuf[0], 0x12345678u);
  EXPECT_EQ(v_din_ErrorCode, DIN_CODE_RACH);
  EXPECT_EQ(din3ErrorCode, DIN_CODE_RACH);
  EXPECT_EQ(crash_codes(), std::vector<std::uint32_t>{DIN_CODE_RACH});
}

TEST(WatchdogExpiry, BareExpiryRecordsItsOwnCodeAndTheFrameHistory) {
  auto dir = fresh_dir("bare");
  int rc = in_child([&] {
    power_on(dir);
    start_up_without_kernel();
    v_HistoryFintTaskIndex = 7;
    v_HistoryFintTask[0] = {3, 0x1234};
    for (;;) hw_busy_wait(100000);  // nothing kicks the watchdog any more
  });
  ASSERT_EQ(rc, kExitWatchdog);
  power_on(dir);
  start_up_without_kernel();
  EXPECT_EQ(crash_codes(), std::vector<std::uint32_t>{DIN_CODE_WATCHDOG_ALONE});
  EXPECT_EQ(v_din_PowerOnCause, DIN_CAUSE_WATCHDOG);
  EXPECT_EQ(ErrorInfoBufIndex, 0);
  // The frame-interrupt history went to 0x79C000: index, then 8-byte entries.
  EXPECT_EQ(flash32(DIN_FINT_HISTORY), 7u);
  EXPECT_EQ(flash32(DIN_FINT_HISTORY + 8), 3u << 24);
  EXPECT_EQ(flash32(DIN_FINT_HISTORY + 12), 0x1234u);
}

TEST(CrashLog, FiftiethRecordReplacesTheLastSlot) {
  auto dir = fresh_dir("fifty");
  // A full log of 49 records written straight into the image.
  {
    power_on(dir);
    board::NorFlash& f = board::the_board().flash;
    f.poke16(DIN_CRASH_LOG, 0);
    f.poke16(DIN_CRASH_LOG + 2, 49);
    for (std::uint32_t r = 0; r < 49; ++r) {
      std::uint32_t at = DIN_CRASH_LOG + 4 + DIN_PM_RECORD_BYTES * r + 8;
      f.poke16(at, 0x5000);
      f.poke16(at + 2, static_cast<std::uint16_t>(r));
    }
  }
  ASSERT_EQ(in_child([&] {
              power_on(dir);
              start_up_without_kernel();
              din3_0GeneralDefense(DIN_BLOCKING_ERROR, 0x77777777);
            }),
            kExitWatchdog);
  ASSERT_EQ(in_child([&] {
              power_on(dir);
              start_up_without_kernel();
            }),
            kExitReturned);
  auto codes = crash_codes();
  ASSERT_EQ(codes.size(), 49u);
  EXPECT_EQ(codes[47], 0x5000002Fu);
  EXPECT_EQ(codes[48], 0x77777777u);
}

// The nth flash operation of the restart is cut by a power loss; the log must
// still read back with its first record, and the next restart repairs it.
class CrashLogPowerCut : public testing::TestWithParam<int> {};

TEST_P(CrashLogPowerCut, LeavesAReadableLog) {
  auto dir = fresh_dir("cut");
  ASSERT_EQ(blocking_error_in_child(dir, 0x01010101), kExitWatchdog);
  ASSERT_EQ(in_child([&] {
              power_on(dir);
              start_up_without_kernel();
            }),
            kExitReturned);
  ASSERT_EQ(blocking_error_in_child(dir, 0x02020202), kExitWatchdog);
  // How many flash operations a restart takes (measured on a copy).
  auto probe = dir.parent_path() / (dir.filename().string() + "-probe");
  std::filesystem::remove_all(probe);
  std::filesystem::copy(dir, probe);
  ASSERT_EQ(in_child([&] {
              power_on(probe);
              din0_10DeclareRetainedRam();
              std::uint64_t before = board::the_board().flash.operations();
              din0_20PostMortem();
              std::ofstream(probe / "ops") << board::the_board().flash.operations() - before;
            }),
            kExitReturned);
  std::uint64_t total = 0;
  std::ifstream(probe / "ops") >> total;
  ASSERT_GT(total, 10u);
  // Cut points spread over the rewrite: scratch copy, log erase, records, count.
  std::uint64_t nth = GetParam() < 0 ? total + 1 + GetParam() : static_cast<std::uint64_t>(GetParam());
  ASSERT_EQ(in_child([&] {
              power_on(dir);
              board::NorFlash& f = board::the_board().flash;
              f.set_power_cut_handler([] { std::_Exit(kExitPowerCut); });
              f.inject_power_cut_at(nth);
              start_up_without_kernel();
            }),
            kExitPowerCut);
  ASSERT_EQ(in_child([&] {
              power_on(dir);
              auto codes = crash_codes();
              // Readable, with the record of the first error in place.
              if (codes.empty() || codes[0] != 0x01010101u) std::_Exit(1);
            }),
            kExitReturned);
  // The power comes back: the interrupted restart runs again (the watchdog
  // status went with the power: this is a power-on), then a later watchdog
  // reset appends to the repaired log.
  ASSERT_EQ(in_child([&] {
              power_on(dir);
              start_up_without_kernel();
              for (;;) hw_busy_wait(100000);
            }),
            kExitWatchdog);
  power_on(dir);
  start_up_without_kernel();
  auto codes = crash_codes();
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes.front(), 0x01010101u);
  EXPECT_EQ(codes.back(), DIN_CODE_WATCHDOG_ALONE);
  EXPECT_EQ(flash32(DIN_CRASH_LOG), codes.size());  // the log itself is whole again
}

INSTANTIATE_TEST_SUITE_P(AtOperation, CrashLogPowerCut, testing::Values(1, 2, 200, -4, -3, -2, -1));

}  // namespace

namespace {

// Step 14 of a blocking error: the RAM-dump setting (first byte of the settings
// block 0x0F73 in the RAM image) as the code and v_din_RamDumpOn leave it.
// 0x410249A9 to 0x410249B4 and 0x410249B6 clear it, 0x410249B5 keeps it,
// 0xF0CEDEAD sets it when v_din_RamDumpOn is set.
enum class Effect { kClears, kKeeps, kForces };
struct RamDumpCode {
  std::uint32_t code;
  Effect effect;
};

class RamDumpSetting : public testing::TestWithParam<std::tuple<RamDumpCode, int, int>> {};

TEST_P(RamDumpSetting, IsAdjustedInTheRamImage) {
  const auto [c, block, dump_on] = GetParam();
  std::uint8_t* setting = hfd2_30ReadBlockNameInRamImage(0x0F73);
  ASSERT_NE(setting, nullptr);
  setting[0] = static_cast<std::uint8_t>(block);
  v_din_RamDumpOn = static_cast<std::uint8_t>(dump_on);
  int want = block;
  if (c.effect == Effect::kClears) want = 0;
  if (c.effect == Effect::kForces && dump_on) want = 1;
  EXPECT_EQ(din3_11AdjustRamDumpSetting(c.code), want);
  EXPECT_EQ(setting[0], want);  // the image holds what was decided
}

INSTANTIATE_TEST_SUITE_P(
    Codes, RamDumpSetting,
    testing::Combine(testing::Values(RamDumpCode{0x410249A9, Effect::kClears}, RamDumpCode{0x410249B0, Effect::kClears},
                                     RamDumpCode{0x410249B4, Effect::kClears}, RamDumpCode{0x410249B5, Effect::kKeeps},
                                     RamDumpCode{0x410249B6, Effect::kClears}, RamDumpCode{0xF0CEDEAD, Effect::kForces},
                                     RamDumpCode{0x3C123456, Effect::kKeeps}),
                     testing::Values(0, 1), testing::Values(0, 1)),
    [](const testing::TestParamInfo<std::tuple<RamDumpCode, int, int>>& i) {
      char name[64];
      std::snprintf(name, sizeof name, "code_%08X_block_%d_on_%d", std::get<0>(i.param).code, std::get<1>(i.param),
                    std::get<2>(i.param));
      return std::string(name);
    });

// The whole blocking path: the RAM-dump mode (which answers a PC's 0xAB on
// UART0 with the dump's first value) runs only when the setting, as step 14
// left it in the RAM image, asks for it.
struct DumpCase {
  const char* name;
  std::uint32_t code;
  std::uint8_t setting, dump_on;
  bool dumps;
};
void PrintTo(const DumpCase& c, std::ostream* os) { *os << c.name; }

class RamDumpMode : public testing::TestWithParam<DumpCase> {};

bool g_uart0_sent = false;
void FeedPlainDumpRequest() {
  auto& b = board::the_board();
  static const std::uint8_t kPlain[1] = {0xAB};
  board::sys().uart0.feed(kPlain);
  b.events.at(b.events.now() + board::from_ms(5), FeedPlainDumpRequest);
}

TEST_P(RamDumpMode, RunsOnlyWhenTheAdjustedSettingAsksForIt) {
  const DumpCase& c = GetParam();
  auto dir = fresh_dir("ramdump");
  int rc = in_child([&] {
    power_on(dir);
    start_up_without_kernel();
    board::sys().uart0.add_tx_listener([](std::uint8_t) { g_uart0_sent = true; });
    board::sys().reset_power.set_action([](board::ResetKind) { std::_Exit(g_uart0_sent ? 40 : 41); });
    hfd2_30ReadBlockNameInRamImage(0x0F73)[0] = c.setting;
    v_din_RamDumpOn = c.dump_on;
    FeedPlainDumpRequest();
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, c.code);
  });
  EXPECT_EQ(rc, c.dumps ? 40 : 41);
}

INSTANTIATE_TEST_SUITE_P(Codes, RamDumpMode,
                         testing::Values(DumpCase{"B0_setting_on", 0x410249B0, 1, 0, false},
                                         DumpCase{"B5_setting_on", 0x410249B5, 1, 0, true},
                                         DumpCase{"B5_setting_off", 0x410249B5, 0, 0, false},
                                         DumpCase{"forced_setting_off", 0xF0CEDEAD, 0, 1, true}),
                         [](const testing::TestParamInfo<DumpCase>& i) { return std::string(i.param.name); });

}  // namespace
