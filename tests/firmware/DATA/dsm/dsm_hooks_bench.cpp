// The frame hooks' cost: both hooks of one 20 ms block of a busy transparent 9,600 bit/s call
// (a full RA0 block each way, the data user writing and reading as fast), as a ratio to a loop
// of 50-octet memcpy calls of the same count timed in the same run; and simulated against wall
// time while 100 kB cross a call both ways through the hooks at the frame interrupt.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "board/board.h"
#include "dsm_call.h"
#include "dsm_user.h"
#include "dsp_block.h"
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

// ---- 100 kB both ways through the hooks ------------------------------------------------------------

constexpr std::size_t kTransfer = 100000;
std::deque<u8> g_echo;  // the network sends back what it received (9,600 bit/s, 10-bit characters)
unsigned g_bits = 0;
std::size_t g_back = 0;

void TransferBody() {
  const t_dsm_Service s = dsm_call::Transparent();
  if (dsm0_10NewRecord(&s) && dsm6_01RA0Open(p_dsm->p_Service)) {
    p_dsm->v_Connect = DSM_CONNECT;
    v_dsm_Initialised = true;
  }
  dsp_block::Channel c;
  c.network_receives = [](const dsp_block::Area& tx) {
    if (tx[0] >= 1 && tx[0] <= 48 && !(tx[1] & 1)) g_echo.insert(g_echo.end(), tx.begin() + 2, tx.begin() + 1 + tx[0]);
  };
  c.network_sends = [](dsp_block::Area& rx) {
    g_bits += 192;
    u8 n = 0;
    while (g_bits >= 10 && !g_echo.empty() && n < 40) {
      rx[2 + n++] = g_echo.front();
      g_echo.pop_front();
      g_bits -= 10;
    }
    if (g_echo.empty()) g_bits = 0;
    rx[0] = static_cast<u8>(1 + n);
  };
  dsp_block::start(c);
  std::vector<u8> up(kTransfer);
  std::mt19937 r(1);
  for (u8& b : up) b = static_cast<u8>(r());
  dsm_user::Transfer(
      up, [](const u8*, u16 n) { g_back += n; }, [] { return g_back >= kTransfer; });
  dsp_block::stop();
  kh::finish();
  for (;;) {
    t_RtkObject o{};
    RtkReceive(11, &o);
  }
}

void BM_HundredKilobytesBothWays(benchmark::State& state) {
  static bool ran = false;
  double sim = 0, wall = 0;
  for (auto _ : state) {
    if (ran) {
      state.SkipWithError("one transfer a process");
      return;
    }
    ran = true;
    board::Board& b = board::the_board();
    const auto t0 = std::chrono::steady_clock::now();
    kh::init({{11, 100, TransferBody}});
    const board::Cycles start = b.events.now();
    kh::run(board::from_s(400));
    sim = static_cast<double>(b.events.now() - start) / board::kCyclesPerSecond;
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["octets_back"] = static_cast<double>(g_back);
  state.counters["sim_s"] = sim;
  state.counters["sim_per_wall"] = wall > 0 ? sim / wall : 0;
}
BENCHMARK(BM_HundredKilobytesBothWays)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
