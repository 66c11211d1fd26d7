#include "boot.h"
#include "send_watch.h"
#include "henif.h"
#include "henseq.h"
#include "keys.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/host_file.h"
#include "board/sysdev.h"
#include "din0init.h"
#include "din1exce.h"
#include "din3def.h"
#include "dpw0sleep.h"
#include "hfd2pro.h"
#include "hfd3sect.h"
#include "options.h"
#include "plh_stub.h"
#include "rtkconf.h"
#include "rtkgener.h"

namespace app {

namespace {

struct Options {
  std::string state_dir;
  std::string uart0;        // host endpoint of UART0 ("tcp:PORT", "pty")
  std::string uart0_lines;  // UART0's modem lines as text ("tcp:PORT")
  std::string at;           // UART0 as the AT command line ("tcp:PORT", "pty"), DTR held up
  int start_byte = -1;      // answer to the handshake; -1: none (normal start)
  board::PowerOnOptions::Cause cause = board::PowerOnOptions::Cause::kOnKey;
  bool crash_log = false;
  // --raise-error: a blocking error for trying the restart path.
  std::uint32_t raise_code = 0;
  board::Cycles raise_at = 0;
  bool raise = false;
} g_opt;

// Restarts of this run (a watchdog reset re-executes the program); a handset
// that keeps failing at start stops instead of looping for ever.
constexpr int kMaxRestarts = 20;
std::vector<char*> g_args;  // the command line, for the restart

// Reports of the parameter store (module 0x41) until its start-up check is over.
std::vector<std::uint32_t> g_store_reports;
bool g_store_reported = false;
bool g_store_was_blank = false;
t_din3_ReportHook g_next_report = nullptr;
// The PPP server's report of a PC's datagram dropped at its uplink bound (data pool 23 full).
constexpr u32 kPppUplinkDropped = 0xDC0407CC;
unsigned g_ppp_dropped = 0;
void note_report(u8 vp_Type, u32 vp_Code) {
  if (g_next_report) g_next_report(vp_Type, vp_Code);
  if (!g_store_reported && (vp_Code >> 24) == 0x41 && g_store_reports.size() < 256) g_store_reports.push_back(vp_Code);
  // Shown as it happens, so that a PC's tool on the AT line can account for every datagram.
  if (vp_Code == kPppUplinkDropped)
    std::printf("ppp: uplink datagram dropped at the pool's bound (%u so far)\n", ++g_ppp_dropped);
}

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

// "CODE@TIME": a 32-bit error code and a duration.
bool parse_raise(const char* text, std::string* error) {
  const char* at = std::strchr(text, '@');
  if (!at) return *error = "--raise-error: '" + std::string(text) + "' is not CODE@TIME", false;
  std::string code(text, at);
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(code.c_str(), &end, 0);
  if (code.empty() || *end != '\0' || errno != 0 || v > 0xFFFFFFFFull || code[0] == '-')
    return *error = "--raise-error: code '" + code + "' is not a 32-bit number", false;
  std::string why;
  if (!parse_duration(at + 1, &g_opt.raise_at, &why)) return *error = "--raise-error: " + why, false;
  g_opt.raise_code = static_cast<std::uint32_t>(v);
  g_opt.raise = true;
  return true;
}

std::uint32_t be32(const std::vector<std::uint8_t>& m, std::size_t at) {
  return static_cast<std::uint32_t>(m[at] << 24 | m[at + 1] << 16 | m[at + 2] << 8 | m[at + 3]);
}

}  // namespace

void boot_usage(std::FILE* f) {
  std::fputs(
      "  --state DIR        keep the RAM a watchdog reset keeps and the PMU in DIR (and the flash\n"
      "                     image, as DIR/flash.img, unless --flash names one); each file there is\n"
      "                     used only as a regular file of its exact size (the PMU 261 bytes)\n"
      "  --start-mode MODE  answer the start-mode handshake: normal, tat, ssitt, ccenter, mtx,\n"
      "                     tat-flow, customer, or a byte value (e.g. 0x41)\n"
      "  --uart0 ENDPOINT   bind UART0 to tcp:PORT (127.0.0.1) or pty; a PC tool answers the handshake\n"
      "  --at ENDPOINT      bind UART0 to tcp:PORT (127.0.0.1) or pty as the AT command line, DTR held\n"
      "                     up, so that modem programs (gammu, pppd) connect; the path is printed\n"
      "  --uart0-lines tcp:PORT  UART0's modem lines as text on 127.0.0.1:PORT: send \"DTR 1\", \"DTR 0\",\n"
      "                     \"?\"; read \"DCD 1\", \"DCD 0\" and the state line\n"
      "  --power-on CAUSE   onkey (default), wakeup, charger or none\n"
      "  --crash-log        list the crash log of the flash image and exit\n"
      "  --raise-error CODE@TIME  raise blocking error CODE in the first process that runs at or after\n"
      "                     simulated TIME (at interrupt level when none runs within 100 ms), in every\n"
      "                     life of the run: tries the restart path\n",
      f);
}

bool boot_parse_option(int argc, char** argv, int& i, std::string* error) {
  const char* a = argv[i];
  auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
  if (!std::strcmp(a, "--state")) {
    const char* v = value();
    if (!v) return *error = "--state needs a directory", true;
    if (!*v) return *error = "--state: empty directory name", true;
    g_opt.state_dir = v;
    return true;
  }
  if (!std::strcmp(a, "--start-mode")) {
    const char* v = value();
    if (!v)
      *error = "--start-mode needs a mode";
    else if (!parse_start_mode(v, &g_opt.start_byte))
      *error = "--start-mode: unknown mode '" + std::string(v) + "'";
    return true;
  }
  if (!std::strcmp(a, "--uart0")) {
    const char* v = value();
    if (!v) return *error = "--uart0 needs an endpoint (tcp:PORT or pty)", true;
    if (std::string why; !check_endpoint(v, &why)) return *error = "--uart0: " + why, true;
    g_opt.uart0 = v;
    return true;
  }
  if (!std::strcmp(a, "--at")) {
    const char* v = value();
    if (!v) return *error = "--at needs an endpoint (tcp:PORT or pty)", true;
    if (std::string why; !check_endpoint(v, &why)) return *error = "--at: " + why, true;
    g_opt.at = v;
    return true;
  }
  if (!std::strcmp(a, "--uart0-lines")) {
    const char* v = value();
    if (!v) return *error = "--uart0-lines needs tcp:PORT", true;
    if (std::string why; std::strncmp(v, "tcp:", 4) != 0 || !check_endpoint(v, &why))
      return *error = std::string("--uart0-lines: ") + (why.empty() ? "needs tcp:PORT" : why), true;
    g_opt.uart0_lines = v;
    return true;
  }
  if (!std::strcmp(a, "--power-on")) {
    const char* v = value();
    using C = board::PowerOnOptions::Cause;
    if (!v)
      *error = "--power-on needs a cause (onkey, wakeup, charger or none)";
    else if (!std::strcmp(v, "onkey"))
      g_opt.cause = C::kOnKey;
    else if (!std::strcmp(v, "wakeup"))
      g_opt.cause = C::kWakeUp;
    else if (!std::strcmp(v, "charger"))
      g_opt.cause = C::kCharger;
    else if (!std::strcmp(v, "none"))
      g_opt.cause = C::kNone;
    else
      *error = "--power-on: unknown cause '" + std::string(v) + "' (onkey, wakeup, charger or none)";
    return true;
  }
  if (!std::strcmp(a, "--crash-log")) {
    g_opt.crash_log = true;
    return true;
  }
  if (!std::strcmp(a, "--raise-error")) {
    const char* v = value();
    if (!v) return *error = "--raise-error needs CODE@TIME", true;
    parse_raise(v, error);
    return true;
  }
  return false;
}

bool boot_list_crash_log_requested() { return g_opt.crash_log; }

std::string boot_state_dir() { return g_opt.state_dir; }

bool boot_flash_image(const char* option_value, bool given, std::string* image) {
  if (!g_opt.state_dir.empty()) {
    // The state directory is made when missing; anything else by that name is refused.
    std::error_code ec;
    const std::filesystem::path dir(g_opt.state_dir);
    auto st = std::filesystem::status(dir, ec);
    if (std::filesystem::exists(st) && !std::filesystem::is_directory(st)) {
      std::fprintf(stderr, "handset: --state %s: not a directory\n", g_opt.state_dir.c_str());
      return false;
    }
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      std::fprintf(stderr, "handset: --state %s: cannot create the directory (%s)\n", g_opt.state_dir.c_str(),
                   ec.message().c_str());
      return false;
    }
    // What a reset keeps is written there: a directory that cannot take it is refused now.
    if (::access(g_opt.state_dir.c_str(), W_OK | X_OK) != 0) {
      std::fprintf(stderr, "handset: --state %s: cannot write there (%s)\n", g_opt.state_dir.c_str(),
                   std::strerror(errno));
      return false;
    }
  }
  *image = given || g_opt.state_dir.empty() ? std::string(option_value)
                                            : (std::filesystem::path(g_opt.state_dir) / "flash.img").string();
  return true;
}

