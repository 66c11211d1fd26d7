#include "kernel_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "din1frame.h"
#include "dpw0sleep.h"
#include "hw.h"
#include "test_end.h"

namespace kh {
namespace {
std::vector<KernelError> g_errors;
std::size_t g_seen_all = 0;   // errors()[0, g_seen_all) were listed to the test
std::vector<bool> g_matched;  // per error: matched by raised()
std::vector<std::string> g_log;
std::function<void()> g_frame;

void Recorder(std::uint8_t blocking, std::uint32_t code) {
  g_errors.push_back({((code & 0x00FFFFFFu) << 1) | (blocking & 1u), static_cast<std::uint8_t>(code >> 24)});
  g_matched.push_back(false);
}

// Fails the test for every error it never looked at.
void CheckAllSeen() {
  for (std::size_t i = g_seen_all; i < g_errors.size(); ++i) {
    if (g_matched[i]) continue;
    char word[16];
    std::snprintf(word, sizeof word, "0x%X", g_errors[i].word);
    ADD_FAILURE() << "kernel error " << word << " (raised in " << int(g_errors[i].source)
                  << ") was never looked at by the test";
  }
  g_errors.clear();
  g_matched.clear();
  g_seen_all = 0;
}

void FrameHook() {
  if (g_frame) g_frame();
}

void HarnessTask0() {
  mc_rtk_enable_int();
  RtkLeaveRegion();
  for (;;) hw_wait_for_interrupt();
}

void PrepareStack(std::uint8_t* low, std::size_t size) {
  hw_stack_fresh(low, size);
  low[0] = RTK_GUARD_BYTE;
  std::memset(low + 1, 0, size - 2);
}
}  // namespace

const std::vector<KernelError>& errors() {
  g_seen_all = g_errors.size();
  return g_errors;
}
bool raised(std::uint32_t word) {
  bool found = false;
  for (std::size_t i = 0; i < g_errors.size(); ++i) {
    if (g_errors[i].word == word) found = g_matched[i] = true;
  }
  return found;
}
void clear_errors() {
  g_errors.clear();
  g_matched.clear();
  g_seen_all = 0;
}
std::vector<std::string>& log() { return g_log; }
void note(const std::string& s) { g_log.push_back(s); }

void init(std::span<const Task> tasks) {
  board::Board& b = board::the_board();
  b.reset();
  CheckAllSeen();  // of an earlier boot in the same test
  test_end::at_end(CheckAllSeen);
  g_log.clear();
  g_frame = nullptr;
  p_din_AddressFrameInt = FrameHook;
  for (std::size_t i = 0; i < v_RtkNbFsmBlocks; ++i) *a_RtkFsmBlocks[i] = t_FsmCtx{};
  v_Rtk_DebugLevel = RTK_CONFIG_MARKER;
  v_NbProcessInSys = RTK_NB_PROCESS;
  Rtk00_FillKernelInit(Recorder);
  RtkInitKernel(&s_RtkKernelInit, a_SemDescTable, a_EnvDescTable, a_TimDescTable, a_PoolDescTable, a_DynPoolDescTable);
  p_RtkProcessTracePoint1 = nullptr;
  p_RtkProcessTracePoint2 = nullptr;
  auto create = [](std::uint8_t n, std::uint8_t prio, void (*entry)()) {
    std::uint8_t* low = Rtk_TaskStack(n);
    std::size_t size = Rtk_TaskStackBytes(n);
    PrepareStack(low, size);
    t_rtk_TaskInit ti{entry, low + size, {255, 255}, static_cast<std::uint32_t>(size), n, prio};
    RtkInitTask(&ti);
  };
  PrepareStack(InterruptStack, v_InterruptStackHostBytes);
  create(0, 0, nullptr);
  for (const Task& t : tasks) create(t.number, t.priority, t.entry);
  for (std::uint8_t n = 1; n < RTK_NB_TASK; ++n) RtkInitMailBox(n);
  Rtk06_1CreateRamProcessTable(s_ProcessImplementationTable_const);
  v_Rtk_PoolDroit = 0xFF83FFFF;
  v_DefaultDynPool = RTK_FIRST_DYN_POOL;
  RtkEnterRegion();
  for (const Task& t : tasks) RtkStartTask(t.number);
  v_Rtk_EnableTimer = 0;
  v_RtkInitFlag = 0;
}

void bind(std::uint8_t process, const t_TaskDescriptor* task, std::uint8_t index) {
  s_ProcessImplementationTable[process] = {task, index};
}

void run(board::Cycles limit) {
  board::Board& b = board::the_board();
  b.cpu.set_run_limit(b.events.now() + limit);
  din1_StartFrameTimer();  // frame timer running, its interrupt source enabled
  Rtk07_ActivateTask0(Rtk_TaskStack(0) + Rtk_TaskStackBytes(0), HarnessTask0);
}

void resume(board::Cycles more) {
  board::Board& b = board::the_board();
  b.cpu.set_run_limit(b.events.now() + more);
  b.cpu.resume();
}

void finish() { hw_halt(); }

void on_frame(std::function<void()> fn) { g_frame = std::move(fn); }

}  // namespace kh
