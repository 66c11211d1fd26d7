// How busy the AT line is while the PC tool downloads a 64 kB file with AT+FSFR: the PC asks
// for each next packet ("##>") as soon as the last one's "#OK#" S3 S4 has come, as the PC tool
// does; the image and melody module is the stand-in of at_imgmel.h. The simulated time from the
// header's first character on UART0 to the final OK against the time the characters
// themselves take on the line (the shortest gap between two characters, one character time at
// the line's speed) gives line_busy; 1 means the line never waits for the handset. turn_ms is
// the mean pause between two packets: the PC's "##>" reaches the parser with the serial data
// link's next receive poll (every 22.3 ms), so each stop-and-wait turn ends on a poll.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "at_imgmel.h"

namespace {

std::vector<board::Cycles> g_times;
constexpr std::size_t k_Size = 64 * 1024;

struct Line {
  at_pc::AtLine pc;
  at_imgmel::Module module{"bench"};
  Line() {
    power_rig::record_process(PROCESS_MMI);
    pc.rig.settle();
    module.put("song.mid", at_imgmel::file_bytes(k_Size, 64));
    board::sys().uart0.add_tx_listener([](std::uint8_t) { g_times.push_back(board::the_board().events.now()); });
  }
};

void BM_AtFileDownload(benchmark::State& state) {
  static Line* line = new Line;
  double busy = 0, char_us = 0, turn_ms = 0;
  std::size_t octets = 0;
  const std::string ok = "\r\nOK\r\n", packet_end = "#OK#\r\n";
  for (auto _ : state) {
    at_pc::g_pc.clear();
    board::sys().uart0.feed(at_pc::Bytes{'A', 'T', '+', 'F', 'S', 'F', 'R', '=', '1', ',', '"',
                                         's', 'o', 'n', 'g', '.', 'm', 'i', 'd', '"', '\r'});
    const std::size_t echo = 21;
    // The echo, then the module's answer.
    for (int i = 0; i < 100 && at_pc::g_pc.size() <= echo; ++i) {
      line->pc.rig.run_for(board::from_ms(5));
      line->module.serve(line->pc);
    }
    g_times.clear();
    std::size_t asked = 0;
    bool done = false;
    for (int step = 0; step < 200000 && !done; ++step) {
      line->pc.rig.run_for(board::from_us(100));
      const std::string& a = at_pc::g_pc;
      if (a.size() >= echo + ok.size() && a.compare(a.size() - ok.size(), ok.size(), ok) == 0) done = true;
      // Each packet (and the header) ends "#OK#" S3 S4: the PC asks for the next one at once.
      std::size_t ends = 0;
      for (std::size_t at = a.find(packet_end, echo); at != std::string::npos; at = a.find(packet_end, at + 1)) ++ends;
      if (!done && ends > asked) {
        asked = ends;
        board::sys().uart0.feed(at_pc::Bytes{'#', '#', '>'});
      }
    }
    if (!done || g_times.size() < k_Size) {
      state.SkipWithError("no download");
      break;
    }
    board::Cycles gap = g_times[1] - g_times[0];
    for (std::size_t i = 2; i < g_times.size(); ++i)
      if (g_times[i] - g_times[i - 1] > 0 && g_times[i] - g_times[i - 1] < gap) gap = g_times[i] - g_times[i - 1];
    const double span = static_cast<double>(g_times.back() - g_times.front()) + static_cast<double>(gap);
    // The PC's turn: the pause between a packet's last character and the next one's first.
    std::size_t pauses = 0;
    double paused = 0;
    for (std::size_t i = 1; i < g_times.size(); ++i)
      if (g_times[i] - g_times[i - 1] > 3 * gap) {
        ++pauses;
        paused += static_cast<double>(g_times[i] - g_times[i - 1]);
      }
    turn_ms = pauses > 0 ? paused / static_cast<double>(pauses) / static_cast<double>(board::from_ms(1)) : 0;
    busy = static_cast<double>(g_times.size()) * static_cast<double>(gap) / span;
    char_us = static_cast<double>(gap) / static_cast<double>(board::from_us(1));
    octets = g_times.size();
  }
  state.counters["line_busy"] = benchmark::Counter(busy);
  state.counters["char_us"] = benchmark::Counter(char_us);
  state.counters["turn_ms"] = benchmark::Counter(turn_ms);
  state.counters["octets"] = benchmark::Counter(static_cast<double>(octets));
}
BENCHMARK(BM_AtFileDownload)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
