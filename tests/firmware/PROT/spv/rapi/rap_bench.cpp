// One indication broadcast through the router to every registered application
// (ten of them) against as many plain Rtk05_2SendMsgToProcess of a pool block
// each, in the same run; the applications' task is above the sender's, so
// every message is received at its send in both. Prints the ratio.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel_harness.h"
#include "rap.h"
#include "ratio_reporter.h"
#include "upvi.h"

namespace {

constexpr int kBatch = 100;  // broadcasts per benchmark iteration
constexpr std::uint8_t kAppTask = 15, kSenderTask = 14;
constexpr t_OperationType kRegistrationInd = 0x2C0B;  // APPI_NET_REGISTRATION_IND
constexpr u16 kSize = UPV_APPI_HEADER_SIZE + 28;

const std::array<std::uint8_t, 10> kApps = {PROCESS_WCTR, PROCESS_WNET, PROCESS_ATPCTM, PROCESS_STK,  PROCESS_SMO,
                                            PROCESS_MAT,  PROCESS_MMI,  PROCESS_SMPB,   PROCESS_IRMC, PROCESS_DCM};
int g_received = 0;
void App(t_RtkObject*) { ++g_received; }
std::array<t_ProcessDescriptor, 10> g_desc;
t_TaskDescriptor g_task = {g_desc.data(), kAppTask, kAppTask, 10};
void AppBody() { Rtk05_1RunProcess(&g_task); }

bool g_router = true;  // what the next batch measures

t_MsgHeader* Block() {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(kSize));
  std::memset(m + 1, 0, kSize - sizeof(t_MsgHeader));
  return m;
}

void SenderBody() {
  for (std::uint8_t p : kApps) rap1_3RegisterForMsg(p, kRegistrationInd, nullptr, 0, RAP_MODE_REGISTER);
  rap1_3RegisterForMsg(PROCESS_MAT, 0, nullptr, 0, RAP_MODE_RESUME);
  for (;;) {
    kh::finish();  // back to the host until the next batch
    for (int i = 0; i < kBatch; ++i) {
      if (g_router) {
        rap1_1SendAppiMessage(PROCESS_SPN, 0, PROCESS_MMI, 0, kRegistrationInd, Block());
      } else {
        for (std::uint8_t p : kApps)
          Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SPN), Rtk_Identity(0, p), kRegistrationInd, Block());
      }
    }
  }
}

void Boot() {
  static bool booted = false;
  if (booted) return;
  booted = true;
  for (std::size_t i = 0; i < kApps.size(); ++i)
    g_desc[i] = {{.p_Function = App}, nullptr, RTK_PROCESS_PLAIN, kApps[i]};
  kh::init({{kAppTask, 120, AppBody}, {kSenderTask, 100, SenderBody}});
  for (std::size_t i = 0; i < kApps.size(); ++i) kh::bind(kApps[i], &g_task, static_cast<std::uint8_t>(i));
  RtkInitSem(RAP_SEMAPHORE, 1, 1);
  rap1_7Init();
  kh::run(board::from_s(36000));  // returns at the sender's first finish
}

void Run(benchmark::State& state, bool router) {
  Boot();
  g_router = router;
  g_received = 0;
  for (auto _ : state) board::the_board().cpu.resume();
  if (g_received != static_cast<int>(state.iterations()) * kBatch * static_cast<int>(kApps.size()))
    state.SkipWithError("not every application received every message");
  state.SetItemsProcessed(state.iterations() * kBatch);
}
void BM_RouterBroadcast(benchmark::State& state) { Run(state, true); }
void BM_PlainSends(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_RouterBroadcast);
BENCHMARK(BM_PlainSends);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double router = reporter.get("BM_RouterBroadcast"), plain = reporter.get("BM_PlainSends");
  if (router > 0 && plain > 0)
    std::printf("one broadcast to %zu applications %.1f ns, %zu plain sends %.1f ns: ratio %.2f\n", kApps.size(),
                router / kBatch, kApps.size(), plain / kBatch, router / plain);
  if (!kh::errors().empty())
    std::printf("kernel errors during the run: %zu (first 0x%X)\n", kh::errors().size(), kh::errors()[0].word);
  benchmark::Shutdown();
  return 0;
}
