// Calls, supplementary services and short messages from `handset` (see cm.h).
//
// Calls: the program plays the user interface towards the real call supervisor (45):
// once MM reports the handset registered, 2 s later the one action asked on the command
// line starts. Its requests are the call application's (call.h), so that the call table
// holds the call: the set-up from record 0 prepared from the number, the answer, hold,
// retrieve, release and DTMF of the call it names; the answers the look awaits for no
// screen of its own (the set-up's, the connection, the answer's, hold and retrieve) are
// handed to the call application as its answer hook would. APPI_CALL_MO_SETUP_REQ goes from process 51; what the
// supervisor answers and tells is followed at the kernel's send trace point (send_watch.h)
// and printed ("call: ..."), and so is every CAPI message call control sends the
// supervisor ("cm: 12.345 s CAPI_CALL_SETUP_CNF 00 00 00"). An active call gets its DTMF
// digits, is held and retrieved, and cleared after --hangup; an incoming speech call is
// accepted by the user interface's call stand-in (the AT parser declines it for the PC) and,
// with --answer, answered from 51 2 s after the user is alerted.
// The SS supervisor (43) is real too: --ussd STRING plays the user interface (51). The
// dialled string goes to the supervisor's parser (APPI_SS_CHECK_GSM_STRING_REQ) and then, as
// the parse says, as the SS or USSD request to the supervisor, or as a change or unblocking of
// a code of the card to the security supervisor; the supervisor's answers are printed
// ("ss: ..."), and so are the CAPI SS messages connection management sends it ("cm: ...").
// With --ussd-answer TEXT the user answers a network USSD request (APPI_SS_UNSTRUCTURED_IND)
// a second later with APPI_SS_UNSTRUCTURED_RSP.
// Short messages go through the real SMS supervisor (39): the program plays the user
// interface (process 51) and sends it the message as a PDU; it follows what the stack tells
// the supervisor (the same "cm: ..." lines) and what the supervisor tells the applications: a
// received message's TPDU ("sms: received tpdu HEX") and the send's answer. --wap-push and
// --wap-profile write the browser's settings (push acceptance, profile fields) through the WAP
// settings, once the parameter store has loaded; the supervisor's push filter asks them.
#include "cm.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "cal0if.h"
#include "call.h"
#include "l23cmr.h"
#include "l23guf.h"
#include "l23mm.h"
#include "plh_stub.h"
#include "rap.h"
#include "rtkconf.h"
#include "rtkgener.h"
#include "send_watch.h"
#include "spvcbi.h"
#include "spvgcalli.h"
#include "spvmsgi.h"
#include "spvneti.h"
#include "spvseci.h"
#include "spvssi.h"
#include "upvi.h"
#include "henif.h"
#include "wap1eep.h"

