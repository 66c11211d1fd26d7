// The application of `handset --dcm-test` and `--ppp-test` (see dcm_test.h).
#include "dcm_test.h"
#include "gprs_traffic.h"

#include <cstring>

#include "board/board.h"
#include "dcmi.h"
#include "ipstack.h"
#include "plh_stub.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "send_watch.h"
#include "spvneti.h"
#include "upv0fct.h"

namespace app {

namespace {

// Plays a client of the data call manager: it asks for one IP transaction over GPRS or a
// circuit-switched call, prints the answers and gives the transaction back. The parser fills
// g_opt, and attaching hooks in watch(), which sees messages on their way to the manager, and
// on_object(), which sees what reaches process k_App. watch() sets timers addressed to k_App, and
// their expiry in on_object() sends the start and stop requests. The manager's answers come back
// through on_object() too and update g, which the stop logic and the final summary read. Parsing
// must come before attaching, since attaching without the option installs nothing.
constexpr u8 k_App = PROCESS_WNET;  // the browser's network process: the manager's usual client
constexpr u8 k_AppId = 1;
constexpr t_OperationType k_StartTimer = 0x7E51, k_StopTimer = 0x7E52;
constexpr u32 k_StartDelayMs = 2000, k_EndMs = 3000;

// Filled by the parser before the run. The parser's length limits are what bound the unchecked
// copies in start() and fill_login().
struct Options {
  bool on = false;
  bool gprs = false;
  std::string target;  // the APN or the number
  std::string user, password;
} g_opt;

// Progress of the single transaction. armed and stop_asked are latches: once set they stay set, so
// a run holds one start and at most one stop request. started follows the manager's answers and
// falls back to false when the transaction ends from either side.
struct State {
  bool armed = false;    // the start is timed
  bool started = false;  // the manager confirmed
  bool stop_asked = false;
  unsigned cnf = 0, err = 0, async_stops = 0, stop_cnf = 0;
} g;

double now_s() { return static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond; }

// One-shot timer for k_App; op travels in the low 16 bits of the timer's id, where on_object()
// reads it back. The extra tick makes up for the part of the current tick already gone, so that
// the delay is not cut short.
void later(t_OperationType op, u32 ms) {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, k_App), op), Rtk06_3DetermineTaskNumber(k_App), Rtk_MsToTicks(ms) + 1,
                RTK_TIMER_ONE_SHOT, 0);
}

// size is the whole message with its header, the same convention by which confirmed() and
// body_line() read v_Length on the way back.
void to_dcm(t_OperationType op, t_MsgHeader* m, u16 size) {
  m->v_Length = size;
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, k_App), Rtk_Identity(0, PROCESS_DCM), op, m);
}

// The bearer capability of a non-transparent 9,600 bit/s asynchronous data call over a V.32 modem
// (3GPP TS 24.008 10.5.4.5, octets 3 to 6c): 3.1 kHz audio, full rate; duplex, SDU integrity;
// V.110 rate adaption, I.440/450; async; 8 data bits, 1 stop bit, 9.6 kbit/s; 16 kbit/s
// intermediate rate, no parity; non-transparent, V.32.
constexpr u8 k_Bc96Nt[] = {0xA2, 0x88, 0x81, 0x21, 0x15, 0x63, 0xA6};

// Clears the whole record first, so a login that was not given goes out as zeros. The copies carry
// no length of their own and rely on the parser's limit of 31 characters.
void fill_login(t_dcm_LoginPassword& l) {
  std::memset(&l, 0, sizeof l);
  std::memcpy(l.a_UserName, g_opt.user.data(), g_opt.user.size());
  std::memcpy(l.a_Password, g_opt.password.data(), g_opt.password.size());
}

