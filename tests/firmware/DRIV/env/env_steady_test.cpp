// Environment manager after the start: on-key switch-off with the flush
// before the power bit, the guards, the charger while on and while off,
// calls and radio requests, unexpected messages.
#include <gtest/gtest.h>

#include "dpcpmu.h"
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
#include "hen.h"
#include "plh.h"
#include "power_rig.h"
#include "rtkgener.h"

// A state is recognised by which descriptor table is current: the tests compare the pointer from
// env_state() with these arrays, never their contents.
extern const t_OperationDescriptor s_env_OnUnplugged[], s_env_OffPlugged[], s_env_Switch_Off[], s_env_OnPlugged[];

namespace {

using power_rig::Rig;
using V = std::vector<std::uint16_t>;
using B = std::vector<std::uint8_t>;

// Process numbers, used both as the addressee when looking up received messages and as the sender
// in rig.send. The environment manager itself is the literal 10.
constexpr std::uint8_t FMM = 35, HBAT = 58, SPP = 41, RR = 3, MMI = 51, SPN = 44, SAP = 20, MEL = 12, HACD = 11;

using power_rig::body;

// Boots and starts the handset with the given power-on cause, past the
// 2-second on-key inhibition.
void started(Rig& rig, std::uint8_t cause = 1) {
  // Set after the rig has booted and before the request goes out, so that the start sequence finds
  // this cause when it runs.
  v_din_PowerOnCause = cause;
  rig.send(0, 10, HARI_ENV_INIT_ON_REQ);
  rig.run_for(board::from_s(3));
  // Drops everything the start sequence sent. Tests that compare a whole message list, such as the
  // single flush request to FMM, rely on this.
  rig.clear();
}

// Presses and releases the key from interrupt context, with how_long of simulated time in between.
// The callers bracket the hold threshold: 600 ms has no effect, 1200 ms counts as a switch-off
// hold.
void hold_onkey(Rig& rig, board::Cycles how_long) {
  rig.at_interrupt([&] { rig.pmu().press_onkey(); });
  rig.run_for(how_long);
  rig.at_interrupt([&] { rig.pmu().release_onkey(); });
  rig.settle();
}

// Walks the switch-off one step at a time: the hold only tells SPP, the answer from MMI starts the
// flush, and the flush confirmation cuts the supply. Power is checked after each step, because
// cutting it earlier would lose parameters not yet written.
TEST(EnvSwitchOff, OnkeyHeldFlushesTheParameterStoreBeforeThePowerBit) {
  Rig rig;
  rig.expect_power_off();  // the scenario ends with the supply cut
  started(rig);
  // The placeholder would confirm the flush at once. Losing its answer keeps the manager waiting,
  // so the state between request and power cut can be checked; the confirmation is then sent by
  // hand further down.
  rig.lose(10, MOBI_FMM_SWITCH_OFF_CNF);
  hold_onkey(rig, board::from_ms(1200));
  EXPECT_EQ(body(rig.last_to(SPP, MOBI_ENV_SWITCHOFF_IND), 1), B{0});
  EXPECT_EQ(rig.pmu().reg(0x03) & 0x02, 0) << "on-key acknowledged (bit 1 set, then cleared)";
  EXPECT_TRUE(rig.pmu().powered());
  // The user interface's switch-off script ends with the request.
  rig.send(MMI, 10, MOBI_ENV_SWITCHOFF_REQ, {1});
  rig.settle();
  EXPECT_EQ(rig.env_state(), s_env_Switch_Off);
  EXPECT_EQ(rig.types_to(FMM), V{MOBI_FMM_SWITCH_OFF_REQ});
  EXPECT_EQ(v_din_LcdlightOn, 4);
  EXPECT_TRUE(rig.pmu().powered()) << "the power waits for the flush";
  rig.send(FMM, 10, MOBI_FMM_SWITCH_OFF_CNF);
  rig.settle();
  EXPECT_FALSE(rig.pmu().powered());
  EXPECT_EQ(rig.pmu().power_offs(), 1u);
  EXPECT_EQ(rig.power_cuts, 1u) << "the board saw the supply go";
  EXPECT_FALSE(rig.pmu().key_light_on());
}

TEST(EnvSwitchOff, ShortOnkeyPressDoesNothing) {
  Rig rig;
  started(rig);
  hold_onkey(rig, board::from_ms(600));
  EXPECT_EQ(rig.last_to(SPP, MOBI_ENV_SWITCHOFF_IND), nullptr);
}

// Same path as above, but nobody sends the lost confirmation. The checks at 59 s and 61 s after
// the request bracket the one-minute guard.
TEST(EnvSwitchOff, FlushThatNeverConfirmsIsCutByTheGuardAfterAMinute) {
  Rig rig;
  rig.expect_power_off();  // the scenario ends with the supply cut
  started(rig);
  rig.lose(10, MOBI_FMM_SWITCH_OFF_CNF);
  hold_onkey(rig, board::from_ms(1200));
  rig.send(MMI, 10, MOBI_ENV_SWITCHOFF_REQ, {1});
  rig.run_for(board::from_s(59));
  EXPECT_TRUE(rig.pmu().powered());
  rig.run_for(board::from_s(2));
  EXPECT_FALSE(rig.pmu().powered());
}

TEST(EnvSwitchOff, UserInterfaceThatNeverAnswersIsCutByTheOnkeyGuard) {
  Rig rig;
  rig.expect_power_off();  // the scenario ends with the supply cut
  started(rig);
  hold_onkey(rig, board::from_ms(1200));
  // The guard already started during the 1.2 s hold, once it was recognised, so part of the minute
  // is gone by the release. That is why the bracket is 58 s and 61 s here.
  rig.run_for(board::from_s(58));
  EXPECT_TRUE(rig.pmu().powered());
  rig.run_for(board::from_s(3));
  EXPECT_FALSE(rig.pmu().powered());
}

TEST(EnvSwitchOff, CancelledSwitchOffKeepsTheHandsetOnAndTheNextHoldWorks) {
  Rig rig;
  started(rig);
  // Taken before the hold, since the switch-off masks interrupt sources in this register and a
  // cancel has to restore exactly this value.
  std::uint8_t mask_before = rig.pmu().reg(0x10);
  hold_onkey(rig, board::from_ms(1200));
  // A body of 0 refuses the switch-off, where 1 agrees to it.
  rig.send(MMI, 10, MOBI_ENV_SWITCHOFF_REQ, {0});
  rig.run_for(board::from_s(61));
  EXPECT_TRUE(rig.pmu().powered()) << "the 60 s guard was stopped";
  EXPECT_EQ(rig.env_state(), s_env_OnUnplugged);
  EXPECT_EQ(rig.pmu().reg(0x10), mask_before) << "sources masked for the switch-off are enabled again";
  // Without this, the indication from the first hold would satisfy the last check even if the
  // second hold did nothing.
  rig.clear();
  hold_onkey(rig, board::from_ms(1200));
  EXPECT_EQ(body(rig.last_to(SPP, MOBI_ENV_SWITCHOFF_IND), 1), B{0});
}

TEST(EnvSwitchOff, OnkeyWhileKeypadLockedIsOnlyAcknowledged) {
  Rig rig;
  started(rig);
  rig.send(MMI, 10, MOBI_ENV_KEYLOCK_IND, {1});
  hold_onkey(rig, board::from_ms(1200));
  EXPECT_EQ(rig.last_to(SPP, MOBI_ENV_SWITCHOFF_IND), nullptr);
  // Bit 1 stays set here, whereas an unlocked hold leaves it cleared.
  EXPECT_EQ(rig.pmu().reg(0x03) & 0x02, 0x02);
}

TEST(EnvCharger, PlugAndUnplugWhileOn) {
  Rig rig;
  started(rig);
  // The accessory is passed as a 32-bit value: 1 is the charger here, 2 the headset in the wake-up
  // test. RR and SPP receive the same value.
  rig.send(HACD, 10, HACD_PLUG_IN_IND, power_rig::u32s({1}));
  rig.settle();
  EXPECT_EQ(rig.env_state(), s_env_OnPlugged);
  EXPECT_EQ(body(rig.last_to(HBAT, MOBI_HBAT_START_CHARGE_REQ), 2), (B{1, 0}));
  EXPECT_EQ(body(rig.last_to(RR, MOBI_ENV_PLUG_IN_IND), 4), power_rig::u32s({1}));
  EXPECT_EQ(body(rig.last_to(SPP, MOBI_ENV_PLUG_IN_IND), 4), power_rig::u32s({1}));
  // The rig's battery at 3.9 V shows three bars (above 3.78 V), now charging
  // (level, in charge, low battery, complete).
  EXPECT_EQ(body(rig.last_to(SPP, MOBI_ENV_BAT_STATUS_IND), 4), (B{15, 1, 0, 0}));
  // Bit 0x40 follows the charger and is cleared again on unplugging; bit 0x80 marks the handset as
  // on, so both can be set together.
  EXPECT_EQ(s_env_MobileState.v_Flags & 0x40, 0x40);
  rig.send(HACD, 10, HACD_PLUG_OUT_IND, power_rig::u32s({1}));
  rig.settle();
  EXPECT_EQ(rig.env_state(), s_env_OnUnplugged);
  EXPECT_EQ(body(rig.last_to(SPP, MOBI_ENV_BAT_STATUS_IND), 4), (B{15, 0, 0, 0})) << "discharging again";
  EXPECT_EQ(body(rig.last_to(RR, MOBI_ENV_PLUG_OUT_IND), 4), power_rig::u32s({1}));
  EXPECT_EQ(s_env_MobileState.v_Flags & 0x40, 0);
  EXPECT_TRUE(rig.reports.empty());
}

TEST(EnvCharger, UnplugWhileOffCutsAfterTheFlush) {
  Rig rig;
  rig.expect_power_off();               // the scenario ends with the supply cut
  rig.pmu().set_charger_at_power_up();  // the charger started the handset
  started(rig, 4);
  // The handset is already charging while off, so a further plug-in leaves the state unchanged.
  rig.send(HACD, 10, HACD_PLUG_IN_IND, power_rig::u32s({1}));
  rig.settle();
  EXPECT_EQ(rig.env_state(), s_env_OffPlugged);
  rig.clear();
  rig.send(HACD, 10, HACD_PLUG_OUT_IND, power_rig::u32s({1}));
  rig.settle();
  EXPECT_EQ(rig.env_state(), s_env_Switch_Off);
  EXPECT_EQ(v_din_LcdlightOn, 4);
  // The state changes at once but the flush request is delayed, so FMM must have received nothing
  // yet.
  EXPECT_TRUE(rig.types_to(FMM).empty());
  rig.run_ticks(40);  // 33 ticks later the flush is asked; the placeholder confirms
  EXPECT_EQ(rig.types_to(FMM), V{MOBI_FMM_SWITCH_OFF_REQ});
  EXPECT_FALSE(rig.pmu().powered());
}

TEST(EnvCharger, OnkeyWhileChargingPowersTheHandsetOn) {
  Rig rig;
  rig.pmu().set_charger_at_power_up();  // the charger started the handset
  started(rig, 4);
  rig.run_for(board::from_s(2));
  hold_onkey(rig, board::from_ms(1200));
  EXPECT_EQ(rig.env_state(), s_env_OnPlugged);
  // The start indication carries 0, as after an ordinary on-key start, although this handset was
  // started by the charger.
  EXPECT_EQ(body(rig.last_to(34, MOBI_ENV_START_IND), 1), B{0});
  EXPECT_EQ(body(rig.last_to(HBAT, MOBI_HBAT_START_CHARGE_REQ), 2), (B{1, 0}));
  EXPECT_EQ(s_env_MobileState.v_Flags & 0x80, 0x80);
}

TEST(EnvServices, CallsAndRadioRequests) {
  Rig rig;
  started(rig);
  // Two calls overlap. HBAT gets one in-progress and one released message for the pair, while MEL
  // and SAP get four messages each.
  rig.send(45, 10, MOBI_ENV_COM_START_REQ, {0});
  rig.send(45, 10, MOBI_ENV_COM_START_REQ, {1});
  rig.send(45, 10, MOBI_ENV_COM_END_REQ);
  rig.send(45, 10, MOBI_ENV_COM_END_REQ);
  rig.settle();
  EXPECT_EQ(rig.types_to(HBAT), (V{ENV_COM_IN_PROGRESS_IND, ENV_COM_RELEASED_IND}));
  auto mel = rig.received_by(MEL);
  ASSERT_EQ(mel.size(), 4u);
  EXPECT_EQ(mel[0].body[0], 1);
  EXPECT_EQ(mel[1].body[0], 0);
  auto sap = rig.received_by(SAP);
  ASSERT_EQ(sap.size(), 4u);
  EXPECT_EQ(sap[0].body[0], 1);
  EXPECT_EQ(sap[3].body[0], 0);
  rig.send(SPN, 10, MOBI_ENV_RADIO_ON_REQ);
  rig.send(SPN, 10, MOBI_ENV_RADIO_OFF_REQ);
  // Both radio requests are queued together, yet after 3 ticks only the first is confirmed; the
  // second confirmation arrives within the next 10.
  rig.run_ticks(3);
  EXPECT_EQ(rig.types_to(SPN), V{MOBI_ENV_RADIO_ON_CNF});
  rig.run_ticks(10);
  EXPECT_EQ(rig.types_to(SPN), (V{MOBI_ENV_RADIO_ON_CNF, MOBI_ENV_RADIO_OFF_CNF}));
}

TEST(EnvServices, UnexpectedMessageIsReportedWithTheState) {
  Rig rig;
  started(rig);
  rig.send(51, 10, 0x0A7F);
  rig.settle();
  // The low 16 bits of this report are the type of the unexpected message, 0x0A7F.
  EXPECT_TRUE(rig.has_report(0x3C6E0A7F));
  EXPECT_TRUE(rig.has_report(0x3C056D04));
  EXPECT_EQ(rig.blocking, 0u);
}

// Only the low byte of the adjusted voltage fits in the report: a stored value of 300 would give
// 381, or 0x17D, and so 0x7D.
TEST(EnvServices, LowBatteryInterruptIsReported) {
  Rig rig;
  started(rig);
  rig.at_interrupt([&] { rig.pmu().set_battery_uv(3'200'000); });
  rig.settle();
  // The report carries the battery manager's last measured voltage (+81, low byte).
  EXPECT_TRUE(rig.has_report(HEN_ERR_LOW_BATTERY | ((v_hbat_CurrentVoltage1 + 81) & 0xFF)));
}

TEST(EnvServices, DeviceStatus) {
  // Status numbers count from the top bit, starting at 1: 1 reads 0x80, 2 reads 0x40 and 7 reads
  // 0x02. Numbers outside the byte, such as 0 and 200, read as false.
  s_env_DeviceStatus.v_Flags = 0x80 | 0x40 | 0x02;
  EXPECT_TRUE(hen2_30GetDeviceStatus(1));
  EXPECT_TRUE(hen2_30GetDeviceStatus(2));
  EXPECT_FALSE(hen2_30GetDeviceStatus(3));
  EXPECT_FALSE(hen2_30GetDeviceStatus(6));
  EXPECT_TRUE(hen2_30GetDeviceStatus(7));
  EXPECT_FALSE(hen2_30GetDeviceStatus(0));
  EXPECT_FALSE(hen2_30GetDeviceStatus(200));
}

}  // namespace

