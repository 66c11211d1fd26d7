// The look's routing stage: the running screen is set aside while the routed
// chains run on a scratch machine and comes back untouched; the indications
// the root state does not expect are dropped; the key lock's emergency entry;
// the look's own timer expiries on the simulated clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "call.h"
#include "lk0state.h"
#include "lk1look.h"
#include "lk1stage.h"
#include "lk2key.h"
#include "lk2rep.h"
#include "lk3ebuf.h"
#include "lkapps.h"
#include "look_rig.h"
#include "rtkconf.h"
#include "script_ops.h"

namespace {

using look_rig::g_stages;
using look_rig::V;
using script_ops::Op;

constexpr u8 kSupervisor = 30;  // a sender other than the editor process
constexpr u16 kAllKeys = 0xFFFF;
const t_mcc kKeyScreen[] = {Op(MCC_GETKEY, 0, 0, kAllKeys), Op(MCC_GETKEY, 0, 0, kAllKeys), Op(MCC_EXIT)};

// Starts a running screen waiting for a key, with a text in its edit buffer,
// in the operational root state with the look's own routing.
void KeyScreen() {
  g_stages.engine_rout = true;
  gs_look.v_State = MMI_STATE_OPERATIONAL;
  look_rig::Arm(kKeyScreen);
  look_rig::Post(0x3FF8, {}, kSupervisor);  // a request: reaches the screen, which enters its wait
  ASSERT_EQ(gs_look.s_me.v_State, MCC_GETKEY_S);
  lk3_2WriteEditBuffer("abc");
  look_rig::TakeSent();
}

V CbBody(u16 id) {
  V b(88, 0);
  b[24] = static_cast<u8>(id);
  b[25] = static_cast<u8>(id >> 8);
  return b;
}

struct RoutCase {
  const char* name;
  u16 op;
  V body;
  u8 from;
  u8 answer;     // 1 consumed, 2 passed on
  u8 cb_update;  // the cell-broadcast idle-update mark afterwards
};

TEST(LookRout, TheRunningScreenComesBackUntouched) {
  const RoutCase cases[] = {
      {"clock minute", 0x211B, {}, kSupervisor, 2, 0},
      {"cell broadcast 0x1000", 0x2813, CbBody(0x1000), kSupervisor, 1, 1},
      {"cell broadcast 0xA000", 0x2813, CbBody(0xA000), kSupervisor, 1, 0},
      {"cell broadcast cut short", 0x2813, V(10, 0), kSupervisor, 1, 0},
      {"short message received", 0x2723, V(40, 0), kSupervisor, 1, 0},
      {"unexpected indication", 0x3FFB, {}, kSupervisor, 1, 0},
      {"unexpected indication of the editor", 0x3FFB, {}, 55, 2, 0},
      {"confirmation", 0x3FF9, {}, kSupervisor, 2, 0},
      {"cell-broadcast status", 0x2833, {}, kSupervisor, 1, 0},
      {"message list status", 0x2783, {}, kSupervisor, 2, 0},
      {"incoming call set-up", 0x2DBB, {}, kSupervisor, 1, 0},
      {"toolkit menu", 0x3663, {}, kSupervisor, 1, 0},
      {"network services", 0x2C6B, {}, kSupervisor, 2, 0},
      {"key released", 0x3763, {}, 55, 1, 0},
  };
  for (const RoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      KeyScreen();
      gv_CbIdleUpdate = 0;
      static t_me before;
      std::memcpy(&before, &gs_look.s_me, sizeof before);
      const t_InterfaceLookSg ebuf = gs_InterfaceLookSg;
      bool same = false, texts = false;
      g_stages.after_rout = [&] {
        same = std::memcmp(&before, &gs_look.s_me, sizeof before) == 0;
        texts = look_rig::EditTexts(1) == std::vector<std::string>{"abc"} &&
                gs_InterfaceLookSg.s_EditBuffer.a_Entry == ebuf.s_EditBuffer.a_Entry;
      };
      look_rig::Post(c.op, c.body, c.from);
      EXPECT_TRUE(same) << "the machine changed under the routing";
      EXPECT_TRUE(texts) << "the edit buffer changed under the routing";
      EXPECT_EQ(g_stages.rout_answer, c.answer);
      EXPECT_EQ(gv_CbIdleUpdate, c.cb_update);
      look_rig::TakeSent();
      look_rig::TakeTones();
    });
  }
}

