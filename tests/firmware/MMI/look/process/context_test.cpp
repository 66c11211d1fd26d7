// The screen contexts: a stored screen brought back from the middle of its
// stack, a full stack giving up its oldest screen, and a toolkit session's
// screen kept once; the blocks the stored screens hold all come back.
#include <gtest/gtest.h>

#include <vector>

#include "call.h"
#include "call_rig.h"
#include "dsc0low.h"
#include "lk1look.h"
#include "lk1stage.h"
#include "lk3ebuf.h"
#include "lk2edit.h"
#include "lk4disp.h"
#include "lk6ctx.h"
#include "lk6rest.h"
#include "lk9image.h"
#include "lk9org.h"
#include "lk9mcfn.h"
#include "lkapps_stub.h"
#include "mg4_steer.h"
#include "mg4if.h"
#include "settings.h"
#include "look_rig.h"
#include "process_rig.h"
#include "spvgcallif.h"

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

// A picture of its own for each saved screen: pixel i of picture k.
u16 Pixel(int k, int i) { return static_cast<u16>(k * 0x1111 + i * 7); }
void Paint(u8 screen, int k) {
  for (int i = 0; i < LCD_WIDTH * LCD_HEIGHT; ++i) vScreenMem[screen][i] = Pixel(k, i);
}
bool Shows(int k) {
  for (int i = 0; i < LCD_WIDTH * LCD_HEIGHT; ++i)
    if (vScreenMem[0][i] != Pixel(k, i)) {
      ADD_FAILURE() << "pixel " << i % LCD_WIDTH << "," << i / LCD_WIDTH << " of picture " << k;
      return false;
    }
  return true;
}

// A screen that keeps its screen memory comes back pixel for pixel, each stored screen with its
// own picture; five saved screens are all there are, and a sixth screen is redrawn without one.
// While the browser is the root state its own screen is the one kept.
TEST(LookContext, AStoredScreenComesBackWithItsPixels) {
  look_rig::Run([] {
    g_stages.engine_contexts = true;
    for (int k = 0; k < LK_NB_RESTORE_SCRMEM + 1; ++k) {
      Paint(0, k);
      lk6_RegisterRestoreScrMem();
      StoreScreen(LK_CTX_NOCALL, MCC_TGETKEY_S);
    }
    // None was free: the sixth names none (and takes no other screen's pixels when it returns).
    EXPECT_EQ(ga_ContextNoCall[LK_NB_RESTORE_SCRMEM].s_RestoreScrMemProc.v_ScrMemId, LK_NB_RESTORE_SCRMEM);
    Paint(0, 9);
    gs_look.s_me.v_State = MCC_ZERO_S;
    lk6_1RestoreContext(LK_CTX_NOCALL, 0);  // the sixth: nothing kept, the screen stays as it is
    ExpectRefresh();
    EXPECT_TRUE(Shows(9));
    for (int k = LK_NB_RESTORE_SCRMEM - 1; k >= 0; --k) {
      SCOPED_TRACE(k);
      Paint(0, 9);
      lk6_1RestoreContext(LK_CTX_NOCALL, 0);
      ExpectRefresh();
      EXPECT_TRUE(Shows(k));
    }
    for (const t_RestoreScrMem& m : ga_RestoreScrMem) EXPECT_EQ(m.v_FlagUse, 0);

    gs_look.v_State = MMI_STATE_WAP;
    Paint(0, 1);
    Paint(4, 2);
    lk6_RegisterRestoreScrMem();
    StoreScreen(LK_CTX_NOCALL, MCC_TGETKEY_S);
    gs_look.v_State = MMI_STATE_OPERATIONAL;
    lk6_1RestoreContext(LK_CTX_NOCALL, 0);
    ExpectRefresh();
    EXPECT_TRUE(Shows(2));
    lk6_ClearOneContext(LK_CTX_CURRENT, 0);
    lk3_0InitEditBuffer();
  });
}

