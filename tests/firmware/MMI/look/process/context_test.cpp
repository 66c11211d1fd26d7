// The screen contexts: a stored screen brought back from the middle of its
// stack, a full stack giving up its oldest screen, and a toolkit session's
// screen kept once; the blocks the stored screens hold all come back.
#include <gtest/gtest.h>

#include <vector>

#include "lk1look.h"
#include "lk1stage.h"
#include "lk3ebuf.h"
#include "lk6ctx.h"
#include "lkapps_stub.h"
#include "look_rig.h"
#include "process_rig.h"

namespace {

using look_rig::g_stages;

// Stores the running screen, in wait state `state` with a text in its edit
// buffer, on the stack of context type `type`.
void StoreScreen(u8 type, u8 state) {
  gs_look.s_me.v_State = state;
  lk3_2WriteEditBuffer("screen text");
  lk6_0StoreContext(type, 1);
}
std::vector<u8> NoCallStates() {
  std::vector<u8> v;
  for (u8 i = 0; i < gv_IndexContextNoCall; ++i) v.push_back(ga_ContextNoCall[i].v_State);
  return v;
}
// The refresh of the whole display that a restored screen asks for.
void ExpectRefresh() {
  const std::vector<look_rig::Sent> sent = look_rig::TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to, PROCESS_HSC);
  EXPECT_EQ(sent[0].op, 0x2060);
}

TEST(LookContext, RestoringTheMiddleOfThreeKeepsTheOthersInOrder) {
  look_rig::Run([] {
    g_stages.engine_contexts = true;
    const int held = look_rig::HeldBlocks();
    StoreScreen(LK_CTX_NOCALL, MCC_TGETKEY_S);
    StoreScreen(LK_CTX_NOCALL, MCC_REPORT_S);
    StoreScreen(LK_CTX_NOCALL, MCC_CONFIRM_S);
    EXPECT_EQ(NoCallStates(), (std::vector<u8>{MCC_TGETKEY_S, MCC_REPORT_S, MCC_CONFIRM_S}));
    EXPECT_EQ(lk6_IsStateStored(LK_CTX_NOCALL, MCC_REPORT_S), 2);
    gs_look.s_me.v_State = MCC_ZERO_S;
    lk6_1RestoreContext(LK_CTX_NOCALL, 2);
    ExpectRefresh();
    EXPECT_EQ(gs_look.s_me.v_State, MCC_REPORT_S);
    EXPECT_EQ(look_rig::EditTexts(1), (std::vector<std::string>{"screen text"}));  // its edit buffer came back
    EXPECT_EQ(NoCallStates(), (std::vector<u8>{MCC_TGETKEY_S, MCC_CONFIRM_S}));
    lk6_1RestoreContext(LK_CTX_NOCALL, 3);  // beyond the count: refused
    EXPECT_EQ(gv_IndexContextNoCall, 2);
    lk6_2ClearContext(LK_CTX_NOCALL);
    lk6_ClearOneContext(LK_CTX_CURRENT, 0);
    lk3_0InitEditBuffer();
    EXPECT_EQ(gv_IndexContextNoCall, 0);
    EXPECT_EQ(look_rig::HeldBlocks(), held);
  });
}

TEST(LookContext, ANinthScreenPushesOutTheOldest) {
  look_rig::Run([] {
    g_stages.engine_contexts = true;
    const int held = look_rig::HeldBlocks();
    for (u8 i = 0; i < LK_NB_CONTEXT; ++i) StoreScreen(LK_CTX_INCALL, static_cast<u8>(100 + i));
    const int full = look_rig::HeldBlocks();
    EXPECT_TRUE(proc_rig::g_nonBlocking.empty());
    StoreScreen(LK_CTX_INCALL, 108);
    EXPECT_EQ(gv_IndexContextInCall, LK_NB_CONTEXT);
    EXPECT_EQ(ga_ContextInCall[0].v_State, 101);
    EXPECT_EQ(ga_ContextInCall[LK_NB_CONTEXT - 1].v_State, 108);
    EXPECT_EQ(look_rig::HeldBlocks(), full);  // the oldest screen's blocks went back
    EXPECT_EQ(proc_rig::g_nonBlocking, (std::vector<u32>{0x86010C00}));
    lk6_2ClearContext(LK_CTX_INCALL);
    EXPECT_EQ(gv_IndexContextInCall, 0);
    EXPECT_EQ(look_rig::HeldBlocks(), held);
  });
}

