// The engine's idle chain as the idle hook starts it in the operational state:
// it runs to its end through the called stand-in chains (the machine stays
// able to draw), asks for the plain keypad configuration, starts the idle animation and
// refreshes the whole screen; while the idle animation runs its frames, the
// kernel pools do not fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "board/i2c_devices.h"
#include "hsc0msg.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk2edit.h"
#include "lk4disp.h"
#include "lk8menu.h"
#include "lk9idle.h"
#include "lk9image.h"
#include "lk9shift.h"
#include "lk9util.h"
#include "look_rig.h"

namespace {

using look_rig::g_stages;
using look_rig::V;

// MOBI_LCD_INVALID_REQ of the whole screen: x, y, width, height, format, back, main/sub.
const V kWholeScreen = {0, 0, 0, 0, 128, 0, 128, 0, 0, 0, 0, 0};

int WholeScreenRefreshes(const std::vector<look_rig::Sent>& sent) {
  return static_cast<int>(std::count_if(sent.begin(), sent.end(), [](const look_rig::Sent& m) {
    return m.to == PROCESS_HSC && m.op == MOBI_LCD_INVALID_REQ && m.body == kWholeScreen;
  }));
}

// The operational state asking for the idle screen, the look's own routing stage serving its timers.
void StartIdle() {
  g_stages.engine_rout = true;
  g_stages.engine_queue = true;
  g_stages.on_root = [] { lk1_3root_fsm(); };
  gs_look.v_State = MMI_STATE_OPERATIONAL;
  gs_look.v_UpdateIdleScreen = true;
  lk1_4idle_screen();
}

TEST(LookIdleChain, RunsToItsEndThroughTheCalledStandIns) {
  look_rig::Run([] {
    StartIdle();
    // The chain reached its last instruction: the called chains came back.
    EXPECT_EQ(gs_look.s_me.p_mcc, &mcc_lk_idle_screen[LK_IDLE_CHAIN_LENGTH - 1]);
    EXPECT_EQ(gs_look.s_me.v_State, 0);
    EXPECT_EQ(gs_look.s_me.v_CallStackIndex, 0);
    EXPECT_EQ(CurrentMenu, LK_NO_MENU);
    EXPECT_EQ(AnimationTimerId, IDLE_ANIMATION);
    EXPECT_EQ(gv_KbdConfig, KBD_NORMAL);
    look_rig::TakeKbdConfigs();
    EXPECT_GE(WholeScreenRefreshes(look_rig::TakeSent()), 1);
  });
}

TEST(LookIdleChain, TheIdleAnimationHoldsNoBlocks) {
  look_rig::Run([] {
    StartIdle();
    look_rig::TakeSent();
    look_rig::TakeKbdConfigs();
    const int held = look_rig::HeldBlocks();
    // Ten seconds of idle animation and idle redraw requests.
    for (int i = 0; i < 10; ++i) {
      look_rig::Wait(108);
      gs_look.v_UpdateIdleScreen = true;
      lk1_4idle_screen();
      look_rig::TakeSent();
      look_rig::TakeKbdConfigs();
    }
    EXPECT_LE(look_rig::HeldBlocks(), held);
    EXPECT_EQ(AnimationTimerId, IDLE_ANIMATION);
  });
}

// A look started after one whose idle animation ran (tests run many looks in one process) starts cleanly.
TEST(LookIdleChain, TheNextLookStartsCleanly) {
  for (bool engine_rout : {true, false}) {
    SCOPED_TRACE(engine_rout ? "the look's routing" : "the rig's routing");
    look_rig::Run([engine_rout] {
      StartIdle();
      g_stages.engine_rout = engine_rout;
      g_stages.engine_queue = engine_rout;
      look_rig::TakeSent();
      look_rig::TakeKbdConfigs();
    });
    look_rig::Run([] {
      EXPECT_NE(AnimationTimerId, IDLE_ANIMATION);
      gs_look.v_flag |= FL_INCALL;
      StartIdle();
      look_rig::TakeSent();
      look_rig::TakeKbdConfigs();
    });
  }
}

}  // namespace

