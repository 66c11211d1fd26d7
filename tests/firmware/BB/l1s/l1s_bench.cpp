// The frame interrupt's work (L1S's control loop and the flush of the DSP
// command buffers) in host time, against the 4.615 ms a TDMA frame lasts:
// in null mode every frame, and in an idle pattern that sleeps between its
// paging blocks (awake 4 frames, then a wake-up after 97 slept frames; a
// 102-frame cycle, BS_PA_MFRMS 2). The ratio counters are host time over air
// time: per frame interrupt, and for the idle pattern per frame of the cycle.
#include <benchmark/benchmark.h>

#include <chrono>

#include "board/board.h"
#include "board/dsp.h"
#include "din1exce.h"
#include "dpw0sleep.h"
#include "dsp.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1s.h"

namespace {

constexpr double kFrameSeconds = 60.0 / 13.0 / 1000.0;  // 4.615 ms

void no_results(std::uint8_t) {}

void start_dsp() {
  board::the_board().reset();
  v_l1a_Mode = 0;
  p_din_AddressDspResultInt = no_results;
  DSP7_0InitAll(0);
  l1s7_0InitGlobal();
  // Null mode entered as MP_mode_null_req enters it (its idle schedule with nothing
  // scheduled), on the band of the serving cell (P-GSM 900) as layer 1's orders give
  // it: the frequency control of every frame reads its step for that band, and a
  // frame with no band, or a schedule never set, is a blocking error.
  l1s0_1NullInit();
  s_l1s_Gl.FreqBand = 1;
}

// One frame interrupt timed on the host; the board then runs the frame (the DSP takes the buffer).
double timed_interrupt() {
  const auto t0 = std::chrono::steady_clock::now();
  l1s58_9TdmaInterrupt();
  const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
  auto& ev = board::the_board().events;
  ev.run_until(ev.now() + board::kCyclesPerFrame);
  DSP0_4ResultTreatment();
  return d.count();
}

void BM_FrameInterruptNullMode(benchmark::State& state) {
  start_dsp();
  v_dpw_FrameInterruptInSleep = 1;
  double total = 0;
  for (auto _ : state) {
    const double s = timed_interrupt();
    total += s;
    state.SetIterationTime(s);
  }
  state.counters["ratio"] = total / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_FrameInterruptNullMode)->UseManualTime();

void BM_FrameInterruptSleepingIdle(benchmark::State& state) {
  constexpr int kAwake = 4, kSlept = 97;  // 4 awake frames, then a wake-up after 97 slept frames
  start_dsp();
  s_l1s_Gl.mode = L1S_MODE_IDLE;
  s_l1s_Gl.SleepCounter = 30000;
  double total = 0;
  std::int64_t cycles = 0;
  for (auto _ : state) {
    double s = 0;
    for (int i = 0; i < kAwake; ++i) {
      v_dpw_FrameInterruptInSleep = 1;
      s += timed_interrupt();
    }
    v_dpw_FrameInterruptInSleep = kSlept + 1;
    s += timed_interrupt();
    if (s_l1s_Gl.SleepCounter < 1000) s_l1s_Gl.SleepCounter = 30000;
    total += s;
    ++cycles;
    state.SetIterationTime(s);
  }
  const double frames = static_cast<double>(kAwake + kSlept + 1);
  state.counters["ratio_per_interrupt"] = total / static_cast<double>(cycles * (kAwake + 1)) / kFrameSeconds;
  state.counters["ratio_per_air_frame"] = total / static_cast<double>(cycles) / (frames * kFrameSeconds);
}
BENCHMARK(BM_FrameInterruptSleepingIdle)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
