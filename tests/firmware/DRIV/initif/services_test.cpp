// initif's services hand the start-up's work on through what it registered:
// the error entry's reports, the kernel's interrupt entry, the frame treatments
// of layer 1's sleep allowance; with nothing registered each still answers
// safely (a blocking error resets the handset through the watchdog).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "board/sysdev.h"
#include "din1exce.h"
#include "din_harness.h"
#include "dinhw.h"
#include "dpw0sleep.h"

namespace {

using namespace din_test;

// A child ends with this status only if the registered handler ran and was given kCode, which
// keeps the case apart from a watchdog reset.
constexpr int kExitScratchBlocking = 50;
constexpr std::uint32_t kCode = 0x12345678;

std::vector<std::uint32_t> g_NonBlocking;
void ScratchNonBlocking(std::uint32_t vp_Code) { g_NonBlocking.push_back(vp_Code); }
// Never returns. Leaving through _Exit skips the exit handlers and stream flushing, so the output
// is flushed by hand first.
void ScratchBlocking(std::uint32_t vp_Code) {
  std::fflush(nullptr);
  std::_Exit(vp_Code == kCode ? kExitScratchBlocking : 1);
}
constexpr t_din3_Handlers kScratchHandlers = {ScratchNonBlocking, ScratchBlocking};

// Every test leaves the start-up's registrations and the slots' defaults behind.
class InitifServices : public testing::Test {
 protected:
  // The directory has to exist as dir_ before the power-on; the children of the blocking tests
  // power on again with the same one.
  void SetUp() override {
    dir_ = fresh_dir("initif");
    power_on(dir_);
    g_NonBlocking.clear();
  }
  // Registrations and slots outlive a test in the same process, so the scratch or null records set
  // here have to be replaced before the next test runs.
  void TearDown() override {
    din1_31InitSlots();
    din0_3RegisterServices();
  }
  std::filesystem::path dir_;
};

TEST_F(InitifServices, NonBlockingReportReachesTheRegisteredHandlerAndNothingWithoutOne) {
  din3_20RegisterHandlers(&kScratchHandlers);
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, kCode);
  ASSERT_EQ(g_NonBlocking, std::vector<std::uint32_t>{kCode});
  EXPECT_EQ(din3ErrorCode, kCode);

  // With null registered the report has nobody to call, yet the entry still stores the code:
  // 0x12345679 here, so that it differs from the one left by the first report.
  din3_20RegisterHandlers(nullptr);
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR, kCode + 1);
  EXPECT_EQ(g_NonBlocking, std::vector<std::uint32_t>{kCode});  // not called again
  EXPECT_EQ(din3ErrorCode, kCode + 1);                          // the code is kept
}

// A blocking report ends the process, so it is made in a child and judged by the exit status
// alone.
TEST_F(InitifServices, BlockingReportRunsTheRegisteredSequence) {
  EXPECT_EQ(in_child([&] {
              power_on(dir_);
              din3_20RegisterHandlers(&kScratchHandlers);
              din3_0GeneralDefense(DIN_BLOCKING_ERROR, kCode);
            }),
            kExitScratchBlocking);
}

TEST_F(InitifServices, BlockingReportWithNothingRegisteredResetsThroughTheWatchdog) {
  EXPECT_EQ(in_child([&] {
              power_on(dir_);
              din3_20RegisterHandlers(nullptr);
              din3_0GeneralDefense(DIN_BLOCKING_ERROR, kCode);
            }),
            kExitWatchdog);
}

std::vector<std::uint8_t> g_Routed;
void ScratchIrq(std::uint8_t vp_Source) { g_Routed.push_back(vp_Source); }
constexpr t_din_Routing kScratchRouting = {ScratchIrq, nullptr};

TEST_F(InitifServices, InterruptEntryRoutesThroughTheRegisteredRoutingAndSwitchesOffWithoutOne) {
  constexpr std::uint8_t kSource = 17;
  board::SystemDevices& d = board::sys();
  g_Routed.clear();
  din1_33RegisterRouting(&kScratchRouting);
  // With pending bits cleared and only source 17 enabled (mask 0x20000), the one pulse is the only
  // thing the interrupt entry can find.
  hw_write32(DIN_INTC_ICR, 0);
  hw_write32(DIN_INTC_IER, 1u << kSource);
  d.intc.pulse(kSource);
  InterruptHandler_IRQ();
  ASSERT_EQ(g_Routed, std::vector<std::uint8_t>{kSource});

  din1_33RegisterRouting(nullptr);
  d.intc.pulse(kSource);
  // The source must still be enabled after the routed interrupt; otherwise the last check could
  // not show that the unrouted one switched it off.
  ASSERT_NE(hw_read32(DIN_INTC_IER) & (1u << kSource), 0u);
  InterruptHandler_IRQ();
  EXPECT_EQ(g_Routed, std::vector<std::uint8_t>{kSource});   // not routed again
  EXPECT_EQ(hw_read32(DIN_INTC_IER) & (1u << kSource), 0u);  // switched off
}

void ScratchNormal() {}
void ScratchSleeping() {}
// The normal treatment is registered as a function that returns the handler, the sleeping one as
// the handler itself; the slot must end up with ScratchNormal, not with this query.
t_din_Handler ScratchNormalQuery() { return ScratchNormal; }
constexpr t_dpw_FrameTreatments kScratchTreatments = {ScratchNormalQuery, ScratchSleeping};

TEST_F(InitifServices, SleepAllowanceSwitchesTheRegisteredFrameTreatmentsAndKeepsTheSlotWithoutThem) {
  din1_31InitSlots();
  dpw0_4RegisterFrameTreatments(&kScratchTreatments);
  // The allowance is kept as one less in 16 bits: 5 gives 4, and 0 wraps to 0xFFFF.
  dpw0_1SetSleepTime(5);
  EXPECT_EQ(v_dpw_AskedSleepTime, 4);
  ASSERT_EQ(p_din_AddressFrameInt, ScratchSleeping);
  dpw0_1SetSleepTime(0);
  EXPECT_EQ(v_dpw_AskedSleepTime, 0xFFFF);
  ASSERT_EQ(p_din_AddressFrameInt, ScratchNormal);

  // The slot holds ScratchNormal at this point, so a switch to the sleeping treatment would show.
  dpw0_4RegisterFrameTreatments(nullptr);
  dpw0_1SetSleepTime(5);
  EXPECT_EQ(v_dpw_AskedSleepTime, 4);               // the allowance is kept
  EXPECT_EQ(p_din_AddressFrameInt, ScratchNormal);  // the slot stays
  dpw0_1SetSleepTime(0);
  EXPECT_EQ(v_dpw_AskedSleepTime, 0xFFFF);
  EXPECT_EQ(p_din_AddressFrameInt, ScratchNormal);
}

}  // namespace
