// The scripted network and the registration of `handset` (see net.h).
//
// The access process starts the supervisors and asks the network supervisor to register
// once the card is read; MM registers on the network. --register plays the user interface's
// part and prints what the applications are told: when the access process asks for limited
// service because the card waits for PIN1, --pin is verified through the security supervisor
// as the user would enter it; each registration indication the network supervisor sends the
// applications is printed (as the AT customisation process, a stand-in, receives it), with the
// names to display; --switch-off asks the access process to switch the handset off. --gprs and
// --gprs-only set the GPRS class of the settings (B: circuit-switched and GPRS, C: GPRS alone)
// that the access process reads before it asks for the registration.
#include "henif.h"
#include "net.h"
#include "options.h"
#include "send_watch.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "accessi.h"
#include "board/air.h"
#include "board/board.h"
#include "board/dsp.h"
#include "board/host_file.h"
#include "board/iwf_endpoint.h"
#include "board/net_msc.h"
#include "hfd2pro.h"
#include "l23mm.h"
#include "mma_data.h"
#include "rrm99ftm.h"
#include "plh_stub.h"
#include "rap.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "sapi.h"
#include "spvneti.h"
#include "spvseci.h"
#include "upvi.h"
#include "upvsap.h"
#include "sim.h"

namespace app {

namespace {

// A network script is a page of statements; anything longer is not one.
constexpr std::size_t kMaxNetScriptBytes = 1u << 20;

struct Options {
  std::string net;  // --net FILE
  bool reg = false;
  bool gprs = false;       // --gprs: the registration asks for GPRS too
  bool gprs_only = false;  // --gprs-only: for GPRS alone
  std::string pin;
  board::Cycles switch_off = 0;  // --switch-off AT (0: none)
  std::string iwf;               // --iwf ENDPOINT: the remote party of data calls
} g_opt;
std::unique_ptr<board::IwfEndpoint> g_iwf;

std::unique_ptr<board::NetNetwork> g_network;
bool g_asked = false, g_pin_sent = false;
unsigned g_first_arfcn = 0;
u8 g_packet = 0;  // the packet service's availability last told
// The user interface's timers run on a stand-in process (the browser controller's), whose
// placeholder shows their expiries to this program.
constexpr u8 k_UiProcess = PROCESS_WCTR;
constexpr t_OperationType k_PinTimer = 0x7E01, k_SwitchOffTimer = 0x7E02, k_CampTimer = 0x7E03;
constexpr u32 k_CampTicks = Rtk_MsToTicks(500);

double now_s() { return static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond; }

void ui_timer(t_OperationType op, u32 ticks) {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, k_UiProcess), op), Rtk06_3DetermineTaskNumber(k_UiProcess), ticks,
                RTK_TIMER_ONE_SHOT, 0);
}

// An APPI message from the user interface (process 51), through the router.
void send_from_ui(u8 to, t_OperationType op, const u8* body, u16 len) { send_appi(PROCESS_MMI, to, op, body, len); }

// The GPRS class the access process reads for the registration: block 0x1500 octet 2 bit 0
// (the class is set), block 0x0700 octet 11 (the class: 2 B, 3 C).
void set_gprs_class() {
  if (!g_opt.gprs && !g_opt.gprs_only) return;
  if (!hee_InRamImage(0x15) || !hee_InRamImage(0x07)) return;
  u8* set = hfd2_30ReadBlockNameInRamImage(0x1500);
  u8* conf = hfd2_30ReadBlockNameInRamImage(0x0700);
  if (set == nullptr || conf == nullptr) return;
  set[2] = static_cast<u8>(set[2] | 1);
  conf[11] = static_cast<u8>((conf[11] & ~7) | (g_opt.gprs_only ? 3 : 2));
}

void send_pin() {
  // The user's verification of CHV1: code 1, then the digits.
  u8 req[1 + 9] = {};
  req[0] = 1;
  std::memcpy(req + 1, g_opt.pin.data(), g_opt.pin.size() < 9 ? g_opt.pin.size() : 8);
  send_from_ui(PROCESS_SPE, APPI_SEC_PIN_VERIFY_REQ, req, sizeof req);
}

void switch_off() {
  send_from_ui(PROCESS_ACC, APPI_ACC_SWITCH_OFF_REQ, nullptr, 0);
  std::printf("registration: switch-off asked at %.3f s\n", now_s());
}

const char* state_name(u8 s) {
  switch (s) {
    case 0:
      return "not registered";
    case 1:
      return "limited service";
    case 2:
      return "registered";
    case 3:
      return "registered (not updated)";
    case 254:
      return "radio off";
    default:
      return "other";
  }
}