// The emergency numbers typed with the key lock on: a digit that cannot go on
// empties the entry, the third digit of 112, 911 or 999 completes it.
TEST(LookRout, TheKeyLockTakesTheEmergencyNumbers) {
  struct Case {
    std::vector<u8> digits;
    const char* number;  // "" when none completes
  } cases[] = {
      {{1, 1, 2}, "112"},    {{9, 1, 1}, "911"},          {{9, 9, 9}, "999"},
      {{1, 5, 1, 2}, ""},    {{1, 5, 1, 1, 2}, "112"},    {{1, 2}, ""},
      {{4, 9, 1, 1}, "911"}, {{1, 1, 0, 1, 1, 2}, "112"}, {{1, 0, 1, 2}, ""},
  };
  for (const Case& c : cases) {
    look_rig::Run([&c] {
      g_stages.engine_rout = true;
      gs_look.v_State = MMI_STATE_OPERATIONAL;
      gs_look.v_flag |= FL_KEYLOCK;
      std::memset(ga_EmergencyNumber, 0, sizeof ga_EmergencyNumber);
      gv_SosValid = false;
      for (u8 d : c.digits) look_rig::PostKey(KBD_KEY_DIGIT, 0, d);
      EXPECT_STREQ(ga_EmergencyNumber, c.number);
      EXPECT_EQ(gv_SosValid, c.number[0] != 0);
      // The display driver hears of the key lock when the number completes (the invalid-key
      // reports of the other digits only draw and sound).
      std::vector<look_rig::Sent> env;
      for (const auto& m : look_rig::TakeSent())
        if (m.to == PROCESS_ENV) env.push_back(m);
      if (c.number[0] != 0) {
        ASSERT_EQ(env.size(), 1u);
        EXPECT_EQ(env[0].body, look_rig::V{1});
      } else {
        EXPECT_TRUE(env.empty());
      }
    });
  }
}

TEST(LookRout, TheEmergencyWindowClosesAfter542Ticks) {
  look_rig::Run([] {
    g_stages.engine_rout = true;
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    gs_look.v_flag |= FL_KEYLOCK;
    gv_AccKeylockEmergency = 0;
    look_rig::PostKey(KBD_KEY_DIGIT, 0, 1);
    look_rig::PostKey(KBD_KEY_DIGIT, 0, 1);
    look_rig::PostKey(KBD_KEY_DIGIT, 0, 2);
    look_rig::TakeSent();
    look_rig::Wait(541);
    EXPECT_TRUE(gv_SosValid);
    look_rig::Wait(1);
    EXPECT_FALSE(gv_SosValid);
  });
}

// The running screen, just given a key, is still up one tick before the no-key
// time-out (13,002 ticks) and, when it `ends`, gone at it, the idle screen asked for.
void ExpectNoKeyTimeout(bool ends) {
  const u8 state = gs_look.s_me.v_State;
  ASSERT_NE(state, MCC_ZERO_S);
  look_rig::Wait(13001);
  EXPECT_EQ(gs_look.s_me.v_State, state);
  look_rig::Wait(1);
  EXPECT_EQ(gs_look.s_me.v_State == MCC_ZERO_S, ends);
  if (ends) {
    EXPECT_EQ(gv_idle_inout, 1);  // the idle screen is entered again
  }
}

// The no-key time-out restarted by a key ends a running screen 13,002 ticks
// later, but not with the folder open nor in a call.
TEST(LookRout, NoKeyForAWhileEndsTheScreen) {
  struct Case {
    const char* name;
    u8 folder;  // FolderCloseId: 1 closed
    u32 flag;
    bool ends;
  } cases[] = {
      {"folder closed", 1, 0, true},
      {"folder open", 0, 0, false},
      {"in a call", 1, FL_INCALL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      KeyScreen();
      FolderCloseId = c.folder;
      gs_look.v_flag |= c.flag;
      gv_idle_inout = 0;
      look_rig::PostKey(KBD_KEY_DIGIT, 0, 5);  // restarts the time-out; the screen takes it
      look_rig::TakeSent();
      look_rig::TakeTones();
      ExpectNoKeyTimeout(c.ends);
      FolderCloseId = 1;
      look_rig::TakeSent();
    });
  }
}