// A cleared stored screen gives its saved screen back without showing it.
TEST(LookContext, AClearedScreenGivesItsSavedScreenBack) {
  look_rig::Run([] {
    g_stages.engine_contexts = true;
    Paint(0, 3);
    lk6_RegisterRestoreScrMem();
    StoreScreen(LK_CTX_NOCALL, MCC_TGETKEY_S);
    EXPECT_EQ(ga_RestoreScrMem[0].v_FlagUse, 1);
    Paint(0, 4);
    lk6_ClearOneContext(LK_CTX_NOCALL, 0);
    EXPECT_EQ(ga_RestoreScrMem[0].v_FlagUse, 0);
    EXPECT_TRUE(Shows(4));
    lk6_ClearOneContext(LK_CTX_CURRENT, 0);
    lk3_0InitEditBuffer();
  });
}

// The stored screen takes its animation with it (the animation stops), and brings it back on its
// frame with the frame's own time (the message-sending picture lasts 200 ms: 22 ticks); a stored
// menu brings back its menu, not the animation.
TEST(LookContext, TheAnimationGoesAndComesBackWithItsScreen) {
  struct Case {
    const char* name;
    u8 state;
    u8 animation;
    bool back;
  } cases[] = {
      {"key wait", MCC_GETKEY_S, 15, true},  // the message-sending animation
      {"menu", MCC_NAVIG_S, 15, false},
      // A screen that took over from the idle screen carries the idle animation's id: the idle
      // screen's animation is not drawn over it when it returns.
      {"the idle screen's animation", MCC_DISP_ALARM_OUT_S, 12, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    look_rig::Run([&k] {
      g_stages.engine_contexts = true;
      AnimationTimerId = k.animation, AnimationTimerV = 0;
      AnimIconTimerId = 3, AnimIconTimerV = 1;
      StoreScreen(LK_CTX_NOCALL, k.state);
      const t_me& stored = ga_ContextNoCall[0];
      EXPECT_EQ(stored.v_TimerId, k.animation);
      EXPECT_EQ(stored.v_ITimerId, 3);
      EXPECT_EQ(stored.v_AnimIconFrame, 1);
      EXPECT_EQ(AnimationTimerId, 0);
      EXPECT_EQ(AnimIconTimerId, 0);
      EXPECT_EQ(AnimIconTimerV, 0);
      gs_look.s_me.v_State = MCC_ZERO_S;
      lk6_1RestoreContext(LK_CTX_NOCALL, 0);
      look_rig::TakeSent();
      EXPECT_EQ(AnimationTimerId, k.back ? k.animation : 0);
      // Started from full: the kernel counts the tick under way as one more.
      const u32 left = RtkTimerExtractValue(lk_TimerIdentity(TIMER_ANIMATION));
      if (k.back) {
        EXPECT_TRUE(left == 22u || left == 23u) << left;
      } else {
        EXPECT_EQ(left, 0u);
      }
      lk6_ClearOneContext(LK_CTX_CURRENT, 0);  // its end stops the animation
      EXPECT_EQ(AnimationTimerId, 0);
      EXPECT_EQ(RtkTimerExtractValue(lk_TimerIdentity(TIMER_ANIMATION)), 0u);
      lk3_0InitEditBuffer();
      look_rig::TakeSent();
    });
  }
}

// A discarded screen leaves the call screen's calling line sliding when it slid, else still.
TEST(LookContext, ADiscardedScreenSetsTheCallingLineMode) {
  for (const u8 flag : {u8{0}, u8{2}, u8{3}, u8{1}}) {
    SCOPED_TRACE(int(flag));
    look_rig::Run([flag] {
      g_stages.engine_contexts = true;
      StoreScreen(LK_CTX_INCALL, MCC_GETKEY_S);
      gv_CallShiftFlag = flag;
      lk6_ClearOneContext(LK_CTX_INCALL, 0);
      EXPECT_EQ(gv_CallShiftFlag, (flag & 2) != 0 ? 2 : 0);
      gv_CallShiftFlag = 0;
      lk6_ClearOneContext(LK_CTX_CURRENT, 0);
      lk3_0InitEditBuffer();
    });
  }
}

// A started message or memo editor that a call or a key interrupts is stored once, on the
// no-call stack even in a call; its kept entry names the stored screen, and while it does no
// event stores the editor again. Another event with nothing kept takes the general way.
TEST(LookContext, AStartedMessageOrMemoEditorIsStoredOnce) {
  struct Case {
    const char* name;
    u8 editor;
    u8 entry;
  } cases[] = {
      {"message editor", ED_MG4, INPUT_STORE_MG4},
      {"memo editor", ED_NEWMEMO, INPUT_STORE_MEMO},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    look_rig::Run([&k] {
      g_stages.engine_contexts = true;
      const int held = look_rig::HeldBlocks();
      gs_look.v_flag |= FL_INCALL;
      StoreScreen(LK_CTX_NOCALL, MCC_GETKEY_S);  // an earlier screen: the editor's is the second
      auto Editing = [&k] {
        gs_look.s_me.v_State = MCC_EDIT_S;
        gs_Editor.v_Editor = k.editor;
        gs_Editor.v_Started = 1;
      };
      Editing();
      lk6_look_editor_register();
      s_mes.v_IsTimer = false;
      s_mes.v_OperationType = APPI_CALL_USER_ALERT_IND;
      lk6_0StoreContext(LK_CTX_CALL_STATE, 1);
      EXPECT_EQ(gv_IndexContextNoCall, 2);
      EXPECT_EQ(gv_IndexContextInCall, 0);
      EXPECT_EQ(ga_ContextNoCall[1].v_State, MCC_EDIT_S);
      EXPECT_EQ(gs_StoreInputBuf[k.entry].v_Editor, k.editor);
      EXPECT_EQ(gs_StoreInputBuf[k.entry].v_InCtx, 2);
      for (u32 op : {u32{APPI_CALL_ASYNC_DISCONNECT_IND}, u32{APPI_EDP_KEY_INFO_IND}, u32{APPI_CALL_MO_SETUP_IND}}) {
        Editing();
        s_mes.v_OperationType = op;
        lk6_0StoreContext(LK_CTX_CALL_STATE, 1);
        EXPECT_EQ(gv_IndexContextNoCall + gv_IndexContextInCall, 2) << std::hex << op;
      }
      // Nothing kept: another event stores the editor the general way (in a call, in-call stack).
      gs_StoreInputBuf[k.entry].v_InCtx = 0;
      Editing();
      lk6_0StoreContext(LK_CTX_CALL_STATE, 1);
      EXPECT_EQ(gv_IndexContextInCall, 1);
      gs_Editor.v_Started = 0;
      gs_look.v_flag &= ~FL_INCALL;
      lk6_2ClearContext(LK_CTX_INCALL);
      lk6_2ClearContext(LK_CTX_NOCALL);
      lk6_ClearOneContext(LK_CTX_CURRENT, 0);
      lk3_0InitEditBuffer();
      gs_StoreInputBuf[k.entry] = t_UdbEditor{};
      look_rig::TakeSent();
      EXPECT_EQ(look_rig::HeldBlocks(), held);
    });
  }
}

// What a restored screen draws of itself, by its wait state and stack: the organiser's world
// clock and alarm setting, the ringing alarm in a call (with its blink timer, 22 ticks outside a
// call and 76 in one), the infrared screens outside calls, the FM radio's frequency preset while
// the radio is off, and the status bar of a screen that showed it (unless the main display's status
// icons are stopped).
TEST(LookContext, ARestoredScreenRedrawsWhatItShowed) {
  struct Case {
    const char* name;
    u8 type;
    u8 state;
    bool drawn;  // something is drawn on the white screen
    u32 alarm_ticks;
    std::pair<int, int> irda;
    int presets;
    u8 indicators = 0;
    u8 radio = 0;
    u8 status_icons = 1;  // the main display's status icons may be drawn
  } cases[] = {
      {"world clock", LK_CTX_NOCALL, MCC_NAVIG_WORLDTIME, true, 0, {0, 0}, 0},
      {"world clock in a call", LK_CTX_INCALL, MCC_NAVIG_WORLDTIME, true, 0, {0, 0}, 0},
      {"alarm setting", LK_CTX_NOCALL, MCC_NAVIG_ALARM, true, 0, {0, 0}, 0},
      {"ringing alarm", LK_CTX_NOCALL, MCC_DISP_ALARM_OUT_S, false, 22, {0, 0}, 0},
      {"ringing alarm in a call", LK_CTX_INCALL, MCC_DISP_ALARM_OUT_S, true, 76, {0, 0}, 0},
      {"infrared server", LK_CTX_NOCALL, MCC_DISP_IRDA_SERVER_S, true, 0, {1, 0}, 0},
      {"infrared client", LK_CTX_NOCALL, MCC_DISP_IRDA_CLIENT_S, true, 0, {0, 1}, 0},
      {"infrared server in a call", LK_CTX_INCALL, MCC_DISP_IRDA_SERVER_S, false, 0, {0, 0}, 0},
      {"FM radio off", LK_CTX_NOCALL, MCC_NAVIG_LIST_FM_RADIO, false, 0, {0, 0}, 1},
      {"FM radio on", LK_CTX_NOCALL, MCC_NAVIG_LIST_FM_RADIO, false, 0, {0, 0}, 0, 0, 1},
      {"FM radio in a call", LK_CTX_INCALL, MCC_NAVIG_LIST_FM_RADIO, false, 0, {0, 0}, 0},
      {"status bar", LK_CTX_NOCALL, MCC_GETKEY_S, true, 0, {0, 0}, 0, 1},
      {"no status bar", LK_CTX_NOCALL, MCC_GETKEY_S, false, 0, {0, 0}, 0, 0},
      // A screen that stopped the status icons drew over the bar (the ringing alarm's band).
      {"status icons stopped", LK_CTX_NOCALL, MCC_GETKEY_S, false, 0, {0, 0}, 0, 1, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    look_rig::Run([&k] {
      g_stages.engine_contexts = true;
      const u8 radio = gv_FmPower_onoff;
      gv_FmPower_onoff = k.radio;
      MainLcdIconDspID = k.status_icons;
      gs_look.s_me.v_IndicatorMainDisplay = k.indicators;
      StoreScreen(k.type, k.state);
      for (u16& p : vScreenMem[0]) p = DSC_WHITE;
      lkapps_stub_TakeIrdaScreens();
      gs_look.s_me.v_State = MCC_ZERO_S;
      lk6_1RestoreContext(k.type, 0);
      look_rig::TakeSent();
      bool drawn = false;
      for (u16 p : vScreenMem[0]) drawn = drawn || p != DSC_WHITE;
      EXPECT_EQ(drawn, k.drawn);
      const u32 left = RtkTimerExtractValue(lk_TimerIdentity(TIMER_ALARM_OUT));
      EXPECT_TRUE(left == k.alarm_ticks || (k.alarm_ticks != 0 && left == k.alarm_ticks + 1)) << left;
      MainLcdIconDspID = 1;
      EXPECT_EQ(lkapps_stub_TakeIrdaScreens(), k.irda);
      EXPECT_EQ(lkapps_stub_TakeFreqPresets(), k.presets);
      gv_FmPower_onoff = radio;
      lk6_ClearOneContext(LK_CTX_CURRENT, 0);
      lk3_0InitEditBuffer();
      look_rig::TakeSent();
    });
  }
}

// A restored message-sending wait shows the number of the packet being sent of the message under
// construction, on either stack; another user wait draws nothing of the kind.
TEST(LookContext, ARestoredSendingWaitShowsThePacketBeingSent) {
  static const t_mcc sending[] = {{MCC_USER_EVENT_WAIT, 0, 0, 0, USER_WAIT_SMS_SENDING, nullptr, 0}};
  static const t_mcc other[] = {{MCC_USER_EVENT_WAIT, 0, 0, 0, USER_WAIT_MMS_SENDING, nullptr, 0}};
  struct Case {
    const char* name;
    u8 type;
    const t_mcc* wait;
    std::vector<std::pair<u8, u8>> shown;
  } cases[] = {
      {"message sending", LK_CTX_NOCALL, sending, {{2, 3}}},
      {"message sending in a call", LK_CTX_INCALL, sending, {{2, 3}}},
      {"another wait", LK_CTX_NOCALL, other, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    look_rig::Run([&k] {
      g_stages.engine_contexts = true;
      mg4_steer_SetBuildPackets(3);
      gv_SmsMsgIndexForSend = 2;
      gs_look.s_me.p_mcc = k.wait;
      StoreScreen(k.type, MCC_USER_EVENT_WAIT_S);
      gs_look.s_me.v_State = MCC_ZERO_S;
      lk6_1RestoreContext(k.type, 0);
      ExpectRefresh();
      EXPECT_EQ(mg4_steer_TakeSendingNums(), k.shown);
      mg4_steer_Reset();
      lk6_ClearOneContext(LK_CTX_CURRENT, 0);
      lk3_0InitEditBuffer();
    });
  }
}

}  // namespace
