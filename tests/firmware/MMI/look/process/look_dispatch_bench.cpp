// The look's dispatch of a key report through a 10-instruction chain, against
// a plain kernel message round trip (send to a process of the same task and
// receive it, no handler), 10,000 of each per iteration in the same run. Prints
// the host-time ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "kernel_harness.h"
#include "ratio_reporter.h"
#include "lk0look.h"
#include "lk1look.h"
#include "lk1stage.h"
#include "lkapps.h"
#include "rtkconf.h"

namespace {

constexpr int kBatch = 10000;
constexpr std::uint8_t kLookTask = 15, kDriverTask = 16;
constexpr std::uint8_t kDriverProc = 55;  // the editor process, the look's sender of keys

enum Mode { kDispatch, kRoundTrip };
Mode g_mode = kDispatch;
long g_chains = 0;  // chains the root machine started

// Ten instructions run per key: flags set and cleared, the root state, a sub-chain and back, an exit.
const t_mcc kSub[] = {{MCC_SCEN_BEGIN, 0, 0, 0, 0, nullptr, 0}, {MCC_RETURN, 0, 0, 0, 0, nullptr, 0}};
const t_mcc kChain[] = {
    {MCC_SCEN_BEGIN, 0, 0, 0, 0, nullptr, 0},
    {MCC_2ND_FLAG, 0, 1, 0, 0x0100, nullptr, 0},
    {MCC_CALL, 0, 0, 0, 0, kSub, 0},
    {MCC_STATE, MMI_STATE_OPERATIONAL, 0, 0, 0, nullptr, 0},
    {MCC_LOCK_FLAG, 0, 1, 0, 0x0001, nullptr, 0},
    {MCC_LOCK_FLAG, 0, 0, 0, 0x0001, nullptr, 0},
    {MCC_2ND_FLAG, 0, 0, 0, 0x0100, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

void StartChain() {
  ++g_chains;
  lk2_12start_menu_edit_fsm(kChain, nullptr);
}

t_FsmCtx g_LookCtx;
const t_ProcessDescriptor kLook[] = {{{.p_Fsm = &g_LookCtx}, a_lk_StandbyLook, RTK_PROCESS_FSM, PROCESS_MMI}};
const t_TaskDescriptor kLookDesc = {kLook, kLookTask, kLookTask, 1};
void Nothing(t_RtkObject*) {}
const t_ProcessDescriptor kDriver[] = {{{.p_Function = Nothing}, nullptr, RTK_PROCESS_PLAIN, kDriverProc}};
const t_TaskDescriptor kDriverDesc = {kDriver, kDriverTask, kDriverTask, 1};

void LookBody() {
  lkapps_Register();
  lk0_0InitLook();
  gs_lk_Stages.p_Root = StartChain;
  // The idle screen is not redrawn after each chain: its drawing (clock, texts, animation) is not
  // the dispatch measured here.
  gs_lk_Stages.p_IdleScreen = [] {};
  Rtk05_1RunProcess(&kLookDesc);
}

// A key report: the rest of the application-interface header, then key 5, short press.
t_MsgHeader* KeyMessage() {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader) + 8));
  std::memset(m + 1, 0, 8);
  reinterpret_cast<u8*>(m)[12] = 5;
  m->v_Length = sizeof(t_MsgHeader) + 8;
  return m;
}

void DriverBody() {
  // What the look's start sent the display process lands here: drop it.
  while (RtkNumberMsgInMailBox(kDriverTask, 1) > 0) {
    t_RtkObject o{};
    RtkReceive(kDriverTask, &o);
    if (o.v_TypeOfObj == RTK_OBJ_MESSAGE) RtkReleaseMemory(o.u_ReceivedObj.p_Message);
  }
  for (;;) {
    kh::finish();  // back to the host; resumed for the next batch
    for (int i = 0; i < kBatch; ++i) {
      if (g_mode == kDispatch) {
        // The look (higher priority) handles the key before the send returns.
        Rtk05_2SendMsgToProcess(Rtk_Identity(0, kDriverProc), Rtk_Identity(0, PROCESS_MMI), APPI_EDP_KEY_INFO_IND,
                                KeyMessage());
      } else {
        Rtk05_2SendMsgToProcess(Rtk_Identity(0, kDriverProc), Rtk_Identity(0, kDriverProc), APPI_EDP_KEY_INFO_IND,
                                KeyMessage());
        t_RtkObject o{};
        RtkReceive(kDriverTask, &o);
        RtkReleaseMemory(o.u_ReceivedObj.p_Message);
      }
    }
  }
}

bool g_started = false;
void Start() {
  if (g_started) return;
  kh::init({{kLookTask, 100, LookBody}, {kDriverTask, 90, DriverBody}});
  kh::bind(PROCESS_MMI, &kLookDesc, 0);
  for (std::uint8_t p : {kDriverProc, std::uint8_t{PROCESS_HSC}}) kh::bind(p, &kDriverDesc, 0);
  kh::run(board::from_s(36000));
  g_started = true;
}

void Run(benchmark::State& state, Mode mode) {
  Start();
  g_mode = mode;
  for (auto _ : state) board::the_board().cpu.resume();
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_LookKeyDispatch(benchmark::State& state) {
  const long before = g_chains;
  Run(state, kDispatch);
  if (g_chains - before != static_cast<long>(state.iterations()) * kBatch)
    state.SkipWithError("not every key ran the chain");
}
BENCHMARK(BM_LookKeyDispatch);

void BM_KernelRoundTrip(benchmark::State& state) { Run(state, kRoundTrip); }
BENCHMARK(BM_KernelRoundTrip);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double look = reporter.get("BM_LookKeyDispatch");
  const double kernel = reporter.get("BM_KernelRoundTrip");
  if (look > 0 && kernel > 0)
    std::printf("key through a 10-instruction chain: %.1f ns per dispatch, kernel round trip %.1f ns: ratio %.2f\n",
                look / kBatch, kernel / kBatch, look / kernel);
  if (!kh::errors().empty()) {
    std::printf("kernel errors during the run: %zu (first 0x%X)\n", kh::errors().size(), kh::errors()[0].word);
    return 1;
  }
  return 0;
}
