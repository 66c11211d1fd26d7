// The sound, light, image, indicator and display instructions: each acts at
// once and moves on, so a chain of them reaches a key wait in the same event;
// the melody levels come from the sound settings, the script timers count
// their durations in kernel ticks and keep their sequence chains, the clears
// take text-line bands, the soft keys show the exit icon for the exit ids,
// and the frame animations run on their timer. Also the look's state checks
// and the 12/24-hour conversion.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "dsc0bitmap.h"
#include "dsc0low.h"
#include "hfd2pro.h"
#include "hmel.h"
#include "hw.h"
#include "lk1look.h"
#include "lk4disp.h"
#include "lk6rest.h"
#include "lk7icon.h"
#include "lk8wid.h"
#include "lk9image.h"
#include "lk9mcfn.h"
#include "look_rig.h"
#include "screen_region.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "settings.h"

namespace {

using look_rig::g_stages;

constexpr t_mcc Op(u8 op, u8 a1 = 0, u16 a2 = 0, u16 a3 = 0, u16 a4 = 0, const void* link = nullptr, u16 a5 = 0) {
  return t_mcc{op, a1, a2, a3, a4, link, a5};
}
// Runs one instruction on the running machine; it must move to the next one.
void Run1(const t_mcc* m) {
  gs_look.s_me.p_mcc = m;
  EXPECT_EQ(lk1_run_mcc(m->v_ctrl_code, &gs_look.s_me), LK_GO_ON) << int(m->v_ctrl_code);
  EXPECT_EQ(gs_look.s_me.p_mcc, m + 1) << int(m->v_ctrl_code);
}
u16 Pixel(int x, int y) { return vScreenMem[0][y * LCD_WIDTH + x]; }
// The start requests to the melody process: command, id (the file id), level, the ring-melody bit of the priority.
struct Mel {
  int cmd, id, level, priority;
  bool operator==(const Mel&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Mel& m) {
  return o << "{" << m.cmd << ", " << m.id << ", " << m.level << ", " << m.priority << "}";
}
std::vector<Mel> Melodies() {
  constexpr std::size_t kFile = offsetof(t_hm_StartMelodyReq, v_MelodyFileId) - sizeof(t_MsgHeader);
  std::vector<Mel> v;
  for (const auto& s : look_rig::TakeSent()) {
    EXPECT_EQ(s.to, PROCESS_MEL);
    if (s.to != PROCESS_MEL) continue;
    if (s.body[0] == 0)
      v.push_back(Mel{0, s.body[kFile] | s.body[kFile + 1] << 8, s.body[2], s.body[3] & 0x80});
    else
      v.push_back(Mel{s.body[0], s.body[1], s.body[2], 0});
  }
  return v;
}

TEST(LookOpcodes, MelodyLevelsComeFromTheSoundSettings) {
  look_rig::Run([] {
    // Ring melodies (70 to 102): bits 15 to 18 of block 0x0F06's first word
    // (high byte first); the others bits 17 to 19 of block 0x0F01's.
    u8* ring = hfd2_30ReadBlockNameInRamImage(0x0F06);
    u8* sound = hfd2_30ReadBlockNameInRamImage(0x0F01);
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(sound, nullptr);
    const u32 rw = (4u << 15), sw = (3u << 17);
    for (int k = 0; k < 4; ++k) {
      ring[k] = static_cast<u8>(rw >> (24 - 8 * k));
      sound[k] = static_cast<u8>(sw >> (24 - 8 * k));
    }
    keytone_volume = 2;
    const struct {
      const char* what;
      u8 id, action;
      u32 flags;
      u8 power;
      std::vector<Mel> want;
    } cases[] = {
        {"ring melody 86", 86, 0, 0, 1, {{0, 86, 4, 0}}},
        {"melody 59", 59, 0, 0, 1, {{0, 59, 3, 0}}},
        {"melody 54 in a call", 54, 0, FL_INCALL, 1, {{0, 54, 2, 0}}},
        {"power tone, setting off", 130, 2, 0, 0, {}},
        {"power tone", 130, 2, 0, 1, {{0, 130, 2, 0x80}}},
        {"power tone in a call", 130, 2, FL_INCALL, 1, {{0, 130, 1, 0x80}}},
        {"connection tone, setting off", 131, 2, 0, 1, {}},
        {"another fixed tone", 99, 2, 0, 1, {{0, 99, 5, 0}}},
        {"stop melody 0, type 3: the continue mark cleared", 0, 3, 0, 1, {}},
    };
    for (const auto& c : cases) {
      gs_look.v_flag = c.flags;
      gv_power_onoff = c.power;
      gv_ConnectionTone = 0;
      Flag_For_Yamaha_Play_Continue = c.action == 3 ? 1 : 0;
      const t_mcc m[] = {Op(MCC_MELODY, c.id, c.action)};
      Run1(m);
      EXPECT_EQ(Melodies(), c.want) << c.what;
      if (c.action == 3) {
        EXPECT_EQ(Flag_For_Yamaha_Play_Continue, 0) << c.what;
      }
    }
    gs_look.v_flag = 0;
  });
}

TEST(LookOpcodes, TheVibratorStopsByTheAlertType) {
  look_rig::Run([] {
    const struct {
      u8 alert, counter, quiet;
      bool stops;
    } cases[] = {
        {2, 2, 0, true},   // vibrate then ring: still in its first cycles
        {2, 5, 0, false},  // ringing by now: the vibration runs on
        {2, 5, 1, true},   // no message alert: quiet mode stops the one vibrator {1, 9, 0, true}, {3, 9, 0, true}, {0,
                           // 0, 1, true},  // another type: quiet mode decides
        {0, 0, 0, false},
    };
    for (const auto& c : cases) {
      mmi_alert_type = c.alert, mmi_vib_counter = c.counter, mmi_quiet_mode_onoff = c.quiet;
      mmi_vib_on_flag = 1;
      hw_write16(LK_VIBRATOR_PORT, static_cast<u16>(hw_read16(LK_VIBRATOR_PORT) | LK_VIBRATOR_BIT));
      const t_mcc m[] = {Op(MCC_MELODY, 0, 4)};
      Run1(m);
      EXPECT_EQ((hw_read16(LK_VIBRATOR_PORT) & LK_VIBRATOR_BIT) == 0, c.stops) << int(c.alert) << " " << int(c.counter);
      EXPECT_EQ(mmi_vib_on_flag == 0, c.stops) << int(c.alert) << " " << int(c.counter);
    }
    mmi_quiet_mode_onoff = 0;
    look_rig::TakeSent();
  });
}

TEST(LookOpcodes, ScriptTimersCountTicksAndKeepTheirSequence) {
  look_rig::Run([] {
    static const t_mcc sequence[] = {Op(MCC_EXIT)};
    // TIMER_DISP for 3 s: 3,000,000 us of 9,230 us ticks, plus one.
    const t_mcc disp[] = {Op(MCC_TIMER, 2, 0, 0, 3, sequence)};
    Run1(disp);
    EXPECT_EQ(RtkTimerExtractValue(lk_TimerIdentity(TIMER_DISP)), 326u);
    // The idle-screen timer for 2 minutes keeps its chain.
    const t_mcc idle[] = {Op(MCC_TIMER, 5, 0, 1, 2, sequence)};
    Run1(idle);
    EXPECT_EQ(RtkTimerExtractValue(lk_TimerIdentity(5)), 120000000u / 9230 + 1);
    EXPECT_EQ(gs_look.p_IdleScreenTimerSequence, sequence);
    // Milliseconds: animation-frame ticks.
    const t_mcc ms[] = {Op(MCC_TIMER, 9, 0, 2, 500)};
    Run1(ms);
    EXPECT_EQ(RtkTimerExtractValue(lk_TimerIdentity(TIMER_ANIMATION)), (500u * 1000 / 4615) / 2 + 1);
    // A stop leaves the stored chain; an unknown number is the no-key timer.
    lk_StartTimer(TIMER_NO_KEY, 1000, 0);
    const t_mcc stops[] = {Op(MCC_TIMER, 5, 1), Op(MCC_TIMER, 16, 1)};
    Run1(&stops[0]);
    Run1(&stops[1]);
    EXPECT_EQ(RtkTimerExtractValue(lk_TimerIdentity(5)), 0u);
    EXPECT_EQ(RtkTimerExtractValue(lk_TimerIdentity(TIMER_NO_KEY)), 0u);
    EXPECT_EQ(gs_look.p_IdleScreenTimerSequence, sequence);
    // MCC_STOP_TIMER names the kernel identity's low half: 0x3309 is TIMER_ANIMATION.
    const t_mcc stop[] = {Op(MCC_STOP_TIMER, 0, 0x3309)};
    Run1(stop);
    EXPECT_EQ(RtkTimerExtractValue(lk_TimerIdentity(TIMER_ANIMATION)), 0u);
    EXPECT_EQ(RtkTimerExtractValue(lk_TimerIdentity(TIMER_DISP)), 326u) << "the others run on";
    lk_StopTimer(TIMER_DISP);
  });
}

TEST(LookOpcodes, ClearDisplayTakesTextLineBands) {
  look_rig::Run([] {
    LcdPattern = 1;  // the light skin: 0xFFFF paints 0xF79F
    const struct {
      u8 op;
      u16 a2;
      int y0, y1;
      bool refresh;
    } cases[] = {
        {MCC_CLEAR_DISPLAY, 0x23, 32, 80, true},  // lines 2 to 4
        {MCC_CLEAR_DISPLAYINVALID, 0x11, 16, 32, false},
        {MCC_CLEAR_DISPLAY, 26, 0, 128, true},  // the whole screen
    };
    for (const auto& c : cases) {
      for (auto& p : vScreenMem[0]) p = 0x1234;
      const t_mcc m[] = {Op(c.op, 0, c.a2)};
      Run1(m);
      for (int y = 0; y < 128; ++y) {
        const bool in = y >= c.y0 && y < c.y1;
        ASSERT_EQ(Pixel(5, y), in ? 0xF79F : 0x1234) << "0x" << std::hex << c.a2 << std::dec << " row " << y;
      }
      EXPECT_EQ(!look_rig::TakeSent().empty(), c.refresh);
    }
    LcdPattern = 0;
  });
}

TEST(LookOpcodes, BoxColoursAndTheFirstFrameOfAPicture) {
  look_rig::Run([] {
    SoftColor = 0x2345;
    const t_mcc fmt[] = {Op(MCC_SETFMT, 0, 20, 30, 10, nullptr, 5)};
    Run1(fmt);
    const struct {
      u8 a1;
      u16 a2, colour;
    } boxes[] = {{1, GB_SOFT_COLOR, 0x2345}, {0, GB_SOFT_COLOR, 0xFFF2}, {0, 0x1357, 0x1357}};
    for (const auto& b : boxes) {
      const t_mcc m[] = {Op(MCC_BOXFILL, b.a1, b.a2, 0)};
      Run1(m);
      EXPECT_EQ(Pixel(20, 30), b.colour) << int(b.a1) << " " << b.a2;
      EXPECT_EQ(Pixel(29, 34), b.colour);
    }
    EXPECT_TRUE(look_rig::TakeSent().empty()) << "a3 0: no refresh";
    // MCC_SET_ANIMATION: 1 to 11 the animation table's pictures 0 to 10, any other the built-in picture 0.
    const struct {
      u8 a1;
      const IconTable_t& frame;
    } pictures[] = {{1, AnimationTable[0]}, {5, AnimationTable[16]}, {0, AnimationTable[40]}, {12, AnimationTable[40]}};
    for (const auto& p : pictures) {
      for (auto& px : vScreenMem[0]) px = 0x1234;
      lk6_InitRestoreProc();
      const t_mcc m[] = {Op(MCC_SET_ANIMATION, p.a1)};
      Run1(m);
      EXPECT_TRUE(look_rig::ShowsPicture(p.frame.bitmap, p.frame.width, p.frame.height, p.frame.x, p.frame.y))
          << int(p.a1);
      EXPECT_EQ(gs_look.s_me.a_RestoreProc[0].v_RestoreType, RESTORE_IMAGE) << int(p.a1);
    }
    lk6_InitRestoreProc();
    look_rig::TakeSent();
  });
}

TEST(LookOpcodes, SoftKeyBarShowsTheExitIconForTheExitIds) {
  look_rig::Run([] {
    const auto* select = reinterpret_cast<const u8*>("Select");
    const auto* back = reinterpret_cast<const u8*>("Back");
    const struct {
      u8 app;
      u16 left, right;
      const u8 *l, *r;
      u8 li, ri;
    } cases[] = {
        {5, 45, 44, select, nullptr, 0, SK_EXIT},          // an exit id on the right: the exit icon
        {22, 44, 44, nullptr, nullptr, SK_EXIT, SK_EXIT},  // the toolkit's exit on both sides
        {22, 45, 14, select, back, 0, 0},
    };
    for (const auto& c : cases) {
      DrawSoftkey(c.l, c.li, c.r, c.ri, nullptr, 0, 0);
      const std::vector<u16> want(&vScreenMem[0][111 * LCD_WIDTH], &vScreenMem[0][128 * LCD_WIDTH]);
      for (auto& p : vScreenMem[0]) p = 0x1234;
      const t_mcc m[] = {Op(MCC_SKDISPLAY, c.app, 0, c.left, c.right)};
      Run1(m);
      EXPECT_EQ(std::vector<u16>(&vScreenMem[0][111 * LCD_WIDTH], &vScreenMem[0][128 * LCD_WIDTH]), want)
          << int(c.app) << " " << c.left << " " << c.right;
      EXPECT_EQ(gs_Softkey.v_sg, c.app);
      EXPECT_EQ(gs_Softkey.v_left, c.left);
      EXPECT_EQ(gs_Softkey.v_right, c.right);
    }
    look_rig::TakeSent();
  });
}

TEST(LookOpcodes, AnimationsRunOnTheirTimerAndTheIdleOneOnlyRedraws) {
  look_rig::Run([] {
    // Main-menu item 1 started: frame 0 at (0, 21), then frames 1 to 3 every 75 ms; the fourth is still.
    const t_mcc start[] = {Op(MCC_ANIMATION, 2, MENU1_ANIMATION)};
    Run1(start);
    EXPECT_EQ(AnimationTimerId, MENU1_ANIMATION);
    EXPECT_EQ(Pixel(0, 21), AnimationTable[0].bitmap[0] | AnimationTable[0].bitmap[1] << 8);
    look_rig::Wait(3 * (((75 * 1000) / 4615) / 2 + 1 + 1));
    EXPECT_EQ(AnimationTimerV, 3);
    EXPECT_TRUE(look_rig::ShowsPicture(AnimationTable[3].bitmap, 42, 30, 0, 21));
    EXPECT_EQ(RtkTimerExtractValue(lk_TimerIdentity(TIMER_ANIMATION)), 0u) << "a still frame";
    // Stopped by its id.
    const t_mcc stop[] = {Op(MCC_ANIMATION, 3, MENU1_ANIMATION)};
    Run1(stop);
    EXPECT_EQ(AnimationTimerId, NO_AINMATION);

    // The idle animation already running with wallpaper 3: mode 4 only redraws the idle text
    // block (the entry mark forces it, and the drawing clears it); the root machine's idle
    // choice is not asked again.
    AnimationTimerId = IDLE_ANIMATION;
    AnimationTimerV = 0;
    gv_wallpaper = 3;
    gv_idle_inout = 1;
    g_stages.trace.clear();
    const t_mcc idle[] = {Op(MCC_ANIMATION, 4, IDLE_ANIMATION)};
    Run1(idle);
    EXPECT_EQ(gv_idle_inout, 0);
    EXPECT_TRUE(g_stages.trace.empty());
    EXPECT_EQ(RtkTimerExtractValue(lk_TimerIdentity(TIMER_ANIMATION)), 0u);
    // The message-sending picture (128 x 65 at (0, 14)) with the band under it cleared to the dark skin's black.
    AnimationTimerId = NO_AINMATION;
    for (auto& p : vScreenMem[0]) p = 0x1234;
    const t_mcc sending[] = {Op(MCC_ANIMATION, 2, SMS_SENDING_ANIMATION)};
    Run1(sending);
    EXPECT_EQ(Pixel(5, 78), look_rig::PicturePixel(AnimationTable[44].bitmap, 128, 5, 64));
    EXPECT_EQ(Pixel(5, 79), 0x0000);
    EXPECT_EQ(Pixel(5, 127), 0x0000);
    EXPECT_EQ(Pixel(5, 13), 0x1234) << "above the picture";
    lk_StopTimer(TIMER_ANIMATION);
    // The wallpaper animation's frames are the media box's: none here, reported and nothing drawn.
    AnimationTimerId = NO_AINMATION;
    const t_mcc wall[] = {Op(MCC_ANIMATION, 2, WALLPAPER_ANIMATION)};
    Run1(wall);
    EXPECT_EQ(RtkTimerExtractValue(lk_TimerIdentity(TIMER_ANIMATION)), 0u);
    look_rig::TakeSent();
  });
}

TEST(LookOpcodes, AWallpaperFileThatCannotBeShownLeavesTheDefaultWallpaper) {
  look_rig::Run([] {
    // A downloaded wallpaper named in the settings, but no such file in the store.
    u8* name = hfd2_30ReadBlockNameInRamImage(0x0F74);
    ASSERT_NE(name, nullptr);
    std::memcpy(name, "sunset.wpp", 11);
    gv_wallpaper = 60;
    for (auto& p : vScreenMem[0]) p = 0x1234;
    const t_mcc idle[] = {Op(MCC_ANIMATION, 2, IDLE_ANIMATION)};
    Run1(idle);
    EXPECT_EQ(AnimationTimerId, IDLE_ANIMATION);
    // The default wallpaper (frame 40 of the animation table) fills the body under the bar.
    EXPECT_EQ(Pixel(64, 64), look_rig::PicturePixel(AnimationTable[40].bitmap, 128, 64, 64));
    EXPECT_EQ(aduration, AnimationTable[40].duration);
    look_rig::TakeSent();
  });
}

TEST(LookOpcodes, AChainOfThemReachesTheKeyWaitInOneEvent) {
  static const t_mcc chain[] = {Op(MCC_MELODY, 0, 3),
                                Op(MCC_LED, 0, 1, 2, 3),
                                Op(MCC_SET_INDICATOR, 7, 1, 1),
                                Op(MCC_DISPLAY_INDICATOR, 2),
                                Op(MCC_ICON_ENABLE),
                                Op(MCC_CLEAR_DISPLAY, 0, 0x12),
                                Op(MCC_SETFMT, 0, 10, 20, 30, nullptr, 40),
                                Op(MCC_BOXFILL, 0, 0x1234, 0),
                                Op(MCC_SET_KEYBOARD, 8),
                                Op(MCC_GETKEY)};
  look_rig::Run([] {
    gs_look.s_me.v_IndicatorMainDisplay = 1;
    std::memset(vScreenMem[0], 0, sizeof vScreenMem[0]);
    look_rig::Arm(chain);
    look_rig::Post(0x2C0B);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_S);
    EXPECT_EQ(gs_look.s_me.v_IndicatorMainDisplay, 0) << "MCC_DISPLAY_INDICATOR with a1 2";
    EXPECT_EQ(Pixel(10, 20), 0x1234) << "the format window filled";
    EXPECT_EQ(Pixel(39, 59), 0x1234);
    EXPECT_EQ(Pixel(40, 60), 0x0000);
    look_rig::TakeSent();
  });
}

TEST(LookState, TwelveAndTwentyFourHourTimes) {
  const struct {
    Time_t in;
    u8 format;
    Time_t out;
  } cases[] = {
      {{0, 30, 0, 0, 0}, 1, {0, 30, 12, 1, 0}},   // 00:30 -> 12:30 AM
      {{0, 15, 12, 0, 0}, 1, {0, 15, 12, 1, 1}},  // 12:15 -> 12:15 PM
      {{0, 5, 23, 0, 0}, 1, {0, 5, 11, 1, 1}},    // 23:05 -> 11:05 PM
      {{0, 15, 12, 1, 1}, 0, {0, 15, 12, 0, 1}},  // 12:15 PM -> 12:15
      {{0, 5, 12, 1, 0}, 0, {0, 5, 0, 0, 0}},     // 12:05 AM -> 00:05
      {{0, 5, 3, 1, 1}, 0, {0, 5, 15, 0, 1}},     // 3:05 PM -> 15:05
      {{0, 5, 3, 1, 2}, 0, {0, 5, 3, 1, 2}},      // no AM or PM: unchanged
      {{0, 5, 3, 0, 0}, 0, {0, 5, 3, 0, 0}},      // already 24-hour
      {{0, 5, 3, 0, 0}, 2, {0, 5, 3, 0, 0}},      // another format
  };
  for (const auto& c : cases) {
    Time_t t = c.in;
    lk_ChangeTimeFormat(&t, c.format);
    EXPECT_EQ(std::memcmp(&t, &c.out, sizeof t), 0)
        << int(c.in.hrs) << ":" << int(c.in.mins) << " to " << int(c.format);
  }
}

TEST(LookState, MainLcdIconsAndTheOtherChecks) {
  look_rig::Run([] {
    EnableMainLcdIcon();
    CurrentMenu = 3;  // a menu shown
    EXPECT_EQ(CheckMainLcdIcon(9), 0);
    EXPECT_EQ(CheckMainLcdIcon(8), 1);
    EXPECT_EQ(CheckMainLcdIcon(11), 1);
    CurrentMenu = 255;
    EXPECT_EQ(CheckMainLcdIcon(9), 1);
    AnimationTimerId = OFF_ANIMATION;
    EXPECT_EQ(CheckMainLcdIcon(9), 0);
    DisableMainLcdIcon();
    EXPECT_EQ(CheckMainLcdIcon(1), 0);
    AnimationTimerId = POWERON_TIMER;
    EXPECT_FALSE(CheckPowerOnState());
    EXPECT_TRUE(CheckPowerOnTimerState());
    AnimationTimerId = NO_AINMATION;
    gs_look.v_State = MMI_STATE_WAP;
    EXPECT_TRUE(CheckIdleState());
    gs_look.v_State = MMI_STATE_WAIT;
    EXPECT_FALSE(CheckIdleState());
    gs_look.v_flag = FL_AT_CALL;
    EXPECT_TRUE(CheckInAtCallState());
    EXPECT_FALSE(CheckSwitchOffState());
    gs_look.v_flag = 0;
  });
}

}  // namespace