// The folder as the editor process reports it (the folder key 255 released with
// 240 closed, 241 open) sets the folder mark through the dialler's store; then a
// key lights the display only with the folder open, and the no-key time-out ends
// the running screen only with it closed.
TEST(LookRout, TheReportedFolderSteersTheKeyLightAndTheNoKeyTimeout) {
  constexpr u8 kFolderKey = 255, kClosed = 240, kOpen = 241;
  const struct {
    const char* name;
    u8 report;
    u8 mark;
    bool lit, ends;
  } cases[] = {
      {"folder closed", kClosed, 1, false, true},
      {"folder opened", kOpen, 0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      KeyScreen();
      FolderCloseId = c.report == kClosed ? 0 : 1;  // the other position first
      gv_idle_inout = 0;
      look_rig::Post(0x3763, {0, 0, 0, 0, kFolderKey, c.report});  // APPI_EDP_KEY_RELEASED_IND
      EXPECT_EQ(g_stages.rout_answer, 1) << "the release is the routing's";
      EXPECT_EQ(FolderCloseId, c.mark);
      const u8 state = gs_look.s_me.v_State;
      ASSERT_EQ(state, MCC_GETKEY_S) << "the release left the screen alone";
      std::vector<const t_mcc*> ran;
      g_stages.after_rout = [&ran] {
        ran.assign(ga_lk_RoutChains, ga_lk_RoutChains + gv_lk_RoutChainCount);
        g_stages.after_rout = nullptr;
      };
      look_rig::PostKey(KBD_KEY_DIGIT, 0, 5);  // restarts the time-out; the screen takes it
      const bool lit = std::find(ran.begin(), ran.end(), mcc_set_key_pressed_check_backlight_on) != ran.end();
      EXPECT_EQ(lit, c.lit);
      look_rig::TakeSent();
      look_rig::TakeTones();
      ExpectNoKeyTimeout(c.ends);
      FolderCloseId = 1;
      look_rig::TakeSent();
    });
  }
}

// The switch-off request from a running screen waits for the power key held
// 109 ticks, then ends the screen.
TEST(LookRout, TheSwitchOffFromAScreenWaitsForThePowerKeyHeld) {
  look_rig::Run([] {
    KeyScreen();
    look_rig::Post(0x295B, {}, kSupervisor);
    EXPECT_EQ(g_stages.rout_answer, 1);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_S);
    look_rig::Wait(108);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_S);
    look_rig::Wait(1);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
    EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, LK_REPLAY_ALL);
    EXPECT_EQ(look_rig::EditTexts(1), std::vector<std::string>{"<null>"});
    look_rig::TakeSent();
  });
}

// Which look timers reach the interpreter and the root machine, and which the
// routing takes.
TEST(LookRout, TimerExpiriesArePassedOnOrTaken) {
  struct Case {
    u8 timer;
    bool passed;
  } cases[] = {
      {TIMER_DISPLAY, true},
      {TIMER_USER_DELAY, true},
      {TIMER_USER_WAIT, true},
      {TIMER_STK_NO_RESP, true},
      {14, false},
      {45, false},
      {51, false},
      {TIMER_PC_LOADING, false},
      {TIMER_SOSKEY, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.timer));
    look_rig::Run([&c] {
      g_stages.engine_rout = true;
      gs_look.v_State = MMI_STATE_OPERATIONAL;
      lk_StartTimer(c.timer, 10, 1);
      g_stages.trace.clear();
      look_rig::Wait(10);
      bool root = false;
      for (const std::string& t : g_stages.trace) root = root || t == "root";
      EXPECT_EQ(root, c.passed);
      EXPECT_EQ(g_stages.rout_answer, c.passed ? 2 : 1);
    });
  }
}

