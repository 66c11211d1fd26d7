// Cyclic process: main-light phases, key-lock countdown, keypad light, radio
// temperature, on the booted kernel (timers in kernel ticks of 120/13 ms).
#include <gtest/gtest.h>

#include "dpcpmu.h"
#include "hen.h"
#include "bai.h"
#include "call.h"
#include "dbt.h"
#include "din0init.h"
#include "din1exce.h"
#include "din2func.h"
#include "din3def.h"
#include "dkb.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "duart.h"
#include "hacd.h"
#include "hau.h"
#include "hcl.h"
#include "hee.h"
#include "hen.h"
#include "hfm.h"
#include "hkbd.h"
#include "hscr.h"
#include "hsmc.h"
#include "kidtra.h"
#include "l1s.h"
#include "lk4tim.h"
#include "mis.h"
#include "rf.h"
#include "settings.h"
#include "tatman.h"
#include "wctr.h"
#include "power_rig.h"

namespace {

using power_rig::Rig;
using B = std::vector<std::uint8_t>;

constexpr std::uint8_t MMI = 51, CYC = 9, HA2D = 8;

using power_rig::u32s;

void switched_on() { s_env_MobileState.v_Flags = 0x80; }

TEST(CycLights, ActiveDimmedOffPhases) {
  Rig rig;
  switched_on();
  // 1,000 ms active = 109 ticks, 2,000 ms dimmed = 217 ticks.
  rig.send(MMI, CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, u32s({1000, 2000}));
  rig.run_ticks(5);
  EXPECT_EQ(v_din_LcdlightOn, 1);
  EXPECT_TRUE(rig.pmu().key_light_on());
  rig.run_ticks(100);
  EXPECT_EQ(v_din_LcdlightOn, 1);
  rig.run_ticks(10);
  EXPECT_EQ(v_din_LcdlightOn, 2) << "dimmed after the active time";
  EXPECT_FALSE(rig.pmu().key_light_on());
  rig.run_ticks(210);
  EXPECT_EQ(v_din_LcdlightOn, 2);
  rig.run_ticks(10);
  EXPECT_EQ(v_din_LcdlightOn, 4) << "off after the dimmed time";
}

TEST(CycLights, KeyLockCountdownEndsAfterBothPhases) {
  Rig rig;
  switched_on();
  rig.send(MMI, CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, u32s({1000, 2000}));  // 3,000 ms = 326 ticks
  rig.run_ticks(315);
  EXPECT_EQ(rig.last_to(MMI, MOBI_CYC_MAINLIGHT_STATUS_IND), nullptr);
  rig.run_ticks(15);
  const auto* ind = rig.last_to(MMI, MOBI_CYC_MAINLIGHT_STATUS_IND);
  ASSERT_NE(ind, nullptr);
  EXPECT_EQ(ind->body[0], 0);
  EXPECT_EQ(v_hen_KeyLockTimerStatus, 0);
}

TEST(CycLights, ForeverKeepsTheLightOnAndStopsTheKeyLock) {
  Rig rig;
  switched_on();
  rig.send(MMI, CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, u32s({0xFFFFFFFF, 2000}));
  rig.run_for(board::from_s(60));
  EXPECT_EQ(v_din_LcdlightOn, 1);
  EXPECT_EQ(rig.last_to(MMI, MOBI_CYC_MAINLIGHT_STATUS_IND), nullptr);
  EXPECT_EQ(v_hen_KeyLockTimerStatus, 2);
}

TEST(CycLights, LockedKeypadShortensTheDimmedPhase) {
  Rig rig;
  switched_on();
  v_hen_KeypadLockInd = 1;
  rig.send(MMI, CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, u32s({1000, 60000}));
  rig.run_ticks(115);
  EXPECT_EQ(v_din_LcdlightOn, 2);
  rig.run_ticks(530);
  EXPECT_EQ(v_din_LcdlightOn, 2);
  rig.run_ticks(20);
  EXPECT_EQ(v_din_LcdlightOn, 4) << "542 ticks dimmed whatever the dim time";
}

TEST(CycLights, LowBatteryWithoutChargerGivesNoLightButStillDims) {
  Rig rig;
  switched_on();
  rig.send(58, 10, MOBI_HBAT_CHARGE_LEVEL_IND, {0, 0, 1, 0});  // ENV still in its start state forwards it
  rig.settle();
  EXPECT_TRUE(hen7_73GetLowBattLevelState());
  rig.send(MMI, CYC, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, u32s({1000, 1000}));
  rig.run_ticks(5);
  EXPECT_NE(v_din_LcdlightOn, 1);
  rig.run_ticks(20);
  EXPECT_EQ(v_din_LcdlightOn, 2);
}

TEST(CycLights, KeypadLightRequest) {
  Rig rig;
  rig.send(53, CYC, MOBI_CYC_KEY_BACKLIGHT_REQ, {1});
  rig.settle();
  EXPECT_TRUE(rig.pmu().key_light_on());
  rig.send(53, CYC, MOBI_CYC_KEY_BACKLIGHT_REQ, {0});
  rig.settle();
  EXPECT_FALSE(rig.pmu().key_light_on());
}

TEST(CycTemperature, PeriodicMeasurementAndResults) {
  Rig rig;
  std::int32_t t = 1234;
  EXPECT_EQ(hen7_71ReturnRadioTemperatureInDegree(&t), 1);
  EXPECT_EQ(t, 1234);
  rig.send(10, CYC, CYC_START_RADIO_TEMP_TIMER_REQ);
  rig.settle();
  const auto* req = rig.last_to(HA2D, MOBI_HA2D_READ_REQ);
  ASSERT_NE(req, nullptr);
  // The ADC handler's request: channel u32 2, request id u16 1, requester 9, converted, mode 0.
  EXPECT_EQ(u32_at(req, 0), 2u);
  EXPECT_EQ(u16_at(req, 4), 1u);
  EXPECT_EQ(B(req->body.begin() + 6, req->body.begin() + 9), (B{9, 1, 0}));
  // Result: channel u32, value s32 in millionths of a degree, request id u16, mode u8.
  B cnf = u32s({2, 25'000'000});
  cnf.insert(cnf.end(), {1, 0, 0, 0});
  rig.send(HA2D, CYC, MOBI_HA2D_READ_CNF, cnf);
  rig.send(HA2D, CYC, MOBI_HA2D_READ_ERR, u32s({2, 3, 1}));  // channel, cause 3 (invalid channel), request
  rig.settle();
  EXPECT_EQ(hen7_71ReturnRadioTemperatureInDegree(&t), 0);
  EXPECT_EQ(t, 25'000'000);
  EXPECT_TRUE(rig.has_report(0x3C074C02));
  rig.clear();
  rig.run_ticks(3260);
  EXPECT_EQ(rig.received_by(HA2D).size(), 1u) << "every 30 s";
  rig.send(10, CYC, CYC_STOP_RADIO_TEMP_TIMER_REQ);
  rig.clear();
  rig.run_ticks(3300);
  EXPECT_TRUE(rig.received_by(HA2D).empty());
}

// The power manager starts a sleep-clock calibration with the cyclic process's
// one-shot timer 0x0966 (412 ticks); at its expiry the cyclic process ends the
// calibration: a drift strictly between -160 and 160 holds, otherwise the
// calibration is asked again and counted as failed.
struct CaliCase {
  std::int16_t drift;
  bool holds;
};
class CycSleepCalibration : public ::testing::TestWithParam<CaliCase> {};

TEST_P(CycSleepCalibration, TimerEndsTheCalibration) {
  constexpr std::uint32_t kRunning = 1u << 1, kNeeded = 1u << 2;
  Rig rig;
  const std::uint32_t failed_before = v_dpw_NbCalibrationFailed;
  rig.call_in(60, [] { dpw0_11DoCalibration(); });
  rig.run_ticks(2);
  ASSERT_NE(v_dpw_SleepBitField & kRunning, 0u);
  EXPECT_EQ(v_dpw_StopDuringCali, 1);
  v_dpw_SumDeltaFoi = GetParam().drift;  // drift measured while calibrating
  rig.run_ticks(260);                    // 412 ticks with a precision of 141: not before 271
  EXPECT_NE(v_dpw_SleepBitField & kRunning, 0u) << "still calibrating";
  rig.run_ticks(300);
  EXPECT_EQ(v_dpw_SleepBitField & kRunning, 0u);
  EXPECT_EQ(v_dpw_StopDuringCali, 0);
  EXPECT_EQ((v_dpw_SleepBitField & kNeeded) != 0, !GetParam().holds);
  EXPECT_EQ(v_dpw_NbCalibrationFailed - failed_before, GetParam().holds ? 0u : 1u);
  EXPECT_FALSE(rig.has_report(0x3C6E0966)) << "the timer is the cyclic process's own";
}

INSTANTIATE_TEST_SUITE_P(Drifts, CycSleepCalibration,
                         ::testing::Values(CaliCase{0, true}, CaliCase{159, true}, CaliCase{-159, true},
                                           CaliCase{160, false}, CaliCase{-160, false}, CaliCase{2000, false}));

TEST(CycErrors, UnexpectedMessage) {
  Rig rig;
  rig.send(MMI, CYC, 0x0977);
  rig.settle();
  EXPECT_TRUE(rig.has_report(0x3C6E0977));
  EXPECT_TRUE(rig.has_report(0x3C076D01));
}

}  // namespace

