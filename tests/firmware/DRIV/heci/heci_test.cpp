// PMU access HECI on the board: synchronous register calls, the interrupt
// sources with their masks and functions, and the charger driver's commands.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "board/sysdev.h"
#include "dbt.h"
#include "dpcpmu.h"
#include "heci.h"
#include "power_rig.h"

namespace {

using power_rig::Rig;

constexpr std::uint8_t kProc = 60, kSem = 55;  // test tool's pair

int g_calls7 = 0, g_calls9 = 0;
void on_source7() { ++g_calls7; }
void on_source9() { ++g_calls9; }
std::uint8_t g_read_in_heci = 0;
// Runs in HECI's own task: the synchronous calls take the direct path there.
void reads_in_own_task() {
  heci1_5ReadRegister(30, 69, 0x20, &g_read_in_heci, 1);
  heci1_9ModifyBitRegister(30, 69, 0x21, 0x01, 1);
  ++g_calls7;
}

TEST(Heci, WriteReadAndModifyRegisters) {
  Rig rig;
  std::array<std::uint8_t, 3> w{0x11, 0x22, 0x33}, r{};
  rig.call_in(kProc, [&] {
    heci1_6WriteRegister(kSem, kProc, 0x40, w.data(), 3);
    heci1_5ReadRegister(kSem, kProc, 0x40, r.data(), 3);
    heci1_9ModifyBitRegister(kSem, kProc, 0x41, 0x0F, 1);
    heci1_9ModifyBitRegister(kSem, kProc, 0x42, 0x30, 0);
  });
  rig.settle();
  EXPECT_EQ(r, w);
  EXPECT_EQ(rig.pmu().reg(0x41), 0x2F);
  EXPECT_EQ(rig.pmu().reg(0x42), 0x03);
  EXPECT_TRUE(rig.reports.empty());
}

TEST(Heci, InitMasksEverySourceAndInstalledFunctionRunsOnItsSource) {
  Rig rig;
  g_calls7 = 0;
  rig.call_in(kProc, [&] {
    heci0_0InitReq(kSem, kProc);
    heci0_30SetInterruptFunction(kSem, kProc, 0x80, on_source7);
    heci0_1EnableInterrupt(kSem, kProc, 0x80);
  });
  rig.settle();
  EXPECT_EQ(rig.pmu().reg(0x0F), 0x7F);
  EXPECT_EQ(rig.pmu().reg(0x10), 0xFF);
  EXPECT_TRUE(board::sys().intc.ier() & (1u << 11)) << "the SIM interface source carries the PMU's line";
  rig.at_interrupt([&] { rig.pmu().raise(7); });
  rig.settle();
  EXPECT_EQ(g_calls7, 1);
  EXPECT_EQ(rig.pmu().reg(0x00), 0) << "status was read and cleared";
  // A masked source latches at the PMU but calls nothing.
  rig.at_interrupt([&] {
    rig.pmu().raise(9);
    rig.pmu().raise(7);
  });
  rig.settle();
  EXPECT_EQ(g_calls7, 2);
}

TEST(Heci, EnablingDropsItsOwnPendingEventButServesOthers) {
  Rig rig;
  g_calls7 = g_calls9 = 0;
  rig.call_in(kProc, [&] {
    heci0_0InitReq(kSem, kProc);
    heci0_30SetInterruptFunction(kSem, kProc, 0x80, on_source7);
    heci0_30SetInterruptFunction(kSem, kProc, 0x200, on_source9);
    heci0_1EnableInterrupt(kSem, kProc, 0x200);
  });
  rig.settle();
  // Both pending, source 9 enabled but its event not yet served (no line seen).
  rig.pmu().irq_line = nullptr;
  rig.pmu().raise(7);
  rig.pmu().raise(9);
  rig.call_in(kProc, [&] { heci0_1EnableInterrupt(kSem, kProc, 0x80); });
  rig.settle();
  EXPECT_EQ(g_calls7, 0) << "the source being enabled loses its pending event";
  EXPECT_EQ(g_calls9, 1) << "an already enabled source's event is served";
}

TEST(Heci, SecondInstallationKeepsTheFirstFunction) {
  Rig rig;
  g_calls7 = g_calls9 = 0;
  rig.call_in(kProc, [&] {
    heci0_0InitReq(kSem, kProc);
    heci0_30SetInterruptFunction(kSem, kProc, 0x80, on_source7);
    heci0_1EnableInterrupt(kSem, kProc, 0x80);
    heci0_30SetInterruptFunction(kSem, kProc, 0x80, on_source9);
  });
  rig.settle();
  EXPECT_TRUE(rig.has_report(HECI_ERR_INSTALL));
  EXPECT_EQ(rig.pmu().reg(0x0F) & 0x80, 0) << "re-enabled after the refused installation";
  rig.at_interrupt([&] { rig.pmu().raise(7); });
  rig.settle();
  EXPECT_EQ(g_calls7, 1);
  EXPECT_EQ(g_calls9, 0);
}

TEST(Heci, FunctionInHeciTaskUsesTheDirectPath) {
  Rig rig;
  g_calls7 = 0;
  rig.pmu().set_reg(0x20, 0xAB);
  rig.call_in(kProc, [&] {
    heci0_0InitReq(kSem, kProc);
    heci0_30SetInterruptFunction(kSem, kProc, 0x80, reads_in_own_task);
    heci0_1EnableInterrupt(kSem, kProc, 0x80);
  });
  rig.settle();
  rig.at_interrupt([&] { rig.pmu().raise(7); });
  rig.settle();
  EXPECT_EQ(g_calls7, 1);
  EXPECT_EQ(g_read_in_heci, 0xAB);
  EXPECT_EQ(rig.pmu().reg(0x21) & 1, 1);
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(Heci, FailedStatusReadCallsNothing) {
  Rig rig;
  g_calls7 = 0;
  rig.call_in(kProc, [&] {
    heci0_0InitReq(kSem, kProc);
    heci0_30SetInterruptFunction(kSem, kProc, 0x80, on_source7);
    heci0_1EnableInterrupt(kSem, kProc, 0x80);
  });
  rig.settle();
  rig.pmu().fault.nack_address = true;
  rig.at_interrupt([&] { rig.pmu().raise(7); });
  rig.settle();
  EXPECT_TRUE(rig.has_report(HECI_ERR_INT_STATUS));
  EXPECT_EQ(g_calls7, 0);
  // A failed register read is reported and the caller released.
  std::uint8_t v = 0x55;
  rig.call_in(kProc, [&] { heci1_5ReadRegister(kSem, kProc, 0x20, &v, 1); });
  rig.settle();
  EXPECT_TRUE(rig.has_report(HECI_ERR_READ));
  rig.pmu().fault.nack_address = false;
  rig.call_in(kProc, [&] { heci1_5ReadRegister(kSem, kProc, 0x0F, &v, 1); });
  rig.settle();
  EXPECT_EQ(v, 0x7F);
}

TEST(Heci, UnexpectedMessageIsRefused) {
  Rig rig;
  rig.send(60, 69, 0x4599);
  rig.settle();
  EXPECT_TRUE(rig.has_report(HECI_ERR_UNEXPECTED));
  EXPECT_EQ(rig.blocking, 0u);
}

TEST(Heci, KeyLightAndMicBiasCommands) {
  Rig rig;
  rig.pmu().set_reg(0x03, 0x40);
  rig.call_in(kProc, [&] {
    dpc_53KeyBacklightOn(kSem, kProc);
    dpc_53MicBiasOn(51, 13);  // audio path manager's pair
  });
  rig.settle();
  EXPECT_TRUE(rig.pmu().key_light_on());
  EXPECT_EQ(rig.pmu().reg(0x03), 0x04);
  rig.call_in(kProc, [&] {
    dpc_53MicBiasOn(52, 11);
    dpc_54MicBiasOff(51, 13);
  });
  rig.settle();
  EXPECT_EQ(rig.pmu().reg(0x03), 0x04) << "the accessory detection still holds the bias";
  rig.call_in(kProc, [&] {
    dpc_54MicBiasOff(52, 11);
    dpc_54KeyBacklightOff(kSem, kProc);
  });
  rig.settle();
  EXPECT_EQ(rig.pmu().reg(0x03), 0x40);
  EXPECT_FALSE(rig.pmu().key_light_on());
}

// ---- Charger driver (battery manager's task, pair 50 / 58) ----
// The battery manager is a real process: the driver is called from another process's task
// (the phone parameters supervisor's, put in a recording state), with the driver's own
// semaphore and process pair all the same.
constexpr std::uint8_t kChargerCaller = 41;

TEST(Charger, ConstantCurrentModeProgramsTheChargerAndTheEndOfChargeSource) {
  Rig rig;
  power_rig::record_process(kChargerCaller);
  rig.call_in(kChargerCaller, [&] {
    heci0_0InitReq(50, 58);
    dbt1_01SetChargeMode(0, 0);
  });
  rig.settle();
  EXPECT_EQ(rig.pmu().reg(0x24), 0x0D);
  EXPECT_EQ(rig.pmu().reg(0x25), 0x52);
  EXPECT_EQ(rig.pmu().reg(0x10) & 0x40, 0) << "source 14 enabled";
  EXPECT_FALSE(rig.has_report(HECI_ERR_INSTALL));
  // Every recharge installs again: refused with a report, the source enabled again.
  rig.call_in(kChargerCaller, [&] { dbt1_01SetChargeMode(0, 0); });
  rig.settle();
  EXPECT_TRUE(rig.has_report(HECI_ERR_INSTALL));
  EXPECT_EQ(rig.pmu().reg(0x10) & 0x40, 0);
  rig.call_in(kChargerCaller, [&] { dbt1_04StopChargeInCharge(0, 0); });
  rig.settle();
  EXPECT_EQ(rig.pmu().reg(0x24), 0x0C);
}

TEST(Charger, OtherChargerPathsChangeNothing) {
  Rig rig;
  power_rig::record_process(kChargerCaller);
  rig.call_in(kChargerCaller, [&] {
    dbt1_01SetChargeMode(1, 0);
    dbt1_01SetChargeMode(0, 1);
    dbt1_04StopChargeInCharge(1, 1);
    dbt1_06SetTrickleChargeMode(2, 0);
  });
  rig.settle();
  EXPECT_EQ(rig.pmu().register_writes(), 0u);
}

TEST(Charger, PmuChargeEnableBit) {
  Rig rig;
  power_rig::record_process(kChargerCaller);
  rig.call_in(kChargerCaller, [&] { dbt0_05SetPMUCharge(); });
  rig.settle();
  EXPECT_EQ(rig.pmu().reg(0x25) & 0x80, 0x80);
  rig.call_in(kChargerCaller, [&] { dbt0_04SetPMUStopCharge(); });
  rig.settle();
  EXPECT_EQ(rig.pmu().reg(0x25) & 0x80, 0);
}

}  // namespace

#include "hfd2pro.h"
#include "hen.h"

namespace {

TEST(AnalogSupply, StaysOnWhileARequesterHoldsItAndOnlyWithManagementGoesOff) {
  Rig rig;
  rig.send(0, 10, HARI_ENV_INIT_ON_REQ);  // loads the parameter store's RAM image
  rig.run_for(board::from_s(2));
  std::uint8_t* setup = hfd2_30ReadBlockNameInRamImage(0x0700);
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(v_dpw_AVDDSSONBitField, 0x10) << "the start switched it on for the environment manager";
  rig.call_in(kProc, [&] { dpc_3AVDDSSOFF(kProc, kSem, 0x10); });
  rig.settle();
  EXPECT_EQ(v_dpw_AVDDSSONBitField, 0x10) << "without the management setting it is never switched off";
  EXPECT_EQ(v_dpw_PMURegister & 0x40, 0x40);
  setup[19] |= 0x01;  // v_hee_SetupAvddssManagement
  rig.call_in(kProc, [&] {
    dpc_2AVDDSSON(kProc, kSem, 0x01);
    dpc_3AVDDSSOFF(kProc, kSem, 0x10);
  });
  rig.settle();
  EXPECT_EQ(v_dpw_AVDDSSONBitField, 0x01);
  EXPECT_EQ(v_dpw_PMURegister & 0x40, 0x40) << "requester 0x01 still holds it";
  rig.call_in(kProc, [&] { dpc_3AVDDSSOFF(kProc, kSem, 0x01); });
  rig.settle();
  EXPECT_EQ(v_dpw_AVDDSSONBitField, 0);
  EXPECT_EQ(v_dpw_PMURegister & 0x40, 0);
}

}  // namespace

namespace {

// The slots the PMU library's supply switching takes from above: a scratch command queue
// receives both serial-control words of each switch, and a scratch management query decides
// whether the last requester's release switches the supply off. With none installed the
// supply is never switched off (as without a set-up record) and no word is sent.
std::vector<std::array<std::uint16_t, 2>> g_words;
void scratch_command(std::uint16_t word, std::uint16_t value) { g_words.push_back({word, value}); }
std::uint8_t managed() { return 1; }

TEST(AnalogSupply, InstalledSlotsAreAskedAndWithoutThemTheSupplyStaysOn) {
  Rig rig;
  dpc_InstallDspCommand(scratch_command);
  dpc_InstallSupplyManagement(managed);
  g_words.clear();
  rig.call_in(kProc, [&] { dpc_2AVDDSSON(kProc, kSem, 0x01); });
  rig.settle();
  EXPECT_EQ(v_dpw_PMURegister & 0x40, 0x40);
  EXPECT_EQ(g_words, (std::vector<std::array<std::uint16_t, 2>>{{0x9E02, 1}, {0x9F02, 1}}));
  rig.call_in(kProc, [&] { dpc_3AVDDSSOFF(kProc, kSem, 0x01); });
  rig.settle();
  EXPECT_EQ(v_dpw_PMURegister & 0x40, 0) << "the managed supply goes off with its last requester";
  EXPECT_EQ(g_words.size(), 4u);
  // Nothing installed: the supply switched on stays on, and the DSP hears nothing of it.
  dpc_InstallDspCommand(nullptr);
  dpc_InstallSupplyManagement(nullptr);
  g_words.clear();
  rig.call_in(kProc, [&] {
    dpc_2AVDDSSON(kProc, kSem, 0x01);
    dpc_3AVDDSSOFF(kProc, kSem, 0x01);
  });
  rig.settle();
  EXPECT_EQ(v_dpw_PMURegister & 0x40, 0x40) << "without the management it is never switched off";
  EXPECT_TRUE(g_words.empty());
}

}  // namespace
