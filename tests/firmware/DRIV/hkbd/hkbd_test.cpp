// Key handler on the booted kernel: presses on the board's key matrix become
// key events for the editor process (55) by the reporting modes, with the
// long-press and repeat timings in kernel ticks (two TDMA frames each).
#include <gtest/gtest.h>

#include "board/sysdev.h"
#include "dkb.h"
#include "dpcpmu.h"
#include "hen.h"
#include "hkbd.h"
#include "hfd2pro.h"
#include "key_rig.h"

namespace {

using key_rig::KeyMsg;
using key_rig::Rig;

// EDP receives the key events, MMI the notice that a key merely woke the display, and HKBD is the
// key handler's own process.
constexpr std::uint8_t EDP = 55, MMI = 51, HKBD = 31;
// Physical codes of the board's matrix (the default keypad record's wiring).
constexpr std::uint8_t PHY_1 = 5, PHY_HASH = 7, PHY_UP = 14, PHY_CLEAR = 16, PHY_SEND = 25, PHY_VOLUP = 24;

// The digit sits in a different place in the two kinds of message: second body byte in a press or
// release, third in an info message, where the second holds the type. Keys other than digits carry
// 0.
KeyMsg pressed(std::uint8_t event, std::uint8_t digit = 0) { return {EDP, MOBI_HKBD_KEY_PRESSED_IND, event, digit, 0}; }
KeyMsg info(std::uint8_t event, std::uint8_t type, std::uint8_t digit = 0) {
  return {EDP, MOBI_HKBD_KEY_INFO_IND, event, type, digit};
}
KeyMsg released(std::uint8_t event, std::uint8_t digit = 0) {
  return {EDP, MOBI_HKBD_KEY_RELEASED_IND, event, digit, 0};
}

// Sets one reporting mode for a list of events. The request body is the mode, the number of events
// and then the event codes. The tick lets the handler take the request before a key is pressed,
// and clearing the record afterwards lets the test compare against complete lists.
void configure(Rig& rig, std::uint8_t mode, std::vector<std::uint8_t> events) {
  std::vector<std::uint8_t> body{mode, static_cast<std::uint8_t>(events.size())};
  body.insert(body.end(), events.begin(), events.end());
  rig.send(EDP, HKBD, MOBI_HKBD_CONFIG_REQ, body);
  rig.run_ticks(1);
  rig.clear();
}

// Kernel tick at which each message to the editor process arrived, for `ticks` ticks.
std::vector<std::uint32_t> arrival_ticks(Rig& rig, std::uint32_t ticks) {
  // Runs one tick at a time and compares the message count before and after it. Several messages
  // in one tick get the same stamp. The record must not be cleared meanwhile, as the counts rely
  // on it growing.
  std::vector<std::uint32_t> at;
  for (std::uint32_t t = 0; t < ticks; ++t) {
    std::size_t before = rig.keys_to(EDP).size();
    rig.run_ticks(1);
    for (std::size_t i = before; i < rig.keys_to(EDP).size(); ++i) at.push_back(v_Rtk_TickCounter);
  }
  return at;
}

// A one-shot kernel timer of n ticks started between two ticks expires at the
// (n + 1)th tick: the tick in progress counts as gone.
TEST(KeyHandler, ModeZeroShortAtPressLongAfter103TicksNothingAtRelease) {
  Rig rig;
  const std::uint32_t pressed_at = v_Rtk_TickCounter;  // the press comes within the next tick
  rig.press(PHY_UP);
  rig.run_ticks(1);
  EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{pressed(KBD_UP), info(KBD_UP, HKBD_SHORT_TYPE_INDEX)}));
  rig.clear();
  // With the press before tick T + 1, the long report is due at T + 104. The window runs on to T +
  // 201, so a second report while the key is held would be caught too.
  auto at = arrival_ticks(rig, 200);
  EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{info(KBD_UP, HKBD_LONG_TYPE_INDEX)}));
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0] - pressed_at, 103u + 1) << "long after 103 ticks";
  rig.clear();
  rig.release(PHY_UP);
  rig.run_ticks(5);
  EXPECT_TRUE(rig.keys_to(EDP).empty()) << "mode 0: nothing while held long nor at release";
  EXPECT_TRUE(rig.reports.empty());
}

