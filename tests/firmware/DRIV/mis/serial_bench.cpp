// Data mode throughput: bytes from the PC through UART0, the serial data link
// and the medium switch into the data service manager's uplink buffer of an open
// call; a loop standing in for the network moves them into its downlink buffer
// every 10 ms of simulated time, and the switch hands them back to the PC. Measured in simulated time against the
// UART's own character time at 115200 baud (10 bits a character: 11,520 bytes a second each way); the link should keep
// the line full.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "board/sysdev.h"
#include "dsm_call.h"
#include "duart.h"
#include "hen.h"
#include "mis.h"
#include "plh.h"
#include "power_rig.h"
#include "rtkconf.h"

namespace {

std::uint64_t g_back = 0;  // bytes the PC received

// The network's loop, at interrupt level as the frame hooks run: what the PC sent goes back.
void loop_back() {
  std::uint8_t buffer[1024];
  for (;;) {
    const std::uint16_t room = static_cast<std::uint16_t>(6 * 512 - 1 - dsm3_08ReadDataSize(DSM_BUFFER_TYPE_DN));
    const std::uint16_t n = dsm3_01ReadData(buffer, room < sizeof buffer ? room : sizeof buffer, DSM_BUFFER_TYPE_UP);
    if (n == 0) break;
    dsm3_02WriteData(buffer, n, DSM_BUFFER_TYPE_DN);
  }
  if (dsm3_08ReadDataSize(DSM_BUFFER_TYPE_DN) > 0) RtkSetEvent(MIS_TASK, MIS_DSM_EVENT_BIT);
}

power_rig::Rig& data_mode() {
  static power_rig::Rig* rig = [] {
    auto* r = new power_rig::Rig;
    // A transparent call whose network has its X line on (the PC is not held off).
    r->at_interrupt([] {
      const t_dsm_Service s = dsm_call::Transparent();
      if (dsm0_10NewRecord(&s)) p_dsm->p_XFilter->v_Output = 0;
    });
    board::sys().uart0.add_tx_listener([](std::uint8_t) { ++g_back; });
    r->send(PROCESS_ENV, PROCESS_MIS, MOBI_MIS_MEDIUM_MANAGER_INIT_REQ);
    r->settle();
    r->call_in(25, [] { dsl0_9ActivatedDriver(); });
    r->settle();
    board::sys().set_dtr(true);
    r->settle();
    std::uint8_t port = 0;
    while (port < MIS_NB_PORTS && a_PortComEnv[port].v_ObjectType != DRV_OBJ_AT) ++port;
    std::vector<std::uint8_t> body(8, 0);
    body[0] = port;
    body[1] = MIS_STATUS_SELECT_MODE;
    std::uint32_t mode = MIS_MODE_CSD;
    std::memcpy(&body[4], &mode, 4);
    r->send(PROCESS_ATPCTM, PROCESS_MIS, MOBI_MIS_STATUS_REQ, body);
    r->settle();
    return r;
  }();
  return *rig;
}

void BM_DataModeEcho(benchmark::State& state) {
  power_rig::Rig& rig = data_mode();
  board::Board& b = board::the_board();
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  double sim_seconds = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    g_back = 0;
    std::vector<std::uint8_t> pc(n);
    for (std::size_t i = 0; i < n; ++i) pc[i] = static_cast<std::uint8_t>('a' + i % 26);  // no "+++"
    const board::Cycles start = b.events.now();
    board::sys().uart0.feed(pc);
    while (g_back < n && b.events.now() - start < board::from_s(60)) {
      rig.at_interrupt(loop_back);
      rig.run_for(board::from_ms(10));
    }
    sim_seconds += static_cast<double>(b.events.now() - start) / board::kCyclesPerSecond;
    bytes += g_back;
  }
  const double line = 115200.0 / 10.0;
  state.counters["echo_bytes_per_sim_s"] = bytes / sim_seconds;
  state.counters["line_bytes_per_s"] = line;
  state.counters["fraction_of_line"] = bytes / sim_seconds / line;
}
BENCHMARK(BM_DataModeEcho)->Arg(11520)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
