// Today's call screens, until the call application's scripts are built, on the call
// application's hooks and call table (MMI/call): an incoming speech call is accepted at the
// signalling level, the ringing call shows its screen (the caller's number, Accept and Reject),
// SEND or the left soft key answers it, END or the right soft key rejects it, and the call screen
// that follows ends the call by END. A number dialled at idle is set up (mcc_call_mo_setup) and
// its call screen ends it by END. The look's in-call mark is set while the call exists and
// cleared when it has ended, so that the screens a call interrupted (the ringing alarm among them)
// come back after it; a ringing call that ends unanswered is a missed call. A second call offered
// while one exists waits, unseen. The emergency screens' set-up (mcc_call_mo_setup_sos) has the call
// supervisor check the emergency number and dials it.
#include "basictypes.h"
#include "call.h"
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
// Key filters of the waits (the engine's key-mask bits): send, end, soft keys 1 and 2; end.
constexpr u16 k_IncomingKeys = 0x0001 | 0x0002 | 0x0100 | 0x0200, k_InCallKeys = 0x0002;
// The screen: the whole display cleared; the soft keys "Accept"/"Reject" and
// "End" (soft-key labels 7, 6 and 2, none on the left in a call); the caller lines of the call
// application (which show the screen drawn).
constexpr u16 k_ScreenW = 128, k_ScreenH = 128;
constexpr u16 k_SoftAccept = 7, k_SoftReject = 6, k_SoftEnd = 2, k_SoftNone = 0;
// The warning reports (a dial string that is no number, an emergency number refused) and how long
// they stay (seconds).
constexpr u16 k_ReportWarning = 5, k_ReportSeconds = 2;

// The phonebook's missed-call list is not built: the stand-in counts the call and marks it for
// the idle screen.
const t_mcc mcc_call_missed_store[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_MISSED_CALL, 0, 0, nullptr, 0},
    {MCC_FLAG, 0, k_FlagSet, k_FlagMissedCallHigh, 0, nullptr, 0},
    {MCC_RETURN, 0, 0, 0, 0, nullptr, 0},
};

