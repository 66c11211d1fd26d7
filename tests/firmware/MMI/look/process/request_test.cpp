// Requests through the application modules' hooks: the wait for the answer a
// module's table names, what happens to keys, calls and other messages
// meanwhile, and the conditional group asking the condition hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error_probe.h"
#include "lk1hook.h"
#include "lk1look.h"
#include "lk1root.h"
#include "lk1stage.h"
#include "lk2edit.h"
#include "lk2key.h"
#include "lk5msg.h"
#include "lkapps.h"
#include "look_rig.h"

namespace {

using look_rig::g_stages;
using Trace = std::vector<std::string>;

// The fake messages module's answer table: request 1 is answered by 0x3101
// (confirmation) or 0x3102 (error), request 2 by 0x3111 or 0x3112.
constexpr u16 kCnf1 = 0x3101, kErr1 = 0x3102, kCnf2 = 0x3111, kErr2 = 0x3112;
constexpr u16 kOtherCnf = 0x3109;
constexpr u16 kIncomingCall = 0x2D83;  // an indication that a call is being set up
constexpr u16 kPushNotify = 0x386B;    // the WAP controller's push notification
constexpr u16 kKeyEnd = 1u << 1;       // key mask bit of the end key
const std::vector<t_ce> kSmsAnswers = {{0, 0}, {kCnf1, kErr1}, {kCnf2, kErr2}};

constexpr t_mcc Op(u8 op, u8 a1 = 0, u16 a2 = 0, u16 a3 = 0, u16 a4 = 0, const void* link = nullptr) {
  return t_mcc{op, a1, a2, a3, a4, link, 0};
}
constexpr t_mcc Mark(int n) { return Op(MCC_2ND_FLAG, 0, 1, 0, static_cast<u16>(1u << n)); }
bool Marked(int n) { return (gs_look.v_flag2 >> n) & 1u; }

void Begin() {
  g_stages.engine_queue = true;
  g_stages.engine_contexts = true;
  look_rig::FakeModule(SG_SMS, kSmsAnswers);
}
// Runs the chain's first instruction on an event of its own.
void Start(const t_mcc* chain) {
  look_rig::Arm(chain);
  look_rig::Post(0x2C0B);
  g_stages.trace.clear();
}

TEST(LookRequest, TheWaitGoesOnOnlyWithTheAnswerOfItsRequest) {
  static const t_mcc on_error[] = {Mark(2), Op(MCC_EXIT)};
  static const t_mcc with_link[] = {Op(MCC_BSRP, SG_SMS, 1, 0, 0, on_error), Mark(1), Op(MCC_EXIT)};
  static const t_mcc no_link[] = {Op(MCC_BSRP, SG_SMS, 1), Mark(1), Op(MCC_EXIT)};
  struct Case {
    const char* name;
    const t_mcc* chain;
    u16 answer;
    Trace trace;
    int mark;  // the mark the chain reached, -1 none
  } cases[] = {
      {"confirmation: response hook, next instruction",
       with_link,
       kCnf1,
       {"rout", "parse", "rp 8 1 1 0x3101", "stored 0x3f"},
       1},
      {"error with a link: response hook, the link",
       with_link,
       kErr1,
       {"rout", "parse", "rp 8 1 2 0x3102", "stored 0x3f"},
       2},
      {"error without a link: the screen is reset and the root sees the error",
       no_link,
       kErr1,
       {"rout", "parse", "rp 8 1 2 0x3102", "clear one 3 0", "root", "stored 0x3f"},
       -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    look_rig::Run([&k] {
      Begin();
      look_rig::Arm(k.chain);
      look_rig::Post(0x2C0B);
      EXPECT_EQ(g_stages.trace, (Trace{"rout", "parse", "bs 8 1", "stored 0x200"}));  // sent, waiting
      EXPECT_EQ(gs_look.s_me.v_State, MCC_BSRP_S);
      g_stages.trace.clear();
      look_rig::Post(k.answer, {}, 30);  // any sender: the operation type alone decides
      EXPECT_EQ(g_stages.trace, k.trace);
      EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
      EXPECT_EQ(Marked(1), k.mark == 1);
      EXPECT_EQ(Marked(2), k.mark == 2);
      EXPECT_EQ(look_rig::HeldBlocks(), 0);
    });
  }
}

TEST(LookRequest, AnotherAnswerWaitsAndIsReplayedAfterTheAwaitedOne) {
  static const t_mcc chain[] = {Op(MCC_BSRP, SG_SMS, 1), Mark(1), Op(MCC_EXIT)};
  look_rig::Run([] {
    Begin();
    Start(chain);
    look_rig::Post(kOtherCnf);
    EXPECT_EQ(g_stages.trace, (Trace{"rout", "parse", "stored 0x200"}));
    EXPECT_EQ(look_rig::HeldBlocks(), 1);  // kept with a link on its body
    EXPECT_EQ(gs_look.s_me.v_State, MCC_BSRP_S);
    g_stages.trace.clear();
    std::vector<u16> root_saw;
    g_stages.on_root = [&root_saw] { root_saw.push_back(s_mes.v_OperationType); };
    look_rig::Post(kCnf1);
    EXPECT_TRUE(Marked(1));
    EXPECT_EQ(g_stages.trace,
              (Trace{"rout", "parse", "rp 8 1 1 0x3101", "stored 0x3f", "rout", "parse", "root", "stored 0x3f"}));
    EXPECT_EQ(root_saw, (std::vector<u16>{kOtherCnf}));
    EXPECT_EQ(look_rig::HeldBlocks(), 0);
  });
}

TEST(LookRequest, AnIncomingCallAbandonsTheCallFreeWaitAndIsReplayed) {
  static const t_mcc chain[] = {Op(MCC_ICFBSRP, SG_SMS, 1, 0, kKeyEnd), Mark(1), Op(MCC_EXIT)};
  look_rig::Run([] {
    Begin();
    SetAbortedId(0);
    Start(chain);
    std::vector<u16> root_saw;
    g_stages.on_root = [&root_saw] { root_saw.push_back(s_mes.v_OperationType); };
    look_rig::Post(kIncomingCall, {}, 45);
    EXPECT_TRUE(Marked(1));  // the chain went on without the answer
    EXPECT_EQ(GetAbortedId(), 1);
    EXPECT_EQ(root_saw, (std::vector<u16>{kIncomingCall}));  // replayed once the chain ended
    EXPECT_EQ(g_stages.trace, (Trace{"rout", "parse", "stored 0x3f", "rout", "parse", "root", "stored 0x3f"}));
    EXPECT_EQ(look_rig::HeldBlocks(), 0);
  });
}

TEST(LookRequest, AKeyOfTheFilterEndsTheWaitAndTheLateAnswerReachesTheNextScreen) {
  // After the key the chain sends request 2 and waits for it; request 1's
  // answer comes late.
  static const t_mcc chain[] = {Op(MCC_CBSRP, SG_SMS, 1, 0, kKeyEnd), Mark(1), Op(MCC_BSRP, SG_SMS, 2), Mark(2),
                                Op(MCC_EXIT)};
  look_rig::Run([] {
    Begin();
    Start(chain);
    look_rig::PostKey(KBD_KEY_UP);  // not in the filter: dropped with the error tone
    EXPECT_FALSE(Marked(1));
    EXPECT_EQ(gs_look.s_me.p_mcc, &chain[0]);
    EXPECT_EQ(look_rig::TakeTones(), std::vector<int>{86});
    look_rig::PostKey(KBD_KEY_END);
    EXPECT_TRUE(Marked(1));
    EXPECT_EQ(gs_look.s_me.p_mcc, &chain[2]);
    EXPECT_EQ(look_rig::TakeTones(), std::vector<int>{62});
    g_stages.trace.clear();
    std::vector<u16> root_saw;
    g_stages.on_root = [&root_saw] { root_saw.push_back(s_mes.v_OperationType); };
    look_rig::Post(kCnf1);  // request 1's answer: not awaited now, kept
    EXPECT_EQ(g_stages.trace, (Trace{"rout", "parse", "stored 0x200"}));
    EXPECT_EQ(look_rig::HeldBlocks(), 1);
    g_stages.trace.clear();
    look_rig::Post(kCnf2);
    EXPECT_TRUE(Marked(2));
    EXPECT_EQ(g_stages.trace,
              (Trace{"rout", "parse", "rp 8 2 1 0x3111", "stored 0x3f", "rout", "parse", "root", "stored 0x3f"}));
    EXPECT_EQ(root_saw, (std::vector<u16>{kCnf1}));
    EXPECT_EQ(look_rig::HeldBlocks(), 0);
  });
}

TEST(LookRequest, APushNotificationDuringTheCallFreeWaitSendsTheRequestAgain) {
  static const t_mcc chain[] = {Op(MCC_ICFBSRP, SG_SMS, 1, 0, kKeyEnd), Mark(1), Op(MCC_EXIT)};
  look_rig::Run([] {
    Begin();
    Start(chain);
    look_rig::Post(kPushNotify, {}, 56);
    EXPECT_EQ(g_stages.trace, (Trace{"rout", "parse", "bs 8 1", "stored 0x280"}));
    EXPECT_EQ(gs_look.s_me.v_State, MCC_BSRP_S);
    EXPECT_FALSE(Marked(1));
    EXPECT_EQ(look_rig::HeldBlocks(), 0);
  });
}

TEST(LookRequest, TheConditionalGroupAsksNoHookAfterATakenBranch) {
  // Each branch is called (attribute 4 set) and comes back to the group.
  static const t_mcc a[] = {Mark(1), Op(MCC_RETURN)};
  static const t_mcc b[] = {Mark(2), Op(MCC_RETURN)};
  static const t_mcc c[] = {Mark(3), Op(MCC_RETURN)};
  static const t_mcc chain[] = {Op(MCC_IF, SG_SMS, 1, 0, 1, a), Op(MCC_ELSEIF, SG_SMS, 2, 0, 1, b),
                                Op(MCC_ELSE, 0, 0, 0, 1, c), Mark(4), Op(MCC_EXIT)};
  struct Case {
    const char* name;
    u16 true_case;  // the case code the condition hook answers true for (0: none)
    Trace hooks;
    int branch;
  } cases[] = {
      {"first branch", 1, {"if 8 1"}, 1},
      {"second branch", 2, {"if 8 1", "if 8 2"}, 2},
      {"the alternative", 0, {"if 8 1", "if 8 2"}, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    look_rig::Run([&k] {
      g_stages.engine_contexts = true;
      look_rig::FakeModule(SG_SMS, kSmsAnswers, [&k](const t_mcc* m) { return m->v_attrib2 == k.true_case; });
      look_rig::Arm(chain);
      look_rig::Post(0x2C0B);
      Trace hooks;
      for (const std::string& t : g_stages.trace)
        if (t.rfind("if ", 0) == 0) hooks.push_back(t);
      EXPECT_EQ(hooks, k.hooks);
      for (int n = 1; n <= 3; ++n) EXPECT_EQ(Marked(n), n == k.branch) << n;
      EXPECT_TRUE(Marked(4));
      EXPECT_EQ(gs_look.s_me.v_CallStackIndex, 0);
    });
  }
}

TEST(LookRequest, WhatOtherMessagesDoToTheWait) {
  static const t_mcc bsrp[] = {Op(MCC_BSRP, SG_SMS, 1), Mark(1), Op(MCC_EXIT)};
  static const t_mcc call_req3[] = {Op(MCC_BSRP, SG_CALL, 3), Mark(1), Op(MCC_EXIT)};
  static const t_mcc ibsrp[] = {Op(MCC_IBSRP, SG_SMS, 1), Mark(1), Op(MCC_EXIT)};
  static const t_mcc icbsrp[] = {Op(MCC_ICBSRP, SG_SMS, 1), Mark(1), Op(MCC_EXIT)};
  constexpr u16 kDisconnect = 0x2DF3, kUssd = 0x2B43, kBattery = 0x290B, kNoRegistration = 0x2C13,
                kCallServices = 0x2DB3, kEditorCnf = 0x3719, kSomeInd = 0x2C0B;
  struct Case {
    const char* name;
    const t_mcc* chain;
    u16 op;
    Trace trace;
    u8 state;  // of the machine afterwards
    int held;  // messages left stored
    size_t refreshes;
  } cases[] = {
      {"a disconnection keeps the screen for the call state and resets",
       bsrp,
       kDisconnect,
       {"rout", "parse", "store 2 1", "clear one 3 0", "root", "restore 2 0", "stored 0x200"},
       MCC_BSRP_S,
       0,
       1},
      {"a disconnection during the call's request 3 runs the call's chain and is replayed",
       call_req3,
       kDisconnect,
       {"rout", "parse", "stored 0x3f", "rout", "parse", "root", "stored 0x3f"},
       MCC_ZERO_S,
       0,
       0},
      {"a USSD indication ends the wait with keys",
       icbsrp,
       kUssd,
       {"rout", "parse", "clear one 3 0", "root", "stored 0x3f"},
       MCC_ZERO_S,
       0,
       0},
      {"the battery indication waits", ibsrp, kBattery, {"rout", "parse", "stored 0x280"}, MCC_BSRP_S, 1, 0},
      {"no registration is dropped", ibsrp, kNoRegistration, {"rout", "parse", "stored 0x280"}, MCC_BSRP_S, 0, 0},
      {"call services keep the screen first",
       ibsrp,
       kCallServices,
       {"rout", "parse", "store 2 1", "clear one 3 0", "root", "restore 2 0", "stored 0x280"},
       MCC_BSRP_S,
       0,
       1},
      {"another indication ends a wait open to indications",
       ibsrp,
       kSomeInd,
       {"rout", "parse", "clear one 3 0", "root", "stored 0x3f"},
       MCC_ZERO_S,
       0,
       0},
      {"the editor's confirmation is dropped", bsrp, kEditorCnf, {"rout", "parse", "stored 0x200"}, MCC_BSRP_S, 0, 0},
      {"an indication waits for a plain wait", bsrp, kSomeInd, {"rout", "parse", "stored 0x200"}, MCC_BSRP_S, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    look_rig::Run([&k] {
      Begin();
      look_rig::FakeModule(SG_CALL, {{0, 0}, {0, 0}, {0, 0}, {0x2D01, 0x2D02}});
      Start(k.chain);
      look_rig::Post(k.op, {}, 45);
      EXPECT_EQ(g_stages.trace, k.trace);
      EXPECT_EQ(gs_look.s_me.v_State, k.state);
      EXPECT_FALSE(Marked(1));
      EXPECT_EQ(look_rig::TakeSent().size(), k.refreshes);  // the restored screen's refresh
      EXPECT_EQ(look_rig::HeldBlocks(), k.held);
      lk5_3DeleteAllStoredMsg();
      EXPECT_EQ(look_rig::HeldBlocks(), 0);
    });
  }
}

TEST(LookRequest, ABranchCalledOnAFullCallStackStopsTheHandset) {
  // A branch that calls back into its own group: each round pushes one level.
  static t_mcc self[1];
  self[0] = Op(MCC_IF, SG_SMS, 1, 0, 1, self);
  look_rig::Run([] {
    ErrorProbe probe;
    look_rig::FakeModule(SG_SMS, kSmsAnswers, [](const t_mcc*) { return true; });
    look_rig::Arm(self);
    look_rig::Post(0x2C0B);
    EXPECT_TRUE(probe.Blocking(0x86010B00));
    EXPECT_EQ(gs_look.s_me.v_CallStackIndex, LK_CALL_STACK_SIZE);  // nothing pushed on the full stack
  });
}

// A key the request wait does not take: the error tone, kept for the answer (the phonebook search
// editor's scrolling keys), or dropped quietly (the keys the search editor types, the phonebook's
// quiet search request, the power-key check away from its resting value).
TEST(LookRequest, KeysDuringTheWaitTheirTonesAndThePhonebookSearchEditor) {
  constexpr u8 kDirSearch = 6, kDirQuiet = 5, kPowerKeyBusy = 0;
  const struct {
    const char* name;
    u8 app;
    u16 req, a3;
    bool search_editor;
    u8 power_key_check;
    u8 key;
    std::vector<int> tones;
    bool kept;
  } cases[] = {
      {"a key no one takes", SG_SMS, 1, 0, false, LK_POWER_KEY_CHECK_REST, KBD_KEY_UP, {86}, false},
      {"the search editor scrolls up", SG_SMS, 1, 0, true, LK_POWER_KEY_CHECK_REST, KBD_KEY_UP, {}, true},
      {"the search editor scrolls down", SG_SMS, 1, 0, true, LK_POWER_KEY_CHECK_REST, KBD_KEY_DOWN, {}, true},
      {"the side key scrolls too", SG_SMS, 1, 0, true, LK_POWER_KEY_CHECK_REST, KBD_KEY_VOLDOWN, {}, true},
      {"the search editor types a digit", SG_SMS, 1, 0, true, LK_POWER_KEY_CHECK_REST, KBD_KEY_DIGIT, {}, false},
      {"the search editor clears", SG_SMS, 1, 0, true, LK_POWER_KEY_CHECK_REST, KBD_KEY_CLEAR, {}, false},
      {"the search editor has no use for the left key",
       SG_SMS,
       1,
       0,
       true,
       LK_POWER_KEY_CHECK_REST,
       KBD_KEY_LEFT,
       {86},
       false},
      {"the phonebook's quiet search",
       SG_DIR,
       kDirSearch,
       kDirQuiet,
       false,
       LK_POWER_KEY_CHECK_REST,
       KBD_KEY_UP,
       {},
       false},
      {"the phonebook's other search", SG_DIR, kDirSearch, 0, false, LK_POWER_KEY_CHECK_REST, KBD_KEY_UP, {86}, false},
      {"the power key is being checked", SG_SMS, 1, 0, false, kPowerKeyBusy, KBD_KEY_UP, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look_rig::Run([&c] {
      Begin();
      look_rig::FakeModule(SG_DIR, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {kCnf1, kErr1}});
      const t_mcc chain[] = {Op(MCC_BSRP, c.app, c.req, c.a3), Mark(1), Op(MCC_EXIT)};
      Start(chain);
      gs_Editor.v_Editor = c.search_editor ? ED_PBSEARCH : ED_DIAL_PREP;
      gs_Editor.v_Started = c.search_editor ? 1 : 0;
      gv_PowerKeyCheck = c.power_key_check;
      look_rig::PostKey(c.key);
      EXPECT_EQ(look_rig::TakeTones(), c.tones);
      EXPECT_EQ(gs_look.s_me.p_mcc, &chain[0]);  // still waiting for the answer
      EXPECT_EQ(look_rig::HeldBlocks(), c.kept ? 1 : 0);
      gs_Editor.v_Started = 0;
      gv_PowerKeyCheck = LK_POWER_KEY_CHECK_REST;
      lk5_3DeleteAllStoredMsg();
    });
  }
}

// The headset is pulled while the call-free wait waits for the FM radio's search: the search stops
// and the chain goes on; another request's wait drops the report.
TEST(LookRequest, PullingTheHeadsetStopsTheRadiosSearch) {
  constexpr u16 kEarJackOff = 0x0BA3;
  for (const u16 req : {0, 1}) {
    SCOPED_TRACE(req);
    look_rig::Run([req] {
      Begin();
      look_rig::FakeModule(SG_FM, {{kCnf1, kErr1}, {kCnf2, kErr2}});
      const t_mcc chain[] = {Op(MCC_ICFBSRP, SG_FM, req), Mark(1), Op(MCC_EXIT)};
      Start(chain);
      gv_FmSearchStop = 0;
      gv_FmAutoTuning = 1;
      look_rig::Post(kEarJackOff, {}, 12);
      const bool search = req == 0;
      EXPECT_EQ(Marked(1), search);
      EXPECT_EQ(gv_FmSearchStop, search ? 1 : 0);
      EXPECT_EQ(gv_FmAutoTuning, search ? 0 : 1);
      gv_FmSearchStop = gv_FmAutoTuning = 0;
    });
  }
}

}  // namespace