// Runs once, from the start timer; a start refused with ERR is not tried again, because armed
// stays set.
void start() {
  auto* r = static_cast<t_dcm_MapiStartTransactionReq*>(RtkGetMemory(sizeof(t_dcm_MapiStartTransactionReq)));
  std::memset(r, 0, sizeof *r);
  r->v_ApplicationId = k_AppId;
  r->v_TransactionProfileNb = 1;
  t_dcm_Profile& p = r->a_ProfileList[0];
  p.v_StackMode = DCM_STACK_IP;
  if (g_opt.gprs) {
    p.v_BearerType = DCM_BEARER_GPRS;
    t_dcm_GprsBearerProfile& b = p.s_GprsBearerProfile;
    b.s_PdPType = t_spg_PdpType{1, 0x21};
    b.s_Apn.v_Length = static_cast<u8>(g_opt.target.size());
    std::memcpy(b.s_Apn.a_ApnValue, g_opt.target.data(), g_opt.target.size());
    fill_login(b.u_IdOrPco.s_LoginPassword);
    b.v_IdOrPcoType = 0;
    // The user and password bits are set only for items that were given, so `user=` with nothing
    // after it counts as no user name.
    b.v_GprsBearerProfileMask =
        static_cast<u16>(DCM_GPRS_MASK_TYPE | DCM_GPRS_MASK_APN | (g_opt.user.empty() ? 0 : DCM_GPRS_MASK_USER) |
                         (g_opt.password.empty() ? 0 : DCM_GPRS_MASK_PASSWORD));
  } else {
    p.v_BearerType = DCM_BEARER_CSD;
    t_dcm_CsdBearerProfile& c = p.s_CsdBearerProfile;
    // No length is stored with the number, unlike the APN above; the parser's cap of 20 characters
    // bounds this copy.
    std::memcpy(c.s_CalledNumber.a_PhoneNumber, g_opt.target.data(), g_opt.target.size());
    c.s_BcList.s_BcList1.v_Length = sizeof k_Bc96Nt;
    std::memcpy(c.s_BcList.s_BcList1.a_Contents, k_Bc96Nt, sizeof k_Bc96Nt);
    fill_login(c.s_LoginPassword);
    c.v_CsdBearerProfileMask =
        static_cast<u16>(DCM_CSD_MASK_NUMBER | DCM_CSD_MASK_BC | (g_opt.user.empty() ? 0 : DCM_CSD_MASK_USER) |
                         (g_opt.password.empty() ? 0 : DCM_CSD_MASK_PASSWORD));
  }
  std::printf("dcm-test: %s transaction asked at %.3f s (%s %s)\n", g_opt.gprs ? "GPRS" : "circuit-switched", now_s(),
              g_opt.gprs ? "apn" : "number", g_opt.target.c_str());
  std::fflush(stdout);
  to_dcm(MAPI_DCM_START_TRANSACTION_REQ, &r->s_Header, sizeof *r);
  // The login went into the message; the program's copy is not kept.
  std::fill(g_opt.password.begin(), g_opt.password.end(), '\0');
}

void stop() {
  // Two paths lead here, the stop timer and the end of the traffic, and whichever comes second
  // finds stop_asked set. Before a CNF, or after the network side has ended the transaction, there
  // is nothing to give back and no request goes out.
  if (!g.started || g.stop_asked) return;
  g.stop_asked = true;
  auto* r = static_cast<t_dcm_MapiTransactionInfo*>(RtkGetMemory(sizeof(t_dcm_MapiTransactionInfo)));
  std::memset(r, 0, sizeof *r);
  r->v_ApplicationId = k_AppId;
  std::printf("dcm-test: stop asked at %.3f s\n", now_s());
  to_dcm(MAPI_DCM_STOP_TRANSACTION_REQ, &r->s_Header, sizeof *r);
}

std::string dotted(IPAddress a) {
  char b[20] = {};
  if (enip_ipc_inet_ntoa(a, b, sizeof b) != ENIP_OK) return "none";
  return b;
}

