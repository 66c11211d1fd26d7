// Cost of RR's work per PBCCH block during a complete PSI acquisition against the TDMA frame:
// each block's header checked and counted, stored raw with its rate position, the completeness
// tests, and, once the set is complete, the derived data rebuilt from the raw instances (PSI1,
// four PSI2 instances with their mobile allocations decoded into the MA table, PSI3), shared
// over the blocks of the set. The layer-1 and MAC requests that follow go through the kernel
// and are not part of the figure. The counter "frame_ratio" is host time per block / 4.615 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "csn1_bits.h"
#include "rr_rig.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"

namespace {

constexpr double kFrameSeconds = 4.615e-3;
using csn1_bits::Bits;

std::vector<std::uint8_t> Block(const Bits& msg) {
  std::vector<std::uint8_t> b = msg.octets(22);
  b.insert(b.begin(), 0x40);
  return b;
}

std::vector<std::vector<std::uint8_t>> Blocks() {
  std::vector<std::vector<std::uint8_t>> out;
  Bits psi1;
  psi1.f(csn1_bits::kMtPsi1, 6).f(0, 2).f(1, 3).f(0, 4).f(3, 4).f(17, 6).s("0").f(0, 1);
  psi1.f(1, 2).f(2, 3).f(3, 3).f(4, 3).f(1, 1).f(0, 1).f(10, 4).s("0").s("0");
  psi1.f(0, 16).f(1, 2).f(2, 2).f(3, 2).f(0, 2).f(7, 4).f(9, 4).s("0");
  psi1.f(0, 1).f(0, 2).f(0, 4).f(6, 4).f(11, 4).f(20, 5).f(21, 5).f(12, 4).f(1, 1).f(0, 1).f(13, 4).f(0, 1).s("0");
  out.push_back(Block(psi1));
  for (std::uint8_t i = 0; i < 4; ++i) {
    Bits b;
    b.f(csn1_bits::kMtPsi2, 6).f(0, 2).f(0, 2).f(i, 3).f(3, 3).s("0").s("0");
    b.s("1").f(6, 4).f(0, 4).f(0x8E, 8).f(5, 8).f(0x7F, 8).s("0");  // RFL 6: ARFCN 10-17
    b.s("1").f(6, 4).s("0");
    b.s("1").f(static_cast<std::uint32_t>(2 + i), 4).f(9, 6).s("0").s("1").s("1").f(1, 6).s("0").s("0");
    b.s("0");
    out.push_back(Block(b));
  }
  Bits psi3;
  psi3.f(csn1_bits::kMtPsi3, 6).f(0, 2).f(0, 2).f(1, 4);
  out.push_back(Block(psi3));
  for (std::uint8_t i = 0; i < 2; ++i) {
    Bits b;
    b.f(csn1_bits::kMtPsi3bis, 6).f(0, 2).f(0, 2).f(i, 4).f(1, 4);
    out.push_back(Block(b));
  }
  return out;
}

void BM_PsiAcquisitionBlock(benchmark::State& state) {
  rr_rig::Rig rig(rr_rig::Layer1::Peer);
  static std::vector<std::vector<std::uint8_t>> blocks = Blocks();
  rig.call_in(rr_rig::kGmm, [] {
    v_rrm_ConfigFreqBand = RRM_CFG_MULTIBAND | 0x02 | RRM_CFG_1800;
    v_rrm_FreqBandInUse = 2;
    rrm60_23InitCell(&a_rrm_CellList[0]);
    a_rrm_CellList[0].bcch_arfcn = 62;
    a_rrm_CellList[1].bcch_arfcn = RRM_NO_ARFCN;
    p_rrm_CampedCellPtr = &a_rrm_CellList[0];
  });
  rig.settle();
  double seconds = 0;
  std::int64_t n = 0;
  bool complete = true;
  for (auto _ : state) {
    rig.call_in(rr_rig::kGmm, [&] {
      rrm40_18ResetPsiRcvFlags();
      v_rrm_PsiRcvFlags = RRM_PSI1_RCV;  // PSI1 counted already: its idle request is kernel work
      const auto t0 = std::chrono::steady_clock::now();
      for (const auto& b : blocks) {
        rrm40_15SavePsi(b.data(), 1, static_cast<u8>(n % 64));
        benchmark::DoNotOptimize(rrm40_17PsiCompleteAcqFinished());
      }
      rrm40_19UpdateGlobalData();
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (!(rrm40_17PsiCompleteAcqFinished() && s_rrm_GprsMATable.NumEntries == 4)) {
        complete = false;
        std::fprintf(stderr, "flags %02x entries %d\n", v_rrm_PsiRcvFlags, s_rrm_GprsMATable.NumEntries);
      }
    });
    rig.settle();
    n += static_cast<std::int64_t>(blocks.size());
  }
  state.counters["frame_ratio"] = n > 0 ? seconds / static_cast<double>(n) / kFrameSeconds : 0;
  if (!complete) state.SkipWithError("acquisition not complete");
}

BENCHMARK(BM_PsiAcquisitionBlock);

}  // namespace

BENCHMARK_MAIN();
