// Message ping-pong between two kernel tasks (fibers) against the same
// hand-over between two OS threads with a mutex and a condition variable (what
// a thread-per-task host port of an RTOS does); pool blocks against malloc.
// Prints the ratios measured in this run.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "kernel_harness.h"
#include "ratio_reporter.h"

namespace {

constexpr int kBatch = 100;  // round trips per benchmark iteration
constexpr std::uint8_t kTaskA = 10, kTaskB = 11;
constexpr std::uint8_t kProcA = PROCESS_SN, kProcB = PROCESS_DSM;
constexpr t_OperationType kPing = 0x1C00, kPong = 0x1C01;
int g_remaining = 0;

void SendTo(std::uint8_t from, std::uint8_t to, t_OperationType op) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader) + 8));
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, from), Rtk_Identity(0, to), op, m);
}
void ProcA(t_RtkObject*) { SendTo(kProcA, kProcB, kPong); }
void ProcB(t_RtkObject*) {
  if (--g_remaining <= 0) kh::finish();  // back to the host; resumed for the next batch
  SendTo(kProcB, kProcA, kPing);
}
const t_ProcessDescriptor kA[] = {{{.p_Function = ProcA}, nullptr, RTK_PROCESS_PLAIN, kProcA}};
const t_ProcessDescriptor kB[] = {{{.p_Function = ProcB}, nullptr, RTK_PROCESS_PLAIN, kProcB}};
const t_TaskDescriptor kDescA = {kA, kTaskA, kTaskA, 1};
const t_TaskDescriptor kDescB = {kB, kTaskB, kTaskB, 1};
void BodyA() { Rtk05_1RunProcess(&kDescA); }
void BodyB() {
  SendTo(kProcB, kProcA, kPing);
  Rtk05_1RunProcess(&kDescB);
}

bool g_started = false;
void BM_KernelPingPong(benchmark::State& state) {
  if (!g_started) {
    kh::init({{kTaskA, 100, BodyA}, {kTaskB, 90, BodyB}});
    kh::bind(kProcA, &kDescA, 0);
    kh::bind(kProcB, &kDescB, 0);
    g_remaining = kBatch;
    kh::run(board::from_s(3600));
    g_started = true;
  }
  for (auto _ : state) {
    g_remaining = kBatch;
    board::the_board().cpu.resume();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_KernelPingPong);

// Two OS threads handing a token over with a mutex and a condition variable.
void BM_ThreadPingPong(benchmark::State& state) {
  std::mutex m;
  std::condition_variable cv;
  int turn = 0;  // 0: ping side, 1: pong side, 2: stop
  std::thread pong([&] {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      cv.wait(lock, [&] { return turn != 0; });
      if (turn == 2) return;
      turn = 0;
      cv.notify_all();
    }
  });
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      std::unique_lock<std::mutex> lock(m);
      turn = 1;
      cv.notify_all();
      cv.wait(lock, [&] { return turn == 0; });
    }
  }
  {
    std::lock_guard<std::mutex> lock(m);
    turn = 2;
  }
  cv.notify_all();
  pong.join();
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ThreadPingPong)->UseRealTime();

void BM_PoolGetRelease(benchmark::State& state) {
  if (!g_started) kh::init({});
  for (auto _ : state) {
    void* p = RtkGetMemory(40);
    benchmark::DoNotOptimize(p);
    RtkReleaseMemory(p);
  }
}
BENCHMARK(BM_PoolGetRelease);

void BM_MallocFree(benchmark::State& state) {
  for (auto _ : state) {
    void* p = std::malloc(40);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}
BENCHMARK(BM_MallocFree);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double fiber = reporter.get("BM_KernelPingPong");
  double thread = reporter.get("BM_ThreadPingPong/real_time");
  double pool = reporter.get("BM_PoolGetRelease");
  double heap = reporter.get("BM_MallocFree");
  if (fiber > 0 && thread > 0) {
    std::printf(
        "ping-pong: kernel tasks %.1f ns per round trip, OS threads %.1f ns: kernel %.1fx faster (goal >= 20x)\n",
        fiber / kBatch, thread / kBatch, thread / fiber);
  }
  if (pool > 0 && heap > 0) {
    std::printf("pool get+release %.1f ns, malloc+free %.1f ns: ratio %.2f\n", pool, heap, heap / pool);
  }
  if (!kh::errors().empty())
    std::printf("kernel errors during the run: %zu (first 0x%X)\n", kh::errors().size(), kh::errors()[0].word);
  benchmark::Shutdown();
  return 0;
}