void confirmed(const t_MsgHeader* m) {
  ++g.cnf;
  g.started = true;
  t_dcm_MapiStartTransactionCnf c{};
  // Copies no more than the message holds; fields past the end of a short one keep their zeros.
  std::memcpy(&c, m, std::min<std::size_t>(m->v_Length, sizeof c));
  std::printf("dcm-test: CNF at %.3f s, stack mode %u", now_s(), c.v_StackMode);
  const u32 inst = c.u_TransactionInfo.v_PppInstance;
  // Both indices come from data, so each is checked before use: the instance before gStackTaskId
  // is read, then the driver id found there before gIPDriverInfo is.
  if (c.v_StackMode == DCM_STACK_IP && inst < ENIP_NB_APPLICATIONS && gStackTaskId[inst].ipa_drv_id < ENIP_NB_DRIVERS) {
    const TIPDriverInfo& d = gIPDriverInfo[gStackTaskId[inst].ipa_drv_id];
    std::printf(", address %s, DNS %s %s", dotted(d.itsLocalIP).c_str(), dotted(d.itsDNS1).c_str(),
                dotted(d.itsDNS2).c_str());
    if (g_opt.gprs) std::printf(", nsapi %u", static_cast<unsigned>(d.its_nsapi));
  }
  std::printf("\n");
  std::fflush(stdout);
  // Also called for a circuit-switched transaction; gprs_traffic_confirmed() itself turns away an
  // instance that is not GPRS or a run without traffic options.
  if (c.v_StackMode == DCM_STACK_IP) gprs_traffic_confirmed(inst);
}

// The label in `what` also chooses how the body is read. A body too short for its layout falls
// through to the plain line with the time alone.
void body_line(const char* what, const t_MsgHeader* m) {
  const auto* b = reinterpret_cast<const u8*>(m + 1);
  const std::size_t n = m->v_Length > sizeof *m ? m->v_Length - sizeof *m : 0;
  if ((std::strcmp(what, "ERR") == 0 || std::strcmp(what, "ASYNC_STOP_IND") == 0) && n >= 3) {
    std::printf("dcm-test: %s at %.3f s, selector %u cause %u\n", what, now_s(), b[1], b[2]);
  } else if (n >= 8 && (std::strcmp(what, "START_COUNTER_IND") == 0 || std::strcmp(what, "STOP_COUNTER_IND") == 0)) {
    t_dcm_MapiCounterTransactionInfo c{};
    std::memcpy(&c, m, std::min<std::size_t>(m->v_Length, sizeof c));
    std::printf("dcm-test: %s at %.3f s, sent %u received %u octets\n", what, now_s(), c.v_TxNbBytes, c.v_RxNbBytes);
  } else {
    std::printf("dcm-test: %s at %.3f s\n", what, now_s());
  }
  std::fflush(stdout);
}

