// The look's dispatch of one kernel event: the order of its stages, the
// replay of stored messages inside the same event, the restore of a stored
// screen after a chain ends, and the hardware watchdog kicked once per event.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include <string>
#include <vector>

#include "board/sysdev.h"
#include "lk1hook.h"
#include "call.h"
#include "lk0look.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk4disp.h"
#include "lk8menu.h"
#include "lk9idle.h"
#include "lk9image.h"
#include "lk3ebuf.h"
#include "lk8menu.h"
#include "lkapps.h"
#include "lkroutapp.h"
#include "settings.h"
#include "lk2key.h"
#include "look_rig.h"
#include "rtkconf.h"
#include "upv0fct.h"

namespace {

using look_rig::g_stages;
using Trace = std::vector<std::string>;

constexpr u16 kSomeInd = 0x2C0B;  // an indication from the network supervisor
constexpr u32 kRan = 1u << 12;    // set by the armed chain: the interpreter ran it
constexpr u16 kRanLow = 0x1000;

// Chains the machine resumes in: they mark that they ran, then consume the
// event or pass it on to the root machine.
const t_mcc kRunThenConsume[] = {{MCC_2ND_FLAG, 0, 1, 0, kRanLow, nullptr, 0}, {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc kRunThenPass[] = {{MCC_2ND_FLAG, 0, 1, 0, kRanLow, nullptr, 0}, {MCC_EXIT_TO_ROOT, 0, 0, 0, 0, nullptr, 0}};

std::uint64_t Kicks() { return board::sys().reset_power.kicks(); }

TEST(LookStart, TheStartLeavesTheLookInItsInitialState) {
  look_rig::Run([] {
    EXPECT_EQ(gs_look.v_State, MMI_STATE_INIT);
    EXPECT_EQ(gs_look.v_flag, 1u << 31);  // set at start-up, never cleared
    EXPECT_EQ(gs_look.s_me.v_State, 0);   // the machine is idle
    EXPECT_EQ(gs_InterfaceLookSg.s_EditBuffer.v_NumEntries, 5);
    EXPECT_NE(gs_InterfaceLookSg.s_EditBuffer.a_Entry, nullptr);
    EXPECT_EQ(v_upv_ConfigMmi & 1, 1);  // the supervisor learns that the user interface is ready
    EXPECT_EQ(gv_idle_inout, 1);
    // The first seven of the eleven text lines are blanks, the other four zeros.
    EXPECT_EQ(gs_look.s_me.a_String[0], ' ');
    EXPECT_EQ(gs_look.s_me.a_String[7 * 49 - 1], ' ');
    EXPECT_EQ(gs_look.s_me.a_String[7 * 49], 0);
    // The modules sit in their slots; the empty numbers hold nothing.
    EXPECT_EQ(bs_func_tab[SG_CALL], &cal0_1bs);
    EXPECT_EQ(task_func_tab[SG_SMTP], &smtp0_5task);
    EXPECT_EQ(ga_CnfErrTable[SG_DIR], ga_dir_cnf_err_tab);
    EXPECT_EQ(bs_func_tab[SG_SRG], nullptr);
    EXPECT_EQ(if_func_tab[SG_LOOK], nullptr);
  });
}

// What an earlier run left (another start, a power-on after the charger): the start and the
// power-on put the idle screen's marks back, the start the marks of the tracker, the call
// recording and the low-battery switch-off too.
void Dirty() {
  CurrentMenu = 3;
  gv_idle_inout = 0;
  gv_IdleCheck = 1;
  AnimationTimerV = 9;
  AnimationTimerId = 12;
  idle_search_disp = 1;
  gv_IgnoreLongPress_Aftershort = 1;
  gv_TrackerSending = gv_TrackerCounter = 2;
  gv_call_on_rec = 1;
  gv_Lowbattery_off = 1;
}
void ExpectIdleMarks() {
  EXPECT_EQ(CurrentMenu, 255);  // no menu
  EXPECT_EQ(gv_idle_inout, 1);
  EXPECT_EQ(gv_IdleCheck, 0);
  EXPECT_EQ(AnimationTimerV, 0);
  EXPECT_EQ(AnimationTimerId, 0);
  EXPECT_EQ(idle_search_disp, 0);
  EXPECT_NE(gs_look.v_flag & (1u << 31), 0u);
}

TEST(LookStart, TheStartAndThePowerOnSetTheIdleMarks) {
  Dirty();
  look_rig::Run([] {
    ExpectIdleMarks();
    EXPECT_EQ(gv_IgnoreLongPress_Aftershort, 0);
    EXPECT_EQ(gv_TrackerSending + gv_TrackerCounter, 0);
    EXPECT_EQ(gv_call_on_rec, 0);
    EXPECT_EQ(gv_Lowbattery_off, 0);
    Dirty();
    lk0_1PowerOnLook();
    ExpectIdleMarks();
    EXPECT_EQ(gv_TrackerCounter, 2);  // the power-on leaves what the start alone clears
    gv_IgnoreLongPress_Aftershort = 0;
    gv_TrackerSending = gv_TrackerCounter = 0;
    gv_call_on_rec = gv_Lowbattery_off = 0;
  });
}

struct StageCase {
  const char* name;
  u8 rout, parse;
  const t_mcc* chain;  // what the machine resumes in
  Trace trace;
  bool interpreted;
};

TEST(LookDispatch, StagesRunInOrderAndStopWhereAStageTakesTheEvent) {
  const StageCase cases[] = {
      // Not interpreted, the machine still waits in its chain (replay filter 0): the browser is held back.
      {"routing consumes: parsers still run", 1, 0, kRunThenPass, {"rout", "parse", "stored 0x200"}, false},
      {"a parser handles it", 0, 1, kRunThenPass, {"rout", "parse", "stored 0x200"}, false},
      {"the interpreter consumes: no root", 0, 0, kRunThenConsume, {"rout", "parse", "stored 0x3f"}, true},
      {"the interpreter passes it on", 0, 0, kRunThenPass, {"rout", "parse", "root", "stored 0x3f"}, true},
      {"routing answers 2: go on", 2, 0, kRunThenPass, {"rout", "parse", "root", "stored 0x3f"}, true},
  };
  for (const StageCase& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&] {
      g_stages.rout = c.rout;
      g_stages.parse = c.parse;
      look_rig::Arm(c.chain);
      const auto kicks = Kicks();
      look_rig::Post(kSomeInd);
      EXPECT_EQ(g_stages.trace, c.trace);
      EXPECT_EQ((gs_look.v_flag2 & kRan) != 0, c.interpreted);
      EXPECT_EQ(Kicks(), kicks + 1);  // the watchdog register, once for the event
    });
  }
}

TEST(LookDispatch, AnIdleMachinePassesEveryEventToTheRootMachine) {
  look_rig::Run([] {
    look_rig::Post(kSomeInd);
    look_rig::PostKey(7, 0, 7);
    // Started idle, the machine has not yet ended a chain: its replay filter is still 0.
    EXPECT_EQ(g_stages.trace, (Trace{"rout", "parse", "root", "stored 0x0", "rout", "parse", "root", "stored 0x0"}));
    // The key report's fields, from octets 12 to 14 of the message.
    EXPECT_EQ(s_mes.v_OperationType, APPI_EDP_KEY_INFO_IND);
    EXPECT_EQ(s_mes.v_KeyInfo, 7);
    EXPECT_EQ(s_mes.v_DigitValue, 7);
    EXPECT_EQ(s_mes.v_MessageType, LK_MSG_IND);
  });
}

TEST(LookDispatch, StoredMessagesAreReplayedInsideTheSameEvent) {
  look_rig::Run([] {
    g_stages.stored = {look_rig::Stored(0x3001), look_rig::Stored(0x2D83)};
    const auto kicks = Kicks();
    look_rig::Post(kSomeInd);
    // Each replayed message goes through every stage like a fresh one.
    EXPECT_EQ(g_stages.trace, (Trace{"rout", "parse", "root", "stored 0x0", "rout", "parse", "root", "stored 0x0",
                                     "rout", "parse", "root", "stored 0x0"}));
    EXPECT_EQ(s_mes.v_OperationType, 0x2D83);
    EXPECT_EQ(Kicks(), kicks + 1);  // one kernel event, one watchdog write
  });
}

TEST(LookDispatch, NothingIsReplayedWhileSwitchingOff) {
  look_rig::Run([] {
    gs_look.v_flag |= 1u << 8;
    gs_look.v_UpdateIdleScreen = true;
    g_stages.stored = {look_rig::Stored(0x3001)};
    const auto kicks = Kicks();
    look_rig::Post(kSomeInd);
    EXPECT_EQ(g_stages.trace, (Trace{"rout", "parse", "root"}));  // no replay, no idle screen
    EXPECT_EQ(g_stages.stored.size(), 1u);
    EXPECT_EQ(Kicks(), kicks + 1);
  });
}

TEST(LookDispatch, TheReplayFilterHoldsTheBrowserBackWhileBusyOrInACall) {
  const t_mcc waiting[] = {{MCC_GETKEY, 0, 0, 0, 0, nullptr, 0}, {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
  struct Case {
    const char* name;
    u32 flag;
    const t_mcc* chain;
    std::string ask;
  } cases[] = {
      {"idle, no call", 0, nullptr, "stored 0x3f"},
      {"idle in a call", FL_INCALL, nullptr, "stored 0x23f"},
      {"idle in a data call", FL_AT_CALL, nullptr, "stored 0x23f"},
      // A started key wait replays only what it names (4) and holds the browser back.
      {"busy", 0, waiting, "stored 0x204"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&] {
      gs_look.v_flag |= c.flag;
      gs_look.s_me.v_MsgToBeRestored = 63;
      if (c.chain) look_rig::Arm(c.chain);
      look_rig::Post(kSomeInd);
      ASSERT_FALSE(g_stages.trace.empty());
      EXPECT_EQ(g_stages.trace.back(), c.ask);
    });
  }
}

TEST(LookDispatch, AReturnOnAnEmptyStackLetsTheScreenOfTheCallStateComeBack) {
  const t_mcc ret[] = {{MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
  look_rig::Run([&] {
    g_stages.contexts[2] = 1;
    look_rig::Arm(ret);
    look_rig::Post(kSomeInd);
    // Consumed (no root), the machine idle: the newest context of the call state comes back.
    EXPECT_EQ(g_stages.trace, (Trace{"rout", "parse", "restore 2 0", "stored 0x3f"}));
    EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 63);
  });
}

TEST(LookDispatch, TheIdleScreenIsDrawnOnlyWhenTheMachineEndsIdle) {
  constexpr u16 kAnyDigit = 1u << 14;
  const t_mcc waiting[] = {{MCC_GETKEY, 0, 0, kAnyDigit, 0, nullptr, 0}, {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
  look_rig::Run([&] {
    gs_look.v_UpdateIdleScreen = true;
    look_rig::Arm(waiting);
    look_rig::Post(kSomeInd);
    EXPECT_EQ(g_stages.trace, (Trace{"rout", "parse", "stored 0x204"}));  // waiting: no idle screen
    g_stages.trace.clear();
    look_rig::PostKey(KBD_KEY_DIGIT, 0, 5);  // the wait ends, the chain exits: idle again
    EXPECT_EQ(g_stages.trace, (Trace{"rout", "parse", "stored 0x3f", "idle"}));
    EXPECT_EQ(look_rig::TakeTones(), (std::vector<int>{62}));
  });
}

// The idle screen drawn again ends the slides of the screen that was left: a list text sliding on
// TIMER_DISP and a bubble text on TIMER_DEFAULT stop, and both sliding marks are cleared.
TEST(LookDispatch, TheIdleRedrawStopsTheSlidingTexts) {
  look_rig::Run([] {
    gv_CurrentTextSliding = 1, gv_CurrentBubbleSliding = 1;
    lk_StartTimer(TIMER_DISP, 11, 1);
    lk_StartTimer(TIMER_DEFAULT, 11, 1);
    gs_look.v_UpdateIdleScreen = true;
    look_rig::Post(kSomeInd);
    EXPECT_EQ(g_stages.trace.back(), "idle");
    EXPECT_EQ(gv_CurrentTextSliding, 0);
    EXPECT_EQ(gv_CurrentBubbleSliding, 0);
    g_stages.trace.clear();
    look_rig::Wait(20);
    EXPECT_TRUE(g_stages.trace.empty()) << "a slide's timer still ran";
  });
}

TEST(LookDispatch, AKeyThatOnlyWokeTheDisplaySwitchesTheMainLightOn) {
  look_rig::Run([] {
    lk1_InitStages();  // the look's own stages, not the rig's
    look_rig::Post(0x1F09, {}, PROCESS_HKBD);
    const auto sent = look_rig::TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, PROCESS_CYC);
    EXPECT_EQ(sent[0].op, 0x0910);
    const look_rig::V times = {0x10, 0x27, 0, 0, 0x88, 0x13, 0, 0};  // 10,000 ms on, 5,000 ms dimmed
    EXPECT_EQ(sent[0].body, times);
  });
}

TEST(LookTimers, OnlyTheSeventyEightLookTimersStart) {
  look_rig::Run([] {
    EXPECT_EQ(lk_TimerIdentity(TIMER_AOC), 0x00333300u);
    EXPECT_EQ(lk_TimerIdentity(TIMER_STK_NO_RESP), 0x0033334Du);
    lk_StartTimer(TIMER_STK_NO_RESP, 50, 0);
    lk_StartTimer(78, 50, 0);  // beyond the look's range: nothing starts
    EXPECT_NE(RtkTimerExtractValue(0x0033334D), 0u);
    EXPECT_EQ(RtkTimerExtractValue(0x0033334E), 0u);
    lk_StopTimer(TIMER_STK_NO_RESP);
    EXPECT_EQ(RtkTimerExtractValue(0x0033334D), 0u);
  });
}

TEST(LookTimers, ALookTimerComesBackAsATimerEventWithItsIdentity) {
  const t_mcc watch[] = {{MCC_WATCHDOG, 1, 1, 0, 0, nullptr, 0}, {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
  look_rig::Run([&] {
    look_rig::Arm(watch);
    look_rig::Post(kSomeInd);
    EXPECT_EQ(gv_MMIWatchdog, 1);
    // TIMER_WATCHDOG (36), about 2 s from now (the kernel counts the tick under way as one more).
    const u32 left = RtkTimerExtractValue(0x00333324);
    EXPECT_TRUE(left == 217u || left == 218u) << left;
    g_stages.trace.clear();
    look_rig::Wait(218);
    EXPECT_EQ(g_stages.trace, (Trace{"rout", "parse", "root", "stored 0x3f"}));
    EXPECT_TRUE(s_mes.v_IsTimer);
    EXPECT_EQ(s_mes.v_TimerID, 0x00333324u);
    EXPECT_EQ(s_mes.v_Inparam, nullptr);
  });
}

TEST(LookDispatch, TheKeypadLockedReportComesBeforeTheIdleScreenOnlyOutsideCallsAndLocks) {
  struct Case {
    const char* name;
    u32 flag;
    u8 emergency;
    bool report;
  } cases[] = {
      {"asked, nothing in the way", 0, 1, true},
      {"not asked", 0, 0, false},
      {"in a call", FL_INCALL, 1, false},
      {"in a data call", FL_AT_CALL, 1, false},
      {"the key lock already on", FL_KEYLOCK, 1, false},
      {"the last call just ended", FL_CALL_ENDED, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&] {
      gs_look.v_flag |= c.flag;
      gv_AccKeylockEmergency = c.emergency;
      gs_look.v_UpdateIdleScreen = true;
      look_rig::Post(kSomeInd);
      const auto sent = look_rig::TakeSent();
      if (c.report) {
        // The environment manager learns of the key lock, from the engine and again from the report's chain
        // (its settings request), which sets the flag and waits in the report (which then stops the melodies,
        // lights the display and draws).
        ASSERT_GE(sent.size(), 2u);
        for (std::size_t i = 2; i < sent.size(); ++i)
          EXPECT_TRUE(sent[i].to == PROCESS_MEL || sent[i].to == PROCESS_HSC || sent[i].to == PROCESS_CYC)
              << int(sent[i].to);
        for (std::size_t i = 0; i < 2; ++i) {
          EXPECT_EQ(sent[i].to, PROCESS_ENV);
          EXPECT_EQ(sent[i].op, 0x0A29);
          EXPECT_EQ(sent[i].body, look_rig::V{1});
        }
        EXPECT_TRUE(gs_look.v_flag & FL_KEYLOCK);
        EXPECT_FALSE(gs_look.v_UpdateIdleScreen);
        EXPECT_EQ(gs_look.s_me.v_State, MCC_REPORT_S);
        // No idle screen under the report, which starts without a stored current screen.
        EXPECT_EQ(g_stages.trace.back(), "clear one 3 0");
        EXPECT_NE(std::find(g_stages.trace.begin(), g_stages.trace.end(), "register scrmem"), g_stages.trace.end());
        EXPECT_EQ(std::find(g_stages.trace.begin(), g_stages.trace.end(), "idle"), g_stages.trace.end());
      } else {
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(g_stages.trace.back(), "idle");
      }
      gv_AccKeylockEmergency = 0;
    });
  }
}

}  // namespace