TEST(KeyHandler, ModeTwoRepeatsAfter38TicksThenEvery22) {
  Rig rig;
  configure(rig, HKBD_MODE_REPEAT, {KBD_UP});
  const std::uint32_t pressed_at = v_Rtk_TickCounter;  // the press comes within the next tick
  rig.press(PHY_UP);
  rig.run_ticks(1);
  EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{pressed(KBD_UP), info(KBD_UP, HKBD_SHORT_TYPE_INDEX)}));
  rig.clear();
  // The window is 39 + 69 = 108 ticks and ends at T + 109. Repeats fall at T + 39, T + 62, T + 85
  // and T + 108, and the fifth would come at T + 131. It also covers T + 104, where mode 0 would
  // report a long press, so mode 2 is shown to send none.
  auto at = arrival_ticks(rig, 38 + 1 + 3 * (22 + 1));
  ASSERT_EQ(at.size(), 4u);
  EXPECT_EQ(rig.keys_to(EDP), std::vector<KeyMsg>(4, info(KBD_UP, HKBD_REPEAT_TYPE_INDEX)));
  EXPECT_EQ(at[0] - pressed_at, 38u + 1) << "first repeat after 38 ticks";
  for (std::size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 22u + 1) << "then every 22 ticks";
  rig.clear();
  rig.release(PHY_UP);
  // Fifty ticks cover more than two repeat periods of 23 ticks, so a repeat timer left running
  // would show up.
  rig.run_ticks(50);
  EXPECT_TRUE(rig.keys_to(EDP).empty()) << "repeats stop at the release";
}

TEST(KeyHandler, ClearHeldReportsCancelShortClearReportsClear) {
  Rig rig;
  rig.press(PHY_CLEAR);
  rig.run_ticks(5);
  rig.release(PHY_CLEAR);
  rig.run_ticks(5);
  EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{pressed(KBD_CLEAR), info(KBD_CLEAR, HKBD_SHORT_TYPE_INDEX)}));
  rig.clear();
  rig.press(PHY_CLEAR);
  // Holding for 110 ticks passes the long-press limit. The long report then names CANCEL, although
  // the press and its short report named CLEAR.
  rig.run_ticks(110);
  rig.release(PHY_CLEAR);
  rig.run_ticks(5);
  EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{pressed(KBD_CLEAR), info(KBD_CLEAR, HKBD_SHORT_TYPE_INDEX),
                                                   info(KBD_CANCEL, HKBD_LONG_TYPE_INDEX)}));
}

TEST(KeyHandler, DigitsCarryTheirValueZeroIsTen) {
  Rig rig;
  rig.press(PHY_1);
  rig.release(PHY_1);
  rig.run_ticks(2);
  // Zero is sent as 10, which keeps it apart from the 0 that other keys carry in the digit field.
  rig.press(8);  // key 0
  rig.release(8);
  rig.run_ticks(2);
  EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{pressed(KBD_DIGIT, 1), info(KBD_DIGIT, 0, 1), pressed(KBD_DIGIT, 10),
                                                   info(KBD_DIGIT, 0, 10)}));
}

TEST(KeyHandler, ModeOneReportsTheRelease) {
  Rig rig;
  // The release message has to be asked for: under mode 0 the same sequence ends with the short
  // report.
  configure(rig, HKBD_MODE_WITH_RELEASE, {KBD_SEND});
  rig.press(PHY_SEND);
  rig.run_ticks(3);
  rig.release(PHY_SEND);
  rig.run_ticks(3);
  EXPECT_EQ(rig.keys_to(EDP),
            (std::vector<KeyMsg>{pressed(KBD_SEND), info(KBD_SEND, HKBD_SHORT_TYPE_INDEX), released(KBD_SEND)}));
}

TEST(KeyHandler, ModeThreeReportsAtReleaseOrLongOnly) {
  Rig rig;
  configure(rig, HKBD_MODE_AT_RELEASE, {KBD_HASH});
  rig.press(PHY_HASH);
  rig.run_ticks(3);
  // In mode 3 the press is announced at once, but the info message waits until it is known whether
  // the press was short or long.
  EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{pressed(KBD_HASH)}));
  rig.release(PHY_HASH);
  rig.run_ticks(3);
  EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{pressed(KBD_HASH), info(KBD_HASH, HKBD_SHORT_TYPE_INDEX)}));
  rig.clear();
  rig.press(PHY_HASH);
  rig.run_ticks(110);
  rig.release(PHY_HASH);
  rig.run_ticks(3);
  // The long report takes the place of the short one, so the release after it adds nothing.
  EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{pressed(KBD_HASH), info(KBD_HASH, HKBD_LONG_TYPE_INDEX)}));
}