TEST(LookContext, AToolkitSessionScreenIsStoredOnceOnTheNoCallStack) {
  look_rig::Run([] {
    g_stages.engine_contexts = true;
    const int held = look_rig::HeldBlocks();
    gs_look.v_flag |= FL_STK_SESSION_ACTIVE | FL_INCALL;
    s_mes.v_IsTimer = false;
    s_mes.v_OperationType = 0x2DDB;  // a call alerts the user
    StoreScreen(LK_CTX_CALL_STATE, MCC_GETKEY_S);
    StoreScreen(LK_CTX_CALL_STATE, MCC_GETKEY_S);
    EXPECT_EQ(gv_IndexContextNoCall, 1);
    EXPECT_EQ(gv_IndexContextInCall, 0);
    EXPECT_EQ(lk6_IsStateStored(LK_CTX_NOCALL, 226), 1);  // the toolkit's screen
    s_mes.v_OperationType = 0x2C0B;                       // any other event: the stack of the call
    StoreScreen(LK_CTX_CALL_STATE, MCC_GETKEY_S);
    EXPECT_EQ(gv_IndexContextInCall, 1);
    gs_look.v_flag = 0;
    lk6_2ClearContext(LK_CTX_NOCALL);
    lk6_2ClearContext(LK_CTX_INCALL);
    lk3_0InitEditBuffer();
    EXPECT_EQ(look_rig::HeldBlocks(), held);
  });
}

TEST(LookContext, ARestoredTimedDisplayWaitsItsTimeAgain) {
  static const t_mcc chain[] = {{MCC_TDISPLAY, 0, 1, 0, 0, nullptr, 0}, {MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
  look_rig::Run([] {
    g_stages.engine_contexts = true;
    gs_look.s_me.p_mcc = &chain[0];
    StoreScreen(LK_CTX_NOCALL, MCC_TDISPLAY_S);
    gs_look.s_me.v_State = MCC_ZERO_S;
    lk6_1RestoreContext(LK_CTX_NOCALL, 0);
    ExpectRefresh();
    g_stages.trace.clear();
    look_rig::Wait(108);  // one second is 109 ticks
    EXPECT_TRUE(g_stages.trace.empty());
    look_rig::Wait(2);
    ASSERT_FALSE(g_stages.trace.empty());
    EXPECT_TRUE(s_mes.v_IsTimer);
    EXPECT_EQ(s_mes.v_TimerID, lk_TimerIdentity(TIMER_DISPLAY));
    EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);  // the display's wait ended and the chain exited
    lk6_ClearOneContext(LK_CTX_CURRENT, 0);
    lk3_0InitEditBuffer();
  });
}

TEST(LookContext, AMessageListWhoseBoxWasEmptiedMeanwhileDoesNotComeBack) {
  struct Case {
    const char* name;
    u8 state;
    u16 inbox, outbox;
    bool back;
  } cases[] = {
      {"inbox with messages", MCC_LONG_LIST_SMS_INBOX_S, 3, 0, true},
      {"inbox emptied", MCC_LONG_LIST_SMS_INBOX_S, 0, 3, false},
      {"outbox emptied", MCC_LONG_LIST_SMS_OUTBOX_S, 3, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    look_rig::Run([&k] {
      g_stages.engine_contexts = true;
      const int held = look_rig::HeldBlocks();
      lkapps_stub_SetMessageCounts(k.inbox, k.outbox);
      StoreScreen(LK_CTX_NOCALL, k.state);
      gs_look.s_me.v_State = MCC_ZERO_S;
      gv_idle_inout = 0;
      lk6_1RestoreContext(LK_CTX_NOCALL, 0);
      ExpectRefresh();
      EXPECT_EQ(gs_look.s_me.v_State, k.back ? k.state : u8{MCC_ZERO_S});
      EXPECT_EQ(gv_idle_inout, k.back ? 0 : 1);
      EXPECT_EQ(gv_IndexContextNoCall, 0);
      lkapps_stub_SetMessageCounts(0, 0);
      lk6_ClearOneContext(LK_CTX_CURRENT, 0);
      lk3_0InitEditBuffer();
      EXPECT_EQ(look_rig::HeldBlocks(), held);
    });
  }
}

}  // namespace