#include "board/board.h"
#include "board/sysdev.h"
#include "hfd2pro.h"
#include "rtkgener.h"

namespace {

// Port register window 0xFFFF8400: counts the falling edges of the light line (bit 6 of 0xFFFF840A).
class LightLine : public board::Device {
 public:
  std::uint32_t read(std::uint32_t off, unsigned) override { return off == 0x0A ? port_ : 0; }
  void write(std::uint32_t off, std::uint32_t v, unsigned) override {
    if (off != 0x0A) return;
    if ((port_ & 0x40) && !(v & 0x40)) ++falls;
    port_ = static_cast<std::uint16_t>(v);
  }
  unsigned falls = 0;

 private:
  std::uint16_t port_ = 0x40;
};

TEST(MainLight, PulseCountsOfTheLevels) {
  Rig rig;
  LightLine line;
  auto& bus = board::the_board().bus;
  bus.unmap(&board::sys().gpio);  // the port registers, watched for this test
  bus.map(0xFFFF8400, 0x10, &line, "test light line");
  rig.call_in(60, [] { dpc_60MainlightOn(5, 55, 60); });
  rig.settle();
  EXPECT_EQ(line.falls, 1u);
  EXPECT_EQ(v_din_LcdlightOn, 1);
  line.falls = 0;
  rig.call_in(60, [] { dpc_60MainlightOn(0, 55, 60); });
  rig.settle();
  EXPECT_EQ(line.falls, 15u);
  line.falls = 0;
  rig.call_in(60, [] { dpc_61MainlightOff(55, 60); });
  rig.settle();
  EXPECT_EQ(line.falls, 20u + 4 + 21 + 16);
  EXPECT_EQ(v_din_LcdlightOn, 2);
  line.falls = 0;
  // From dimmed the line is first held low, which runs into the single pulse.
  rig.call_in(60, [] { dpc_60MainlightOn(5, 55, 60); });
  rig.settle();
  EXPECT_EQ(line.falls, 1u);
  EXPECT_EQ(v_din_LcdlightOn, 1);
  bus.unmap(&line);
  bus.map(0xFFFF8400, 0x10, &board::sys().gpio, "gpio");
}

TEST(EnvCrtp, ChargerWithSleepModeSettingStartsNoCharge) {
  Rig rig;
  v_din_PowerOnCause = 1;
  rig.send(0, 10, HARI_ENV_INIT_ON_REQ);
  rig.run_for(board::from_s(3));
  std::uint8_t* crtp = hfd2_30ReadBlockNameInRamImage(0x0F52);
  ASSERT_NE(crtp, nullptr);
  *crtp = 1;
  rig.clear();
  rig.send(11, 10, HACD_PLUG_IN_IND, u32s({1}));
  rig.settle();
  EXPECT_EQ(rig.last_to(58, MOBI_HBAT_START_CHARGE_REQ), nullptr);
  EXPECT_EQ(v_dpw_SleepBitField & 0x2000, 0x2000u) << "deep sleep forbidden";
  rig.send(11, 10, HACD_PLUG_OUT_IND, u32s({1}));
  rig.settle();
  EXPECT_EQ(v_dpw_SleepBitField & 0x2000, 0u);
}

}  // namespace
