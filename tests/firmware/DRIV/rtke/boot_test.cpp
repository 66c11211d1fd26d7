// The full configuration booted by the start routine: every task, process,
// instance and semaphore, running on the frame clock.
#include <gtest/gtest.h>

#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

#include "board/board.h"
#include "board/sysdev.h"
#include "cust.h"
#include "din0init.h"
#include "din1frame.h"
#include "din3def.h"
#include "dmm.h"
#include "hw.h"
#include "plh.h"
#include "power_rig.h"
#include "rtkconf.h"
#include "rtksys.h"
#include "rtktask.h"
#include "test_end.h"

namespace {

std::vector<std::uint32_t> g_stops;
void RecordStop(std::uint32_t code) { g_stops.push_back(code); }

void Boot(board::Cycles duration, void (*frame_hook)() = din0_5NullProcedure) {
  board::Board& b = board::the_board();
  b.reset();
  g_stops.clear();
  p_din3_BlockingStop = RecordStop;
  // The stop hook lets the run go on: a blocking error none of these boots
  // expects must still fail the test.
  test_end::at_end([] {
    for (std::uint32_t code : g_stops) ADD_FAILURE() << "blocking error 0x" << std::hex << code << " during the boot";
  });
  p_din_AddressFrameInt = frame_hook;
  v_din1_RtkTick = 0;
  v_din_EnvTypeMsg = 0;  // the kernel alone: no start-up ran, so the environment manager is not started
  std::memset(a_plh_Received, 0, sizeof a_plh_Received);
  v_plh_LogCount = 0;
  b.cpu.set_run_limit(b.events.now() + duration);
  b.frame_timer.start();
  Rtk00Go();
}

TEST(Boot, FullConfigurationRunsOnTheFrameClock) {
  Boot(board::from_s(1));
  EXPECT_TRUE(g_stops.empty());
  // One second is 216 frames, 108 ticks.
  EXPECT_EQ(v_din1_RtkTick, 216u);
  EXPECT_EQ(v_Rtk_TickCounter, 108u);
  // Every table-driven process has its instance 0.
  ASSERT_EQ(v_RtkNbFsmBlocks, 77u);
  for (std::size_t i = 0; i < v_RtkNbFsmBlocks; ++i) {
    ASSERT_NE(a_RtkFsmBlocks[i]->p_InstanceCtxTop, nullptr) << i;
    EXPECT_EQ(a_RtkFsmBlocks[i]->p_InstanceCtxTop->v_Instance_id, 0);
  }
  // Priorities as configured, list strictly decreasing, task 0 last.
  int n = 0;
  for (t_RtkTaskDesc* t = p_Rtk_PtrHighPrio; t; t = t->p_PtrNext, ++n) {
    EXPECT_EQ(t->v_Prio, a_RtkTaskConfig[t->v_Id].v_Priority);
    if (t->p_PtrNext) {
      EXPECT_GT(t->v_Prio, t->p_PtrNext->v_Prio);
    } else {
      EXPECT_EQ(t->v_Id, 0);
    }
    // Every task ran its body and now waits (task 0 runs).
    if (t->v_Id != 0) {
      EXPECT_EQ(t->v_Task_State, RTK_TASK_READY | RTK_TASK_BLOCKED) << int(t->v_Id);
    }
  }
  EXPECT_EQ(n, RTK_NB_TASK);
  EXPECT_EQ(Rtk06_3DetermineTaskNumber(PROCESS_PPP), 13);
  EXPECT_EQ(Rtk06_3DetermineTaskNumber(PROCESS_L1A), 1);
  EXPECT_EQ(Rtk06_3DetermineTaskNumber(PROCESS_HFM), 29);
  // Start semaphores.
  EXPECT_EQ(a_SemDescTable[3].v_CurrentValue, 0);
  EXPECT_EQ(a_SemDescTable[6].v_CurrentValue, 1);
  EXPECT_EQ(a_SemDescTable[45].v_MaxValue, 1);
  EXPECT_EQ(a_SemDescTable[105].v_CurrentValue, 1);
  // The LLC frame jobs' semaphore: LLC management's start makes it 0 of at most 1.
  EXPECT_EQ(a_SemDescTable[63].v_MaxValue, 1);
  EXPECT_EQ(a_SemDescTable[63].v_CurrentValue, 0);
  // Stacks: nearly all unused, guard bytes intact.
  for (std::uint8_t t = 0; t < RTK_NB_TASK; ++t) {
    EXPECT_GT(Rtk50_10UnusedStack(t), Rtk_TaskStackBytes(t) / 2) << int(t);
  }
  // The frame interrupts ran on the interrupt stack.
  EXPECT_LT(Rtk50_10UnusedStack(255), v_InterruptStackHostBytes - 64);
  EXPECT_GT(Rtk50_10UnusedStack(255), v_InterruptStackHostBytes / 2);
  EXPECT_STREQ(a_ProcessNames[PROCESS_SPO_N], "PROCESS_SPO_N");
  EXPECT_STREQ(a_ProcessNames[122], "PROCESS_TATSC_VIRTUAL");
}

TEST(Boot, TaskBodiesRunInPriorityOrder) {
  Boot(board::from_ms(10));
  // Each body creates its processes' instances from the pools, whose clusters
  // are handed out in address order: the instances' addresses follow the order
  // in which the bodies ran.
  struct Created {
    std::uint8_t task;
    std::uint8_t process;  // first process whose instance the task body creates
  };
  const Created bodies[] = {{2, PROCESS_L2M},   {21, PROCESS_HI2C}, {3, PROCESS_MAC},   {4, PROCESS_RLU},
                            {5, PROCESS_HACD},  {6, PROCESS_LL},    {7, PROCESS_GMM},   {20, PROCESS_DSL},
                            {8, PROCESS_HSMC},  {9, PROCESS_CMR},   {10, PROCESS_SN},   {11, PROCESS_DSM},
                            {19, PROCESS_PPPS}, {23, PROCESS_SPA},  {14, PROCESS_SPE},  {27, PROCESS_MMS},
                            {15, PROCESS_MMI},  {29, PROCESS_IRMC}, {16, PROCESS_WCTR}, {17, PROCESS_TD_SC}};
  const t_InstanceCtx* previous = nullptr;
  std::uint8_t previous_prio = 255;
  for (const Created& c : bodies) {
    const t_TaskDescriptor* td = s_ProcessImplementationTable[c.process].p_TaskDescriptors;
    ASSERT_EQ(td->s_TaskNumber, c.task);
    const t_InstanceCtx* inst =
        td->p_AllProcessDescriptors[s_ProcessImplementationTable[c.process].v_ProcessNumberInTask]
            .u_PtrProcess.p_Fsm->p_InstanceCtxTop;
    ASSERT_NE(inst, nullptr);
    EXPECT_LT(a_RtkTaskConfig[c.task].v_Priority, previous_prio);
    if (previous) {
      EXPECT_GT(inst, previous) << "task " << int(c.task);
    }
    previous = inst;
    previous_prio = a_RtkTaskConfig[c.task].v_Priority;
  }
}

// Every task's body is entered once, in the order of the priorities: task 1
// (240) first, then 2 (230), 21 (228), 22 (225), 3 (220) ... down to 26 (55).
TEST(Boot, EveryBodyIsEnteredOnceInPriorityOrder) {
  Boot(board::from_ms(10));
  const std::vector<std::uint8_t> expected = {1,  2,  21, 22, 3,  4,  5,  6,  7,  20, 8,  9,  10, 11, 19,
                                              18, 12, 28, 13, 24, 23, 14, 27, 15, 29, 16, 17, 25, 26};
  ASSERT_EQ(v_Rtk_NbBodiesEntered, expected.size());
  EXPECT_EQ(std::vector<std::uint8_t>(a_Rtk_BodyOrder, a_Rtk_BodyOrder + v_Rtk_NbBodiesEntered), expected);
  for (std::size_t i = 1; i < expected.size(); ++i)
    EXPECT_GT(a_RtkTaskConfig[expected[i - 1]].v_Priority, a_RtkTaskConfig[expected[i]].v_Priority);
}

// Task 1's body sets the data memory manager up before layer 1's loop: pool 23
// at 30 % / 70 % of 18,452 bytes with access limited (every entity configured),
// pool 25 at 55 % / 80 % of 30,000 open to all, no other pool managed.
TEST(Boot, TaskOneSetsUpTheDataMemoryManager) {
  Boot(board::from_ms(10));
  ASSERT_NE(s_PoolTablePointer, nullptr);
  const t_PoolControlBlock* p23 = s_PoolTablePointer->p_PoolControlBlock[0];
  const t_PoolControlBlock* p25 = s_PoolTablePointer->p_PoolControlBlock[2];
  ASSERT_NE(p23, nullptr);
  ASSERT_NE(p25, nullptr);
  EXPECT_EQ(p23->v_LowSize, 5535u);
  EXPECT_EQ(p23->v_HighSize, 12916u);
  EXPECT_EQ(p23->v_AccesState, 1u);
  EXPECT_EQ(p23->v_Configuration, 0xFFFFFFFFu);
  EXPECT_EQ(p23->v_FlowState, DMM_FLOWING);
  EXPECT_EQ(p25->v_LowSize, 16500u);
  EXPECT_EQ(p25->v_HighSize, 24000u);
  EXPECT_EQ(p25->v_AccesState, 0u);
  EXPECT_EQ(s_PoolTablePointer->p_PoolControlBlock[1], nullptr);
  EXPECT_EQ(s_PoolTablePointer->p_PoolControlBlock[3], nullptr);
  EXPECT_EQ(s_PoolTablePointer->p_PoolControlBlock[4], nullptr);
  // Limited access with every entity configured: any entity is served.
  void* b = dmm0_4GetMemoryNoTrap(23, 5, 100);
  EXPECT_NE(b, nullptr);
  dmm0_5ReleaseMemory(b);
}

// A customer process of this build is a stub: a message to it is taken by its
// default row and leaves the process in its state.
void SendToCustomerProcess() {
  if (v_din1_RtkTick != 5) return;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_L1S), Rtk_Identity(0, PROCESS_ADD_PROC_CUST1), 0x7301, m);
}

