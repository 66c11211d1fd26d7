// The CPU context: fibers with their own status word, interrupt delivery on
// unmask, wait-for-interrupt as the only point where time moves, run limits.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "board/cpu.h"
#include "board/frame_timer.h"

namespace {

using board::Cpu;

struct Rig {
  board::EventQueue q;
  Cpu cpu;
  Rig() { cpu.attach(&q); }
};

Rig* g_rig = nullptr;
std::vector<std::string> g_log;
hw_context* g_a = nullptr;
hw_context* g_b = nullptr;
alignas(16) std::uint8_t g_stackA[256 * 1024];
alignas(16) std::uint8_t g_stackB[256 * 1024];

void EntryA() {
  g_log.push_back("A psr " + std::to_string(g_rig->cpu.psr()));
  g_rig->cpu.mask(Cpu::kIrqDisable, Cpu::kIrqDisable);
  g_rig->cpu.switch_context(g_a, g_b);
  g_log.push_back("A back psr " + std::to_string(g_rig->cpu.psr()));
  g_rig->cpu.halt(Cpu::Halt::Requested);
}
void EntryB() {
  g_log.push_back("B psr " + std::to_string(g_rig->cpu.psr()));
  g_rig->cpu.switch_context(g_b, g_a);
}

TEST(Cpu, EachContextKeepsItsOwnStatusWord) {
  Rig rig;
  g_rig = &rig;
  g_log.clear();
  g_a = rig.cpu.create_context(g_stackA, sizeof g_stackA, EntryA);
  g_b = rig.cpu.create_context(g_stackB, sizeof g_stackB, EntryB);
  EXPECT_EQ(rig.cpu.run(g_a), Cpu::Halt::Requested);
  EXPECT_EQ(g_log, (std::vector<std::string>{"A psr 0", "B psr 0", "A back psr 128"}));
  EXPECT_EQ(rig.cpu.switches(), 4u);  // host->A, A->B, B->A, A->host
  EXPECT_EQ(g_stackA[0], 0);          // the bottom of a stack is never written
}

int g_irqs = 0;
void IrqVector() {
  ++g_irqs;
  g_log.push_back("irq at " + std::to_string(g_rig->q.now()));
  g_rig->cpu.set_irq(false);  // the handler clears its source
}

void WfiMasked() {
  g_rig->cpu.mask(Cpu::kIrqDisable, Cpu::kIrqDisable);
  g_rig->cpu.wait_for_interrupt();  // wakes on the pending input although masked
  g_log.push_back("woke at " + std::to_string(g_rig->q.now()));
  g_rig->cpu.mask(Cpu::kIrqDisable, 0);  // unmasking takes it here
  g_log.push_back("unmasked");
  g_rig->cpu.halt(Cpu::Halt::Requested);
}

TEST(Cpu, WaitForInterruptMovesTimeAndUnmaskingTakesThePendingInterrupt) {
  Rig rig;
  g_rig = &rig;
  g_log.clear();
  g_irqs = 0;
  rig.cpu.install(Cpu::Vector::Irq, IrqVector);
  rig.q.at(500, [&] { rig.cpu.set_irq(true); });
  rig.q.at(900, [] {});
  auto* c = rig.cpu.create_context(g_stackA, sizeof g_stackA, WfiMasked);
  rig.cpu.run(c);
  EXPECT_EQ(g_log, (std::vector<std::string>{"woke at 500", "irq at 500", "unmasked"}));
  EXPECT_EQ(rig.q.now(), 500u);  // code took no time
}

void RaiseWhileRunning() {
  g_rig->cpu.mask(Cpu::kIrqDisable, 0);
  g_log.push_back("before");
  g_rig->cpu.set_irq(true);  // e.g. a register write that raises a line
  g_log.push_back("after");
  g_rig->cpu.halt(Cpu::Halt::Requested);
}

TEST(Cpu, RaisingAnUnmaskedInputInterruptsAtOnce) {
  Rig rig;
  g_rig = &rig;
  g_log.clear();
  rig.cpu.install(Cpu::Vector::Irq, IrqVector);
  rig.cpu.run(rig.cpu.create_context(g_stackA, sizeof g_stackA, RaiseWhileRunning));
  EXPECT_EQ(g_log, (std::vector<std::string>{"before", "irq at 0", "after"}));
  EXPECT_EQ(rig.cpu.psr(), Cpu::kIrqDisable | Cpu::kFiqDisable);  // back on the host
}

int g_ticks = 0;
void Idler() {
  for (;;) g_rig->cpu.wait_for_interrupt();
}

TEST(Cpu, RunLimitHaltsAndResumeContinues) {
  Rig rig;
  g_rig = &rig;
  g_ticks = 0;
  std::function<void()> tick = [&] {
    ++g_ticks;
    rig.q.after(100, tick);
  };
  rig.q.at(100, tick);
  rig.cpu.set_run_limit(1050);
  EXPECT_EQ(rig.cpu.run(rig.cpu.create_context(g_stackA, sizeof g_stackA, Idler)), Cpu::Halt::TimeLimit);
  EXPECT_EQ(rig.q.now(), 1050u);
  EXPECT_EQ(g_ticks, 10);
  rig.cpu.set_run_limit(2000);
  EXPECT_EQ(rig.cpu.resume(), Cpu::Halt::TimeLimit);
  EXPECT_EQ(g_ticks, 20);
}

TEST(Cpu, NothingScheduledHaltsAsIdle) {
  Rig rig;
  g_rig = &rig;
  EXPECT_EQ(rig.cpu.run(rig.cpu.create_context(g_stackA, sizeof g_stackA, Idler)), Cpu::Halt::Idle);
}

TEST(Cpu, HostInputEntersAtTheNextIdlePoint) {
  Rig rig;
  g_rig = &rig;
  board::Cycles seen = 1;
  std::thread([&] { rig.cpu.post([&] { seen = rig.q.now(); }); }).join();
  rig.q.at(300, [] {});
  rig.cpu.set_run_limit(1000);
  rig.cpu.run(rig.cpu.create_context(g_stackA, sizeof g_stackA, Idler));
  EXPECT_EQ(seen, 0u);  // before the next device event
}

void Handler() {}

// The vector table has eight entries: a number past it is a firmware fault
// that stops the program with a message, never a write outside the table.
TEST(Cpu, VectorNumberOutsideTheTableIsRefused) {
  Rig rig;
  rig.cpu.install(Cpu::Vector::Fiq, Handler);
  EXPECT_EQ(rig.cpu.vector(Cpu::Vector::Fiq), &Handler);
  EXPECT_EQ(rig.cpu.vector(static_cast<Cpu::Vector>(8)), nullptr);
  EXPECT_EQ(rig.cpu.vector(static_cast<Cpu::Vector>(0xFFFFFFFFu)), nullptr);
  EXPECT_DEATH(rig.cpu.install(static_cast<Cpu::Vector>(8), Handler), "vector 8 out of range");
  EXPECT_DEATH(rig.cpu.install(static_cast<Cpu::Vector>(1000), Handler), "vector 1000 out of range");
  EXPECT_DEATH(rig.cpu.raise_exception(static_cast<Cpu::Vector>(9)), "exception 9 with no vector");
}

TEST(FrameTimer, SignalsEveryFrameUntilAcknowledged) {
  board::EventQueue q;
  board::FrameTimer ft(q);
  std::vector<bool> levels;
  ft.irq_out = [&](bool l) { levels.push_back(l); };
  ft.write(board::FrameTimer::kCtrl, 1, 2);
  q.run_until(board::from_ms(120));  // 26 frames
  EXPECT_EQ(ft.frames(), 26u);
  EXPECT_TRUE(ft.pending());
  EXPECT_EQ(ft.read(board::FrameTimer::kStatus, 2), 1u);
  ft.write(board::FrameTimer::kStatus, 1, 2);
  EXPECT_FALSE(ft.pending());
  EXPECT_FALSE(levels.back());
  ft.write(board::FrameTimer::kCtrl, 0, 2);
  q.run_until(board::from_ms(240));
  EXPECT_EQ(ft.frames(), 26u);
}

}  // namespace
