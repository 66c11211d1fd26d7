/*
 * Parses the trace switches and connects UART1's transmitted bytes to a host endpoint, a raw
 * capture and a decoded log. Parsing only checks values and stores them in g_opt; trace_attach
 * then opens the outputs and hangs listeners on the UART, so it has to run after the last option
 * is parsed. The listeners capture nothing and reach their files through the globals here, which
 * therefore stay set for the rest of the run. trace_finish closes the log with its summary.
 */
#include "trace.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "board/board.h"
#include "board/host_file.h"
#include "board/serial_endpoint.h"
#include "henif.h"
#include "kidtra.h"
#include "options.h"
#include "send_watch.h"
#include "tracecodec/command.h"
#include "tracecodec/stream.h"

namespace app {
namespace {

// An empty string means the switch was not given; trace_attach tests for nothing else.
struct Options {
  std::string endpoint, log, capture;
  std::vector<std::string> commands;
} g_opt;

std::unique_ptr<board::SerialEndpoint> g_endpoint;
std::unique_ptr<tracecodec::TraceLog> g_log;
std::FILE* g_log_file = nullptr;
std::FILE* g_capture = nullptr;

// A restart after a watchdog reset runs the program again: it continues the files.
bool restarted() {
  // Unset, "0" or text without a leading number all count as a first run, because atoi yields 0
  // for them.
  const char* n = std::getenv("HANDSET_RESTARTS");
  return n && std::atoi(n) > 0;
}

// The first flag keeps the watch from being registered twice, the second makes it act on the first
// matching message only; the watch itself stays registered.
bool g_link_asked = false, g_link_on = false;
void watch_start_end(const t_MsgHeader* m) {
  if (g_link_on || m->v_OperationType != MAT_ACCESS_STATE_IND) return;
  g_link_on = true;
  kidTra00_ParameterStoreRead(0);
}

// A FIFO, device or directory is refused rather than waited on.
std::FILE* open_out(const std::string& path, bool append, std::string* why) {
  // Standard output is returned as it is, so append has no effect on it.
  if (path == "-") return stdout;
  return board::open_host_output(path, append, why);
}

}  // namespace

void trace_link_on_after_start() {
  if (g_link_asked) return;
  g_link_asked = true;
  send_watch_add(watch_start_end);
}

void trace_usage(std::FILE* f) {
  std::fputs(
      "  --trace ENDPOINT   bind UART1, the trace port, to tcp:PORT (127.0.0.1) or pty (tools/tracereader)\n"
      "  --trace-log FILE   write the decoded trace records to FILE, one line each ('-' = standard output)\n"
      "  --trace-capture FILE  write the raw bytes of the trace port to FILE (read it with tracereader)\n"
      "                     (each of the three switches the trace link on at the end of the start)\n"
      "  --trace-cmd CMD    send a trace-control command at start (repeatable), e.g. \"all-on 2 2\",\n"
      "                     \"sys-on MMI 2 2\", \"appl-on ENV\" (see tracereader --help)\n",
      f);
}

// True means the option belongs here, even when its value is bad; the caller has to look at error
// as well.
bool trace_parse_option(int argc, char** argv, int& i, std::string* error) {
  const char* a = argv[i];
  // Taking the value advances the caller's index: with "--trace-log" at argv[3], i is 4
  // afterwards.
  auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
  // Stays null for --trace-cmd, which is how the code below tells a command from the three
  // single-value switches.
  std::string* target = nullptr;
  if (!std::strcmp(a, "--trace"))
    target = &g_opt.endpoint;
  else if (!std::strcmp(a, "--trace-log"))
    target = &g_opt.log;
  else if (!std::strcmp(a, "--trace-capture"))
    target = &g_opt.capture;
  else if (std::strcmp(a, "--trace-cmd"))
    return false;
  const char* v = value();
  if (!v) {
    *error = std::string(a) + (target == &g_opt.endpoint ? " needs an endpoint (tcp:PORT or pty)"
                               : target                  ? " needs a file name"
                                                         : " needs a command");
    return true;
  }
  if (target == &g_opt.endpoint) {
    if (std::string why; !check_endpoint(v, &why)) return *error = "--trace: " + why, true;
  } else if (target && !*v) {
    // An empty name would later read as "switch not given" and be ignored silently.
    return *error = std::string(a) + ": empty file name", true;
  }
  // A repeated switch overwrites the earlier value, whereas commands accumulate in order.
  if (target) {
    *target = v;
    return true;
  }
  // Built here only to check it; the text is stored and trace_attach builds it again,
  // dereferencing the result, so a run must not go on to attach after an error.
  std::string err;
  if (!tracecodec::build_command(v, &err)) *error = "--trace-cmd: " + err;
  g_opt.commands.push_back(v);
  return true;
}

bool trace_attach() {
  board::Board& b = board::the_board();
  if (!g_opt.endpoint.empty()) {
    std::string err;
    g_endpoint = board::SerialEndpoint::open(g_opt.endpoint, b.uart1, &err);
    if (!g_endpoint) {
      std::fprintf(stderr, "handset: trace port: %s\n", err.c_str());
      return false;
    }
    // What the PC sends enters the board at its next idle point.
    g_endpoint->set_poster([&b](std::function<void()> fn) { b.cpu.post(std::move(fn)); });
    std::fprintf(stderr, "handset: trace port on %s\n", g_endpoint->where().c_str());
  }
  std::string why;
  if (!g_opt.capture.empty()) {
    g_capture = open_out(g_opt.capture, restarted(), &why);
    if (!g_capture) {
      std::fprintf(stderr, "handset: --trace-capture %s: %s\n", g_opt.capture.c_str(), why.c_str());
      return false;
    }
    // Flushing per byte leaves the capture current even if the program ends abruptly.
    b.uart1.add_tx_listener([](std::uint8_t x) {
      std::fputc(x, g_capture);
      std::fflush(g_capture);
    });
  }
  if (!g_opt.log.empty()) {
    g_log_file = open_out(g_opt.log, restarted(), &why);
    if (!g_log_file) {
      std::fprintf(stderr, "handset: --trace-log %s: %s\n", g_opt.log.c_str(), why.c_str());
      return false;
    }
    // Marks in the continued log where the new run's records begin.
    if (restarted()) std::fputs("--- handset restarted ---\n", g_log_file);
    g_log = std::make_unique<tracecodec::TraceLog>([](const std::string& line) {
      std::fputs(line.c_str(), g_log_file);
      std::fputc('\n', g_log_file);
      std::fflush(g_log_file);
    });
    // The decoder is fed one byte at a time and calls the line writer above with its text.
    b.uart1.add_tx_listener([](std::uint8_t x) { g_log->feed(std::span(&x, 1)); });
  }
  // A reader of the port gets what the trace table sends: the link on after the start.
  if (!g_opt.endpoint.empty() || !g_opt.capture.empty() || !g_opt.log.empty()) trace_link_on_after_start();
  // Commands wait on the line until the start-up opens the link; they are
  // received before the kernel runs and dispatched once TD_SC does.
  std::vector<std::uint8_t> frames;
  // All commands are joined into one byte sequence in command-line order and fed to the receive
  // side at once.
  for (const auto& c : g_opt.commands) {
    auto frame = tracecodec::command_frame(*tracecodec::build_command(c, nullptr));
    frames.insert(frames.end(), frame.begin(), frame.end());
  }
  if (!frames.empty()) b.uart1.feed(frames);
  return true;
}

void trace_finish() {
  // What a client connected to the port did not read in time left the line unheard.
  if (g_endpoint && g_endpoint->dropped_out() != 0)
    std::fprintf(stderr, "handset: trace port: %llu bytes dropped (the client did not read them in time)\n",
                 static_cast<unsigned long long>(g_endpoint->dropped_out()));
  // g_log exists only once g_log_file is open, so the file needs no test of its own.
  if (g_log) {
    g_log->finish();
    std::fprintf(g_log_file, "--- %s\n", g_log->summary().c_str());
    std::fflush(g_log_file);
  }
  // Flushed but not closed, as it may be standard output.
  if (g_capture) std::fflush(g_capture);
}

}  // namespace app
