// Dispatch, mailboxes, pre-emption, save rows, continuation tables, instances
// and events, on the real kernel with small test processes in simulated time.
#include <gtest/gtest.h>

#include <string>

#include "board/sysdev.h"
#include "din1frame.h"
#include "din2func.h"
#include "hw.h"
#include "kernel_harness.h"

namespace {

using kh::note;

constexpr std::uint8_t kRecvTask = 5;
constexpr std::uint8_t kSendTask = 6;
constexpr std::uint8_t kRecvProc = PROCESS_CYC;  // process numbers routed to the test tasks
constexpr std::uint8_t kRecvProc2 = PROCESS_ENV;
constexpr std::uint8_t kRecvProc3 = PROCESS_HACD;
constexpr std::uint8_t kSenderProc = PROCESS_LL;
constexpr std::uint8_t kIdleSem = 3;

t_MsgHeader* NewMsg(std::uint16_t extra = 0) {
  return static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<std::uint16_t>(sizeof(t_MsgHeader) + extra)));
}
void Send(std::uint8_t proc, t_OperationType op, std::uint8_t inst = 0) {
  ASSERT_EQ(Rtk05_2SendMsgToProcess(Rtk_Identity(0, kSenderProc), Rtk_Identity(inst, proc), op, NewMsg()), RTK_OK);
}
[[noreturn]] void BlockForever() {
  for (;;) RtkSemConsume(kIdleSem);
}
std::string Hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// ---- a plain receiving process that notes what it gets ----
void PlainRecv(t_RtkObject* o) {
  if (o->v_TypeOfObj == RTK_OBJ_MESSAGE)
    note("recv " + Hex(o->u_ReceivedObj.p_Message->v_OperationType));
  else if (o->v_TypeOfObj == RTK_OBJ_TIMER)
    note("timer " + Hex(o->u_ReceivedObj.v_TimerID & 0xFFFF));
  else
    note("events " + Hex(o->u_ReceivedObj.v_Events));
}
const t_ProcessDescriptor kPlainProcs[] = {{{.p_Function = PlainRecv}, nullptr, RTK_PROCESS_PLAIN, kRecvProc}};
const t_TaskDescriptor kPlainTask = {kPlainProcs, kRecvTask, kRecvTask, 1};
void RecvBody() { Rtk05_1RunProcess(&kPlainTask); }

// ---- pre-emption on send ----
struct PreemptCase {
  std::uint8_t sender_prio;
  std::uint8_t receiver_prio;
  bool in_region;
  const char* expected;  // order of notes
};

std::uint8_t g_inRegion = 0;
void SenderBody() {
  note("before");
  if (g_inRegion) RtkEnterRegion();
  Send(kRecvProc, 0x0100);
  note("after-send");
  if (g_inRegion) {
    RtkLeaveRegion();
    note("after-leave");
  }
  BlockForever();
}

std::string Joined() {
  std::string s;
  for (const auto& e : kh::log()) s += (s.empty() ? "" : ",") + e;
  return s;
}

class PreemptOnSend : public ::testing::TestWithParam<PreemptCase> {};

TEST_P(PreemptOnSend, OnlyStrictlyHigherPriorityPreempts) {
  const PreemptCase& c = GetParam();
  g_inRegion = c.in_region;
  kh::init({{kRecvTask, c.receiver_prio, RecvBody}, {kSendTask, c.sender_prio, SenderBody}});
  kh::bind(kRecvProc, &kPlainTask, 0);
  RtkInitSem(kIdleSem, 0, 1);
  kh::run(board::from_ms(50));
  EXPECT_EQ(Joined(), c.expected);
  EXPECT_TRUE(kh::errors().empty());
}

std::string CaseName(const ::testing::TestParamInfo<PreemptCase>& i) {
  return "sender" + std::to_string(i.param.sender_prio) + "_receiver" + std::to_string(i.param.receiver_prio) +
         (i.param.in_region ? "_region" : "");
}

