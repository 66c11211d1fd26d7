// The frame hooks' cost: both hooks of one 20 ms block of a busy transparent 9,600 bit/s call
// (a full RA0 block each way, the data user writing and reading as fast), as a ratio to a loop
// of 50-octet memcpy calls of the same count timed in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "dsm_call.h"
#include "kernel_harness.h"

namespace {

void OpenCall() {
  const t_dsm_Service s = dsm_call::Transparent();
  if (dsm0_10NewRecord(&s) && dsm6_01RA0Open(p_dsm->p_Service)) {
    p_dsm->v_Connect = DSM_CONNECT;
    v_dsm_Initialised = true;
  }
  kh::finish();
}

bool Boot() {
  static bool booted = false;
  if (!booted) {
    booted = true;
    kh::init({{11, 100, OpenCall}});
    kh::run(board::from_s(10));
  }
  return p_dsm != nullptr && v_dsm_Initialised;
}

void BM_HooksPerBlock(benchmark::State& state) {
  if (!Boot()) {
    state.SkipWithError("no call record");
    return;
  }
  constexpr int kBlocks = 1000;
  u8 user[64], rx[DSM_AREA_SIZE] = {};
  rx[0] = 21;  // 20 characters, lines on
  for (int i = 2; i < 22; ++i) rx[i] = static_cast<u8>('A' + i);
  std::memset(user, 'u', sizeof user);
  double hooks_ns = 0, copy_ns = 0;
  u8 a[50], b[50];
  std::memset(a, 1, sizeof a);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlocks; ++i) {
      dsm3_02WriteData(user, 20, DSM_BUFFER_TYPE_UP);
      std::memcpy(dsm4_RxArea(), rx, sizeof rx);
      dsm4_02DownlinkData();
      dsm4_01UplinkData();
      benchmark::DoNotOptimize(dsm3_01ReadData(user, 20, DSM_BUFFER_TYPE_DN));
    }
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlocks; ++i) {
      a[i % 50] = static_cast<u8>(i);
      std::memcpy(b, a, sizeof a);
      benchmark::DoNotOptimize(b);
      benchmark::ClobberMemory();
    }
    const auto t2 = std::chrono::steady_clock::now();
    hooks_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    copy_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  const double iterations = static_cast<double>(state.iterations()) * kBlocks;
  state.counters["hooks_ns_per_block"] = hooks_ns / iterations;
  state.counters["memcpy50_ns"] = copy_ns / iterations;
  state.counters["ratio_to_memcpy50"] = copy_ns > 0 ? hooks_ns / copy_ns : 0;
}
BENCHMARK(BM_HooksPerBlock)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
