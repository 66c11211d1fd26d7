// The look timers the routing serves, on the simulated clock: the swings of the
// display and bubble texts (a step every 8 ticks, a pause of 109 at either
// end), the vibration steps of the call alert on bit 3 of the port register
// 0xFFFF840A (2,000 ms on, 1,500 ms off, three cycles before the ringer), the
// vibrator test, the greeting steps, the automatic power-off, and the report
// of a routed chain cut at a wait.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "board/clock.h"
#include "board/sysdev.h"
#include "din3def.h"
#include "hmel.h"
#include "hw.h"
#include "lk0state.h"
#include "lk1look.h"
#include "lk1stage.h"
#include "lk8wid.h"
#include "lk4disp.h"
#include "lk9image.h"
#include "dpcpmu.h"
#include "hkbd.h"
#include "lk1root.h"
#include "lk9mcfn.h"
#include "lkapps.h"
#include "lkapps_stub.h"
#include "lkroutapp.h"
#include "look_rig.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "script_ops.h"
#include "settings.h"

namespace {

using look_rig::g_stages;
using script_ops::Op;

constexpr u8 kSupervisor = 30;
constexpr u8 TIMER_VIB_ID = 31, TIMER_TEST_ID = 35, TIMER_AUTOPOWER_OFF_ID = 70;
const t_mcc kKeyScreen[] = {Op(MCC_GETKEY, 0, 0, 0xFFFF), Op(MCC_GETKEY, 0, 0, 0xFFFF), Op(MCC_EXIT)};

// Milliseconds in kernel ticks of two TDMA frames: ((ms x 1000) / 4615) / 2 + 1.
constexpr u32 Ticks(u32 ms) { return ((ms * 1000) / 4615) / 2 + 1; }

void Operational() {
  g_stages.engine_rout = true;
  gs_look.v_State = MMI_STATE_OPERATIONAL;
}

bool VibratorOn() { return (hw_read16(LK_VIBRATOR_PORT) & LK_VIBRATOR_BIT) != 0; }

// A value followed for `ticks` kernel ticks, read right after each routing
// (where the look's timers are served): each change with the ticks since the
// change before (of the kernel's counter; the first change's interval is 0).
std::vector<std::pair<int, u32>> Follow(const std::function<int()>& probe, u32 ticks) {
  std::vector<std::pair<int, u32>> changes;
  int last = probe();
  u32 since = 0;
  g_stages.after_rout = [&] {
    const int now = probe();
    if (now == last) return;
    const u32 t = Rtk80_14GetTickCounterValue();
    changes.emplace_back(now, changes.empty() ? 0 : t - since);
    since = t;
    last = now;
  };
  look_rig::Wait(ticks);
  g_stages.after_rout = nullptr;
  look_rig::TakeSent();
  return changes;
}

// The lengths of the vibrator's runs, from its first change on.
std::vector<u32> VibratorRuns(u32 ticks) {
  std::vector<u32> runs;
  const auto changes = Follow([] { return VibratorOn() ? 1 : 0; }, ticks);
  for (std::size_t i = 1; i < changes.size(); i++) runs.push_back(changes[i].second);
  return runs;
}

// A one-shot timer started while an expiry is handled counts the tick it is
// started in as well (the kernel's rule: the current tick is partly gone), so
// a step restarted with n ticks comes n + 1 ticks after the one before.
constexpr u32 Step(u32 ticks) { return ticks + 1; }

// Both swings step every 8 ticks and pause 109 ticks where they turn.
TEST(LookRoutTimers, TextSwingsPauseAtTheirEnds) {
  for (u8 timer : {TIMER_DISP, TIMER_DEFAULT}) {
    SCOPED_TRACE(int(timer));
    look_rig::Run([timer] {
      Operational();
      t_lk_Swing& s = timer == TIMER_DISP ? gs_lk_DispSwing : gs_lk_BubbleSwing;
      s = t_lk_Swing{};
      s.s_Pos.x = 10, s.s_Pos.y = 40, s.s_Pos.w = 60, s.s_Pos.h = 16;
      s.v_Strip = 1, s.v_Width = 3, s.v_Count = 0, s.v_Dir = 1;
      lk_StartTimer(timer, 8, 1);
      const auto changes = Follow([&s] { return int(s.v_Count); }, 2 * (4 * 9 + 2 * 110));
      // Out 1, 2, 3; the pause; back 2, 1, 0; the pause; out again.
      const std::vector<std::pair<int, u32>> want = {{1, 0},         {2, Step(8)}, {3, Step(8)},
                                                     {2, Step(109)}, {1, Step(8)}, {0, Step(8)},
                                                     {1, Step(109)}, {2, Step(8)}, {3, Step(8)}};
      ASSERT_GE(changes.size(), want.size());
      const std::vector<std::pair<int, u32>> first(changes.begin(), changes.begin() + want.size());
      EXPECT_EQ(first, want);
      lk_StopTimer(timer);
      look_rig::TakeSent();
      s = t_lk_Swing{};
    });
  }
}

// The call alert that vibrates, then rings: three cycles of 2,000 ms on and
// 1,500 ms off, then the ringer melody (priority 0x84).
TEST(LookRoutTimers, TheCallAlertVibratesThreeTimesThenRings) {
  look_rig::Run([] {
    Operational();
    mmi_quiet_mode_onoff = 0;
    gv_alert_type = 2;
    mmi_vib_counter = 0;
    gv_IncomingMelodyPlaying = 0;
    const std::size_t logged = board::sys().vibrator_log().size();
    lk_StartTimer(TIMER_VIB_ID, 1, 1);
    const std::vector<u32> runs = VibratorRuns(3 * (Ticks(2000) + Ticks(1500)) + 20);
    const std::vector<u32> want = {Step(Ticks(2000)), Step(Ticks(1500)), Step(Ticks(2000)), Step(Ticks(1500)),
                                   Step(Ticks(2000))};
    EXPECT_EQ(runs, want);
    // The board's log of the motor: on, off, three times, in kernel ticks of two frames.
    const auto& log = board::sys().vibrator_log();
    ASSERT_EQ(log.size(), logged + 6);
    std::vector<u32> board_runs;
    for (std::size_t i = logged; i < log.size(); i++) {
      EXPECT_EQ(log[i].on, (i - logged) % 2 == 0) << i;
      if (i > logged)
        board_runs.push_back(static_cast<u32>((log[i].at - log[i - 1].at) / (2 * board::kCyclesPerFrame)));
    }
    EXPECT_EQ(board_runs, want);
    EXPECT_FALSE(VibratorOn());
    EXPECT_EQ(mmi_vib_counter, 3);
    EXPECT_EQ(gv_IncomingMelodyPlaying, 1);
  });
}

// Vibration without the ringer keeps going; quiet mode with the vibration
// mute on steps every 1,000 ms and lights the display.
TEST(LookRoutTimers, VibrationWithoutTheRinger) {
  struct Case {
    const char* name;
    u8 quiet, mute, alert;
    u32 on, off;
  } cases[] = {
      {"vibration alert", 0, 0, 1, Step(Ticks(2000)), Step(Ticks(1500))},
      {"quiet mode, vibration", 1, 0, 2, Step(Ticks(2000)), Step(Ticks(1500))},
      {"quiet mode, vibration muted", 1, 1, 2, Step(Ticks(1000)), Step(Ticks(1000))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Operational();
      mmi_quiet_mode_onoff = c.quiet;
      gv_quiet_mode_vib_mute = c.mute;
      gv_alert_type = c.alert;
      mmi_vib_counter = 0;
      lk_StartTimer(TIMER_VIB_ID, 1, 1);
      const std::vector<u32> runs = VibratorRuns(5 * (c.on + c.off));
      ASSERT_GE(runs.size(), 6u);
      for (std::size_t i = 0; i < 6; i++) EXPECT_EQ(runs[i], i % 2 == 0 ? c.on : c.off) << i;
      lk_StopTimer(TIMER_VIB_ID);
      mmi_quiet_mode_onoff = 0;
      gv_quiet_mode_vib_mute = 0;
    });
  }
}

