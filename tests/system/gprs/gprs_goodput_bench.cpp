// Goodput of IP over the whole GPRS stack on the scripted network: `gprs_stack` (the handset's
// whole firmware, the scripted SGSN, GGSN and PCU) activates a PDP context and sends pings of
// 1,400 octets, each once the answer to the one before came; SNDCP, LLC, the RLC and the MAC
// carry the requests up and the replies down over one PDCH in CS-1.
//
// Counted in simulated time, in the same run: the N-PDU octets both ways per second from the
// first request sent to the last reply, against the raw rate the PDCH offers over the same frames
// (12 radio blocks per 52-multiframe each way, GSM 05.02 clause 7 table 6, 20 octets of RLC data
// in a CS-1 block, GSM 05.03 5.1.1): the share of the link carrying N-PDUs. Requests and replies
// alternate (ping waits for its answer), so at most about half of the two directions' blocks can
// carry data; accesses, assignments, T3192 and the RLC/LLC/SNDCP/IP headers take the rest.
// Simulated seconds per wall second are reported too.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr double kCs1Octets = 20;

// The directory of this program (gprs_stack is built beside it).
std::filesystem::path Here() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

void BM_PingGoodputOverTheWholeStack(benchmark::State& state) {
  const std::filesystem::path stack = Here() / "gprs_stack";
  if (!std::filesystem::exists(stack)) {
    state.SkipWithError("gprs_stack is not built beside this program");
    return;
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("gprs_goodput_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "net.txt") << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=2\n"
                                    "subscriber card\nptmsi C0A1B2C3\n";
  const unsigned pings = static_cast<unsigned>(state.range(0));
  double ratio = 0, goodput = 0, sim_per_wall = 0, span = 0;
  for (auto _ : state) {
    std::filesystem::remove(dir / "flash.img");
    const std::string cmd = stack.string() + " --for 400s --flash " + (dir / "flash.img").string() + " --sim " +
                            (dir / "sim.txt").string() + " --net " + (dir / "net.txt").string() +
                            " --register --gprs --pin 1234 --pdp internet --ping " + std::to_string(pings) +
                            ",1400 2>&1";
    const auto t0 = std::chrono::steady_clock::now();
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) {
      state.SkipWithError("gprs_stack did not start");
      break;
    }
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int rc = pclose(p);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    unsigned long long up = 0, down = 0;
    double blocks = 0;
    const auto at = out.find("goodput: ");
    const std::string want = "ip: pings " + std::to_string(pings) + " sent, " + std::to_string(pings) + " answered";
    if (rc != 0 || at == std::string::npos || out.find(want) == std::string::npos ||
        std::sscanf(out.c_str() + at, "goodput: N-PDU octets up %llu, down %llu in %lf s; PDCH blocks offered %lf", &up,
                    &down, &span, &blocks) != 4 ||
        blocks <= 0) {
      state.SkipWithError("the pings were not all answered");
      break;
    }
    goodput = static_cast<double>(up + down) / span;
    ratio = static_cast<double>(up + down) / (2 * blocks * kCs1Octets);
    sim_per_wall = 400.0 / wall;
  }
  std::filesystem::remove_all(dir);
  state.counters["npdu_octets_per_s"] = goodput;
  state.counters["link_octets_per_s"] = 2 * 12.0 / (52 * 60.0 / 13.0 / 1000.0) * kCs1Octets;
  state.counters["ratio"] = ratio;
  state.counters["span_s"] = span;
  state.counters["sim_per_wall"] = sim_per_wall;
}
BENCHMARK(BM_PingGoodputOverTheWholeStack)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
