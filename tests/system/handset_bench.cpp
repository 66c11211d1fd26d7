// The whole handset program (handset_main(), as `handset` runs it) on the
// built-in network, in simulated seconds per wall-clock second: camped standby
// for an hour, a call of ten minutes, a data call of 100 kB each way, and the host time of a boot up to the
// end of the start sequence (the cost every test case pays first). Each run
// is a fresh process (a forked child), as every handset run is; its output
// goes nowhere.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/sysdev.h"
#include "child_result.h"
#include "handset.h"
#include "henif.h"
#include "plh_stub.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace {

namespace fs = std::filesystem;

// One cell, the card's subscriber, authentication and ciphering; calls answered.
constexpr const char* kNet =
    "cell arfcn=20 mcc=001 mnc=01 lac=1 ci=1 att=0 t3212=10 level=-60\n"
    "subscriber card\n"
    "authenticate yes\n"
    "cipher a5/1\n"
    "mo-call answer\n";

struct Result {
  double wall_s = 0;    // host time of the measured span
  double sim_s = 0;     // simulated time of the measured span
  double asleep_s = 0;  // time in deep sleep
  int status = -1;      // handset_main's answer (0: the run ended as asked)
};

int g_fd = -1;
std::chrono::steady_clock::time_point g_t0;
bool g_stop_at_start_end = false;

void send(const Result& r) {
  (void)!write(g_fd, &r, sizeof r);
  close(g_fd);
}

// The start sequence ends with the start cause sent to the access process.
void start_end_hook(std::uint8_t process, t_RtkObject* obj) {
  if (!g_stop_at_start_end || process != PROCESS_ACC || obj->v_TypeOfObj != RTK_OBJ_MESSAGE ||
      obj->u_ReceivedObj.p_Message->v_OperationType != MOBI_ENV_START_IND)
    return;
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - g_t0;
  send({wall.count(), static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond, 0, 0});
  _exit(0);
}

// Runs `handset` with `args` in a child; with `to_start_end` the span ends
// with the start sequence, else with the run.
Result run(const std::vector<std::string>& args, bool to_start_end) {
  return child_result::run<Result>([&](int fd) {
    g_fd = fd;
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<std::string> a = {"handset"};
    a.insert(a.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    g_stop_at_start_end = to_start_end;
    static t_plh_Observer start_end{start_end_hook, nullptr};
    plh_stub_AddObserver(&start_end);  // before the watches handset_main adds
    g_t0 = std::chrono::steady_clock::now();
    const int status = handset_main(static_cast<int>(argv.size() - 1), argv.data());
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - g_t0;
    std::fflush(stdout);
    send({wall.count(), static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond,
          static_cast<double>(board::sys().sleep_timer.time_asleep()) / board::kCyclesPerSecond, status});
    _exit(0);
  });
}

// A directory of its own for each run: the network, the card's profile (the
// default test card, written by the handset itself), a flash image.
struct Dir {
  fs::path path;
  Dir() {
    char tmpl[] = "/tmp/handset-bench-XXXXXX";
    if (mkdtemp(tmpl) != nullptr) path = tmpl;
    std::ofstream(path / "net.txt") << kNet;
  }
  ~Dir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string file(const char* name) const { return (path / name).string(); }
  bool make_card() const {
    return run({"--sim", file("sim.txt"), "--flash", file("card.img"), "--for", "0s"}, false).status == 0;
  }
};

// Over every iteration: simulated seconds per wall second, and the last run's
// simulated span and share asleep.
void report(benchmark::State& s, const Result& last, double sim_total, double wall_total) {
  s.counters["sim_s_per_wall_s"] = sim_total / wall_total;
  s.counters["sim_s"] = last.sim_s;
  s.counters["asleep_pct"] = last.sim_s > 0 ? 100.0 * last.asleep_s / last.sim_s : 0;
}

using Args = std::vector<std::string> (*)(const Dir&);

void measure(benchmark::State& s, Args extra, bool card, bool to_start_end, bool keep_image) {
  Dir dir;
  if (card && !dir.make_card()) {
    s.SkipWithError("the handset did not write its card profile");
    return;
  }
  auto once = [&] {
    if (!keep_image) fs::remove(dir.file("flash.img"));
    std::vector<std::string> args = {"--flash", dir.file("flash.img")};
    if (card) args.insert(args.end(), {"--sim", dir.file("sim.txt")});
    const std::vector<std::string> more = extra(dir);
    args.insert(args.end(), more.begin(), more.end());
    return run(args, to_start_end);
  };
  if (keep_image) once();  // the image a first boot leaves
  Result last{};
  double sim_total = 0, wall_total = 0;
  for (auto _ : s) {
    last = once();
    if (last.wall_s <= 0 || last.status != 0) {
      s.SkipWithError("the handset run did not end as asked");
      return;
    }
    s.SetIterationTime(last.wall_s);
    sim_total += last.sim_s;
    wall_total += last.wall_s;
  }
  report(s, last, sim_total, wall_total);
}

// Registered on the scripted cell, no traffic: the handset sleeps between its paging blocks.
void BM_CampedStandbyHour(benchmark::State& s) {
  measure(
      s,
      [](const Dir& d) -> std::vector<std::string> {
        return {"--net", d.file("net.txt"), "--register", "--pin", "1234", "--for", "1h"};
      },
      true, false, false);
}
// Registered, then a call answered at once and held for ten minutes.
void BM_CallTenMinutes(benchmark::State& s) {
  measure(
      s,
      [](const Dir& d) -> std::vector<std::string> {
        return {"--net", d.file("net.txt"), "--register", "--pin", "1234", "--call",
                "1002",  "--hangup",        "600",        "--for", "615s"};
      },
      true, false, false);
}
// Registered, then a non-transparent data call from the AT line carrying 100 kB each way
// (`--csd-test`: the PC and the remote party played by the program; about 86 s of the run's 130).
void BM_DataCallHundredKilobytes(benchmark::State& s) {
  measure(
      s,
      [](const Dir& d) -> std::vector<std::string> {
        return {"--net",      d.file("net.txt"),   "--register", "--pin", "1234",
                "--csd-test", "1234,bytes=102400", "--for",      "130s"};
      },
      true, false, false);
}
// Power-on to the end of the start sequence, on a blank flash (the store is
// formatted, as in most test cases) and on the image a first boot left.
std::vector<std::string> boot_args(const Dir&) { return {"--for", "10s"}; }
void BM_BootToStartEndBlankFlash(benchmark::State& s) { measure(s, boot_args, false, true, false); }
void BM_BootToStartEndKeptImage(benchmark::State& s) { measure(s, boot_args, false, true, true); }

BENCHMARK(BM_CampedStandbyHour)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallTenMinutes)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataCallHundredKilobytes)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BootToStartEndBlankFlash)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BootToStartEndKeptImage)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
