// The key waits of the screen scripts: which keys move a script on (with the
// accept, reject and digit tones), the time-out of the timed wait, the digit
// a call screen leaves in the edit buffer, the answer-with-any-key setting of
// the incoming-call screen, and an interrupting indication storing the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "call.h"
#include "lk1look.h"
#include "lk1ops.h"
#include "lk1stage.h"
#include "lk2edit.h"
#include "lk2key.h"
#include "lk3ebuf.h"
#include "lk6ctx.h"
#include "mis.h"
#include "lk6rest.h"
#include "lk9image.h"
#include "lkapps.h"
#include "lk5msg.h"
#include "look_rig.h"
#include "settings.h"

namespace {

using look_rig::g_stages;
using Trace = std::vector<std::string>;
using Tones = std::vector<int>;

constexpr u16 kSomeInd = 0x2B43;  // a supplementary-service indication: another flow's event
constexpr u16 kAnyDigit = 1u << 14, kSend = 1u << 0;

constexpr t_mcc Op(u8 op, u8 a1 = 0, u16 a2 = 0, u16 a3 = 0, u16 a4 = 0, u16 a5 = 0) {
  return t_mcc{op, a1, a2, a3, a4, nullptr, a5};
}
// Sets bit n of v_flag2: the chain came this way.
constexpr t_mcc Mark(int n) { return Op(MCC_2ND_FLAG, 0, 1, 0, static_cast<u16>(1u << n)); }
bool Marked(int n) { return (gs_look.v_flag2 >> n) & 1u; }

// Runs the chain's first instruction (it arms its wait) on an event of its own.
void Start(const t_mcc* chain) {
  look_rig::Arm(chain);
  look_rig::Post(kSomeInd);
  g_stages.trace.clear();
}

TEST(LookKeyWait, TheOrdinaryWaitTakesALongEarAndNoOtherLongKey) {
  // Whatever the short mask holds, the ordinary wait takes long presses of the ear key only.
  for (u16 mask : {u16{0xFFFF}, u16{0}}) {
    SCOPED_TRACE(mask);
    static t_mcc chain[3];
    chain[0] = Op(MCC_GETKEY, 0, 0, mask);
    chain[1] = Mark(1);
    chain[2] = Op(MCC_GETKEY);
    look_rig::Run([] {
      Start(chain);
      look_rig::PostKey(KBD_KEY_OK, EDP_LONG_PRESS);
      EXPECT_EQ(look_rig::TakeTones(), (Tones{86}));
      EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_S);
      EXPECT_FALSE(Marked(1));
      look_rig::PostKey(KBD_KEY_EAR, EDP_LONG_PRESS);
      EXPECT_EQ(look_rig::TakeTones(), (Tones{62}));
      EXPECT_TRUE(Marked(1));
      EXPECT_EQ(gs_look.s_me.p_mcc, &chain[2]);
    });
  }
}

