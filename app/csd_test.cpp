// The PC and the remote party of `handset --csd-test` (see csd_test.h).
#include "csd_test.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "board/net_iwf.h"
#include "board/net_msc.h"
#include "board/net_rlp.h"
#include "boot.h"
#include "dsm.h"
#include "net.h"
#include "plh_stub.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "send_watch.h"
#include "spvgcalli.h"
#include "upv0fct.h"

namespace app {

namespace {

struct Options {
  bool on = false;
  std::string number;
  std::size_t bytes = 102400;
  unsigned hold_s = 10;  // a voice call: seconds from ATD's OK to the hang-up
  enum class End { kAth, kChup, kDtr, kRemote } end = End::kAth;
  bool voice = false;  // NUMBER; : a voice call the handset places, held for a while, then hung up
} g_opt;

// A voice call is held this long after its OK before the PC hangs up (the network alerts by then).
enum class Step { kBoot, kDtrMode, kCbst, kRinging, kDial, kVoiceDial, kVoiceHeld, kOnline, kEscape, kHangup, kOver };

struct State {
  Step step = Step::kBoot;
  std::string text;                    // what the handset sent in command mode, not yet matched
  std::vector<std::string> results;    // result codes in order
  std::vector<std::uint8_t> up, down;  // the streams the PC and the remote party send
  std::size_t up_sent = 0, down_offered = 0;
  std::vector<std::uint8_t> up_got, down_got;  // as they arrived at the remote party and at the PC
  double connect_s = -1, up_done_s = -1, down_done_s = -1, end_s = -1;
  std::vector<std::uint8_t> line;  // command line waiting for the UART
  std::size_t line_at = 0;
  unsigned disconnect_inds = 0;
  double disconnect_s = -1;
  double closed_s = -1;  // the data service manager's last DSM_CLOSE_CNF
} g;

double now_s() { return static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond; }

std::vector<std::uint8_t> stream(std::uint32_t seed, std::size_t n) {
  std::vector<std::uint8_t> v(n);
  std::uint32_t x = seed;
  for (auto& b : v) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x >> 11);
  }
  return v;
}

void type(const std::string& s) {
  g.line.assign(s.begin(), s.end());
  g.line_at = 0;
  board::sys().uart0.rx_kick();
}

// The next character the PC puts on the line (the UART asks at each character time while RTS is on).
int next_char() {
  if (g.line_at < g.line.size()) return g.line[g.line_at++];
  if (g.step == Step::kOnline && g.up_sent < g.up.size()) return g.up[g.up_sent++];
  return board::Uart::kNoChar;
}

void end_call();

void check_done() {
  if (g.step != Step::kOnline) return;
  const double t = now_s();
  if (g.up_done_s < 0 && g.up_got.size() >= g.up.size()) g.up_done_s = t;
  if (g.down_done_s < 0 && g.down_got.size() >= g.down.size()) g.down_done_s = t;
  if ((g.up_done_s >= 0 && g.down_done_s >= 0) || t > g.connect_s + 600) end_call();
}

void end_call() {
  g.end_s = now_s();
  if (g_opt.end == Options::End::kDtr) {
    // A drop shorter than the serial driver's second: with &D2 the call is released.
    g.step = Step::kHangup;
    board::sys().set_dtr(false);
    board::the_board().events.after(board::kCyclesPerSecond / 5, [] { board::sys().set_dtr(true); });
    return;
  }
  if (g_opt.end == Options::End::kRemote) {
    // The remote party ends the link: the network's RLP side sends DISC.
    g.step = Step::kHangup;
    board::NetNetwork* net = net_network();
    if (auto* rlp = dynamic_cast<board::NetRlp*>(net != nullptr ? net->iwf() : nullptr)) rlp->disconnect();
    return;
  }
  // "+++" between silences of the guard time, then ATH.
  g.step = Step::kEscape;
  auto& ev = board::the_board().events;
  ev.after(board::kCyclesPerSecond * 3 / 2, [] { type("+++"); });
}

// The command after an OK, or the end of the script on any other result.
void after_ok(const std::string& code, Step next, const std::string& line) {
  if (code != "OK") return void(g.step = Step::kOver);
  g.step = next;
  type(line);
}

