// Cost of RR's CSN.1 codec against the TDMA frame it must fit in: a PSI3 with five neighbour
// cells decoded, an EXT measurement report of 20 entries encoded in its three blocks. The
// counter "frame_ratio" is host time per decoded block or per encoded report / 4.615 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "csn1_bits.h"
#include "error_probe.h"
#include "rrm.h"
#include "rrmcsn1.h"

namespace {

constexpr double kFrameSeconds = 4.615e-3;

std::vector<u8> Psi3WithFiveNeighbours() {
  csn1_bits::Bits b;
  b.f(csn1_bits::kMtPsi3, 6).f(0, 2).f(1, 2).f(0, 4).s("0 1").f(10, 6).f(7, 5).s("0").f(2, 2).f(3, 3).s("1 0 1");
  b.s("0").s("0");
  const csn1_bits::Bits cs = csn1_bits::Bits().s("1 0 1").s("1").f(20, 6).f(5, 5).s("0 0 0 0");
  b.s("1").f(100, 10).f(33, 6).add(cs).f(4, 4).f(3, 3);
  for (u32 i = 0; i < 4; ++i) b.f(i + 1, 4).f(34 + i, 6).add(cs);
  b.s("0");
  return b.octets(23);
}

template <class Fn>
void Measure(benchmark::State& state, Fn&& fn) {
  double seconds = 0;
  std::int64_t n = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++n;
  }
  state.counters["frame_ratio"] = n > 0 ? seconds / static_cast<double>(n) / kFrameSeconds : 0;
}

void BM_Psi3Decode(benchmark::State& state) {
  InitKernelPoolsForTest();
  const std::vector<u8> block = Psi3WithFiveNeighbours();
  Measure(state, [&] {
    rrm85_01Csn1InitMsgDecode(RRM_CSN_PSI3, block.data());
    benchmark::DoNotOptimize(s_rrm_PakDLinkMsg.s_Psi3Msg.NeiCellParamsLen);
  });
  if (s_rrm_PakDLinkMsg.s_Psi3Msg.NeiCellParamsLen != 5) state.SkipWithError("PSI3 decoded wrongly");
}

void BM_ExtReportEncode(benchmark::State& state) {
  InitKernelPoolsForTest();
  t_ExtMeasRepStructType& r = s_rrm_PackExtMeasReport;
  r = {};
  r.ExtRepType = 2;
  r.NoOfMeas = 20;
  for (u8 i = 0; i < 20; ++i) r.s_NcMeasList[i] = {i, 0, 0, static_cast<u8>(i + 1)};
  Measure(state, [&] {
    for (int k = 0; k < 3; ++k) {
      v_rrm_Csn1EncodInitFlag = k == 0 ? 1 : 0;
      benchmark::DoNotOptimize(rrm86_10Csn1EncodMain(RRM_CSN_ENC_PMR, RRM_CSN_EXT_REPORT));
    }
  });
  if (v_rrm_ExtReportPending != 0) state.SkipWithError("report not complete in three blocks");
}

BENCHMARK(BM_Psi3Decode);
BENCHMARK(BM_ExtReportEncode);

}  // namespace

BENCHMARK_MAIN();
