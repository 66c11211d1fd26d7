// Host time of packet transfer's frame work on a 4-slot allocation: the frame
// interrupt's sequencer of every frame (block plan with polling, USF allocation,
// block choice, purge and allocation words; the DSP commands of the allocation,
// the receive and transmit bursts, PTCCH, idle-frame and measurement jobs, and
// the uplink power; the receive buffers of each block) and the result work of the
// frames (allocation read-back with USF and T3180, four per-slot burst results
// per block frame). The kernel's pools and the board's DSP model stand behind the
// commands as in the handset; the board's watchdog is stopped (no task runs to
// serve it). Reported per transfer frame over the 4.615 ms of a TDMA frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>

#include "board/board.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "hw.h"
#include "kernel_harness.h"
#include "l1a_mp.h"
#include "l1s.h"
#include "l1s16gprs.h"
#include "l1s_tran.h"

namespace {

constexpr double kFrameSeconds = 60.0 / 13.0 / 1000.0;  // 4.615 ms
constexpr std::uint32_t kEntryFrame = 26 * 16 * 3;      // t2 = 0

// Layer 1 entered into transfer by the order L1A would queue: downlink on timeslots 0 to 3,
// dynamic uplink on timeslots 0 and 1, no hopping, a BA list of eight carriers.
void Setup() {
  kh::init({});
  hw_write16(0xFFFF940C, 0);  // no watchdog: nothing runs the tasks that would restart it
  l1s7_0InitGlobal();
  DSP7_0InitAll(0);
  for (auto& f : s_l1s_Gl.BaFreq) f = 0xFFFF;
  for (std::uint16_t k = 0; k < 8; ++k) s_l1s_Gl.BaFreq[k] = static_cast<std::uint16_t>(100 + k);
  s_l1s_Gl.ba_length = 8;
  s_l1s_Gl.ba_indexMax = 8;
  s_l1s_Gl.c0_arfcn = 10;
  s_l1s_Lo.tran.last_mode = L1S_MODE_PACK_IDLE_52;
  s_l1s_Gl.mode = L1S_MODE_TRANSFER_ORDERED;
  auto& r = *reinterpret_cast<t_pack_mode_transfer_req*>(s_l1s_Fifo[L1_QUEUE_MODE].buf);
  std::memset(&r, 0, sizeof r);
  r.gsm_time.fn_mod42432 = static_cast<std::uint16_t>(kEntryFrame % 42432);
  r.gsm_time.fn_div42432 = static_cast<std::uint16_t>(kEntryFrame / 42432);
  r.dl_action = 0;
  r.ul_action = 0;
  r.mac_mode = 2;
  r.dl_tfi = 3;
  r.dl_ts_alloc = 0xF0;
  r.ul_ts_alloc = 0xC0;
  r.usf[0] = 5;
  r.usf[1] = 6;
  r.tlli = 0x12345678;
  r.packet_ta = {3, 0, 0, 0, 0};
  r.bts_down_pwr_control[0] = 255;
  std::memset(r.gamma, 5, sizeof r.gamma);
  r.alpha = 5;
  r.pmax = 5;
  r.bsic = 7;
  r.tsc = 2;
  r.starting_time = 0xFFFF;
  r.freq_alloc.freq_band = 2;
  r.freq_alloc.nb_freq = 255;
  l1s15_0TranInit();
  // The entry's commands go to the DSP; each frame then starts from an empty command buffer.
  DSP0_3Send();
  auto& ev = board::the_board().events;
  ev.run_until(ev.now() + board::kCyclesPerFrame);
  DSP0_4ResultTreatment();
  hw_write16(0xFFFF940C, 0);
}

void transfer_frames(benchmark::State& state) {
  Setup();
  u16* const tx = p_dsp_TxBuffPtr;
  std::uint64_t frames = 0, words = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    v_dpw_FrameInterruptInSleep = 1;
    l1s56_0NewFrame();
    l1s65_10TranSeq();
    // The result work of the frame: the allocation read-back after a block start, the
    // four per-slot burst results of a block frame.
    const std::uint8_t t2 = s_l1s_Gl.t2;
    v_dsp_QueueId = 0;
    s_l1s_Gl.QueueType = 0;
    if (t2 == 1 || t2 == 5 || t2 == 9 || t2 == 14 || t2 == 18 || t2 == 22) {
      a_Dsp_JobResult[0].words[0] = 0x0F01;
      l1s67_1HandleResults(L1S_RES_ALLOC_DYN);
    }
    if (t2 != 12 && t2 != 25)
      for (std::uint8_t k = 0; k < 4; ++k) l1s67_1HandleResults(k == 0 ? L1S_RES_RX_FIRST_CN : L1S_RES_RX_NEXT_CN);
    // No DSP answers the rest here: the announced results, the command buffer and the
    // block's receive buffers are dropped.
    l1s6_19InitExpectQueues();
    l1s15_FreeRxBuffers();
    words += static_cast<std::uint64_t>(p_dsp_TxBuffPtr - tx);
    p_dsp_TxBuffPtr = tx;
    ++frames;
  }
  const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
  // L1A never reads its mailbox here: the message pools run empty (reports, confirmations).
  kh::clear_errors();
  state.counters["dsp_words_per_frame"] = frames ? static_cast<double>(words) / static_cast<double>(frames) : 0;
  state.counters["host_per_frame_ratio"] = frames ? d.count() / static_cast<double>(frames) / kFrameSeconds : 0;
}
BENCHMARK(transfer_frames)->Name("BM_TransferFrames4Slots");

}  // namespace

BENCHMARK_MAIN();
