// The idle screen's answers to the widgets: whether the idle screen is the one
// shown (its animation running, no menu, the picture under the bars, and no
// screen script waiting over it: a screen opened over the idle screen leaves
// the animation's id as it was), whether the soft-key bar keeps its
// background, and the indicator bar's plain background or the picture under
// it; the bar drawn accordingly; the radio list's current item.
#include <gtest/gtest.h>

#include "dsc0bitmap.h"
#include "lk0state.h"
#include "lk1look.h"
#include "lk2edit.h"
#include "lk4disp.h"
#include "lk8list.h"
#include "lk8menu.h"
#include "lk8wid.h"
#include "lk9idle.h"
#include "lk9image.h"
#include "lk9ind.h"
#include "lk9mcfn.h"
#include "lkapps_stub.h"
#include "look_rig.h"

namespace {

enum Screen : u8 { kNoScript, kIdleChain, kOtherScreen, kRoutedOverIdle, kRoutedOverOther };

const t_mcc kOtherChain[] = {t_mcc{MCC_GETKEY, 0, 0, 0, 0, nullptr, 0}};

// The look as the case says: the animation, the wallpaper and the animation's height, a menu, the
// screen script.
struct Look {
  u8 anim = IDLE_ANIMATION, wallpaper = 0;
  s16 height = 0;
  bool menu = false;
  Screen screen = kNoScript;
};
void Set(const Look& l) {
  AnimationTimerId = l.anim;
  gv_wallpaper = l.wallpaper;
  aheight = l.height;
  CurrentMenu = l.menu ? 1 : LK_NO_MENU;
  gs_look.v_State = MMI_STATE_OPERATIONAL;
  gs_look.v_InRout = l.screen == kRoutedOverIdle || l.screen == kRoutedOverOther;
  Vstate_of_SavedContext = l.screen == kRoutedOverOther ? MCC_GETKEY_S : MCC_ZERO_S;
  gs_look.s_me.v_State = l.screen == kNoScript ? MCC_ZERO_S : MCC_START;
  gs_look.s_me.p_mcc = l.screen == kIdleChain ? &mcc_lk_idle_screen[9] : kOtherChain;
}
void Reset() {
  Set(Look{});
  AnimationTimerId = NO_AINMATION;
  gs_look.v_InRout = false;
  gs_look.s_me.p_mcc = nullptr;
  FolderCloseId = 0;
  gv_fullsize_wallpaper = 0;
  gv_lkapps_AccFailure = 0;
  AnimIconId = 0;
}

TEST(LookIdleChecks, TheIdleScreenIsTheOneShown) {
  struct Case {
    const char* what;
    Look look;
    bool idle, soft_back;
  };
  const Case cases[] = {
      {"the idle screen with a picture", {IDLE_ANIMATION, 3, 0, false, kNoScript}, true, false},
      {"the idle chain drawing it", {IDLE_ANIMATION, 3, 0, false, kIdleChain}, true, false},
      {"a screen waiting over it, the idle animation's id left",
       {IDLE_ANIMATION, 3, 0, false, kOtherScreen},
       false,
       false},
      {"an event routed over the idle screen", {IDLE_ANIMATION, 3, 0, false, kRoutedOverIdle}, true, false},
      {"an event routed over another screen", {IDLE_ANIMATION, 3, 0, false, kRoutedOverOther}, false, false},
      {"a menu shown", {IDLE_ANIMATION, 3, 0, true, kNoScript}, false, false},
      {"another animation", {MBOX_ANIMATION, 3, 0, false, kNoScript}, false, false},
      {"no wallpaper: the bars keep their backgrounds", {IDLE_ANIMATION, 8, 0, false, kNoScript}, false, true},
      {"an animation as tall as the screen", {IDLE_ANIMATION, 9, 128, false, kNoScript}, true, false},
      {"a short animation", {IDLE_ANIMATION, 9, 97, false, kNoScript}, false, true},
  };
  look_rig::Run([&cases] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Set(c.look);
      EXPECT_EQ(Chk_Idle_state(), c.idle);
      EXPECT_EQ(Chk_SoftBack_state(), c.soft_back);
    }
    Reset();
  });
}

