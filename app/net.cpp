// The scripted network and the registration of `handset` (see net.h).
//
// --register plays the access process's part towards the network supervisor
// (process 34 is a stand-in): once the start sequence is over and the SIM
// access process has read the card session, it presents PIN1 when the card
// wants it (--pin), keeps the card's IMSI in blocks 0x0F4B/0x0F4C, tells the
// supervisor what EF PNN and EF OPL hold, sends it its data start-init, the
// registration request (mode 2 circuit-switched, 3 GPRS alone, 4 both) and its
// name, PLMN-list and zone start-inits. The supervisor drives MM; each
// registration indication it sends the applications is printed (as the AT
// customisation process, a stand-in, receives it), with the names to display.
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
#include "hfd2pro.h"
#include "l23mm.h"
#include "mma_data.h"
#include "rrm99ftm.h"
#include "plh_stub.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "sapi.h"
#include "spvneti.h"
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
} g_opt;

std::unique_ptr<board::NetNetwork> g_network;
bool g_started = false, g_sent = false;
unsigned g_polls = 0;
constexpr t_OperationType k_PollTimer = 0x7E01, k_SwitchOffTimer = 0x7E02, k_CampTimer = 0x7E03;
constexpr u32 k_CampTicks = Rtk_MsToTicks(500);
constexpr u32 k_PollTicks = Rtk_MsToTicks(200);
constexpr unsigned k_MaxPolls = 150;  // 30 s for the card session

constexpr u16 k_Header = sizeof(t_MsgHeader);
// The access process's messages to the network supervisor that spvneti.h does not name.
constexpr t_OperationType k_ListInfoInd = 0x224B;
constexpr u8 k_CardFile_Pnn = 61, k_CardFile_Opl = 62;
// The network supervisor's files the access process enquires: PLMN selector, SPN, the CPHS
// operator names, FPLMN, PNN, OPL, the home-zone files, the acting HPLMN.
constexpr u8 k_SpnFiles[] = {27, 33, 43, 45, 56, 61, 62, 63, 64, 65, 66, 67, 69};
unsigned g_enquiries = 0;

void send_from_acc(u8 to, t_OperationType op, const u8* body, u16 len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(k_Header + len)));
  if (m == nullptr) return;
  if (len != 0) std::memcpy(reinterpret_cast<u8*>(m) + k_Header, body, len);
  m->v_Length = static_cast<u16>(k_Header + len);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, PROCESS_ACC), Rtk_Identity(0, to), op, m);
}

// An APPI message to the network supervisor (body from octet 12).
void send_to_spn(t_OperationType op, std::initializer_list<u8> body) {
  u8 b[64] = {};
  std::size_t n = UPV_APPI_HEADER_SIZE - k_Header;
  for (u8 v : body)
    if (n < sizeof b) b[n++] = v;
  send_from_acc(PROCESS_SPN, op, b, static_cast<u16>(n));
}

void acc_timer(t_OperationType op, u32 ticks) {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, PROCESS_ACC), op), Rtk06_3DetermineTaskNumber(PROCESS_ACC), ticks,
                RTK_TIMER_ONE_SHOT, 0);
}

void watch_camping();

void poll_later() { acc_timer(k_PollTimer, k_PollTicks); }

// The IMSI of EF IMSI as the access process keeps it (its LV value).
std::vector<u8> card_imsi() {
  auto card = sim_card();
  if (!card) return {};
  const board::SimFiles::Ef* ef = card->files().ef(0x7F20, 0x6F07);
  if (ef == nullptr || ef->data.size() < 2 || ef->data[0] < 1 || ef->data[0] > 8 || ef->data.size() < 1u + ef->data[0])
    return {};
  return std::vector<u8>(ef->data.begin() + 1, ef->data.begin() + 1 + ef->data[0]);
}

// What the card holds of EF PNN and EF OPL (the access process's file announcement).
void send_list_info() {
  auto card = sim_card();
  if (!card) return;
  u8 b[4 + 1 + 8] = {};
  std::size_t n = UPV_APPI_HEADER_SIZE - k_Header + 1;
  const std::pair<u16, u8> files[] = {{0x6FC5, k_CardFile_Pnn}, {0x6FC6, k_CardFile_Opl}};
  for (const auto& [fid, index] : files) {
    const board::SimFiles::Ef* ef = card->files().ef(0x7F20, fid);
    if (ef == nullptr || ef->record_length == 0 || ef->record_length > 255) continue;
    const unsigned recs = ef->records() > 255 ? 255 : ef->records();
    b[n++] = index, b[n++] = 2, b[n++] = static_cast<u8>(recs), b[n++] = static_cast<u8>(ef->record_length);
    ++b[UPV_APPI_HEADER_SIZE - k_Header];
  }
  send_from_acc(PROCESS_SPN, k_ListInfoInd, b, static_cast<u16>(n));
}

