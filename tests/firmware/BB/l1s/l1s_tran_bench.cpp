// Host time of packet transfer's frame work on a 4-slot allocation: the
// block plan of every block (polling, USF allocation, block choice, purge,
// allocation words) and the result work of the frames (allocation read-back
// with USF and T3180, four per-slot burst results per block frame). Reported
// per transfer frame over the 4.615 ms of a TDMA frame. The DSP commands
// themselves (radio registers, command buffer), the receive buffers and the
// indications to the RLC are not part of it: no board or kernel runs here.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>

#include "dsp.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_tran.h"

namespace {

constexpr double kFrameSeconds = 60.0 / 13.0 / 1000.0;  // 4.615 ms

void Setup() {
  l1s7_0InitGlobal();
  s_l1s_Gl.mode = L1S_MODE_TRANSFER;
  s_l1s_Gl.first_slot = 0;
  s_l1s_Gl.c0_arfcn = 10;
  s_l1s_Gprs.current_ta = 3;
  t_tran_plan& p = s_l1s_Lo.tran.plan;
  std::memset(&p, 0, sizeof p);
  p.tbf_mode = {0, 0, 2};
  p.pdtch_freq_band = 2;
  p.pmax = 5;
  p.alpha = 5;
  p.ul_ts_alloc.ts = 0xC0;  // uplink on timeslots 0 and 1
  p.dl_ts_alloc.ts = 0xF0;  // downlink on timeslots 0 to 3
  for (std::uint8_t r = 0; r < 8; ++r) p.basis_rx[r] = r < 4 ? L1S_TS_DL_TBF : L1S_TS_FREE;
  p.basis_low_tx = 3;
  p.basis_high_tx = 4;
  p.pbcch_ts = p.bcch_low_ts = p.bcch_high_ts = p.sch_ts = 255;
  p.exp_code_upd_alloc = L1S_RES_ALLOC_DYN;
  p.dyn_alloc_var.ts_first_usf_match = 8;
  p.t3180 = L1S_T3180_BLOCKS;
  pf_transfer_ul = l1s15_5DynamicSeq;
}

void transfer_frames(benchmark::State& state) {
  Setup();
  std::uint32_t fn = 0;
  std::uint64_t frames = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (std::uint8_t t2 = 0; t2 < 26; ++t2, ++fn) {
      s_l1s_Gl.fn = static_cast<std::int32_t>(fn % 2715648);
      s_l1s_Gl.fn_mod42432 = static_cast<std::uint16_t>(fn % 42432);
      s_l1s_Gl.t2 = t2;
      t_tran_plan& p = s_l1s_Lo.tran.plan;
      const bool start = t2 == 0 || t2 == 4 || t2 == 8 || t2 == 13 || t2 == 17 || t2 == 21;
      if (start) {
        // The block start without its DSP command.
        p.nbr_tx_ts = p.nbr_rx_ts = 0;
        for (std::uint8_t i = 0; i < 8; ++i) p.ts_usage[i] = p.basis_rx[i];
        for (std::uint8_t i = 8; i < 16; ++i) p.ts_usage[i] = L1S_TS_FREE;
        p.low_tx = p.basis_low_tx;
        p.high_tx = p.basis_high_tx;
        l1s65_9PollingSeq();
        for (std::uint8_t r = 0; r < 4; ++r)
          if (p.ts_usage[r] == L1S_TS_DL_TBF) ++p.nbr_rx_ts;
        pf_transfer_ul();
        l1s15_16PurgeTxTimeslots();
        l1s65_6UpdateDspAllocation();
        benchmark::DoNotOptimize(s_l1s_Update);
      }
      v_dsp_QueueId = 0;
      s_l1s_Gl.QueueType = 0;
      if (t2 == 1 || t2 == 5 || t2 == 9 || t2 == 14 || t2 == 18 || t2 == 22) {
        a_Dsp_JobResult[0].words[0] = 0x0F01;
        l1s67_1HandleResults(L1S_RES_ALLOC_DYN);
      }
      if (t2 != 12 && t2 != 25)
        for (std::uint8_t k = 0; k < 4; ++k) l1s67_1HandleResults(k == 0 ? L1S_RES_RX_FIRST_CN : L1S_RES_RX_NEXT_CN);
      l1s6_19InitExpectQueues();
      ++frames;
    }
  }
  const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
  state.counters["host_per_frame_ratio"] = frames ? d.count() / static_cast<double>(frames) / kFrameSeconds : 0;
}
BENCHMARK(transfer_frames)->Name("BM_TransferFrames4Slots");

}  // namespace

BENCHMARK_MAIN();
