// The engine's idle chain as the idle hook starts it in the operational state:
// it runs to its end through the called stand-in chains (the machine stays
// able to draw), asks for the plain keypad configuration, starts the idle animation and
// refreshes the whole screen; while the idle animation runs its frames, the
// kernel pools do not fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hsc0msg.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk2edit.h"
#include "lk4disp.h"
#include "lk8menu.h"
#include "lk9idle.h"
#include "lk9image.h"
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
