// Keypad driver on the booted kernel: the raw ring filled at interrupt level,
// the press/release sequence check and its recovery, the on-key entries.
#include <gtest/gtest.h>

#include "board/sysdev.h"
#include "din3def.h"
#include "dkb.h"
#include "hkbd.h"
#include "key_rig.h"

namespace {

using key_rig::KeyMsg;
using key_rig::Rig;

// Feeds key events to the keypad driver at interrupt level and checks what it passes on once ticks
// let its task run. Events go into a ring, the driver takes them out in order, and HKBD receives
// pressed and released indications, with EDP hearing of the keys in turn. Most cases store entries
// in the ring directly, to produce sequences a keypad would not. The driver's flags and counters
// are globals, read by the cases after the ticks, or inside the interrupt where the task would
// change them first.
constexpr std::uint8_t EDP = 55, HKBD = 31;
constexpr std::uint8_t PHY_UP = 14, PHY_DOWN = 20;

// The ring has twelve places. Eleven events leave the write index at 11, the twelfth wraps it to 0
// and sets the overflow flag, and a thirteenth leaves it at 0, which shows that it was not stored.
TEST(KeypadDriver, TwelfthPendingEventSetsOverflowThirteenthIsDropped) {
  struct Case {
    int stored;
    bool overflow;
    std::uint8_t write_index;
  };
  for (const Case& c : {Case{11, false, 11}, Case{12, true, 0}, Case{13, true, 0}}) {
    Rig rig;
    bool overflow = false;
    std::uint8_t write_index = 0xFF;
    // All events stored within one interrupt, before DKBD can take one.
    rig.at_interrupt([&] {
      for (int i = 0; i < c.stored; ++i)
        dkb0_4StoreKeyInRolledBuffer(i % 2 ? DKB_ACTION_RELEASE : DKB_ACTION_PRESS, PHY_UP);
      // Flag and index are read before the interrupt ends, because the driver clears the flag as
      // soon as it takes an entry.
      overflow = (v_dkb_Flags & DKB_FLAG_OVERFLOW) != 0;
      write_index = v_dkb_WritePtrItBuf;
    });
    rig.run_ticks(3);
    EXPECT_EQ(overflow, c.overflow) << c.stored << " events";
    EXPECT_EQ(write_index, c.write_index) << c.stored << " events";
    // What was kept is consumed in order: presses and releases alternate.
    auto to_hkbd = rig.keys_to(HKBD);
    std::size_t expected = std::min(c.stored, 12);
    EXPECT_EQ(to_hkbd.size(), expected) << c.stored << " events";
    EXPECT_EQ(v_dkb_Flags & DKB_FLAG_OVERFLOW, 0) << "cleared once DKBD took an entry";
    // The thirteenth event is a press. With it dropped, the twelve kept are six full pairs, so the
    // sequence check finds no error.
    EXPECT_EQ(v_dkb_SequenceErrors, 0u);
  }
}

TEST(KeypadDriver, ReleaseWithoutPressReinitialisesWithoutReleasedIndication) {
  Rig rig;
  rig.at_interrupt([] { dkb0_4StoreKeyInRolledBuffer(DKB_ACTION_RELEASE, PHY_UP); });
  rig.run_ticks(3);
  EXPECT_EQ(v_dkb_SequenceErrors, 1u);
  EXPECT_TRUE(rig.keys_to(HKBD).empty()) << "no released indication";
  EXPECT_EQ(v_dkb_PreviousState, DKB_STATE_INIT) << "driver reinitialised";
  EXPECT_FALSE(rig.has_report(DKB_ERR_BAD_CODE));
  // The keypad works again.
  rig.press(PHY_DOWN);
  rig.run_ticks(3);
  EXPECT_EQ(rig.keys_to(EDP).size(), 2u);
}

TEST(KeypadDriver, PressAfterPressClosesTheOpenKeyAndRecovers) {
  Rig rig;
  rig.at_interrupt([] {
    dkb0_4StoreKeyInRolledBuffer(DKB_ACTION_PRESS, PHY_UP);
    dkb0_4StoreKeyInRolledBuffer(DKB_ACTION_PRESS, PHY_DOWN);
  });
  rig.run_ticks(3);
  EXPECT_EQ(v_dkb_SequenceErrors, 1u);
  // The release that closes the first key carries code 0, as a normal release does. The second
  // press starts the recovery and gets no indication of its own.
  EXPECT_EQ(rig.keys_to(HKBD), (std::vector<KeyMsg>{{HKBD, HARI_DKBD_PH_KEY_PRESSED_IND, PHY_UP, 0, 0},
                                                    {HKBD, HARI_DKBD_PH_KEY_RELEASED_IND, 0, 0, 0}}))
      << "the open press is closed at the handler";
  rig.clear();
  rig.run_ticks(200);
  EXPECT_TRUE(rig.keys_to(EDP).empty()) << "the closed key reports no long press";
}

TEST(KeypadDriver, CodeBeyondTheMatrixIsReportedAfterReinitialisation) {
  Rig rig;
  rig.at_interrupt([] { dkb0_4StoreKeyInRolledBuffer(DKB_ACTION_PRESS, 28); });
  rig.run_ticks(3);
  EXPECT_TRUE(rig.has_report(DKB_ERR_BAD_CODE));
  EXPECT_TRUE(rig.keys_to(HKBD).empty());
}

TEST(KeypadDriver, TapInOneReportGivesPressThenRelease) {
  Rig rig;
  // Goes through the keypad model, not the ring. Both changes happen within one interrupt, and the
  // driver must still report them as two events in order.
  rig.at_interrupt([] {
    board::sys().keypad.press(PHY_UP);
    board::sys().keypad.release(PHY_UP);
  });
  rig.run_ticks(3);
  EXPECT_EQ(rig.keys_to(HKBD), (std::vector<KeyMsg>{{HKBD, HARI_DKBD_PH_KEY_PRESSED_IND, PHY_UP, 0, 0},
                                                    {HKBD, HARI_DKBD_PH_KEY_RELEASED_IND, 0, 0, 0}}));
  EXPECT_EQ(v_dkb_SequenceErrors, 0u);
}

TEST(KeypadDriver, OnKeyAndMatrixKeyExcludeEachOther) {
  Rig rig;
  rig.press(PHY_UP);
  rig.run_ticks(2);
  rig.at_interrupt([] { dkb0_6PressedOnkeyInterrupt(); });  // ignored: a matrix key is held
  rig.run_ticks(2);
  rig.release(PHY_UP);
  rig.run_ticks(2);
  // The on-key's press was ignored, so its release has no press to match. It has to be ignored as
  // well, or it would count as a sequence error.
  rig.at_interrupt([] { dkb0_5ReleasedOnkeyInterrupt(); });
  rig.run_ticks(2);
  auto k = rig.keys_to(HKBD);
  ASSERT_EQ(k.size(), 2u);
  EXPECT_EQ(k[0].b0, PHY_UP);
  EXPECT_EQ(v_dkb_SequenceErrors, 0u);
}

TEST(KeypadDriver, RamDumpCombinationOnlyWhileTheDumpIsEnabled) {
  for (std::uint8_t enabled : {0, 1}) {
    Rig rig;
    if (enabled) rig.expect_blocking(DKB_ERR_RAM_DUMP);
    // Set after the rig is built and put back to 0 at the end of the pass, since the variable is
    // global and would carry over to later cases.
    v_din_RamDumpOn = enabled;
    rig.press(7);  // hash
    rig.run_ticks(2);
    EXPECT_EQ(v_dkb_HashPressed, 1);
    rig.at_interrupt([] { dkb0_6PressedOnkeyInterrupt(); });
    rig.run_ticks(2);
    EXPECT_EQ(rig.blocking, enabled ? DKB_ERR_RAM_DUMP : 0u) << "dump enabled " << int(enabled);
    v_din_RamDumpOn = 0;
  }
}

}  // namespace