std::string name_of(const char* text, std::size_t n, u8 alphabet) {
  if (alphabet == 255) return "";
  std::string s(text, strnlen(text, n));
  return alphabet == 0 || alphabet == 4 ? s : "(UCS-2)";
}

// The registration indication as the applications receive it.
void print_registration(const t_MsgHeader* m) {
  t_spn_AppiRegistrationCnf r = {};
  const u16 n = m->v_Length > UPV_APPI_HEADER_SIZE ? static_cast<u16>(m->v_Length - UPV_APPI_HEADER_SIZE) : 0;
  std::memcpy(&r, reinterpret_cast<const u8*>(m) + UPV_APPI_HEADER_SIZE, n < sizeof r ? n : sizeof r);
  std::printf("registration: %s (state %u, cause select 0, cause 0) at %.3f s", state_name(r.v_RegState), r.v_RegState,
              now_s());
  if (r.v_MccValue != SPN_NONE) {
    u8 plmn[3] = {};
    u8 len = 0;
    upv3_51SavePlmnElements(r.v_MccValue, r.v_MncValue, &len, plmn);
    std::printf(" lai %02x%02x%02x lac %u", plmn[0], plmn[1], plmn[2], r.v_LacIdentity);
  }
  std::printf("\n");
  std::printf("registration: network name \"%s\", service provider \"%s\", operator name \"%s\"%s\n",
              name_of(r.a_PnnName, sizeof r.a_PnnName, r.v_PnnAlphabet).c_str(),
              name_of(r.a_SpName, sizeof r.a_SpName, r.v_AlphabetSpName).c_str(),
              name_of(r.a_OperatorName, sizeof r.a_OperatorName, r.v_AlphabetOperatorName).c_str(),
              r.v_RoamingValue ? ", roaming" : "");
}

void print_no_registration(const t_MsgHeader* m) {
  const u8* b = reinterpret_cast<const u8*>(m) + UPV_APPI_HEADER_SIZE;
  const u16 n = m->v_Length > UPV_APPI_HEADER_SIZE ? static_cast<u16>(m->v_Length - UPV_APPI_HEADER_SIZE) : 0;
  if (n < 3) return;
  std::printf("registration: %s (state %u, cause select %u, cause %u) at %.3f s\n", state_name(b[2]), b[2], b[0], b[1],
              now_s());
}

// The cell RR camps on: its LAI and cell identity as RR's field-test getter
// copies them, and the network operation mode MM took from RR_ACT_CNF; printed
// when it changes (looked at every 500 ms once the registration is asked).
u8 g_camped[8] = {};
void print_camped() {
  u8 f[8] = {};
  rrm99_02SetLaiAndCellId(f);
  f[7] = v_mma_Nmo;
  if ((f[0] == 0 && f[1] == 0 && f[2] == 0) || std::memcmp(f, g_camped, sizeof f) == 0) return;  // not camped, or known
  std::memcpy(g_camped, f, sizeof f);
  const unsigned mnc3 = f[1] >> 4;
  std::printf("camped: lai %u%u%u-%u%u", f[0] & 0x0Fu, f[0] >> 4, f[1] & 0x0Fu, f[2] & 0x0Fu, f[2] >> 4);
  if (mnc3 <= 9) std::printf("%u", mnc3);
  std::printf(" lac %u ci %u nmo %u at %.3f s\n", f[3] << 8 | f[4], f[5] << 8 | f[6], f[7], now_s());
}

void watch_camping() { ui_timer(k_CampTimer, k_CampTicks); }

