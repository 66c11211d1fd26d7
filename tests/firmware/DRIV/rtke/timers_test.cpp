// Kernel timers on the simulated frame clock (one tick = two TDMA frames).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hw.h"
#include "kernel_harness.h"

namespace {

constexpr std::uint8_t kRecvTask = 5;
constexpr std::uint8_t kDriverTask = 6;
constexpr std::uint8_t kRecvProc = PROCESS_CYC;
constexpr std::uint8_t kIdleSem = 3;

t_TimerID Id(t_OperationType op) { return Rtk_TimerId(Rtk_Identity(0, kRecvProc), op); }

std::vector<std::pair<unsigned, std::uint32_t>> g_expiries;  // (operation, tick)
bool g_saveTimers = false;

t_RtkState OnTimer(t_RtkObject* o) {
  if (o->v_TypeOfObj == RTK_OBJ_TIMER) g_expiries.emplace_back(o->u_ReceivedObj.v_TimerID & 0xFFFF, v_Rtk_TickCounter);
  return nullptr;
}
const t_OperationDescriptor s_Saving[] = {RTK_SAVE_ROW(nullptr), RTK_DEFAULT_ROW(OnTimer, nullptr)};
const t_OperationDescriptor s_Taking[] = {RTK_DEFAULT_ROW(OnTimer, nullptr)};
t_FsmCtx s_PROCESS_TIM;
const t_ProcessDescriptor kProcs[] = {{{.p_Fsm = &s_PROCESS_TIM}, s_Taking, RTK_PROCESS_FSM, kRecvProc}};
const t_ProcessDescriptor kSavingProcs[] = {{{.p_Fsm = &s_PROCESS_TIM}, s_Saving, RTK_PROCESS_FSM, kRecvProc}};
const t_TaskDescriptor kTask = {kProcs, kRecvTask, kRecvTask, 1};
const t_TaskDescriptor kSavingTask = {kSavingProcs, kRecvTask, kRecvTask, 1};
void RecvBody() { Rtk05_1RunProcess(g_saveTimers ? &kSavingTask : &kTask); }

std::function<void()> g_scenario;
void DriverBody() {
  g_scenario();
  for (;;) RtkSemConsume(kIdleSem);
}

// Waits (inside the driver task) until the tick counter reaches `tick`.
void WaitTick(std::uint32_t tick) {
  while (v_Rtk_TickCounter < tick) hw_wait_for_interrupt();
}

void RunTimers(std::function<void()> scenario, board::Cycles limit = board::from_s(1), bool saving = false) {
  g_scenario = std::move(scenario);
  g_expiries.clear();
  g_saveTimers = saving;
  kh::init({{kRecvTask, 100, RecvBody}, {kDriverTask, 50, DriverBody}});
  kh::bind(kRecvProc, saving ? &kSavingTask : &kTask, 0);
  RtkInitSem(kIdleSem, 0, 1);
  s_PROCESS_TIM = t_FsmCtx{};
  std::uint8_t id;
  Rtk05_3CreateProcessInstance(kRecvProc, &id);
  kh::run(limit);
}

using Expiries = std::vector<std::pair<unsigned, std::uint32_t>>;

TEST(Timers, OneShotCountsOneTickMore) {
  std::uint32_t value = 0;
  RunTimers([&] {
    ASSERT_EQ(RtkStartTimer(Id(0x16), kRecvTask, 10, RTK_TIMER_ONE_SHOT, 0), RTK_OK);
    value = RtkTimerExtractValue(Id(0x16));
  });
  EXPECT_EQ(value, 11u);
  EXPECT_EQ(g_expiries, (Expiries{{0x16, 11}}));
  EXPECT_EQ(RtkTimerExtractValue(Id(0x16)), 0u);
}

TEST(Timers, EqualExpiriesKeepTheirPlaceInTheList) {
  RunTimers([] {
    RtkStartTimer(Id(1), kRecvTask, 2, RTK_TIMER_ONE_SHOT, 0);  // head
    RtkStartTimer(Id(2), kRecvTask, 5, RTK_TIMER_ONE_SHOT, 0);  // middle
    RtkStartTimer(Id(3), kRecvTask, 9, RTK_TIMER_ONE_SHOT, 0);  // tail
    RtkStartTimer(Id(4), kRecvTask, 5, RTK_TIMER_ONE_SHOT, 0);  // same as a middle one: before it
    RtkStartTimer(Id(5), kRecvTask, 2, RTK_TIMER_ONE_SHOT, 0);  // same as the head: after it
    RtkStartTimer(Id(6), kRecvTask, 9, RTK_TIMER_ONE_SHOT, 0);  // same as the tail: after it
  });
  EXPECT_EQ(g_expiries, (Expiries{{1, 3}, {5, 3}, {4, 6}, {2, 6}, {3, 10}, {6, 10}}));
}

TEST(Timers, RestartByIdMovesTheExpiry) {
  RunTimers([] {
    RtkStartTimer(Id(7), kRecvTask, 10, RTK_TIMER_ONE_SHOT, 0);
    WaitTick(5);
    EXPECT_EQ(RtkStartTimer(Id(7), kRecvTask, 10, RTK_TIMER_ONE_SHOT, 0), RTK_OK);
    EXPECT_EQ(RtkTimerExtractValue(Id(7)), 11u);
  });
  EXPECT_EQ(g_expiries, (Expiries{{7, 16}}));
}

TEST(Timers, PeriodicUntilStopped) {
  RunTimers([] {
    RtkStartTimer(Id(8), kRecvTask, 10, RTK_TIMER_PERIODIC, 0);
    WaitTick(35);
    EXPECT_EQ(RtkStopTimer(Id(8)), RTK_OK);
    EXPECT_EQ(RtkStopTimer(Id(8)), RTK_TIMER_NOT_FOUND);
  });
  EXPECT_EQ(g_expiries, (Expiries{{8, 10}, {8, 20}, {8, 30}}));
}

TEST(Timers, StopRemovesAnExpiryWaitingInTheMailbox) {
  std::uint8_t first = 0, second = 0, third = 0;
  RunTimers([&] {
    RtkStartTimer(Id(9), kRecvTask, 3, RTK_TIMER_ONE_SHOT, 0);
    RtkEnterRegion();  // the receiver cannot run: its expiry stays in the mailbox
    while (RtkNumberMsgInMailBox(kRecvTask, 1) == 0) hw_wait_for_interrupt();
    // A new start of the same ID takes a second entry while the expiry waits.
    RtkStartTimer(Id(9), kRecvTask, 3, RTK_TIMER_ONE_SHOT, 0);
    first = RtkStopTimer(Id(9));   // the running one
    second = RtkStopTimer(Id(9));  // the waiting expiry
    third = RtkStopTimer(Id(9));
    EXPECT_EQ(RtkNumberMsgInMailBox(kRecvTask, 3), 0);
    RtkLeaveRegion();
  });
  EXPECT_EQ(first, RTK_OK);
  EXPECT_EQ(second, RTK_OK);
  EXPECT_EQ(third, RTK_TIMER_NOT_FOUND);
  EXPECT_TRUE(g_expiries.empty());
  EXPECT_TRUE(kh::errors().empty());
}

TEST(Timers, StopRemovesAnExpiryFromTheSavedQueue) {
  RunTimers(
      [] {
        RtkStartTimer(Id(10), kRecvTask, 1, RTK_TIMER_ONE_SHOT, 0);
        WaitTick(3);
        EXPECT_EQ(RtkNumberMsgInMailBox(kRecvTask, 2), 1);  // saved by the receiver's state
        EXPECT_EQ(RtkStopTimer(Id(10)), RTK_OK);
        EXPECT_EQ(RtkNumberMsgInMailBox(kRecvTask, 3), 0);
      },
      board::from_s(1), true);
  EXPECT_TRUE(kh::errors().empty());
  // All 100 entries are free again: 100 timers can start.
  for (unsigned i = 0; i < RTK_NB_TIMER; ++i) EXPECT_EQ(RtkStartTimer(Id(100 + i), kRecvTask, 50, 0, 0), RTK_OK);
}

TEST(Timers, SleepLimitAndCatchUp) {
  std::uint32_t none = 0, limit = 0, limit2 = 0;
  RunTimers([&] {
    none = RtkDetermineSleep();
    RtkStartTimer(Id(11), kRecvTask, 99, RTK_TIMER_ONE_SHOT, 10);   // E = 100, P = 10
    RtkStartTimer(Id(12), kRecvTask, 104, RTK_TIMER_ONE_SHOT, 0);   // E = 105, P = 0
    RtkStartTimer(Id(13), kRecvTask, 299, RTK_TIMER_ONE_SHOT, 50);  // E = 300: not considered
    limit = RtkDetermineSleep();
    RtkUpdateTimerAfterSleep(limit);
    limit2 = RtkDetermineSleep();
  });
  EXPECT_EQ(none, 0xFFFFFFFFu);
  EXPECT_EQ(limit, 105u);
  // Both delivered in the one catch-up tick (the slept ticks plus that tick).
  ASSERT_GE(g_expiries.size(), 2u);
  EXPECT_EQ(g_expiries[0], (std::pair<unsigned, std::uint32_t>{11, 106}));
  EXPECT_EQ(g_expiries[1], (std::pair<unsigned, std::uint32_t>{12, 106}));
  EXPECT_EQ(limit2, 300u - 105u + 1u + 50u - 1u);  // the rest runs one tick later, within its precision
}

TEST(Timers, SleepLimitStopsAtAnEntryOutsideThePrecisionWindow) {
  std::uint32_t limit = 0;
  RunTimers([&] {
    RtkStartTimer(Id(14), kRecvTask, 49, RTK_TIMER_ONE_SHOT, 0);     // E 50
    RtkStartTimer(Id(15), kRecvTask, 199, RTK_TIMER_ONE_SHOT, 100);  // E 200, E-P 100 > 50
    limit = RtkDetermineSleep();
  });
  EXPECT_EQ(limit, 50u);
}

TEST(Timers, Refusals) {
  std::uint8_t other = 0, badTask = 0, exhausted = 1;
  std::uint32_t left = 0;
  RunTimers(
      [&] {
        EXPECT_EQ(RtkStartTimer(Id(20), kRecvTask, 5, RTK_TIMER_ONE_SHOT, 9), RTK_OK);  // precision reduced
        EXPECT_TRUE(kh::raised(0xA00512));
        other = RtkStartTimer(Id(20), kDriverTask, 5, RTK_TIMER_ONE_SHOT, 0);
        badTask = RtkStartTimer(Id(21), 30, 5, RTK_TIMER_ONE_SHOT, 0);
        for (unsigned i = 1; i < RTK_NB_TIMER; ++i)
          RtkStartTimer(Id(static_cast<t_OperationType>(100 + i)), kRecvTask, 500, 0, 0);
        exhausted = RtkStartTimer(Id(22), kRecvTask, 5, RTK_TIMER_ONE_SHOT, 0);
        left = RtkTimerExtractValue(Id(20));
      },
      board::from_ms(10));
  EXPECT_EQ(other, 0);
  EXPECT_TRUE(kh::raised(0xA0050D));
  EXPECT_EQ(badTask, 0);
  EXPECT_TRUE(kh::raised(0xA005E5));
  EXPECT_EQ(exhausted, 0);
  EXPECT_TRUE(kh::raised(0xA0050B));
  EXPECT_EQ(left, 6u);
  EXPECT_EQ(a_TimDescTable[0].v_Precision, 5u);
  // Non-blocking report for the precision, blocking for the others.
  for (const auto& e : kh::errors()) EXPECT_EQ(e.word & 1, e.word == 0xA00512 ? 0u : 1u);
}

}  // namespace
