// The call application's stand-in for an incoming speech call until the module is built: the
// offer is accepted at the signalling level, the ringing call shows its screen (the caller's
// number, Accept and Reject), SEND or the left soft key answers it, END or the right soft key
// rejects it, and the call screen that follows ends the call by END. The look's in-call mark is
// set while the call exists and cleared when it has ended, so that the screens a call interrupted
// (the ringing alarm among them) come back after it; a ringing call that ends unanswered is a
// missed call. The emergency screens' set-up (mcc_call_mo_setup_sos) has the call supervisor check
// the emergency number and dials it. The call's record and requests are the call module's (call.h).
// A dial string that is no number to call (lkcal_DialStringValid) is reported "Check number".
#include <cstring>

#include "basictypes.h"
#include "call.h"
#include "kre1draw.h"
#include "kre_text.h"
#include "lk1mcc.h"
#include "lkapps.h"
#include "lkcal.h"

namespace {
// The look's flag bits the call scripts set and clear (MCC_FLAG on the look's first flag word).
constexpr u16 k_FlagInCall = 1u << 2;    // a call exists
constexpr u16 k_FlagMissedCallHigh = 1;  // bit 16 (in the mask's high half): a missed call is pending
constexpr u16 k_FlagSet = 1, k_FlagClear = 0;
// The idle dialler's conditions, through which the call scripts test the key that ended a wait.
constexpr u16 k_EdIpKeyInfo = 3, k_EdIfKeyIs = 1;
// The logical key codes the call scripts test: end, soft key 2.
constexpr u16 k_KeyEnd = 9, k_KeySoftkey2 = 15;
// The kind of answer the answer hook is given: a confirmation.
constexpr u8 k_AnswerCnf = 1;
// The emergency number's type of number and numbering plan: unknown, ISDN (TS 24.008 10.5.4.7).
constexpr u8 k_TonNpiUnknown = 0x81;
// Key filters of the waits (the engine's key-mask bits): send, end, soft keys 1 and 2; end.
constexpr u16 k_IncomingKeys = 0x0001 | 0x0002 | 0x0100 | 0x0200, k_InCallKeys = 0x0002;
// The screen: the whole display cleared; the soft keys "Accept"/"Reject" and
// "End" (soft-key labels 7, 6 and 2, none on the left in a call); the caller.s line.
constexpr u16 k_ScreenW = 128, k_ScreenH = 128;
constexpr u16 k_SoftAccept = 7, k_SoftReject = 6, k_SoftEnd = 2, k_SoftNone = 0;
constexpr u16 k_CallerY = 50, k_CallerH = 20, k_FontSize16 = 3;
constexpr u16 k_CallerNumberBytes = 41, k_CallerColour = 0xFFFF;  // white on the cleared screen
// The warning reports (a dial string that is no number, an emergency number refused) and how long
// they stay (seconds).
constexpr u16 k_ReportWarning = 5, k_ReportSeconds = 2;

// The emergency number as a text that ends within its field.
struct t_cal_Emergency {
  char a_Digits[CAL_EMERGENCY_NUMBER_SIZE + 1];
};
t_cal_Emergency EmergencyNumber() {
  t_cal_Emergency e = {};
  std::memcpy(e.a_Digits, ga_EmergencyNumber, CAL_EMERGENCY_NUMBER_SIZE);
  return e;
}

void DrawCaller() {
  const char* n = cal4_OperCallNumber();
  t_Position_t area = {};
  area.x = 0, area.y = k_CallerY, area.w = k_ScreenW, area.h = k_CallerH;
  t_kdxTextStyle_t style = {};
  style.fontsize = k_FontSize16;
  style.align = KDX_ALIGN_CENTRE;
  const u16 len = static_cast<u16>(strnlen(n, k_CallerNumberBytes));
  kdx_DisplayString(&area, &style, reinterpret_cast<const u8*>(n), 0, len, k_CallerColour, 0);
  // The screen drawn so far (cleared, soft keys, caller) goes to the panel at once.
  lk4_9LcdInvalidate(0, 0, static_cast<s16>(k_ScreenW), static_cast<s16>(k_ScreenH), 0, 0);
}

// The phonebook's missed-call list is not built: the stand-in counts the call and marks it for
// the idle screen.
const t_mcc mcc_call_missed_store[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_MISSED_CALL, 0, 0, nullptr, 0},
    {MCC_FLAG, 0, k_FlagSet, k_FlagMissedCallHigh, 0, nullptr, 0},
    {MCC_RETURN, 0, 0, 0, 0, nullptr, 0},
};