// What the firmware's processes send each other, as the user interface follows it.
void watch(const t_MsgHeader* m) {
  const u8 to = Rtk_IdentityProcess(m->s_Receiver);
  const u8* body = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  // The registration indications as the router gives them to the AT customisation process.
  if (to == PROCESS_ATPCTM && m->v_OperationType == APPI_NET_REGISTRATION_IND) print_registration(m);
  if (to == PROCESS_ATPCTM && m->v_OperationType == APPI_NET_NO_REGISTRATION_IND) print_no_registration(m);
  // The packet service as the applications are told of it (2: attached, available).
  if (to == PROCESS_ATPCTM && m->v_OperationType == APPI_NET_GPRS_AVAILABILITY_IND && n >= 1 && body[0] != g_packet) {
    g_packet = body[0];
    if (g_packet == 2)
      std::printf("registration: packet service available (GPRS attached) at %.3f s\n", now_s());
    else
      std::printf("registration: packet service not available (%u) at %.3f s\n", g_packet, now_s());
  }
  switch (m->v_OperationType) {
    case MOBI_ENV_START_IND:
      if (to == PROCESS_ACC) set_gprs_class();
      break;
    case SPV_NET_REGISTRATION_REQ:
      if (to != PROCESS_SPN || n < 1) break;
      // Limited service while the card waits for PIN1; full service once it is open.
      if (body[0] == ACC_MODE_LIMITED && v_sap_Chv1Enabled != 0 && !g_pin_sent) {
        g_pin_sent = true;
        if (g_opt.pin.empty())
          std::printf("registration: the card wants PIN1 (--pin CODE); not registered\n");
        else
          ui_timer(k_PinTimer, 1);
      }
      if (body[0] >= ACC_MODE_FULL && !g_asked) {
        g_asked = true;
        const board::Cycles now = board::the_board().events.now();
        std::printf("registration: asked at %.3f s\n", now_s());
        watch_camping();
        if (g_opt.switch_off != 0) {
          const board::Cycles wait = g_opt.switch_off > now ? g_opt.switch_off - now : 0;
          const u32 ms = static_cast<u32>(wait / (board::kCyclesPerSecond / 1000));
          ui_timer(k_SwitchOffTimer, Rtk_MsToTicks(ms) + 1);
        }
      }
      break;
    case SPV_NET_DEREGISTRATION_CNF:
      if (to == PROCESS_ACC) std::printf("registration: deregistered at %.3f s\n", now_s());
      break;
    case APPI_SEC_PIN_VERIFY_CNF:
      if (to == PROCESS_MMI) std::printf("registration: PIN1 verified\n");
      break;
    case APPI_SEC_PIN_VERIFY_ERR:
      // {cause select, cause, code, status, attempts left, unblock attempts}
      if (to == PROCESS_MMI)
        std::printf("registration: PIN1 refused (cause %u, %u attempts left)\n", n >= 2 ? body[1] : 0,
                    n >= 5 ? body[4] : 0);
      break;
    default:
      break;
  }
}

void hook(std::uint8_t process, t_RtkObject* obj) {
  if (process != k_UiProcess) return;
  if (obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    const t_OperationType op = static_cast<t_OperationType>(obj->u_ReceivedObj.v_TimerID & 0xFFFF);
    if (op == k_PinTimer) send_pin();
    if (op == k_SwitchOffTimer) switch_off();
    if (op == k_CampTimer) {
      print_camped();
      watch_camping();
    }
  }
}

}  // namespace

