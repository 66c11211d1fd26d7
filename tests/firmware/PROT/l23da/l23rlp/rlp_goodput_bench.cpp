// Goodput of a non-transparent call: the DSM (task 11) and the RLP (task 3) as processes against
// the network's RLP peer through 20 ms DSP blocks, 30 kB each way through the DSM's buffers (the
// data user's side), as characters per second of simulated time and as a ratio to the nominal
// 960 characters/s of 9,600 bit/s, without loss (the frames carry 24 characters each: up to
// 1,200 characters/s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "board/net_rlp.h"
#include "dsm.h"
#include "dsp_block.h"
#include "kernel_harness.h"
#include "l23rlp.h"
#include "process_rig.h"
#include "rap.h"
#include "rtkconf.h"

namespace {

constexpr u8 kUserTask = 12;
constexpr std::size_t kSize = 30'000;

t_FsmCtx g_DsmCtx, g_RlpCtx;
const t_ProcessDescriptor kDsmProc[] = {{{.p_Fsm = &g_DsmCtx}, s_dsm_Close, RTK_PROCESS_FSM, PROCESS_DSM}};
const t_TaskDescriptor kDsmTaskDesc = {kDsmProc, DSM_TASK, DSM_TASK, 1};
const t_ProcessDescriptor kRlpProc[] = {{{.p_Fsm = &g_RlpCtx}, s_rlp_Close, RTK_PROCESS_FSM, PROCESS_RLP}};
const t_TaskDescriptor kRlpTaskDesc = {kRlpProc, RLP_TASK, RLP_TASK, 1};
const t_ProcessDescriptor kUserProc[] = {
    {{.p_Function = proc_rig::PeerNothing}, nullptr, RTK_PROCESS_PLAIN, PROCESS_CMR}};
const t_TaskDescriptor kUserTaskDesc = {kUserProc, kUserTask, kUserTask, 1};

// Task bodies take no arguments, so the peer and the loss go in through these globals and the two
// times come back the same way; a time left at 0 means that direction failed.
board::NetRlp* g_peer = nullptr;
unsigned g_loss = 0;
double g_up_s = 0, g_down_s = 0;
bool g_connected = false;

void DsmBody() {
  dsm0_01Init();
  Rtk05_1RunProcess(&kDsmTaskDesc);
}
void RlpBody() {
  rlp0_01Init();
  Rtk05_1RunProcess(&kRlpTaskDesc);
}

// Frees every message it is handed while waiting; connect_ind is only ever set, never cleared, so
// one flag can be carried across several waits.
void Wait(u32 ticks, bool* connect_ind = nullptr) {
  proc_rig::WaitTicks(kUserTask, PROCESS_CMR, ticks, [connect_ind](t_MsgHeader* m) {
    if (connect_ind != nullptr && m->v_OperationType == DSM_CONNECT_IND) *connect_ind = true;
    RtkReleaseMemory(m);
  });
}

void UserBody() {
  std::vector<u8> up(kSize), down(kSize), got, sent_up;
  // Both multipliers are odd, so each pattern runs through all 256 octet values; at i = 1 the
  // uplink carries 7 and the downlink 14, so the two directions can't be mistaken for each other.
  for (std::size_t i = 0; i < kSize; ++i) {
    up[i] = static_cast<u8>(i * 7);
    down[i] = static_cast<u8>(i * 13 + 1);
  }
  g_peer->to_remote = [&sent_up](const std::uint8_t* d, std::size_t n) { sent_up.insert(sent_up.end(), d, d + n); };
  dsp_block::Channel c;
  c.network_sends = [](dsp_block::Area& rx) { g_peer->downlink_block(rx); };
  c.network_receives = [](const dsp_block::Area& tx) { g_peer->uplink_block(tx); };
  c.down_loss = c.up_loss = g_loss;
  c.seed = 9;
  dsp_block::start(c);
  const u8 bc[] = {1, 9, 1, 7, 0xA1, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA0};
  Rtk05_2SendMsgToProcess(
      Rtk_Identity(0, PROCESS_CMR), Rtk_Identity(0, PROCESS_DSM), DSM_OPEN_REQ,
      proc_rig::NewMessage(PROCESS_CMR, PROCESS_DSM, DSM_OPEN_REQ, proc_rig::V(bc, bc + sizeof bc)));
  for (int i = 0; i < 50 && !g_connected; ++i) Wait(11, &g_connected);
  std::size_t up_at = 0, down_at = 0;
  // Taken after the connection is up, so call setup doesn't count towards the goodput.
  const std::uint32_t start = dsp_block::blocks();
  std::uint32_t up_done = 0, down_done = 0;
  for (int step = 0; g_connected && step < 20000 && (up_done == 0 || down_done == 0); ++step) {
    // The buffer may take less than offered, so up_at moves on by the count returned. The last
    // offer is cut to what remains: at 29,696 it is 304 octets, not 512.
    if (up_at < kSize)
      up_at += dsm3_02WriteData(up.data() + up_at, static_cast<u16>(std::min<std::size_t>(512, kSize - up_at)),
                                DSM_BUFFER_TYPE_UP);
    // The block callbacks use the same peer at interrupt level, so interrupts stay off while it is
    // handed more data.
    const t_RtkStatusWord w = mc_rtk_save_disable_int();
    if (down_at < kSize) down_at += g_peer->from_remote(down.data() + down_at, kSize - down_at);
    mc_rtk_restore_int(w);
    u8 buf[512];
    for (u16 n; (n = dsm3_01ReadData(buf, sizeof buf, DSM_BUFFER_TYPE_DN)) > 0;) got.insert(got.end(), buf, buf + n);
    // 0 doubles as "not finished yet", so only the first block count at which all octets had
    // arrived is kept.
    if (up_done == 0 && sent_up.size() >= kSize) up_done = dsp_block::blocks();
    if (down_done == 0 && got.size() >= kSize) down_done = dsp_block::blocks();
    Wait(2);
  }
  // The whole content must match, so a lost, repeated or altered octet leaves 0. Otherwise blocks
  // become seconds: 1,500 blocks are 30 s, which gives 1,000 characters/s.
  g_up_s = up_done != 0 && sent_up == up ? (up_done - start) * 0.020 : 0;
  g_down_s = down_done != 0 && got == down ? (down_done - start) * 0.020 : 0;
  // The callbacks reach into this function's locals and the peer, so the blocks stop before the
  // run is ended.
  dsp_block::stop();
  kh::finish();
  for (;;) {
    t_RtkObject o{};
    RtkReceive(kUserTask, &o);
  }
}

void BM_Goodput(benchmark::State& state) {
  static bool ran = false;
  for (auto _ : state) {
    if (ran) {
      state.SkipWithError("one call a process");
      return;
    }
    ran = true;
    board::NetRlp peer;
    g_peer = &peer;
    g_loss = static_cast<unsigned>(state.range(0));
    kh::init({{RLP_TASK, 70, RlpBody}, {DSM_TASK, 60, DsmBody}, {kUserTask, 50, UserBody}});
    kh::bind(PROCESS_DSM, &kDsmTaskDesc, 0);
    kh::bind(PROCESS_RLP, &kRlpTaskDesc, 0);
    // What the DSM sends to these processes lands in the user task too, where Wait frees it.
    for (u8 p : {PROCESS_CMR, PROCESS_FAX, PROCESS_ATPCTM, PROCESS_DCM, PROCESS_MMI, PROCESS_MIS})
      kh::bind(p, &kUserTaskDesc, 0);
    rap1_7Init();
    // Caps the simulated time; if the transfer hasn't finished by then, both times are still 0 and
    // the check below reports an error.
    kh::run(board::from_s(600));
  }
  if (g_up_s <= 0 || g_down_s <= 0) {
    state.SkipWithError("the transfer did not complete intact");
    return;
  }
  state.counters["up_chars_per_s"] = kSize / g_up_s;
  state.counters["down_chars_per_s"] = kSize / g_down_s;
  // The larger time is the slower direction, so the ratio is that of the worse one: 30 s gives
  // 1,000 / 960, about 1.04.
  state.counters["ratio_to_960"] = kSize / std::max(g_up_s, g_down_s) / 960.0;
}
// One call per process (the kernel boots once): the argument is the per-mille frame loss.
BENCHMARK(BM_Goodput)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