INSTANTIATE_TEST_SUITE_P(Table, PreemptOnSend,
                         ::testing::Values(PreemptCase{100, 200, false, "before,recv 100,after-send"},
                                           PreemptCase{100, 101, false, "before,recv 100,after-send"},
                                           PreemptCase{100, 50, false, "before,after-send,recv 100"},
                                           PreemptCase{100, 99, false, "before,after-send,recv 100"},
                                           PreemptCase{100, 200, true, "before,after-send,recv 100,after-leave"},
                                           PreemptCase{100, 50, true, "before,after-send,after-leave,recv 100"}),
                         CaseName);

// ---- from an interrupt: the switch waits for the end of the outermost interrupt ----

TEST(InterruptSend, WokenTaskRunsWhenTheInterruptReturns) {
  kh::init({{kRecvTask, 200, RecvBody}});
  kh::bind(kRecvProc, &kPlainTask, 0);
  int frames = 0;
  kh::on_frame([&] {
    if (++frames != 3) return;
    note("irq-send");
    Send(kRecvProc, 0x0200);
    note("irq-end");
  });
  kh::run(board::from_ms(50));
  EXPECT_EQ(Joined(), "irq-send,irq-end,recv 200");
}

// A second interrupt of a higher level than the frame's (interrupts nest by
// level): Ext1, source 1, at level 5, served by the same test handler.
void RaiseHigherLevelInterrupt() {
  din2_64ModifyInterruptLevel(1, 5);
  din2_48ResetExt1IntTo(p_din_AddressFrameInt);
  hw_write32(0xFFFF8100, hw_read32(0xFFFF8100) | 0x2);  // IER: source 1
  board::sys().intc.pulse(1);
}

TEST(InterruptSend, NestedInterruptDefersTheSwitchToTheOutermostExit) {
  kh::init({{kRecvTask, 200, RecvBody}});
  kh::bind(kRecvProc, &kPlainTask, 0);
  int depth = 0;
  int frames = 0;
  kh::on_frame([&] {
    if (depth == 0 && ++frames != 2) return;
    ++depth;
    if (depth == 1) {
      note("outer");
      mc_rtk_enable_int();          // let a higher level nest
      RaiseHigherLevelInterrupt();  // a second interrupt arrives at once
      mc_rtk_save_disable_int();
      note("outer-end");
    } else {
      note("inner-send");
      Send(kRecvProc, 0x0300);
      EXPECT_EQ(Rtk07_Determine_Source(), 0xFF);
    }
    --depth;
  });
  kh::run(board::from_ms(50));
  EXPECT_EQ(Joined(), "outer,inner-send,outer-end,recv 300");
}

// ---- save rows, state change, continuation tables, handler-returned state ----

constexpr t_OperationType OP_A = 0x1000, OP_B = 0x1008, OP_C = 0x1010, OP_GO = 0x1018, OP_D = 0x1020, OP_Y = 0x1028,
                          OP_TO_THIRD = 0x1030, OP_N = 0x1038;
extern const t_OperationDescriptor s_First[];
extern const t_OperationDescriptor s_Second[];
extern const t_OperationDescriptor s_Third[];
extern const t_OperationDescriptor s_Common[];
t_RtkState g_nextFromHandler = nullptr;

t_RtkState Note(t_RtkObject* o) {
  t_RtkState active;
  Rtk05_9GetActiveProcessState(kRecvProc, &active);
  std::string st = active == s_First ? "1" : active == s_Second ? "2" : active == s_Third ? "3" : "?";
  note(st + ":" + Hex(o->u_ReceivedObj.p_Message->v_OperationType));
  return g_nextFromHandler;
}
const t_OperationType kSaveB[] = {OP_B, RTK_SAVE_LIST_END};
const t_OperationDescriptor s_First[] = {
    RTK_ROW(OP_A, Note, nullptr),
    RTK_SAVE_ROW(kSaveB),
    RTK_ROW(OP_GO, Note, s_Second),
    RTK_ROW(OP_TO_THIRD, Note, s_Third),
    RTK_ROW(OP_N, Note, RTK_NEXT_FROM_HANDLER),
    RTK_DEFAULT_ROW(Note, nullptr),
};
const t_OperationDescriptor s_Second[] = {
    RTK_ROW(OP_B, Note, nullptr),
    RTK_SAVE_ROW(nullptr),  // saves everything else
    RTK_DEFAULT_ROW(Note, nullptr),
};
const t_OperationDescriptor s_Third[] = {
    RTK_ROW(OP_A, Note, nullptr),
    RTK_CONTINUE_ROW(s_Common),
    RTK_DEFAULT_ROW(Note, nullptr),
};
const t_OperationDescriptor s_Common[] = {
    RTK_ROW(OP_Y, Note, s_First),
    RTK_DEFAULT_ROW(Note, s_Second),
};
t_FsmCtx s_PROCESS_TEST;
const t_ProcessDescriptor kFsmProcs[] = {{{.p_Fsm = &s_PROCESS_TEST}, s_First, RTK_PROCESS_FSM, kRecvProc}};
const t_TaskDescriptor kFsmTask = {kFsmProcs, kRecvTask, kRecvTask, 1};
void FsmBody() { Rtk05_1RunProcess(&kFsmTask); }