// The call has ended: a ringing call is a missed call; the record is cleared and, no call being
// left, the in-call mark with it (the in-call screens go, the interrupted screens come back).
const t_mcc mcc_call_ended[] = {
    {MCC_IF, SG_CALL, IF_CAL_OPER_CALL_ID, CALL_MT_ALERT_STATE, 1, mcc_call_missed_store, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_INIT_CALL_ENTRY, 0, 0, nullptr, 0},
    {MCC_FLAG, 0, k_FlagClear, 0, k_FlagInCall, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

// Accepted at the signalling level: the call exists from now on.
const t_mcc mcc_call_setup_accept[] = {
    {MCC_BS, SG_CALL, BS_CAL_SETUP, 0, 0, nullptr, 0},
    {MCC_FLAG, 0, k_FlagSet, 0, k_FlagInCall, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

// A call offered while another is kept is rejected without being shown.
const t_mcc mcc_call_setup_rjt[] = {
    {MCC_BS, SG_CALL, BS_CAL_SETUP_RJT, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

// Rejected by the user: the release is asked for and the call ends with its confirmation.
const t_mcc mcc_call_end_mt_alert[] = {
    {MCC_BSRP, SG_CALL, BSRP_CAL_DISCONNECT, 0, 0, mcc_call_ended, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_ended, 0},
};

// The active call's screen: END releases it.
const t_mcc mcc_call_show_calls[] = {
    {MCC_CLEAR_SCREEN, 0, 0, k_ScreenW, k_ScreenH, nullptr, 0},
    {MCC_SKDISPLAY, SG_CALL, 0, k_SoftNone, k_SoftEnd, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_DISPLAY, CALL_ACTIVE_STATE, 0, nullptr, 0},
    {MCC_GETKEY_INCALL, SG_CALL, 0, k_InCallKeys, 0, nullptr, 0},
    {MCC_BSRP, SG_CALL, BSRP_CAL_DISCONNECT, 0, 0, mcc_call_ended, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_ended, 0},
};

// The emergency call: the number the supervisor took as an emergency number is set up (without a
// wait: the outgoing call's screens are not built); another is refused with a report.
constexpr u16 k_LabelEmergencyCallsOnly = 3229;
const t_mcc mcc_call_check_emerg[] = {
    {MCC_BS, SG_CALL, BSRP_CAL_MO_SETUP, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc mcc_call_no_sos_call[] = {
    {MCC_REPORT, k_ReportWarning, k_ReportSeconds, 0, k_LabelEmergencyCallsOnly, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

// The ringing call's screen and its keys.
const t_mcc mcc_call_show_incoming_call[] = {
    {MCC_CLEAR_SCREEN, 0, 0, k_ScreenW, k_ScreenH, nullptr, 0},
    {MCC_SKDISPLAY, SG_CALL, 0, k_SoftAccept, k_SoftReject, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_DISPLAY, CALL_MT_ALERT_STATE, 0, nullptr, 0},
    {MCC_GETKEY_ACCEPT_REJECT, SG_CALL, 0, k_IncomingKeys, 0, nullptr, 0},
    {MCC_IP, SG_ED, k_EdIpKeyInfo, 0, 0, nullptr, 0},
    {MCC_IF, SG_ED, k_EdIfKeyIs, k_KeyEnd, 0, mcc_call_end_mt_alert, 0},
    {MCC_ELSEIF, SG_ED, k_EdIfKeyIs, k_KeySoftkey2, 0, mcc_call_end_mt_alert, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_accept_incoming_screen, 0},
};
}  // namespace

// The supervisor's offer: kept and accepted (a speech call with none kept), refused (a call kept),
// or left to the AT link (a data or fax call).
const t_mcc lkapp_call_setup_ind[] = {
    {MCC_IP, SG_CALL, IP_CAL_SETUP, 0, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_SETUP_RJT, 0, 0, mcc_call_setup_rjt, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SPEECHCALL_EXISTS, CALL_MT_SETUP_STATE, 0, mcc_call_setup_accept, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
// The kept call rings: its screen.
const t_mcc lkapp_call_user_alert_ind[] = {
    {MCC_IP, SG_CALL, IP_CAL_USER_ALERT, 0, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_SPEECHCALL_EXISTS, CALL_MT_ALERT_STATE, 0, mcc_call_show_incoming_call, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
// Answered: the answer is asked for; its confirmation shows the call, its error ends it.
const t_mcc lkapp_call_accept_incoming_screen[] = {
    {MCC_BSRP, SG_CALL, BSRP_CAL_ANSWER, 0, 0, mcc_call_ended, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_show_calls, 0},
};
// Released by the network (the caller gave up, or the active call was cleared) or reported
// released without a cause.
const t_mcc lkapp_call_async_disconnect_ind[] = {
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_ended, 0},
};
const t_mcc lkapp_call_disconnect_ind[] = {
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_ended, 0},
};
// The emergency set-up of the emergency screens (the key lock's offer among them): the call
// supervisor checks ga_EmergencyNumber, and an emergency number is dialled.
const t_mcc mcc_call_mo_setup_sos[] = {
    {MCC_BSRP, SG_CALL, BSRP_CAL_CHECK_EMERGENCY, 0, 0, mcc_call_no_sos_call, 0},
    {MCC_IF, SG_CALL, IF_CAL_IS_EMERGENCY, 1, 0, mcc_call_check_emerg, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_no_sos_call, 0},
};
// Back to the call after another screen: the ringing call's screen or the active call's.
const t_mcc lkapp_call_back_to_call[] = {
    {MCC_IF, SG_CALL, IF_CAL_SPEECHCALL_EXISTS, CALL_MT_ALERT_STATE, 0, mcc_call_show_incoming_call, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SPEECHCALL_EXISTS, CALL_ACTIVE_STATE, 0, mcc_call_show_calls, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

bool lkcal_DialStringValid(const char* pp_Text) {
  if (pp_Text == nullptr) return false;
  constexpr std::size_t kMax = 42, kDigits = 40;
  const std::size_t n = strnlen(pp_Text, kMax + 1);
  if (n > kMax) return false;  // the call's record keeps 42 characters
  const char* p = pp_Text;
  if (std::strncmp(p, "*31#", 4) == 0 || std::strncmp(p, "#31#", 4) == 0) p += 4;
  const char* pause = std::strchr(p, 'P');
  if (pause != nullptr) {
    std::size_t dtmf = 0;
    for (const char* d = pause + 1; *d != '\0'; ++d)
      if (*d != '/') ++dtmf;
    if (dtmf > kMax) return false;
  }
  const std::size_t number = pause != nullptr ? static_cast<std::size_t>(pause - p) : std::strlen(p);
  if (number == 0) return false;
  // A leading '+' allows one digit more: 41 behind it, 40 without.
  return p[0] == '+' ? number - 1 <= kDigits + 1 : number <= kDigits;
}

// A dial string that is no number: "Check number", then the idle screen.
const t_mcc lkapp_call_mo_setup_invalid[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_CHECK_NUMBER_TEXT, 0, 0, nullptr, 0},
    {MCC_TPRESENT, k_ReportWarning, k_ReportSeconds, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

void cal0_0init() { cal4_ClearOperCall(); }

bool cal0_1bs(const t_mcc* pp_Mcc) {
  switch (pp_Mcc->v_attrib2) {
    case BSRP_CAL_MO_SETUP:
      // The only outgoing call of the stand-in: the emergency number (the edit buffer, which the
      // call application dials, is the engine's).
      if (ga_EmergencyNumber[0] == '\0') return false;
      cal1_01MoSetupReq(k_TonNpiUnknown, EmergencyNumber().a_Digits);
      return true;
    case BSRP_CAL_CHECK_EMERGENCY:
      cal1_20CheckEmergencyReq(EmergencyNumber().a_Digits);
      return true;
    case BSRP_CAL_ANSWER:
      cal1_5AnswerReq();
      return true;
    case BSRP_CAL_DISCONNECT:
      cal1_8DisconnectReq();
      return true;
    case BS_CAL_SETUP:
      cal1_2MtSetupRsp();
      return true;
    case BS_CAL_SETUP_RJT:
      cal1_3MtSetupRjt();
      return true;
    default:  // the other requests are the call application's and are not built
      return false;
  }
}

bool cal0_2rp(void* v_inparam, u8 v_msgtyp, const t_mcc* pp_Mcc) {
  if (pp_Mcc->v_attrib2 == BSRP_CAL_ANSWER && v_msgtyp == k_AnswerCnf) cal1_6AnswerCnf();
  if (pp_Mcc->v_attrib2 == BSRP_CAL_CHECK_EMERGENCY)
    cal1_21CheckEmergencyCnf(v_msgtyp == k_AnswerCnf ? v_inparam : nullptr);
  return false;
}

void cal0_3ip(void* v_inparam, const t_mcc* pp_Mcc) {
  switch (pp_Mcc->v_attrib2) {
    case IP_CAL_SETUP:
      cal3_0SetupInd(v_inparam);
      break;
    case IP_CAL_USER_ALERT:
      cal3_1UserAlertInd(v_inparam);
      break;
    case IP_CAL_ANSWER:  // answered by another application
      cal1_6AnswerCnf();
      break;
    default:
      break;
  }
}

bool cal0_4if(void*, const t_mcc* pp_Mcc) {
  const u16 a3 = pp_Mcc->v_attrib3;
  switch (pp_Mcc->v_attrib2) {
    case IF_CAL_SETUP_RJT:
      return cal4_9CheckSetupRjt();
    case IF_CAL_OPER_CALL_ID:
      return cal4_OperCallState() != 0 && cal4_OperCallState() == a3;
    case IF_CAL_SPEECHCALL_EXISTS:
      return a3 != 0 && cal4_OperCallState() == a3;
    case IF_CAL_IS_EMERGENCY:
      return gv_CheckEmergNum == a3;
    case IF_CAL_MO_SETUP_VALID:
      return (lkcal_DialStringValid(lkapps_EditLine()) ? 1u : 0u) == a3;
    default:  // the conditions on what is not built are never true
      return false;
  }
}

void cal0_5task(const t_mcc* pp_Mcc) {
  switch (pp_Mcc->v_attrib2) {
    case TASK_CAL_SET_CALL_DISPLAY:
      if (cal4_OperCallState() == pp_Mcc->v_attrib3) DrawCaller();
      break;
    case TASK_CAL_INIT_CALL_ENTRY:
      cal4_ClearOperCall();
      break;
    case TASK_CAL_MISSED_CALL:
      if (gv_MclCount != 0xFFFF) ++gv_MclCount;
      break;
    case TASK_CAL_CHECK_NUMBER_TEXT:
      lkapps_WriteEditLine("Check number");
      break;
    default:
      break;
  }
}

// The answers of the call requests (cases 0 to 8).
const t_ce ga_cal_cnf_err_tab[LK_CAL_REQUESTS] = {
    {0x2D81, 0x2D82},  // BSRP_CAL_MO_SETUP: APPI_CALL_MO_SETUP_CNF, _ERR
    {0x2D01, 0x2D02},  // BSRP_CAL_ANSWER: APPI_CALL_ANSWER_CNF, _ERR
    {0x2D39, 0x2D3A},  // BSRP_CAL_DISCONNECT: APPI_CALL_DISCONNECT_CNF, _ERR
    {0x2D59, 0x2D5A},  // BSRP_CAL_HOLD
    {0x2DA1, 0x2DA2},  // BSRP_CAL_RETRIEVE
    {0x2DC9, 0x2DCA},  // BSRP_CAL_SWAP
    {0x6F01, 0},       // BSRP_CAL_CHECK_EMERGENCY: APPI_CALL_CHECK_EMERGENCY_CNF, no error
    {0x2D89, 0x2D8A},  // BSRP_CAL_MPTY
    {0x2D49, 0x2D4A},  // BSRP_CAL_ECT
};
