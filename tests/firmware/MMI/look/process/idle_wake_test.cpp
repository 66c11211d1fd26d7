// The display's wake-up from power saving: a drawing while the display is off
// with the folder open wakes it 163 ticks later; with the folder closed the
// idle timer runs 326 ticks, or 217 from the folder-closed sleep; and the
// small state tests of the idle screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dpcpmu.h"
#include "lk0state.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk1stage.h"
#include "lk4disp.h"
#include "rtkconf.h"
#include "lk9idle.h"
#include "look_rig.h"

namespace {

using look_rig::g_stages;

// Events that reached the look (its routing stage) while `ticks` passed.
int EventsDuring(u32 ticks) {
  g_stages.trace.clear();
  look_rig::Wait(ticks);
  return static_cast<int>(std::count(g_stages.trace.begin(), g_stages.trace.end(), "rout"));
}

TEST(LookIdleWake, TheIdleTimerByDisplayAndFolder) {
  look_rig::Run([] {
    // Display off, folder open: the caller draws into memory, the display wakes on TIMER_IDLE.
    v_din_LcdState = 0;
    FolderCloseId = 0;
    gv_SleepState = 0, gv_IdleCheck = 1, gv_idle_inout = 0;
    EXPECT_TRUE(Check_Now_InLcdOffMode());
    EXPECT_EQ(gv_SleepState, 44);
    EXPECT_EQ(gv_IdleCheck, 0);
    EXPECT_EQ(gv_idle_inout, 1);
    EXPECT_EQ(v_LcdUpdate_InLcdOffMode, 0);
    EXPECT_EQ(EventsDuring(162), 0);
    EXPECT_EQ(EventsDuring(1), 1);
    // The display on: nothing to do.
    v_din_LcdState = 1;
    EXPECT_FALSE(Check_Now_InLcdOffMode());
    EXPECT_EQ(EventsDuring(400), 0);
    // Folder closed, not asleep, no call: 326 ticks.
    v_din_LcdState = 0;
    FolderCloseId = 1;
    gv_SleepState = 0, gv_IdleCheck = 0;
    EXPECT_FALSE(Check_Now_InLcdOffMode());
    lcd_wake_from_lcdoff_to_wakeupsub();
    EXPECT_EQ(EventsDuring(325), 0);
    EXPECT_EQ(EventsDuring(1), 1);
    // From the folder-closed sleep: 217 ticks, awake.
    gv_SleepState = 1;
    LCD_wakeup_folder_closed();
    EXPECT_EQ(gv_SleepState, 0);
    EXPECT_EQ(EventsDuring(216), 0);
    EXPECT_EQ(EventsDuring(1), 1);
    FolderCloseId = 1;
    v_din_LcdState = 1;
  });
}

// The clock's minute, with the display asleep and the folder open, only marks the idle
// screen for a redraw at the wake-up: it wakes nothing (no idle timer) and the next
// drawing's wake-up takes the mark as before.
TEST(LookIdleWake, TheMinuteMarksASleepingDisplayWithoutWakingIt) {
  look_rig::Run([] {
    g_stages.engine_rout = true;
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    v_din_LcdState = 0;
    FolderCloseId = 0;
    gv_SleepState = 0, gv_IdleCheck = 1;
    v_LcdUpdate_InLcdOffMode = 0;
    look_rig::Post(0x211B, {}, 12);  // MOBI_CLK_EVENT_IND
    EXPECT_EQ(v_LcdUpdate_InLcdOffMode, 1);
    EXPECT_EQ(gv_SleepState, 0);
    EXPECT_EQ(EventsDuring(400), 0);  // no TIMER_IDLE: the display sleeps on
    EXPECT_TRUE(Check_Now_InLcdOffMode());
    EXPECT_EQ(v_LcdUpdate_InLcdOffMode, 0);
    EXPECT_EQ(EventsDuring(163), 1);
    v_din_LcdState = 1;
    FolderCloseId = 1;
    look_rig::TakeSent();
    look_rig::TakeKbdConfigs();
  });
}

// The refreshes the look asked the display process for since the last look.
int Refreshes(std::vector<look_rig::Sent>* whole = nullptr) {
  int n = 0;
  for (const look_rig::Sent& m : look_rig::TakeSent()) {
    if (m.to != PROCESS_HSC || m.op != 0x2060) continue;  // MOBI_LCD_INVALID_REQ
    ++n;
    if (whole != nullptr) whole->push_back(m);
  }
  return n;
}

// The idle screen the minute redraws while the display sleeps with the folder open goes into
// screen memory only: no refresh reaches the display process, and the wake-up's marks are taken
// (TIMER_IDLE runs, the sleep state 44). The key that only wakes the display then asks for the
// whole screen (0, 0, 128, 128) among its refreshes. With the display on the minute's redraw
// asks for refreshes as any drawing does.
TEST(LookIdleWake, TheMinutesRedrawOfASleepingDisplayStaysInScreenMemory) {
  look_rig::Run([] {
    lk1_InitStages();  // the look's own stages: its routing and idle screen
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    v_din_LcdState = 0;
    FolderCloseId = 0;
    gv_SleepState = 0;
    look_rig::TakeSent();
    look_rig::Post(0x211B, {}, 12);  // MOBI_CLK_EVENT_IND
    EXPECT_EQ(Refreshes(), 0) << "the sleeping display was refreshed";
    EXPECT_EQ(gv_SleepState, 44);
    EXPECT_FALSE(lk4_RefreshHeld()) << "the hold ends with the idle chain";
    std::vector<look_rig::Sent> wake;
    look_rig::Post(0x1F09, {}, PROCESS_HKBD);  // the key that only wakes the display
    EXPECT_GE(Refreshes(&wake), 1);
    const look_rig::V whole = {0, 0, 0, 0, 128, 0, 128, 0};
    EXPECT_TRUE(std::any_of(wake.begin(), wake.end(), [&](const look_rig::Sent& m) {
      return look_rig::V(m.body.begin(), m.body.begin() + 8) == whole;
    }));
    // The display on: the minute's redraw refreshes.
    v_din_LcdState = 1;
    look_rig::Post(0x211B, {}, 12);
    EXPECT_GE(Refreshes(), 1);
    FolderCloseId = 1;
    look_rig::Wait(400);
    look_rig::TakeSent();
    look_rig::TakeKbdConfigs();
  });
}

TEST(LookIdleWake, TheStateTests) {
  look_rig::Run([] {
    gs_look.v_State = MMI_STATE_WAP;
    EXPECT_TRUE(chk_wap_state());
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    EXPECT_FALSE(chk_wap_state());
    EXPECT_TRUE(chk_oneline_plmn_display("Operator"));
    EXPECT_FALSE(chk_oneline_plmn_display("A very long operator name that cannot fit"));
  });
}

}  // namespace