namespace app {

namespace {

struct Options {
  std::string call;  // called number, digits
  std::string dtmf;
  unsigned hangup_s = 0;
  unsigned hold_s = 0;  // hold the active call that long after it became active, retrieve it 2 s later
  bool answer = false;
  std::string ussd;
  std::string ussd_answer;  // the user's answer to a network USSD request (empty: none)
  std::string sms_to, sms_text;
  u8 sms_bearer = CMR_SMS_BEARER_CS;  // the bearer the user prefers (the supervisor decides)
  bool sms_report = false;            // the SUBMIT asks for a status report (TP-SRR)
  bool cb = false;                    // every cell broadcast message shown and printed
  bool wap_push = false;              // the browser's push acceptance settings given
  u8 wap_push_mode = WAP_PUSH_MESSAGE_ALL;
  std::string wap_push_centre;  // the centre accepted in the optional mode
  struct WapSetting {
    u8 profile, code;
    std::string value;
    bool byte;  // a number written as one byte, else text
  };
  std::vector<WapSetting> wap_settings;  // --wap-profile, in the order given
} g_opt;

bool g_started = false;
u8 g_call_id = 0;  // the call's id as the call supervisor gave it (0: none)
// The program set up the call, or answered it: the look awaits those answers for no screen.
bool g_own_call = false, g_own_answer = false, g_own_hangup = false;
constexpr t_OperationType k_StartTimer = 0x7E11, k_HangupTimer = 0x7E12, k_AnswerTimer = 0x7E13, k_HoldTimer = 0x7E14,
                          k_RetrieveTimer = 0x7E15, k_ConnectedTimer = 0x7E16, k_SsRequestTimer = 0x7E18,
                          k_SsAnswerTimer = 0x7E19, k_WapSettingsTimer = 0x7E1A;
// The user interface's timers run on a stand-in process (the browser controller's), whose
// placeholder shows their expiries to this program.
constexpr u8 k_UiTimerProcess = PROCESS_WCTR;
constexpr u8 k_SupervisorTask = 14;
constexpr u16 k_Header = sizeof(t_MsgHeader);

double now_s() { return static_cast<double>(board::the_board().events.now()) / board::kCyclesPerSecond; }

void later(u8 process, t_OperationType op, double seconds) {
  const u8 task = process == k_UiTimerProcess ? Rtk06_3DetermineTaskNumber(process) : k_SupervisorTask;
  RtkStartTimer(Rtk_TimerId(Rtk_Identity(0, process), op), task,
                static_cast<u32>(Rtk_MsToTicks(static_cast<u32>(seconds * 1000))) + 1, RTK_TIMER_ONE_SHOT, 0);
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

const char* name_of(t_OperationType op);

// ---- Supplementary services: the user interface's part ---------------------------------------

t_upv_AppiSsRestriction g_ss_parsed{};

// An APPI message from the user interface (process 51), through the router.
void send_from_ui(u8 to, t_OperationType op, const void* body, u16 len) { send_appi(PROCESS_MMI, to, op, body, len); }

// The dialled string, as keyed, to the supervisor's parser.
void ss_dial() {
  t_sps_AppiCheckGsmStringReq r{};
  std::memcpy(r.a_String, g_opt.ussd.data(), g_opt.ussd.size() < sizeof r.a_String ? g_opt.ussd.size() : 160);
  send_from_ui(PROCESS_SPS, APPI_SS_CHECK_GSM_STRING_REQ, &r, sizeof r);
  std::printf("cm: %.3f s USSD %s asked\n", now_s(), g_opt.ussd.c_str());
}

// The request the parse names.
void ss_request() {
  const t_upv_AppiCommands& c = g_ss_parsed.u_AppiCommands;
  static const struct {
    u8 op;
    t_OperationType req;
    const char* name;
  } k_Requests[] = {{SPS_OP_REGISTRATION, APPI_SS_REGISTRATION_REQ, "registration"},
                    {SPS_OP_ERASURE, APPI_SS_ERASURE_REQ, "erasure"},
                    {SPS_OP_ACTIVATION, APPI_SS_ACTIVATION_REQ, "activation"},
                    {SPS_OP_DEACTIVATION, APPI_SS_DEACTIVATION_REQ, "deactivation"},
                    {SPS_OP_INTERROGATION, APPI_SS_INTERROGATION_REQ, "interrogation"},
                    {SPS_OP_REGISTER_PASSWORD, APPI_SS_REGISTER_PASSWORD_REQ, "password registration"}};
  const u8 op = g_ss_parsed.v_OperationType;
  for (const auto& r : k_Requests)
    if (r.op == op) {
      std::printf("ss: %s of SS code 0x%02X\n", r.name, c.s_Erasure.v_SsCode);
      send_from_ui(PROCESS_SPS, r.req, &c, sizeof c);
      return;
    }
  if (op == SPS_OP_USSD) {
    t_upv_AppiUnstructuredSendReq u = c.s_Unstructured;
    u.v_UssdType = 1;  // keyed by the user
    u.s_UssdString.v_Alphabet = 0;
    send_from_ui(PROCESS_SPS, APPI_SS_UNSTRUCTURED_SEND_REQ, &u, sizeof u);
  } else if (op == SPS_OP_CODE_CHANGE || op == SPS_OP_CODE_UNBLOCK) {
    std::printf("ss: %s of code %u\n", op == SPS_OP_CODE_CHANGE ? "change" : "unblocking", c.s_Code.v_PinId);
    send_from_ui(PROCESS_SPE, op == SPS_OP_CODE_CHANGE ? APPI_SEC_PIN_CHANGE_REQ : APPI_SEC_PIN_UNBLOCK_REQ, &c.s_Code,
                 sizeof c.s_Code);
  } else if (op == SPS_OP_PHONE_NUMBER) {
    std::printf("ss: not an SS string: the number %s\n", c.s_PhoneNumber.s_PhoneNumber.a_PhoneNumber);
  } else {
    std::printf("ss: the string is operation %u\n", op);
  }
}

// The user's answer to the network's USSD request.
void ss_answer() {
  t_sps_AppiUnstructured u{};
  u.s_UssdString.v_Alphabet = 0;  // keyed text, packed in the default alphabet
  std::memcpy(u.s_UssdString.a_UssdString, g_opt.ussd_answer.data(), g_opt.ussd_answer.size());
  send_from_ui(PROCESS_SPS, APPI_SS_UNSTRUCTURED_RSP, &u, sizeof u);
  std::printf("ss: %.3f s answering \"%s\"\n", now_s(), g_opt.ussd_answer.c_str());
}

// What the supervisors tell the user interface, and the CAPI SS messages the connection
// management (router, SS entity) sends the SS supervisor. A watcher only notes: the request goes out from a timer.
void ss_watch(const t_MsgHeader* m) {
  const u8 from = Rtk_IdentityProcess(m->s_Transmitter), to = Rtk_IdentityProcess(m->s_Receiver);
  const t_OperationType op = m->v_OperationType;
  const u8* body = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  if (to == PROCESS_SPS && (from == PROCESS_CMR || from == PROCESS_SS)) {
    if (const char* name = name_of(op)) {
      std::printf("cm: %.3f s %s", now_s(), name);
      for (u16 i = 0; i < n; ++i) std::printf(" %02X", body[i]);
      std::printf("\n");
    }
    return;
  }
  if ((to != PROCESS_MMI && to != PROCESS_ATPCTM) || (from != PROCESS_SPS && from != PROCESS_SPE)) return;
  if (op == APPI_SS_CHECK_GSM_STRING_CNF && n >= sizeof g_ss_parsed) {
    std::memcpy(&g_ss_parsed, body, sizeof g_ss_parsed);
    later(k_UiTimerProcess, k_SsRequestTimer, 0);
  } else if ((op == APPI_SS_UNSTRUCTURED_SEND_CNF || op == APPI_SS_UNSTRUCTURED_IND ||
              op == APPI_SS_UNSTRUCTURED_NOTIFY_IND) &&
             n >= sizeof(t_sps_AppiUnstructured)) {
    t_sps_AppiUnstructured u;
    std::memcpy(&u, body, sizeof u);
    u.s_UssdString.a_UssdString[sizeof u.s_UssdString.a_UssdString - 1] = '\0';
    std::printf("ss: %.3f s USSD %s \"%s\"\n", now_s(),
                op == APPI_SS_UNSTRUCTURED_SEND_CNF ? "answer" : "from the network", u.s_UssdString.a_UssdString);
    // The user answers the network's request a second later.
    if (op == APPI_SS_UNSTRUCTURED_IND && !g_opt.ussd_answer.empty()) later(k_UiTimerProcess, k_SsAnswerTimer, 1);
  } else if ((op & 7) == APPI_SS_ERR && (op >> 8) == 0x2B && n >= 3) {
    std::printf("ss: %.3f s refused (cause select %u, cause %u)\n", now_s(), body[0], body[1]);
  } else if ((op & 7) == APPI_SS_CNF && (op >> 8) == 0x2B && op != APPI_SS_CHECK_GSM_STRING_CNF &&
             op != APPI_SS_SERVICES_CNF && n >= 2) {
    std::printf("ss: %.3f s confirmed (SS code 0x%02X, %u features, status %u)", now_s(), body[0], body[1],
                n >= 4 ? body[3] : 0);
    // The features of an interrogation or forwarding result: basic service, status, number.
    if (n >= sizeof(t_sps_AppiInterrogationCnf)) {
      t_sps_AppiInterrogationCnf c;
      std::memcpy(&c, body, sizeof c);
      for (u8 k = 0; k < c.v_NumberOfSSFeatures && k < SPS_MAX_FEATURES; ++k) {
        t_sps_FeatureStruct& f = c.a_Feature_Ss[k];
        f.s_LimitedPhoneNumber.a_PhoneNumber[sizeof f.s_LimitedPhoneNumber.a_PhoneNumber - 1] = '\0';
        std::printf("%s bs %u status %u number \"%s\"", k == 0 ? ":" : ",", f.v_BasicServiceCode, f.v_SsStatus,
                    f.s_LimitedPhoneNumber.a_PhoneNumber);
      }
    }
    std::printf("\n");
  } else if (op == APPI_SEC_PIN_CHANGE_CNF || op == APPI_SEC_PIN_UNBLOCK_CNF) {
    std::printf("ss: %.3f s code changed\n", now_s());
  } else if ((op == APPI_SEC_PIN_CHANGE_ERR || op == APPI_SEC_PIN_UNBLOCK_ERR) && n >= 2) {
    std::printf("ss: %.3f s code not changed (cause %u)\n", now_s(), body[1]);
  }
}

// The short message as the user interface sends it: APPI_SMS_SEND_MSG_PDU_REQ through the
// router, restriction command 0, the preferred bearer, the RP message behind its length.
void sms_send_pdu(const std::vector<u8>& rp) {
  t_spm_AppiSendMsgPduReq r = {};
  r.v_BearerType = g_opt.sms_bearer;
  r.a_LengthAndMessagePdu[0] = static_cast<u8>(rp.size());
  std::memcpy(r.a_LengthAndMessagePdu + 1, rp.data(), rp.size());
  send_appi(PROCESS_MMI, PROCESS_SPM, APPI_SMS_SEND_MSG_PDU_REQ, &r, sizeof r);
}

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
  if (op == APPI_SMS_RECEIVE_MSG_PDU_IND && to == PROCESS_ATPCTM &&
      n >= offsetof(t_spm_AppiReceiveMsgPduInd, a_LengthAndMessagePdu) + 2) {
    // The RP message behind its length: the service-centre field, then the TPDU (printed from the
    // PC link's copy alone: the router sends the indication to both of its processes).
    const u8* pdu = b + offsetof(t_spm_AppiReceiveMsgPduInd, a_LengthAndMessagePdu);
    const unsigned end = 1u + pdu[0], tpdu = 2u + pdu[1];
    if (end > SPM_PDU_SIZE || tpdu > end) return;
    std::printf("sms: received tpdu ");
    for (unsigned i = tpdu; i < end; ++i) std::printf("%02X", pdu[i]);
    std::printf("\n");
  } else if (op == APPI_SMS_RECEIVE_MSG_OTA_SETTING_IND && n >= 1) {
    std::printf("sms: %.3f s over-the-air settings (%u octets)\n", now_s(), b[0]);
  } else if (op == APPI_SMS_RECEIVE_MSG_WAP_IND && n >= 1) {
    std::printf("sms: %.3f s wap push (%u octets)\n", now_s(), b[0]);
  } else if (op == APPI_SMS_RECEIVE_STATUS_REPORT_IND && to == PROCESS_MMI &&
             n >= offsetof(t_spm_AppiReceiveStatusReportInd, v_SRPosInSim) + 1) {
    std::printf("sms: %.3f s status report for record %u, stored in record %u\n", now_s(),
                b[offsetof(t_spm_AppiReceiveStatusReportInd, v_PosInSim)],
                b[offsetof(t_spm_AppiReceiveStatusReportInd, v_SRPosInSim)]);
  } else if (op == APPI_SMS_SEND_MSG_PDU_CNF && to == PROCESS_MMI && n >= 1) {
    // The bearer the answer names: 0 circuit-switched, 1 GPRS.
    std::printf("sms: %.3f s sent on bearer %u\n", now_s(), b[offsetof(t_spm_AppiSendMsgPduCnf, v_BearerType)]);
  } else if (op == APPI_SMS_SEND_MSG_PDU_ERR && to == PROCESS_MMI && n >= 3) {
    std::printf("sms: %.3f s not sent (cause %u %u) on bearer %u\n", now_s(), b[0], b[1],
                b[offsetof(t_spm_AppiSendMsgPduErr, v_BearerType)]);
  }
}

// The cell broadcast pages the supervisor hands the user interface (its decoding, GSM 03.41).
void cb_watch(const t_MsgHeader* m) {
  if (Rtk_IdentityProcess(m->s_Transmitter) != PROCESS_SPB || Rtk_IdentityProcess(m->s_Receiver) != PROCESS_MMI ||
      m->v_OperationType != APPI_CB_RECEIVE_MSG_IND || upv_BodyLen(m) < sizeof(t_spb_DecodedSmsCb))
    return;
  t_spb_DecodedSmsCb d;
  std::memcpy(&d, upv_Body(m), sizeof d);
  d.a_Data[sizeof d.a_Data - 1] = '\0';
  std::printf("cb: %.3f s message %u page %u/%u \"%s\"\n", now_s(), d.v_MsgId, d.s_Page.v_PageNumber,
              d.s_Page.v_MaxPages, d.v_Alphabet == 0 ? d.a_Data : "");
}

void start() {
  if (g_opt.cb) {
    // Every message shown (the active filter "all"): RR listens to the whole CBCH.
    const u8 all = SPB_FILTER_ALL;
    send_appi(PROCESS_MMI, PROCESS_SPB, APPI_CB_ACTIVE_FILTER_REQ, &all, 1);
    std::printf("cm: %.3f s cell broadcast: every message asked\n", now_s());
  }
  if (!g_opt.call.empty()) {
    // A speech call to the digits, as the call application sets it up from its record 0.
    if (cal4_8MoCheckSetup(g_opt.call.c_str()) == 1) {
      g_own_call = true;  // before the request: the supervisor may answer at once
      cal1_28SetMoLine();
      cal1_0MoSetupReq(0, 0);
    }
    std::printf("cm: %.3f s call to %s asked\n", now_s(), g_opt.call.c_str());
  } else if (!g_opt.ussd.empty()) {
    ss_dial();
  } else if (!g_opt.sms_to.empty()) {
    // Service centre +123456, then an SMS-SUBMIT (GSM 03.40 9.2.2.2): no validity period,
    // TP-SRR (bit 5) with --sms-report, message reference 0, the destination, PID 0, DCS 0,
    // the 7-bit text.
    std::vector<u8> m{0x04, 0x91,
                      0x21, 0x43,
                      0x65, static_cast<u8>(g_opt.sms_report ? 0x21 : 0x01),
                      0x00, static_cast<u8>(g_opt.sms_to.size())};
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

// The browser's settings of the command line, written as its settings screens would.
void write_wap_settings() {
  if (g_opt.wap_push) {
    const u8 mode = g_opt.wap_push_mode;
    wap1_1WriteEeprom(TPW_WAP_PUSH_MESSAGE, 0, &mode, 0);
    u8 centre[WAP_PUSH_CENTRE_SIZE] = {};
    std::memcpy(centre, g_opt.wap_push_centre.data(), std::min<std::size_t>(g_opt.wap_push_centre.size(), 20));
    wap1_1WriteEeprom(TPW_WAP_PUSH_MESSAGE_OPTIONAL_NUMBER, 0, centre, 0);
  }
  for (const auto& w : g_opt.wap_settings) {
    const u8 byte = static_cast<u8>(std::atoi(w.value.c_str()));
    wap1_1WriteEeprom(w.code, w.profile, w.byte ? &byte : reinterpret_cast<const u8*>(w.value.c_str()), 0);
  }
  std::printf("wap: settings written at %.3f s\n", now_s());
}

void on_timer(t_OperationType op) {
  if (g_call_id != 0 && cal4_1IsValidCallId(g_call_id)) gv_OperCallId = g_call_id;
  if (op == k_WapSettingsTimer) {
    write_wap_settings();
  } else if (op == k_StartTimer) {
    start();
  } else if (op == k_SsRequestTimer) {
    ss_request();
  } else if (op == k_SsAnswerTimer) {
    ss_answer();
  } else if (op == k_HangupTimer && g_call_id != 0) {
    std::printf("cm: %.3f s hanging up\n", now_s());
    g_own_hangup = true;
    cal1_8DisconnectReq();
  } else if ((op == k_HoldTimer || op == k_RetrieveTimer) && g_call_id != 0) {
    const bool hold = op == k_HoldTimer;
    std::printf("cm: %.3f s %s\n", now_s(), hold ? "holding" : "retrieving");
    hold ? cal1_11HoldReq() : cal1_14RetrieveReq();
  } else if (op == k_AnswerTimer && g_call_id != 0) {
    g_own_answer = true;
    cal1_5AnswerReq();
  } else if (op == k_ConnectedTimer && g_call_id != 0) {
    if (!g_opt.dtmf.empty() && cal4_1IsValidCallId(g_call_id)) {
      // The digits as the call's DTMF digits, sent as the call application sends them.
      t_CallTrackElement& c = ga_CallTrack[g_call_id];
      std::snprintf(c.a_DTMFBuffer, sizeof c.a_DTMFBuffer, "%s", g_opt.dtmf.c_str());
      cal1_23ConnectedDtmfReq();
    }
    if (g_opt.hangup_s != 0) later(k_UiTimerProcess, k_HangupTimer, g_opt.hangup_s);
    if (g_opt.hold_s != 0) later(k_UiTimerProcess, k_HoldTimer, g_opt.hold_s);
  }
}

// The answers of the program's own requests, handed to the call application as its answer and
// indication hooks would: the table follows the call.
void to_table(const t_MsgHeader* m) {
  const t_OperationType op = m->v_OperationType;
  const auto answer = [m](u16 req, u8 kind) {
    const t_mcc step = {MCC_BSRP, SG_CALL, req, 0, 0, nullptr, 0};
    cal0_2rp(const_cast<t_MsgHeader*>(m), kind, &step);
  };
  if (g_own_call && op == APPI_CALL_MO_SETUP_CNF) answer(BSRP_CAL_MO_SETUP, 1);
  if (g_own_call && op == APPI_CALL_MO_SETUP_ERR) answer(BSRP_CAL_MO_SETUP, 2);
  if (g_own_call && op == APPI_CALL_MO_CONNECT_IND) {
    const t_mcc step = {MCC_IP, SG_CALL, IP_CAL_MO_CONNECT, 0, 0, nullptr, 0};
    cal0_3ip(const_cast<t_MsgHeader*>(m), &step);
  }
  if (g_own_answer && op == APPI_CALL_ANSWER_CNF) answer(BSRP_CAL_ANSWER, 1);
  if (op == APPI_CALL_HOLD_CNF) answer(BSRP_CAL_HOLD, 1);
  if (op == APPI_CALL_RETRIEVE_CNF) answer(BSRP_CAL_RETRIEVE, 1);
  if (g_own_hangup && op == APPI_CALL_DISCONNECT_CNF) {
    answer(BSRP_CAL_DISCONNECT, 1);
    if (g_call_id != 0 && cal4_1IsValidCallId(g_call_id)) cal4_0InitCallInfo(g_call_id);  // as the call screens do
  }
}

// The call supervisor's messages, as it sends them: what call control tells it, printed as
// it arrives, and its answers and indications to the applications.
void print_cause(const char* what, u8 select, u8 cause) {
  std::printf("call: %.3f s %s (cause %u/%u)\n", now_s(), what, select, cause);
}
void watch_calls(const t_MsgHeader* m) {
  const u8 to = Rtk_IdentityProcess(m->s_Receiver);
  const t_OperationType op = m->v_OperationType;
  // The network supervisor's registration indication, as the router gives it to the AT
  // customisation process.
  if (to == PROCESS_ATPCTM && op == APPI_NET_REGISTRATION_IND && !g_started) {
    constexpr u16 k_State = UPV_APPI_HEADER_SIZE + offsetof(t_spn_AppiRegistrationCnf, v_RegState);
    if (m->v_Length > k_State && reinterpret_cast<const u8*>(m)[k_State] == 2) {  // registered
      g_started = true;
      later(k_UiTimerProcess, k_StartTimer, 2);
    }
    return;
  }
  if (to == PROCESS_SPC && (op >> 8) == 0x16) {
    const u8* body = reinterpret_cast<const u8*>(m) + k_Header;
    const u16 n = m->v_Length > k_Header ? static_cast<u16>(m->v_Length - k_Header) : 0;
    if (const char* name = name_of(op)) {
      std::printf("cm: %.3f s %s", now_s(), name);
      for (u16 i = 0; i < n; ++i) std::printf(" %02X", body[i]);
      std::printf("\n");
    }
    return;
  }
  if (Rtk_IdentityProcess(m->s_Transmitter) != PROCESS_SPC || (to != PROCESS_MMI && to != PROCESS_ATPCTM)) return;
  const u8* b = upv_Body(m);
  const u16 n = upv_BodyLen(m);
  const auto at = [&](u16 i) -> u8 { return i < n ? b[i] : 0; };
  if (to == PROCESS_ATPCTM) return;
  to_table(m);
  switch (op) {
    case APPI_CALL_MO_SETUP_CNF:
      g_call_id = at(offsetof(t_spc_AppiMoSetupCnf, v_CallId));
      std::printf("call: %.3f s set up, call id %u%s\n", now_s(), g_call_id,
                  at(offsetof(t_spc_AppiMoSetupCnf, v_EmergencyStatus)) != 0 ? " (emergency)" : "");
      break;
    case APPI_CALL_MO_SETUP_ERR:
      print_cause("set-up refused", at(0), at(1));
      break;
    case APPI_CALL_MO_ALERT_IND:
      std::printf("call: %.3f s alerting\n", now_s());
      break;
    case APPI_CALL_MO_CONNECT_IND:
    case APPI_CALL_ANSWER_CNF:
      std::printf("call: %.3f s connected\n", now_s());
      later(k_UiTimerProcess, k_ConnectedTimer, 0);
      break;
    case APPI_CALL_SETUP_IND:
      g_call_id = at(offsetof(t_spc_AppiSetupInd, v_CallId));
      std::printf("call: %.3f s incoming, call id %u\n", now_s(), g_call_id);
      break;
    case APPI_CALL_USER_ALERT_IND:
      std::printf("call: %.3f s ringing\n", now_s());
      if (g_opt.answer) later(k_UiTimerProcess, k_AnswerTimer, 2);
      break;
    case APPI_CALL_HOLD_CNF:
      std::printf("call: %.3f s held\n", now_s());
      later(k_UiTimerProcess, k_RetrieveTimer, 2);
      break;
    case APPI_CALL_HOLD_ERR:
      print_cause("hold refused", at(0), at(1));
      break;
    case APPI_CALL_RETRIEVE_CNF:
      std::printf("call: %.3f s retrieved\n", now_s());
      break;
    case APPI_CALL_DISCONNECT_CNF:
      std::printf("call: %.3f s cleared by the handset\n", now_s());
      g_call_id = 0;
      break;
    case APPI_CALL_ASYNC_DISCONNECT_IND:
      print_cause("released by the network", at(0), at(1));
      std::printf("call: repeat attempts %u, wait %u s\n",
                  at(offsetof(t_spc_AppiAsyncDisconnectInd, v_MaxNumberOfCallRepeatAttempts)),
                  at(offsetof(t_spc_AppiAsyncDisconnectInd, v_RepeatCallAttemptWaitingTime)));
      g_call_id = 0;
      break;
    case APPI_CALL_NOTIFICATION_IND:
      // The audio path's codes (16 to 19) are the supervisor's own; the others are the network's.
      if (at(1) < 16 || at(1) > 19) std::printf("call: %.3f s notification %u\n", now_s(), at(1));
      break;
    case APPI_CALL_ECT_IND: {
      t_spc_AppiEctInd e = {};
      std::memcpy(&e, b, n < sizeof e ? n : sizeof e);
      e.s_PartyNumber.s_PhoneNumber.a_PhoneNumber[sizeof e.s_PartyNumber.s_PhoneNumber.a_PhoneNumber - 1] = 0;
      std::printf("call: %.3f s transferred, the other party %s, presentation %u \"%s\"\n", now_s(),
                  e.v_PartyState != 0 ? "active" : "alerting", e.s_PartyNumber.v_PresentationIndicator,
                  e.s_PartyNumber.s_PhoneNumber.a_PhoneNumber);
      break;
    }
    case APPI_CALL_COST_IND: {
      t_spc_AppiCostInd c = {};
      std::memcpy(&c, b, n < sizeof c ? n : sizeof c);
      std::printf("call: %.3f s cost %u, ACM %u, ACMmax %u\n", now_s(), static_cast<unsigned>(c.v_CallCost),
                  static_cast<unsigned>(c.v_AccumulatedCallMeter), static_cast<unsigned>(c.v_AccumulatedCallMeterMax));
      break;
    }
    default:
      break;
  }
}

void hook(std::uint8_t process, t_RtkObject* obj) {
  if (obj->v_TypeOfObj == RTK_OBJ_TIMER) {
    if (process == k_UiTimerProcess) on_timer(static_cast<t_OperationType>(obj->u_ReceivedObj.v_TimerID & 0xFFFF));
    return;
  }
}

bool digits(const std::string& s, std::size_t lo, std::size_t hi) {
  return s.size() >= lo && s.size() <= hi && s.find_first_not_of("0123456789") == std::string::npos;
}

// --wap-profile N:key=value,...: profile N (0-4), fields by the settings screens' names.
void parse_wap_profile(const std::string& v, std::string* error) {
  struct Key {
    const char* name;
    u8 code;
    bool byte;
  };
  static const Key k_Keys[] = {
      {"name", TPW_PROFILE_NAME, false},
      {"home", TPW_HOMEPAGE_URL, false},
      {"apn", TPW_APN, false},
      {"gprs-login", TPW_GPRS_LOGIN, false},
      {"gprs-password", TPW_GPRS_PASSWORD, false},
      {"gprs-gateway", TPW_GPRS_IP_ADDRESS, false},
      {"gprs-port", TPW_GPRS_IP_PORT, false},
      {"gprs-dns1", TPW_GPRS_DNS1, false},
      {"gprs-dns2", TPW_GPRS_DNS2, false},
      {"csd-number", TPW_ISP_NUMBER, false},
      {"csd-login", TPW_ISP_LOGIN, false},
      {"csd-password", TPW_ISP_PASSWORD, false},
      {"csd-gateway", TPW_IP_ADDRESS, false},
      {"csd-port", TPW_IP_PORT, false},
      {"csd-dns1", TPW_GSM_DNS1, false},
      {"csd-dns2", TPW_GSM_DNS2, false},
      {"proxy-use", TPW_PROXY_USE, true},
      {"bearer", TPW_BEARER_PREF, true},
      {"data-call", TPW_DATA_CALL_TYPE, true},
      {"auth", TPW_AUTHENTICATION, true},
  };
  const std::string k_Usage =
      "--wap-profile: N:key=value,... with N 0 to 4 and keys name, home, apn, gprs-login, gprs-password, "
      "gprs-gateway, gprs-port, gprs-dns1, gprs-dns2, csd-number, csd-login, csd-password, csd-gateway, csd-port, "
      "csd-dns1, csd-dns2, proxy-use, bearer, data-call, auth";
  if (v.size() < 3 || v[0] < '0' || v[0] > '4' || v[1] != ':') {
    *error = k_Usage;
    return;
  }
  const u8 profile = static_cast<u8>(v[0] - '0');
  std::size_t at = 2;
  while (at <= v.size()) {
    const std::size_t end = std::min(v.find(',', at), v.size());
    const std::string item = v.substr(at, end - at);
    const std::size_t eq = item.find('=');
    const Key* key = nullptr;
    for (const Key& k : k_Keys)
      if (eq != std::string::npos && item.compare(0, eq, k.name) == 0 && std::strlen(k.name) == eq) key = &k;
    const std::string value = eq != std::string::npos ? item.substr(eq + 1) : "";
    if (key == nullptr || value.size() > 140 || (key->byte && !digits(value, 1, 3))) {
      *error = k_Usage;
      return;
    }
    g_opt.wap_settings.push_back({profile, key->code, value, key->byte});
    at = end + 1;
  }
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
  } else if (o == "--ussd-answer") {
    if (const char* v = value()) {
      g_opt.ussd_answer = v;
      if (!plain_text(g_opt.ussd_answer, 160)) *error = "--ussd-answer: 1 to 160 plain characters";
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
  } else if (o == "--sms-report") {
    g_opt.sms_report = true;
  } else if (o == "--cb") {
    g_opt.cb = true;
  } else if (o == "--wap-push") {
    if (const char* v = value()) {
      const std::string m = v;
      const std::string k_Optional = "optional:";
      g_opt.wap_push = true;
      if (m == "all") {
        g_opt.wap_push_mode = WAP_PUSH_MESSAGE_ALL;
      } else if (m == "never") {
        g_opt.wap_push_mode = WAP_PUSH_MESSAGE_NEVER;
      } else if (m == "optional") {
        g_opt.wap_push_mode = WAP_PUSH_MESSAGE_OPTIONAL;  // from the short-message centre in use
      } else if (m.rfind(k_Optional, 0) == 0 && m.size() > k_Optional.size() &&
                 (m[k_Optional.size()] == '+' ? digits(m.substr(k_Optional.size() + 1), 1, 20)
                                              : digits(m.substr(k_Optional.size()), 1, 20))) {
        g_opt.wap_push_mode = WAP_PUSH_MESSAGE_OPTIONAL;
        g_opt.wap_push_centre = m.substr(k_Optional.size());
      } else {
        *error = "--wap-push: all, never, optional or optional:NUMBER (1 to 20 digits, '+' first for international)";
      }
    }
  } else if (o == "--wap-profile") {
    if (const char* v = value()) parse_wap_profile(v, error);
  } else if (o == "--sms-bearer") {
    if (const char* v = value()) {
      const std::string b = v;
      if (b == "gprs") {
        g_opt.sms_bearer = CMR_SMS_BEARER_GPRS;
      } else if (b != "cs") {
        *error = "--sms-bearer: cs or gprs";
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
      "  --ussd STRING   once registered, dial the SS or USSD string as the user would (e.g. *100#,\n"
      "                  *#21#, **04*OLD*NEW*NEW#): the SS supervisor's parser decides what it is\n"
      "  --ussd-answer TEXT  answer a USSD request of the network with TEXT (1 s after it is shown)\n"
      "  --sms NUMBER:TEXT  once registered, send a short message (GSM 7-bit text)\n"
      "  --sms-bearer cs|gprs  the bearer preferred for --sms (default cs); the SMS supervisor takes GPRS\n"
      "                  only while the packet service is available\n"
      "  --sms-report    the --sms message asks for a status report\n"
      "  --cb            once registered, show every cell broadcast message and print its pages\n"
      "  --wap-push all|never|optional[:NUMBER]  the browser's push acceptance: WAP push and over-the-air\n"
      "                  settings received from every centre (default), from none, or only from NUMBER\n"
      "                  (without one: from the card's short-message service centre)\n"
      "  --wap-profile N:key=value,...  write fields of WAP profile N (0-4) once the settings have loaded:\n"
      "                  name, home, apn, gprs-login, gprs-password, gprs-gateway, gprs-port, gprs-dns1/2,\n"
      "                  csd-number, csd-login, csd-password, csd-gateway, csd-port, csd-dns1/2, proxy-use,\n"
      "                  bearer, data-call, auth (numbers)\n",
      f);
}

// Once the parameter store has loaded (the environment manager starts the access process),
// the browser's settings are written from the user interface's timer.
void wap_watch(const t_MsgHeader* m) {
  static bool s_done = false;
  if (s_done || m->v_OperationType != MOBI_ENV_START_IND || Rtk_IdentityProcess(m->s_Receiver) != PROCESS_ACC) return;
  s_done = true;
  later(k_UiTimerProcess, k_WapSettingsTimer, 0);
}

void cm_attach() {
  static t_plh_Observer observer{hook, nullptr};
  plh_stub_AddObserver(&observer);
  send_watch_add(watch_calls);
  send_watch_add(sms_watch);
  if (g_opt.cb) send_watch_add(cb_watch);
  if (g_opt.wap_push || !g_opt.wap_settings.empty()) send_watch_add(wap_watch);
  if (!g_opt.ussd.empty() || !g_opt.ussd_answer.empty()) send_watch_add(ss_watch);
}

}  // namespace app