TEST(KeyHandler, ModeFourSendsOnlyThePress) {
  Rig rig;
  configure(rig, HKBD_MODE_SILENT, {KBD_UP});
  rig.press(PHY_UP);
  // 150 ticks go past both the long limit and several repeat periods, so neither kind of report
  // can be missing merely for lack of time.
  rig.run_ticks(150);
  rig.release(PHY_UP);
  rig.run_ticks(3);
  EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{pressed(KBD_UP)}));
}

TEST(KeyHandler, LightOffFirstPressOnlyWakesTheDisplayAndHoldingReportsNothing) {
  Rig rig;
  v_din_LcdState = 0;
  rig.press(PHY_UP);
  // The key is held beyond the long limit to show that a press spent on waking the display yields
  // no long report either.
  rig.run_ticks(120);
  rig.release(PHY_UP);
  rig.run_ticks(3);
  EXPECT_TRUE(rig.keys_to(EDP).empty());
  EXPECT_EQ(rig.keys_to(MMI), (std::vector<KeyMsg>{{MMI, MOBI_HKBD_NO_MEANING_KEY_IND, 0, 0, 0}}));
}

TEST(KeyHandler, KeyThatWokeTheDisplaySwitchesTheLightsOnAndTheNextPressIsDelivered) {
  Rig rig;
  s_env_MobileState.v_Flags = 0x80;  // switched on
  v_din_LcdState = 0;
  rig.press(PHY_UP);
  rig.release(PHY_UP);
  rig.run_ticks(10);
  EXPECT_EQ(rig.keys_to(MMI).size(), 1u);
  EXPECT_EQ(v_din_LcdState, 1) << "main light on";
  EXPECT_TRUE(rig.pmu().key_light_on()) << "keypad light on";
  rig.clear();
  // The light is on by now, so this press takes the normal path to the editor, while the first one
  // gave a single notice to the user interface.
  rig.press(PHY_1);
  rig.release(PHY_1);
  rig.run_ticks(3);
  EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{pressed(KBD_DIGIT, 1), info(KBD_DIGIT, 0, 1)}));
}

TEST(KeyHandler, LightOffWithClosedFolderStillReportsLongVolumeKeys) {
  Rig rig;
  v_din_LcdState = 0;
  Flip_On_Off_Flag = 0;  // a closed folder delivers every press
  rig.press(PHY_VOLUP);
  rig.run_ticks(110);
  rig.release(PHY_VOLUP);
  rig.run_ticks(3);
  EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{pressed(KBD_VOLUP), info(KBD_VOLUP, HKBD_SHORT_TYPE_INDEX),
                                                   info(KBD_VOLUP, HKBD_LONG_TYPE_INDEX)}));
  // The flag is a global outside the rig, so the test itself puts it back to the open position.
  Flip_On_Off_Flag = 1;
}

TEST(KeyHandler, LightOffWithKeypadLockDeliversThePress) {
  Rig rig;
  v_din_LcdState = 0;
  // The keypad lock turns the decision round: with the light still off, the press goes to the
  // editor and the user interface gets no wake-up notice.
  v_hen_KeypadLockInd = 1;
  rig.press(PHY_UP);
  rig.run_ticks(3);
  EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{pressed(KBD_UP), info(KBD_UP, HKBD_SHORT_TYPE_INDEX)}));
  EXPECT_TRUE(rig.keys_to(MMI).empty());
}

// What the key handler asks of the engine above it: with nothing registered no menu is idle and
// no alarm is shown, so a digit pressed with the light off only wakes the display; a registered
// record's answers let it through.
TEST(KeyHandler, LightOffDigitWithNothingRegisteredOnlyWakesTheDisplay) {
  Rig rig;
  // The null record is set after the rig is up, so it is the one in force when the key arrives.
  hkb_SetLookQueries(nullptr);
  v_din_LcdState = 0;
  rig.press(PHY_1);
  rig.release(PHY_1);
  rig.run_ticks(3);
  EXPECT_EQ(rig.keys_to(MMI), (std::vector<KeyMsg>{{MMI, MOBI_HKBD_NO_MEANING_KEY_IND, 0, 0, 0}}));
  EXPECT_TRUE(rig.keys_to(EDP).empty());
}

