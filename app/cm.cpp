// Calls, supplementary services and short messages from `handset` (see cm.h).
//
// The stand-ins of the call (45) and SS (43) supervisors print every CAPI
// message the stack sends them ("cm: 12.345 s CAPI_CALL_SETUP_CNF 00 00 00")
// and answer as a user would: once MM reports the handset registered, 2 s later
// the one action asked on the command line starts (a call set-up, a USSD
// request or a short message); an active call gets its DTMF digits and is
// cleared after --hangup; an incoming call is answered with --answer (SETUP_RSP
// and ALERT at once, CONNECT 2 s later). Short messages go through the real SMS
// supervisor (39): the program plays the user interface (process 51) and sends
// it the message as a PDU; it follows what the stack tells the supervisor (the
// same "cm: ..." lines) and what the supervisor tells the applications: a
// received message's TPDU ("sms: received tpdu HEX") and the send's answer.
#include "cm.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "l23cmr.h"
#include "l23guf.h"
#include "l23mm.h"
#include "plh_stub.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "rap.h"
#include "send_watch.h"
#include "spvmsgi.h"
#include "spvneti.h"
#include "upvi.h"

namespace app {

namespace {

struct Options {
  std::string call;  // called number, digits
  std::string dtmf;
  unsigned hangup_s = 0;
  unsigned hold_s = 0;  // hold the active call that long after it became active, retrieve it 2 s later
  bool answer = false;
  std::string ussd;
  std::string sms_to, sms_text;
} g_opt;

bool g_started = false;
u8 g_ti = 0xFF;  // the call's transaction
constexpr t_OperationType k_StartTimer = 0x7E11, k_HangupTimer = 0x7E12, k_ConnectTimer = 0x7E13, k_HoldTimer = 0x7E14,
                          k_RetrieveTimer = 0x7E15;
constexpr u8 k_SupervisorTask = 14;
constexpr u16 k_Header = sizeof(t_MsgHeader);

double now_s() { return static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond; }

void send(u8 from, t_OperationType op, const u8* body, u16 len) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<u16>(k_Header + len)));
  if (m == nullptr) return;
  if (len != 0) std::memcpy(reinterpret_cast<u8*>(m) + k_Header, body, len);
  m->v_Length = static_cast<u16>(k_Header + len);
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, from), Rtk_Identity(0, PROCESS_CMR), op, m);
}

// Builds a CAPI message from its parameters and sends it to the router.
void send_capi(u8 from, t_OperationType op, std::vector<t_guf_CapiValue> values) {
  u8 buf[300] = {};
  const u16 len = guf3_5CapiBuildMsg(op, buf, sizeof buf, values.data(), static_cast<u8>(values.size()));
  if (len < k_Header) {
    std::printf("cm: request 0x%04X not built\n", op);
    return;
  }
  send(from, op, buf + k_Header, static_cast<u16>(len - k_Header));
}

void later(u8 process, t_OperationType op, double seconds) {
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, process), op), k_SupervisorTask,
                static_cast<u32>(Rtk_MsToTicks(static_cast<u32>(seconds * 1000))), RTK_TIMER_ONE_SHOT, 0);
}

// Digits as a called party BCD number value (type unknown, ISDN plan).
std::vector<u8> bcd(const std::string& d) {
  std::vector<u8> v{0x81};
  for (std::size_t i = 0; i < d.size(); i += 2) {
    const u8 lo = static_cast<u8>(d[i] - '0');
    const u8 hi = i + 1 < d.size() ? static_cast<u8>(d[i + 1] - '0') : 0x0F;
    v.push_back(static_cast<u8>(hi << 4 | lo));
  }
  return v;
}

// GSM 03.38 7-bit packing of characters the default alphabet shares with ASCII.
std::vector<u8> pack7(const std::string& text) {
  std::vector<u8> out;
  unsigned acc = 0, bits = 0;
  for (char c : text) {
    acc |= static_cast<unsigned>(static_cast<unsigned char>(c) & 0x7F) << bits;
    bits += 7;
    while (bits >= 8) {
      out.push_back(static_cast<u8>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) out.push_back(static_cast<u8>(acc & 0xFF));
  return out;
}

bool plain_text(const std::string& t, std::size_t max) {
  if (t.empty() || t.size() > max) return false;
  for (char c : t) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum && !(c >= 0x20 && c <= 0x3F && c != '$')) return false;
  }
  return true;
}