namespace {
// The locks of a restarted program's earlier life, handed over through exec:
// their descriptors, comma-separated.
constexpr const char* kLocksVariable = "HANDSET_LOCKS";
}  // namespace

bool boot_lock_kept_files(const std::string& image) {
  static bool adopted = false;
  if (!adopted) {
    adopted = true;
    if (const char* list = std::getenv(kLocksVariable)) {
      std::vector<int> fds;
      for (const char* p = list; *p;) {
        char* end = nullptr;
        long fd = std::strtol(p, &end, 10);
        if (end == p) break;
        if (fd >= 0 && fd < 65536) fds.push_back(static_cast<int>(fd));
        p = *end == ',' ? end + 1 : end;
      }
      board::adopt_host_locks(fds);
      ::unsetenv(kLocksVariable);
    }
  }
  std::string why;
  if (!g_opt.state_dir.empty() && !board::lock_host_file(g_opt.state_dir, &why)) {
    std::fprintf(stderr, "handset: --state %s: %s; one handset at a time uses it\n", g_opt.state_dir.c_str(),
                 why.c_str());
    return false;
  }
  std::error_code ec;
  if (std::filesystem::is_regular_file(image, ec) && !board::lock_host_file(image, &why)) {
    std::fprintf(stderr, "handset: flash image %s: %s; one handset at a time uses it\n", image.c_str(), why.c_str());
    return false;
  }
  return true;
}