// Once the file table knows the supervisor's files: its data start-init, the registration
// request and its other start-inits, none answered.
void start_spn() {
  send_list_info();
  send_to_spn(SPV_NET_START_INIT_DATA_REQ, {SPN_INIT_DATA, 0});
  // Mode 2 (circuit-switched), 3 (GPRS alone) or 4 (circuit-switched and GPRS), startup cause 0.
  const u8 mode = g_opt.gprs_only ? 3 : g_opt.gprs ? 4 : 2;
  send_to_spn(SPV_NET_REGISTRATION_REQ, {mode, acc3_20GetSimConfig(), v_upv_SimPhase, 0, 0});
  const std::pair<t_OperationType, u8> inits[] = {
      {SPV_NET_START_INIT_APLMN_REQ, SPN_INIT_APLMN},      {SPV_NET_START_INIT_SPN_REQ, SPN_INIT_SPN},
      {SPV_NET_START_INIT_ONSF_REQ, SPN_INIT_ONSF},        {SPV_NET_START_INIT_OPL_REQ, SPN_INIT_OPL},
      {SPV_NET_START_INIT_PNN_REQ, SPN_INIT_PNN},          {SPV_NET_START_INIT_ZONAL_REQ, SPN_INIT_ZONAL},
      {SPV_NET_START_INIT_PLMNLIST_REQ, SPN_INIT_PLMNLIST}};
  for (const auto& [op, id] : inits) send_to_spn(op, {id, 0});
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
      send_from_acc(PROCESS_SAP, MOBI_SAP_PIN_VERIFY_REQ, body, sizeof body);
    }
  }
  // The IMSI the registration carries, as the access process keeps it.
  const std::vector<u8> imsi = card_imsi();
  u8 kept[8] = {};
  std::memcpy(kept, imsi.data(), imsi.size() < sizeof kept ? imsi.size() : sizeof kept);
  const u8 len = static_cast<u8>(imsi.size());
  hfd2_31SaveBlockNameInRamImage(0x0F4B, &len);
  hfd2_31SaveBlockNameInRamImage(0x0F4C, kept);
  // The file table as the access process completes it: the CPHS files from the CPHS
  // information file, the directories 7F43 and 5F30 as the card holds them, then an enquiry
  // of each of the network supervisor's files; its start follows the last answer.
  auto card = sim_card();
  if (card) {
    const board::SimFiles::Ef* cphs = card->files().ef(0x7F20, 0x6F16);
    RtkEnterRegion();
    upv1_6SmcSvcSetup(UPV_EF_CPHS_INFO, cphs != nullptr && !cphs->data.empty() ? cphs->data.data() : nullptr,
                      cphs != nullptr ? static_cast<u16>(cphs->data.size()) : 0);
    upv1_7ServicesInit(UPV_DF_7F43, card->files().dfs().count(0x7F43) != 0 ? 2 : 1);
    upv1_7ServicesInit(UPV_DF_5F30, card->files().dfs().count(0x5F30) != 0 ? 2 : 1);
    RtkLeaveRegion();
  }
  for (u8 f : k_SpnFiles) upv1_0SimFileEnquireReq(PROCESS_ACC, f, 0, nullptr);
  g_enquiries = sizeof k_SpnFiles;
  const board::Cycles now = board::the_board().events.now();
  std::printf("registration: asked at %.3f s\n", static_cast<double>(now) / board::kCyclesPerSecond);
  watch_camping();
  if (g_opt.switch_off != 0) {
    const board::Cycles wait = g_opt.switch_off > now ? g_opt.switch_off - now : 0;
    const u32 ms = static_cast<u32>(wait / (board::kCyclesPerSecond / 1000));
    acc_timer(k_SwitchOffTimer, Rtk_MsToTicks(ms) + 1);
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
    case 254:
      return "radio off";
    default:
      return "other";
  }
}

double now_s() { return static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond; }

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

// The switch-off as the access process asks it: deregistration to mode 0, the card still
// present (MM sends the IMSI DETACH INDICATION where the cell wants it).
void switch_off() {
  send_to_spn(SPV_NET_DEREGISTRATION_REQ, {0, acc3_20GetSimConfig()});
  std::printf("registration: switch-off asked at %.3f s\n", now_s());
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

void watch_camping() { acc_timer(k_CampTimer, k_CampTicks); }

void hook(std::uint8_t process, t_RtkObject* obj) {
  if (obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    if (process != PROCESS_ACC) return;
    const t_OperationType op = static_cast<t_OperationType>(obj->u_ReceivedObj.v_TimerID & 0xFFFF);
    if (op == k_PollTimer) try_register();
    if (op == k_SwitchOffTimer) switch_off();
    if (op == k_CampTimer) {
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
  if (process == PROCESS_ATPCTM && m->v_OperationType == APPI_NET_REGISTRATION_IND) print_registration(m);
  if (process == PROCESS_ATPCTM && m->v_OperationType == APPI_NET_NO_REGISTRATION_IND) print_no_registration(m);
  if (process != PROCESS_ACC) return;
  const u8* body = reinterpret_cast<const u8*>(m) + k_Header;
  const u16 n = m->v_Length > k_Header ? static_cast<u16>(m->v_Length - k_Header) : 0;
  switch (m->v_OperationType) {
    case MOBI_SAP_FILE_ENQUIRE_REQ | MOBI_SAP_CNF:
    case MOBI_SAP_FILE_ENQUIRE_REQ | MOBI_SAP_ERR:
      if (g_enquiries != 0 && --g_enquiries == 0) start_spn();
      break;
    case SPV_NET_DEREGISTRATION_CNF:
      std::printf("registration: deregistered at %.3f s\n", now_s());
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