const t_OperationType* g_script = nullptr;
void ScriptSender() {
  for (const t_OperationType* op = g_script; *op; ++op) Send(kRecvProc, *op);
  BlockForever();
}

void RunScript(const t_OperationType* script) {
  g_script = script;
  kh::init({{kRecvTask, 100, FsmBody}, {kSendTask, 150, ScriptSender}});
  kh::bind(kRecvProc, &kFsmTask, 0);
  RtkInitSem(kIdleSem, 0, 1);
  s_PROCESS_TEST = t_FsmCtx{};  // a fresh boot in the same process
  std::uint8_t id = 99;
  ASSERT_EQ(Rtk05_3CreateProcessInstance(kRecvProc, &id), RTK_OK);
  ASSERT_EQ(id, 0);
  kh::run(board::from_ms(50));
}

// A task body creates its processes' instances before it enters the
// dispatcher: a message sent earlier by a higher-priority task (whose body runs
// first) waits in the mailbox and reaches the instance the body created.
void CreatingFsmBody() {
  note("body");
  std::uint8_t id = 99;
  Rtk05_3CreateProcessInstance(kRecvProc, &id);
  note("instance " + std::to_string(id));
  Rtk05_1RunProcess(&kFsmTask);
}

TEST(TaskBody, MessageSentBeforeTheBodyRanReachesTheInstanceItCreates) {
  const t_OperationType script[] = {OP_A, 0};
  g_script = script;
  kh::init({{kRecvTask, 100, CreatingFsmBody}, {kSendTask, 150, ScriptSender}});
  kh::bind(kRecvProc, &kFsmTask, 0);
  RtkInitSem(kIdleSem, 0, 1);
  s_PROCESS_TEST = t_FsmCtx{};
  kh::run(board::from_ms(50));
  EXPECT_EQ(Joined(), "body,instance 0,1:1000");
  EXPECT_TRUE(kh::errors().empty());
}

TEST(StateTables, SavedMessageComesBackFirstAfterTheStateChange) {
  const t_OperationType script[] = {OP_A, OP_B, OP_C, OP_GO, OP_D, 0};
  RunScript(script);
  // B is saved in the first state, C reaches the default row; after GO the
  // saved B returns ahead of D, which the second state then saves.
  EXPECT_EQ(Joined(), "1:1000,1:1010,1:1018,2:1008");
  EXPECT_EQ(RtkNumberMsgInMailBox(kRecvTask, 1), 0);
  EXPECT_EQ(RtkNumberMsgInMailBox(kRecvTask, 3), 1);  // D saved by the save-all row
  EXPECT_TRUE(kh::errors().empty());
}

// Two state machines in one task share its saved queue: a state change of the other process
// presents the first one's saved message again, which its state saves again; it is handled
// once, when its own process changes state, and its block is freed once.
t_RtkState NoteOther(t_RtkObject* o) {
  note("other:" + Hex(o->u_ReceivedObj.p_Message->v_OperationType));
  return nullptr;
}
extern const t_OperationDescriptor s_OtherNext[];
const t_OperationDescriptor s_OtherFirst[] = {RTK_DEFAULT_ROW(NoteOther, s_OtherNext)};
const t_OperationDescriptor s_OtherNext[] = {RTK_DEFAULT_ROW(NoteOther, s_OtherFirst)};
t_FsmCtx s_PROCESS_OTHER;
const t_ProcessDescriptor kTwoFsmProcs[] = {{{.p_Fsm = &s_PROCESS_TEST}, s_First, RTK_PROCESS_FSM, kRecvProc},
                                            {{.p_Fsm = &s_PROCESS_OTHER}, s_OtherFirst, RTK_PROCESS_FSM, kRecvProc2}};
