// Dispatch of one DSP result message: the result handler's entry record in
// the playback trace, the expected code taken from its queue (appended just
// before, as the frame's sequencer does) and the handler reached by the code.
// The ratio counter is the host time of one dispatch over the 4.615 ms of a
// TDMA frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "board/board.h"
#include "l1s.h"
#include "l1t.h"
#include "hw_dspjob.h"

namespace {

void BM_DispatchPerResultMessage(benchmark::State& s) {
  board::the_board().reset();
  std::memset(&s_l1s_Gl, 0, sizeof s_l1s_Gl);
  s_l1s_Gl.mode = 2;
  l1s6_19InitExpectQueues();
  p_l1t_playback = L1C_PLAYBACK_Base + L1T_HEADER_RECORD_SIZE;
  for (auto _ : s) {
    // A burst-information result on queue 7 and a packet-idle result on queue 5.
    l1s56_16ExpectOnQueue(13, 7, HW_DSPJOB_RX_CMI);
    l1s60_0HandleResults(7);
    l1s56_16ExpectOnQueue(100, 5, HW_DSPJOB_PACKET_UPLINK);
    l1s60_0HandleResults(5);
    l1s58_10CheckWraparound();
  }
  s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations()) * 2);
  s.counters["frame_ratio"] = benchmark::Counter(static_cast<double>(s.iterations()) * 2 * 0.004615,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DispatchPerResultMessage);

}  // namespace

BENCHMARK_MAIN();
