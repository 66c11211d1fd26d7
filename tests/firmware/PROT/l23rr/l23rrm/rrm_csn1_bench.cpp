// Cost of RR's CSN.1 codec against the TDMA frame it must fit in: a PSI3 with five neighbour
// cells decoded, an EXT measurement report of 20 entries encoded in its three blocks, and
// frequency lists written by libosmogsm's Annex J encoder decoded (range 1024 with the 16 ARFCNs
// a 16-octet list holds, range 128 with 29). The
// counter "frame_ratio" is host time per decoded block or per encoded report / 4.615 ms.
#include <benchmark/benchmark.h>

extern "C" {
#include <osmocom/gsm/gsm48_arfcn_range_encode.h>
}

#include <algorithm>
#include <chrono>
#include <vector>

#include "csn1_bits.h"
#include "error_probe.h"
#include "rrm.h"
#include "rrm57sys.h"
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

// A frequency list IE value (16 octets) written by libosmogsm's Annex J encoder in one range: the
// most ARFCNs that range's list holds there (range 1024: 16 over the whole band; range 128: 29).
std::vector<u8> RangeList(osmo_gsm48_range vp_Range, int vp_Count, int vp_Step) {
  std::vector<int> arfcns;
  for (int i = 0; i < vp_Count; ++i) arfcns.push_back(512 + i * vp_Step);
  int f0 = vp_Range == OSMO_GSM48_ARFCN_RANGE_1024 ? 0 : arfcns.front();
  int f0_included = 0;
  const int n = osmo_gsm48_range_enc_filter_arfcns(arfcns.data(), static_cast<int>(arfcns.size()), f0, &f0_included);
  std::vector<int> w(OSMO_GSM48_RANGE_ENC_MAX_ARFCNS + 1, 0);
  osmo_gsm48_range_enc_arfcns(vp_Range, arfcns.data(), n, w.data(), 0);
  std::vector<u8> ie(64, 0);
  if (vp_Range == OSMO_GSM48_ARFCN_RANGE_1024) {
    osmo_gsm48_range_enc_1024(ie.data(), f0, f0_included, w.data());
  } else {
    osmo_gsm48_range_enc_128(ie.data(), f0, w.data());
  }
  return ie;
}

void DecodeList(benchmark::State& state, const std::vector<u8>& ie) {
  InitKernelPoolsForTest();
  std::vector<T_radio_freq_no> out(RRM_BA_CAPACITY);
  Measure(state, [&] {
    rrm57_47DecodeFreqListOnly(ie.data(), 16, out.data(), RRM_BA_CAPACITY, 0, RRM_BAND_1800);
    benchmark::DoNotOptimize(out.data());
  });
  state.counters["arfcns"] =
      static_cast<double>(std::find(out.begin(), out.end(), static_cast<T_radio_freq_no>(RRM_NO_ARFCN)) - out.begin());
}

void BM_FreqListRange1024(benchmark::State& state) {
  DecodeList(state, RangeList(OSMO_GSM48_ARFCN_RANGE_1024, 16, 19));
}
void BM_FreqListRange128Of29(benchmark::State& state) {
  DecodeList(state, RangeList(OSMO_GSM48_ARFCN_RANGE_128, 29, 4));
}

BENCHMARK(BM_Psi3Decode);
BENCHMARK(BM_FreqListRange1024);
BENCHMARK(BM_FreqListRange128Of29);
BENCHMARK(BM_ExtReportEncode);

}  // namespace

BENCHMARK_MAIN();
