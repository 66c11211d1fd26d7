// Accessory and charger detection: the raw connector codes, the accessories
// present at start, the charger debounce and its bounce, the ear jack.
#include <gtest/gtest.h>

#include "board/sysdev.h"
#include "din0init.h"
#include "hacd.h"
#include "hen.h"
#include "power_rig.h"

namespace {

using power_rig::Rig;
constexpr std::uint8_t ENV = 10, HACD = 11, UI = 51;

TEST(AccessoryCodes, RawCodeTable) {
  struct Case {
    std::uint8_t raw;
    std::uint32_t bits;
  };
  // Jig 0x20, headset 0x02, charger 0x01; every other code is no accessory.
  const Case cases[] = {{0, 0x20}, {1, 0},     {2, 0x22}, {3, 0},    {4, 0},   {5, 0},  {6, 0x02},
                        {7, 0x02}, {8, 0},     {9, 0},    {10, 0},   {11, 0},  {12, 1}, {13, 1},
                        {14, 0},   {15, 0x03}, {16, 0},   {0x2A, 0}, {0xFF, 0}};
  for (const Case& c : cases) EXPECT_EQ(hacd1_45GetAccState(c.raw), c.bits) << "raw code " << int(c.raw);
}

// Starts the handset by the on-key; ENV asks HACD to start.
void started(Rig& rig) {
  v_din_PowerOnCause = DIN_CAUSE_ONKEY;
  rig.send(0, ENV, HARI_ENV_INIT_ON_REQ);
  rig.run_for(board::from_s(3));
}

std::vector<std::uint32_t> reports_to_env(Rig& rig, std::uint16_t type) {
  std::vector<std::uint32_t> out;
  for (auto& r : rig.received_by(ENV))
    if (r.type == type && r.from == HACD) out.push_back(power_rig::u32_at(&r, 0));
  return out;
}

TEST(AccessoryDetection, NothingPluggedReportsNothingAtStart) {
  Rig rig;
  started(rig);
  EXPECT_TRUE(reports_to_env(rig, HACD_PLUG_IN_IND).empty());
  EXPECT_EQ(s_env_DeviceStatus.v_Flags & (ENV_DEVICE_CHARGER | ENV_DEVICE_EARJACK | ENV_DEVICE_JIG), 0);
  EXPECT_FALSE(hacd0_20HeadSetState());
}

TEST(AccessoryDetection, ChargerPresentAtStartIsReportedOnce) {
  Rig rig;
  rig.pmu().set_charger_at_power_up();  // the charger started the handset
  started(rig);
  rig.run_for(board::from_s(1));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_IN_IND), std::vector<std::uint32_t>{HACD_ACC_CHARGER});
  EXPECT_NE(s_env_DeviceStatus.v_Flags & ENV_DEVICE_CHARGER, 0);
}

TEST(AccessoryDetection, ChargerPlugAndUnplugAfterDebounce) {
  Rig rig;
  started(rig);
  rig.clear();
  rig.at_interrupt([&] { rig.pmu().plug_charger(true); });
  rig.run_for(board::from_ms(50));
  EXPECT_TRUE(reports_to_env(rig, HACD_PLUG_IN_IND).empty()) << "still debouncing (11 ticks)";
  rig.run_for(board::from_ms(200));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_IN_IND), std::vector<std::uint32_t>{HACD_ACC_CHARGER});
  rig.clear();
  rig.at_interrupt([&] { rig.pmu().plug_charger(false); });
  rig.run_for(board::from_ms(250));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_OUT_IND), std::vector<std::uint32_t>{HACD_ACC_CHARGER});
  EXPECT_EQ(s_env_DeviceStatus.v_Flags & ENV_DEVICE_CHARGER, 0);
}