// The short message as the user interface sends it: APPI_SMS_SEND_MSG_PDU_REQ through the
// router, restriction command 0, circuit-switched bearer, the RP message behind its length.
void sms_send_pdu(const std::vector<u8>& rp) {
  t_spm_AppiSendMsgPduReq r = {};
  r.v_BearerType = CMR_SMS_BEARER_CS;
  r.a_LengthAndMessagePdu[0] = static_cast<u8>(rp.size());
  std::memcpy(r.a_LengthAndMessagePdu + 1, rp.data(), rp.size());
  const u16 total = static_cast<u16>(UPV_APPI_HEADER_SIZE + sizeof r);
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(total));
  if (m == nullptr) return;
  std::memset(m, 0, UPV_APPI_HEADER_SIZE);
  std::memcpy(reinterpret_cast<u8*>(m) + UPV_APPI_HEADER_SIZE, &r, sizeof r);
  m->v_Length = total;
  rap1_1SendAppiMessage(PROCESS_MMI, 0, PROCESS_SPM, 0, APPI_SMS_SEND_MSG_PDU_REQ, m);
}

const char* name_of(t_OperationType op);

// What the stack tells the SMS supervisor, and what the supervisor tells the applications.
void sms_watch(const t_MsgHeader* m) {
  const t_OperationType op = m->v_OperationType;
  const u8 to = Rtk_IdentityProcess(m->s_Receiver);
  if (to == PROCESS_SPM && (op == CAPI_SMS_TRANSMIT_CNF || op == CAPI_SMS_RECEIVE_IND)) {
    std::printf("cm: %.3f s %s", now_s(), name_of(op));
    for (u16 i = k_Header; i < m->v_Length; ++i) std::printf(" %02X", reinterpret_cast<const u8*>(m)[i]);
    std::printf("\n");
    return;
  }
  if (Rtk_IdentityProcess(m->s_Transmitter) != PROCESS_SPM || m->v_Length < UPV_APPI_HEADER_SIZE) return;
  const u8* b = reinterpret_cast<const u8*>(m) + UPV_APPI_HEADER_SIZE;
  const u16 n = static_cast<u16>(m->v_Length - UPV_APPI_HEADER_SIZE);
  if (op == APPI_SMS_RECEIVE_MSG_PDU_IND && n >= offsetof(t_spm_AppiReceiveMsgPduInd, a_LengthAndMessagePdu) + 2) {
    // The RP message behind its length: the service-centre field, then the TPDU.
    const u8* pdu = b + offsetof(t_spm_AppiReceiveMsgPduInd, a_LengthAndMessagePdu);
    const unsigned end = 1u + pdu[0], tpdu = 2u + pdu[1];
    if (end > SPM_PDU_SIZE || tpdu > end) return;
    std::printf("sms: received tpdu ");
    for (unsigned i = tpdu; i < end; ++i) std::printf("%02X", pdu[i]);
    std::printf("\n");
  } else if (op == APPI_SMS_SEND_MSG_PDU_CNF && to == PROCESS_MMI) {
    std::printf("sms: %.3f s sent\n", now_s());
  } else if (op == APPI_SMS_SEND_MSG_PDU_ERR && to == PROCESS_MMI && n >= 2) {
    std::printf("sms: %.3f s not sent (cause %u %u)\n", now_s(), b[0], b[1]);
  }
}