void result(const std::string& code) {
  g.results.push_back(code);
  switch (g.step) {
    case Step::kDtrMode:
      return after_ok(code, Step::kCbst, "AT+CBST=7,0,1\r");
    case Step::kCbst:
      if (code == "OK" && g_opt.number == "ring") return void(g.step = Step::kRinging);
      return after_ok(code, Step::kDial, "ATD" + g_opt.number + "\r");
    case Step::kRinging:
      if (code != "RING") return;
      g.step = Step::kDial;
      type("ATA\r");
      return;
    case Step::kDial:
      if (code.rfind("CONNECT", 0) != 0) return void(g.step = Step::kOver);
      g.step = Step::kOnline;
      g.connect_s = now_s();
      board::sys().uart0.rx_kick();
      return;
    case Step::kVoiceDial:
      // OK at once (V.250 D with ";"): the call is the handset's; the PC ends it later.
      if (code != "OK") return void(g.step = Step::kOver);
      g.step = Step::kVoiceHeld;
      board::the_board().events.after(board::kCyclesPerSecond * g_opt.hold_s, [] {
        g.end_s = now_s();
        g.step = Step::kHangup;
        type(g_opt.end == Options::End::kChup ? "AT+CHUP\r" : "ATH\r");
      });
      return;
    case Step::kEscape:
      return after_ok(code, Step::kHangup, "ATH\r");
    case Step::kHangup:
      g.step = Step::kOver;
      return;
    default:
      return;
  }
}

bool is_result(const std::string& l) {
  return l == "OK" || l == "ERROR" || l == "RING" || l == "NO CARRIER" || l == "BUSY" || l == "NO ANSWER" ||
         l.rfind("CONNECT", 0) == 0 || l.rfind("+CME ERROR", 0) == 0;
}

void from_handset(std::uint8_t byte) {
  if (g.step == Step::kBoot || g.step == Step::kOver) return;
  if (g.step == Step::kOnline) {
    g.down_got.push_back(byte);
    return;
  }
  // A result after the escape may follow data still in flight: only whole lines count.
  if (byte != '\n') {
    if (byte != '\r') g.text += static_cast<char>(byte);
    if (g.text.size() > 256) g.text.erase(0, g.text.size() - 256);
    return;
  }
  std::string l;
  l.swap(g.text);
  // Downlink data just before the escape's OK can share its line: the code ends it.
  for (const char* c : {"NO CARRIER", "OK", "ERROR", "CONNECT"}) {
    const auto at = l.rfind(c);
    if (at != std::string::npos && at > 0 && is_result(l.substr(at))) l = l.substr(at);
  }
  if (is_result(l)) result(l);
}

// The user interface's part of a call offered: it leaves a data call to the PC. Its answer is
// sent from a timer of the browser controller's stand-in (a send watcher sends nothing).
constexpr u8 k_UiTimerProcess = PROCESS_WCTR;
constexpr t_OperationType k_LeaveCallTimer = 0x7E40;
u8 g_offered_call = 0;

void on_timer(std::uint8_t process, t_RtkObject* obj) {
  if (obj->v_TypeOfObj != RTK_OBJ_TIMER || process != k_UiTimerProcess) return;
  if ((obj->u_ReceivedObj.v_TimerID & 0xFFFF) != k_LeaveCallTimer || g_offered_call == 0) return;
  const t_spc_AppiSetupRjt r = {SPC_SELECT_SPV, 17, g_offered_call, 1};
  g_offered_call = 0;
  send_appi(PROCESS_MMI, PROCESS_SPC, APPI_CALL_SETUP_RJT, &r, sizeof r);
}