const t_TaskDescriptor kTwoFsmTask = {kTwoFsmProcs, kRecvTask, kRecvTask, 2};
void TwoFsmBody() { Rtk05_1RunProcess(&kTwoFsmTask); }
void TwoFsmSender() {
  Send(kRecvProc, OP_B);   // saved by the first state
  Send(kRecvProc2, OP_C);  // the other process changes state
  Send(kRecvProc2, OP_D);  // and back
  Send(kRecvProc, OP_GO);
  BlockForever();
}

TEST(StateTables, SavedMessageOfOneProcessIsHandledOnceWhileAnotherChangesState) {
  kh::init({{kRecvTask, 100, TwoFsmBody}, {kSendTask, 150, TwoFsmSender}});
  kh::bind(kRecvProc, &kTwoFsmTask, 0);
  kh::bind(kRecvProc2, &kTwoFsmTask, 1);
  RtkInitSem(kIdleSem, 0, 1);
  s_PROCESS_TEST = t_FsmCtx{};
  s_PROCESS_OTHER = t_FsmCtx{};
  std::uint8_t id = 99;
  ASSERT_EQ(Rtk05_3CreateProcessInstance(kRecvProc, &id), RTK_OK);
  ASSERT_EQ(Rtk05_3CreateProcessInstance(kRecvProc2, &id), RTK_OK);
  kh::run(board::from_ms(50));
  EXPECT_EQ(Joined(), "other:1010,other:1020,1:1018,2:1008");
  EXPECT_EQ(RtkNumberMsgInMailBox(kRecvTask, 3), 0);  // nothing left, saved or not
  EXPECT_TRUE(kh::errors().empty());
}

TEST(StateTables, ContinuationRowSearchesTheSharedTable) {
  const t_OperationType script[] = {OP_TO_THIRD, OP_A, OP_Y, OP_TO_THIRD, OP_C, 0};
  RunScript(script);
  // In the third state A is its own row; Y is found in the shared table and
  // leads back to the first state; C reaches the shared default row (state 2).
  EXPECT_EQ(Joined(), "1:1030,3:1000,3:1028,1:1030,3:1010");
  t_RtkState st;
  ASSERT_EQ(Rtk05_13GetCurrentInstanceState(kRecvProc, 0, &st), RTK_OK);
  EXPECT_EQ(st, s_Second);
}

TEST(StateTables, HandlerReturnedNextState) {
  struct Case {
    t_RtkState returned;
    t_RtkState expected_state;
    std::uint16_t still_saved;
  };
  // NULL and the own state change nothing (B stays saved); another state is taken.
  for (const Case& c : {Case{nullptr, s_First, 1}, Case{s_First, s_First, 1}, Case{s_Second, s_Second, 0}}) {
    g_nextFromHandler = c.returned;
    const t_OperationType script[] = {OP_B, OP_N, 0};
    RunScript(script);
    t_RtkState st;
    Rtk05_13GetCurrentInstanceState(kRecvProc, 0, &st);
    EXPECT_EQ(st, c.expected_state);
    EXPECT_EQ(RtkNumberMsgInMailBox(kRecvTask, 2), c.still_saved);
  }
  g_nextFromHandler = nullptr;
}

// ---- instances and user data ----

t_RtkWord g_userSeen = 0;
std::uint8_t g_instSeen = 0xEE;
t_RtkState InstHandler(t_RtkObject* o) {
  g_userSeen = o->v_UserData;
  Rtk05_7GetProcessInstance(kRecvProc, &g_instSeen);
  return s_Second;
}
const t_OperationDescriptor s_Inst[] = {RTK_DEFAULT_ROW(InstHandler, RTK_NEXT_FROM_HANDLER)};
t_FsmCtx s_PROCESS_INST;
const t_ProcessDescriptor kInstProcs[] = {{{.p_Fsm = &s_PROCESS_INST}, s_Inst, RTK_PROCESS_FSM, kRecvProc}};
const t_TaskDescriptor kInstTask = {kInstProcs, kRecvTask, kRecvTask, 1};
void InstBody() {
  if (Rtk05_1RunProcess(&kInstTask) != RTK_OK) note("dispatcher returned");
  BlockForever();
}
void SendToInstance1() {
  Send(kRecvProc, OP_A, 1);
  BlockForever();
}
void SendToInstance5() {
  Send(kRecvProc, OP_A, 5);
  BlockForever();
}