void start() {
  if (!g_opt.call.empty()) {
    // The called party BCD number IE's length and value.
    std::vector<u8> called = bcd(g_opt.call);
    called.insert(called.begin(), static_cast<u8>(called.size()));
    std::vector<t_guf_CapiValue> v(11);
    v[CMR_SETUP_CALLED_NUMBER] = {0, called.data(), static_cast<u16>(called.size())};
    send_capi(PROCESS_SPC, CAPI_CALL_SETUP_REQ, v);
    std::printf("cm: %.3f s call to %s asked\n", now_s(), g_opt.call.c_str());
  } else if (!g_opt.ussd.empty()) {
    const std::vector<u8> str = pack7(g_opt.ussd);
    const u8 dcs = 0x0F;
    // Unread octet, processUnstructuredSS-Request (59), no SS code, basic service, number or subaddress,
    // no-reply time; the dcs and the string.
    send_capi(PROCESS_SPS, CAPI_SS_FACILITY_REQ,
              {{0, nullptr, 0},
               {59, nullptr, 0},
               {},
               {},
               {},
               {},
               {},
               {0, &dcs, 1},
               {0, str.data(), static_cast<u16>(str.size())}});
    std::printf("cm: %.3f s USSD %s asked\n", now_s(), g_opt.ussd.c_str());
  } else if (!g_opt.sms_to.empty()) {
    // Service centre +123456, then an SMS-SUBMIT (GSM 03.40 9.2.2.2): no validity period,
    // message reference 0, the destination, PID 0, DCS 0, the 7-bit text.
    std::vector<u8> m{0x04, 0x91, 0x21, 0x43, 0x65, 0x01, 0x00, static_cast<u8>(g_opt.sms_to.size())};
    const std::vector<u8> to = bcd(g_opt.sms_to);
    m.insert(m.end(), to.begin(), to.end());
    m.push_back(0x00);
    m.push_back(0x00);
    m.push_back(static_cast<u8>(g_opt.sms_text.size()));
    const std::vector<u8> ud = pack7(g_opt.sms_text);
    m.insert(m.end(), ud.begin(), ud.end());
    sms_send_pdu(m);
    std::printf("cm: %.3f s short message to %s asked\n", now_s(), g_opt.sms_to.c_str());
  }
}

const char* name_of(t_OperationType op) {
  switch (op) {
    case CAPI_CALL_SETUP_CNF:
      return "CAPI_CALL_SETUP_CNF";
    case CAPI_CALL_SETUP_IND:
      return "CAPI_CALL_SETUP_IND";
    case CAPI_CALL_CONNECT_ACTIVE_IND:
      return "CAPI_CALL_CONNECT_ACTIVE_IND";
    case CAPI_CALL_DISCONNECT_CNF:
      return "CAPI_CALL_DISCONNECT_CNF";
    case CAPI_CALL_DISCONNECT_IND:
      return "CAPI_CALL_DISCONNECT_IND";
    case CAPI_CALL_DTMF_FINISH_IND:
      return "CAPI_CALL_DTMF_FINISH_IND";
    case CAPI_CALL_INFO_IND:
      return "CAPI_CALL_INFO_IND";
    case CAPI_CALL_HOLD_CNF:
      return "CAPI_CALL_HOLD_CNF";
    case CAPI_CALL_RETRIEVE_CNF:
      return "CAPI_CALL_RETRIEVE_CNF";
    case CAPI_SS_FACILITY_CNF:
      return "CAPI_SS_FACILITY_CNF";
    case CAPI_SS_FACILITY_IND:
      return "CAPI_SS_FACILITY_IND";
    case CAPI_SS_FACILITY_COMPLETE_IND:
      return "CAPI_SS_FACILITY_COMPLETE_IND";
    case CAPI_SMS_TRANSMIT_CNF:
      return "CAPI_SMS_TRANSMIT_CNF";
    case CAPI_SMS_RECEIVE_IND:
      return "CAPI_SMS_RECEIVE_IND";
    default:
      return nullptr;
  }
}