namespace {

TEST(EnvWakeUp, PlugIndicationsWaitUntilTheStateChanges) {
  Rig rig;
  rig.expect_power_off();  // the scenario ends with the supply cut
  started(rig, 2);
  rig.send(HACD, 10, HACD_PLUG_IN_IND, power_rig::u32s({2}));  // headset
  rig.settle();
  EXPECT_EQ(rig.last_to(SPP, MOBI_ENV_PLUG_IN_IND), nullptr) << "saved in the alarm state";
  // A saved message must not be treated as unexpected, which would leave a report.
  EXPECT_TRUE(rig.reports.empty());
  // The user switches off: the saved indication comes back in the new state.
  rig.send(MMI, 10, MOBI_ENV_SWITCHOFF_REQ, {1});
  rig.settle();
  EXPECT_EQ(rig.env_state(), s_env_Switch_Off);
  EXPECT_EQ(power_rig::u32_at(rig.last_to(SPP, MOBI_ENV_PLUG_IN_IND), 0), 2u);
  EXPECT_TRUE(rig.reports.empty());
  // No confirmation is lost in this test, so the placeholder answers the flush and the cut follows
  // within the same settle.
  EXPECT_FALSE(rig.pmu().powered()) << "flushed, then the power went";
}

}  // namespace