TEST(AccessoryDetection, BouncingChargerLineEndingWhereItStartedIsAnErrorAndNoReport) {
  Rig rig;
  started(rig);
  rig.clear();
  rig.at_interrupt([&] { rig.pmu().plug_charger(true); });
  rig.run_for(board::from_ms(30));
  rig.at_interrupt([&] { rig.pmu().plug_charger(false); });
  rig.run_for(board::from_ms(300));
  EXPECT_EQ(rig.count_report(HACD_ERR_CHARGER_BOUNCE), 1u);
  EXPECT_TRUE(reports_to_env(rig, HACD_PLUG_IN_IND).empty());
  EXPECT_TRUE(reports_to_env(rig, HACD_PLUG_OUT_IND).empty());
}

TEST(AccessoryDetection, EarJackPlugAndRemoval) {
  Rig rig;
  started(rig);
  rig.clear();
  board::sys().set_gpio_input(0x0000);  // plug in: bit 7 low
  rig.at_interrupt([] { hacd0_23EarJackInterruptDetect(); });
  rig.run_for(board::from_ms(200));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_IN_IND), std::vector<std::uint32_t>{HACD_ACC_HEADSET});
  EXPECT_TRUE(hacd0_20HeadSetState());
  rig.clear();
  board::sys().set_gpio_input(0x0080);
  rig.at_interrupt([] { hacd0_23EarJackInterruptDetect(); });
  rig.run_for(board::from_ms(200));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_OUT_IND), std::vector<std::uint32_t>{HACD_ACC_HEADSET});
  EXPECT_FALSE(hacd0_20HeadSetState());
  EXPECT_NE(rig.last_to(UI, HACD_EAR_JACK_OFF_IND), nullptr);
}

TEST(AccessoryDetection, AccessoryLineWithJackInsertedIsNoHeadset) {
  Rig rig;
  started(rig);
  rig.clear();
  board::sys().set_gpio_input(0x0020);  // accessory line high, jack inserted, no PMU bit: raw code 3
  rig.pmu().set_reg(0x04, 0);
  rig.at_interrupt([] { hacd0_23EarJackInterruptDetect(); });
  rig.run_for(board::from_ms(200));
  EXPECT_TRUE(reports_to_env(rig, HACD_PLUG_IN_IND).empty());
  EXPECT_FALSE(hacd0_20HeadSetState());
}

TEST(AccessoryDetection, ChargerRemovedWhileOffReportsThePlugOutAndNoCharger) {
  Rig rig;
  rig.expect_power_off();               // the environment manager then cuts the supply
  rig.pmu().set_charger_at_power_up();  // the charger started the handset
  v_din_PowerOnCause = DIN_CAUSE_CHARGER;
  rig.send(0, ENV, HARI_ENV_INIT_ON_REQ);
  rig.run_for(board::from_s(3));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_IN_IND), std::vector<std::uint32_t>{HACD_ACC_CHARGER});
  EXPECT_EQ(s_env_MobileState.v_Flags & ENV_MOBILE_ON, 0) << "charging while off";
  rig.clear();
  rig.at_interrupt([&] { rig.pmu().plug_charger(false); });
  rig.run_for(board::from_ms(250));
  EXPECT_EQ(reports_to_env(rig, HACD_PLUG_OUT_IND), std::vector<std::uint32_t>{HACD_ACC_CHARGER});
  std::size_t no_charger = 0;
  for (auto& r : rig.received_by(ENV)) no_charger += r.type == HACD_OFFPLUGGED_NO_CHARGER_IND && r.from == HACD;
  EXPECT_EQ(no_charger, 1u);
  rig.run_for(board::from_s(2));
  EXPECT_FALSE(rig.pmu().powered());
}

TEST(AccessoryDetection, UnexpectedMessageIsReported) {
  Rig rig;
  started(rig);
  rig.send(ENV, HACD, 0x0B99);
  rig.settle();
  EXPECT_TRUE(rig.has_report(HACD_ERR_UNEXPECTED | 0x0B99));
}

}  // namespace