TEST(Instances, LowestFreeIdAndAtMostEight) {
  kh::init({{kRecvTask, 100, InstBody}});
  kh::bind(kRecvProc, &kInstTask, 0);
  s_PROCESS_INST = t_FsmCtx{};
  std::uint8_t id;
  for (std::uint8_t want = 0; want < 3; ++want) {
    ASSERT_EQ(Rtk05_3CreateProcessInstance(kRecvProc, &id), RTK_OK);
    EXPECT_EQ(id, want);
  }
  s_PROCESS_INST.p_InstanceCtxTop->p_Next->p_Next->v_Instance_id = 3;  // instances 0, 1, 3
  ASSERT_EQ(Rtk05_3CreateProcessInstance(kRecvProc, &id), RTK_OK);
  EXPECT_EQ(id, 2);
  for (std::uint8_t want = 4; want < 8; ++want) {
    ASSERT_EQ(Rtk05_3CreateProcessInstance(kRecvProc, &id), RTK_OK);
    EXPECT_EQ(id, want);
  }
  EXPECT_EQ(Rtk05_3CreateProcessInstance(kRecvProc, &id), 3);
  EXPECT_EQ(id, 0);
  EXPECT_TRUE(kh::raised(0xA0607));
  // A plain-function or own-loop process has no instances.
  EXPECT_EQ(Rtk05_3CreateProcessInstance(PROCESS_L1A, &id), 1);
  EXPECT_TRUE(kh::raised(0xA0603));
}

TEST(Instances, MessageReachesItsInstanceWithItsUserWord) {
  kh::init({{kRecvTask, 100, InstBody}, {kSendTask, 150, SendToInstance1}});
  kh::bind(kRecvProc, &kInstTask, 0);
  RtkInitSem(kIdleSem, 0, 1);
  s_PROCESS_INST = t_FsmCtx{};
  std::uint8_t id;
  Rtk05_3CreateProcessInstance(kRecvProc, &id);
  Rtk05_3CreateProcessInstance(kRecvProc, &id);
  ASSERT_EQ(Rtk05_6SetProcessInstanceUserData(kRecvProc, 1, 0xC0FFEE), RTK_OK);
  EXPECT_EQ(Rtk05_6SetProcessInstanceUserData(kRecvProc, 6, 1), 2);
  EXPECT_TRUE(kh::raised(0xA0C05));
  kh::run(board::from_ms(50));
  EXPECT_EQ(g_userSeen, 0xC0FFEEu);
  EXPECT_EQ(g_instSeen, 1);
  t_RtkState s0, s1;
  Rtk05_13GetCurrentInstanceState(kRecvProc, 0, &s0);
  Rtk05_13GetCurrentInstanceState(kRecvProc, 1, &s1);
  EXPECT_EQ(s0, s_Inst);
  EXPECT_EQ(s1, s_Second);
}

TEST(Instances, MessageToAMissingInstanceStopsTheDispatcher) {
  kh::init({{kRecvTask, 100, InstBody}, {kSendTask, 150, SendToInstance5}});
  kh::bind(kRecvProc, &kInstTask, 0);
  RtkInitSem(kIdleSem, 0, 1);
  s_PROCESS_INST = t_FsmCtx{};
  std::uint8_t id;
  Rtk05_3CreateProcessInstance(kRecvProc, &id);
  kh::run(board::from_ms(50));
  EXPECT_TRUE(kh::raised(0xA0205));
  EXPECT_EQ(Joined(), "dispatcher returned");
}

// ---- events: one group per process index, before mailbox elements ----