TEST(Boot, MessageToACustomerProcessIsConsumedAndChangesNothing) {
  Boot(board::from_ms(100), SendToCustomerProcess);
  EXPECT_EQ(a_plh_Received[PROCESS_ADD_PROC_CUST1], 1u);
  t_RtkState st = nullptr;
  ASSERT_EQ(Rtk05_13GetCurrentInstanceState(PROCESS_ADD_PROC_CUST1, 0, &st), RTK_OK);
  EXPECT_EQ(st, a_cust1_Init);
  EXPECT_EQ(a_PoolDescTable[0].v_NeededClusters, 0) << "the message went back to its pool";
}

// From the 5th frame: route process 3 to process 34 (in task 11, put in a recording
// state) and send to 3 from interrupt level.
void ReplaceAndSend() {
  if (v_din1_RtkTick != 5) return;
  power_rig::record_process(PROCESS_ACC);
  Rtk06_2ReplaceProcess(PROCESS_RR, PROCESS_ACC);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_L1S), Rtk_Identity(0, PROCESS_RR), 0x0340, m);
}

TEST(Boot, ReplacedProcessReceivesTheMessagesOfTheOldNumber) {
  Boot(board::from_ms(100), ReplaceAndSend);
  EXPECT_TRUE(g_stops.empty());
  EXPECT_EQ(Rtk06_3DetermineTaskNumber(PROCESS_RR), 11);
  EXPECT_EQ(a_plh_Received[PROCESS_ACC], 1u);
  EXPECT_EQ(a_plh_Received[PROCESS_RR], 0u);
  ASSERT_EQ(v_plh_LogCount, 1u);
  EXPECT_EQ(a_plh_Log[0].v_OperationType, 0x0340);
  EXPECT_EQ(a_plh_Log[0].s_Transmitter, PROCESS_L1S);
  // Sent in the frame handler of frame 6 (the tick counts after the handler).
  EXPECT_EQ(a_plh_Log[0].v_Tick, 3u);
  // The message went back to its pool.
  EXPECT_EQ(a_PoolDescTable[0].v_NeededClusters, 0);
}

