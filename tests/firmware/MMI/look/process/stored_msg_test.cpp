// The stored-message queue: room for twenty, the awaited answer kept when it
// is full, a message stored again while it is replayed, and which stored
// messages each replay filter hands out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lk1hook.h"
#include "lk1look.h"
#include "lk5msg.h"
#include "look_rig.h"
#include "process_rig.h"

namespace {

using look_rig::g_stages;
constexpr u16 kCnf1 = 0x3101, kErr1 = 0x3102;
const std::vector<t_ce> kSmsAnswers = {{0, 0}, {kCnf1, kErr1}};

constexpr t_mcc Op(u8 op, u8 a1 = 0, u16 a2 = 0, u16 a3 = 0, u16 a4 = 0) {
  return t_mcc{op, a1, a2, a3, a4, nullptr, 0};
}

void Begin() {
  g_stages.engine_queue = true;
  g_stages.engine_contexts = true;
  look_rig::FakeModule(SG_SMS, kSmsAnswers);
}
bool Reported(u32 code) {
  for (u32 c : proc_rig::g_nonBlocking)
    if (c == code) return true;
  return false;
}

// Stores a message as a screen of the look would while it handles it: the
// kernel gives the body back after the dispatch, the queue's link keeps it.
void StoreNow(u16 op, u8 kind, u8 from = look_rig::kSender) {
  t_MsgHeader* body = proc_rig::NewMessage(from, PROCESS_MMI, op, {});
  t_mes m{};
  m.v_OperationType = op;
  m.v_MessageType = kind;
  m.s_Transmitter = Rtk_Identity(0, from);
  m.v_Inparam = body;
  lk5_0StoreMsg(&m);
  RtkReleaseMemory(body);
}

// The operation types a filter replays, in order, until it hands out no more.
std::vector<u16> Replayed(u32 filter) {
  std::vector<u16> ops;
  t_mes out{};
  while (lk5_1GetStoredMsg(filter, &out) != nullptr && ops.size() < 2 * LK_NB_STORED_MSG)
    ops.push_back(out.v_OperationType);
  return ops;
}

TEST(LookStoredMsg, ATwentyFirstMessageIsLostAndReportedButTheAwaitedAnswerIsKept) {
  static const t_mcc chain[] = {Op(MCC_BSRP, SG_SMS, 1), Op(MCC_EXIT)};
  look_rig::Run([] {
    Begin();
    look_rig::Arm(chain);
    look_rig::Post(0x2C0B);
    for (u16 i = 0; i < LK_NB_STORED_MSG; ++i) look_rig::Post(static_cast<u16>(0x2A03 + 8 * i));  // indications
    EXPECT_EQ(look_rig::HeldBlocks(), LK_NB_STORED_MSG);
    look_rig::Post(0x2B0B);  // no room
    EXPECT_EQ(look_rig::HeldBlocks(), LK_NB_STORED_MSG);
    EXPECT_TRUE(Reported(0x86012B0B));
    // The awaited confirmation, stored while the queue is full, takes the
    // place of the oldest indication.
    StoreNow(kCnf1, LK_MSG_CNF);
    EXPECT_TRUE(Reported(0x86012A03));
    EXPECT_EQ(look_rig::HeldBlocks(), LK_NB_STORED_MSG);
    EXPECT_EQ(a_StoredMsgInfoTable[LK_NB_STORED_MSG - 1].s_mes.v_OperationType, kCnf1);
    EXPECT_EQ(a_StoredMsgInfoTable[0].s_mes.v_OperationType, 0x2A0B);
    g_stages.trace.clear();
    look_rig::PostKey(4);  // a key is dropped with the error tone; the replay then hands the answer over
    EXPECT_EQ(look_rig::TakeTones(), std::vector<int>{86});
    EXPECT_NE(std::find(g_stages.trace.begin(), g_stages.trace.end(), "rp 8 1 1 0x3101"), g_stages.trace.end());
    EXPECT_EQ(gs_look.s_me.v_State, MCC_ZERO_S);
    lk5_3DeleteAllStoredMsg();
    EXPECT_EQ(look_rig::HeldBlocks(), 0);
  });
}

TEST(LookStoredMsg, AMessageStoredAgainWhileReplayedKeepsItsPlace) {
  static const t_mcc chain[] = {Op(MCC_BSRP, SG_SMS, 1), Op(MCC_EXIT)};
  look_rig::Run([] {
    Begin();
    look_rig::Arm(chain);
    look_rig::Post(0x2C0B);
    look_rig::Post(0x2A03);  // A
    look_rig::Post(0x2A0B);  // B
    std::vector<u16> root_saw;
    g_stages.on_root = [&root_saw] {
      root_saw.push_back(s_mes.v_OperationType);
      // The root cannot deal with A the first time and keeps it.
      if (root_saw.size() == 1) lk5_0StoreMsg(&s_mes);
    };
    look_rig::Post(kCnf1);
    EXPECT_EQ(root_saw, (std::vector<u16>{0x2A03, 0x2A03, 0x2A0B}));
    EXPECT_EQ(look_rig::HeldBlocks(), 0);
  });
}

TEST(LookStoredMsg, EachReplayFilterHandsOutItsMessagesOldestFirst) {
  constexpr u16 kInd45 = 0x2D83, kBattery = 0x290B, kWap = 0x3863, kKey = APPI_EDP_KEY_INFO_IND, kUser = 0x2C0B;
  // A user-event wait naming kUser; the wait instruction has attribute 1 = 4
  // (only what the wait names) or 0 (anything).
  static const t_mcc user_named[] = {Op(MCC_USER_EVENT_START), Op(MCC_USER_EVENT, 0, kUser),
                                     Op(MCC_USER_EVENT, 4, kBattery), Op(MCC_USER_EVENT_WAIT_S, 4)};
  static const t_mcc user_any[] = {Op(MCC_USER_EVENT_START), Op(MCC_USER_EVENT, 0, kUser),
                                   Op(MCC_USER_EVENT_WAIT_S, 0)};
  static const t_mcc request[] = {Op(MCC_BSRP, SG_SMS, 1)};
  struct Case {
    const char* name;
    u32 filter;
    u8 state;
    const t_mcc* mcc;
    std::vector<u16> replayed;
  } cases[] = {
      {"1: confirmations and errors", 1, MCC_GETKEY_S, nullptr, {kCnf1, kErr1}},
      {"64: indications of the call supervisor", 64, MCC_GETKEY_S, nullptr, {kInd45}},
      {"128: indications but the battery's", 128, MCC_GETKEY_S, nullptr, {kInd45, kWap, kKey, kUser}},
      {"0x200 keeps the WAP controller's", 128 | 0x200, MCC_GETKEY_S, nullptr, {kInd45, kKey, kUser}},
      {"plain kinds: 4 all indications", 4, MCC_GETKEY_S, nullptr, {kInd45, kBattery, kWap, kKey, kUser}},
      {"1024: keys and what the wait names", 1024, MCC_USER_EVENT_WAIT_S, &user_named[3], {kKey, kUser}},
      {"1024: a wait open to anything",
       1024,
       MCC_USER_EVENT_WAIT_S,
       &user_any[2],
       {kCnf1, kInd45, kBattery, kWap, kKey, kUser, kErr1}},
      {"request wait: its answers whatever the filter", 128, MCC_BSRP_S, &request[0], {kCnf1, kErr1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    look_rig::Run([&k] {
      Begin();
      StoreNow(kCnf1, LK_MSG_CNF);
      StoreNow(kInd45, LK_MSG_IND, 45);
      StoreNow(kBattery, LK_MSG_IND);
      StoreNow(kWap, LK_MSG_IND, 56);
      StoreNow(kKey, LK_MSG_IND);
      StoreNow(kUser, LK_MSG_IND);
      StoreNow(kErr1, LK_MSG_ERR);
      gs_look.s_me.v_State = k.state;
      gs_look.s_me.p_mcc = k.mcc;
      EXPECT_EQ(Replayed(k.filter), k.replayed);
      lk5_3DeleteAllStoredMsg();
      EXPECT_EQ(look_rig::HeldBlocks(), 0);
    });
  }
}

}  // namespace
