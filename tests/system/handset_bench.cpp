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
#include <iterator>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/sysdev.h"
#include "board/net_iwf.h"
#include "board/net_msc.h"
#include "child_result.h"
#include "dcmi.h"
#include "handset.h"
#include "henif.h"
#include "ppp_peer.h"

// The program's scripted network (app/net.h; the look's own net.h comes first on the include path).
namespace app {
board::NetNetwork* net_network();
}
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

// IP goodput over a circuit-switched data call, in simulated time through the whole call:
// registered, `--dcm-test csd:1234` has the data call manager dial a non-transparent 9,600 bit/s
// call and bring the IP stack's PPP client up; the network's remote party is the scripted RFC
// PPP peer (tests/support/data/ppp_peer), which once IPCP is open keeps three ICMP echo requests
// of 1,400 octets in flight to the handset's address; the handset's stack answers each. Goodput is
// the IP octets of the echo replies per simulated second between the first and the last reply;
// it is shown against the 960 octets a second of 9,600 bit/s and against the octets per second
// the link carried uplink in the same span (PPP framing, escapes and all). After the last reply the
// peer ends the link (LCP Terminate-Request): the run holds only when the program printed the
// manager's confirmation with the peer's address and name server and then its asynchronous stop.
struct PppResult {
  double wall_s = 0, sim_s = 0;
  double goodput = 0;    // IP octets per simulated second of the replies
  double link_rate = 0;  // uplink link octets per simulated second, same span
  double up_s = 0;       // simulated time IPCP opened
  unsigned replies = 0;
  int status = -1;
};

constexpr std::size_t kDatagram = 1400, kEchoes = 60, kInFlight = 3;

struct PppBench {
  ppp_peer::Peer peer;
  std::vector<std::uint8_t> pending;  // the peer's octets not yet taken by the network's service
  std::size_t seen = 0;               // client frames looked at
  unsigned sent = 0, replies = 0;
  double first_s = -1, last_s = -1, up_s = -1;
  std::size_t up_at_first = 0, up_at_last = 0;
  bool hooked = false;
  bool hung_up = false, async_stop = false;
  std::chrono::steady_clock::time_point t0;
};
PppBench* g_ppp = nullptr;

double sim_now() { return static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond; }

