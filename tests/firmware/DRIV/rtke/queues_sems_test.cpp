// Block queues, envelope queues and semaphores.
#include <gtest/gtest.h>

#include <string>

#include "kernel_harness.h"

namespace {

// Exercises the two kinds of kernel queue and the semaphores. A block queue links memory blocks
// through their own cluster header, so a block can be in one queue only, while an envelope queue
// wraps each pointer in an envelope from a limited common stock. A semaphore wait uses an envelope
// from that stock too, which the last test exploits. Queue tests call the kernel straight from the
// host; semaphore tests create tasks with kh::init, then set up the semaphores, then start
// kh::run, and read results from the log and globals.
class Queues : public ::testing::Test {
 protected:
  void SetUp() override { kh::init({}); }
};

// The queue grows as a, then a b, then c a b, then c a b d. The check for no errors at the end
// also covers the repeated delete and the dequeue from an empty queue: both just return 0 or null.
TEST_F(Queues, BlockQueueKeepsOrderAndRestoresTheFreeMarker) {
  t_RtkQueue q;
  RtkInitQueue(&q);
  void* a = RtkGetMemory(8);
  void* b = RtkGetMemory(8);
  void* c = RtkGetMemory(8);
  void* d = RtkGetMemory(8);
  ASSERT_EQ(RtkQueue(&q, a), RTK_OK);
  ASSERT_EQ(RtkQueue(&q, b), RTK_OK);
  ASSERT_EQ(RtkQueueFirst(&q, c), RTK_OK);
  ASSERT_EQ(RtkInsertQueue(&q, b, d), RTK_OK);  // after the last: becomes the last
  EXPECT_EQ(q.p_Last, Rtk_ClusterOf(d));
  std::vector<void*> walk;
  void* cursor = nullptr;
  // RtkTopQueue sets the cursor and RtkNextQueue moves it on; it is null again once the last
  // element has been passed.
  for (void* e = RtkTopQueue(&q, &cursor); e; e = RtkNextQueue(&cursor)) walk.push_back(e);
  EXPECT_EQ(walk, (std::vector<void*>{c, a, b, d}));
  EXPECT_EQ(cursor, nullptr);
  EXPECT_EQ(RtkDeleteQueue(&q, a), RTK_OK);
  EXPECT_EQ(RtkDeleteQueue(&q, a), 0);  // no longer there
  EXPECT_EQ(RtkDeQueue(&q), c);
  EXPECT_EQ(RtkDeQueue(&q), b);
  EXPECT_EQ(RtkDeQueue(&q), d);
  EXPECT_EQ(q.p_First, nullptr);
  EXPECT_EQ(q.p_Last, nullptr);
  EXPECT_EQ(RtkDeQueue(&q), nullptr);
  // Each block left the queue with the free marker: it can be sent or released.
  for (void* e : {a, b, c, d}) EXPECT_EQ(Rtk_ClusterOf(e)->p_PtrNext, RTK_FREE_MARKER);
  EXPECT_EQ(Rtk05_2SendMsgToProcess(0, Rtk_Identity(0, PROCESS_MMI), 1, static_cast<t_MsgHeader*>(d)), RTK_OK);
  EXPECT_TRUE(kh::errors().empty());
}

TEST_F(Queues, ABlockIsInOneQueueAtATime) {
  t_RtkQueue q1, q2;
  RtkInitQueue(&q1);
  RtkInitQueue(&q2);
  void* a = RtkGetMemory(8);
  ASSERT_EQ(RtkQueue(&q1, a), RTK_OK);
  EXPECT_EQ(RtkQueue(&q2, a), 0);
  EXPECT_TRUE(kh::raised(0x7802E7));
  EXPECT_EQ(RtkQueueFirst(&q2, a), 0);
  EXPECT_TRUE(kh::raised(0x7804E7));
  void* b = RtkGetMemory(8);
  RtkQueue(&q2, b);
  // The reference b is in q2, so the refusal is due to a, which is still linked in q1.
  EXPECT_EQ(RtkInsertQueue(&q2, b, a), 0);
  EXPECT_TRUE(kh::raised(0x7808E7));
  EXPECT_EQ(RtkInsertQueue(&q2, a, b), 0);  // reference not in that queue: no error
  EXPECT_EQ(RtkQueue(nullptr, a), 0);
  // A queued block cannot be sent either; the send still reports done.
  kh::clear_errors();
  EXPECT_EQ(Rtk05_2SendMsgToProcess(0, Rtk_Identity(0, PROCESS_MMI), 1, static_cast<t_MsgHeader*>(a)), RTK_OK);
  EXPECT_TRUE(kh::raised(0x8C04E7));
  // The RTK_OK of the send says nothing about delivery: the mailbox of task 15 is still empty.
  EXPECT_EQ(RtkNumberMsgInMailBox(15, 1), 0);
}

TEST_F(Queues, EnvelopeQueuesHoldAnyPointerIndependently) {
  t_RtkQueueEnv q1, q2;
  RtkInitQueueEnv(&q1);
  RtkInitQueueEnv(&q2);
  int x = 1, y = 2, z = 3;
  RtkQueueEnv(&q1, &x);
  RtkQueueEnv(&q1, &y);
  RtkQueueEnv(&q2, &x);
  RtkQueueEnvFirst(&q2, &z);
  // Inserts z after x, giving x z y in q1 while q2 holds z x. Both x and z are now in two queues
  // at once.
  RtkInsertQueueEnv(&q1, &x, &z);
  void* cursor = nullptr;
  std::vector<void*> walk;
  for (void* e = RtkTopQueueEnv(&q1, &cursor); e; e = RtkNextQueueEnv(&cursor)) walk.push_back(e);
  EXPECT_EQ(walk, (std::vector<void*>{&x, &z, &y}));
  // Removes only q1's envelope for z; q2 still delivers z below.
  EXPECT_EQ(RtkDeleteQueueEnv(&q1, &z), RTK_OK);
  EXPECT_EQ(RtkDeQueueEnv(&q1), &x);
  EXPECT_EQ(RtkDeQueueEnv(&q2), &z);
  EXPECT_EQ(RtkDeQueueEnv(&q2), &x);
  EXPECT_EQ(RtkDeQueueEnv(&q1), &y);
  EXPECT_EQ(RtkDeQueueEnv(&q1), nullptr);
  EXPECT_EQ(RtkInsertQueueEnv(&q1, &x, &y), 0);  // empty queue
  // All envelopes are back: 125 can be taken, the 126th is refused.
  for (int i = 0; i < RTK_NB_ENV; ++i) ASSERT_EQ(RtkQueueEnv(&q1, &x), RTK_OK);
  EXPECT_TRUE(kh::errors().empty());
  // q2 is empty, but q1 holds the whole stock, so q2 is refused as well.
  EXPECT_EQ(RtkQueueEnv(&q2, &x), 0);
  EXPECT_TRUE(kh::raised(0x7A02C3));
  EXPECT_EQ(RtkQueueEnvFirst(&q2, &x), 0);
  EXPECT_TRUE(kh::raised(0x7A04C3));
  RtkQueueEnv(&q2, nullptr);
}

// ---- semaphores ----

constexpr std::uint8_t kSem = 40;
constexpr std::uint8_t kIdleSem = 3;
// Parks a finished task body for good: the tests start kIdleSem at 0 and do not produce it.
[[noreturn]] void Idle() {
  for (;;) RtkSemConsume(kIdleSem);
}
// The notes on either side of the wait let the log show both when a task blocked and when it was
// released.
void Waiter(const char* name) {
  kh::note(std::string(name) + " waits");
  EXPECT_EQ(RtkSemConsume(kSem), RTK_OK);
  kh::note(std::string(name) + " got it");
}
void WaiterA() {
  Waiter("A");
  Idle();
}
void WaiterB() {
  Waiter("B");
  Idle();
}
std::uint8_t g_test = 0, g_produce = 0;
void Producer() {
  g_test = RtkSemTest(kSem);
  // Noted before the call, because producing switches at once to the higher-priority waiter, which
  // logs before this task continues.
  kh::note("produce");
  g_produce = RtkSemProduce(kSem);
  kh::note("produce");
  RtkSemProduce(kSem);
  kh::note("done");
  Idle();
}

// Tasks start by priority: B at 120 blocks first, A at 90 second, and Producer at 80 runs once
// both wait. The first produce therefore releases B and the second A.
TEST(Semaphores, WaitersAreReleasedInFifoOrder) {
  // A (priority 90) waits first, then B (priority 120): the first release goes
  // to A although B outranks it.
  kh::init({{7, 120, WaiterB}, {8, 90, WaiterA}, {9, 80, Producer}});
  RtkInitSem(kSem, 0, 1);
  RtkInitSem(kIdleSem, 0, 1);
  // B waits before A in priority order; swap their start by delaying B's start.
  kh::run(board::from_ms(20));
  std::string s;
  for (const auto& e : kh::log()) s += e + ";";
  EXPECT_EQ(s, "B waits;A waits;produce;B got it;produce;A got it;done;");
  EXPECT_EQ(g_test, RTK_SEM_WAITERS);
  EXPECT_EQ(g_produce, RTK_OK);
  EXPECT_EQ(RtkSemTest(kSem), RTK_SEM_NO_WAITERS);
}

// Starts at a value other than the 0 expected from a refused wait, so a task that never ran is not
// mistaken for a refusal.
std::uint8_t g_inRegion = 0xEE;
std::int16_t g_valueAfter = 0;
void RegionConsumer() {
  RtkEnterRegion();
  g_inRegion = RtkSemConsume(kSem);
  g_valueAfter = a_SemDescTable[kSem].v_CurrentValue;
  // Must come before Idle: a wait inside a region is refused instead of blocking, so Idle would
  // spin.
  RtkLeaveRegion();
  Idle();
}

TEST(Semaphores, Refusals) {
  kh::init({{7, 120, RegionConsumer}});
  RtkInitSem(kIdleSem, 0, 1);
  EXPECT_EQ(RtkInitSem(kSem, 2, 1), RTK_SEM_INIT_ABOVE_MAX);
  EXPECT_TRUE(kh::raised(0x50028D));
  EXPECT_EQ(RtkInitSem(106, 0, 1), RTK_SEM_BAD_ID);
  EXPECT_TRUE(kh::raised(0x500285));
  EXPECT_EQ(RtkSemConsume(106), RTK_SEM_BAD_ID);
  EXPECT_TRUE(kh::raised(0x500685));
  EXPECT_EQ(RtkSemProduce(200), RTK_SEM_BAD_ID);
  EXPECT_TRUE(kh::raised(0x500485));
  EXPECT_EQ(RtkSemTest(106), RTK_SEM_BAD_ID);
  EXPECT_TRUE(kh::raised(0x500A85));
  ASSERT_EQ(RtkInitSem(kSem, 1, 1), RTK_OK);
  EXPECT_EQ(RtkSemProduce(kSem), RTK_SEM_AT_MAX);  // already at its maximum
  EXPECT_TRUE(kh::raised(0x500487));
  // Back to count 0, so that the consume in the task would have to wait and meets the region
  // check.
  ASSERT_EQ(RtkInitSem(kSem, 0, 1), RTK_OK);
  kh::clear_errors();
  kh::run(board::from_ms(20));
  // A wait inside a region is refused and leaves the semaphore as it was.
  EXPECT_EQ(g_inRegion, 0);
  EXPECT_TRUE(kh::raised(0x5007E3));
  // The count was not taken below 0, and the null first envelope shows that no waiter was left
  // queued.
  EXPECT_EQ(g_valueAfter, 0);
  EXPECT_EQ(a_SemDescTable[kSem].p_FirstEnv, nullptr);
}

void TwoWaiters() {
  Waiter("x");
  Idle();
}
TEST(Semaphores, ReinitialisingWhileTasksWaitIsRefused) {
  kh::init({{7, 120, TwoWaiters}});
  RtkInitSem(kIdleSem, 0, 1);
  RtkInitSem(kSem, 0, 1);
  kh::run(board::from_ms(20));
  EXPECT_EQ(RtkSemTest(kSem), RTK_SEM_WAITERS);
  // The task blocked on kSem is still queued there, so the semaphore may not be reset under it.
  EXPECT_EQ(RtkInitSem(kSem, 0, 1), RTK_SEM_TASKS_WAITING);
  EXPECT_TRUE(kh::raised(0x50028B));
}

void EnvelopeHog() {
  static t_RtkQueueEnv q;
  RtkInitQueueEnv(&q);
  static int x;
  for (int i = 0; i < RTK_NB_ENV; ++i) RtkQueueEnv(&q, &x);
  // With count 0 this has to wait, but the loop above took every envelope, so it returns with an
  // error code instead of blocking.
  g_inRegion = RtkSemConsume(kSem);
  // Gives the envelopes back before Idle, whose own wait needs one; without them it would be
  // refused again and again.
  while (RtkDeQueueEnv(&q)) {
  }
  Idle();
}
TEST(Semaphores, AWaitNeedsAnEnvelope) {
  kh::init({{7, 120, EnvelopeHog}});
  RtkInitSem(kIdleSem, 0, 1);
  RtkInitSem(kSem, 0, 1);
  kh::run(board::from_ms(20));
  EXPECT_EQ(g_inRegion, RTK_SEM_NO_ENVELOPE);
  EXPECT_TRUE(kh::raised(0x50068F));
  EXPECT_EQ(a_SemDescTable[kSem].v_CurrentValue, 0);
}

}  // namespace