int boot_list_crash_log(const std::string& image) {
  std::error_code ec;
  auto st = std::filesystem::status(image, ec);
  if (!std::filesystem::exists(st)) {
    std::printf("crash log: no flash image at %s\n", image.c_str());
    return 0;
  }
  if (!std::filesystem::is_regular_file(st)) {
    std::fprintf(stderr, "handset: flash image %s: not an image file\n", image.c_str());
    return 1;
  }
  // An image is 8 MiB: no more is read of whatever stands there.
  std::string bytes, why;
  if (!board::read_host_file(image, 0x800000, &bytes, &why)) {
    std::fprintf(stderr, "handset: flash image %s: %s\n", image.c_str(), why.c_str());
    return 1;
  }
  std::vector<std::uint8_t> m(bytes.begin(), bytes.end());
  if (m.size() < 0x800000) {
    std::printf("crash log: no flash image at %s (%zu bytes, not a whole image)\n", image.c_str(), m.size());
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

namespace {

// Where the blocking error being handled was raised, as the kernel's state
// still shows it (everything has stopped since).
std::string describe_blocking() {
  char text[200];
  int n = std::snprintf(text, sizeof text, "blocking error 0x%08X", static_cast<unsigned>(din3ErrorCode));
  const t_RtkTaskDesc* t = p_Rtk_PtrCurrentTask;
  std::string where;
  if (t == nullptr) {
    where = " during start-up, before the kernel ran";
  } else if (v_Rtk_InterruptLevel != 0 || v_Rtk_FiqLevel != 0) {
    where = " at interrupt level (task " + std::to_string(t->v_Id) + " interrupted)";
  } else {
    where = " in task " + std::to_string(t->v_Id);
    std::uint8_t p = t->s_CurrentProcess.v_ProcessName;
    if (p == RTK_NO_PROCESS)
      where += ", outside any process";
    else
      where += std::string(", process ") + (p < RTK_NB_PROCESS_NAMES ? a_ProcessNames[p] : "?") + " (" +
               std::to_string(p) + ") instance " + std::to_string(t->s_CurrentProcess.v_FsmInstance);
  }
  return std::string(text, static_cast<std::size_t>(n)) + where;
}

// The environment manager switches the handset off after this many blocking
// errors without a quiet minute between them.
constexpr unsigned kBlockingErrorsBeforeSwitchOff = 3;

void reset_action(board::ResetKind kind) {
  keys_restore_terminal();
  if (kind == board::ResetKind::kPowerOff) {
    // The last blocking error of an earlier life of this run, passed on by its restart.
    const char* last = std::getenv("HANDSET_LAST_STOP");
    if (v_din3_Stopped) {
      std::fprintf(stderr, "handset: switched off by %s\n", describe_blocking().c_str());
    } else if (v_din_NbGeneralDefense >= kBlockingErrorsBeforeSwitchOff) {
      // Without the restart's note (a new run on a kept state), the code kept in the protected RAM.
      char code[40];
      std::snprintf(code, sizeof code, "blocking error 0x%08X", static_cast<unsigned>(v_din_ErrorCode));
      std::fprintf(stderr, "handset: switched off after %u blocking errors in a row; the last: %s\n",
                   static_cast<unsigned>(v_din_NbGeneralDefense), last ? last : code);
    } else {
      std::fprintf(stderr, "handset: switched off\n");
      std::fflush(nullptr);
      std::_Exit(0);
    }
    std::fflush(nullptr);
    std::_Exit(3);
  }
  const char* count = std::getenv("HANDSET_RESTARTS");
  int restarts = count ? std::atoi(count) : 0;
  std::string why = v_din3_Stopped ? describe_blocking() : "the watchdog expired (no blocking error)";
  std::fprintf(stderr, "handset: watchdog reset: %s\n", why.c_str());
  std::fflush(nullptr);
  if (restarts >= kMaxRestarts) {
    std::fprintf(stderr, "handset: %d restarts in this run, stopping\n", restarts);
    std::_Exit(3);
  }
  std::string next = std::to_string(restarts + 1);
  setenv("HANDSET_RESTARTS", next.c_str(), 1);
  // The last blocking error travels to the next life (for its switch-off message).
  if (v_din3_Stopped) setenv("HANDSET_LAST_STOP", why.c_str(), 1);
  // So do the locks on what the handset keeps: released for the exec, another
  // handset could take them before the next life asks again.
  std::string locks;
  for (int fd : board::host_lock_descriptors()) {
    ::fcntl(fd, F_SETFD, 0);
    locks += (locks.empty() ? "" : ",") + std::to_string(fd);
  }
  if (!locks.empty()) setenv(kLocksVariable, locks.c_str(), 1);
  execv("/proc/self/exe", g_args.data());
  std::fprintf(stderr, "handset: cannot restart: %s\n", std::strerror(errno));
  std::_Exit(3);
}

}  // namespace

void boot_modem_line(std::function<void()> line_ready) {
  // The PC's modem line: the AT port opens when the serial driver starts and sees DTR. The
  // boot's start-mode handshake on UART0 (the 'I' prompts, the first byte back choosing a start
  // mode) is no modem's: it is answered here with the normal start (0), and the line reaches
  // the PC only once the start-up has run, so the PC never sees the prompts and nothing it types
  // is taken as a start mode (its first line would be lost, or a test mode chosen).
  board::SystemDevices& d = board::sys();
  d.set_dtr(true);
  // 0: waiting for the prompt, 1: answered, waiting for the boot's echo of the answer, 2: over.
  static int handshake = 0;
  static std::function<void()> ready;
  ready = std::move(line_ready);
  d.uart0.add_tx_listener([&d](std::uint8_t byte) {
    if (handshake == 0 && byte == DIN_HANDSHAKE_PROMPT) {
      handshake = 1;
      const std::uint8_t normal = 0;
      d.uart0.feed(std::span<const std::uint8_t>(&normal, 1));
      return;
    }
    if (handshake == 1 && byte == DIN_HANDSHAKE_PROMPT) {  // the answer came too early: again
      const std::uint8_t normal = 0;
      d.uart0.feed(std::span<const std::uint8_t>(&normal, 1));
      return;
    }
    if (handshake != 1) return;
    handshake = 2;
    board::the_board().cpu.post([] { ready(); });
  });
}

bool boot_power_on(int argc, char** argv) {
  board::SystemDevices& d = board::sys();
  d.power_on({g_opt.state_dir, g_opt.cause});

  // A watchdog reset starts the program afresh with the same options; every
  // reset and switch-off says on stderr what caused it.
  g_args.assign(argv, argv + argc);
  g_args.push_back(nullptr);
  d.reset_power.set_action(reset_action);
  g_next_report = p_din3_ReportHook;
  p_din3_ReportHook = note_report;

  if (!g_opt.uart0_lines.empty()) {
    std::string error;
    if (!d.bind_uart0_lines(g_opt.uart0_lines, &error)) {
      std::fprintf(stderr, "handset: UART0 lines: %s\n", error.c_str());
      return false;
    }
    std::fprintf(stderr, "handset: UART0 modem lines on 127.0.0.1:%u\n", d.uart0_lines()->port());
  }
  if (!g_opt.at.empty() && !g_opt.uart0.empty()) {
    std::fprintf(stderr, "handset: --at and --uart0 both name UART0\n");
    return false;
  }
  if (!g_opt.at.empty()) {
    boot_modem_line([&d] {
      std::string error;
      if (!d.bind_uart0(g_opt.at, &error)) {
        std::fprintf(stderr, "handset: AT line: %s\n", error.c_str());
        std::exit(1);
      }
      std::fprintf(stderr, "handset: AT commands on %s\n", d.uart0_endpoint()->where().c_str());
    });
  } else if (!g_opt.uart0.empty()) {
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

namespace {
// --raise-error: from TIME on, the next message or timer the kernel hands to
// a process raises the error in that process's task, as from its handler
// (the trace service's hook still runs). A handset with nothing to do for
// 100 ms gets it at interrupt level, in the frame interrupt.
constexpr board::Cycles kRaiseAtInterruptAfter = board::from_ms(100);
t_RtkTracePoint1 g_next_trace_point = nullptr;
t_din_Handler g_next_frame_handler = nullptr;
bool g_raised = false;

void raise_now() {
  g_raised = true;
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, g_opt.raise_code);
}
void raise_in_next_handler(t_RtkObject* obj) {
  if (g_next_trace_point) g_next_trace_point(obj);
  t_ProcessIdentity receiver;
  if (obj->v_TypeOfObj == RTK_OBJ_MESSAGE)
    receiver = obj->u_ReceivedObj.p_Message->s_Receiver;
  else if (obj->v_TypeOfObj == RTK_OBJ_TIMER)
    receiver = static_cast<t_ProcessIdentity>(obj->u_ReceivedObj.v_TimerID >> 16);
  else
    return;  // events name no process: wait for the next message or timer
  p_RtkProcessTracePoint1 = g_next_trace_point;
  if (g_raised) return;
  // The kernel names the running process right after this point.
  p_Rtk_PtrCurrentTask->s_CurrentProcess = {Rtk_IdentityInstance(receiver), Rtk_IdentityProcess(receiver)};
  raise_now();
}
void raise_in_frame_interrupt() {
  p_din_AddressFrameInt = g_next_frame_handler;
  if (g_next_frame_handler) g_next_frame_handler();
  if (!g_raised) raise_now();
}
void arm_raise() {
  // The kernel's start installs its own hook: wait for it.
  if (p_Rtk_PtrCurrentTask == nullptr) {
    board::the_board().events.after(board::from_ms(1), arm_raise);
    return;
  }
  g_next_trace_point = p_RtkProcessTracePoint1;
  p_RtkProcessTracePoint1 = raise_in_next_handler;
  board::the_board().events.after(kRaiseAtInterruptAfter, [] {
    if (g_raised) return;
    g_next_frame_handler = p_din_AddressFrameInt;
    p_din_AddressFrameInt = raise_in_frame_interrupt;
  });
}
}  // namespace

void boot_start() {
  if (g_opt.raise) board::the_board().events.at(g_opt.raise_at, arm_raise);
  din0_00Startup();
}

namespace {
// Steps of the environment manager's start sequence, seen as the requests the
// not-yet-built neighbours receive, in order; the last is its end.
struct StartStep {
  std::uint8_t process;
  std::uint16_t type;
  const char* done;
};
constexpr StartStep kStartSteps[] = {
    {PROCESS_MIS, MOBI_MIS_MEDIUM_MANAGER_INIT_REQ, "parameter store loaded, DSP started; serial medium switch asked"},
    {PROCESS_MEA, MOBI_ENV_MEA_INIT_IND, "serial medium switch started; file volume asked"},
    {PROCESS_HBAT, MOBI_HBAT_INIT_REQ, "file volume mounted, error log read; battery manager asked"},
    {PROCESS_ACC, MOBI_ENV_START_IND, "start cause sent to the access process"},
};
constexpr std::size_t kNbStartSteps = sizeof(kStartSteps) / sizeof(kStartSteps[0]);
std::size_t g_steps_done = 0;
std::uint8_t g_start_cause = 0;
board::Cycles g_start_done_at = 0;

// What the start-up check of the parameter store did to a damaged store: the
// sections that fell back to their defaults and why, on stderr. A new (blank)
// store starting from its defaults is no damage and is not reported.
void report_store() {
  g_store_reported = true;
  if (g_store_was_blank) return;
  std::vector<std::string> lines;
  auto reported = [](std::uint32_t code) {
    return std::find(g_store_reports.begin(), g_store_reports.end(), code) != g_store_reports.end();
  };
  char line[160];
  for (std::uint32_t p = 0; p < HFD_NB_PHYSICAL; ++p) {
    if (reported(HFD_ERR_SECTOR_DROPPED + p)) {
      std::snprintf(line, sizeof line, "flash sector 0x%06X: header damaged, sector erased",
                    static_cast<unsigned>(a_AddressSector[p].v_Address));
      lines.push_back(line);
    }
  }
  for (std::uint32_t n = 0; n < HFD_NB_LOGICAL; ++n) {
    if (reported(HFD_ERR_SECTOR_ADOPTED + n)) {
      std::snprintf(line, sizeof line, "store sector %u: header damaged, content kept and rewritten",
                    static_cast<unsigned>(n));
      lines.push_back(line);
    }
  }
  for (std::uint8_t sec = 0; sec < HEE_NB_SECTIONS; ++sec) {
    if (a_SectionToSector[sec] == HEE_NO_SECTOR) continue;
    const char* why = nullptr;
    switch (hee0_43ReadStatus(sec)) {
      case HEE_STATUS_VALID:
        if (reported(HFD_ERR_OLDER_COPY_KEPT + sec))
          why = "newest copy damaged, the older copy kept (last change lost)";
        break;
      case HEE_STATUS_CHECKSUM:
        why = "checksum wrong: defaults";
        break;
      case HEE_STATUS_VERSION_OR_SIZE:
        why = reported(HFD_ERR_SIZE_FIELD + sec) ? "size field wrong: defaults"
                                                 : "no copy of this layout version (never written or lost): defaults";
        break;
      default:
        why = "no copy found: defaults";
        break;
    }
    if (!why || v_hee_SectionInformation[sec].v_NoActionIfCorrupted) continue;
    std::snprintf(line, sizeof line, "section %u (blocks 0x%02Xxx): %s", static_cast<unsigned>(sec),
                  static_cast<unsigned>(sec), why);
    lines.push_back(line);
  }
  if (lines.empty()) return;
  std::fprintf(stderr, "handset: parameter store damaged at start:\n");
  for (const auto& l : lines) std::fprintf(stderr, "handset:   %s\n", l.c_str());
}

void step(std::uint8_t process, const t_MsgHeader* m) {
  if (g_steps_done >= kNbStartSteps) return;
  // The test-tool starts skip the battery step: the start cause ends any start.
  const StartStep& last = kStartSteps[kNbStartSteps - 1];
  if (process == last.process && m->v_OperationType == last.type) {
    g_steps_done = kNbStartSteps;
  } else {
    const StartStep& next = kStartSteps[g_steps_done];
    if (process == next.process && m->v_OperationType == next.type) ++g_steps_done;
  }
  if (g_steps_done >= 1 && !g_store_reported) report_store();
  if (g_steps_done == kNbStartSteps) {
    g_start_cause = m->v_Length > sizeof(t_MsgHeader) ? *reinterpret_cast<const std::uint8_t*>(m + 1) : 0;
    g_start_done_at = board::the_board().events.now();
  }
}

// The access process is no placeholder: its start cause is seen as it is sent.
void watch_send(const t_MsgHeader* m) {
  if (Rtk_IdentityProcess(m->s_Receiver) == PROCESS_ACC) step(PROCESS_ACC, m);
}

void watch_step(std::uint8_t process, t_RtkObject* obj) {
  if (g_steps_done >= kNbStartSteps || obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return;
  step(process, obj->u_ReceivedObj.p_Message);
}
}  // namespace

void boot_note_flash_content() {
  // The parameter store's sectors, 0x7A0000-0x7EFFFF, all erased: a new store.
  g_store_was_blank = board::the_board().flash.erased(0x7A0000, 0x7F0000);
}

void boot_watch_start_sequence() {
  static t_plh_Observer observer{watch_step, nullptr};
  plh_stub_AddObserver(&observer);
  send_watch_add(watch_send);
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