TEST(LookKeyWait, InAToolkitSessionTheOrdinaryWaitTellsTheToolkitOfNoAnswer) {
  struct Case {
    const char* what;
    u8 editor;
    u8 command;  // gv_TypeofCommand after the wait is armed
  } cases[] = {
      {"no toolkit editor: the command becomes no-response", 0, 36},
      {"the toolkit's number editor keeps its command", ED_STK_NUMBER, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static const t_mcc chain[] = {Op(MCC_GETKEY, 0, 0, kSend), Mark(1), Op(MCC_GETKEY)};
    look_rig::Run([&c] {
      gs_look.v_State = MMI_STATE_OPERATIONAL;
      gs_look.v_flag |= FL_STK_SESSION_ACTIVE;
      gs_Editor.v_Editor = c.editor;
      gv_TypeofCommand = 0;
      Start(chain);
      EXPECT_EQ(gv_TypeofCommand, c.command);
      const t_TimerID no_resp = lk_TimerIdentity(TIMER_STK_NO_RESP);
      look_rig::Wait(1000);
      look_rig::PostKey(KBD_KEY_CLEAR);  // rejected: the 120 s start again
      EXPECT_EQ(look_rig::TakeTones(), (Tones{86}));
      const u32 left = RtkTimerExtractValue(no_resp);
      EXPECT_GE(left, 13002u);
      EXPECT_LE(left, 13003u);
      look_rig::Wait(left);  // no answer: the script goes on as after a key
      EXPECT_TRUE(Marked(1));
      gs_Editor.v_Editor = 0;
      gv_TypeofCommand = 0;
    });
  }
}

TEST(LookKeyWait, EachWaitTakesOnlyItsOwnTimers) {
  enum Outcome { kGoesOn, kConsumed, kToRoot };
  struct Case {
    const char* what;
    u8 wait, timer;
    Outcome outcome;
  } cases[] = {
      {"ordinary wait: the toolkit's no-response timer", MCC_GETKEY, TIMER_STK_NO_RESP, kGoesOn},
      {"ordinary wait: the DTMF string timer", MCC_GETKEY, TIMER_CALL_DTMF_STRING, kGoesOn},
      {"ordinary wait: another timer", MCC_GETKEY, TIMER_AUTO_ANSWER, kConsumed},
      {"viewer's wait: no timer of its own", MCC_GETKEY_IN_MG4, TIMER_TGETKEY_TIMEOUT, kConsumed},
      {"call screen's wait: any timer", MCC_GETKEY_INCALL, TIMER_STK_NO_RESP, kConsumed},
      {"incoming call: the automatic answer", MCC_GETKEY_ACCEPT_REJECT, TIMER_AUTO_ANSWER, kToRoot},
      {"incoming call: another timer", MCC_GETKEY_ACCEPT_REJECT, TIMER_STK_NO_RESP, kConsumed},
      {"timed wait: another timer", MCC_TGETKEY, TIMER_AUTO_ANSWER, kConsumed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static t_mcc chain[3];
    chain[0] = Op(c.wait, 0, 0, kSend, 60);  // a timed wait of a minute
    chain[1] = Mark(1);
    chain[2] = Op(MCC_GETKEY);
    look_rig::Run([&c] {
      g_stages.state_place = 0;
      Start(chain);
      const u8 waiting = gs_look.s_me.v_State;
      lk_StartTimer(c.timer, 1, 0);
      look_rig::Wait(1);
      EXPECT_EQ(Marked(1), c.outcome == kGoesOn);
      const bool rooted = std::find(g_stages.trace.begin(), g_stages.trace.end(), "root") != g_stages.trace.end();
      EXPECT_EQ(rooted, c.outcome == kToRoot);
      if (c.outcome == kConsumed) {
        EXPECT_EQ(gs_look.s_me.v_State, waiting);
      }
      lk_StopTimer(TIMER_TGETKEY_TIMEOUT);
    });
  }
}

TEST(LookKeyWait, TheTimedWaitEndsAfterTheVariableSlotsMilliseconds) {
  static const t_mcc chain[] = {Op(MCC_TGETKEY, 0, 0, kSend, 0), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    lk3_7WriteVariable(1500);
    Start(chain);
    // The time-out is the screen's time-out element.
    const auto* t = static_cast<const t_TimeOut*>(lk6_GetRestoreData(RESTORE_TIMEOUT, LK_NO_RESTORE_SLOT));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->v_TimerId, 0x00333339u);  // look timer 57
    // 1500 ms = ((1500 x 1000) / 4615) / 2 + 1 = 163 ticks.
    look_rig::Wait(162);
    EXPECT_FALSE(Marked(1));
    look_rig::Wait(1);
    EXPECT_TRUE(Marked(1));
    EXPECT_EQ(look_rig::TakeTones(), Tones{});  // a time-out is no key
  });
}

TEST(LookKeyWait, AKeyEndsTheTimedWaitAndItsTimeOut) {
  static const t_mcc chain[] = {Op(MCC_TGETKEY, 0, 0, kSend, 2), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    Start(chain);
    look_rig::PostKey(KBD_KEY_SEND, EDP_LONG_PRESS);  // no long press passes this wait
    EXPECT_EQ(look_rig::TakeTones(), (Tones{86}));
    look_rig::PostKey(KBD_KEY_SEND);
    EXPECT_EQ(look_rig::TakeTones(), (Tones{62}));
    EXPECT_TRUE(Marked(1));
    g_stages.trace.clear();
    look_rig::Wait(2 * 218);  // beyond the 2 s: the stopped time-out never comes
    EXPECT_EQ(g_stages.trace, Trace{});
  });
}