// The vibrator test alternates on and off times until its mode is neither 0 nor 1.
TEST(LookRoutTimers, TheVibratorTestAlternates) {
  look_rig::Run([] {
    Operational();
    gv_lk_TestModeOn = 1, gv_lk_TestMode = 1, gv_lk_TestOnMs = 500, gv_lk_TestOffMs = 300;
    lk_StartTimer(TIMER_TEST_ID, 1, 1);
    const std::vector<u32> runs = VibratorRuns(3 * (Ticks(500) + Ticks(300)));
    ASSERT_GE(runs.size(), 4u);
    for (std::size_t i = 0; i < 4; i++) EXPECT_EQ(runs[i], i % 2 == 0 ? Step(Ticks(500)) : Step(Ticks(300))) << i;
    gv_lk_TestMode = 2;
    look_rig::Wait(Ticks(500));
    look_rig::TakeSent();
    EXPECT_FALSE(VibratorOn());
    EXPECT_EQ(gv_lk_TestMode, 0);
    look_rig::Wait(2 * Ticks(500));
    EXPECT_TRUE(look_rig::TakeSent().empty());  // stopped: nothing drawn any more
    gv_lk_TestModeOn = 0;
  });
}

// The start-up greeting: the card's service-provider name, else the operator
// name, then the end of the greeting.
TEST(LookRoutTimers, TheGreetingSteps) {
  struct Case {
    const char* name;
    u8 spn, ons, exception;
    const t_mcc* chain;  // started in step 1 (null: straight to step 3)
  } cases[] = {
      {"service-provider name", 1, 1, 0, mcc_acc_display_SPN},
      {"operator name", 0, 1, 0, mcc_acc_display_ONS},
      {"operator name, exception case", 0, 1, 1, nullptr},
      {"neither", 0, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Operational();
      gv_GreetingStep = 1, gv_SimHasSpn = c.spn, gv_OnsSupported = c.ons, gv_NetException2 = c.exception;
      std::vector<const t_mcc*> ran;
      g_stages.after_rout = [&ran] { ran.assign(ga_lk_RoutChains, ga_lk_RoutChains + gv_lk_RoutChainCount); };
      lk_StartTimer(TIMER_INIT_DELAY, 5, 1);
      look_rig::Wait(5);
      EXPECT_EQ(ran, c.chain ? std::vector<const t_mcc*>{c.chain} : std::vector<const t_mcc*>{});
      EXPECT_EQ(gv_GreetingStep, c.chain ? 2 : 3);
      lk_StartTimer(TIMER_INIT_DELAY, 5, 1);
      look_rig::Wait(5);
      EXPECT_EQ(gv_GreetingStep, 3);
      g_stages.after_rout = nullptr;
      gv_SimHasSpn = gv_OnsSupported = gv_NetException2 = 0;
    });
  }
}

