// L1A's work per GPRS request: the timing of a transfer request (fixed
// allocation length, elapsed start, delay to its radio block, alignment
// timeslot) and one arbitration of the two neighbour queues over six cells,
// as the control step after a message does. The ratio counter is the host
// time of one request over the 4.615 ms of a TDMA frame.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "l1a.h"
#include "l1a_cell.h"
#include "l1a_mp.h"
#include "l1a_pack.h"

namespace {

void BM_TransferRequestTiming(benchmark::State& s) {
  t_l1a_CtxMain main{};
  t_l1a_CtxMainPacket pack{};
  main.p_Packet = &pack;
  p_l1a_MainCtx = &main;
  v_l1a_RefTime = 1000;
  t_l1a_Macph_PackTransferReq r{};
  r.TBF_Mode = {0, 0, L1A_MAC_MODE_FIXED};
  r.UL_Allocation.UL_TimeslotAllocation = 0x30;
  r.UL_Allocation.UL_FixedAllocation.UL_AllocationBitmapLength = 40;
  r.DL_Allocation.DL_TimeslotAllocation = 0x18;
  std::uint16_t start = 1100;
  for (auto _ : s) {
    r.StartTime = start;
    l1a9_12HandleConcatStartTime(&r);
    benchmark::DoNotOptimize(l1a9_14UlStartingTimeElapsed(&r));
    const t_gsm_time g{v_l1a_RefTime, 0};
    benchmark::DoNotOptimize(l1a9_31ComputeDelayStartTime(g, r.StartTime, 3));
    u8 dl = 0, ul = 0, dlm = 0, ulm = 0;
    benchmark::DoNotOptimize(l1a9_23ComputeTimeSlotFrameAllign(&r, &dl, &ul, &dlm, &ulm));
    start = static_cast<std::uint16_t>(start == 1400 ? 1100 : start + 1);
  }
  p_l1a_MainCtx = nullptr;
  s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations()));
  s.counters["frame_ratio"] = benchmark::Counter(static_cast<double>(s.iterations()) * 0.004615,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TransferRequestTiming);

void BM_NeighbourQueueArbitration(benchmark::State& s) {
  t_l1a_CtxMain main{};
  t_l1a_CtxMainPacket pack{};
  main.p_Packet = &pack;
  p_l1a_MainCtx = &main;
  v_l1a_Mode = 7;
  v_l1a_WaitMsg = 0;
  v_l1a_RefTime = 1000;
  t_l1a_CtxNear near[6]{};
  t_l1a_CtxCell cell[6]{};
  for (int i = 0; i < 6; ++i) {
    cell[i].Near = &near[i];
    near[i].OrderList.activity = L1A_PACK_ACT_BSIC;
    near[i].OrderList.Prio = static_cast<u8>(i < 3 ? i * 2 : 6 + i - 3);
    near[i].OrderList.exec_time = {static_cast<u16>(1010 + 20 * i), 0};
    near[i].OrderList.stop_time = static_cast<u16>(1013 + 20 * i);
  }
  for (auto _ : s) {
    s_l1a_NCellQueue = {};
    s_l1a_PreEmpQueue = {};
    l1a10_5InitPrioArray();
    for (t_l1a_CtxCell& c : cell) l1a10_6UpdPrioArray(&c);
    benchmark::DoNotOptimize(l1a10_7EvalPreNCellQueuePrioArray());
    benchmark::DoNotOptimize(l1a10_8EvalNCellQueuePrioArray());
  }
  p_l1a_MainCtx = nullptr;
  s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations()));
  s.counters["frame_ratio"] = benchmark::Counter(static_cast<double>(s.iterations()) * 0.004615,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NeighbourQueueArbitration);

}  // namespace

BENCHMARK_MAIN();