TEST(LookKeyWait, ACallScreenLeavesTheDigitInTheEditBufferAndPassesReleasesOn) {
  static const t_mcc chain[] = {Op(MCC_GETKEY_INCALL, 0, 0, kAnyDigit), Mark(1), Op(MCC_GETKEY_INCALL, 0, 0, 0)};
  look_rig::Run([] {
    gs_look.v_flag |= FL_INCALL;
    g_stages.state_place = 0;  // no ringing alarm stored to bring back over the call
    Start(chain);
    EXPECT_EQ(gs_look.s_me.v_KbdConfig, KBD_GETKEY_INCALL);
    EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 63);
    look_rig::PostKey(KBD_KEY_DIGIT, 0, 7);
    EXPECT_EQ(look_rig::TakeTones(), (Tones{97}));  // the digit's own tone, no accept tone
    EXPECT_EQ(look_rig::EditTexts(1), (std::vector<std::string>{"7"}));
    EXPECT_TRUE(Marked(1));
    g_stages.trace.clear();
    look_rig::Post(APPI_EDP_KEY_RELEASED_IND);  // in a call the release is the root's
    EXPECT_EQ(g_stages.trace, (Trace{"rout", "parse", "root", "stored 0x23f"}));
    EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_INCALL_S);
    gs_look.v_flag &= ~FL_INCALL;
    g_stages.trace.clear();
    look_rig::Post(APPI_EDP_KEY_RELEASED_IND);  // out of a call the wait instruction runs again
    EXPECT_EQ(g_stages.trace, (Trace{"rout", "parse", "state stored 1 149", "stored 0x23f"}));
    EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_INCALL_S);
    EXPECT_EQ(look_rig::TakeTones(), Tones{});
  });
}

// A ringing alarm stored outside the call (a no-call context waiting in the alarm screen's
// state 149) comes back over the call screen when its wait is armed, the main display's
// status icons switched off first.
TEST(LookKeyWait, ARingingAlarmComesBackOverTheCallScreen) {
  static const t_mcc chain[] = {Op(MCC_GETKEY_INCALL, 0, 0, kAnyDigit)};
  look_rig::Run([] {
    gs_look.v_flag |= FL_INCALL;
    g_stages.state_place = 2;  // the alarm's context is the second of the no-call stack
    MainLcdIconDspID = 1;
    look_rig::Arm(chain);
    g_stages.trace.clear();
    look_rig::Post(kSomeInd);
    EXPECT_NE(std::find(g_stages.trace.begin(), g_stages.trace.end(), "state stored 1 149"), g_stages.trace.end());
    EXPECT_NE(std::find(g_stages.trace.begin(), g_stages.trace.end(), "restore 1 2"), g_stages.trace.end());
    EXPECT_EQ(MainLcdIconDspID, 0);
  });
}