void on_send(const t_MsgHeader* m) {
  if (m->v_OperationType == APPI_CALL_SETUP_IND && Rtk_IdentityProcess(m->s_Receiver) == PROCESS_MMI &&
      Rtk_IdentityProcess(m->s_Transmitter) == PROCESS_SPC) {
    const u16 n = upv_BodyLen(m);
    if (n <= offsetof(t_spc_AppiSetupInd, v_CallId)) return;
    g_offered_call = upv_Body(m)[offsetof(t_spc_AppiSetupInd, v_CallId)];
    RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, k_UiTimerProcess), k_LeaveCallTimer),
                  Rtk06_3DetermineTaskNumber(k_UiTimerProcess), 1, RTK_TIMER_ONE_SHOT, 0);
    return;
  }
  if (m->v_OperationType == DSM_CLOSE_CNF && Rtk_IdentityProcess(m->s_Transmitter) == PROCESS_DSM) g.closed_s = now_s();
  if (m->v_OperationType != DSM_DISCONNECT_IND) return;
  if (g.disconnect_inds++ == 0) g.disconnect_s = now_s();
}

void print_side(const char* name, const std::vector<std::uint8_t>& sent, const std::vector<std::uint8_t>& got,
                double done_s) {
  std::size_t same = 0;
  while (same < got.size() && same < sent.size() && got[same] == sent[same]) ++same;
  const bool whole = same == sent.size();
  std::printf("csd-test: %s %zu of %zu octets, %s", name, same, sent.size(),
              whole ? "intact and in order" : "NOT intact");
  if (!whole) std::printf(" (first difference at %zu of %zu received)", same, got.size());
  if (done_s > g.connect_s && g.connect_s >= 0)
    std::printf(", %.1f characters/s", static_cast<double>(got.size()) / (done_s - g.connect_s));
  std::printf("\n");
}

}  // namespace

bool csd_test_parse_option(int argc, char** argv, int& i, std::string* error) {
  if (std::strcmp(argv[i], "--csd-test") != 0) return false;
  if (i + 1 >= argc)
    return *error = "--csd-test needs NUMBER|NUMBER;|ring[,bytes=N][,hold=S][,end=ath|chup|dtr|remote]", true;
  std::string v = argv[++i];
  std::size_t at = v.find(',');
  g_opt.number = v.substr(0, at);
  g_opt.voice = !g_opt.number.empty() && g_opt.number.back() == ';';
  if (g_opt.voice) g_opt.number.pop_back();
  if (g_opt.number != "ring" && (g_opt.number.empty() || g_opt.number.size() > 20 ||
                                 g_opt.number.find_first_not_of("0123456789+") != std::string::npos))
    return *error = "--csd-test: '" + g_opt.number + "' is not a number to dial", true;
  while (at != std::string::npos) {
    const std::size_t next = v.find(',', at + 1);
    const std::string item = v.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    at = next;
    if (item == "end=ath" || item == "end=chup" || item == "end=dtr" || item == "end=remote") {
      g_opt.end = item == "end=ath"    ? Options::End::kAth
                  : item == "end=chup" ? Options::End::kChup
                  : item == "end=dtr"  ? Options::End::kDtr
                                       : Options::End::kRemote;
    } else if (item.rfind("bytes=", 0) == 0) {
      char* stop = nullptr;
      const unsigned long n = std::strtoul(item.c_str() + 6, &stop, 10);
      if (*stop != 0 || item.size() == 6 || n == 0 || n > 16u * 1024 * 1024)
        return *error = "--csd-test: bytes 1..16777216", true;
      g_opt.bytes = n;
    } else if (item.rfind("hold=", 0) == 0) {
      char* stop = nullptr;
      const unsigned long n = std::strtoul(item.c_str() + 5, &stop, 10);
      if (*stop != 0 || item.size() == 5 || n > 600) return *error = "--csd-test: hold 0..600 seconds", true;
      g_opt.hold_s = static_cast<unsigned>(n);
    } else {
      return *error = "--csd-test: unknown item '" + item + "'", true;
    }
  }
  // A data call ends by ATH, a DTR drop or the network; a voice call by ATH or +CHUP.
  if (g_opt.voice && g_opt.number == "ring") return *error = "--csd-test: 'ring;' is not a number to dial", true;
  if (g_opt.voice && g_opt.end != Options::End::kAth && g_opt.end != Options::End::kChup)
    return *error = "--csd-test: a voice call ends with end=ath or end=chup", true;
  if (!g_opt.voice && g_opt.end == Options::End::kChup)
    return *error = "--csd-test: end=chup is for a voice call (NUMBER;)", true;
  g_opt.on = true;
  return true;
}

