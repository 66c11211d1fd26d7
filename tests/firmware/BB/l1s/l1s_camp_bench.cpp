// One simulated hour of camping on the layer-1 rig's cell (GSM idle through
// the real mode queue, six BA carriers measured in the paging blocks, two of
// them neighbour cells on the air, every own paging block decoded as the idle fill, the
// handset asleep between blocks through the power manager), with BS_PA_MFRMS
// 2 and 9: the wall seconds the hour takes, the share of frames in which L1S
// ran (awake frames; the others are covered by its sleep allowances), the
// share of the hour the processor spent in deep sleep, and the host time per
// awake frame (frame interrupt, result handling and the simulator around them)
// over the 4.615 ms of a TDMA frame.
//
// The power manager enters deep sleep as the booted handset does; every
// sleep-forbid bit is its owner's (none is cleared by the run).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "board/air.h"
#include "board/board.h"
#include "board/sysdev.h"
#include "dpw0sleep.h"
#include "l1_rig.h"
#include "l1a_mp.h"
#include "l1s.h"

namespace {

constexpr double kFrameSeconds = 60.0 / 13.0 / 1000.0;  // 4.615 ms
constexpr unsigned kHourFrames = static_cast<unsigned>(3600.0 / kFrameSeconds);

// PAGING REQUEST TYPE 1 without identity (GSM 04.08 9.1.22): the idle fill.
std::vector<std::uint8_t> empty_paging() {
  std::vector<std::uint8_t> b(23, 0x2B);
  const std::uint8_t head[] = {0x15, 0x06, 0x21, 0x00, 0x01, 0xF0};
  std::memcpy(b.data(), head, sizeof head);
  return b;
}

void camping_hour(benchmark::State& state) {
  const auto bs_pa_mfrms = static_cast<std::uint8_t>(state.range(0));
  double wall = 0, awake = 0, deep_sleep = 0;
  for (auto _ : state) {
    l1_rig::Rig rig;
    board::air_board().set_downlink([](std::uint16_t, std::uint8_t, std::uint32_t fn,
                                       board::AirChannel& kind) -> std::optional<std::vector<std::uint8_t>> {
      if (fn % 51 != 6) return std::nullopt;  // CCCH block 0: the own paging block
      kind = board::AirChannel::kPch;
      return empty_paging();
    });
    // Two neighbours on the air and six carriers on the BA list, measured in the paging blocks.
    for (std::uint16_t a : {20, 40}) {
      board::AirCell n;
      n.arfcn = a;
      n.bsic = 9;
      n.level_dbm = -85;
      board::air_board().add_cell(n);
    }
    rig.deep_sleep();
    rig.enter_idle(bs_pa_mfrms);
    rig.at_interrupt([] {
      auto* r = static_cast<t_new_ba_req*>(l1a2_17FifoAlloc(MP_new_BA_req));
      for (auto& f : r->ba) f = 0xFFFF;
      const std::uint16_t list[] = {20, 40, 60, 80, 100, 120};
      for (std::size_t i = 0; i < 6; ++i) r->ba[i] = list[i];
      r->ba_len = 6;
      l1a2_16FifoSend(r);
    });
    rig.frames(4);
    const board::Cycles asleep0 = board::sys().sleep_timer.time_asleep();
    const auto t0 = std::chrono::steady_clock::now();
    rig.frames(kHourFrames);
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    wall = d.count();
    deep_sleep =
        static_cast<double>(board::sys().sleep_timer.time_asleep() - asleep0) / board::kCyclesPerFrame / kHourFrames;
    state.SetIterationTime(wall);
    // L1S's awake frames, counted over 20 paging periods after the hour: a
    // frame in which L1S ran moves its frame number (by one, or by the slept
    // frames at a wake-up); within a sleep allowance it stands still.
    const unsigned sample = 20u * 51u * bs_pa_mfrms;
    unsigned ran = 0;
    std::int32_t last = s_l1s_Gl.fn;
    for (unsigned f = 0; f < sample; ++f) {
      rig.frames(1);
      if (s_l1s_Gl.fn != last) ++ran;
      last = s_l1s_Gl.fn;
    }
    awake = static_cast<double>(ran) / sample;
    if (s_l1s_Gl.mode != L1S_MODE_IDLE || s_l1s_Gl.dsc_act != s_l1s_Gl.dsc) {
      state.SkipWithError("the handset left the cell");
      return;
    }
    // What L1A sent during the hour (the temperature requests of the
    // frequency control, measurement-driven primitives) is looked at here.
    for (std::uint8_t p : {l1_rig::kRr, l1_rig::kLapdm, l1_rig::kMac, l1_rig::kRlcUp, l1_rig::kRlcDown, l1_rig::kAdc})
      (void)rig.take(p);
    board::air_board().set_downlink({});
  }
  state.counters["wall_s_per_hour"] = wall;
  state.counters["awake_frame_ratio"] = awake;
  state.counters["deep_sleep_ratio"] = deep_sleep;
  state.counters["host_per_awake_frame_ratio"] = wall / (awake * kHourFrames) / kFrameSeconds;
}
BENCHMARK(camping_hour)
    ->Name("BM_CampingHour")
    ->Arg(2)
    ->Arg(9)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