namespace {

// Seconds of the clock unit's counter (from 2007-01-01 00:00:00) at a date and time.
std::uint32_t CounterOf(int y, int mo, int d, int h, int mi) {
  std::tm t{}, e{};
  t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi;
  e.tm_year = 107, e.tm_mday = 1;
  return static_cast<std::uint32_t>(timegm(&t) - timegm(&e));
}

// The clock's minute tick rebuilds the date and time texts from the clock in the stored forms:
// 2026-12-20 (a Sunday) 14:07 year first is "26 Dec 20 Sun"; 24-hour "14:07" in both forms,
// 12-hour "2:07PM" (AP_TYPE_XM) and "2:07P" (AP_TYPE_X).
TEST(LookIdleChain, TheMinuteTickRebuildsTheClockTexts) {
  const struct {
    u8 time_format;
    const char* forms[2];
  } cases[] = {{0, {"14:07", "14:07"}}, {1, {"2:07PM", "2:07P"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.time_format});
    look_rig::Run([&c] {
      g_stages.engine_rout = true;
      gs_look.v_State = MMI_STATE_OPERATIONAL;
      board::i2c_board().pmu.set_rtc_seconds(CounterOf(2026, 12, 20, 14, 7));
      TimeFormat = c.time_format, DateFormat = 1;
      look_rig::Post(0x211B, {}, 12);  // MOBI_CLK_EVENT_IND
      EXPECT_STREQ(ga_ClockDate, "26 Dec 20 Sun");
      EXPECT_STREQ(ga_ClockTime[0], c.forms[0]);
      EXPECT_STREQ(ga_ClockTime[1], c.forms[1]);
      EXPECT_LT(std::strlen(ga_ClockDateShort), sizeof ga_ClockDateShort);
      EXPECT_TRUE(gs_look.v_UpdateIdleScreen);
      TimeFormat = DateFormat = 0;
      look_rig::TakeSent();
      look_rig::TakeKbdConfigs();
    });
  }
}

}  // namespace

namespace {

// A shifting text: a short one keeps its text and does not shift; a long one becomes "<text> - ",
// shifts, and the text-shift timer expires 76 ticks later; the copies go back to the pools.
TEST(LookShiftText, ALongTextShiftsAndTheCopiesGoBack) {
  look_rig::Run([] {
    g_stages.engine_rout = true;
    const int held = look_rig::HeldBlocks();
    t_Position_t pos{};
    pos.w = 40, pos.h = 16;
    t_kdxTextStyle_t style{};
    style.fontsize = KRE_FONTSIZE_16;
    kdxText_t text{};
    u8* copy = nullptr;
    lk_MakeShiftText("Hi", &copy, &text, &pos, &style);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(text.textinfo.data), "Hi");
    EXPECT_EQ(text.scrollinfo.FlagShift, 0);
    lk_MakeShiftText("A name far wider than its place", &copy, &text, &pos, &style);
    EXPECT_STREQ(reinterpret_cast<const char*>(text.textinfo.data), "A name far wider than its place - ");
    EXPECT_EQ(text.scrollinfo.FlagShift, 1);
    EXPECT_EQ(look_rig::HeldBlocks(), held + 1);  // the earlier copy was given back
    g_stages.trace.clear();
    look_rig::Wait(LK_SHIFT_TEXT_TICKS - 1);
    EXPECT_EQ(std::count(g_stages.trace.begin(), g_stages.trace.end(), "rout"), 0);
    look_rig::Wait(1);
    EXPECT_EQ(std::count(g_stages.trace.begin(), g_stages.trace.end(), "rout"), 1);
    lk_ReleaseShiftText(&copy, &text);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(look_rig::HeldBlocks(), held);
    look_rig::TakeSent();
  });
}

}  // namespace
