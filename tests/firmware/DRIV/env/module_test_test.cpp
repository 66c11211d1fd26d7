// Environment manager's in-line hardware module test (the production line's AT
// test mode): screen colours on the panel, lights and vibrator per step, the
// test melody, and the sleep step with the wake-up at the next step.
#include <gtest/gtest.h>

#include "board/lcd.h"
#include "board/sysdev.h"
#include "dinhw.h"
#include "din0init.h"
#include "dpcpmu.h"
#include "dpw0sleep.h"
#include "heci.h"
#include "hen.h"
#include "hmel.h"
#include "hw.h"
#include "lcd.h"
#include "power_rig.h"

namespace {

using power_rig::Rig;

// Drives the environment process through numbered test steps and checks what reaches the board
// model and the neighbouring processes. Each test builds its own Rig, enters test mode through
// started_in_test, then sends steps from ATI to ENV and lets the rig run before it looks. Hardware
// state is read from the board, while messages to other processes are read from the rig's record,
// which is cleared between phases so that counts cover one phase only. The test mode carries state
// from one step to the next, so the order of the steps is part of what is checked.
constexpr std::uint8_t ENV = 10, ATI = 53, RR = 3, MM = 16, CYC = 9, MEL = 12;
constexpr std::uint16_t RR_ACT_REQ = 0x7248, RR_DEACT_REQ = 0x7250;
// Bits 7, 14, 15, 17, 18 and 19, together 0xEC080. The sleep step must clear these in
// v_dpw_SleepBitField.
constexpr std::uint32_t SLEEP_TEST_BITS = (1u << 7) | (1u << 14) | (1u << 15) | (1u << 17) | (1u << 18) | (1u << 19);

// Boots and starts the handset past the on-key inhibition, then opens the test.
void started_in_test(Rig& rig) {
  // Set before the init message, so that the cause is in place when the environment process
  // handles it.
  v_din_PowerOnCause = 1;
  rig.send(0, ENV, HARI_ENV_INIT_ON_REQ);
  rig.run_for(board::from_s(3));
  // The screen process initialises the panel when the user interface starts;
  // here the test does it from a placeholder's task.
  rig.call_in(60, [] { lcd_MainInit(); });
  rig.send(ATI, ENV, ENV_HW_MODULE_TEST_REQ);
  rig.run_for(board::from_ms(500));
  // A failed ASSERT returns from this helper only; the calling test goes on with its next
  // statement.
  ASSERT_TRUE(board::lcd().display_on());
  ASSERT_EQ(v_hen_HW_ModuleTest, 1);
  // Drops the start-up messages, so that later searches find only what the steps caused.
  rig.clear();
}

// Sends the step number as a one-byte body and returns after the rig has run, so a caller can
// check the outcome at once.
void step(Rig& rig, std::uint8_t n) {
  rig.send(ATI, ENV, PART_TEST_IN_LINE_IND, {n});
  // The display's wake-up sequence alone waits about 120 ms.
  rig.run_for(board::from_ms(500));
}

// The panel shows one colour: every corner, the middle and a scattered set of pixels.
::testing::AssertionResult panel_is(std::uint16_t colour) {
  const auto& lcd = board::lcd();
  for (int y = 0; y < 128; y += 9)
    for (int x = 0; x < 128; x += 7)
      if (lcd.pixel(x, y) != colour)
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is 0x" << std::hex << lcd.pixel(x, y) << ", expected 0x" << colour;
  // The loops end at row 126 and column 126, so the last pixel of the 128 by 128 panel needs its
  // own check.
  if (lcd.pixel(127, 127) != colour) return ::testing::AssertionFailure() << "last pixel differs";
  return ::testing::AssertionSuccess();
}

// Reads the output port itself, where bit 3 is the vibrator line, rather than a software flag.
bool vibrator_on() { return (hw_read16(DIN_PORT_OUT) & 0x0008) != 0; }
bool main_light_on() { return v_din_LcdlightOn == 1; }

std::size_t count_to(const Rig& rig, std::uint8_t process, std::uint16_t type) {
  std::size_t n = 0;
  for (const auto& r : rig.received_by(process)) n += r.type == type;
  return n;
}

struct ColourStep {
  std::uint8_t step;
  std::uint16_t colour;
  bool vibrator;
};

TEST(EnvModuleTest, ColourStepsFillThePanelWithTheLightsOn) {
  Rig rig;
  started_in_test(rig);
  // Step 5 comes twice, the second time after other colours, to show that a step number gives the
  // same picture wherever it stands. Step 11 follows step 10 to show the vibrator going off again.
  const ColourStep steps[] = {
      {4, 0xFFFF, false}, {5, 0xF800, false},  {6, 0x001F, false},
      {10, 0x0000, true}, {11, 0x07E0, false}, {5, 0xF800, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(static_cast<int>(s.step));
    step(rig, s.step);
    EXPECT_TRUE(panel_is(s.colour));
    EXPECT_TRUE(main_light_on());
    EXPECT_TRUE(rig.pmu().key_light_on());
    EXPECT_EQ(vibrator_on(), s.vibrator);
  }
}

TEST(EnvModuleTest, LightToggleStepShowsTheStartPictureAndSwitchesTheLights) {
  Rig rig;
  started_in_test(rig);
  step(rig, 5);
  ASSERT_TRUE(panel_is(0xF800));
  // Step 17 toggles: the colour step left both lights on, so the first 17 turns them off and the
  // second turns them on.
  step(rig, 17);
  EXPECT_FALSE(panel_is(0xF800)) << "colour 1 is the start picture, not a plain fill";
  EXPECT_FALSE(main_light_on());
  EXPECT_FALSE(rig.pmu().key_light_on());
  step(rig, 17);
  EXPECT_TRUE(main_light_on()) << "main light on at level 1";
  EXPECT_TRUE(rig.pmu().key_light_on());
  // Lights off again, then a colour step brings everything back on.
  step(rig, 17);
  EXPECT_FALSE(main_light_on());
  step(rig, 6);
  EXPECT_TRUE(panel_is(0x001F));
  EXPECT_TRUE(main_light_on());
  EXPECT_TRUE(rig.pmu().key_light_on());
  EXPECT_TRUE(board::lcd().display_on());
}

TEST(EnvModuleTest, MelodyStartsOnceAtStepFourAndStopsAtTheNextStep) {
  Rig rig;
  started_in_test(rig);
  step(rig, 4);
  // The repeat must not restart the melody, so the loop below has to find one start and no stop
  // over both steps.
  step(rig, 4);
  std::size_t starts = 0, stops = 0;
  for (const auto& r : rig.received_by(MEL)) {
    if (r.type != MOBI_MEL_MELODY_REQ) continue;
    if (r.body[0] == MEL_CMD_START) {
      ++starts;
      EXPECT_EQ(r.body[1], 5) << "melody 5";
    } else if (r.body[0] == MEL_CMD_STOP) {
      ++stops;
    }
  }
  EXPECT_EQ(starts, 1u) << "started once, not again at the repeated step";
  EXPECT_EQ(stops, 0u);
  rig.clear();
  step(rig, 5);
  const auto* stop = rig.last_to(MEL, MOBI_MEL_MELODY_REQ);
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->body[0], MEL_CMD_STOP);
  EXPECT_EQ(stop->body[1], 0) << "the audio player";
  rig.clear();
  // The stop was already sent at step 5, so this step must send the melody process no request at
  // all.
  step(rig, 6);
  EXPECT_EQ(rig.last_to(MEL, MOBI_MEL_MELODY_REQ), nullptr) << "nothing left to stop";
}

TEST(EnvModuleTest, VibratorStepsLeaveTheLineOnUntilAnotherStep) {
  Rig rig;
  started_in_test(rig);
  step(rig, 10);
  EXPECT_TRUE(vibrator_on());
  step(rig, 10);
  EXPECT_TRUE(vibrator_on());
  step(rig, 11);
  EXPECT_FALSE(vibrator_on());
}

TEST(EnvModuleTest, SleepStepPutsTheHandsetToSleepAndTheNextStepWakesIt) {
  Rig rig;
  started_in_test(rig);
  step(rig, 5);
  ASSERT_TRUE(board::lcd().display_on());
  // Both interrupt masks are saved here because the wake-up has to restore these exact values, not
  // merely some non-zero ones.
  const std::uint32_t ier_before = board::sys().intc.ier();
  const std::uint32_t pmu_enabled_before = heci0_31GetInterruptStatus(0x0E);
  ASSERT_NE(pmu_enabled_before, 0u) << "the started handset listens to some of the sources";
  // The bits are set first, so that finding them clear later proves the step cleared them. Bit 8
  // is the control that must survive.
  v_dpw_SleepBitField |= SLEEP_TEST_BITS | (1u << 8);
  rig.clear();

  step(rig, 8);
  EXPECT_EQ(v_dpw_SleepBitField & SLEEP_TEST_BITS, 0u);
  EXPECT_NE(v_dpw_SleepBitField & (1u << 8), 0u) << "only the serial links' bits are cleared";
  v_dpw_SleepBitField &= ~(1u << 8);
  EXPECT_FALSE(board::lcd().display_on()) << "display in standby";
  EXPECT_FALSE(main_light_on());
  EXPECT_FALSE(rig.pmu().key_light_on());
  EXPECT_FALSE(board::sys().reset_power.watchdog_enabled());
  EXPECT_EQ(heci0_31GetInterruptStatus(0x0E), 0u);
  EXPECT_EQ(count_to(rig, CYC, CYC_STOP_RADIO_TEMP_TIMER_REQ), 1u);
  const auto* deact = rig.last_to(RR, RR_DEACT_REQ);
  ASSERT_NE(deact, nullptr);
  // The request must carry MM as its sender, although the step itself went from ATI to ENV.
  EXPECT_EQ(deact->from, MM);

  // Asleep, the handset still takes the next step (interrupts were left on).
  rig.run_for(board::from_s(5));
  EXPECT_FALSE(board::lcd().display_on());
  rig.clear();
  step(rig, 11);
  EXPECT_TRUE(board::lcd().display_on()) << "display out of standby";
  EXPECT_TRUE(panel_is(0x07E0));
  EXPECT_TRUE(main_light_on());
  EXPECT_TRUE(rig.pmu().key_light_on());
  EXPECT_TRUE(board::sys().reset_power.watchdog_enabled());
  EXPECT_EQ(board::sys().intc.ier(), ier_before) << "interrupts on as before";
  EXPECT_EQ(heci0_31GetInterruptStatus(0x0E), pmu_enabled_before);
  EXPECT_EQ(count_to(rig, CYC, CYC_START_RADIO_TEMP_TIMER_REQ), 1u);
  const auto* act = rig.last_to(RR, RR_ACT_REQ);
  ASSERT_NE(act, nullptr);
  EXPECT_EQ(act->from, MM);
  // Awake: a further step does not wake again.
  rig.clear();
  // The previous step already ended the sleep, so a second activation request here would mean that
  // the sleep state was not reset.
  step(rig, 6);
  EXPECT_EQ(rig.last_to(RR, RR_ACT_REQ), nullptr);
}

TEST(EnvModuleTest, EndRightAfterTheSleepStepWakesTheHandsetFirst) {
  Rig rig;
  started_in_test(rig);
  step(rig, 8);
  ASSERT_FALSE(board::lcd().display_on());
  // Step 1 ends the test mode. Sent while asleep, it must still undo the sleep (display, watchdog,
  // radio) before the mode is left.
  step(rig, 1);
  EXPECT_EQ(v_hen_HW_ModuleTest, 0);
  EXPECT_TRUE(board::lcd().display_on());
  EXPECT_TRUE(board::sys().reset_power.watchdog_enabled());
  EXPECT_FALSE(main_light_on()) << "the end switches the main light off";
  EXPECT_NE(rig.last_to(RR, RR_ACT_REQ), nullptr);
}

}  // namespace
