// A frame's exchange with the DSP: a full command-buffer flush and ten result
// messages read by the result interrupt, through the board's DSP. The ratio
// counter is the host time of one such frame over the 4.615 ms of a TDMA frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "board/board.h"
#include "board/dsp.h"
#include "din1exce.h"
#include "dsp.h"
#include "hw_dspjob.h"

namespace {

void no_handler(std::uint8_t) {}

void BM_FullFlushAndTenResults(benchmark::State& s) {
  board::the_board().reset();
  p_din_AddressDspResultInt = no_handler;
  DSP7_0InitAll(0);
  // The first frames after the start carry the transceiver's register set-up in the
  // command buffer; a full buffer only fits once they are over (else the append
  // overflows the half, a blocking error).
  do {
    DSP0_3Send();
    board::the_board().events.run_until(board::the_board().events.now() + board::kCyclesPerFrame);
    DSP0_4ResultTreatment();
  } while (v_dsp_RFinit_frames != 0);
  std::vector<std::uint16_t> rec(233, 0x9E02);
  for (std::size_t i = 0; i < rec.size(); i += 2) rec[i] = 0x9E02;
  const std::vector<std::uint16_t> result{0x810A, 0x0101, HW_DSPJOB_SCH_RECEIVE, 1, 2, 3, 4, 5, 6, 7};
  for (auto _ : s) {
    DSP0_0AppendCommand(rec.data(), 224);
    DSP0_3Send();
    for (int i = 0; i < 10; ++i) board::dsp_board().send(result);
    DSP0_4ResultTreatment();
  }
  s.counters["frame_ratio"] = benchmark::Counter(static_cast<double>(s.iterations()) * 0.004615,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullFlushAndTenResults);

}  // namespace

BENCHMARK_MAIN();
