// The idle screen's answers to the widgets: whether the idle screen is the one
// shown (its animation running, no menu, the picture under the bars, and no
// screen script waiting over it: a screen opened over the idle screen leaves
// the animation's id as it was), whether the soft-key bar keeps its
// background, and the indicator bar's plain background or the picture under
// it; the bar drawn accordingly; the radio list's current item.
#include <gtest/gtest.h>

#include "call.h"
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
#include "screen_region.h"

namespace {

enum Screen : u8 { kNoScript, kIdleChain, kOtherScreen, kRoutedOverIdle, kRoutedOverOther };

const t_mcc kOtherChain[] = {t_mcc{MCC_GETKEY, 0, 0, 0, 0, nullptr, 0}};

// The look as the case says: the animation, the wallpaper and the animation's height, a menu, the
// screen script, the idle animation the idle screen keeps (0 after a call animation) and the menu
// type (the root machine's keys set it for the screen they open from the idle screen).
struct Look {
  u8 anim = IDLE_ANIMATION, wallpaper = 0;
  s16 height = 0;
  bool menu = false;
  Screen screen = kNoScript;
  u8 saved = IDLE_ANIMATION, menu_type = MENU_NONE;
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
  SaveIdleAnimation = l.saved;
  gs_look.s_me.s_MenuStack.v_MenuType = l.menu_type;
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
      {"a screen opened from the idle screen (its menu type)",
       {IDLE_ANIMATION, 3, 0, false, kOtherScreen, IDLE_ANIMATION, MENU_CALLLOG},
       0,
       0,
       0,
       0,
       false,
       false},
      {"a call animation drawn since the idle animation started",
       {IDLE_ANIMATION, 3, 0, false, kNoScript, NO_AINMATION},
       0,
       0,
       0,
       0,
       false,
       false},
      {"the calendar's animation", {IDLE_ANIMATION_CALENDAR, 3, 0, false, kNoScript}, 0, 0, 0, 0, false, false},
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
                        {"a screen opened from it", kOtherScreen, 0, false},
                        {"a full-size wallpaper", kNoScript, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      LcdPattern = 0;
      Set(Look{IDLE_ANIMATION, 3, 0, false, c.screen, IDLE_ANIMATION,
               c.screen == kOtherScreen ? MENU_MAIN : MENU_NONE});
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

namespace {
// The call animation started by MCC_ANIMATION (mode 2) on a white screen 0.
void StartCallAnimation() {
  for (auto& p : vScreenMem[0]) p = DSC_WHITE;
  static const t_mcc start[] = {t_mcc{MCC_ANIMATION, 2, CALLING_ANIMATION, 0, 0, nullptr, 0},
                                t_mcc{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
  t_me me = gs_look.s_me;
  me.p_mcc = start;
  MCFN_MCC_ANIMATION(&me);
}
// The screen holds the picture at the picture's place.
bool Shows(const IconTable_t& f) {
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const int i = 2 * (y * f.width + x);
      if (vScreenMem[0][(f.y + y) * 128 + f.x + x] != static_cast<u16>(f.bitmap[i] | (f.bitmap[i + 1] << 8)))
        return false;
    }
  return true;
}
}  // namespace

// A call animation's frame carries the icon of the call's alternate line (the call application's
// line 1 or 2, at the icon's own place over the picture); without a line, or with a line the icon
// table has no icon for, the picture alone. The idle animation the idle screen kept is given up, so
// that the indicator bar takes no picture from the wallpaper until the idle animation runs again.
TEST(LookIdleChecks, TheCallAnimationShowsTheLineIconAndTheIdleScreenGivesUpItsAnimation) {
  struct Case {
    u8 line;
    int icon;  // index into MainAlsIconTable, -1 none
  } cases[] = {{1, 0}, {2, 1}, {0, -1}, {3, -1}};
  look_rig::Run([&cases] {
    for (const Case& c : cases) {
      SCOPED_TRACE(int(c.line));
      SaveIdleAnimation = IDLE_ANIMATION;
      gv_AlsLine_info = c.line;
      StartCallAnimation();
      EXPECT_EQ(SaveIdleAnimation, NO_AINMATION);
      const IconTable_t& picture = AnimationTable[MenuIndex[CALLING_ANIMATION]];
      for (int k = 0; k < LK_ALS_LINES; ++k) EXPECT_EQ(Shows(MainAlsIconTable[k]), k == c.icon) << k;
      const IconTable_t& corner = MainAlsIconTable[0];
      if (c.icon < 0) {  // the picture's colour where an icon would stand
        EXPECT_EQ(vScreenMem[0][corner.y * 128 + corner.x],
                  look_rig::PicturePixel(picture.bitmap, picture.width, corner.x - picture.x, corner.y - picture.y));
      }
    }
    gv_AlsLine_info = 0;
    AnimationTimerId = NO_AINMATION;
    lk_StopTimer(TIMER_ANIMATION);
  });
}
