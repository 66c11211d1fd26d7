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