std::uint16_t inet_sum(const std::uint8_t* p, std::size_t n) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < n; i += 2) sum += static_cast<std::uint32_t>(p[i] << 8 | p[i + 1]);
  if (n & 1) sum += static_cast<std::uint32_t>(p[n - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

// An ICMP echo request (RFC 792) of kDatagram octets from the peer to the client's address.
ppp_peer::Bytes echo_request(std::uint16_t seq, std::uint32_t src, std::uint32_t dst) {
  ppp_peer::Bytes d(kDatagram, 0);
  d[0] = 0x45;
  d[2] = kDatagram >> 8;
  d[3] = kDatagram & 0xFF;
  d[4] = static_cast<std::uint8_t>(seq >> 8);
  d[5] = static_cast<std::uint8_t>(seq);
  d[8] = 64;
  d[9] = 1;
  for (int i = 0; i < 4; ++i) {
    d[12 + i] = static_cast<std::uint8_t>(src >> (24 - 8 * i));
    d[16 + i] = static_cast<std::uint8_t>(dst >> (24 - 8 * i));
  }
  const std::uint16_t h = inet_sum(d.data(), 20);
  d[10] = static_cast<std::uint8_t>(h >> 8);
  d[11] = static_cast<std::uint8_t>(h);
  std::uint8_t* icmp = d.data() + 20;
  icmp[0] = 8;
  icmp[4] = 0x12;
  icmp[6] = static_cast<std::uint8_t>(seq >> 8);
  icmp[7] = static_cast<std::uint8_t>(seq);
  std::uint32_t x = 0x9E3779B9u ^ seq;
  for (std::size_t i = 8; i < kDatagram - 20; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    icmp[i] = static_cast<std::uint8_t>(x);
  }
  const std::uint16_t c = inet_sum(icmp, kDatagram - 20);
  icmp[2] = static_cast<std::uint8_t>(c >> 8);
  icmp[3] = static_cast<std::uint8_t>(c);
  return d;
}

void ppp_finish(int status) {
  PppBench& b = *g_ppp;
  PppResult r;
  r.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - b.t0).count();
  r.sim_s = sim_now();
  r.up_s = b.up_s;
  r.replies = b.replies;
  if (b.replies > 1 && b.last_s > b.first_s) {
    r.goodput = static_cast<double>((b.replies - 1) * kDatagram) / (b.last_s - b.first_s);
    r.link_rate = static_cast<double>(b.up_at_last - b.up_at_first) / (b.last_s - b.first_s);
  }
  r.status = status;
  (void)!write(g_fd, &r, sizeof r);
  close(g_fd);
  _exit(0);
}

void ppp_from_handset(const std::uint8_t* d, std::size_t n) {
  PppBench& b = *g_ppp;
  b.peer.feed(d, n);
  for (; b.seen < b.peer.from_client.size(); ++b.seen) {
    const ppp_peer::Frame& f = b.peer.from_client[b.seen];
    if (f.proto != ppp_peer::kIp || f.info.size() != kDatagram || f.info[9] != 1 || f.info[20] != 0) continue;
    ++b.replies;
    b.last_s = sim_now();
    b.up_at_last = b.peer.uplink_log.size();
    if (b.first_s < 0) {
      b.first_s = b.last_s;
      b.up_at_first = b.up_at_last;
    }
    if (b.replies == kEchoes && !b.hung_up) {
      b.hung_up = true;
      b.peer.send(ppp_peer::kLcp, ppp_peer::cp(5, 0x77, {}));
    }
  }
}

void ppp_before_block(board::IwfService& s) {
  PppBench& b = *g_ppp;
  if (b.async_stop) ppp_finish(0);  // a block after the application heard of the link's end
  if (b.peer.ipcp_open()) {
    if (b.up_s < 0) b.up_s = sim_now();
    while (b.sent < kEchoes && b.sent - b.replies < kInFlight) {
      ++b.sent;
      b.peer.send(ppp_peer::kIp,
                  echo_request(static_cast<std::uint16_t>(b.sent), b.peer.policy.peer_ip, b.peer.policy.client_ip));
    }
  }
  if (b.pending.empty()) return;
  const std::size_t n = s.from_remote(b.pending.data(), b.pending.size());
  b.pending.erase(b.pending.begin(), b.pending.begin() + static_cast<std::ptrdiff_t>(n));
}

// The first object a placeholder receives comes after the network's attachment: the remote
// party of its data calls becomes the PPP peer.
void ppp_hook(std::uint8_t process, t_RtkObject* obj) {
  PppBench& b = *g_ppp;
  if (process == PROCESS_WNET && obj->v_TypeOfObj == RTK_OBJ_MESSAGE &&
      obj->u_ReceivedObj.p_Message->v_OperationType == MAPI_DCM_ASYNC_STOP_TRANSACTION_IND && b.hung_up)
    b.async_stop = true;
  if (b.hooked || app::net_network() == nullptr) return;
  b.hooked = true;
  b.peer.out = [](const ppp_peer::Bytes& o) { g_ppp->pending.insert(g_ppp->pending.end(), o.begin(), o.end()); };
  app::net_network()->set_iwf_remote(ppp_from_handset, ppp_before_block);
}

void BM_CsdPppGoodput(benchmark::State& s) {
  Dir dir;
  if (!dir.make_card()) {
    s.SkipWithError("the handset did not write its card profile");
    return;
  }
  PppResult last{};
  for (auto _ : s) {
    last = child_result::run<PppResult>([&](int fd) {
      g_fd = fd;
      const int null = open("/dev/null", O_WRONLY);
      const int out = open(dir.file("dcm.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(null, 2);
      static PppBench bench;
      g_ppp = &bench;
      bench.t0 = std::chrono::steady_clock::now();
      static t_plh_Observer hook{ppp_hook, nullptr};
      plh_stub_AddObserver(&hook);
      std::vector<std::string> a = {"handset",
                                    "--flash",
                                    dir.file("flash.img"),
                                    "--sim",
                                    dir.file("sim.txt"),
                                    "--net",
                                    dir.file("net.txt"),
                                    "--register",
                                    "--pin",
                                    "1234",
                                    "--dcm-test",
                                    "csd:1234",
                                    "--for",
                                    "400s"};
      std::vector<char*> argv;
      for (auto& x : a) argv.push_back(x.data());
      argv.push_back(nullptr);
      const int status = handset_main(static_cast<int>(argv.size() - 1), argv.data());
      ppp_finish(status == 0 ? 1 : status);  // the run ended before the last reply
    });
    fs::remove(dir.file("flash.img"));
    if (last.status != 0 || last.replies != kEchoes) {
      s.SkipWithError("the PPP link did not carry every echo, or its end did not reach the application");
      return;
    }
    std::ifstream in(dir.file("dcm.out"));
    const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (printed.find("address 192.0.2.2, DNS 192.0.2.53") == std::string::npos ||
        printed.find("dcm-test: ASYNC_STOP_IND") == std::string::npos) {
      s.SkipWithError("no confirmation with the peer's address and name server, or no asynchronous stop");
      return;
    }
    s.SetIterationTime(last.wall_s);
  }
  s.counters["goodput_octets_per_s"] = last.goodput;
  s.counters["link_octets_per_s"] = last.link_rate;
  s.counters["ratio_to_link"] = last.link_rate > 0 ? last.goodput / last.link_rate : 0;
  s.counters["ratio_to_960"] = last.goodput / 960.0;
  s.counters["ipcp_open_s"] = last.up_s;
  s.counters["sim_s"] = last.sim_s;
}

BENCHMARK(BM_CampedStandbyHour)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallTenMinutes)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataCallHundredKilobytes)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BootToStartEndBlankFlash)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BootToStartEndKeptImage)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsdPppGoodput)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