// The call has ended: its record is cleared (the operated call's after a request, the call the
// indication named after one) and, no call being left, the in-call mark with it (the in-call
// screens go, the interrupted screens come back).
const t_mcc mcc_call_exit[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};
const t_mcc mcc_call_cleared[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_INIT_CALL_ENTRY, 0, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_CALL_PRESENT, 1, 0, mcc_call_exit, 0},
    {MCC_FLAG, 0, k_FlagClear, 0, k_FlagInCall, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc mcc_call_released[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_INIT_CALL_ENTRY, 0, 1, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_CALL_PRESENT, 1, 0, mcc_call_exit, 0},
    {MCC_FLAG, 0, k_FlagClear, 0, k_FlagInCall, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
// The call has ended after a request: a ringing call is a missed call.
const t_mcc mcc_call_ended[] = {
    {MCC_IF, SG_CALL, IF_CAL_OPER_CALL_ID, CALL_MT_ALERT_STATE, 1, mcc_call_missed_store, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_cleared, 0},
};

// Accepted at the signalling level: the call exists from now on.
const t_mcc mcc_call_setup_accept[] = {
    {MCC_BS, SG_CALL, BS_CAL_SETUP, 0, 0, nullptr, 0},
    {MCC_FLAG, 0, k_FlagSet, 0, k_FlagInCall, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

// A call offered while another exists waits: accepted at the signalling level, not shown; the
// call that exists stays the operated one.
const t_mcc mcc_call_oper_active[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_ID, CALL_ACTIVE_STATE, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc mcc_call_oper_held[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_ID, CALL_ONHOLD_STATE, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc mcc_call_oper_outgoing[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_ID, CALL_MO_SETUP_STATE, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc mcc_call_oper_ringing[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_ID, CALL_MT_ALERT_STATE, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc mcc_call_setup_waiting[] = {
    {MCC_BS, SG_CALL, BS_CAL_SETUP, 0, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_EXISTS, CALL_ACTIVE_STATE, 0, mcc_call_oper_active, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_EXISTS, CALL_ONHOLD_STATE, 0, mcc_call_oper_held, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_EXISTS, CALL_MO_SETUP_STATE, 0, mcc_call_oper_outgoing, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_EXISTS, CALL_MT_ALERT_STATE, 0, mcc_call_oper_ringing, 0},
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
    {MCC_TASK, SG_CALL, TASK_CAL_SET_TEXT_SHIFT_CALL_STATE, CALL_ACTIVE_STATE, 0, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_BACKUP_BUFFER, 0, 0, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CALL_DISPLAY_CLI, 0, 0, nullptr, 0},
    {MCC_GETKEY_INCALL, SG_CALL, 0, k_InCallKeys, 0, nullptr, 0},
    {MCC_BSRP, SG_CALL, BSRP_CAL_DISCONNECT, 0, 0, mcc_call_ended, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_ended, 0},
};

// The outgoing call's screen: END releases it.
const t_mcc mcc_call_show_outgoing[] = {
    {MCC_CLEAR_SCREEN, 0, 0, k_ScreenW, k_ScreenH, nullptr, 0},
    {MCC_SKDISPLAY, SG_CALL, 0, k_SoftNone, k_SoftEnd, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_DISPLAY, CALL_MO_SETUP_STATE, 0, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_SET_TEXT_SHIFT_CALL_STATE, CALL_MO_SETUP_STATE, 0, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_BACKUP_BUFFER, 0, 0, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CALL_DISPLAY_CLI, 0, 0, nullptr, 0},
    {MCC_GETKEY_INCALL, SG_CALL, 0, k_InCallKeys, 0, nullptr, 0},
    {MCC_BSRP, SG_CALL, BSRP_CAL_DISCONNECT, 0, 0, mcc_call_ended, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_ended, 0},
};
// The set-up refused: the refusal's text (the call application wrote it), then the idle screen.
const t_mcc mcc_call_mo_setup_refused[] = {
    {MCC_TPRESENT, k_ReportWarning, k_ReportSeconds, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

// The emergency call: the number the supervisor took as an emergency number is set up; another
// is refused with a report.
constexpr u16 k_LabelEmergencyCallsOnly = 3229;
const t_mcc mcc_call_check_emerg[] = {
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_mo_setup, 0},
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
    {MCC_TASK, SG_CALL, TASK_CAL_SET_TEXT_SHIFT_CALL_STATE, CALL_MT_ALERT_STATE, 0, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_BACKUP_BUFFER, 0, 0, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CALL_DISPLAY_CLI, 0, 0, nullptr, 0},
    {MCC_GETKEY_ACCEPT_REJECT, SG_CALL, 0, k_IncomingKeys, 0, nullptr, 0},
    {MCC_IP, SG_ED, k_EdIpKeyInfo, 0, 0, nullptr, 0},
    {MCC_IF, SG_ED, k_EdIfKeyIs, k_KeyEnd, 0, mcc_call_end_mt_alert, 0},
    {MCC_ELSEIF, SG_ED, k_EdIfKeyIs, k_KeySoftkey2, 0, mcc_call_end_mt_alert, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_accept_incoming_screen, 0},
};
}  // namespace

// The supervisor's offer, put in the call table: accepted (a speech call alone), waiting (another
// call exists), or left to the AT link (a data or fax call).
const t_mcc lkapp_call_setup_ind[] = {
    {MCC_IP, SG_CALL, IP_CAL_SETUP, 0, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_SPEECHCALL_EXISTS, CALL_MT_WAITING_STATE, 0, mcc_call_setup_waiting, 0},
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
// A ringing call released so is a missed call; the release goes to the call table.
const t_mcc lkapp_call_async_disconnect_ind[] = {
    {MCC_IF, SG_CALL, IF_CAL_OPER_CALL_ID, CALL_MT_ALERT_STATE, 1, mcc_call_missed_store, 0},
    {MCC_IP, SG_CALL, IP_CAL_ASYNC_DISCONNECT, 0, 0, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_released, 0},
};
const t_mcc lkapp_call_disconnect_ind[] = {
    {MCC_IF, SG_CALL, IF_CAL_OPER_CALL_ID, CALL_MT_ALERT_STATE, 1, mcc_call_missed_store, 0},
    {MCC_IP, SG_CALL, IP_CAL_DISCONNECT, 0, 0, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_released, 0},
};
// The emergency set-up of the emergency screens (the key lock's offer among them): the call
// supervisor checks ga_EmergencyNumber, and an emergency number is dialled.
const t_mcc mcc_call_mo_setup_sos[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_EMERGENCY_NUMBER, 0, 0, nullptr, 0},
    {MCC_BSRP, SG_CALL, BSRP_CAL_CHECK_EMERGENCY, 0, 0, mcc_call_no_sos_call, 0},
    {MCC_IF, SG_CALL, IF_CAL_IS_EMERGENCY, 1, 0, mcc_call_check_emerg, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_no_sos_call, 0},
};
// Back to the call after another screen: the ringing call's screen, the active call's or the
// outgoing call's.
const t_mcc lkapp_call_back_to_call[] = {
    {MCC_IF, SG_CALL, IF_CAL_SPEECHCALL_EXISTS, CALL_MT_ALERT_STATE, 0, mcc_call_show_incoming_call, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SPEECHCALL_EXISTS, CALL_ACTIVE_STATE, 0, mcc_call_show_calls, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SPEECHCALL_EXISTS, CALL_MO_SETUP_STATE, 0, mcc_call_show_outgoing, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

// A dial string that is no number: the call application's "Check number", then the idle screen.
const t_mcc lkapp_call_mo_setup_invalid[] = {
    {MCC_REPORT, k_ReportWarning, k_ReportSeconds, 0, CAL_LABEL_CHECK_NUMBER, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

// A number to call (record 0 prepared by the dial string's check): the set-up request; its
// confirmation makes the call exist and shows the outgoing call, its error the refusal.
const t_mcc lkapp_call_mo_setup[] = {
    {MCC_BSRP, SG_CALL, BSRP_CAL_MO_SETUP, CAL_SETUP_NEW, 0, mcc_call_mo_setup_refused, 0},
    {MCC_FLAG, 0, k_FlagSet, 0, k_FlagInCall, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_show_outgoing, 0},
};

// The outgoing call's progress, into the call table (the routing runs these beside the call's
// screen, which stays: END releases the call from it).
const t_mcc lkapp_call_mo_alert_ind_check[] = {
    {MCC_IP, SG_CALL, IP_CAL_MO_ALERT, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc lkapp_call_mo_connect_ind_precheck[] = {
    {MCC_IP, SG_CALL, IP_CAL_MO_CONNECT, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