void csd_test_usage(std::FILE* f) {
  std::fprintf(
      f,
      "  --csd-test NUMBER|NUMBER;|ring[,bytes=N][,hold=S][,end=ath|chup|dtr|remote]  with --net --register: a PC\n"
      "                     on the AT line dials a non-transparent data call to NUMBER (ring: answers\n"
      "                     the network's call with ATA on RING), exchanges N octets each way with the\n"
      "                     network's remote party, then the call ends (ATH, DTR drop, the network's\n"
      "                     DISC); prints both streams' outcome and rate in simulated time.\n"
      "                     NUMBER; : ATD NUMBER; (a voice call the handset places), held S s\n"
      "                     (default 10; 0: the hang-up follows the OK), then ended by ATH or\n"
      "                     AT+CHUP (end=chup)\n");
}

bool csd_test_wanted() { return g_opt.on; }

static_assert(k_UiTimerProcess == 56 && PROCESS_MMI == 51, "the --stubs text names the processes");
const char* csd_test_stand_in() {
  return g_opt.on ? "--csd-test: the user interface's refusal of an offered call sent as process 51, from a timer of "
                    "the placeholder of process 56 (WCTR)"
                  : nullptr;
}

bool csd_test_attach() {
  if (!g_opt.on) return true;
  board::NetNetwork* net = net_network();
  if (net == nullptr) {
    std::fprintf(stderr, "handset: --csd-test needs --net\n");
    return false;
  }
  g.up = stream(0x1234567u, g_opt.bytes);
  g.down = stream(0x7654321u, g_opt.bytes);
  net->set_iwf_remote(
      [](const std::uint8_t* d, std::size_t n) {
        if (g.step != Step::kOnline && g.step != Step::kEscape) return;
        g.up_got.insert(g.up_got.end(), d, d + n);
      },
      [](board::IwfService& s) {
        if (g.step == Step::kOnline && g.down_offered < g.down.size())
          g.down_offered += s.from_remote(g.down.data() + g.down_offered, g.down.size() - g.down_offered);
        check_done();
      });
  send_watch_add(on_send);
  static t_plh_Observer observer{on_timer, nullptr};
  plh_stub_AddObserver(&observer);
  board::SystemDevices& d = board::sys();
  d.uart0.add_tx_listener(from_handset);
  boot_modem_line([&d] {
    d.uart0.set_rx_source(next_char);
    board::the_board().events.at(board::from_s(20), [] {
      if (g_opt.voice) {
        g.step = Step::kVoiceDial;
        type("ATD" + g_opt.number + ";\r");
        return;
      }
      g.step = Step::kDtrMode;
      type("AT&D2\r");  // a DTR drop releases the call
    });
  });
  return true;
}

void csd_test_finish() {
  if (!g_opt.on) return;
  std::printf("\ncsd-test:");
  for (const std::string& r : g.results) std::printf(" %s |", r.c_str());
  std::printf("\n");
  if (g_opt.voice) return;  // no data streams: the call is the handset's
  if (g.connect_s >= 0) std::printf("csd-test: CONNECT at %.3f s\n", g.connect_s);
  print_side("up", g.up, g.up_got, g.up_done_s);
  // What the remote party got after the stream: the escape's "+++" travels as data.
  if (g.up_got.size() > g.up.size()) std::printf("csd-test: up then %zu octets more\n", g.up_got.size() - g.up.size());
  print_side("down", g.down, g.down_got, g.down_done_s);
  if (g.disconnect_inds > 0)
    std::printf("csd-test: DSM_DISCONNECT_IND at %.3f s (%.3f s after the end)\n", g.disconnect_s,
                g.disconnect_s - g.end_s);
  else
    std::printf("csd-test: no DSM_DISCONNECT_IND\n");
  if (g.closed_s >= 0 && g.closed_s >= g.end_s && g.end_s >= 0)
    std::printf("csd-test: data service closed %.3f s after the end\n", g.closed_s - g.end_s);
  else
    std::printf("csd-test: data service not closed after the end\n");
  if (board::NetNetwork* net = net_network())
    std::printf("csd-test: data blocks lost %llu\n", static_cast<unsigned long long>(net->data_blocks_lost()));
}

}  // namespace app