// Timer expiries to a placeholder (the browser controller, in task 16), every 10 ticks.
void StartTimerOnce() {
  if (v_din1_RtkTick == 1)
    RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_WCTR), 0x3606), 16, 10, RTK_TIMER_PERIODIC, 0);
}

t_ProcessIdentityFields g_atIrq{0, 0};
std::uint8_t g_sourceAtIrq = 0;
void IdentityAtInterrupt() {
  if (v_din1_RtkTick != 3) return;
  Rtk05_12GetCurrentProcessIdentity(&g_atIrq);
  g_sourceAtIrq = Rtk07_Determine_Source();
}

TEST(Boot, IdentityAtInterruptLevel) {
  Boot(board::from_ms(50), IdentityAtInterrupt);
  EXPECT_EQ(g_atIrq.v_FsmInstance, RTK_INSTANCE_INTERRUPT);
  EXPECT_EQ(g_atIrq.v_ProcessName, RTK_NO_PROCESS);
  EXPECT_EQ(g_sourceAtIrq, 0xFF);
  // Tasks with their own loop keep the identity they were created with.
  EXPECT_EQ(a_TaskDescTable[13].s_CurrentProcess.v_ProcessName, PROCESS_PPP);
  EXPECT_EQ(a_TaskDescTable[1].s_CurrentProcess.v_ProcessName, PROCESS_L1A);
  EXPECT_EQ(a_TaskDescTable[15].s_CurrentProcess.v_ProcessName, RTK_NO_PROCESS);
}

