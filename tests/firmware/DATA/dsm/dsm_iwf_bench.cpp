// Simulated against wall time while 100 kB of random octets cross a transparent 9,600 bit/s call
// each way: the data service manager's hooks at the frame interrupt, the scripted network's
// transparent interworking service at the other end of every 20 ms block, the data user and the
// remote party writing and reading as fast as the call carries (about 104 s of simulated time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "board/board.h"
#include "board/net_iwf.h"
#include "dsm_call.h"
#include "dsm_user.h"
#include "dsp_block.h"
#include "kernel_harness.h"

namespace {

constexpr std::size_t kTransfer = 100000;
std::unique_ptr<board::IwfTransparent> g_iwf;
std::vector<u8> g_up, g_down, g_atRemote, g_atUser;
bool g_intact = false;

std::vector<u8> Random(std::uint32_t seed) {
  std::vector<u8> v(kTransfer);
  std::mt19937 r(seed);
  for (u8& b : v) b = static_cast<u8>(r());
  return v;
}

void TransferBody() {
  const t_dsm_Service s = dsm_call::Transparent();
  if (dsm0_10NewRecord(&s) && dsm6_01RA0Open(p_dsm->p_Service)) {
    p_dsm->v_Connect = DSM_CONNECT;
    v_dsm_Initialised = true;
    t_dsm_StatusParam on{0, 0, 0, 0};
    dsm5_02WriteFlow(&on);
  }
  g_iwf = std::make_unique<board::IwfTransparent>(board::IwfBearer{});
  g_iwf->to_remote = [](const std::uint8_t* d, std::size_t n) { g_atRemote.insert(g_atRemote.end(), d, d + n); };
  dsp_block::Channel c;
  c.network_sends = [](dsp_block::Area& rx) { g_iwf->downlink_block(rx); };
  c.network_receives = [](const dsp_block::Area& tx) { g_iwf->uplink_block(tx); };
  dsp_block::start(c);
  std::size_t offered = 0;
  dsm_user::Transfer(
      g_up, [](const u8* b, u16 n) { g_atUser.insert(g_atUser.end(), b, b + n); },
      [] { return g_atRemote.size() >= kTransfer && g_atUser.size() >= kTransfer; },
      [&offered] {
        if (offered < kTransfer) offered += g_iwf->from_remote(g_down.data() + offered, kTransfer - offered);
      });
  g_intact = g_atRemote == g_up && g_atUser == g_down;
  dsp_block::stop();
  kh::finish();
  for (;;) {
    t_RtkObject o{};
    RtkReceive(11, &o);
  }
}

void BM_HundredKilobytesEachWayAgainstTheNetworksTransparentService(benchmark::State& state) {
  static bool ran = false;
  double sim = 0, wall = 0;
  for (auto _ : state) {
    if (ran) {
      state.SkipWithError("one transfer a process");
      return;
    }
    ran = true;
    g_up = Random(1);
    g_down = Random(2);
    board::Board& b = board::the_board();
    const auto t0 = std::chrono::steady_clock::now();
    kh::init({{11, 100, TransferBody}});
    const board::Cycles start = b.events.now();
    kh::run(board::from_s(400));
    sim = static_cast<double>(b.events.now() - start) / board::kCyclesPerSecond;
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  if (!g_intact) state.SkipWithError("the octets did not cross intact");
  state.counters["octets_at_remote"] = static_cast<double>(g_atRemote.size());
  state.counters["octets_at_user"] = static_cast<double>(g_atUser.size());
  state.counters["sim_s"] = sim;
  state.counters["sim_per_wall"] = wall > 0 ? sim / wall : 0;
}
BENCHMARK(BM_HundredKilobytesEachWayAgainstTheNetworksTransparentService)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