// The SOS key window's end forgets the clear-key presses counted so far.
TEST(LookRout, TheSosKeyWindowEndForgetsThePresses) {
  look_rig::Run([] {
    g_stages.engine_rout = true;
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    gv_SosKeyTimes = 2;
    gv_SosKey = 1;
    gv_SosKeyTimerStart = true;
    lk_StartTimer(TIMER_SOSKEY, 163, 2);
    look_rig::Wait(163);
    EXPECT_EQ(gv_SosKeyTimes, 0);
    EXPECT_EQ(gv_SosKey, 0);
    EXPECT_FALSE(gv_SosKeyTimerStart);
  });
}

// The call-retry timer outside a call and the display's own no-key timer end
// the running screen whatever the folder or the call.
TEST(LookRout, TheCallRetryAndDisplayNoKeyTimersEndTheScreen) {
  for (u8 timer : {TIMER_CALL_RETRY, TIMER_NO_KEY_AMR}) {
    SCOPED_TRACE(int(timer));
    look_rig::Run([timer] {
      KeyScreen();
      lk_StartTimer(timer, 20, 1);
      look_rig::Wait(20);
      EXPECT_EQ(g_stages.rout_answer, 1);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
      look_rig::TakeSent();
    });
  }
}

TEST(LookRout, TheSpnPlmnTimerTogglesTheIdleName) {
  look_rig::Run([] {
    g_stages.engine_rout = true;
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    gs_look.v_flag2 &= ~(1u << 5);
    for (u32 want : {1u << 5, 0u}) {
      lk_StartTimer(TIMER_DISPLAY_SPN_PLMN, 5, 1);
      look_rig::Wait(5);
      EXPECT_EQ(gs_look.v_flag2 & (1u << 5), want);
      EXPECT_EQ(g_stages.rout_answer, 1);
    }
  });
}

}  // namespace

namespace {

// Outside messages of any operation type and any body (0 to 600 bytes) in
// every root state, over the idle machine and over a running screen: the
// routing never stops the look (a blocking report fails the run) and reads
// only the body it was given (checked under the sanitizers).
TEST(LookRout, AnyMessageInAnyRootStateLeavesTheLookRunning) {
  static const u16 named[] = {0x2813, 0x2723, 0x211B, 0x295B, 0x3753, 0x375B, 0x3773, 0x3763, 0x2833, 0x2783, 0x2DBB,
                              0x3663, 0x2C6B, 0x282B, 0x757B, 0x2A1B, 0x0D13, 0x1F09, 0x2709, 0x270A, 0x7560, 0x7568,
                              0x2A70, 0x2213, 0x290B, 0x2913, 0x2C13, 0x2DF3, 0x362B, 0x370B, 0x7803, 0x2101, 0x213B,
                              0x0AAB, 0x0BA3, 0x133B, 0x130B, 0x3D01, 0x3323, 0x3843, 0x7901, 0x4F3B};
  for (u8 root : {MMI_STATE_INIT, MMI_STATE_WAIT, MMI_STATE_OPERATIONAL, MMI_STATE_FAILURE, MMI_STATE_WAP}) {
    SCOPED_TRACE(int(root));
    look_rig::Run([root] {
      g_stages.engine_rout = true;
      std::mt19937 gen(root);
      for (int i = 0; i < 200; i++) {
        if (i % 50 == 0) {
          look_rig::Arm(kKeyScreen);
          gs_look.v_State = MMI_STATE_OPERATIONAL;
          look_rig::Post(0x3FF8, {}, kSupervisor);
        }
        gs_look.v_State = root;
        const u16 op = (gen() & 1) != 0 ? named[gen() % std::size(named)] : static_cast<u16>(gen());
        V body(gen() % 601);
        for (u8& b : body) b = static_cast<u8>(gen());
        look_rig::Post(op, body, static_cast<u8>((gen() & 1) != 0 ? 55 : kSupervisor));
        look_rig::TakeSent();
        look_rig::TakeTones();
      }
      look_rig::Wait(200);  // the timers the messages started run out
      look_rig::TakeSent();
      gs_look.v_flag &= ~FL_KEYLOCK;
    });
  }
}

}  // namespace