t_RtkState EventNote(t_RtkObject* o) {
  t_ProcessIdentityFields me;
  Rtk05_12GetCurrentProcessIdentity(&me);
  if (o->v_TypeOfObj == RTK_OBJ_EVENTS)
    note(std::to_string(me.v_ProcessName) + " ev " + Hex(o->u_ReceivedObj.v_Events));
  else
    note(std::to_string(me.v_ProcessName) + " msg");
  return nullptr;
}
const t_OperationDescriptor s_Ev[] = {RTK_DEFAULT_ROW(EventNote, nullptr)};
t_FsmCtx s_PROCESS_EV0, s_PROCESS_EV2;
void PlainEv(t_RtkObject* o) { EventNote(o); }
const t_ProcessDescriptor kEvProcs[] = {
    {{.p_Fsm = &s_PROCESS_EV0}, s_Ev, RTK_PROCESS_FSM, kRecvProc},
    {{.p_Function = PlainEv}, nullptr, RTK_PROCESS_PLAIN, kRecvProc2},
    {{.p_Fsm = &s_PROCESS_EV2}, s_Ev, RTK_PROCESS_FSM, kRecvProc3},
};
const t_TaskDescriptor kEvTask = {kEvProcs, kRecvTask, kRecvTask, 3};
void EvBody() { Rtk05_1RunProcess(&kEvTask); }
void EventSender() {
  Send(kRecvProc2, OP_A);     // queued first ...
  RtkSetEvent(kRecvTask, 9);  // group 2
  RtkSetEvent(kRecvTask, 1);  // group 0
  RtkSetEvent(kRecvTask, 2);  // group 0 again
  RtkSetEvent(kRecvTask, 1);  // already set: no effect
  BlockForever();
}

TEST(Events, OneGroupPerDispatchLowerIndexFirstAndBeforeMessages) {
  kh::init({{kRecvTask, 100, EvBody}, {kSendTask, 150, EventSender}});
  kh::bind(kRecvProc, &kEvTask, 0);
  kh::bind(kRecvProc2, &kEvTask, 1);
  kh::bind(kRecvProc3, &kEvTask, 2);
  RtkInitSem(kIdleSem, 0, 1);
  s_PROCESS_EV0 = s_PROCESS_EV2 = t_FsmCtx{};
  std::uint8_t id;
  Rtk05_3CreateProcessInstance(kRecvProc, &id);
  Rtk05_3CreateProcessInstance(kRecvProc3, &id);
  kh::run(board::from_ms(50));
  EXPECT_EQ(Joined(), "9 ev 6,11 ev 200,10 msg");
  EXPECT_EQ(a_TaskDescTable[kRecvTask].v_Set_Event, 0u);
}

// ---- mailbox order: FIFO, head insertion, timers interleaved ----
void OrderSender() {
  Send(kRecvProc, 0x01);
  Send(kRecvProc, 0x02);
  Rtk05_5SendMsgPrioToProcess(Rtk_Identity(0, kSenderProc), Rtk_Identity(0, kRecvProc), 0x03, NewMsg());
  Rtk05_5SendMsgPrioToProcess(Rtk_Identity(0, kSenderProc), Rtk_Identity(0, kRecvProc), 0x04, NewMsg());
  t_MsgHeader* m = NewMsg();
  m->s_Transmitter = Rtk_Identity(0, kSenderProc);
  m->s_Receiver = Rtk_Identity(0, kRecvProc);
  m->v_OperationType = 0x05;
  Rtk05_10SendFilledMsgToProcess(m);
  BlockForever();
}

TEST(Mailbox, SendOrderAndHeadInsertion) {
  kh::init({{kRecvTask, 100, RecvBody}, {kSendTask, 150, OrderSender}});
  kh::bind(kRecvProc, &kPlainTask, 0);
  RtkInitSem(kIdleSem, 0, 1);
  kh::run(board::from_ms(50));
  EXPECT_EQ(Joined(), "recv 4,recv 3,recv 1,recv 2,recv 5");
  EXPECT_EQ(Rtk70_11MaxMsgInMailbox(kRecvTask), 5);
  // Every message went back to its pool after its handler.
  EXPECT_EQ(a_PoolDescTable[0].v_NeededClusters, 0);
}

void TimerAndMessageSender() {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, kRecvProc), 0x77), kRecvTask, 0, RTK_TIMER_ONE_SHOT, 0);
  kh::on_frame([n = 0]() mutable {
    if (++n == 1) Send(kRecvProc, 0x66);  // before the timer's tick
  });
  BlockForever();
}

