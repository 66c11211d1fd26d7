// Kernel error words of the refusal families, their source byte, the stack
// guard check at the switch, and the hand-over to the system error handler.
#include <gtest/gtest.h>

#include <functional>

#include "din3def.h"
#include "din4rtkg.h"
#include "kernel_harness.h"

namespace {

// Checks that refused kernel calls raise the expected error word with the expected source, and
// that the kernel hook turns such a word into a system error code. The table refusals are called
// from the host after kh::init with no task running, and are read back through kh::errors(). The
// source and stack guard tests need live tasks, so they create semaphore 3 at count 0, let kh::run
// execute the tasks and inspect the records afterwards. The last test swaps the blocking stop for
// a recorder and calls the hook directly.
struct Refusal {
  const char* what;
  std::function<std::uint32_t()> call;  // returns the call's result
  std::uint32_t expected_result;
  std::uint32_t word;
};

// The start region stays open through the whole table, which is what the two "inside a region"
// rows rely on. Task 30 is asked for under the same open region yet reports its own word, so the
// task number is checked before the region.
TEST(KernelErrors, EachRefusalReportsItsWord) {
  kh::init({});
  t_RtkObject obj{};
  const Refusal table[] = {
      {"send to an unknown task", [] { return RtkSend(30, RtkGetMemory(8)); }, 0, 0x8C05E5},
      {"head send to an unknown task", [] { return RtkSendWithPrio(31, RtkGetMemory(8)); }, 0, 0x8C07E5},
      {"send to process 84",
       [] { return Rtk05_2SendMsgToProcess(0, 84, 1, static_cast<t_MsgHeader*>(RtkGetMemory(8))); }, 1, 0xA0403},
      {"head send to process 90",
       [] { return Rtk05_5SendMsgPrioToProcess(0, 90, 1, static_cast<t_MsgHeader*>(RtkGetMemory(8))); }, 1, 0xA0A03},
      {"filled send to process 122",
       [] {
         auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(8));
         // These two sends take the receiver from the message header instead of an argument, so it
         // must be filled in before the call.
         m->s_Receiver = 122;
         return Rtk05_10SendFilledMsgToProcess(m);
       },
       1, 0xA1403},
      {"filled head send to process 200",
       [] {
         auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(8));
         m->s_Receiver = 200;
         return Rtk05_11SendFilledMsgPrioToProcess(m);
       },
       1, 0xA1603},
      {"event for task 30",
       [] {
         RtkSetEvent(30, 0);
         return 0u;
       },
       0, 0x280723},
      {"event bit 32",
       [] {
         // The task number is 2 here, so the refusal is about bit 32 and carries a different word
         // from the row for task 30.
         RtkSetEvent(2, 32);
         return 0u;
       },
       0, 0x280645},
      {"mailbox count of task 30", [] { return RtkNumberMsgInMailBox(30, 1); }, 0, 0x8C11E5},
      {"mailbox peak of task 30", [] { return Rtk70_11MaxMsgInMailbox(30); }, 0, 0x8C17E5},
      {"mailbox init of task 30", [] { return RtkInitMailBox(30); }, 0, 0x8C03E5},
      {"wait inside a region", [&] { return RtkWaitEvSysMsg(2, &obj) == nullptr ? 0u : 1u; }, 0, 0x8C0DE3},
      {"wait for task 30", [&] { return RtkWaitEvSysMsg(30, &obj) == nullptr ? 0u : 1u; }, 0, 0x8C0DE5},
      {"receive inside a region", [&] { return RtkReceive(2, &obj); }, 0, 0x8C09E3},
      {"receive for task 30", [&] { return RtkReceive(30, &obj); }, 0, 0x8C09E5},
      {"replace process 84", [] { return Rtk06_2ReplaceProcess(84, 1); }, 1, 0xC0403},
      {"task of process 90", [] { return Rtk06_3DetermineTaskNumber(90); }, 0, 0xC0603},
      {"unused stack of task 40", [] { return Rtk50_10UnusedStack(40); }, 0, 0x641523},
      {"start of task 0", [] { return RtkStartTask(0); }, 0, 0xB40523},
      {"start of task 30", [] { return RtkStartTask(30); }, 0, 0xB40523},
      {"clear of an unknown timer", [] { return Rtk8_ClearTimer(0x12345678); }, 0, 0xA00D0F},
      {"timer extract of task 30", [] { return Rtk8_TimerExtract(30, 1); }, 0, 0xA009E5},
      {"timer extract of an absent expiry", [] { return Rtk8_TimerExtract(3, 1); }, 0, 0xA00911},
      {"pool statistics of pool 23", [] { return static_cast<std::uint32_t>(Rtk50_7UnusedCluster(23)); }, 0, 0x640EA3},
      {"minimum of pool 23", [] { return Rtk50_8MinSizeUsedClusters(23); }, 0, 0x6410A3},
      {"maximum of pool 23", [] { return Rtk50_9MaxSizeUsedClusters(23); }, 0, 0x6412A3},
      {"user word of a missing instance", [] { return Rtk05_6SetProcessInstanceUserData(PROCESS_MMI, 3, 1); }, 2,
       0xA0C05},
      {"state of a missing instance",
       [] {
         t_RtkState s;
         return Rtk05_13GetCurrentInstanceState(PROCESS_MMI, 3, &s);
       },
       2, 0xA1A05},
      {"creation for a plain process",
       [] {
         std::uint8_t i;
         return Rtk05_3CreateProcessInstance(PROCESS_DKBD, &i);
       },
       1, 0xA0603},
  };
  for (const Refusal& r : table) {
    // Cleared before each call, so a size of exactly 1 afterwards means this row raised one error
    // and no follow-up error.
    kh::clear_errors();
    EXPECT_EQ(r.call(), r.expected_result) << r.what;
    // ASSERT, because the next lines index entry 0; a row that raises nothing ends the test here.
    ASSERT_EQ(kh::errors().size(), 1u) << r.what;
    EXPECT_EQ(kh::errors()[0].word, r.word) << r.what;
    EXPECT_EQ(kh::errors()[0].word & 1, 1u) << r.what << ": blocking";
    EXPECT_EQ(kh::errors()[0].source, 0) << r.what << ": raised in task 0's place";
  }
  // Leaving a region more often than entered.
  kh::clear_errors();
  // Brings the nesting count from 1 to 0, so that the next leave is the one too many.
  RtkLeaveRegion();  // the start region
  RtkLeaveRegion();
  EXPECT_TRUE(kh::raised(0x3C0665));
  // 255 entries are accepted from 0 and the 256th is refused. This also shows that the refused
  // leave kept the count at 0: a count wrapped to 255 would have made the first of these entries
  // fail.
  for (int i = 0; i < 255; ++i) RtkEnterRegion();
  EXPECT_FALSE(kh::raised(0x3C0463));
  RtkEnterRegion();
  EXPECT_TRUE(kh::raised(0x3C0463));
}

