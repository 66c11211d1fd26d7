// The scripted network and the registration of `handset` (see net.h).
//
// --register plays the network supervisor's part (process 44 is a stand-in):
// once the start sequence is over and the SIM access process has read the
// card session, it presents PIN1 when the card wants it (--pin), then sends
// CAPI_REG_REGISTRATION_REQ (automatic selection, circuit-switched) with the
// card's IMSI to MM, and prints each CAPI_REG_STATE_IND MM sends back.
#include "henif.h"
#include "net.h"
#include "options.h"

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
#include "board/net_msc.h"
#include "l23guf.h"
#include "l23mm.h"
#include "mma_data.h"
#include "rrm99ftm.h"
#include "plh_stub.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "sapi.h"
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
} g_opt;

std::unique_ptr<board::NetNetwork> g_network;
bool g_started = false, g_sent = false;
unsigned g_polls = 0;
constexpr t_OperationType k_PollTimer = 0x7E01, k_SwitchOffTimer = 0x7E02, k_CampTimer = 0x7E03;
constexpr u32 k_CampTicks = Rtk_MsToTicks(500);
constexpr u32 k_PollTicks = Rtk_MsToTicks(200);
constexpr unsigned k_MaxPolls = 150;  // 30 s for the card session

constexpr u16 k_Header = sizeof(t_MsgHeader);

void send_from_spn(u8 to, t_OperationType op, const u8* body, u16 len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(k_Header + len)));
  if (m == nullptr) return;
  if (len != 0) std::memcpy(reinterpret_cast<u8*>(m) + k_Header, body, len);
  m->v_Length = static_cast<u16>(k_Header + len);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_SPN), Rtk_Identity(0, to), op, m);
}

void watch_camping();

void poll_later() {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_SPN), k_PollTimer), 14, k_PollTicks, RTK_TIMER_ONE_SHOT, 0);
}

// The IMSI of EF IMSI as the registration request carries it (its LV value).
std::vector<u8> card_imsi() {
  auto card = sim_card();
  if (!card) return {};
  const board::SimFiles::Ef* ef = card->files().ef(0x7F20, 0x6F07);
  if (ef == nullptr || ef->data.size() < 2 || ef->data[0] < 1 || ef->data[0] > 8 || ef->data.size() < 1u + ef->data[0])
    return {};
  return std::vector<u8>(ef->data.begin() + 1, ef->data.begin() + 1 + ef->data[0]);
}

void try_register() {
  if (g_sent) return;
  // The card session has been read once every file header is known.
  if (v_sap_SessionReading != 0 || upv1_13TestAllAccessFiles(UPV_EF_LOCI) == 0) {
    if (++g_polls < k_MaxPolls) {
      poll_later();
    } else {
      std::printf("registration: no card session, registration not asked\n");
    }
    return;
  }
  g_sent = true;
  if (v_sap_Chv1Enabled != 0) {
    if (g_opt.pin.empty()) {
      std::printf("registration: the card wants PIN1 (--pin CODE); registering without it\n");
    } else {
      u8 body[9] = {1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
      std::memcpy(body + 1, g_opt.pin.data(), g_opt.pin.size());
      send_from_spn(PROCESS_SAP, MOBI_SAP_PIN_VERIFY_REQ, body, sizeof body);
    }
  }
  const std::vector<u8> imsi = card_imsi();
  const u8 manual[3] = {0, 0, 0};
  // Requested registration 1 (circuit-switched), 3 (GPRS) or 4 (circuit-switched and GPRS),
  // automatic selection, phase 2.
  const t_guf_CapiValue values[] = {{g_opt.gprs_only ? 3u
                                     : g_opt.gprs    ? 4u
                                                     : 1u,
                                     nullptr, 0},
                                    {0, nullptr, 0},
                                    {2, nullptr, 0},
                                    {0, nullptr, 0},
                                    {0, nullptr, 0},
                                    {0, imsi.empty() ? nullptr : imsi.data(), static_cast<u16>(imsi.size())},
                                    {0, manual, 3}};
  u8 buf[128] = {};
  const u16 len = guf3_5CapiBuildMsg(CAPI_REG_REGISTRATION_REQ, buf, sizeof buf, values, 7);
  if (len < k_Header) {
    std::printf("registration: request not built\n");
    return;
  }
  send_from_spn(PROCESS_MM, CAPI_REG_REGISTRATION_REQ, buf + k_Header, static_cast<u16>(len - k_Header));
  const board::Cycles now = board::the_board().events.now();
  std::printf("registration: asked at %.3f s\n", static_cast<double>(now) / board::kCyclesPerSecond);
  watch_camping();
  if (g_opt.switch_off != 0) {
    const board::Cycles wait = g_opt.switch_off > now ? g_opt.switch_off - now : 0;
    const u32 ms = static_cast<u32>(wait / (board::kCyclesPerSecond / 1000));
    RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_SPN), k_SwitchOffTimer), 14, Rtk_MsToTicks(ms) + 1,
                  RTK_TIMER_ONE_SHOT, 0);
  }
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
    case 255:
      return "unchanged";
    default:
      return "other";
  }
}

