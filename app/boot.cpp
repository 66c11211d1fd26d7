#include "boot.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/sysdev.h"
#include "din0init.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "plh.h"

namespace app {

namespace {

struct Options {
  std::string state_dir;
  std::string uart0;    // host endpoint of UART0 ("tcp:PORT", "pty")
  int start_byte = -1;  // answer to the handshake; -1: none (normal start)
  board::PowerOnOptions::Cause cause = board::PowerOnOptions::Cause::kOnKey;
  bool crash_log = false;
} g_opt;

// Restarts of this run (a watchdog reset re-executes the program); a handset
// that keeps failing at start stops instead of looping for ever.
constexpr int kMaxRestarts = 20;

struct StartMode {
  const char* name;
  int byte;
};
constexpr StartMode kStartModes[] = {
    {"normal", -1}, {"tat", 'O'},       {"ssitt", 'X'},     {"ccenter", 'Y'},
    {"mtx", 'Z'},   {"tat-flow", 0xCB}, {"customer", 0xB0},
};

bool parse_start_mode(const char* text, int* out) {
  for (const auto& m : kStartModes) {
    if (!std::strcmp(text, m.name)) {
      *out = m.byte;
      return true;
    }
  }
  char* end = nullptr;
  long v = std::strtol(text, &end, 0);
  if (end != text && *end == '\0' && v >= 0 && v <= 255) {
    *out = static_cast<int>(v);
    return true;
  }
  return false;
}

std::vector<std::uint8_t> read_image(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::uint32_t be32(const std::vector<std::uint8_t>& m, std::size_t at) {
  return static_cast<std::uint32_t>(m[at] << 24 | m[at + 1] << 16 | m[at + 2] << 8 | m[at + 3]);
}

}  // namespace

void boot_usage(std::FILE* f) {
  std::fputs(
      "  --state DIR        keep the RAM a watchdog reset keeps and the PMU in DIR (and the flash\n"
      "                     image, as DIR/flash.img, unless --flash names one)\n"
      "  --start-mode MODE  answer the start-mode handshake: normal, tat, ssitt, ccenter, mtx,\n"
      "                     tat-flow, customer, or a byte value (e.g. 0x41)\n"
      "  --uart0 ENDPOINT   bind UART0 to tcp:PORT (127.0.0.1) or pty; a PC tool answers the handshake\n"
      "  --power-on CAUSE   onkey (default), wakeup, charger or none\n"
      "  --crash-log        list the crash log of the flash image and exit\n",
      f);
}

bool boot_parse_option(int argc, char** argv, int& i, std::string* error) {
  const char* a = argv[i];
  auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
  if (!std::strcmp(a, "--state")) {
    const char* v = value();
    if (!v) return *error = "--state needs a directory", true;
    g_opt.state_dir = v;
    return true;
  }
  if (!std::strcmp(a, "--start-mode")) {
    const char* v = value();
    if (!v || !parse_start_mode(v, &g_opt.start_byte)) *error = "bad start mode";
    return true;
  }
  if (!std::strcmp(a, "--uart0")) {
    const char* v = value();
    if (!v) return *error = "--uart0 needs an endpoint", true;
    g_opt.uart0 = v;
    return true;
  }
  if (!std::strcmp(a, "--power-on")) {
    const char* v = value();
    using C = board::PowerOnOptions::Cause;
    if (v && !std::strcmp(v, "onkey"))
      g_opt.cause = C::kOnKey;
    else if (v && !std::strcmp(v, "wakeup"))
      g_opt.cause = C::kWakeUp;
    else if (v && !std::strcmp(v, "charger"))
      g_opt.cause = C::kCharger;
    else if (v && !std::strcmp(v, "none"))
      g_opt.cause = C::kNone;
    else
      *error = "bad power-on cause";
    return true;
  }
  if (!std::strcmp(a, "--crash-log")) {
    g_opt.crash_log = true;
    return true;
  }
  return false;
}

bool boot_list_crash_log_requested() { return g_opt.crash_log; }

std::string boot_flash_image(const char* option_value, bool given) {
  if (!g_opt.state_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(g_opt.state_dir, ec);
  }
  if (given || g_opt.state_dir.empty()) return option_value;
  return (std::filesystem::path(g_opt.state_dir) / "flash.img").string();
}

int boot_list_crash_log(const std::string& image) {
  std::vector<std::uint8_t> m = read_image(image);
  if (m.size() < 0x800000) {
    std::printf("crash log: no flash image at %s\n", image.c_str());
    return 0;
  }
  // The log, or its scratch copy when a rewrite was cut (count not valid).
  auto count_at = [&](std::size_t base) -> std::uint32_t {
    std::uint32_t c = be32(m, base);
    return c >= 1 && c <= DIN_CRASH_LOG_MAX ? c : 0;
  };
  std::size_t base = DIN_CRASH_LOG;
  std::uint32_t n = count_at(base);
  if (n == 0 && count_at(DIN_CRASH_LOG_SCRATCH) != 0) {
    base = DIN_CRASH_LOG_SCRATCH;
    n = count_at(base);
  }
  std::printf("crash log: %u record%s%s\n", n, n == 1 ? "" : "s",
              base == DIN_CRASH_LOG ? "" : " (from the scratch copy)");
  for (std::uint32_t r = 0; r < n; ++r) {
    std::size_t at = base + 4 + DIN_PM_RECORD_BYTES * r;
    std::uint32_t w0 = be32(m, at), w1 = be32(m, at + 4), code = be32(m, at + 8);
    std::printf("%2u  code 0x%08X%s  date 20%02u-%02u-%02u %02u:%02u  %s\n", r + 1, code,
                code == DIN_CODE_WATCHDOG_ALONE ? " (watchdog expiry)" : "", (w1 >> 24) & 0xFF, (w1 >> 16) & 0xFF,
                (w1 >> 8) & 0xFF, w1 & 0xFF, (w0 >> 24) & 0xFF, (w0 & 1) ? "in interrupt" : "in task");
  }
  return 0;
}

bool boot_power_on(int argc, char** argv) {
  board::SystemDevices& d = board::sys();
  d.power_on({g_opt.state_dir, g_opt.cause});

  // A watchdog reset starts the program afresh with the same options.
  static std::vector<char*> args(argv, argv + argc);
  args.push_back(nullptr);
  d.reset_power.set_action([](board::ResetKind kind) {
    if (kind == board::ResetKind::kPowerOff) {
      std::fprintf(stderr, "handset: switched off\n");
      std::fflush(nullptr);
      std::_Exit(0);
    }
    const char* count = std::getenv("HANDSET_RESTARTS");
    int restarts = count ? std::atoi(count) : 0;
    std::fprintf(stderr, "handset: watchdog reset\n");
    std::fflush(nullptr);
    if (restarts >= kMaxRestarts) {
      std::fprintf(stderr, "handset: %d restarts in this run, stopping\n", restarts);
      std::_Exit(3);
    }
    std::string next = std::to_string(restarts + 1);
    setenv("HANDSET_RESTARTS", next.c_str(), 1);
    execv("/proc/self/exe", args.data());
    std::fprintf(stderr, "handset: cannot restart: %s\n", std::strerror(errno));
    std::_Exit(3);
  });

  if (!g_opt.uart0.empty()) {
    std::string error;
    if (!d.bind_uart0(g_opt.uart0, &error)) {
      std::fprintf(stderr, "handset: UART0: %s\n", error.c_str());
      return false;
    }
    std::fprintf(stderr, "handset: UART0 on %s; waiting up to 10 s for the PC tool\n",
                 d.uart0_endpoint()->where().c_str());
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!d.uart0_endpoint()->connected() && std::chrono::steady_clock::now() < until) {
      d.uart0_endpoint()->pump();  // the board accepts the client
      if (!d.uart0_endpoint()->connected()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  } else if (g_opt.start_byte >= 0) {
    // The PC side of the handshake: answers the first 'I' with the chosen byte.
    static bool answered = false;
    d.uart0.add_tx_listener([&d](std::uint8_t byte) {
      if (byte != DIN_HANDSHAKE_PROMPT || answered) return;
      answered = true;
      const std::uint8_t reply = static_cast<std::uint8_t>(g_opt.start_byte);
      d.uart0.feed(std::span<const std::uint8_t>(&reply, 1));
    });
  }
  return true;
}

void boot_start() { din0_00Startup(); }

namespace {
// Steps of the environment manager's start sequence, seen as the requests the
// not-yet-built neighbours receive, in order; the last is its end.
struct StartStep {
  std::uint8_t process;
  std::uint16_t type;
  const char* done;
};
constexpr StartStep kStartSteps[] = {
    {19, 0x6090, "parameter store loaded, DSP started; serial medium switch asked"},
    {71, 0x0A26, "serial medium switch started; file volume asked"},
    {58, 0x3A00, "file volume mounted, error log read; battery manager asked"},
    {34, 0x0A0D, "start cause sent to the access process"},
};
constexpr std::size_t kNbStartSteps = sizeof(kStartSteps) / sizeof(kStartSteps[0]);
std::size_t g_steps_done = 0;
std::uint8_t g_start_cause = 0;
board::Cycles g_start_done_at = 0;
void (*g_next_hook)(std::uint8_t, t_RtkObject*) = nullptr;

void watch_step(std::uint8_t process, t_RtkObject* obj) {
  if (g_next_hook) g_next_hook(process, obj);
  if (g_steps_done >= kNbStartSteps || obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return;
  const t_MsgHeader* m = obj->u_ReceivedObj.p_Message;
  // The test-tool starts skip the battery step: the start cause ends any start.
  const StartStep& last = kStartSteps[kNbStartSteps - 1];
  if (process == last.process && m->v_OperationType == last.type) {
    g_steps_done = kNbStartSteps;
  } else {
    const StartStep& next = kStartSteps[g_steps_done];
    if (process == next.process && m->v_OperationType == next.type) ++g_steps_done;
  }
  if (g_steps_done == kNbStartSteps) {
    g_start_cause = m->v_Length > sizeof(t_MsgHeader) ? *reinterpret_cast<const std::uint8_t*>(m + 1) : 0;
    g_start_done_at = board::the_board().events.now();
  }
}
}  // namespace

void boot_watch_start_sequence() {
  g_next_hook = p_plh_TestHook;
  p_plh_TestHook = watch_step;
}

void boot_report_start_sequence() {
  if (g_steps_done == kNbStartSteps) {
    std::printf("start sequence: completed at %.3f s, start cause 0x%02X sent to the access process\n",
                static_cast<double>(g_start_done_at) / board::kCyclesPerSecond, g_start_cause);
  } else if (!v_dpw_StartMsgSent) {
    std::printf("start sequence: not started (no start message sent to the environment manager)\n");
  } else if (g_steps_done == 0) {
    std::printf("start sequence: stopped after the start message (parameter store or DSP start not done)\n");
  } else {
    std::printf("start sequence: stopped after: %s\n", kStartSteps[g_steps_done - 1].done);
  }
}

}  // namespace app