TEST(LookIdleChecks, TheIndicatorBarsBackground) {
  struct Case {
    const char* what;
    Look look;
    u8 folder_closed, fullsize, acc_failure, anim_icon;
    bool on, off;
  };
  const Look idle{IDLE_ANIMATION, 3, 0, false, kNoScript};
  const Case cases[] = {
      {"the idle screen with a picture", idle, 0, 0, 0, 0, false, true},
      {"a full-size wallpaper", idle, 0, 1, 0, 0, true, true},
      {"the access application failed", idle, 0, 0, 1, 0, true, true},
      {"no wallpaper", {IDLE_ANIMATION, 8, 0, false, kNoScript}, 0, 0, 0, 0, false, false},
      {"a tall animation", {IDLE_ANIMATION, 9, 98, false, kNoScript}, 0, 0, 0, 0, false, true},
      {"a menu shown", {IDLE_ANIMATION, 3, 0, true, kNoScript}, 0, 0, 0, 0, false, false},
      {"a report's animated icon", idle, 0, 0, 0, 3, false, false},
      {"a screen waiting over the idle screen", {IDLE_ANIMATION, 3, 0, false, kOtherScreen}, 0, 0, 0, 0, false, false},
      {"the folder closed, a screen over the idle screen",
       {IDLE_ANIMATION, 3, 0, false, kOtherScreen},
       1,
       0,
       0,
       0,
       false,
       true},
      {"the folder closed, no wallpaper", {IDLE_ANIMATION, 8, 0, false, kOtherScreen}, 1, 0, 0, 0, false, false},
  };
  look_rig::Run([&cases] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Set(c.look);
      FolderCloseId = c.folder_closed;
      gv_fullsize_wallpaper = c.fullsize;
      gv_lkapps_AccFailure = c.acc_failure;
      AnimIconId = c.anim_icon;
      EXPECT_EQ(Chk_IndicatorBack_state_on(), c.on);
      EXPECT_EQ(Chk_IndicatorBack_state_off(), c.off);
    }
    Reset();
  });
}

// The bar (0, 0, 128, 14) on the dark skin: the picture's top from screen 1 on the idle screen; the
// plain background under a screen opened over it and with a full-size wallpaper (whose mark goes).
TEST(LookIdleChecks, TheIndicatorBarTakesThePictureOnlyOnTheIdleScreen) {
  constexpr u16 kPicture = 0x1234;
  struct Case {
    const char* what;
    Screen screen;
    u8 fullsize;
    bool picture;
  };
  const Case cases[] = {{"the idle screen", kNoScript, 0, true},
                        {"a screen over it", kOtherScreen, 0, false},
                        {"a full-size wallpaper", kNoScript, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      LcdPattern = 0;
      Set(Look{IDLE_ANIMATION, 3, 0, false, c.screen});
      gv_fullsize_wallpaper = c.fullsize;
      for (int i = 0; i < 128 * 14; ++i) vScreenMem[1][i] = kPicture, vScreenMem[0][i] = 0x4321;
      lk_DisplayIndicator(1, 1);
      // A corner no indicator covers.
      EXPECT_EQ(vScreenMem[0][13 * 128 + 64], c.picture ? kPicture : 0x0000);
      EXPECT_EQ(gv_fullsize_wallpaper, 0);
      Reset();
      look_rig::TakeSent();
    });
  }
}

TEST(LookIdleChecks, TheRadioListsCurrentItem) {
  look_rig::Run([] {
    SetCurListRadio(4, 2);
    EXPECT_EQ(CurrentList, 4);
    EXPECT_EQ(DspList.CurList, 4);
    EXPECT_EQ(gv_RadioOn, 2);
    SetCurListRadio(LK_LIST_NO_POSITION, 0);
  });
}

}  // namespace