void print_state(t_MsgHeader* m) {
  T_capi_decode_table t;
  if (m->v_Length < k_Header || !guf3_1CapiDecodeMsg(CAPI_REG_STATE_IND, reinterpret_cast<u8*>(m), &t) ||
      t.v_MsgDecodeLen < 6) {
    std::printf("registration: state indication not decoded\n");
    return;
  }
  auto one = [&](u8 i) -> unsigned {
    const u8* p = guf3_3CapiGetParameter(i, &t);
    return p ? *p : 0;
  };
  const u8 state = static_cast<u8>(one(2));
  std::printf("registration: %s (state %u, cause select %u, cause %u) at %.3f s", state_name(state), state, one(0),
              one(1), static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond);
  const u8* lai = guf3_3CapiGetParameter(5, &t);
  const u16 lai_len = guf3_4CapiGetParameterLen(5, &t);
  if (lai != nullptr && lai_len >= 7)
    std::printf(" lai %02x%02x%02x lac %u", lai[2], lai[3], lai[4], lai[5] << 8 | lai[6]);
  std::printf("\n");
}

// The switch-off as the network supervisor asks it: deregistration with power
// down, the card still present (MM sends the IMSI DETACH INDICATION where the
// cell wants it).
void switch_off() {
  const t_guf_CapiValue values[] = {{2, nullptr, 0}, {1, nullptr, 0}};
  u8 buf[64] = {};
  const u16 len = guf3_5CapiBuildMsg(CAPI_REG_DEREGISTRATION_REQ, buf, sizeof buf, values, 2);
  if (len < k_Header) return;
  send_from_spn(PROCESS_MM, CAPI_REG_DEREGISTRATION_REQ, buf + k_Header, static_cast<u16>(len - k_Header));
  std::printf("registration: switch-off asked at %.3f s\n",
              static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond);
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
  std::printf(" lac %u ci %u nmo %u at %.3f s\n", f[3] << 8 | f[4], f[5] << 8 | f[6], f[7],
              static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond);
}

void watch_camping() {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_SPN), k_CampTimer), 14, k_CampTicks, RTK_TIMER_ONE_SHOT, 0);
}

void hook(std::uint8_t process, t_RtkObject* obj) {
  if (obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    if (process == PROCESS_SPN && (obj->u_ReceivedObj.v_TimerID & 0xFFFF) == k_PollTimer) try_register();
    if (process == PROCESS_SPN && (obj->u_ReceivedObj.v_TimerID & 0xFFFF) == k_SwitchOffTimer) switch_off();
    if (process == PROCESS_SPN && (obj->u_ReceivedObj.v_TimerID & 0xFFFF) == k_CampTimer) {
      print_camped();
      watch_camping();
    }
    return;
  }
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return;
  t_MsgHeader* m = obj->u_ReceivedObj.p_Message;
  // The start sequence ends with the start cause sent to the access process.
  if (process == PROCESS_ACC && m->v_OperationType == MOBI_ENV_START_IND && !g_started) {
    g_started = true;
    poll_later();
    return;
  }
  if (process != PROCESS_SPN) return;
  const u8* body = reinterpret_cast<const u8*>(m) + k_Header;
  const u16 n = m->v_Length > k_Header ? static_cast<u16>(m->v_Length - k_Header) : 0;
  switch (m->v_OperationType) {
    case CAPI_REG_STATE_IND:
      print_state(m);
      break;
    case CAPI_REG_DEREGISTRATION_CNF:
      std::printf("registration: deregistered at %.3f s\n",
                  static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond);
      break;
    case MOBI_SAP_PIN_VERIFY_CNF:
      std::printf("registration: PIN1 verified\n");
      break;
    case MOBI_SAP_PIN_VERIFY_ERR:
      std::printf("registration: PIN1 refused (SW %02X %02X)\n", n >= 3 ? body[2] : 0, n >= 4 ? body[3] : 0);
      break;
    default:
      break;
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
      "  --switch-off AT with --register: at simulated time AT switch the handset off as the user\n"
      "                  would (deregistration with power down: IMSI detach where the cell asks it)\n",
      f);
}

bool net_wanted() { return !g_opt.net.empty(); }

bool net_attach() {
  if (g_opt.reg) {
    static t_plh_Observer observer{hook, nullptr};
    plh_stub_AddObserver(&observer);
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
  return true;
}

board::NetNetwork* net_network() { return g_network.get(); }
void net_release() { g_network.reset(); }

void net_finish() {
  if (!g_network) return;
  std::printf("\nnetwork:\n");
  for (const std::string& l : g_network->msc().log()) std::printf("  %s\n", l.c_str());
  const auto& key = board::the_board().dsp.cipher_state();
  if (g_network->msc().authenticated() || key != std::array<std::uint16_t, 4>{})
    std::printf("  layer 1 cipher key words %04x %04x %04x %04x\n", key[0], key[1], key[2], key[3]);
}

}  // namespace app
