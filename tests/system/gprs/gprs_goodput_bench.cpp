// Goodput of IP over the whole GPRS stack on the scripted network: `handset` (the handset's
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
//
// Long one-way transfers (BM_StreamGoodputOnFourPdchs): four PDCHs (timeslots 2 to 5, the PACCH
// on 4), a class 12 handset, CS-2 both ways; `handset --stream` sends 200 UDP datagrams of
// 1,400 octets up to the GGSN or down from it, at most 12 on the way, in an unacknowledged (class
// 3) or acknowledged (class 2) context. IP octets per simulated second from the first datagram
// sent to the last arrived, against the allocation: the timeslots the TBFs of that direction used
// (12 blocks per 52-multiframe each) times the 30 data octets of a CS-2 block. The goal is 0.95 of
// the allocation less the headers: the share of IP octets in the LLC frames (SNDCP and LLC
// headers, FCS) with one length indicator octet per frame. Simulated/wall time over the run.
// The PCU runs concurrent uplink and downlink TBFs (its default, rows concurrent:1), or one TBF at
// a time (`pcu concurrent=0`, an operator's choice, rows concurrent:0): in an acknowledged context
// every LLC I frame's acknowledgement goes the other way. It keeps an idle acknowledged downlink
// TBF open for 2 s (`pcu dl-idle=2000`, osmo-pcu's dl-tbf-idle-time).
//
// Where the acknowledged rows' blocks go (traced over the air, GSMTAP). Concurrent TBFs, up: the
// uplink TBF runs without a break on the one timeslot class 12 leaves beside the four receptions
// of the idle downlink TBF the SGSN's RR frames keep open (Sum 5); of its blocks about 4 % carry the
// answers to the polls of the blocks carrying the RRs (one each, 420 answers beside 9,483 data
// blocks). The idle TBF's filler blocks ask for no answer while the uplink runs (before, polled
// every 16 blocks, their answers took another ~12 % of that timeslot: ratio 0.828, now 0.944).
// Concurrent, down: every I frame asks for an acknowledgement, so about one uplink TBF per two RRs;
// the PACKET UPLINK ASSIGNMENT and final PACKET UPLINK ACK/NACK of each take the PACCH's timeslot
// from the data (a last block the handset sends again once a USF lets it brings no second final
// acknowledgement). One TBF at a time, up: the downlink TBF is held while the uplink one runs, so
// the SGSN's RR frames wait for the uplink TBF's end; each LLC window (kU 4, two datagrams, 95
// CS-2 blocks) is one uplink TBF, and the next one starts 0.40 s after its last block (final
// acknowledgement and its control acknowledgement 0.10 s, the RR to the PACKET UPLINK ASSIGNMENT
// 0.24 s, the first block 0.06 s after the assignment) in a cycle of 2.28 s. One TBF at a time,
// down: nearly every RR takes an uplink TBF of its own while the downlink is held for it (0.457).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr double kCs1Octets = 20;

// The handset program of this build (this program is built in its tests/ directory).
std::filesystem::path Handset() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "handset";
}

// Runs `cmd`: its output into `out`, its wall time into `wall`, pclose's status into `rc`; false
// (the benchmark skipped) when it did not start.
bool Run(benchmark::State& state, const std::string& cmd, std::string* out, double* wall, int* rc) {
  const auto t0 = std::chrono::steady_clock::now();
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) {
    state.SkipWithError("handset did not start");
    return false;
  }
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out->append(buf, n);
  *rc = pclose(p);
  *wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return true;
}

