// Call application: what other modules call.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"

// True while a voice call is in progress.
bool CheckInCallState();
bool cal4_28IsSpeechCallInState(u8 vp_State);
// 1 while the call module sends a DTMF string, and its display mark.
extern u8 gv_SendDtmfInCall;
extern u8 gv_SendDtmfDisp;
// True while a call is in a state that keeps the display lit.
bool cal4_43IsCallInStateLcdOn();
// Call states the user interface asks about.
enum : u8 { CALL_MO_SETUP_STATE = 1, CALL_MT_SETUP_STATE = 2, CALL_MT_ALERT_STATE = 4, CALL_WAITING_STATE = 7 };
// The DTMF request of an operation of the call module's DTMF table: 0-11 start the tone of
// '0'-'9', '*', '#'; 12-23 stop the same digits; another operation sends nothing.
void cal1_22DtmfReq(u8 vp_Op);
// The dial request of a speech call: the called number's type and numbering plan (0x91
// international, 0x81 unknown, 3GPP TS 24.008 10.5.4.7) and its digits ('0'-'9', '*', '#').
void cal1_01MoSetupReq(u8 vp_TonNpi, const char* pp_Digits);
// The emergency number the emergency-call chains dial: three digits the key lock took ("112",
// "911", "999"), or the number a code screen set; empty when none.
inline constexpr u8 CAL_EMERGENCY_NUMBER_SIZE = 7;
extern char ga_EmergencyNumber[CAL_EMERGENCY_NUMBER_SIZE];
// The call supervisor's check of a number (APPI_CALL_CHECK_EMERGENCY_REQ, the number as it is
// typed, no restriction check) and its answer: gv_CheckEmergNum is 1 when the confirmation says the
// number is an emergency number, else 0 (also for an answer too short to say it).
void cal1_20CheckEmergencyReq(const char* pp_Number);
void cal1_21CheckEmergencyCnf(const void* pp_Msg);
extern u8 gv_CheckEmergNum;
// True when a call is in that state; true when any call exists.
bool cal4_3IsCallInState(u8 vp_State);
bool cal4_4AreAnyCallsPresent();
// 0 while the ring of an alerting call is not stopped; 0 when DTMF tones are off; 1 during automatic redial.
extern u8 gv_CallStopRingtone, gv_DtmfSet, gv_AutoRedialInProgress;
// Non-zero while the call's microphone is muted; set while a call waits; set while a call is recorded.
extern u16 gv_Mute;
extern u8 gv_waitstate_flag, gv_call_on_rec;
// The alternate line of the call the call screen shows: 1 line 1, 2 line 2, 0 none.
extern u8 gv_AlsLine_info;
// Sets the calling-line display mode of the call screen (2 or 0); the mode is kept in
// gv_CallShiftFlag (bit 1: the calling line slides).
void cal4_30CliShowMode(u8 vp_Mode);
extern u8 gv_CallShiftFlag;
// 1: a long press of the ear key that follows its short press is not taken as a key of its own.
extern u8 gv_IgnoreLongPress_Aftershort;

// The incoming speech call the call application keeps (one: a second call offered meanwhile is
// refused), from the call supervisor's offer to its end. pp_Msg is the supervisor's message.
// APPI_CALL_SETUP_IND: with no call kept, a speech call offered becomes the operated call in
// CALL_MT_SETUP_STATE with its caller's number ("Unknown" when it is not shown or absent); a data
// or fax call is not kept (the AT link takes or leaves it); with a call kept the offer is to be
// refused (cal4_9CheckSetupRjt).
void cal3_0SetupInd(const void* pp_Msg);
// True when the call just offered is to be refused: a call was kept already.
bool cal4_9CheckSetupRjt();
// APPI_CALL_SETUP_RSP for the operated call (speech, call type 1); APPI_CALL_SETUP_RJT (cause 26)
// for the call just offered. Nothing is sent without a call.
void cal1_2MtSetupRsp();
void cal1_3MtSetupRjt();
// APPI_CALL_USER_ALERT_IND of the operated call: it rings (CALL_MT_ALERT_STATE).
void cal3_1UserAlertInd(const void* pp_Msg);
// APPI_CALL_ANSWER_REQ for the operated call; its confirmation makes the call active.
void cal1_5AnswerReq();
void cal1_6AnswerCnf();
// APPI_CALL_DISCONNECT_REQ for the operated call: type 17 for an incoming call not answered, else 16.
void cal1_8DisconnectReq();
// The state of the operated call (0: none), its caller's number ("" without a call).
u8 cal4_OperCallState();
const char* cal4_OperCallNumber();
// Clears the operated call's record (the call has ended).
void cal4_ClearOperCall();
// Active speech call (the state after the answer).
inline constexpr u8 CALL_ACTIVE_STATE = 5;