// The automatic power-off ends the screen after an alarm start whose clock is
// not set; otherwise its expiry is passed on.
TEST(LookRoutTimers, TheAutomaticPowerOff) {
  for (u8 clock_not_set : {1, 0}) {
    SCOPED_TRACE(int(clock_not_set));
    look_rig::Run([clock_not_set] {
      Operational();
      look_rig::Arm(kKeyScreen);
      look_rig::Post(0x3FF8, {}, kSupervisor);
      gv_OrgAutoPowerOn = 1, gv_OrgClockNotInit = clock_not_set;
      std::vector<const t_mcc*> ran;
      u8 state = 0xFF;
      g_stages.after_rout = [&] {
        ran.assign(ga_lk_RoutChains, ga_lk_RoutChains + gv_lk_RoutChainCount);
        state = gs_look.s_me.v_State;
      };
      lk_StartTimer(TIMER_AUTOPOWER_OFF_ID, 217, 3);
      look_rig::Wait(217);
      EXPECT_EQ(g_stages.rout_answer, clock_not_set ? 1 : 2);
      EXPECT_EQ(ran, clock_not_set ? std::vector<const t_mcc*>{mcc_org_switch_off} : std::vector<const t_mcc*>{});
      EXPECT_EQ(state, clock_not_set ? MCC_ZERO_S : MCC_GETKEY_S);
      g_stages.after_rout = nullptr;
      gv_OrgAutoPowerOn = gv_OrgClockNotInit = 0;
      look_rig::TakeSent();
    });
  }
}

// A routed chain that reaches a wait is cut there: the screen comes back, and
// a non-blocking report says so (never a restart).
std::vector<std::pair<u8, u32>> g_reports;
t_din3_ReportHook g_previous_hook;
void RecordReport(u8 type, u32 code) {
  g_reports.emplace_back(type, code);
  if (g_previous_hook != nullptr) g_previous_hook(type, code);
}

