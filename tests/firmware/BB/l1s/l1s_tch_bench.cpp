// A full-rate speech channel on the layer-1 rig's cell (TCH/F on timeslot 2,
// no hopping, the DSP model decoding one traffic frame per four bursts): the
// host time of the frame interrupts, result handling and the simulator around
// them, per TDMA frame over its 4.615 ms and per decoded speech frame over its
// 20 ms (GSM 05.02: six speech frames in the 120 ms of a 26-frame multiframe).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "board/air.h"
#include "board/dsp.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1s.h"

namespace {

constexpr double kFrameSeconds = 60.0 / 13.0 / 1000.0;  // 4.615 ms
constexpr double kSpeechFrameSeconds = 0.020;
constexpr unsigned kMultiframes = 40;  // 26 frames each

void post_speech_channel() {
  l1_rig::layer1_every_frame();
  v_l1a_Mode = 3;
  const board::AirCell* cell = board::air_board().cell(l1_rig::kArfcn);
  auto* r = static_cast<t_mode_TCH_req*>(l1a2_17FifoAlloc(MP_mode_TCH_req));
  if (cell == nullptr || r == nullptr) return;
  const std::uint32_t fn = static_cast<std::uint32_t>(s_l1s_Gl.fn) + 1;
  r->exec_time = {static_cast<std::uint16_t>(fn % 42432), 0};
  r->gsm_time.fn_mod42432 = static_cast<std::uint16_t>(fn % 42432);
  r->gsm_time.fn_div42432 = static_cast<std::uint16_t>(fn / 42432);
  r->chan_desc.channel_type = 1;
  r->chan_desc.timeslot = 2;
  r->chan_desc.mode = 1;  // full-rate speech
  r->chan_desc.tsc = cell->bsic & 7;
  r->ta_power.ta = 1;
  r->ta_power.power = 5;
  r->ma.length = 1;
  r->ma.ma[0] = l1_rig::kArfcn;
  r->c0_arfcn = l1_rig::kArfcn;
  r->agc = static_cast<s16>(2 * cell->level_dbm);
  r->rlc = 16;
  r->FreqBand = 2;
  l1a2_16FifoSend(r);
}

void BM_TchFullRateSpeech(benchmark::State& state) {
  double wall = 0;
  unsigned decodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    l1_rig::Rig rig;
    rig.enter_idle();
    rig.at_interrupt(l1_rig::layer1_every_frame);
    rig.frames(1);
    rig.at_interrupt(post_speech_channel);
    rig.frames(4);
    const unsigned before = board::dsp_board().traffic().decodes;
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    rig.frames(26 * kMultiframes);
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    state.PauseTiming();
    wall += d.count();
    decodes += board::dsp_board().traffic().decodes - before;
    rig.take(l1_rig::kRr);
    rig.take(l1_rig::kLapdm);
    rig.take_temperature_requests();
    state.ResumeTiming();
  }
  const double frames = 26.0 * kMultiframes * static_cast<double>(state.iterations());
  state.counters["ratio_per_tdma_frame"] = wall / frames / kFrameSeconds;
  // Host time per decoded speech frame (the DSP model's decodes) over the 20 ms it covers.
  state.counters["ratio_per_speech_frame"] = decodes != 0 ? wall / decodes / kSpeechFrameSeconds : 0.0;
  state.counters["decodes_per_multiframe"] = decodes / (kMultiframes * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TchFullRateSpeech)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
