// Cost of RR's idle-mode work per PH_IDLE_MEASURE_IND against the TDMA frame: 33 measurements on
// a 12-cell list stored and averaged, C1/C2 of every cell, the better-cell evaluation with its
// sort, and the network measurement results from a 12-carrier BA list. The neighbour-context
// request that follows goes through the kernel and is not part of the figure. The counter
// "frame_ratio" is host time per indication / 4.615 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "l1a_prim.h"
#include "rr_rig.h"
#include "rrm.h"
#include "rrm45nmi.h"
#include "rrm_celldb.h"
#include "rrml1.h"

namespace {

constexpr double kFrameSeconds = 4.615e-3;
constexpr u8 kCells = 12;

struct alignas(8) MeasureMsg {
  t_MsgHeader h;
  Ph_IdleMeasInd_t ind;
};

void SetUp(MeasureMsg* pp_Msg) {
  v_rrm_ConfigFreqBand = 0x04;
  v_rrm_CampedStatus = RRM_CAMPED_NORMAL;
  const u8 lai[5] = {0x00, 0xF1, 0x10, 0x00, 0x01};
  for (u8 i = 0; i < kCells; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    rrm60_23InitCell(&c);
    c.bcch_arfcn = static_cast<u16>(10 + 5 * i);
    std::memcpy(c.lai, lai, 5);
    c.rx_level = static_cast<u8>(20 + i);
    c.ms_txpwr_max_cch = 19;
    c.bsic = static_cast<u8>(i);
    rrm60_SetCellState(&c, i == 0 ? RRM_CS_NONE : (i <= 6 ? RRM_CS_NEAR : RRM_CS_FAR));
  }
  a_rrm_CellList[kCells].bcch_arfcn = RRM_NO_ARFCN;
  p_rrm_CampedCellPtr = &a_rrm_CellList[0];
  for (T_neighbor_cell_data* l : {&s_rrm_IdleBaCells, &s_rrm_UnfilteredIdleBaCells}) {
    std::memset(l, 0, sizeof *l);
    for (auto& a : l->rf_nei_cell_channels) a = RRM_NO_ARFCN;
    for (u8 i = 1; i < kCells; ++i) l->rf_nei_cell_channels[i - 1] = static_cast<u16>(10 + 5 * i);
    l->v_Validity = 1;
  }
  std::memset(pp_Msg, 0, sizeof *pp_Msg);
  pp_Msg->h.v_Length = sizeof *pp_Msg;
  pp_Msg->h.v_OperationType = PH_IDLE_MEASURE_IND;
  pp_Msg->ind.Serving = Measure_t{10, 20};
  pp_Msg->ind.NbMeas = L1_BA_MAX;
  for (u8 i = 0; i < L1_BA_MAX; ++i) {
    pp_Msg->ind.Meas[i].Arfcn = static_cast<u16>(10 + 5 * (1 + i % (kCells - 1)));
    pp_Msg->ind.Meas[i].RxLev = static_cast<u8>(18 + i % 7);
  }
}

void BM_IdleMeasureIndication(benchmark::State& state) {
  // RR on the booted handset (its state is read by the criteria); the work runs in GMM's task.
  rr_rig::Rig rig(rr_rig::Layer1::Peer);
  static MeasureMsg msg;
  rig.call_in(rr_rig::kGmm, [] { SetUp(&msg); });
  rig.settle();
  double seconds = 0;
  std::int64_t n = 0;
  for (auto _ : state) {
    rig.call_in(rr_rig::kGmm, [&] {
      p_rrm_InFsmMsgPtr = reinterpret_cast<T_FsmMsg*>(&msg);
      const auto t0 = std::chrono::steady_clock::now();
      rrm52_28StoreIdleMeasure();
      for (u8 i = 0; i < kCells; ++i) rrm58_07CalculateC1(&a_rrm_CellList[i]);
      benchmark::DoNotOptimize(rrm58_18CellChangeNeeded());
      rrm65_06CreMeasReport(&s_rrm_IdleBaCells, 0, msg.ind.Serving.RxLev, 0, 0);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      p_rrm_InFsmMsgPtr = nullptr;
    });
    rig.settle();
    ++n;
  }
  state.counters["frame_ratio"] = n > 0 ? seconds / static_cast<double>(n) / kFrameSeconds : 0;
  if (s_rrm_NMR.v_Length != 16) state.SkipWithError("no measurement results");
}

BENCHMARK(BM_IdleMeasureIndication);

}  // namespace

BENCHMARK_MAIN();