TEST(KeyHandler, LightOffDigitReachesTheEditorWhenTheRegisteredEngineHasNoMenuOpen) {
  static int s_Asked = 0;
  // The record is handed over by address and must outlive the calls that use it, hence static. Its
  // entries are plain function pointers, so the lambda cannot capture and counts in a static
  // variable instead. The alarm entry stays null here.
  static const t_hkb_LookQueries k_Idle = {[] {
                                             ++s_Asked;
                                             return true;
                                           },
                                           nullptr};
  Rig rig;
  hkb_SetLookQueries(&k_Idle);
  v_din_LcdState = 0;
  rig.press(PHY_1);
  rig.release(PHY_1);
  rig.run_ticks(3);
  // The count shows that the handler really consulted the record, not that the digit got through
  // for some other reason.
  EXPECT_GT(s_Asked, 0);
  // This must stop the test on an empty list, because front() on an empty vector is undefined.
  ASSERT_FALSE(rig.keys_to(EDP).empty());
  EXPECT_EQ(rig.keys_to(EDP).front(), pressed(KBD_DIGIT, 1));
  hkb_SetLookQueries(nullptr);
}

TEST(KeyHandler, LightOffPressReachesTheEditorWhileTheRegisteredEngineShowsItsAlarm) {
  // Here the second entry answers, saying that an alarm is shown, and the menu entry is null. The
  // key is not a digit, so the alarm lets other keys through as well.
  static const t_hkb_LookQueries k_Alarm = {nullptr, [] { return true; }};
  Rig rig;
  hkb_SetLookQueries(&k_Alarm);
  v_din_LcdState = 0;
  rig.press(PHY_UP);
  rig.run_ticks(3);
  EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{pressed(KBD_UP), info(KBD_UP, HKBD_SHORT_TYPE_INDEX)}));
  hkb_SetLookQueries(nullptr);
}

TEST(KeyHandler, CongestedEditorDropsTheWholePressButNotEnd) {
  Rig rig;
  // More than 20 messages wait for the editor process (task 15 runs below the
  // key task; it may take one before the key task runs).
  rig.at_interrupt([] {
    // With 25 messages queued, at least 24 remain even if the editor's task takes one first, which
    // is still above the limit of 20.
    for (int i = 0; i < 25; ++i) {
      auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
      Rtk05_2SendMsgToProcess(Rtk_Identity(0, 51), Rtk_Identity(0, EDP), 0x7E00, m);
    }
    // The key goes down in the same interrupt that fills the queue, so the key task finds the
    // editor congested when it handles the press.
    board::sys().keypad.press(PHY_UP);
  });
  rig.run_ticks(120);
  rig.release(PHY_UP);
  rig.run_ticks(3);
  // The 25 filler messages are not key messages and do not appear in this list.
  EXPECT_TRUE(rig.keys_to(EDP).empty()) << "press, long and release dropped";
  // The counter goes up once for the whole press, not once for each report that was held back.
  EXPECT_EQ(v_hkbd_CongestionDrops, 1u);
  EXPECT_TRUE(rig.keys_to(MMI).empty());
}

TEST(KeyHandler, LongEndIsSilentButItsPressIsReported) {
  Rig rig;
  // The on-key is not pressed through the matrix; its press and release enter through the driver's
  // own interrupt functions.
  rig.at_interrupt([] { dkb0_6PressedOnkeyInterrupt(); });
  rig.run_ticks(150);
  rig.at_interrupt([] { dkb0_5ReleasedOnkeyInterrupt(); });
  rig.run_ticks(3);
  EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{pressed(KBD_END), info(KBD_END, HKBD_SHORT_TYPE_INDEX)}));
  EXPECT_EQ(v_dkb_OnOffKeyPhyCode, 1) << "the on-key takes the code whose stored used code is END";
}

TEST(KeyHandler, ConfigurationErrorsAreBlocking) {
  struct Case {
    std::vector<std::uint8_t> body;
    std::uint32_t code;
  };
  // Mode 5 lies beyond the modes 0 to 4 tested above, and the event codes 0 and 22 lie on either
  // side of the accepted range.
  for (const Case& c : {Case{{5, 1, KBD_UP}, HKBD_ERR_CONFIG_MODE}, Case{{0, 1, 0}, HKBD_ERR_CONFIG_EVENT},
                        Case{{0, 1, 22}, HKBD_ERR_CONFIG_EVENT}}) {
    // A fresh rig for each case keeps one case's blocking code from being taken for the next
    // one's.
    Rig rig;
    rig.expect_blocking(c.code);
    rig.send(EDP, HKBD, MOBI_HKBD_CONFIG_REQ, c.body);
    rig.run_ticks(2);
    EXPECT_EQ(rig.blocking, c.code);
  }
}

