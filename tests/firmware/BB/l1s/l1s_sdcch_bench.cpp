// Host time of an SDCCH: L1S on SDCCH/4 sub-channel 2 of the layer-1 rig's
// cell through the real mode queue, the own SDCCH and SACCH blocks decoded
// (fill frames down, SYSTEM INFORMATION 5 on the SACCH), the uplink built from
// the fill frame and the SACCH report, one power measurement a frame: the host
// time per frame (frame interrupt, the DSP results' handling, L1A's share and
// the simulator around them) over the 4.615 ms of a TDMA frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "board/air.h"
#include "board/board.h"
#include "l1_rig.h"
#include "l1a.h"
#include "l1a_mp.h"
#include "l1s.h"

namespace {

constexpr double kFrameSeconds = 60.0 / 13.0 / 1000.0;  // 4.615 ms
constexpr unsigned kFrames = 51 * 200;                  // 200 multiframes, about 47 s of air time

void sdcch_frames(benchmark::State& state) {
  double per_frame = 0;
  for (auto _ : state) {
    l1_rig::Rig rig;
    board::air_board().set_downlink([](std::uint16_t, std::uint8_t ts, std::uint32_t fn,
                                       board::AirChannel& kind) -> std::optional<std::vector<std::uint8_t>> {
      if (ts != 0) return std::nullopt;
      std::vector<std::uint8_t> b(23, 0x2B);
      if (fn % 51 == 32) {  // SDCCH/4(2): fill frame
        b[0] = 0x01;
        b[1] = 0x03;
        b[2] = 0x01;
      } else if (fn % 51 == 42 && (fn / 51) % 2 == 1) {  // SACCH/C4(2): header, SI5
        const std::uint8_t h[] = {0x05, 0x02, 0x03, 0x03, 0x06, 0x1D};
        for (std::size_t i = 0; i < sizeof h; ++i) b[i] = h[i];
      } else {
        return std::nullopt;
      }
      kind = board::AirChannel::kSdcch4;
      return b;
    });
    rig.at_interrupt([] { v_l1a_Mode = 4; });
    rig.frames(1);
    rig.enter_dedicated(4 + 2, 0);
    const auto t0 = std::chrono::steady_clock::now();
    rig.frames(kFrames);
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    per_frame = d.count() / kFrames;
    state.SetIterationTime(d.count());
    if (s_l1s_Gl.mode != L1S_MODE_SDCCH) {
      state.SkipWithError("the handset left the channel");
      return;
    }
    for (std::uint8_t p : {l1_rig::kRr, l1_rig::kLapdm, l1_rig::kMac, l1_rig::kRlcUp, l1_rig::kRlcDown, l1_rig::kAdc})
      (void)rig.take(p);
    board::air_board().set_downlink({});
  }
  state.counters["host_per_frame_ratio"] = per_frame / kFrameSeconds;
}
BENCHMARK(sdcch_frames)->Name("BM_SdcchFrames")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