TEST(KernelErrors, InitialisationRefusals) {
  kh::init({});
  // Equal priorities.
  std::uint8_t* low = Rtk_TaskStack(9);
  // The second member is the address just past the highest byte of the stack, and the last is the
  // priority. Task 9 takes priority 77 without error; task 10 then asks for 77 as well and is
  // refused.
  t_rtk_TaskInit a{
      nullptr, low + Rtk_TaskStackBytes(9), {255, 255}, static_cast<std::uint32_t>(Rtk_TaskStackBytes(9)), 9, 77};
  RtkInitTask(&a);
  EXPECT_FALSE(kh::raised(0xB40325));
  low = Rtk_TaskStack(10);
  t_rtk_TaskInit b{
      nullptr, low + Rtk_TaskStackBytes(10), {255, 255}, static_cast<std::uint32_t>(Rtk_TaskStackBytes(10)), 10, 77};
  RtkInitTask(&b);
  EXPECT_TRUE(kh::raised(0xB40325));
  // A dynamic pool below two headers, and a wrong configuration marker.
  static std::uint8_t tiny[64];
  t_RtkInitDynPool dyn[RTK_NB_DYN_POOL] = {{tiny, 40}, {tiny, 40}, {tiny, 40}, {tiny, 40}, {tiny, 40}};
  // A copy, so that pointing it at the undersized pools leaves the shared s_RtkKernelInit
  // unchanged.
  t_rtk_KernelInit init = s_RtkKernelInit;
  init.PtrDynMemoryPoolDescriptor = dyn;
  EXPECT_EQ(RtkInitKernel(&init, nullptr, nullptr, nullptr, nullptr, a_DynPoolDescTable), 85);
  EXPECT_TRUE(kh::raised(0x1402AB));
  v_Rtk_DebugLevel = 3;
  // init still carries the undersized pools, yet the result is 161 and not 85.
  EXPECT_EQ(RtkInitKernel(&init, nullptr, nullptr, nullptr, nullptr, nullptr), 161);
  EXPECT_TRUE(kh::raised(0x140343));
  // The marker is a global that outlives this test, so it is put back for later kernel starts.
  v_Rtk_DebugLevel = RTK_CONFIG_MARKER;
}

