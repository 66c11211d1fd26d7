// Allocation and release of a data-pool packet of the IP stack against the data memory
// manager's take and give-back of a block of the same size alone, in the same run, from a task
// of the booted kernel. Prints the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "dmm.h"
#include "enip.h"
#include "ipstack.h"
#include "kernel_harness.h"
#include "ratio_reporter.h"

namespace {

constexpr int kBatch = 1000;  // allocate + release pairs per benchmark iteration
constexpr std::uint8_t kTask = 14;
bool g_stack = true;  // what the next batch measures
bool g_failed = false;

void Body() {
  for (std::uint8_t id = OS_FIRST_MUTEX_SEM; id < OS_FIRST_MUTEX_SEM + OS_NB_MUTEX; ++id) RtkInitSem(id, 1, 1);
  dmm0_0Init();
  dmm0_1AssociatePool(ENIP_POOL_GPRS, 30, 70);
  dmm0_1AssociatePool(ENIP_POOL_PPP, 55, 80);
  if (!enip_packet_init()) g_failed = true;
  for (;;) {
    kh::finish();  // back to the host until the next batch
    for (int i = 0; i < kBatch; ++i) {
      if (g_stack) {
        TPacket* p = enip_packet_allocate(nullptr, 1500, ENIP_PKT_TX);
        if (!p) g_failed = true;
        enip_packet_release(p);
      } else {
        void* b = dmm0_4GetMemoryNoTrap(ENIP_POOL_GPRS, 0, ENIP_DMM_BLOCK_SIZE);
        if (!b) g_failed = true;
        dmm0_5ReleaseMemory(b);
      }
    }
  }
}

void Boot() {
  static bool booted = false;
  if (booted) return;
  booted = true;
  kh::init({{kTask, 110, Body}});
  kh::run(board::from_s(36000));  // returns at the body's first finish
}

void Run(benchmark::State& state, bool stack) {
  Boot();
  g_stack = stack;
  for (auto _ : state) board::the_board().cpu.resume();
  if (g_failed) state.SkipWithError("a block or packet was refused");
  state.SetItemsProcessed(state.iterations() * kBatch);
}
void BM_PacketAllocateRelease(benchmark::State& state) { Run(state, true); }
void BM_DmmGetRelease(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_PacketAllocateRelease);
BENCHMARK(BM_DmmGetRelease);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double stack = reporter.get("BM_PacketAllocateRelease"), dmm = reporter.get("BM_DmmGetRelease");
  if (stack > 0 && dmm > 0)
    std::printf("data-pool packet allocate + release %.1f ns, dmm get + release %.1f ns: ratio %.2f\n", stack / kBatch,
                dmm / kBatch, stack / dmm);
  if (!kh::errors().empty())
    std::printf("kernel errors during the run: %zu (first 0x%X)\n", kh::errors().size(), kh::errors()[0].word);
  benchmark::Shutdown();
  return 0;
}