TEST(KeyHandler, ClearAndCancelShareTheirMode) {
  Rig rig;
  configure(rig, HKBD_MODE_WITH_RELEASE, {KBD_CANCEL});
  // The request names CANCEL alone, yet both entries must change: one physical key reports CLEAR
  // when short and CANCEL when long, so its two events cannot follow different modes.
  EXPECT_EQ(a_hkbd_KeyMode[KBD_CLEAR], HKBD_MODE_WITH_RELEASE);
  EXPECT_EQ(a_hkbd_KeyMode[KBD_CANCEL], HKBD_MODE_WITH_RELEASE);
}

TEST(KeyHandler, ANewPressDuringAFrameClosesTheOldKey) {
  Rig rig;
  configure(rig, HKBD_MODE_WITH_RELEASE, {KBD_UP});
  // The second press reaches the handler while the first key's frame is open.
  rig.send(30, HKBD, HARI_DKBD_PH_KEY_PRESSED_IND, {PHY_UP});
  rig.run_ticks(2);
  rig.send(30, HKBD, HARI_DKBD_PH_KEY_PRESSED_IND, {PHY_1});
  rig.run_ticks(2);
  // The old key is closed before the new one is announced. UP is in mode 1, so closing it sends
  // its release report ahead of the digit's press.
  EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{pressed(KBD_UP), info(KBD_UP, 0), released(KBD_UP),
                                                   pressed(KBD_DIGIT, 1), info(KBD_DIGIT, 0, 1)}));
}

TEST(KeyHandler, EarSwitchIsDebouncedIntoTheEarKey) {
  Rig rig;
  // Pressed: bit 10 of the port; the line's handler starts the 3-tick press timer.
  board::sys().set_gpio_input(0x0400);
  // The port level is set first because the line's handler is called by hand and has to find the
  // switch already in its new position.
  rig.at_interrupt([] { hkbd1_16EarSW_Interrupt(); });
  rig.run_ticks(10);
  EXPECT_TRUE(rig.keys_to(EDP).empty()) << "still debouncing";
  // The press is absent after 10 ticks and present after 20, so the test fixes the debouncing time
  // to that span, not to an exact tick.
  rig.run_ticks(10);
  EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{pressed(KBD_EAR), info(KBD_EAR, HKBD_SHORT_TYPE_INDEX)}));
  rig.clear();
  board::sys().set_gpio_input(0x0000);
  rig.at_interrupt([] { hkbd1_16EarSW_Interrupt(); });
  rig.run_ticks(10);
  // The release shows up as a physical release message addressed to the key handler itself, with
  // an empty body.
  EXPECT_EQ(rig.keys_to(HKBD), (std::vector<KeyMsg>{{HKBD, HARI_DKBD_PH_KEY_RELEASED_IND, 0, 0, 0}}));
  // This makes 130 ticks since the switch closed. The press was reported by tick 20, so its long
  // report would have been due by about tick 124.
  rig.run_ticks(100);
  EXPECT_TRUE(rig.keys_to(EDP).empty()) << "released before its long press";
}

TEST(KeyHandler, EarSwitchIgnoredWhileDisabled) {
  Rig rig;
  board::sys().set_gpio_input(0x0480);  // pressed, but bit 7 disables the switch
  rig.at_interrupt([] { hkbd1_16EarSW_Interrupt(); });
  rig.run_ticks(30);
  // The list for all processes is checked, so not even a message to the key handler itself may
  // appear.
  EXPECT_TRUE(rig.keys().empty());
  board::sys().set_gpio_input(0x0000);
}

TEST(KeyHandler, AutomaticAnswerSendsSendWhenTheSettingAsksForIt) {
  // The low three bits of the setting decide: 9 & 7 is 1, so 9 answers just as 1 does, while 0
  // does not.
  for (std::uint8_t setting : {0, 1, 9}) {
    Rig rig;
    std::uint8_t* block = hfd2_30ReadBlockNameInRamImage(0x0F0B);
    // The bytes below are written through this pointer into the RAM image, so the test must end
    // here if the block is not found.
    ASSERT_NE(block, nullptr);
    block[0] = block[1] = block[2] = 0;
    block[3] = setting;
    rig.at_interrupt([] { hkbd1_15SendAutoAnswer(); });  // as the environment manager calls it
    rig.run_ticks(3);
    if ((setting & 7) == 1)
      EXPECT_EQ(rig.keys_to(EDP), (std::vector<KeyMsg>{pressed(KBD_SEND), info(KBD_SEND, HKBD_SHORT_TYPE_INDEX)}))
          << int(setting);
    else
      EXPECT_TRUE(rig.keys_to(EDP).empty()) << int(setting);
  }
}

}  // namespace