void BM_PingGoodputOverTheWholeStack(benchmark::State& state) {
  const std::filesystem::path stack = Handset();
  if (!std::filesystem::exists(stack)) {
    state.SkipWithError("handset is not built in this tree");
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
                            " --register --gprs --pin 1234 --dcm-test gprs:apn=internet --ping " +
                            std::to_string(pings) + ",1400 2>&1";
    std::string out;
    double wall = 0;
    int rc = 0;
    if (!Run(state, cmd, &out, &wall, &rc)) break;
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

constexpr double kCs2Octets = 30;
constexpr double kBlocksPerS = 12.0 / (52 * 60.0 / 13.0 / 1000.0);  // one PDCH, one direction

// Arg 0: 1 up, 0 down; arg 1: 1 acknowledged (reliability class 2), 0 unacknowledged (3); arg 2:
// 1 concurrent TBFs in the PCU (its default), 0 one at a time (`pcu concurrent=0`).
void BM_StreamGoodputOnFourPdchs(benchmark::State& state) {
  const std::filesystem::path stack = Handset();
  if (!std::filesystem::exists(stack)) {
    state.SkipWithError("handset is not built in this tree");
    return;
  }
  const bool up = state.range(0) != 0, acknowledged = state.range(1) != 0, concurrent = state.range(2) != 0;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("gprs_stream_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "net.txt")
      << "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 level=-60 gprs=si13 rac=90 nmo=2 pdch=4,2,3,5\n"
         "subscriber card\nptmsi C0A1B2C3\npdp-reliability "
      << (acknowledged ? "2" : "3") << "\npcu ms-class=12 cs-up=2 cs-down=2 dl-idle=2000"
      << (concurrent ? "" : " concurrent=0") << "\n";
  constexpr unsigned kCount = 200, kSize = 1400;
  constexpr double kRunS = 300;
  double ratio = 0, goal = 0, goodput = 0, sim_per_wall = 0, span = 0, timeslots = 0;
  unsigned arrived = 0;
  for (auto _ : state) {
    std::filesystem::remove(dir / "flash.img");
    const std::string cmd =
        stack.string() + " --for " + std::to_string(static_cast<int>(kRunS)) + "s --flash " +
        (dir / "flash.img").string() + " --sim " + (dir / "sim.txt").string() + " --net " + (dir / "net.txt").string() +
        " --register --gprs --pin 1234 --dcm-test gprs:apn=internet --ping 1,100" + " --multislot-class 12 --stream " +
        (up ? "up," : "down,") + std::to_string(kCount) + "," + std::to_string(kSize) + " 2>&1";
    std::string out;
    double wall = 0;
    int rc = 0;
    if (!Run(state, cmd, &out, &wall, &rc)) break;
    char way[8] = {};
    unsigned sent = 0, size = 0;
    unsigned long long llc[2] = {}, frames[2] = {};
    unsigned blocks[2][8] = {};
    const auto at = out.find("stream: ");
    const auto ts_at = out.find("downlink data blocks by timeslot ");
    if (rc != 0 || at == std::string::npos || ts_at == std::string::npos ||
        std::sscanf(out.c_str() + at,
                    "stream: %7s %u of %u octets sent, %u arrived in %lf s; LLC octets down %llu in %llu frames, up "
                    "%llu in %llu frames",
                    way, &sent, &size, &arrived, &span, &llc[0], &frames[0], &llc[1], &frames[1]) != 9 ||
        std::sscanf(out.c_str() + ts_at,
                    "downlink data blocks by timeslot %u %u %u %u %u %u %u %u; uplink data blocks by timeslot %u %u "
                    "%u %u %u %u %u %u",
                    &blocks[0][0], &blocks[0][1], &blocks[0][2], &blocks[0][3], &blocks[0][4], &blocks[0][5],
                    &blocks[0][6], &blocks[0][7], &blocks[1][0], &blocks[1][1], &blocks[1][2], &blocks[1][3],
                    &blocks[1][4], &blocks[1][5], &blocks[1][6], &blocks[1][7]) != 16 ||
        arrived < 2 || span <= 0) {
      state.SkipWithError("no transfer");
      break;
    }
    // The direction's timeslots: those that carried a tenth of its data blocks or more.
    const int d = up ? 1 : 0;
    unsigned total = 0;
    for (unsigned b : blocks[d]) total += b;
    timeslots = 0;
    for (unsigned b : blocks[d]) timeslots += b * 10 >= total ? 1 : 0;
    const double ip = static_cast<double>(arrived) * size;
    goodput = ip / span;
    ratio = goodput / (timeslots * kBlocksPerS * kCs2Octets);
    goal = 0.95 * ip / static_cast<double>(llc[d] + frames[d]);
    sim_per_wall = kRunS / wall;
  }
  std::filesystem::remove_all(dir);
  state.counters["arrived"] = arrived;
  state.counters["timeslots"] = timeslots;
  state.counters["ip_octets_per_s"] = goodput;
  state.counters["ratio"] = ratio;
  state.counters["goal"] = goal;
  state.counters["span_s"] = span;
  state.counters["sim_per_wall"] = sim_per_wall;
}
BENCHMARK(BM_StreamGoodputOnFourPdchs)
    ->ArgNames({"up", "acknowledged", "concurrent"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