TEST(LookRoutTimers, ARoutedChainThatWaitsIsCutWithAReport) {
  static const t_mcc kWaitingSequence[] = {Op(MCC_GETKEY, 0, 0, 0xFFFF), Op(MCC_EXIT)};
  look_rig::Run([] {
    Operational();
    look_rig::Arm(kKeyScreen);
    look_rig::Post(0x3FF8, {}, kSupervisor);
    gs_look.p_AOCTimerSequence = kWaitingSequence;
    u8 state = 0;
    g_stages.after_rout = [&state] { state = gs_look.s_me.v_State; };
    g_reports.clear();
    g_previous_hook = p_din3_ReportHook;
    p_din3_ReportHook = RecordReport;
    lk_StartTimer(TIMER_AOC, 4, 1);
    look_rig::Wait(4);
    p_din3_ReportHook = g_previous_hook;
    EXPECT_EQ(state, MCC_GETKEY_S);
    EXPECT_EQ(gs_look.s_me.p_mcc, &kKeyScreen[0]);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].first, DIN_NON_BLOCKING_ERROR);
    EXPECT_EQ(g_reports[0].second, 0x86010F00u | MCC_GETKEY_S);
    gs_look.p_AOCTimerSequence = nullptr;
    g_stages.after_rout = nullptr;
    look_rig::TakeSent();
  });
}

// The no-key time-out that ends a screen also refuses a pending USSD request,
// sets the contrast back and, in a toolkit session, tells the toolkit.
TEST(LookRoutTimers, TheNoKeyTimeoutEndsTheScreenCleanly) {
  for (bool session : {false, true}) {
    SCOPED_TRACE(session);
    look_rig::Run([session] {
      Operational();
      FolderCloseId = 1;
      look_rig::Arm(kKeyScreen);
      look_rig::Post(0x3FF8, {}, kSupervisor);
      look_rig::TakeSent();
      if (session) gs_look.v_flag |= FL_STK_SESSION_ACTIVE;
      std::vector<const t_mcc*> ran;
      g_stages.after_rout = [&ran] { ran.assign(ga_lk_RoutChains, ga_lk_RoutChains + gv_lk_RoutChainCount); };
      lk_StartTimer(TIMER_NO_KEY, 30, 1);
      look_rig::Wait(30);
      std::vector<const t_mcc*> want = {mcc_ss_unstructured_rjt, mcc_set_all_contrast_origin_level};
      if (session) want.push_back(mcc_st_no_action_timeout);
      EXPECT_EQ(ran, want);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
      look_rig::TakeSent();
      g_stages.after_rout = nullptr;
      gs_look.v_flag &= ~FL_STK_SESSION_ACTIVE;
      FolderCloseId = 1;
    });
  }
}

// The animated icon of a report moves on frame by frame, each for its
// duration, and wraps after its last frame; the icon of the "save" report
// (id 4) has frames 9 and 10 of the table. The report's icon starts from its
// first frame whatever frame an earlier icon had reached.
TEST(LookRoutTimers, TheAnimatedIconStepsThroughItsFrames) {
  look_rig::Run([] {
    Operational();
    AnimIconTimerV = 1;  // an earlier icon's frame counter
    StartStaticReport(REPORTTYPE_SAVE, reinterpret_cast<const u8*>(""));
    EXPECT_EQ(AnimIconTimerV, 0);
    look_rig::TakeSent();
    ASSERT_EQ(AnimIconId, 4);
    const u8 first = AnimIconIndex[4];
    const u32 period = Ticks(AnimIconTable[first].duration);
    const auto changes = Follow(
        [first] {
          for (int k = 0; k < 2; k++)
            if (AnimIGraphic == AnimIconTable[first + k].bitmap) return k;
          return -1;
        },
        Step(period) * 3 + 2);
    // Started at frame 0: 1, 0, 1, each after its frame's time.
    const std::vector<std::pair<int, u32>> want = {{1, 0}, {0, Step(period)}, {1, Step(period)}};
    EXPECT_EQ(changes, want);
    StopStaticReport(REPORTTYPE_SAVE);
  });
}

