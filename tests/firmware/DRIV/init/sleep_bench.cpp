// Idle standby: simulated hours of a whole handset, booted from its reset
// vector and left idle, per wall-clock second, with deep sleep and with deep
// sleep forbidden. Each run is a fresh process (a forked child), as every
// handset boot is.
//
// The card slot is empty. Every sleep-forbid bit is its owner's (the run clears
// none): the SIM driver releases its bit once it finds no card.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "board/board.h"
#include "board/sysdev.h"
#include "child_result.h"
#include "din0init.h"
#include "dpw0sleep.h"
#include "henif.h"
#include "plh_stub.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace {

constexpr double kSimulatedHours = 1.0;
bool g_forbid = false;
bool g_started = false;

struct Result {
  double wall_s;
  double asleep_s;
  unsigned long long wake_ups;
};

void on_start_end(std::uint8_t process, t_RtkObject* obj) {
  if (g_started || process != PROCESS_ACC || obj->v_TypeOfObj != RTK_OBJ_MESSAGE ||
      obj->u_ReceivedObj.p_Message->v_OperationType != MOBI_ENV_START_IND)
    return;
  g_started = true;
  if (g_forbid) v_dpw_SleepBitField |= DPW_SLEEP_UART_USED;
}
t_plh_Observer g_start_watch{on_start_end, nullptr};

// The child: boots, idles for the simulated time, writes its result to `fd`.
[[noreturn]] void run_child(int fd, bool forbid) {
  g_forbid = forbid;
  board::Board& b = board::the_board();
  board::sys().power_on({});
  plh_stub_AddObserver(&g_start_watch);
  const auto t0 = std::chrono::steady_clock::now();
  b.cpu.set_run_limit(static_cast<board::Cycles>(kSimulatedHours * 3600.0 * board::kCyclesPerSecond));
  b.frame_timer.start();
  din0_00Startup();
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - t0;
  const Result r{wall.count(), static_cast<double>(board::sys().sleep_timer.time_asleep()) / board::kCyclesPerSecond,
                 board::sys().sleep_timer.wake_ups()};
  (void)!write(fd, &r, sizeof r);
  _exit(g_started ? 0 : 1);
}

Result run(bool forbid) {
  return child_result::run<Result>([forbid](int fd) { run_child(fd, forbid); });
}

void idle_standby(benchmark::State& s, bool forbid) {
  Result last{};
  for (auto _ : s) {
    last = run(forbid);
    if (last.wall_s <= 0) {
      s.SkipWithError("the handset did not complete its start or its run");
      return;
    }
    s.SetIterationTime(last.wall_s);
  }
  s.counters["sim_hours_per_wall_s"] = kSimulatedHours / last.wall_s;
  s.counters["asleep_pct"] = 100.0 * last.asleep_s / (kSimulatedHours * 3600.0);
  s.counters["wake_ups"] = static_cast<double>(last.wake_ups);
}

void BM_IdleStandbyHour(benchmark::State& s) { idle_standby(s, false); }
void BM_IdleStandbyHourSleepForbidden(benchmark::State& s) { idle_standby(s, true); }
BENCHMARK(BM_IdleStandbyHour)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleStandbyHourSleepForbidden)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