TEST(Mailbox, TimerExpiryAndMessageInterleaveInArrivalOrder) {
  kh::init({{kRecvTask, 100, RecvBody}, {kSendTask, 150, TimerAndMessageSender}});
  kh::bind(kRecvProc, &kPlainTask, 0);
  RtkInitSem(kIdleSem, 0, 1);
  kh::run(board::from_ms(100));
  EXPECT_EQ(Joined(), "recv 66,timer 77");
}

// ---- forwarding with a link ----
t_MsgHeader* g_kept = nullptr;
void Forwarder(t_RtkObject* o) {
  t_MsgHeader* m = o->u_ReceivedObj.p_Message;
  if (m->v_OperationType == 0x10) {
    EXPECT_EQ(RtkLinkMemory(m), RTK_OK);
    Rtk05_2SendMsgToProcess(m->s_Receiver, Rtk_Identity(0, kRecvProc2), 0x11, m);
  } else {
    note("second " + Hex(m->v_OperationType));
    g_kept = m;
  }
}
const t_ProcessDescriptor kFwdProcs[] = {
    {{.p_Function = Forwarder}, nullptr, RTK_PROCESS_PLAIN, kRecvProc},
    {{.p_Function = Forwarder}, nullptr, RTK_PROCESS_PLAIN, kRecvProc2},
};
const t_TaskDescriptor kFwdTask = {kFwdProcs, kRecvTask, kRecvTask, 2};
void FwdBody() { Rtk05_1RunProcess(&kFwdTask); }
void FwdSender() {
  Send(kRecvProc, 0x10);
  BlockForever();
}

TEST(Mailbox, ForwardedMessageIsFreedAfterTheSecondHandler) {
  kh::init({{kRecvTask, 100, FwdBody}, {kSendTask, 150, FwdSender}});
  kh::bind(kRecvProc, &kFwdTask, 0);
  kh::bind(kRecvProc2, &kFwdTask, 1);
  RtkInitSem(kIdleSem, 0, 1);
  kh::run(board::from_ms(50));
  EXPECT_EQ(Joined(), "second 11");
  EXPECT_TRUE(kh::errors().empty());
  ASSERT_NE(g_kept, nullptr);
  EXPECT_EQ(Rtk_ClusterOf(g_kept)->v_Linkcounter, 0);  // back in its pool
}

// A block queued straight into a mailbox may name any receiver: the dispatcher
// refuses it instead of reading beyond the process table.
void RawSender() {
  t_MsgHeader* m = NewMsg();
  m->s_Receiver = Rtk_Identity(0, 200);
  RtkSend(kRecvTask, m);
  BlockForever();
}
void ReportingRecvBody() {
  if (Rtk05_1RunProcess(&kPlainTask) != RTK_OK) note("dispatcher returned");
  BlockForever();
}

TEST(Mailbox, UnknownReceiverInAMailboxStopsTheDispatcher) {
  kh::init({{kRecvTask, 100, ReportingRecvBody}, {kSendTask, 150, RawSender}});
  kh::bind(kRecvProc, &kPlainTask, 0);
  RtkInitSem(kIdleSem, 0, 1);
  kh::run(board::from_ms(50));
  EXPECT_TRUE(kh::raised(0xA0203));
  EXPECT_EQ(Joined(), "dispatcher returned");
}

}  // namespace

namespace {

// An entry function that returns is entered again from its beginning (the
// IP stack's body, task 13, relies on it); nothing is reported.
int g_entries = 0;
void ReturningBody() {
  if (++g_entries == 3) kh::finish();
  RtkSemConsume(50);  // a short wait between entries: produced by the frame hook
}

TEST(TaskEntry, ReturningEntryIsEnteredAgain) {
  g_entries = 0;
  kh::init({{13, 120, ReturningBody}});
  RtkInitSem(50, 0, 1);
  kh::on_frame([] { RtkSemProduce(50); });
  kh::run(board::from_ms(200));
  EXPECT_EQ(g_entries, 3);
  EXPECT_TRUE(kh::errors().empty());
}

}  // namespace
