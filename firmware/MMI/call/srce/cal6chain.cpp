// The call application's screen chains on its hooks (cal0if.h) and the call table: the outgoing
// call (validity, call-present code, the calling screen, alerting, connection, release with
// "Call ended"), the incoming call (offer, ringing, answer by SEND or the left soft key, rejection
// by END or the right soft key), releases by the network and the emergency call. The look's
// in-call mark is set while a call exists and cleared when the last has ended, so that the screens
// a call interrupted (the ringing alarm among them) come back after it. Every call screen stops
// the idle animation when it takes the display: its frame timer would draw the idle screen over it.
#include "cal6chain.h"

#include "basictypes.h"
#include "cal0if.h"
#include "call.h"
#include "lk1chain.h"
#include "lk1look.h"
#include "lk8wid.h"

namespace cal6 {
namespace {
// The look's flag bits the call chains set and clear (MCC_FLAG on the look's first flag word).
constexpr u16 k_FlagInCall = FL_INCALL;
constexpr u16 k_FlagMissedCallHigh = 1;  // bit 16 (in the mask's high half): a missed call is pending
constexpr u16 k_FlagSet = 1, k_FlagClear = 0;
// The idle dialler's conditions, through which the call chains test the key that ended a wait.
constexpr u16 k_EdIpKeyInfo = 3, k_EdIfKeyIs = 1;
// The logical key codes the call chains test: end, soft key 2.
constexpr u16 k_KeyEnd = 9, k_KeySoftkey2 = 15;
// Key filters of the waits (the engine's key-mask bits): send, end, soft keys 1 and 2; end.
constexpr u16 k_IncomingKeys = 0x0001 | 0x0002 | 0x0100 | 0x0200, k_InCallKeys = 0x0002;
// The whole display; the soft keys "Accept"/"Reject" and "End" (soft-key labels 7, 6 and 2,
// none on the left in a call).
constexpr u16 k_ScreenW = 128, k_ScreenH = 128;
constexpr u16 k_SoftAccept = 7, k_SoftReject = 6, k_SoftEnd = 2, k_SoftNone = 0;
// Reports and how long they stay (seconds).
constexpr u16 k_ReportSeconds = 2;
// The call-present codes (call-present condition, cal4_12SetCallPresentCondition) by what a new
// outgoing call does with them: start it at once; hold the active call first; hold the active
// multiparty first; refuse it (two calls exist already).
constexpr u16 k_CodeNoCall = 15;

const t_mcc mcc_call_exit[] = {{MCC_EXIT, 0, 0, 0, 0, nullptr, 0}};

// ---- Ending ------------------------------------------------------------------------------
// No call left: the in-call mark goes (the interrupted screens come back) and the idle screen
// returns.
const t_mcc mcc_call_no_calls[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_STOP_SHIFT_AND_ANIMATION, 0, 0, nullptr, 0},
    {MCC_FLAG, 0, k_FlagClear, 0, k_FlagInCall, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
// The last call has ended after having been set up or connected: the in-call mark goes at once
// (the screens the call interrupted are due back), "Call ended", then no call.
const t_mcc mcc_call_disc_ind_display[] = {
    {MCC_IF, SG_CALL, IF_CAL_CALL_PRESENT, 1, 0, mcc_call_exit, 0},
    {MCC_FLAG, 0, k_FlagClear, 0, k_FlagInCall, nullptr, 0},
    {MCC_REPORT, REPORTTYPE_INFO, k_ReportSeconds, 0, CAL_LABEL_CALL_ENDED, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_no_calls, 0},
};
// After a release the handset asked for (the operated call's record is cleared): a ringing call
// was missed (counted and marked for the idle screen); the last call gone shows "Call ended"
// unless it was one that rang.
const t_mcc mcc_call_missed_last[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_INIT_CALL_ENTRY, 0, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_CALL_PRESENT, 1, 0, mcc_call_exit, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_no_calls, 0},
};
const t_mcc mcc_call_missed_cnf[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_MISSED_CALL, 0, 0, nullptr, 0},
    {MCC_FLAG, 0, k_FlagSet, k_FlagMissedCallHigh, 0, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_missed_last, 0},
};
const t_mcc mcc_call_disconnect_cnf[] = {
    {MCC_IF, SG_CALL, IF_CAL_OPER_CALL_ID, CALL_MT_ALERT_STATE, 1, mcc_call_missed_cnf, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_INIT_CALL_ENTRY, 0, 0, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_disc_ind_display, 0},
};
// The operated call released at the user's request (END on its screen): the request, and its
// confirmation (or refusal: the call is gone for the handset either way) ends it.
const t_mcc mcc_call_disconnect_specified_call[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_STOP_SHIFT_AND_ANIMATION, 0, 0, nullptr, 0},
    {MCC_BSRP, SG_CALL, BSRP_CAL_DISCONNECT, 0, 0, mcc_call_disconnect_cnf, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_disconnect_cnf, 0},
};
// A release by the network: the call the indication names is cleared; a ringing call was missed
// (counted and marked for the idle screen, no "Call ended").
const t_mcc mcc_call_missed_ind_last[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_INIT_CALL_ENTRY, 0, 1, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_CALL_PRESENT, 1, 0, mcc_call_exit, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_no_calls, 0},
};
const t_mcc mcc_call_disc_ind_continue[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_INIT_CALL_ENTRY, 0, 1, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_disc_ind_display, 0},
};
const t_mcc mcc_call_async_missed[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_MISSED_CALL, 0, 0, nullptr, 0},
    {MCC_FLAG, 0, k_FlagSet, k_FlagMissedCallHigh, 0, nullptr, 0},
    {MCC_IP, SG_CALL, IP_CAL_ASYNC_DISCONNECT, 0, 0, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_missed_ind_last, 0},
};
const t_mcc mcc_call_disconnect_missed[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_MISSED_CALL, 0, 0, nullptr, 0},
    {MCC_FLAG, 0, k_FlagSet, k_FlagMissedCallHigh, 0, nullptr, 0},
    {MCC_IP, SG_CALL, IP_CAL_DISCONNECT, 0, 0, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_missed_ind_last, 0},
};