bool net_parse_option(int argc, char** argv, int& i, std::string* error) {
  auto value = [&]() -> const char* {
    if (i + 1 >= argc) {
      *error = std::string(argv[i]) + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  if (!std::strcmp(argv[i], "--net")) {
    if (const char* v = value()) g_opt.net = v;
    if (error->empty() && g_opt.net.empty()) *error = "--net: empty file name";
    return true;
  }
  if (!std::strcmp(argv[i], "--iwf")) {
    if (const char* v = value()) {
      g_opt.iwf = v;
      if (std::string why; !check_endpoint(v, &why)) *error = "--iwf: " + why;
    }
    return true;
  }
  if (!std::strcmp(argv[i], "--register")) {
    g_opt.reg = true;
    return true;
  }
  if (!std::strcmp(argv[i], "--gprs")) {
    g_opt.gprs = true;
    return true;
  }
  if (!std::strcmp(argv[i], "--gprs-only")) {
    g_opt.gprs_only = true;
    return true;
  }
  if (!std::strcmp(argv[i], "--switch-off")) {
    if (const char* v = value()) {
      std::string why;
      if (!parse_duration(v, &g_opt.switch_off, &why) || g_opt.switch_off == 0)
        *error = "--switch-off: " + (why.empty() ? std::string("a time after the start") : why);
    }
    return true;
  }
  if (!std::strcmp(argv[i], "--pin")) {
    if (const char* v = value()) {
      g_opt.pin = v;
      const bool digits = g_opt.pin.find_first_not_of("0123456789") == std::string::npos;
      if (!digits || g_opt.pin.size() < 4 || g_opt.pin.size() > 8) *error = "--pin: 4 to 8 digits";
    }
    return true;
  }
  return false;
}

void net_usage(std::FILE* f) {
  std::fputs(
      "  --net FILE      the built-in network: cells, subscribers, authentication, ciphering,\n"
      "                  reject causes per LA (text, see README; a regular file of at most 1 MiB)\n"
      "  --register      after the start, register on the network (automatic selection) and print\n"
      "                  each registration state\n"
      "  --pin CODE      with --register: the PIN1 presented when the card asks for it (4 to 8 digits)\n"
      "  --gprs          with --register: register for circuit-switched and GPRS service (the\n"
      "                  handset camps in packet idle on a GPRS cell)\n"
      "  --gprs-only     with --register: register for GPRS service alone (the GPRS attach, no\n"
      "                  location updating), as on a network without a circuit-switched core\n"
      "  --iwf ENDPOINT  with --net: the remote party of data calls on tcp:PORT (127.0.0.1) or pty: the\n"
      "                  byte stream the network's interworking function carries to and from the call\n"
      "  --switch-off AT  with --register: at simulated time AT switch the handset off as the user\n"
      "                  would (deregistration with power down: IMSI detach where the cell asks it)\n",
      f);
}

bool net_wanted() { return !g_opt.net.empty(); }

static_assert(k_UiProcess == 56 && PROCESS_MMI == 51, "the --stubs text names the processes");
const char* net_stand_in() {
  return g_opt.reg ? "--register: the user interface's PIN entry and switch-off sent as process 51, their timers on "
                     "the placeholder of process 56 (WCTR)"
                   : nullptr;
}

bool net_attach() {
  if (g_opt.reg) {
    static t_plh_Observer observer{hook, nullptr};
    plh_stub_AddObserver(&observer);
    send_watch_add(watch);
  }
  if (g_opt.net.empty() && !g_opt.iwf.empty()) {
    std::fprintf(stderr, "handset: --iwf needs --net (the remote party is the built-in network's)\n");
    return false;
  }
  if (g_opt.net.empty()) return true;
  std::string text, error;
  if (!board::read_host_file(g_opt.net, kMaxNetScriptBytes, &text, &error)) {
    std::fprintf(stderr, "handset: --net %s: %s\n", g_opt.net.c_str(), error.c_str());
    return false;
  }
  board::NetScript script;
  if (!script.parse(text, &error)) {
    std::fprintf(stderr, "handset: --net %s: %s\n", g_opt.net.c_str(), error.c_str());
    return false;
  }
  if (script.subscriber_from_card) {
    auto card = sim_card();
    board::NetSubscriber sub;
    if (!card || !board::NetScript::subscriber_of(card->files(), &sub)) {
      std::fprintf(stderr, "handset: --net %s: 'subscriber card' without a card holding an IMSI\n", g_opt.net.c_str());
      return false;
    }
    script.subscribers.push_back(sub);
  }
  if (!script.cells.empty()) g_first_arfcn = script.cells.front().air.arfcn;
  g_network = std::make_unique<board::NetNetwork>(board::air_board(), script);
  // The network takes itself off the air when it goes, so it must go before the air does: the
  // air is a static made on first use (by now), and exit handlers registered after it run
  // before its destructor.
  static const bool released_at_exit = std::atexit(net_release) == 0;
  (void)released_at_exit;
  if (!g_network->ok()) {
    std::fprintf(stderr, "handset: --net %s: the cells cannot be put on the air\n", g_opt.net.c_str());
    return false;
  }
  // A first cell with GPRS: the packet side and the SGSN and GGSN behind it.
  (void)g_network->carry_gprs();
  if (!g_opt.iwf.empty()) {
    g_iwf = board::IwfEndpoint::open(g_opt.iwf, &error);
    if (!g_iwf) {
      std::fprintf(stderr, "handset: --iwf: %s\n", error.c_str());
      return false;
    }
    g_network->set_iwf_remote([](const std::uint8_t* d, std::size_t n) { g_iwf->to_remote(d, n); },
                              [](board::IwfService& s) { g_iwf->pump(s); });
    std::fprintf(stderr, "handset: data calls' remote party on %s\n", g_iwf->where().c_str());
  }
  return true;
}

board::NetNetwork* net_network() { return g_network.get(); }
unsigned net_first_arfcn() { return g_first_arfcn; }
void net_release() {
  g_network.reset();
  g_iwf.reset();
}

void net_finish() {
  if (!g_network) return;
  std::printf("\nnetwork:\n");
  for (const std::string& l : g_network->msc().log()) std::printf("  %s\n", l.c_str());
  if (const board::NetGprs* gprs = g_network->gprs())
    for (const std::string& l : gprs->report()) std::printf("  %s\n", l.c_str());
  const auto& key = board::the_board().dsp.cipher_state();
  if (g_network->msc().authenticated() || key != std::array<std::uint16_t, 4>{})
    std::printf("  layer 1 cipher key words %04x %04x %04x %04x\n", key[0], key[1], key[2], key[3]);
}

}  // namespace app
