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
// Sets the calling-line display mode of the call screen (2 or 0).
void cal4_30CliShowMode(u8 vp_Mode);
// 1: a long press of the ear key that follows its short press is not taken as a key of its own.
extern u8 gv_IgnoreLongPress_Aftershort;
