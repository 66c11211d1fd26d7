// How busy the AT line is while a long listing drains: +CPBR over a card phonebook of 60
// named entries (about 3,000 octets), the simulated time from the listing's first character on
// UART0 to its final result against the time the characters themselves take on the line (the
// shortest gap between two characters). The counter line_busy is their ratio; 1 means the
// transmit buffer never lets the line wait.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../../PROT/spv/spvdiri/spd_rig.h"
#include "at_pc.h"

namespace {

std::vector<board::Cycles> g_times;

std::string card() {
  std::string adn;
  for (int i = 0; i < 60; ++i)
    adn += spd_test::record(spd_test::text("Name" + std::to_string(1000 + i) + "abcdef"), 0x81,
                            "0612345" + std::to_string(1000 + i));
  return spd_test::profile(adn, spd_test::free_records(2, 28), spd_test::free_records(2, 13));
}

struct Line {
  spd_test::SpdRig spd{card()};
  at_pc::AtLine pc{spd.rig()};
  Line() {
    board::sys().uart0.add_tx_listener([](std::uint8_t) { g_times.push_back(board::the_board().events.now()); });
  }
};

void BM_AtListingDrain(benchmark::State& state) {
  static Line* line = new Line;
  double busy = 0;
  std::size_t octets = 0;
  for (auto _ : state) {
    g_times.clear();
    const std::string a = line->pc.raw("AT+CPBR=1,60\r", board::from_s(5));
    if (a.size() < 2000 || a.compare(a.size() - 6, 6, "\r\nOK\r\n") != 0 || g_times.size() < 2) {
      state.SkipWithError("no listing");
      break;
    }
    board::Cycles gap = g_times[1] - g_times[0];
    for (std::size_t i = 2; i < g_times.size(); ++i)
      if (g_times[i] - g_times[i - 1] > 0 && g_times[i] - g_times[i - 1] < gap) gap = g_times[i] - g_times[i - 1];
    // From the first character after the echo to the last one.
    const std::size_t first = 13;
    const double span = static_cast<double>(g_times.back() - g_times[first]) + static_cast<double>(gap);
    busy = static_cast<double>(g_times.size() - first) * static_cast<double>(gap) / span;
    octets = a.size();
  }
  state.counters["line_busy"] = benchmark::Counter(busy);
  state.counters["octets"] = benchmark::Counter(static_cast<double>(octets));
}
BENCHMARK(BM_AtListingDrain)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