// The idle animation's frame timer runs while the display is lit; the first
// step due with the light fully off stops it and keeps its place, and the key
// that only wakes the display brings it back, unless a screen runs, the
// browser is active or the test menu is shown.
TEST(LookRoutTimers, TheIdleAnimationWaitsInTheDarkForTheWakingKey) {
  struct Case {
    const char* name;
    u32 flag;
    bool screen;
    bool resumes;
  };
  const Case cases[] = {
      {"idle screen", 0, false, true},
      {"a screen runs", 0, true, false},
      {"browser active", FL_WAP_ACTIVATED, false, false},
      {"test menu", FL_TEST_MENU, false, false},
  };
  // The expiries of the animation's timer the look routed since the last count.
  int expiries = 0;
  const auto steps = [&expiries] { return std::exchange(expiries, 0); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&] {
      Operational();
      AnimationTimerId = IDLE_ANIMATION;
      AnimationTimerV = 0;
      ASSERT_TRUE(DisplayAnimation(0));
      const u16 duration = aduration;
      ASSERT_GT(duration, 0);
      ASSERT_LT(duration, 0xFFFF);
      const u32 period = Ticks(duration);
      g_stages.after_rout = [&expiries] {
        expiries += s_mes.v_IsTimer && s_mes.v_TimerID == 0x00333300u + TIMER_ANIMATION;
      };
      v_din_LcdlightOn = 1;
      lk9_StartFrameTimer(TIMER_ANIMATION, duration);
      look_rig::Wait(3 * period + 2);
      EXPECT_GE(steps(), 3) << "lit: it steps";
      EXPECT_EQ(AnimationTimerId, IDLE_ANIMATION);
      const u8 frame = AnimationTimerV;
      v_din_LcdlightOn = LK_DISPLAY_LIGHT_OFF;
      look_rig::Wait(period + 2);
      EXPECT_EQ(steps(), 1) << "the step that finds it dark";
      EXPECT_EQ(AnimationTimerId, NO_AINMATION);
      EXPECT_EQ(gs_lk_PausedAnimation.v_Id, IDLE_ANIMATION);
      EXPECT_EQ(gs_lk_PausedAnimation.v_Frame, frame);
      EXPECT_EQ(gs_lk_PausedAnimation.v_Duration, duration);
      look_rig::Wait(3 * period);
      EXPECT_EQ(steps(), 0) << "no step while dark";
      look_rig::TakeSent();

      v_din_LcdlightOn = 1;
      gs_look.v_flag |= c.flag;
      if (c.screen) {
        look_rig::Arm(kKeyScreen);
        look_rig::Post(0x3FF8, {}, kSupervisor);  // the screen enters its wait
        ASSERT_NE(gs_look.s_me.v_State, MCC_ZERO_S);
      }
      look_rig::Post(MOBI_HKBD_NO_MEANING_KEY_IND, {});
      look_rig::Wait(3 * period + 2);
      if (c.resumes) {
        EXPECT_EQ(AnimationTimerId, IDLE_ANIMATION);
        EXPECT_EQ(gs_lk_PausedAnimation.v_Id, NO_AINMATION);
        EXPECT_GE(steps(), 3) << "and on it goes";
      } else {
        EXPECT_EQ(AnimationTimerId, NO_AINMATION);
        EXPECT_EQ(gs_lk_PausedAnimation.v_Id, IDLE_ANIMATION) << "still kept for a later key";
        EXPECT_EQ(steps(), 0);
      }
      g_stages.after_rout = nullptr;
      lk_StopTimer(TIMER_ANIMATION);
      gs_look.v_flag &= ~c.flag;
      AnimationTimerId = NO_AINMATION;
      AnimationTimerV = 0;
      gs_lk_PausedAnimation = t_lk_PausedAnimation{};
      look_rig::TakeSent();
    });
  }
}

// The title swing keeps its timer going (11 ticks a row, 217 on the first
// line); with the display light fully off it neither draws nor moves, and
// over the editor's start it moves without drawing.
TEST(LookRoutTimers, TheTitleSwingWaitsInTheDarkAndDrawsNothingOverTheEditorStart) {
  struct Case {
    const char* name;
    u8 light;
    u16 state;
    bool moves, draws;
  };
  const Case cases[] = {
      {"lit", 1, MCC_ZERO_S, true, true},
      {"light off", LK_DISPLAY_LIGHT_OFF, MCC_ZERO_S, false, false},
      {"dimmed", 2, MCC_ZERO_S, true, true},
      {"editor start", 1, MCC_EDIT_START_S, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Operational();
      Title_SwingPos = t_Position_t{};
      Title_SwingPos.x = 11, Title_SwingPos.y = 2, Title_SwingPos.w = 106, Title_SwingPos.h = 17;
      Title_SwingLines = 2;
      Title_SwingCount = 20;
      v_din_LcdlightOn = c.light;
      gs_look.s_me.v_State = c.state;
      lk_StartTimer(TIMER_TITLE_SLIDING, LK_TITLE_SLIDE_TICKS, 0);
      look_rig::TakeSent();
      // Three rows' time.
      look_rig::Wait(3 * Step(LK_TITLE_SLIDE_TICKS));
      const auto sent = look_rig::TakeSent();
      EXPECT_EQ(Title_SwingCount, c.moves ? 23 : 20);
      EXPECT_EQ(sent.empty(), !c.draws) << sent.size();
      lk_StopTimer(TIMER_TITLE_SLIDING);
      gs_look.s_me.v_State = MCC_ZERO_S;
      Vstate_of_SavedContext = MCC_ZERO_S;
      v_din_LcdlightOn = 1;
      Title_SwingCount = 0;
      Title_SwingLines = 0;
      look_rig::TakeSent();
    });
  }
}

