// The time and event waits: the delay's ticks and the messages kept over it,
// the pause until the greeting is over, and the user-event group's rows
// matched from the wait backwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lk1look.h"
#include "lk2key.h"
#include "lk2wait.h"
#include "lk6ctx.h"
#include "lkapps.h"
#include "look_rig.h"
#include "script_ops.h"

namespace {

using look_rig::g_stages;
using namespace script_ops;

constexpr u16 kOtherInd = 0x2B53;  // another one
constexpr u16 kSoft2 = 1u << 9;

using Tones = std::vector<int>;

void Start(const t_mcc* chain) {
  look_rig::Arm(chain);
  look_rig::Post(kSomeInd);
  g_stages.trace.clear();
}

TEST(LookWait, TheDelayLastsItsTicksAndAKeyMeanwhileComesAfterIt) {
  // 200 ms: ((200 x 1000) / 4615) / 2 + 1 = 22 ticks, precision 1.
  static const t_mcc chain[] = {Op(MCC_DELAY, 0, 200), Mark(1), Op(MCC_GETKEY, 0, 0, kSoft2), Mark(2), Op(MCC_GETKEY)};
  look_rig::Run([] {
    g_stages.engine_queue = true;
    Start(chain);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_DELAY_S);
    look_rig::PostKey(KBD_KEY_SOFTKEY2);  // kept for after the delay
    EXPECT_EQ(look_rig::TakeTones(), Tones{});
    look_rig::Wait(20);
    EXPECT_FALSE(Marked(1));
    look_rig::Wait(2);
    EXPECT_TRUE(Marked(1));
    EXPECT_TRUE(Marked(2));  // the key came back to the wait after the delay
    EXPECT_EQ(look_rig::TakeTones(), (Tones{62}));
  });
}

TEST(LookWait, ThePauseKeepsTheMessagesUntilTheGreetingIsOver) {
  static const t_mcc chain[] = {Op(MCC_PAUSE), Mark(1), Op(MCC_GETKEY)};
  look_rig::Run([] {
    GreetingStartId = 0;
    Start(chain);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_PAUSE_S);
    const int held = look_rig::HeldBlocks();
    look_rig::Post(kOtherInd);
    EXPECT_FALSE(Marked(1));
    EXPECT_EQ(look_rig::HeldBlocks(), held + 1);  // kept
    GreetingStartId = 1;
    look_rig::Post(kOtherInd);
    EXPECT_TRUE(Marked(1));
  });
}

// A group: two rows for kOtherInd (the one nearer the wait wins), a key row, a
// timer row for the wait's own time-out, and a row with a chain.
const t_mcc kAfter[] = {Mark(3), Op(MCC_GETKEY)};
const t_mcc kGroup[] = {
    Op(MCC_USER_EVENT_START),
    Op(MCC_USER_EVENT, MSG_CONTINUE, kOtherInd),
    Op(MCC_USER_TIMER, MSG_CONTINUE, 0x0033, 0x3300 + TIMER_USER_WAIT),
    Op(MCC_USER_EVENT, MSG_CONTINUE, 0x2C13, 0, 0, kAfter),
    Op(MCC_USER_KEY, MSG_CONSUME, KBD_KEY_OK),
    Op(MCC_USER_EVENT, MSG_CONSUME, kOtherInd),
    Op(MCC_USER_EVENT_WAIT, MSG_STORE_CONSUME, kSoft2, 1, 0),
    Mark(1),
    Op(MCC_GETKEY),
};

TEST(LookWait, UserEventRowsAreMatchedFromTheWaitBackwards) {
  struct Case {
    const char* what;
    std::function<void()> event;
    bool goes_on;  // past the wait
    Tones tones;
    bool linked;  // the row's chain took over
  };
  const Case cases[] = {
      {"the nearer row of two for one event", [] { look_rig::Post(kOtherInd); }, false, {}, false},
      {"a key row: consumed with the accept tone", [] { look_rig::PostKey(KBD_KEY_OK); }, false, {62}, false},
      {"a key of no row outside the filter", [] { look_rig::PostKey(KBD_KEY_SEND); }, false, {86}, false},
      {"a key of no row in the filter ends the wait", [] { look_rig::PostKey(KBD_KEY_SOFTKEY2); }, true, {62}, false},
      {"the time-out's timer row goes on", [] { look_rig::Wait(109); }, true, {}, false},
      {"a row's chain continues the machine", [] { look_rig::Post(0x2C13); }, false, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_rig::Run([&c] {
      Start(kGroup);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_USER_EVENT_WAIT_S);
      EXPECT_EQ(gs_look.s_me.v_MsgToBeRestored, 1024);
      c.event();
      EXPECT_EQ(Marked(1), c.goes_on);
      EXPECT_EQ(Marked(3), c.linked);
      if (!c.goes_on && !c.linked) {
        EXPECT_EQ(gs_look.s_me.v_State, MCC_USER_EVENT_WAIT_S);
      }
      EXPECT_EQ(look_rig::TakeTones(), c.tones);
    });
  }
}

TEST(LookWait, AnEventOfNoRowGetsTheWaitsOwnOperation) {
  look_rig::Run([] {
    Start(kGroup);
    const int held = look_rig::HeldBlocks();
    look_rig::Post(0x2B63);
    EXPECT_EQ(gs_look.s_me.v_State, MCC_USER_EVENT_WAIT_S);
    EXPECT_EQ(look_rig::HeldBlocks(), held + 1);  // stored, the wait's own operation
  });
}

// A call alert or an alarm on a row whose chain brings the display's contrast back runs that chain
// first and the row's operation after it: the screen stored for after the call is what the chain
// left, not the wait. Another event on such a row is stored first, its chain started after.
TEST(LookWait, TheContrastChainOfACallOrAlarmRowRunsBeforeItsOperation) {
  constexpr u16 kCallUserAlertInd = 0x2DDB, kAlarmInd = 0x213B;
  static const t_mcc group[] = {
      Op(MCC_USER_EVENT_START),
      Op(MCC_USER_EVENT, MSG_SAVE_NOCALL_PASS, kCallUserAlertInd, 0, 0, mcc_set_all_contrast_origin_level_and_restore),
      Op(MCC_USER_EVENT, MSG_SAVE_NOCALL_PASS, kAlarmInd, 0, 0, mcc_set_all_contrast_origin_level_and_restore),
      Op(MCC_USER_EVENT, MSG_SAVE_NOCALL_PASS, kOtherInd, 0, 0, mcc_set_all_contrast_origin_level_and_restore),
      Op(MCC_USER_EVENT_WAIT, MSG_STORE_CONSUME, kSoft2, 0, 0),
      Op(MCC_GETKEY),
  };
  const struct {
    u16 op;
    bool wait_stored;
  } cases[] = {{kCallUserAlertInd, false}, {kAlarmInd, false}, {kOtherInd, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    look_rig::Run([&c] {
      g_stages.engine_contexts = true;
      Start(group);
      ASSERT_EQ(gs_look.s_me.v_State, MCC_USER_EVENT_WAIT_S);
      // The event brings a call up, so that nothing stored comes back at once.
      g_stages.on_root = [] { gs_look.v_flag |= FL_INCALL; };
      look_rig::Post(c.op, {}, 44);
      g_stages.on_root = nullptr;
      EXPECT_EQ(lk6_IsStateStored(LK_CTX_NOCALL, MCC_USER_EVENT_WAIT_S) != 0, c.wait_stored);
      gs_look.v_flag &= ~FL_INCALL;
      lk6_2ClearContext(LK_CTX_NOCALL);
    });
  }
}

}  // namespace