// ---- The call screens --------------------------------------------------------------------
// END on a call's screen: the outgoing call, or the active call once connected, is released. A call
// already gone (its release crossed the key) is not asked for: no request, no answer to wait for.
const t_mcc mcc_call_end_mo_setup[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_ID, CALL_MO_SETUP_STATE, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_OPER_CALL_ID, CALL_MO_SETUP_STATE, 0, mcc_call_disconnect_specified_call, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc mcc_call_end_active[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_ID, CALL_ACTIVE_STATE, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_OPER_CALL_ID, CALL_ACTIVE_STATE, 0, mcc_call_disconnect_specified_call, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
// The active call's screen: its caller lines; END releases it.
const t_mcc mcc_call_show_calls[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_STOP_SHIFT_AND_ANIMATION, 0, 0, nullptr, 0},
    {MCC_CLEAR_SCREEN, 0, 0, k_ScreenW, k_ScreenH, nullptr, 0},
    {MCC_SKDISPLAY, SG_CALL, 0, k_SoftNone, k_SoftEnd, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_ID, CALL_ACTIVE_STATE, 0, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_DISPLAY, CALL_ACTIVE_STATE, 0, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_SET_TEXT_SHIFT_CALL_STATE, CALL_ACTIVE_STATE, 0, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_BACKUP_BUFFER, 0, 0, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CALL_DISPLAY_CLI, 0, 0, nullptr, 0},
    {MCC_GETKEY_INCALL, SG_CALL, 0, k_InCallKeys, 0, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_end_active, 0},
};
// The outgoing call's screen (calling, then alerting and connected): END releases it.
const t_mcc mcc_call_show_outgoing[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_STOP_SHIFT_AND_ANIMATION, 0, 0, nullptr, 0},
    {MCC_CLEAR_SCREEN, 0, 0, k_ScreenW, k_ScreenH, nullptr, 0},
    {MCC_SKDISPLAY, SG_CALL, 0, k_SoftNone, k_SoftEnd, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_DISPLAY, CALL_MO_SETUP_STATE, 0, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_SET_TEXT_SHIFT_CALL_STATE, CALL_MO_SETUP_STATE, 0, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_BACKUP_BUFFER, 0, 0, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CALL_DISPLAY_CLI, 0, 0, nullptr, 0},
    {MCC_GETKEY_INCALL, SG_CALL, 0, k_InCallKeys, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_EXISTS, CALL_ACTIVE_STATE, 0, mcc_call_end_active, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_end_mo_setup, 0},
};

