// The AT line's answer time on the host: from the last character of
// "AT+CGMI" CR on UART0 to the last character of its final result, the host
// time the simulation takes, as a ratio to the UART's own time for the line and
// its answer at 115200 baud (10 bits a character). Below 1 the handset answers
// faster than the line can carry the exchange.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/sysdev.h"
#include "duart.h"
#include "henseq.h"
#include "hfd2pro.h"
#include "plh_stub.h"
#include "power_rig.h"
#include "rtkconf.h"

namespace {

std::string g_pc;

power_rig::Rig& at_line() {
  static power_rig::Rig* rig = [] {
    auto* r = new power_rig::Rig;
    plh_stub_SetLookState(0);
    r->call_in(PROCESS_STK, [] { hfd2_8SetDefaultRAMValues(17); });
    r->settle();
    board::sys().uart0.add_tx_listener([](std::uint8_t b) { g_pc.push_back(static_cast<char>(b)); });
    r->send(PROCESS_ENV, PROCESS_MIS, MOBI_MIS_MEDIUM_MANAGER_INIT_REQ);
    r->settle();
    r->call_in(25, [] { dsl0_9ActivatedDriver(); });
    r->settle();
    board::sys().set_dtr(true);
    r->settle();
    return r;
  }();
  return *rig;
}

bool ends_with_ok() { return g_pc.size() >= 6 && g_pc.compare(g_pc.size() - 6, 6, "\r\nOK\r\n") == 0; }

void BM_AtCgmiAnswer(benchmark::State& state) {
  power_rig::Rig& rig = at_line();
  const std::string line = "AT+CGMI\r";
  const double char_s = 10.0 / 115200.0;
  double host_s = 0, line_s = 0;
  for (auto _ : state) {
    g_pc.clear();
    board::sys().uart0.feed(std::vector<std::uint8_t>(line.begin(), line.end()));
    // The line's own characters: simulated, not counted.
    rig.run_for(board::from_us(static_cast<unsigned>(line.size() * char_s * 1e6)));
    const auto t0 = std::chrono::steady_clock::now();
    int guard = 0;
    while (!ends_with_ok() && ++guard < 100000) rig.run_for(board::from_us(50));
    host_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    line_s += static_cast<double>(line.size() + g_pc.size()) * char_s;
    if (!ends_with_ok()) state.SkipWithError("no OK");
  }
  state.counters["host_to_line_time"] = benchmark::Counter(line_s > 0 ? host_s / line_s : 0);
}
BENCHMARK(BM_AtCgmiAnswer)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