// Sees the objects of other processes too, hence the first test. All timers of k_App pass here,
// including the 20 ms poll of gprs_traffic.cpp, and that poll is what gets gprs_traffic_over()
// checked regularly after the last packet.
void on_object(u8 process, t_RtkObject* obj) {
  if (process != k_App) return;
  if (obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    const auto op = static_cast<t_OperationType>(obj->u_ReceivedObj.v_TimerID & 0xFFFF);
    if (op == k_StartTimer) start();
    if (op == k_StopTimer) stop();
    // The traffic over the transaction is done: the transaction is given back.
    if (g.started && gprs_traffic_over()) stop();
    return;
  }
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return;
  const t_MsgHeader* m = obj->u_ReceivedObj.p_Message;
  if (Rtk_IdentityProcess(m->s_Transmitter) != PROCESS_DCM) return;
  switch (m->v_OperationType) {
    case MAPI_DCM_START_TRANSACTION_CNF:
      return confirmed(m);
    case MAPI_DCM_START_TRANSACTION_ERR:
      ++g.err;
      return body_line("ERR", m);
    case MAPI_DCM_START_COUNTER_IND:
      return body_line("START_COUNTER_IND", m);
    case MAPI_DCM_STOP_COUNTER_IND:
      return body_line("STOP_COUNTER_IND", m);
    case MAPI_DCM_STOP_TRANSACTION_CNF:
      ++g.stop_cnf;
      g.started = false;
      return body_line("STOP_CNF", m);
    // started stays true here, but stop_asked keeps a refused stop from being repeated.
    case MAPI_DCM_STOP_TRANSACTION_ERR:
      return body_line("STOP_ERR", m);
    case MAPI_DCM_ASYNC_STOP_TRANSACTION_IND: {
      ++g.async_stops;
      // Cleared so that the stop timer, still to expire, does not ask to stop a transaction that
      // is already gone. The indication is then answered with a response of its own.
      g.started = false;
      body_line("ASYNC_STOP_IND", m);
      auto* r = static_cast<t_dcm_MapiTransactionInfo*>(RtkGetMemory(sizeof(t_dcm_MapiTransactionInfo)));
      std::memset(r, 0, sizeof *r);
      r->v_ApplicationId = k_AppId;
      to_dcm(MAPI_DCM_ASYNC_STOP_TRANSACTION_RSP, &r->s_Header, sizeof *r);
      return;
    }
    default:
      return;
  }
}

// The start is timed from the first indication of a registration (state 2 or 3) the manager
// receives, or for GPRS from the packet service becoming available (a GPRS-only attach); the stop a little before the
// run's end.
void watch(const t_MsgHeader* m) {
  // An indication may go to several processes; only one addressed to the manager counts, and only
  // the first that qualifies.
  if (g.armed || Rtk_IdentityProcess(m->s_Receiver) != PROCESS_DCM) return;
  const u16 n = m->v_Length > UPV_APPI_HEADER_SIZE ? static_cast<u16>(m->v_Length - UPV_APPI_HEADER_SIZE) : 0;
  if (m->v_OperationType == APPI_NET_REGISTRATION_IND) {
    t_spn_AppiRegistrationCnf r = {};
    std::memcpy(&r, reinterpret_cast<const u8*>(m) + UPV_APPI_HEADER_SIZE, n < sizeof r ? n : sizeof r);
    if (n == 0 || (r.v_RegState != 2 && r.v_RegState != 3)) return;
  } else if (m->v_OperationType == APPI_NET_GPRS_AVAILABILITY_IND) {
    // A GPRS-only registration: the attach made the packet service available.
    if (!g_opt.gprs || n < 1 || upv_Body(m)[0] != DCM_GPRS_AVAILABLE) return;
  } else {
    return;
  }
  // The request is not sent from here: the timer brings control back on k_App, the process the
  // request names as its sender.
  g.armed = true;
  later(k_StartTimer, k_StartDelayMs);
  board::Board& b = board::the_board();
  // Zero when the run's limit has already passed, so the difference cannot wrap.
  const board::Cycles left = b.cpu.run_limit() > b.events.now() ? b.cpu.run_limit() - b.events.now() : 0;
  const u64 left_ms = left / (board::kCyclesPerSecond / 1000);
  // With 60 s left, the start goes out after 2 s and the stop after 57 s. With 5 s or less left,
  // the stop would fall no later than the start, so none is timed.
  if (left_ms > k_EndMs + k_StartDelayMs)
    later(k_StopTimer, static_cast<u32>(std::min<u64>(left_ms - k_EndMs, 0x7FFFFFFF)));
}

bool parse_login(const std::string& item) {
  // The value runs to the next comma of the option, so neither a user name nor a password can
  // contain one.
  if (item.rfind("user=", 0) == 0) return g_opt.user = item.substr(5), true;
  if (item.rfind("password=", 0) == 0) return g_opt.password = item.substr(9), true;
  return false;
}

}  // namespace

