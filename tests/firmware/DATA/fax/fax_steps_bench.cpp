// The fax adaptor's frame steps' cost: both steps of one 20 ms block of a 9,600 bit/s fax call
// while the PC's page streams to the network and the network's page to the PC (full data blocks
// each way), as a ratio to a loop of 50-octet memcpy calls of the same count timed in the same
// run. The real-time bound is one block per 20 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "fax_fuzz.h"

namespace {

using namespace fax_fuzz;

bool Ready() {
  static bool ready = false;
  if (!ready) {
    ready = true;
    InitFuzzKernel();
    Open(DSM_MOC, DSM_UR_9600_BPS);
    // Both ways in the page phase: data towards the PC, the PC's page queued towards the network.
    t_fax& f = *p_fax;
    f.v_RadioState = FAX_USER_DATA;
    f.v_DnDataEnable = FAX_DATA_ENABLE;
    fax2_03Queue(FAX_UP_DATA, nullptr, 0, 0, FAX_UP_DATA_OK);
  }
  return p_fax != nullptr;
}

void BM_StepsPerBlock(benchmark::State& state) {
  if (!Ready()) {
    state.SkipWithError("no fax call");
    return;
  }
  constexpr int kBlocks = 1000;
  u8 rx[DSM_AREA_SIZE] = {}, pc[48], sink[64];
  rx[0] = 25;
  rx[1] = FAX_DN_DATA;
  for (int i = 2; i < 26; ++i) rx[i] = static_cast<u8>(0x21 + i);
  std::memset(pc, 0x55, sizeof pc);
  double steps_ns = 0, copy_ns = 0;
  u8 a[50], b[50];
  std::memset(a, 1, sizeof a);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlocks; ++i) {
      dsm3_02WriteData(pc, 24, DSM_BUFFER_TYPE_UP);
      std::memcpy(dsm4_RxArea(), rx, sizeof rx);
      fax10_01Dn();
      fax9_01Up();
      benchmark::DoNotOptimize(dsm3_01ReadData(sink, sizeof sink, DSM_BUFFER_TYPE_DN));
    }
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlocks; ++i) {
      a[i % 50] = static_cast<u8>(i);
      std::memcpy(b, a, sizeof a);
      benchmark::DoNotOptimize(b);
      benchmark::ClobberMemory();
    }
    const auto t2 = std::chrono::steady_clock::now();
    steps_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    copy_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  if (p_fax->v_UpMsgCount == 0 || p_fax->a_UpMsg[p_fax->v_UpMsgRd].v_Type != FAX_UP_DATA)
    state.SkipWithError("the page ended on the way");
  const double iterations = static_cast<double>(state.iterations()) * kBlocks;
  state.counters["steps_ns_per_block"] = steps_ns / iterations;
  state.counters["memcpy50_ns"] = copy_ns / iterations;
  state.counters["ratio_to_memcpy50"] = copy_ns > 0 ? steps_ns / copy_ns : 0;
}
BENCHMARK(BM_StepsPerBlock)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