void on_message(u8 process, t_MsgHeader* m) {
  const u8* body = reinterpret_cast<const u8*>(m) + k_Header;
  const u16 n = m->v_Length > k_Header ? static_cast<u16>(m->v_Length - k_Header) : 0;
  const t_OperationType op = m->v_OperationType;
  if (const char* name = name_of(op)) {
    std::printf("cm: %.3f s %s", now_s(), name);
  } else {
    std::printf("cm: %.3f s 0x%04X to %u", now_s(), op, process);
  }
  for (u16 i = 0; i < n; ++i) std::printf(" %02X", body[i]);
  std::printf("\n");
  switch (op) {
    case CAPI_CALL_SETUP_CNF:
      if (n >= 1) g_ti = body[0];
      break;
    case CAPI_CALL_CONNECT_ACTIVE_IND:
      if (n >= 1) g_ti = body[0];
      if (!g_opt.dtmf.empty()) {
        const std::vector<u8> d(g_opt.dtmf.begin(), g_opt.dtmf.end());
        send_capi(PROCESS_SPC, CAPI_CALL_DTMF_SEND_REQ,
                  {{g_ti, nullptr, 0}, {0, d.data(), static_cast<u16>(d.size())}});
      }
      if (g_opt.hangup_s != 0) later(PROCESS_SPC, k_HangupTimer, g_opt.hangup_s);
      if (g_opt.hold_s != 0) later(PROCESS_SPC, k_HoldTimer, g_opt.hold_s);
      break;
    case CAPI_CALL_HOLD_CNF:
      // TI, class, value: class 0 is the network's acknowledgement.
      if (n >= 2 && body[1] == 0) later(PROCESS_SPC, k_RetrieveTimer, 2);
      break;
    case CAPI_CALL_SETUP_IND:
      if (!g_opt.answer || n < 1) break;
      g_ti = body[0];
      send_capi(PROCESS_SPC, CAPI_CALL_SETUP_RSP,
                {{g_ti, nullptr, 0}, {0, nullptr, 0}, {0, nullptr, 0}, {}, {0, nullptr, 0}});
      send(PROCESS_SPC, CAPI_CALL_ALERT_REQ, &g_ti, 1);
      later(PROCESS_SPC, k_ConnectTimer, 2);
      break;
    default:
      break;
  }
}

void on_timer(t_OperationType op) {
  if (op == k_StartTimer) {
    start();
  } else if (op == k_HangupTimer && g_ti != 0xFF) {
    std::printf("cm: %.3f s hanging up\n", now_s());
    send_capi(PROCESS_SPC, CAPI_CALL_DISCONNECT_REQ,
              {{g_ti, nullptr, 0}, {CMR_CLASS_CC, nullptr, 0}, {16, nullptr, 0}, {0, nullptr, 0}, {}, {}});
  } else if ((op == k_HoldTimer || op == k_RetrieveTimer) && g_ti != 0xFF) {
    const bool hold = op == k_HoldTimer;
    std::printf("cm: %.3f s %s\n", now_s(), hold ? "holding" : "retrieving");
    send_capi(PROCESS_SPC, hold ? CAPI_CALL_HOLD_REQ : CAPI_CALL_RETRIEVE_REQ, {{g_ti, nullptr, 0}});
  } else if (op == k_ConnectTimer && g_ti != 0xFF) {
    send_capi(PROCESS_SPC, CAPI_CALL_CONNECT_RSP, {{g_ti, nullptr, 0}, {}});
  }
}

void hook(std::uint8_t process, t_RtkObject* obj) {
  const bool supervisor = process == PROCESS_SPC || process == PROCESS_SPS;
  if (obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    if (supervisor) on_timer(static_cast<t_OperationType>(obj->u_ReceivedObj.v_TimerID & 0xFFFF));
    return;
  }
  if (obj->v_TypeOfObj != RTK_OBJ_MESSAGE) return;
  t_MsgHeader* m = obj->u_ReceivedObj.p_Message;
  // The network supervisor's registration indication, as the AT customisation process
  // (a stand-in) receives it.
  if (process == PROCESS_ATPCTM && m->v_OperationType == APPI_NET_REGISTRATION_IND && !g_started) {
    constexpr u16 k_State = UPV_APPI_HEADER_SIZE + offsetof(t_spn_AppiRegistrationCnf, v_RegState);
    if (m->v_Length > k_State && reinterpret_cast<const u8*>(m)[k_State] == 2) {  // registered
      g_started = true;
      later(PROCESS_SPC, k_StartTimer, 2);
    }
    return;
  }
  if (supervisor) on_message(process, m);
}

