// Goodput of a PC's TCP upload through the handset's dial-up (BM_DialUpUploadGoodput): pppd inside
// user-mode Linux dials ATD*99# on `handset --realtime --at pty` and sends 1 MiB by TCP to a host
// server behind the built-in network's GGSN (the peer case PppUmlPeer.
// AMegabyteTcpUploadThroughTheHandsetArrivesWhole, run here as a child). Four PDCHs, CS-1, a class
// 12 handset. The PC sends far faster than the radio carries; the figure is the upload's TCP
// octets against the RLC data the radio's uplink blocks of the same run carried (the capture's
// uplink data blocks, 20 octets each in CS-1): the share of the allocation's capacity that
// reaches the server as the PC's data. Goal: 0.8.
//
// Real time and a real peer: it runs only where the peer tests run (HANDSET_PPP_PEER set, user-mode
// Linux, pppd, network namespaces); elsewhere it reports itself skipped.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void BM_DialUpUploadGoodput(benchmark::State& state) {
  const std::filesystem::path peer =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "test_firmware_DATA_ipstack_ppp";
  if (std::getenv("HANDSET_PPP_PEER") == nullptr || !std::filesystem::exists(peer)) {
    state.SkipWithError("runs with the peer tests (HANDSET_PPP_PEER=1 and the PPP peer cases built)");
    return;
  }
  double seconds = 0, octets_per_s = 0, ratio = 0;
  unsigned timeslots = 0, blocks = 0;
  for (auto _ : state) {
    const std::string cmd =
        peer.string() + " --gtest_filter=PppUmlPeer.AMegabyteTcpUploadThroughTheHandsetArrivesWhole 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) {
      state.SkipWithError("the peer case did not start");
      break;
    }
    std::string out;
    char line[512];
    while (std::fgets(line, sizeof line, p) != nullptr) out += line;
    const int rc = pclose(p);
    const auto at = out.find("upload: 1 MiB in ");
    if (rc != 0 || at == std::string::npos ||
        std::sscanf(out.c_str() + at,
                    "upload: 1 MiB in %lf s, %lf octets/s; %u uplink data blocks on %u timeslots: %lf", &seconds,
                    &octets_per_s, &blocks, &timeslots, &ratio) != 5) {
      state.SkipWithError(out.find("SKIPPED") != std::string::npos ? "no peer here" : "the upload failed");
      break;
    }
  }
  state.counters["seconds"] = seconds;
  state.counters["tcp_octets_per_s"] = octets_per_s;
  state.counters["uplink_timeslots"] = timeslots;
  state.counters["uplink_blocks"] = blocks;
  state.counters["ratio"] = ratio;
  state.counters["goal"] = 0.8;
}
BENCHMARK(BM_DialUpUploadGoodput)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