TEST(Boot, RunsAreDeterministic) {
  Boot(board::from_s(2), StartTimerOnce);
  const std::uint32_t count = v_plh_LogCount;
  std::vector<t_plh_Record> first(a_plh_Log, a_plh_Log + std::min<std::uint32_t>(count, PLH_LOG_SIZE));
  const std::uint64_t switches = board::the_board().cpu.switches();
  EXPECT_EQ(a_plh_Received[PROCESS_WCTR], 21u);  // 216 ticks / 10
  Boot(board::from_s(2), StartTimerOnce);
  ASSERT_EQ(v_plh_LogCount, count);
  EXPECT_EQ(board::the_board().cpu.switches(), switches);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(a_plh_Log[i].v_Tick, first[i].v_Tick);
    EXPECT_EQ(a_plh_Log[i].v_Process, first[i].v_Process);
  }
}

TEST(Boot, BlockingErrorStopsTheHandset) {
  // The whole blocking sequence runs and ends in the watchdog reset, which
  // ends this process: the run is made in a child.
  pid_t pid = fork();
  if (pid == 0) {
    p_din3_BlockingStop = din3_DefaultBlockingStop;
    board::Board& b = board::the_board();
    b.reset();
    board::sys().reset_power.set_action([](board::ResetKind k) {
      bool ok = k == board::ResetKind::kWatchdog && v_din3_Stopped && v_din_ErrorCode == 0x2201FF55u;
      std::_Exit(ok ? 42 : 1);  // 0x6402AB from source 0xFF
    });
    v_din1_RtkTick = 0;
    v_din_EnvTypeMsg = 0;  // the kernel alone: the environment manager's start would replace the frame hook
    b.cpu.set_run_limit(board::from_s(60));
    b.frame_timer.start();
    p_din_AddressFrameInt = [] {
      if (v_din1_RtkTick == 3) RtkGetMemory(0);  // a blocking kernel error at interrupt level
    };
    Rtk00Go();
    std::_Exit(2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42);
}

}  // namespace

namespace {

// A dispatcher returns only after a kernel error inside it; the task body then
// reports 0x2000D + 0x200 x task. Here a message to an instance that does not
// exist (instance 5 of the I2C bus handler, task 21) stops task 21's dispatcher.
std::vector<std::pair<std::uint32_t, std::uint32_t>> g_kernel_errors;
t_RtkExceptionHandler g_saved_handler = nullptr;
void RecordKernelError(std::uint8_t blocking, std::uint32_t code) {
  if (g_kernel_errors.size() < 8) g_kernel_errors.emplace_back(blocking, code);
}
void SendToAMissingInstance() {
  if (v_din1_RtkTick != 5) return;
  g_saved_handler = ExcptHandler;
  ExcptHandler = RecordKernelError;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_L1S), Rtk_Identity(5, PROCESS_HI2C), 0x4400, m);
}

TEST(Boot, ReturningDispatcherIsABlockingErrorWithTheTaskNumber) {
  g_kernel_errors.clear();
  Boot(board::from_ms(100), SendToAMissingInstance);
  ExcptHandler = g_saved_handler;
  g_stops.clear();
  ASSERT_EQ(g_kernel_errors.size(), 2u);
  // Source task 21 in bits 31-24, the word shifted right by one below.
  EXPECT_EQ(g_kernel_errors[0], std::make_pair(1u, (21u << 24) | (0xA0205u >> 1)));
  EXPECT_EQ(g_kernel_errors[1], std::make_pair(1u, (21u << 24) | ((0x2000Du + 0x200u * 21) >> 1)));
  // The body is not entered again (its initialisation would run twice): the
  // task waits, and nothing more is reported.
  EXPECT_EQ(v_Rtk_NbBodiesEntered, RTK_NB_TASK - 1);
  EXPECT_EQ(a_TaskDescTable[21].v_Task_State, RTK_TASK_READY | RTK_TASK_BLOCKED);
}

}  // namespace