bool digits(const std::string& s, std::size_t lo, std::size_t hi) {
  return s.size() >= lo && s.size() <= hi && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool cm_parse_option(int argc, char** argv, int& i, std::string* error) {
  auto value = [&]() -> const char* {
    if (i + 1 >= argc) {
      *error = std::string(argv[i]) + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  const std::string o = argv[i];
  if (o == "--call") {
    if (const char* v = value()) {
      g_opt.call = v;
      if (!digits(g_opt.call, 1, 20)) *error = "--call: 1 to 20 digits";
    }
  } else if (o == "--dtmf") {
    if (const char* v = value()) {
      g_opt.dtmf = v;
      if (g_opt.dtmf.empty() || g_opt.dtmf.size() > 32 ||
          g_opt.dtmf.find_first_not_of("0123456789*#pP") != std::string::npos)
        *error = "--dtmf: 1 to 32 of 0-9 * # p";
    }
  } else if (o == "--hangup") {
    if (const char* v = value()) {
      const std::string s = v;
      if (!digits(s, 1, 4) || std::stoul(s) == 0)
        *error = "--hangup: seconds, 1 to 9999";
      else
        g_opt.hangup_s = static_cast<unsigned>(std::stoul(s));
    }
  } else if (o == "--hold") {
    if (const char* v = value()) {
      const std::string s = v;
      if (!digits(s, 1, 4) || std::stoul(s) == 0)
        *error = "--hold: seconds, 1 to 9999";
      else
        g_opt.hold_s = static_cast<unsigned>(std::stoul(s));
    }
  } else if (o == "--answer") {
    g_opt.answer = true;
  } else if (o == "--ussd") {
    if (const char* v = value()) {
      g_opt.ussd = v;
      if (!plain_text(g_opt.ussd, 160)) *error = "--ussd: 1 to 160 plain characters";
    }
  } else if (o == "--sms") {
    if (const char* v = value()) {
      const std::string s = v;
      const auto colon = s.find(':');
      if (colon == std::string::npos || !digits(s.substr(0, colon), 1, 20) || !plain_text(s.substr(colon + 1), 160)) {
        *error = "--sms: NUMBER:TEXT (1 to 20 digits, 1 to 160 plain characters)";
      } else {
        g_opt.sms_to = s.substr(0, colon);
        g_opt.sms_text = s.substr(colon + 1);
      }
    }
  } else {
    return false;
  }
  return true;
}

bool cm_check(std::string* error) {
  const int actions = !g_opt.call.empty() + !g_opt.ussd.empty() + !g_opt.sms_to.empty();
  if (actions > 1) {
    *error = "--call, --ussd and --sms: one of them a run";
    return false;
  }
  if ((!g_opt.dtmf.empty() || g_opt.hangup_s != 0 || g_opt.hold_s != 0) && g_opt.call.empty() && !g_opt.answer) {
    *error = "--dtmf, --hold and --hangup go with --call or --answer";
    return false;
  }
  return true;
}

void cm_usage(std::FILE* f) {
  std::fputs(
      "  --call NUMBER   once registered, call the number (1 to 20 digits)\n"
      "  --dtmf DIGITS   send these DTMF digits when the call is active (0-9 * #, p a pause)\n"
      "  --hangup SECONDS  clear the call that long after it became active\n"
      "  --hold SECONDS  hold the call that long after it became active, retrieve it 2 s after the network's\n"
      "                  acknowledgement\n"
      "  --answer        once registered, answer an incoming call (alerting at once, connect 2 s later)\n"
      "                  (--call, --answer, --ussd and --sms need --register)\n"
      "  --ussd STRING   once registered, send the USSD string (e.g. *100#)\n"
      "  --sms NUMBER:TEXT  once registered, send a short message (GSM 7-bit text)\n",
      f);
}

void cm_attach() {
  static t_plh_Observer observer{hook, nullptr};
  plh_stub_AddObserver(&observer);
  send_watch_add(sms_watch);
}

}  // namespace app
