// The call application as the look runs it: its start, its five hooks, its answer table and the
// case numbers that the screen chains and the hooks share.
#pragma once

#include "basictypes.h"
#include "lk1mcc.h"

// Requests (cal0_1bs): cases 0 to 8 index ga_cal_cnf_err_tab; 9 to 12 are sent without a wait.
inline constexpr u16 BSRP_CAL_MO_SETUP = 0, BSRP_CAL_ANSWER = 1, BSRP_CAL_DISCONNECT = 2, BSRP_CAL_HOLD = 3,
                     BSRP_CAL_RETRIEVE = 4, BSRP_CAL_SWAP = 5, BSRP_CAL_CHECK_EMERGENCY = 6, BSRP_CAL_MPTY = 7,
                     BSRP_CAL_ECT = 8, BS_CAL_SETUP = 9, BS_CAL_SETUP_RJT = 10, BS_CAL_SEND_DTMF_DIGIT = 11,
                     BS_CAL_SEND_DTMF_CONNECTED = 12;
inline constexpr u16 LK_CAL_REQUESTS = 9;
// The set-up's argument (a3 of case 0): the call as the SIM's call control changed it, a new
// call, a repeat attempt of the call still in set-up.
inline constexpr u16 CAL_SETUP_MODIFIED = 1, CAL_SETUP_NEW = 2, CAL_SETUP_REPEAT = 3;
// Indications (cal0_3ip).
enum : u16 {
  IP_CAL_BC_ACCEPT = 0,
  IP_CAL_BC_REJECT = 1,
  IP_CAL_COMPLETION = 2,
  IP_CAL_CUG_INFO = 3,
  IP_CAL_ASYNC_DISCONNECT = 4,
  IP_CAL_ECT = 5,
  IP_CAL_MO_ALERT = 6,
  IP_CAL_MO_CONNECT = 7,
  IP_CAL_MO_PROCEED = 8,
  IP_CAL_SERVICES = 9,
  IP_CAL_SETUP = 10,
  IP_CAL_TEXT_INFO = 11,
  IP_CAL_USER_ALERT = 12,
  IP_CAL_NOTIFICATION = 13,
  IP_CAL_CHANGE_ORGAN_IND = 14,
  IP_CAL_MO_STK = 15,
  IP_CAL_DISCONNECT = 16,
  IP_CAL_ANSWER = 17,
};
// Conditions (cal0_4if): the offer is to be refused; the last check's answer is a3; the dial
// string (edit-buffer position 1) prepared in record 0 is a number (1) or not (0); the operated
// call is in state a3; a speech call is in state a3.
inline constexpr u16 IF_CAL_SETUP_RJT = 3, IF_CAL_IS_EMERGENCY = 4, IF_CAL_OPER_CALL_ID = 19,
                     IF_CAL_SPEECHCALL_EXISTS = 61;
// Condition of today's call screens: the speech call last offered is not the only speech call (1).
inline constexpr u16 IF_CAL_OTHER_CALL_EXISTS = 253;
// Condition of today's call screens: the last dial string checked (cal4_8MoCheckSetup) gave a
// number to call (1) or not (0).
inline constexpr u16 IF_CAL_MO_READY = 254;
// Condition of today's call screens: a speech call exists (1) or none (0).
inline constexpr u16 IF_CAL_CALLS_PRESENT = 255;
// Tasks (cal0_5task): the caller's line of the call in state a3 (the edit buffer's text, drawn);
// a record cleared (a3 0: a4 0 the operated call, a4 1 the call of the last message; a3 1 the
// first call in state a4); a missed call counted for the idle screen.
inline constexpr u16 TASK_CAL_SET_CALL_DISPLAY = 1, TASK_CAL_INIT_CALL_ENTRY = 19, TASK_CAL_MISSED_CALL = 95;
// Tasks of today's call screens: the text "Check number" into the edit buffer; the emergency
// number ga_EmergencyNumber prepared in record 0 and written to edit-buffer position 1; the
// operated call made the first speech call other than the one last named (after a second call
// was offered).
inline constexpr u16 TASK_CAL_CHECK_NUMBER_TEXT = 250, TASK_CAL_EMERGENCY_NUMBER = 251, TASK_CAL_OPER_FIRST_CALL = 252;

void cal0_0init();
bool cal0_1bs(const t_mcc* pp_Mcc);
bool cal0_2rp(void* v_inparam, u8 v_msgtyp, const t_mcc* pp_Mcc);
void cal0_3ip(void* v_inparam, const t_mcc* pp_Mcc);
bool cal0_4if(void* v_inparam, const t_mcc* pp_Mcc);
void cal0_5task(const t_mcc* pp_Mcc);
extern const t_ce ga_cal_cnf_err_tab[9];
