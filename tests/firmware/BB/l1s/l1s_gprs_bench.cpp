// Host time of the GPRS idle work of one awake paging or PBCCH frame: the
// burst samples into the C filter and its block step, the next split-paging
// block of the 64-multiframe cycle with the NC counter (51-multiframe), and
// on the 52-multiframe the interference pair through the gamma filter and the
// next PBCCH block of a group-reading cycle. Reported per frame over the
// 4.615 ms of a TDMA frame. The sequencers' DSP programming is not part of it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>

#include "l1s.h"
#include "l1s16gprs.h"

namespace {

constexpr double kFrameSeconds = 60.0 / 13.0 / 1000.0;  // 4.615 ms

void Setup51() {
  std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
  std::memset(&s_l1s_Lo, 0, sizeof s_l1s_Lo);
  std::memset(&s_l1s_Gprs, 0, sizeof s_l1s_Gprs);
  s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_51;
  s_l1s_Gl.c0_arfcn = 10;
  s_l1s_Gprs.global_power_control_param = {0, 255, 0, 0, 0, 2};
  s_l1s_Lo.idle.split_pg_cycle = 8;
  for (std::uint32_t m = 0; m < 64; m += 8) s_l1s_Gprs.split_paging_param.b[m] = 1 << 3;
  s_l1s_Gprs.nc_reporting_period_i = 2;
  l1s16_0InitCFilter(10);
  l1s11_24StartNc12Idle51Meas(true);
}

void paging_frames_51(benchmark::State& state) {
  Setup51();
  std::uint32_t fn = 0;
  std::uint64_t frames = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // One paging block: four bursts and their awake frames, then the next block.
    for (int b = 0; b < 4; ++b) l1s16_1AddPowerLevelForCFilter(static_cast<std::int16_t>(-150 + b), 10);
    l1s16_2ComputeCFilter();
    (void)l1s11_NcCounterStep();
    fn = (fn + 408) % 2715648;
    s_l1s_Gl.fn = static_cast<std::int32_t>(fn);
    s_l1s_Lo.idle.fn51_for_ext_split_pg = 16;
    s_l1s_Lo.idle.Sleep[1] = 0;
    l1s11_23CheckNextSplitPaging();
    benchmark::DoNotOptimize(s_l1s_Lo.idle.Sleep[1]);
    frames += 4;
  }
  const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
  state.counters["host_per_frame_ratio"] = frames ? d.count() / static_cast<double>(frames) / kFrameSeconds : 0;
}
BENCHMARK(paging_frames_51)->Name("BM_GprsIdle51PagingFrames");

void pbcch_frames_52(benchmark::State& state) {
  Setup51();
  s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_52;
  s_l1s_Lo.pack_idle_52.split_pg_cycle = 8;
  l1s16_SetAvailPbcchBlocks(3);
  s_l1s_Gprs.psi_param = {4, 2, 6};
  s_l1s_Gprs.avail_hr_pbcch_in_per = 4;
  s_l1s_Gprs.avail_lr_pbcch_in_per = 12;
  t_psi_to_decode p{};
  p.period_start = 3;
  l1s16_24InitPsiData(&p);
  l1s16_35Update_N_AVG_I(4);
  s_l1s_Gprs.int_meas.TS_Inter = 4;
  std::uint32_t fn = 3;
  std::uint64_t frames = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int b = 0; b < 4; ++b) l1s16_1AddPowerLevelForCFilter(static_cast<std::int16_t>(-150 + b), 10);
    l1s16_2ComputeCFilter();
    t_interf_info& r = s_l1s_Gprs.int_meas.intf[1];
    for (std::uint8_t ts = 0; ts < 4; ++ts) {
      r.first_meas_done = 1;
      l1s16_5AddPowerLevelForGammaFilter(-180, ts, 1);
      r.first_meas_done = 0;
      l1s16_5AddPowerLevelForGammaFilter(-170, ts, 1);
    }
    s_l1s_Gl.fn = static_cast<std::int32_t>(fn);
    const s16 d = l1s16_22IdlePbcchDist();
    benchmark::DoNotOptimize(d);
    l1s17_12MarkDecodedPsi();
    fn = (fn + static_cast<std::uint32_t>(d > 0 && d != L1S_NEVER ? d : 52)) % 2715648;
    frames += 4;
  }
  const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
  state.counters["host_per_frame_ratio"] = frames ? d.count() / static_cast<double>(frames) / kFrameSeconds : 0;
}
BENCHMARK(pbcch_frames_52)->Name("BM_GprsIdle52PbcchFrames");

}  // namespace

BENCHMARK_MAIN();