// ---- Outgoing call -----------------------------------------------------------------------
// The set-up refused: the refusal's text (the call application wrote it), then no call.
const t_mcc mcc_call_mo_setup_err[] = {
    {MCC_TPRESENT, REPORTTYPE_WARNING, k_ReportSeconds, 0, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_CALL_PRESENT, 1, 0, mcc_call_exit, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_no_calls, 0},
};
// Record 0 holds the number: the display wakes, the set-up request goes out and its confirmation
// makes the call exist and shows the calling screen.
const t_mcc mcc_call_mo_start_call[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_WAKE_LCD, 0, 0, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_ID, CALL_IDLE_STATE, 0, nullptr, 0},
    {MCC_BSRP, SG_CALL, BSRP_CAL_MO_SETUP, CAL_SETUP_NEW, 0, mcc_call_mo_setup_err, 0},
    {MCC_FLAG, 0, k_FlagSet, 0, k_FlagInCall, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_ID, CALL_MO_SETUP_STATE, 0, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_show_outgoing, 0},
};
// Two calls exist already: "3rd call not allowed", and the calls' screen stays.
const t_mcc mcc_call_invalid_3rd_call[] = {
    {MCC_REPORT, REPORTTYPE_WARNING, k_ReportSeconds, 0, CAL_LABEL_3RD_CALL_NOT_ALLOWED, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
// An active call (or an active multiparty) is held first, then the new call starts; a refused
// hold keeps the calls as they were (the refusal's text).
const t_mcc mcc_call_hold_refused[] = {
    {MCC_TPRESENT, REPORTTYPE_WARNING, k_ReportSeconds, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc mcc_call_hold_mo_call[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_ID, CALL_ACTIVE_STATE, 0, nullptr, 0},
    {MCC_BSRP, SG_CALL, BSRP_CAL_HOLD, 0, 0, mcc_call_hold_refused, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_mo_start_call, 0},
};
const t_mcc mcc_call_mpty_hold_mo_call[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_ID, CALL_MPTYACTIVE_STATE, 0, nullptr, 0},
    {MCC_BSRP, SG_CALL, BSRP_CAL_MPTY, SPC_MPTY_HOLD, 0, mcc_call_hold_refused, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_mo_start_call, 0},
};
}  // namespace

// A number to call, prepared in record 0 by the check of whoever dialled it (idle dialler,
// phonebook, AT link, redial): a number that did not pass is "Check number"; then by the
// call-present code the call starts, holds the active call or multiparty first, or is refused.
extern const t_mcc mcc_call_mo_setup_invalid[];
const t_mcc mcc_call_check_new_call[] = {
    {MCC_IF, SG_CALL, IF_CAL_MO_READY, 0, 0, mcc_call_mo_setup_invalid, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_PRESENT, 0, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_SET_CALL_PRESENT, k_CodeNoCall, 0, mcc_call_mo_start_call, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SET_CALL_PRESENT, 1, 0, mcc_call_mo_start_call, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SET_CALL_PRESENT, 4, 0, mcc_call_mo_start_call, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SET_CALL_PRESENT, 7, 0, mcc_call_mo_start_call, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SET_CALL_PRESENT, 11, 0, mcc_call_mo_start_call, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SET_CALL_PRESENT, 0, 0, mcc_call_hold_mo_call, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SET_CALL_PRESENT, 3, 0, mcc_call_hold_mo_call, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SET_CALL_PRESENT, 6, 0, mcc_call_mpty_hold_mo_call, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SET_CALL_PRESENT, 10, 0, mcc_call_mpty_hold_mo_call, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SET_CALL_PRESENT, 2, 0, mcc_call_invalid_3rd_call, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SET_CALL_PRESENT, 5, 0, mcc_call_invalid_3rd_call, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SET_CALL_PRESENT, 8, 0, mcc_call_invalid_3rd_call, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SET_CALL_PRESENT, 9, 0, mcc_call_invalid_3rd_call, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SET_CALL_PRESENT, 12, 0, mcc_call_invalid_3rd_call, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SET_CALL_PRESENT, 13, 0, mcc_call_invalid_3rd_call, 0},
    {MCC_TRANSF, 0, 0, 0, 0, ::mcc_call_check_calls_present, 0},
};
const t_mcc mcc_call_mo_setup[] = {{MCC_TRANSF, 0, 0, 0, 0, mcc_call_check_new_call, 0}};

// A dial string that is no number: "Check number", then the screen before.
const t_mcc mcc_call_mo_setup_invalid[] = {
    {MCC_REPORT, REPORTTYPE_WARNING, k_ReportSeconds, 0, CAL_LABEL_CHECK_NUMBER, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

// The outgoing call alerts the called party: into the call table; a ringing or waiting incoming
// call at the same moment wins (collision defence): the call still in set-up is released.
namespace {
const t_mcc mcc_call_defense_call_collision[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_ID, CALL_MO_SETUP_STATE, 0, nullptr, 0},
    {MCC_BS, SG_CALL, BSRP_CAL_DISCONNECT, 0, 0, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_INIT_CALL_ENTRY, 0, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
}  // namespace
const t_mcc mcc_call_mo_alert_ind_check[] = {
    {MCC_IP, SG_CALL, IP_CAL_MO_ALERT, 0, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_EXISTS, CALL_MT_ALERT_STATE, 0, mcc_call_defense_call_collision, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_EXISTS, CALL_WAITING_STATE, 0, mcc_call_defense_call_collision, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
// Connected: into the call table (beside the calling screen); then, as the screen, the active
// call's screen for a speech call (nothing for a data or fax call).
const t_mcc mcc_call_mo_connect_ind_precheck[] = {
    {MCC_IP, SG_CALL, IP_CAL_MO_CONNECT, 0, 0, nullptr, 0},
    {MCC_TASK, SG_CALL, TASK_CAL_SET_MO_CONNECT_RX, 1, 0, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
const t_mcc mcc_call_mo_connect_ind[] = {
    {MCC_IF, SG_CALL, IF_CAL_SPEECHCALL_EXISTS, CALL_ACTIVE_STATE, 0, mcc_call_show_calls, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
// Proceeding: into the call table; as the screen, the calling screen again for a speech call
// (nothing for a data or fax call).
namespace {
const t_mcc mcc_call_show_outgoing_call[] = {
    {MCC_IF, SG_CALL, IF_CAL_ROUTED, 1, 0, mcc_call_exit, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_show_outgoing, 0},
};
}  // namespace
const t_mcc mcc_call_mo_proceed_ind[] = {
    {MCC_IP, SG_CALL, IP_CAL_MO_PROCEED, 0, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_SPEECHCALL_EXISTS, CALL_MO_SETUP_STATE, 0, mcc_call_show_outgoing_call, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};

// ---- Incoming call -----------------------------------------------------------------------
namespace {
// Accepted at the signalling level: the call exists from now on.
const t_mcc mcc_call_set_call_id_mt_setup[] = {
    {MCC_BS, SG_CALL, BS_CAL_SETUP, 0, 0, nullptr, 0},
    {MCC_FLAG, 0, k_FlagSet, 0, k_FlagInCall, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
// Refused without being shown (the call hook's rules: no free record, barred by the settings).
const t_mcc mcc_call_setup_rjt[] = {
    {MCC_BS, SG_CALL, BS_CAL_SETUP_RJT, 0, 0, nullptr, 0},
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
const t_mcc mcc_call_set_call_id_mt_waiting[] = {
    {MCC_BS, SG_CALL, BS_CAL_SETUP, 0, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_EXISTS, CALL_ACTIVE_STATE, 0, mcc_call_oper_active, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_EXISTS, CALL_ONHOLD_STATE, 0, mcc_call_oper_held, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_EXISTS, CALL_MO_SETUP_STATE, 0, mcc_call_oper_outgoing, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_EXISTS, CALL_MT_ALERT_STATE, 0, mcc_call_oper_ringing, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
// Rejected by the user (END or the right soft key while it rings).
const t_mcc mcc_call_end_mt_alert[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_ID, CALL_MT_ALERT_STATE, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_OPER_CALL_ID, CALL_MT_ALERT_STATE, 0, mcc_call_disconnect_specified_call, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
// The ringing call's screen and its keys: SEND or the left soft key answers, END or the right soft
// key rejects.
const t_mcc mcc_call_show_incoming_call[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_STOP_SHIFT_AND_ANIMATION, 0, 0, nullptr, 0},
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
    {MCC_TRANSF, 0, 0, 0, 0, ::mcc_call_accept_incoming_screen, 0},
};
// The answer refused: the call ends.
const t_mcc mcc_call_general_err[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_INIT_CALL_ENTRY, 0, 0, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_disc_ind_display, 0},
};
}  // namespace

// The supervisor's offer, put in the call table: refused unseen, accepted (a speech call alone),
// waiting (another call exists), or left to the AT link (a data or fax call).
const t_mcc mcc_call_setup_ind[] = {
    {MCC_IP, SG_CALL, IP_CAL_SETUP, 0, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_SETUP_RJT, 1, 0, mcc_call_setup_rjt, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SPEECHCALL_EXISTS, CALL_MT_WAITING_STATE, 0, mcc_call_set_call_id_mt_waiting, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SPEECHCALL_EXISTS, CALL_MT_SETUP_STATE, 0, mcc_call_set_call_id_mt_setup, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
// The kept call rings: the display wakes, its screen.
const t_mcc mcc_call_user_alert_ind[] = {
    {MCC_IP, SG_CALL, IP_CAL_USER_ALERT, 0, 0, nullptr, 0},
    {MCC_IF, SG_CALL, IF_CAL_SPEECHCALL_EXISTS, CALL_MT_ALERT_STATE, 0, mcc_call_show_incoming_call, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
// Answered: the answer is asked for; its confirmation shows the active call.
const t_mcc mcc_call_accept_incoming_screen[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_SET_CALL_ID, CALL_MT_ALERT_STATE, 0, nullptr, 0},
    {MCC_BSRP, SG_CALL, BSRP_CAL_ANSWER, 0, 0, mcc_call_general_err, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_show_calls, 0},
};

// ---- Releases by the network -------------------------------------------------------------
const t_mcc mcc_call_async_disconnect_ind[] = {
    {MCC_IF, SG_CALL, IF_CAL_OPER_CALL_ID, CALL_MT_ALERT_STATE, 1, mcc_call_async_missed, 0},
    {MCC_IP, SG_CALL, IP_CAL_ASYNC_DISCONNECT, 0, 0, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_disc_ind_continue, 0},
};
const t_mcc mcc_call_disconnect_ind[] = {
    {MCC_IF, SG_CALL, IF_CAL_OPER_CALL_ID, CALL_MT_ALERT_STATE, 1, mcc_call_disconnect_missed, 0},
    {MCC_IP, SG_CALL, IP_CAL_DISCONNECT, 0, 0, nullptr, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_disc_ind_continue, 0},
};

// Back to the call after another screen: the ringing call's screen, the active call's or the
// outgoing call's.
const t_mcc mcc_call_back_to_call[] = {
    {MCC_IF, SG_CALL, IF_CAL_SPEECHCALL_EXISTS, CALL_MT_ALERT_STATE, 0, mcc_call_show_incoming_call, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SPEECHCALL_EXISTS, CALL_ACTIVE_STATE, 0, mcc_call_show_calls, 0},
    {MCC_ELSEIF, SG_CALL, IF_CAL_SPEECHCALL_EXISTS, CALL_MO_SETUP_STATE, 0, mcc_call_show_outgoing, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
}  // namespace cal6

// ---- Emergency call ----------------------------------------------------------------------
namespace {
const t_mcc mcc_call_no_sos_call[] = {
    {MCC_REPORT, REPORTTYPE_WARNING, 2, 0, CAL_LABEL_EMERGENCY_CALLS_ONLY, nullptr, 0},
    {MCC_EXIT, 0, 0, 0, 0, nullptr, 0},
};
// The supervisor took the number as an emergency number: it is set up as any call.
const t_mcc mcc_call_check_emerg[] = {
    {MCC_TRANSF, 0, 0, 0, 0, cal6::mcc_call_check_new_call, 0},
};
}  // namespace
const t_mcc mcc_call_mo_setup_sos[] = {
    {MCC_TASK, SG_CALL, TASK_CAL_EMERGENCY_NUMBER, 0, 0, nullptr, 0},
    {MCC_BSRP, SG_CALL, BSRP_CAL_CHECK_EMERGENCY, 0, 0, mcc_call_no_sos_call, 0},
    {MCC_IF, SG_CALL, IF_CAL_IS_EMERGENCY, 1, 0, mcc_call_check_emerg, 0},
    {MCC_TRANSF, 0, 0, 0, 0, mcc_call_no_sos_call, 0},
};

void cal6_RegisterChains() {
  lk_RegisterChain(LKC_mcc_call_mo_setup, cal6::mcc_call_mo_setup);
  lk_RegisterChain(LKC_mcc_call_mo_setup_invalid, cal6::mcc_call_mo_setup_invalid);
  lk_RegisterChain(LKC_mcc_call_setup_ind, cal6::mcc_call_setup_ind);
  lk_RegisterChain(LKC_mcc_call_user_alert_ind, cal6::mcc_call_user_alert_ind);
  lk_RegisterChain(LKC_mcc_call_accept_incoming_screen, cal6::mcc_call_accept_incoming_screen);
  lk_RegisterChain(LKC_mcc_call_async_disconnect_ind, cal6::mcc_call_async_disconnect_ind);
  lk_RegisterChain(LKC_mcc_call_disconnect_ind, cal6::mcc_call_disconnect_ind);
  lk_RegisterChain(LKC_mcc_call_mo_alert_ind_check, cal6::mcc_call_mo_alert_ind_check);
  lk_RegisterChain(LKC_mcc_call_mo_connect_ind_precheck, cal6::mcc_call_mo_connect_ind_precheck);
  lk_RegisterChain(LKC_mcc_call_mo_connect_ind, cal6::mcc_call_mo_connect_ind);
  lk_RegisterChain(LKC_mcc_call_mo_proceed_ind, cal6::mcc_call_mo_proceed_ind);
  lk_RegisterChain(LKC_mcc_call_back_to_call, cal6::mcc_call_back_to_call);
}