// False means the argument is some other option. True means it was taken, even when its value is
// bad; the caller learns of that from *error. i is left on the value.
bool dcm_test_parse_option(int argc, char** argv, int& i, std::string* error) {
  const bool ppp = std::strcmp(argv[i], "--ppp-test") == 0;
  if (!ppp && std::strcmp(argv[i], "--dcm-test") != 0) return false;
  const char* form = ppp ? "--ppp-test NUMBER[,user=U,password=P]"
                         : "--dcm-test gprs:apn=APN[,user=U,password=P]|csd:NUMBER[,user=U,password=P]";
  if (i + 1 >= argc) return *error = std::string(form), true;
  std::string v = argv[++i];
  // From here the alias is an ordinary csd: form. A `gprs:` value given to --ppp-test becomes
  // `csd:gprs:...` and fails the digit check.
  if (ppp) v = "csd:" + v;
  std::size_t at = v.find(',');
  const std::string head = v.substr(0, at);
  if (head.rfind("gprs:apn=", 0) == 0) {
    g_opt.gprs = true;
    g_opt.target = head.substr(9);
    if (g_opt.target.empty() || g_opt.target.size() > SM_MAX_APN)
      return *error = "--dcm-test: an APN of 1 to 100 octets", true;
  } else if (head.rfind("csd:", 0) == 0) {
    g_opt.target = head.substr(4);
    if (g_opt.target.empty() || g_opt.target.size() > 20 ||
        g_opt.target.find_first_not_of("0123456789+") != std::string::npos)
      return *error =
                 std::string(ppp ? "--ppp-test" : "--dcm-test") + ": '" + g_opt.target + "' is not a number to dial",
             true;
  } else {
    return *error = form, true;
  }
  // For `csd:123,user=a,password=b`, at is 7 and next is 14, so the first item is the 6 characters
  // `user=a`. The last item finds no further comma, which ends the loop. A trailing comma yields
  // an empty item, which is refused.
  while (at != std::string::npos) {
    const std::size_t next = v.find(',', at + 1);
    const std::string item = v.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    at = next;
    if (!parse_login(item)) return *error = std::string(form) + ": unknown item '" + item + "'", true;
  }
  // The stack's link description holds up to 31 characters of each.
  if (g_opt.user.size() > 31 || g_opt.password.size() > 31)
    return *error = "--dcm-test: user name and password up to 31 characters", true;
  g_opt.on = true;
  return true;
}

void dcm_test_usage(std::FILE* f) {
  std::fputs(
      "  --dcm-test gprs:apn=APN[,user=U,password=P]|csd:NUMBER[,user=U,password=P]\n"
      "                  with --net --register: start one data call manager transaction with the\n"
      "                  handset's IP stack over a PDP context or a 9,600 bit/s data call (the PPP\n"
      "                  client logs in with U/P); prints the answers and the address\n"
      "  --ppp-test NUMBER[,user=U,password=P]  the same as --dcm-test csd:NUMBER[,...]\n",
      f);
}

bool dcm_test_wanted() { return g_opt.on; }

static_assert(k_App == 57, "the --stubs text names the process");
const char* dcm_test_stand_in() {
  return g_opt.on
             ? "--dcm-test: an application of the data call manager played from the placeholder of process 57 (WNET)"
             : nullptr;
}

bool dcm_test_attach() {
  if (!g_opt.on) return true;
  // Static because the observer is registered by address and has to outlive this call.
  static t_plh_Observer observer{on_object, nullptr};
  plh_stub_AddObserver(&observer);
  send_watch_add(watch);
  return true;
}

// ERR counts refused starts only; a refused stop shows up in its own printed line, not in these
// totals.
void dcm_test_finish() {
  if (!g_opt.on) return;
  std::printf("dcm-test: %u CNF, %u ERR, %u ASYNC_STOP_IND, %u STOP_CNF\n", g.cnf, g.err, g.async_stops, g.stop_cnf);
}

}  // namespace app