// ---- source byte: the running task, or 0xFF at interrupt level ----
void Task15() {
  RtkSetEvent(40, 0);
  // Semaphore 3 starts at 0 and is not produced in this test, so the task parks here after raising
  // its single error.
  for (;;) RtkSemConsume(3);
}

TEST(KernelErrors, SourceIsTheRunningTaskOrInterruptLevel) {
  kh::init({{15, 100, Task15}});
  RtkInitSem(3, 0, 1);
  kh::on_frame([n = 0]() mutable {
    // The callback can run for several frames within the 20 ms; the counter limits it to one
    // error, as the test expects exactly two in all.
    if (++n == 1) RtkSetEvent(50, 0);
  });
  kh::run(board::from_ms(20));
  ASSERT_EQ(kh::errors().size(), 2u);
  // Records are kept in the order raised: the task's call first, then the one from the frame
  // callback.
  EXPECT_EQ(kh::errors()[0].source, 15);
  EXPECT_EQ(kh::errors()[1].source, 0xFF);
}

// ---- the guard byte is checked when a task is switched away from ----
void Overflowing() {
  a_TaskDescTable[7].s_Reg.p_TopOfStack[0] = 0;  // writes over the bottom of its stack
  for (;;) RtkSemConsume(3);                     // blocks: the switch away checks the guard
}

TEST(KernelErrors, StackOverwriteIsCaughtAtTheSwitch) {
  kh::init({{7, 100, Overflowing}});
  RtkInitSem(3, 0, 1);
  // Taken before the run, while the task has not executed yet; the same call after the overwrite
  // must give 0.
  EXPECT_GT(Rtk50_10UnusedStack(7), Rtk_TaskStackBytes(7) - 128);  // only the initial context frame is used
  kh::run(board::from_ms(20));
  ASSERT_TRUE(kh::raised(0xE142B));
  // The error is charged to task 7, the one being switched away from, not to the task that runs
  // next.
  EXPECT_EQ(kh::errors()[0].source, 7);
  EXPECT_EQ(Rtk50_10UnusedStack(7), 0u);
  EXPECT_GT(Rtk50_10UnusedStack(255), 0u);  // the interrupt stack's guard is intact
}

// ---- the kernel's hook hands errors on to the system error handler ----
std::vector<std::uint32_t> g_stops;
// Returns to its caller, so the test can go on after a blocking error and look at the code.
void RecordStop(std::uint32_t code) { g_stops.push_back(code); }

TEST(KernelErrors, KernelHookBuildsTheSystemErrorCode) {
  p_din3_BlockingStop = RecordStop;
  // The expected code is 0x22, then the status's third, first and last bytes: 0x11223344 gives 22
  // 33 11 44. The second byte is dropped, which the later status with 0x46 in that place makes
  // visible.
  din4_1RtkException(1, 0x11223344);
  EXPECT_EQ(g_stops, (std::vector<std::uint32_t>{0x22331144}));
  EXPECT_EQ(v_din_ErrorCode, 0x22331144u);
  din4_1RtkException(5, 0x11223344);  // non-blocking: recorded, the caller continues
  EXPECT_EQ(g_stops.size(), 1u);
  EXPECT_EQ(din3ErrorCode, 0x22331144u);
  // The indirect handler adds the source: 0x8C04E7 raised in task 8.
  kh::init({});
  ExcptHandler = din4_1RtkException;
  p_Rtk_PtrCurrentTask = &a_TaskDescTable[8];
  a_TaskDescTable[8].v_Id = 8;
  // The word loses its low bit and gains the task number on top: 0x8C04E7 >> 1 is 0x460273, and
  // task 8 makes it 0x08460273.
  Rtk91_1IndirectExcptHandler(0x8C04E7);
  // Kernel status 0x08460273 becomes the system code 0x22 02 08 73.
  EXPECT_EQ(g_stops.back(), 0x22020873u);
  // The recorder would otherwise stay installed for later tests in this program.
  p_din3_BlockingStop = din3_DefaultBlockingStop;
}

}  // namespace
