// Host time of the GPRS idle work of one awake paging or PBCCH frame: the
// burst samples into the C filter and its block step, the next split-paging
// block of the 64-multiframe cycle with the NC counter (51-multiframe), and
// on the 52-multiframe the interference pair through the gamma filter and the
// next PBCCH block of a group-reading cycle. Then the whole frame interrupt of
// each packet-idle sequencer (new frame, the schedule, the DSP programming of
// the paging, PBCCH and BA-monitoring bursts) per awake frame. Reported per
// frame over the 4.615 ms of a TDMA frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>

#include "board/board.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "hw.h"
#include "kernel_harness.h"
#include "l1_frame.h"
#include "l1a_mp.h"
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

// The booted kernel's pools and the DSP, a BA list of eight carriers, split paging on block 2 of
// every multiframe with SPLIT_PG_CYCLE 32.
void SetupSequencer() {
  kh::init({});
  hw_write16(0xFFFF940C, 0);  // no watchdog: nothing runs the tasks that would restart it
  std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
  std::memset(&s_l1s_Lo, 0, sizeof s_l1s_Lo);
  std::memset(&s_l1s_Gprs, 0, sizeof s_l1s_Gprs);
  l1s16_InitGprsGlobals();
  l1s6_19InitExpectQueues();
  DSP7_0InitAll(0);
  for (auto& f : s_l1s_Gl.BaFreq) f = 0xFFFF;
  for (std::uint16_t k = 0; k < 8; ++k) s_l1s_Gl.BaFreq[k] = static_cast<std::uint16_t>(100 + k);
  s_l1s_Gl.ba_length = 8;
  s_l1s_Gl.ba_indexMax = 7;
  s_l1s_Gl.mode = L1S_MODE_IDLE;
}

template <class Req>
void Common(Req& r, std::uint32_t fn) {
  l1_rig::set_frame_number(fn);
  l1s6_14SetT123();
  r.exec_time.tdma_frame = s_l1s_Gl.fn_mod42432;
  r.gsm_time.fn_mod42432 = s_l1s_Gl.fn_mod42432;
  r.gsm_time.fn_div42432 = static_cast<std::uint16_t>(fn / 42432);
  r.agc_arfcn = {62, -120};
  r.split_paging_param.split_pg_cycle = 32;
  for (u16& w : r.split_paging_param.b) w = 1 << 3;
  r.global_power_control_param = {0, 255, 0, 0, 0, 2};
}

// Frames of the sequencer until `awake` frames did work; the host time per awake frame.
void RunSequencer(benchmark::State& state, void (*seq)()) {
  // The entry's commands go to the DSP; each frame then starts from an empty command buffer.
  DSP0_3Send();
  auto& ev = board::the_board().events;
  ev.run_until(ev.now() + board::kCyclesPerFrame);
  DSP0_4ResultTreatment();
  hw_write16(0xFFFF940C, 0);
  u16* const tx = p_dsp_TxBuffPtr;
  std::uint64_t awake = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    v_dpw_FrameInterruptInSleep = 1;
    l1s56_0NewFrame();
    if (s_l1s_Gl.SleepCounter <= 0) ++awake;  // the sequencer acts in this frame
    seq();
    // No DSP answers here: the announced results and the command buffer are dropped.
    l1s6_19InitExpectQueues();
    p_dsp_TxBuffPtr = tx;
  }
  const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
  state.counters["awake_frames"] = static_cast<double>(awake);
  kh::clear_errors();  // L1A never reads its mailbox here: the message pools run empty
  state.counters["host_per_awake_frame_ratio"] = awake ? d.count() / static_cast<double>(awake) / kFrameSeconds : 0;
}

void sequencer_51(benchmark::State& state) {
  SetupSequencer();
  t_pack_mode_idle_51_req r{};
  Common(r, 51 * 64 * 3 + 20);
  r.si_to_decode = {0, 1};
  l1s11_3IdleInit(&r);
  RunSequencer(state, l1s11_7IdleSeq);
}
BENCHMARK(sequencer_51)->Name("BM_GprsIdle51SequencerFrames");

void sequencer_52(benchmark::State& state) {
  SetupSequencer();
  t_pack_mode_idle_52_req r{};
  Common(r, 52 * 64 * 3 + 20);
  r.pccch_org = {1, 0, 0};
  r.psi_param = {4, 0, 0};
  r.psi_to_decode.psi_to_decode = 2;
  r.psi_to_decode.period_start = 3;
  r.freq_alloc_pbcch = {0, 0, 2, 255, {}};
  r.freq_alloc_pccch = {0, 0, 2, 255, {}};
  l1s12_3IdleInit(&r);
  l1s12_29IdleInitPart2();
  s_l1s_Gl.mode = L1S_MODE_PACK_IDLE_52;
  RunSequencer(state, l1s12_7IdleSeq);
}
BENCHMARK(sequencer_52)->Name("BM_GprsIdle52SequencerFrames");

}  // namespace

BENCHMARK_MAIN();