// The animation timers of the messaging engine's preset objects (4 frames),
// the media box's pictures (their own frame count, the multimedia message's
// pictures drawn by their own call) and the wallpaper screen (8 frames): each
// expiry draws the next frame, wrapping after the last.
TEST(LookRoutTimers, TheApplicationsAnimationsStepAndWrap) {
  using K = LkAppsAnimCall;
  struct Case {
    const char* name;
    u8 timer;
    std::function<void()> set;
    std::vector<LkAppsAnimCall> want;
  };
  const std::vector<Case> cases = {
      {"preset object",
       33,
       [] { gv_Mg4PresetIndex = 5, gv_Mg4PresetFrame = 2; },
       {{K::kPreset, 5, 3, 0}, {K::kPreset, 5, 0, 0}, {K::kPreset, 5, 1, 0}}},
      {"media box picture",
       40,
       [] { gv_MboxImageIndex = 7, gv_MboxFrames = 2, gv_MboxFrame = 0; },
       {{K::kMboxImage, 7, 1, 0}, {K::kMboxImage, 7, 0, 0}, {K::kMboxImage, 7, 1, 0}}},
      {"multimedia picture",
       40,
       [] { gv_MboxImageIndex = 1, gv_MboxFrames = 3, gv_MboxFrame = 1, gv_MboxMmsImage = 1; },
       {{K::kMboxMmsImage, 1, 2, 0}, {K::kMboxMmsImage, 1, 0, 0}, {K::kMboxMmsImage, 1, 1, 0}}},
      {"picture without frames", 40, [] { gv_MboxImageIndex = 1, gv_MboxFrames = 0; }, {}},
      {"wallpaper",
       41,
       [] { gv_SetWallpaperFrame = 6; },
       {{K::kWallpaper, 0, 7, 0}, {K::kWallpaper, 0, 0, 0}, {K::kWallpaper, 0, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Operational();
      c.set();
      lkapps_stub_TakeAnimCalls();
      // Three expiries, each started anew as the application's drawing would.
      std::vector<LkAppsAnimCall> got;
      for (int k = 0; k < 3; k++) {
        lk_StartTimer(c.timer, 10, 0);
        look_rig::Wait(12);
        for (const auto& call : lkapps_stub_TakeAnimCalls()) got.push_back(call);
      }
      EXPECT_EQ(got, c.want);
      EXPECT_TRUE(look_rig::TakeSent().empty()) << "drawn by the application, not the look";
      gv_Mg4PresetIndex = gv_Mg4PresetFrame = 0;
      gv_MboxImageIndex = gv_MboxFrame = gv_MboxFrames = gv_MboxMmsImage = 0;
      gv_SetWallpaperFrame = 0;
    });
  }
}

// The messaging engine's timer goes on at the engine's period while the
// engine keeps it periodic, else it ends; the engine hears of every expiry
// (event 25).
TEST(LookRoutTimers, TheMessagingEnginesTimerFollowsTheEnginesPeriod) {
  for (const bool periodic : {true, false}) {
    SCOPED_TRACE(periodic ? "periodic" : "one-shot");
    look_rig::Run([periodic] {
      Operational();
      gv_Mg4TimerPeriodic = periodic ? 1 : 0;
      gv_Mg4TimerPeriod = 20;
      lkapps_stub_TakeAnimCalls();
      lk_StartTimer(TIMER_MAGIC4, 5, 0);
      look_rig::Wait(5 + 3 * Step(20) + 2);
      const auto calls = lkapps_stub_TakeAnimCalls();
      const std::size_t want = periodic ? 4 : 1;
      EXPECT_EQ(calls.size(), want);
      for (const auto& call : calls) EXPECT_EQ(call, (LkAppsAnimCall{LkAppsAnimCall::kEngine, 25, 0, 0}));
      lk_StopTimer(TIMER_MAGIC4);
      gv_Mg4TimerPeriodic = 0;
      gv_Mg4TimerPeriod = 0;
    });
  }
}

}  // namespace
