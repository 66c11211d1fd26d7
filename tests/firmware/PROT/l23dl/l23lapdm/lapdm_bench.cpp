// LAPDm's work in layer 1's frame interrupt, per TDMA frame: the instance hook for the
// received block and the T200 hook for the frame taken for transmission. The counter
// "of_tdma_frame" is the host time per frame as a share of one TDMA frame (4.615 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "din4rtkg.h"
#include "l1a_mp.h"
#include "l23lapdm.h"
#include "rtkconf.h"
#include "rtksys.h"

namespace {

void Boot() {
  Rtk00_FillKernelInit(din4_1RtkException);
  RtkInitKernel(&s_RtkKernelInit, a_SemDescTable, a_EnvDescTable, a_TimDescTable, a_PoolDescTable, a_DynPoolDescTable);
  Rtk06_1CreateRamProcessTable(s_ProcessImplementationTable_const);
  *a_RtkFsmBlocks[0] = t_FsmCtx{};
  l2m11_05InitTask();
}

void BM_LapdmHooksPerFrame(benchmark::State& state) {
  Boot();
  Ph_DataInd_t ind{};
  ind.DataChanType = 2;
  std::memset(ind.Data, 0x2B, sizeof ind.Data);
  const std::uint8_t iframe[] = {0x03, 0x00, 0x09, 0x05, 0x01};  // SAPI 0 I frame
  std::memcpy(ind.Data, iframe, sizeof iframe);
  Ph_DataReq_t req{};
  req.DataChanType = 2;
  req.T200Ref = 0x00F0;  // instance 0, generation 240
  req.T200Val = 48;
  const t_TimerID t200 = Rtk_TimerId(Rtk_Identity(0, PROCESS_L2M), 0x01F0);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(p_l1s_CalcInstance(&ind));
    p_l1s_StartTimer(&req);
    RtkStopTimer(t200);  // the next frame starts it again
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  state.counters["of_tdma_frame"] = ns / static_cast<double>(state.iterations()) / 4.615e6;
}
BENCHMARK(BM_LapdmHooksPerFrame);

}  // namespace

BENCHMARK_MAIN();