TEST(LookKeyWait, TheCallScreensWaitPlaysTonesOnlyForItsPlainKeys) {
  constexpr u16 kUp = 1u << 4, kEar = 1u << 15;
  struct Case {
    const char* what;
    u8 key, press, ignore_long;
    bool goes_on;
    Tones tones;
  } cases[] = {
      {"send: accept tone", KBD_KEY_SEND, 0, 0, true, {62}},
      {"up: silent", KBD_KEY_UP, 0, 0, true, {}},
      {"long ear through the long mask", KBD_KEY_EAR, EDP_LONG_PRESS, 0, true, {62}},
      {"long ear after its short press: ignored", KBD_KEY_EAR, EDP_LONG_PRESS, 1, false, {}},
      {"short ear, not in the mask: silently refused", KBD_KEY_EAR, 0, 0, false, {}},
      {"clear, not in the mask: reject tone", KBD_KEY_CLEAR, 0, 0, false, {86}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The long mask comes from the instruction before the wait.
    static const t_mcc chain[] = {Op(MCC_LONGFILTER, 0, 0, 0, kEar), Op(MCC_GETKEY_INCALL, 0, 0, kSend | kUp), Mark(1),
                                  Op(MCC_GETKEY)};
    look_rig::Run([&c] {
      g_stages.state_place = 0;
      gv_IgnoreLongPress_Aftershort = c.ignore_long;
      Start(chain);
      look_rig::PostKey(c.key, c.press);
      EXPECT_EQ(Marked(1), c.goes_on);
      EXPECT_EQ(look_rig::TakeTones(), c.tones);
      gv_IgnoreLongPress_Aftershort = 0;
    });
  }
}

TEST(LookKeyWait, TheAnswerKeyAnswersWithAnyKeyAnsweringOn) {
  struct Case {
    const char* what;
    u8 any_key;
    bool answered;
    Tones tones;
  } cases[] = {
      {"any-key answering on: taken silently", 1, true, {}},
      {"any-key answering off: rejected", 0, false, {86}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static const t_mcc chain[] = {Op(MCC_GETKEY_ACCEPT_REJECT, 0, 0, kSend, 0, 0), Mark(1), Op(MCC_GETKEY)};
    look_rig::Run([&c] {
      gv_eep_anykey_answer = c.any_key;
      Start(chain);
      look_rig::PostKey(KBD_KEY_INT);
      EXPECT_EQ(Marked(1), c.answered);
      EXPECT_EQ(look_rig::TakeTones(), c.tones);
      gv_eep_anykey_answer = 0;
    });
  }
}

TEST(LookKeyWait, AnotherFlowsIndicationStoresTheWaitingScreen) {
  static const t_mcc chain[] = {Op(MCC_GETKEY, 0, 0, kSend), Mark(1), Op(MCC_EXIT)};
  look_rig::Run([] {
    g_stages.engine_contexts = true;
    Start(chain);
    lk3_2WriteEditBuffer("typed");
    look_rig::Post(kSomeInd);
    // Stored as a screen of the call state, reset, handed to the root; idle again, the stored
    // screen of the call state comes back with its wait.
    EXPECT_EQ(g_stages.trace,
              (Trace{"rout", "parse", "store 2 1", "clear one 3 0", "root", "restore 2 0", "stored 0x204"}));
    EXPECT_EQ(gs_look.s_me.v_State, MCC_GETKEY_S);
    EXPECT_EQ(gs_look.s_me.p_mcc, &chain[0]);
    EXPECT_EQ(look_rig::EditTexts(1), (std::vector<std::string>{"typed"}));
    EXPECT_EQ(gv_IndexContextNoCall, 0);
    look_rig::TakeSent();  // the refresh of the restored screen
    look_rig::PostKey(KBD_KEY_SEND);
    EXPECT_TRUE(Marked(1));
    EXPECT_EQ(look_rig::TakeTones(), (Tones{62}));
  });
}

TEST(LookKeyWait, AnInfraredPeerEndsTheIncomingCallWaitButTheMediumsReleaseWaits) {
  // The serial medium switch's indications: a peer connected ends the wait; the release of the
  // infrared medium on its inactivity timer is kept for later.
  const struct {
    const char* what;
    u16 op;
    bool waits;
  } cases[] = {{"device connected", MOBI_MIS_DEVICE_CONNECTED_IND, false},
               {"medium released", MOBI_MIS_DESACTIVATE_IND, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    static const t_mcc chain[] = {Op(MCC_GETKEY_ACCEPT_REJECT, 0, 0, kSend, 0, 0), Mark(1), Op(MCC_EXIT)};
    look_rig::Run([&c] {
      g_stages.engine_queue = true;
      Start(chain);
      look_rig::Post(c.op);
      EXPECT_EQ(gs_look.s_me.v_State == MCC_GETKEY_ACCEPT_REJECT_S, c.waits);
      lk5_3DeleteAllStoredMsg();
    });
  }
}

}  // namespace
