// The RLP uplink step's cost: one step per 20 ms block of a busy link in ABM (a new I+S frame
// each block, acknowledged before the next, so every step finds the frame, copies it and
// restarts T1), as a ratio to a loop of 27-octet copies of the same count timed in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "../../../../../firmware/PROT/l23da/l23rlp/srce/rlppriv.h"
#include "board/board.h"
#include "kernel_harness.h"
#include "state_walk.h"
#include "rtkconf.h"

namespace {

t_RtkState g_state = s_rlp_Close;

void Dispatch(t_OperationType vp_Op, const u8* pp_Body, u16 vp_Len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(sizeof(t_MsgHeader) + vp_Len)));
  std::memset(m, 0, sizeof(t_MsgHeader));
  m->v_Length = static_cast<u16>(sizeof(t_MsgHeader) + vp_Len);
  m->v_OperationType = vp_Op;
  if (vp_Len > 0) std::memcpy(m + 1, pp_Body, vp_Len);
  t_RtkObject o{};
  o.v_TypeOfObj = RTK_OBJ_MESSAGE;
  o.u_ReceivedObj.p_Message = m;
  g_state = state_walk::Walk(g_state, vp_Op, &o);
  RtkReleaseMemory(m);
}

// Opens a link and brings it into ABM with the remote receiver ready (UA, then the network's RR).
void Body() {
  Dispatch(RLP_OPEN_REQ, nullptr, 0);
  Dispatch(RLP_ACTIVATE_REQ, nullptr, 0);
  Dispatch(RLP_CONNECT_REQ, nullptr, 0);
  rlp11_01ReadyInd();                       // the SABM
  u8 frame[RLP_FRAME_SIZE] = {0xF8, 0x33};  // UA with F=1
  Dispatch(RLP_FRAME_IND, frame, sizeof frame);
  frame[0] = 0xF1;  // RR command, N(R) 0
  frame[1] = 0x01;
  Dispatch(RLP_FRAME_IND, frame, sizeof frame);
  kh::finish();
  for (;;) {
    t_RtkObject o{};
    RtkReceive(RLP_TASK, &o);
    if (o.v_TypeOfObj == RTK_OBJ_MESSAGE) RtkReleaseMemory(o.u_ReceivedObj.p_Message);
  }
}

bool Boot() {
  static bool booted = false;
  if (!booted) {
    booted = true;
    kh::init({{RLP_TASK, 100, Body}});
    kh::run(board::from_s(1));
  }
  return vp_RlpVar != nullptr && g_state == s_rlp_Abm && vp_RlpVar->v_RRR == 1;
}

void BM_UplinkStepPerBlock(benchmark::State& state) {
  if (!Boot()) {
    state.SkipWithError("the link did not reach ABM");
    return;
  }
  t_RlpContext& c = *vp_RlpVar;
  constexpr int kBlocks = 1000;
  double step_ns = 0, copy_ns = 0;
  u8 a[RLP_FRAME_SIZE], b[RLP_FRAME_SIZE];
  std::memset(a, 1, sizeof a);
  std::uint32_t iframes = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlocks; ++i) {
      c.a_SndFlag[c.v_VS] = RLP_SEND;  // the relay's next field
      c.v_VD = rlp_Next(c.v_VS);
      rlp11_01ReadyInd();
      iframes += (dsm4_TxArea()[2] & 1) && ((dsm4_TxArea()[2] >> 3) | ((dsm4_TxArea()[3] & 1) << 5)) < 62;
      // Acknowledged at once, as the network's RR would.
      c.a_SndFlag[c.v_VA] = RLP_IDLE;
      c.v_VA = c.v_VS;
    }
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlocks; ++i) {
      a[i % RLP_FRAME_SIZE] = static_cast<u8>(i);
      std::memcpy(b, a, sizeof a);
      benchmark::DoNotOptimize(b);
      benchmark::ClobberMemory();
    }
    const auto t2 = std::chrono::steady_clock::now();
    step_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    copy_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  const double iterations = static_cast<double>(state.iterations()) * kBlocks;
  state.counters["step_ns_per_block"] = step_ns / iterations;
  state.counters["copy27_ns"] = copy_ns / iterations;
  state.counters["ratio_to_copy27"] = copy_ns > 0 ? step_ns / copy_ns : 0;
  state.counters["iframe_share"] = iframes / iterations;
}
BENCHMARK(BM_UplinkStepPerBlock)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
