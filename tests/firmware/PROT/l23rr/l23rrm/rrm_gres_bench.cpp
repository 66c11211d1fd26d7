// Cost of RR's work per PH_PACK_MEAS_IND in packet idle on a PBCCH cell against the TDMA frame:
// 33 measurements on a 12-cell list stored and averaged with the per-second counters, GPRS C1,
// C31 and C32 of every cell, the reselection test and the ranking of the list by C31, priority
// class and C32. The counter "frame_ratio" is host time per indication / 4.615 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "l1a_prim.h"
#include "rrm81gres.h"
#include "rrm_celldb.h"
#include "rrml1.h"

namespace {

constexpr double kFrameSeconds = 4.615e-3;
constexpr u8 kCells = 12;

void SetUp(t_l1a_Ph_PackMeasInd* pp_Ind) {
  v_rrm_ConfigFreqBand = 0x04;
  v_rrm_CampedStatus = RRM_CAMPED_PACKET_52;
  v_rrm_GmmState = RRM_GMM_READY;
  v_rrm_C31Hyst = 1;
  v_rrm_C32Qual = 1;
  v_rrm_GprsCellReselectHysteresis = 2;
  v_rrm_RaReselHysteresis = 3;
  v_rrm_PlmnsPermitted = 0xFF;
  for (u8 i = 0; i < kCells; ++i) {
    T_cell_info& c = a_rrm_CellList[i];
    rrm60_23InitCell(&c);
    c.bcch_arfcn = static_cast<u16>(10 + 5 * i);
    c.rx_level = static_cast<u8>(20 + i);
    c.gprs_ms_txpwr_max_cch = 5;
    c.rxlev_access_min = 8;
    c.bsic = static_cast<u8>(i);
    c.bsic_recieved_from_nw = 255;
    c.hcs_thr = static_cast<u8>(5 + i % 4);
    c.priority_class = static_cast<u8>(i % 3);
    c.cell_reselect_offset = static_cast<u8>(10 + i);
    c.temporary_offset = static_cast<u8>(i % 8);
    c.penalty_time = 2;
    c.GprsReselParamRecvFlag = 1;
    c.same_ra_as_serving_cell = i % 2;
    rrm60_SetCellState(&c, i == 0 ? RRM_CS_SERVING : RRM_CS_NEAR_PTR);
  }
  a_rrm_CellList[kCells].bcch_arfcn = RRM_NO_ARFCN;
  p_rrm_CampedCellPtr = &a_rrm_CellList[0];
  std::memset(pp_Ind, 0, sizeof *pp_Ind);
  pp_Ind->Serving = Measure_t{10, 30};
  pp_Ind->NbMeas = L1_BA_MAX;
  pp_Ind->TimeReference = 1;
  for (u8 i = 0; i < L1_BA_MAX; ++i) {
    pp_Ind->Meas[i].Arfcn = static_cast<u16>(10 + 5 * (1 + i % (kCells - 1)));
    pp_Ind->Meas[i].RxLev = static_cast<u8>(18 + i % 7);
  }
}

void BM_PackMeasIndication(benchmark::State& state) {
  static t_l1a_Ph_PackMeasInd ind;
  SetUp(&ind);
  double seconds = 0;
  std::int64_t n = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    rrm81_02StoreI51Measure(reinterpret_cast<const u8*>(&ind), sizeof ind);
    benchmark::DoNotOptimize(rrm81_01CellChangeNeededGprsPbcch());
    rrm81_09SortCellListByPriorityClassC32andC31BetterThan0();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++n;
  }
  state.counters["frame_ratio"] = n > 0 ? seconds / static_cast<double>(n) / kFrameSeconds : 0;
  if (p_rrm_CampedCellPtr == nullptr || p_rrm_CampedCellPtr->bcch_arfcn != 10) state.SkipWithError("camped cell lost");
}

BENCHMARK(BM_PackMeasIndication);

}  // namespace

BENCHMARK_MAIN();
