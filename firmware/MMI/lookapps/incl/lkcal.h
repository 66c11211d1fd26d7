// The call application's stand-in for an incoming speech call (stub/lkcal_stub.cpp): the cases
// of its hooks that the call scripts use, as the call application numbers them.
#pragma once

#include "basictypes.h"
#include "lk1appdata.h"

// Requests (cal0_1bs): answered ones index ga_cal_cnf_err_tab; 9 and 10 are sent without a wait.
// The set-up (0) dials the emergency number ga_EmergencyNumber (nothing without one); the check
// (6) asks the call supervisor whether ga_EmergencyNumber is an emergency number.
inline constexpr u16 BSRP_CAL_MO_SETUP = 0, BSRP_CAL_ANSWER = 1, BSRP_CAL_DISCONNECT = 2, BSRP_CAL_CHECK_EMERGENCY = 6,
                     BS_CAL_SETUP = 9, BS_CAL_SETUP_RJT = 10;
inline constexpr u16 LK_CAL_REQUESTS = 9;
// Indications (cal0_3ip).
inline constexpr u16 IP_CAL_SETUP = 10, IP_CAL_USER_ALERT = 12, IP_CAL_ANSWER = 17;
// Conditions (cal0_4if): the offer is to be refused; the last check's answer (gv_CheckEmergNum)
// is a3; the operated call is in state a3; a speech call is in state a3.
inline constexpr u16 IF_CAL_SETUP_RJT = 3, IF_CAL_IS_EMERGENCY = 4, IF_CAL_OPER_CALL_ID = 19,
                     IF_CAL_SPEECHCALL_EXISTS = 61;
// Condition: whether the dial string (the edit buffer's first text) is a number to set a call up
// with (lkcal_DialStringValid) equals a3.
// The dial string's check before a call is set up: a string longer than the call's record (42
// characters) is refused, not cut (its last digits would be lost); a "*31#" or "#31#" prefix left aside, the part
// behind a 'P' (DTMF digits, every '/' left out) at most 42 characters, and a number before it that
// is not empty, of at most 40 digits, 41 behind a leading '+'.
bool lkcal_DialStringValid(const char* pp_Text);
// Tasks (cal0_5task): the caller's line of the call in state a3 drawn; the operated call's record
// cleared; a missed call counted (the phonebook's missed-call store, not built, in the stand-in).
inline constexpr u16 TASK_CAL_SET_CALL_DISPLAY = 1, TASK_CAL_INIT_CALL_ENTRY = 19, TASK_CAL_MISSED_CALL = 95;
// The stand-in's own task: the text "Check number" (a dial string that is no number) into the edit
// buffer, for the report of mcc_call_mo_setup_invalid (the call application's label for it is not
// in the engine's text tables yet).
inline constexpr u16 TASK_CAL_CHECK_NUMBER_TEXT = 250;
