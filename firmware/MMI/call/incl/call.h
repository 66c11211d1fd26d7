// Call application (application 0 of the look): the call table that mirrors every call of the
// call supervisor (process 45), the requests it sends the supervisor and the handling of the
// supervisor's answers and indications. Everything runs in the user-interface task.
#pragma once

#include <cstddef>
#include "basictypes.h"

#include "rtkgener.h"
#include "spvgcallif.h"
#include "upv3bcd.h"

// ---- The call table -------------------------------------------------------------------------
// Record 0 holds the outgoing call being set up before the supervisor gave it an id; ids 1 to 7
// are the supervisor's.
inline constexpr u8 CALL_NB_RECORDS = 8, CALL_ID_UNASSIGNED = 0;
// Texts of a record: 41 characters and the end (a number of 40 digits, 41 with a leading '+').
inline constexpr u8 CAL_TEXT_SIZE = 42;
// DTMF digits: up to 42 behind a pause, as the supervisor's field keeps them.
inline constexpr u8 CAL_DTMF_SIZE = SPC_DTMF_SIZE;

typedef u8 t_CallState;
enum : u8 {
  CALL_IDLE_STATE = 0,
  CALL_MO_SETUP_STATE = 1,
  CALL_MT_SETUP_STATE = 2,
  CALL_MT_WAITING_STATE = 3,
  CALL_MT_ALERT_STATE = 4,
  CALL_ACTIVE_STATE = 5,
  CALL_ONHOLD_STATE = 6,
  CALL_WAITING_STATE = 7,
  CALL_MPTYACTIVE_STATE = 8,
  CALL_MPTYONHOLD_STATE = 9,
};
// Kind of call (v_CallInfo).
enum : u8 { CALL_INFO_NONE = 0, CALL_INFO_DATA = 1, CALL_INFO_FAX = 2, CALL_INFO_SPEECH = 3 };
// Who set the call up (v_InitiatedBy).
enum : u8 { CALL_BY_USER = 0, CALL_BY_SIM_MODIFIED = 1, CALL_BY_OTHER_APP = 2 };
// Caller-identity choice of a call: network default, suppress restriction (show my number),
// invoke restriction (hide it): the CLIR element identifiers of 3GPP TS 24.008 10.5.4.11a/b.
inline constexpr u8 CAL_CLIR_DEFAULT = 0, CAL_CLIR_SUPPRESS = 161, CAL_CLIR_INVOKE = 162;
// Application of a data call set up for another application.
enum : u8 { CALL_TYPE_NONE = 0, CALL_TYPE_DATA = 1, CALL_TYPE_WAP = 2, CALL_TYPE_MMS = 3 };

typedef struct st_BCStore {
  u8 v_BCParse;  // classification of the bearer capability list (cal4_17SetBCList)
  u8 v_RepeatIndicator;
  t_upv_Bc v_Bc;  // the first bearer capability
} t_BCStore;

typedef struct st_CallTrackElement {
  t_BCStore s_BCStore;
  u8 v_CallInfo;
  t_CallState v_State;
  u8 v_AudioPathStatus;  // 1 audio on, 2 off, 4 on after 3
  u8 v_ClirSelect;
  bool v_EmergStatus;
  u8 v_InitiatedBy;
  bool v_EndAllCalls;
  bool v_MoAlertIndRx;
  char a_PhoneNumber[CAL_TEXT_SIZE];  // number shown and dialled, or "Unknown"
  char a_DTMFBuffer[CAL_DTMF_SIZE];   // digits to send after the connection
  char a_OriginePhoneNumber[CAL_TEXT_SIZE];
  char a_CallerName[CAL_TEXT_SIZE];
  u8 v_LineId;  // 0 none, 1 line 1, 2 line 2
  u8 v_Retry;
  u8 v_call_setup_appx;
  char a_DTMFBuffer_RealValue[CAL_DTMF_SIZE];
} t_CallTrackElement;
extern t_CallTrackElement ga_CallTrack[CALL_NB_RECORDS];

typedef struct st_LastMsg {
  u16 v_MsgType;
  u8 v_CallIdLastMsg, v_InitiatedBy, v_CallState, v_CallInfo, v_call_setup_appx;
} t_LastMsg;
typedef struct st_Time_cal {
  u8 seconds, mins, hrs, hrs_12_24, hrs_AM_PM;
} t_cal_Time;
typedef struct st_CallHistLog {
  u8 v_CauseSelect;
  u8 v_Cause;
  t_cal_Time time;
} t_CallHistLog;
typedef struct st_DiscResultDisp {
  char a_PhoneNumOrCalltime[CAL_TEXT_SIZE];
  char a_DiscResStr[96];
  bool v_DiscDisp;
} t_DiscResultDisp;

extern u8 gv_OperCallId, gv_CurrentCallId;
extern t_LastMsg gs_LastMsg;
extern u8 gv_IndexMpty;
inline constexpr u8 CAL_MPTY_MEMBERS = 5;
extern u8 ga_tempIndexMpty[CAL_MPTY_MEMBERS];
extern u8 gv_MptyOp, gv_MptyOpCnf, gv_NewMptyBuilt;
extern u8 gv_DisconnectTone;
extern u8 gv_CallPresentCondition;
extern t_CallHistLog ga_CallHist[3];
extern int gv_CallHistIndex, gv_CallHistMax;
extern u8 gv_CallProgress_Or_AlertIndReceived;

// Other module state of the requests and answers.
extern u8 gv_StkModified, gv_Organ, gv_NotificationDisplay, gv_NotificationUserDisplay, gv_CallLedState,
    gv_CurrentCallAttempt, gv_MaxCurrentCallAttemt, gv_CurrentCallAttemptWaitingTime, gv_call_setup_appx;
extern u8 gv_IsMissedCall, auto_answer, gv_Data, gv_Isdn;
extern char ga_MissedCallNumber[CAL_TEXT_SIZE], ga_MissedCallName[CAL_TEXT_SIZE];
extern char ga_PhonenumForRedial[CAL_TEXT_SIZE + 4];
inline constexpr u8 CAL_NOTIFICATION_SIZE = 151;
extern char ga_NotificationString[CAL_NOTIFICATION_SIZE];
extern t_DiscResultDisp gs_DiscResultDisp;
// The kept set-up error of a call the SIM changed (a kernel block linked for it), or null.
extern const t_MsgHeader* gs_AppiMoSetupErr;
inline constexpr u8 CAL_REDIAL_BLACK_LIST = 8;
extern char ga_RedialBlackList[CAL_REDIAL_BLACK_LIST][CAL_TEXT_SIZE];

// ---- Queries and bookkeeping of the table ---------------------------------------------------
bool cal4_1IsValidCallId(u8 vp_Id);
void cal4_0InitCallInfo(u8 vp_Id);
u8 cal4_2GetCallId(u8 vp_State);
bool cal4_3IsCallInState(u8 vp_State);
bool cal4_28IsSpeechCallInState(u8 vp_State);
bool cal4_4AreAnyCallsPresent();
u8 cal4_29NbCallsPresent();
void cal4_5SetCallEntryState(u8 vp_Id, u8 vp_State);
bool cal4_6IsCallXFound(const char* pp_String, u8 vp_State);
bool cal4_7IsCurrentCallEmerg();
// Prepares record 0 from a dial string: 1 a number to call, 0 none.
u8 cal4_8MoCheckSetup(const char* pp_DialString);
bool cal4_9CheckSetupRjt();
bool cal4_10CheckWaitCallOnlyExist();
void cal4_11SetWaitCallToIncoming();
u8 cal4_12SetCallPresentCondition();
u8 cal4_13ParseInCallSS(const char* pp_String);
bool cal4_14DTMFDigitsStored();
bool cal4_15CheckAudioPathStatus(u8 vp_Status);
bool cal4_16CheckBC(const t_upv_Bc* pp_Bc);
u8 cal4_17SetBCList(const t_upv_BcList* pp_List);
void cal4_18SetCauseTone(u8 vp_CauseSelect, u8 vp_Cause);
u8 cal4_19SetLEDState();
void cal4_20StoreRxMsgInfo(u16 vp_Operation, u8 vp_Id);
u8 cal4_21CallEndFlagCallsCount();
u8 cal4_24GetLineId();
u8 cal4_25GetDtmfString(u8 vp_Index);
u8 cal4_26AlertIndReceived();
bool cal4_27CheckRetryNeed(u8 vp_CauseSelect, u8 vp_Cause);
// Sets the calling-line display mode of the call screen (2 or 0), kept in gv_CallShiftFlag.
void cal4_30CliShowMode(u8 vp_Mode);
extern u8 gv_CallShiftFlag;
// Normalises a presented number in place ("000" to '+') and says whether it is a number.
bool cal4_31CheckValidPhoneNumber(char* pp_Number);
bool cal4_41IsMTCallInState();
u8 cal4_42CheckEmergencyCall();
bool cal4_43IsCallInStateLcdOn();
u8 cal4_44IsSOSMessageAutoAnswer();
u8 cal5_1SetFirstCallInMpty();
u8 cal5_2NextCallInMpty();
u8 cal5_3PrevCallInMpty();
u8 cal5_4NumCallsInMpty();
void cal5_5MptyDisplayComponent();
bool cal5_6IsMptyOpValid(u8 vp_Op);
// Fills ga_tempIndexMpty with the members' ids; false when there are more than five (the sixth
// and later are refused, reported, and written nowhere).
bool cal5_7GetMptyInfo();
// The code of the calls present (0..13, 15) and the 02.30 class of a string typed in a call.
// Writes the call-history entry of an ending (cause select, cause, the time).
void cal4_22WriteCallHist(u8 vp_CauseSelect, u8 vp_Cause);
// True while a voice call is in progress (a speech call in the table).
bool CheckInCallState();

// ---- Requests ---------------------------------------------------------------------------------
void cal1_0MoSetupReq(u8 vp_DataCall, u8 vp_Isdn);
// The line of record 0 before its set-up (from the active line of the settings).
void cal1_28SetMoLine();
void cal1_24MoSetupReqModified(const t_MsgHeader* pp_Err);
void cal1_2MtSetupRsp();
void cal1_3MtSetupRjt();
void cal1_5AnswerReq();
void cal1_8DisconnectReq();
void cal1_11HoldReq();
void cal1_14RetrieveReq();
void cal1_17SwapReq();
void cal1_25EctReq();
void cal1_20CheckEmergencyReq(const char* pp_Number);
// The DTMF request of an operation of gt_DtmfList: 0-11 start the tone of '0'-'9', '*', '#';
// 12-23 stop the same digits; another operation sends nothing.
void cal1_22DtmfReq(u8 vp_Op);
void cal1_23ConnectedDtmfReq();
void cal2_0BuildMptyReq(u8 vp_Op);

// ---- Confirmations and errors (pp_Msg: the supervisor's message, header included) -------------
void cal1_1MoSetupCnf(const t_MsgHeader* pp_Msg);
void cal1_4MoSetupErr(const t_MsgHeader* pp_Msg);
void cal1_6AnswerCnf();
void cal1_7AnswerErr(const t_MsgHeader* pp_Msg);
void cal1_9DisconnectCnf(const t_MsgHeader* pp_Msg);
void cal1_10DisconnectErr(const t_MsgHeader* pp_Msg);
void cal1_12HoldCnf(const t_MsgHeader* pp_Msg);
void cal1_13HoldErr(const t_MsgHeader* pp_Msg);
void cal1_15RetrieveCnf(const t_MsgHeader* pp_Msg);
void cal1_16RetrieveErr(const t_MsgHeader* pp_Msg);
void cal1_18SwapCnf(const t_MsgHeader* pp_Msg);
void cal1_19SwapErr(const t_MsgHeader* pp_Msg);
void cal1_21CheckEmergencyCnf(const t_MsgHeader* pp_Msg);
void cal1_26EctCnf(const t_MsgHeader* pp_Msg);
void cal1_27EctErr(const t_MsgHeader* pp_Msg);
void cal2_1BuildMptyCnf(const t_MsgHeader* pp_Msg);
void cal2_2MptyErr(const t_MsgHeader* pp_Msg);

// ---- Indications ------------------------------------------------------------------------------
void cal3_0SetupInd(const t_MsgHeader* pp_Msg);
void cal3_1UserAlertInd(const t_MsgHeader* pp_Msg);
void cal3_2MoAlertInd(const t_MsgHeader* pp_Msg);
void cal3_3MoProceedInd(const t_MsgHeader* pp_Msg);
void cal3_4MoConnectInd(const t_MsgHeader* pp_Msg);
void cal3_5AsyncDisconnectInd(const t_MsgHeader* pp_Msg);
void cal3_6NotificationInd(const t_MsgHeader* pp_Msg);
void cal3_7EctInd(const t_MsgHeader* pp_Msg);
void cal3_8DisconnectInd(const t_MsgHeader* pp_Msg);

// The texts of the notification ids (ended by a row with an empty text).
typedef struct st_NotifyList {
  u8 v_NotifyId;
  const char* p_NotifyText;
} t_NotifyList;
extern const t_NotifyList gt_NotifyList[];
typedef struct st_DtmfList {
  u8 v_DtmfOp;
  u8 v_TransmitType;
  char a_Digit;
} t_DtmfList;
extern const t_DtmfList gt_DtmfList[];

// ---- State of the conditions and tasks (the call screens' scripts set and test it) ----------
// The in-call string's code (cal4_13ParseInCallSS), a release asked for a waiting or ringing call,
// the menu navigation mark, a connection seen, the browser's call state, the multiparty members
// still to release, the option chosen from the in-call menu, a third call being set up.
extern u8 gv_CalParseVal, gv_DisconnectReqWaitCall, gv_MenuNavigation, gv_MoConnectRx, gv_WapState, gv_MptyDiscCounter,
    gv_callMenuFunction, gv_check_3rdcall;
// Automatic redial: the last dialled number is black-listed; the next black-list entry (0 to 7).
extern u8 gv_IsinBlackList, gv_IndexInRedialBlackList;
// The call whose lines scroll (its state) and whether their timer runs.
extern u8 gv_Call_TextShiftCallState, gv_CallTextShiftTimerStarted;
extern u8 gv_call_disconnecting_call, gv_Check_DispReport, gv_DtmfSting, gv_CallDtmfPb;
// The loudspeaker after the connection (0 off, 1 on, 2 as the audio path manager has it), the
// phonebook opened from the menu's new call, whisper on, the emergency call chosen by a soft key,
// the options mark, the browser's data call proceeding, an emergency call asked by the AT link.
extern u8 gv_loudspk_on_after_connect, gv_call_phonebook_route, gv_Whisper, gv_SOSEntryBySoftkey, gv_CheckOpt,
    gv_csd_wap_proceed_flag, AtSosCallId;
// The DTMF string being sent: the next digit's index and its code (cal4_25GetDtmfString).
extern u8 gv_CallDtmfIndex, gv_CallDtmfCode;
// The connection indication carried the connected number; the call the call-cost display shows.
extern u8 gv_ConnectedNumberRx, gv_AocCallId;
// The lines of the call screens: the main name and number (scrolled), the sub-display's name and
// number, their scrolled and line-marked copies, the name of a call set up from the AT link, the
// end-of-call report, the edited in-call string kept, the number and name picked for DTMF.
inline constexpr u16 CAL_SHIFT_SIZE = 44, CAL_SUB_SIZE = 48, CAL_AT_DISP_SIZE = 43, CAL_DSP_STR_SIZE = 677,
                     CAL_SS_EDITOR_SIZE = 43, CAL_DTMF_PB_NUMBER_SIZE = 43, CAL_DTMF_PB_NAME_SIZE = 52;
extern char ga_Call_ShiftName[CAL_SHIFT_SIZE], ga_Call_ShiftNumber[CAL_SHIFT_SIZE];
extern char ga_Call_SubName[CAL_SUB_SIZE], ga_Call_SubNumber[CAL_SUB_SIZE], ga_Call_SubShiftName[CAL_SUB_SIZE],
    ga_Call_SubShiftNumber[CAL_SUB_SIZE], ga_Call_SubShiftNumber_Temp[CAL_SUB_SIZE];
extern char ga_call_disp_at[CAL_AT_DISP_SIZE];
extern char DspStr[CAL_DSP_STR_SIZE];
extern char ga_CallSSeditorBuff[CAL_SS_EDITOR_SIZE];
extern char CallDtmfPhoneNum[CAL_DTMF_PB_NUMBER_SIZE], CallDtmfPbName[CAL_DTMF_PB_NAME_SIZE];
// The exchange fields of the phonebook's look-ups for a call: the number searched, the name found.
extern char gv_PhoneNumber[CAL_TEXT_SIZE + 1], gv_CallByName[CAL_TEXT_SIZE];

// What the call module reads of its neighbours (the phonebook, the SIM toolkit, the browser), which
// they register here: a pointer left null reads as cleared (no flag set, no text, no list).
typedef struct st_cal_Neighbours {
  // The phonebook's call-source marks (SIM, handset, speed dial, call log, call record, service
  // number, mailbox), its not-initialised mark (the call module clears it when it reads it) and
  // its last dialled number.
  const u8 *p_PBCallSIM, *p_PBCallPHONE, *p_PBCallSPEED, *p_PBCallCL, *p_PBCallCR, *p_PBCallSDN, *p_VMSCall;
  u8* p_PhoneBook_Not_Init;
  const char* p_LastDialledNumber;
  // The SIM toolkit's main-menu title (empty: none), its set-up-call alpha identifier and bearer list.
  const char* p_StkMenuTitle;
  const char* p_AlphaId2;
  const t_upv_BcList* p_BcList;
  // The browser's bearer (3 GPRS).
  const u8* p_WapBearer;
} t_cal_Neighbours;
extern t_cal_Neighbours gs_cal_Neighbours;

// ---- The call screens' texts ------------------------------------------------------------------
// The label of the call in state vp_State (its caller name, else its number; "%d> %s" with a held
// call beside the active one; "Multiparty") into the edit buffer; the operated call follows it.
void cal0_6taskCalSetCallDisplay(u8 vp_State);
// The same with a label wider than 120 pixels cut to what fits 128 pixels.
void cal0_6taskCalSetCallDisplayLongCut(u8 vp_State);
// A label cut, at a character, to what fits vp_Width pixels (font 7), into pp_Out (vp_Size bytes).
void cal0_utilCallerNamelongCut(char* pp_Out, std::size_t vp_Size, const char* pp_Text, u16 vp_Width);
// One scrolling step of the call screen's lines (bit 0 of vp_Flags: the rotated lines redrawn).
void cal0_7TaskCalShiftText(u8 vp_Flags);
// pp_Dst (vp_Size bytes) = pp_Text followed by the line marker of gv_AlsLine_info (nothing for an
// empty text); the marker is never cut in two.
void cal0_8utilDspwithAlsLineInfo(char* pp_Dst, std::size_t vp_Size, const char* pp_Text);
// The width in pixels of a text in a font of the display driver.
u16 cal_TextWidth(const char* pp_Text, u8 vp_Font);
// Rotates a text by its first UTF-8 character (moved to the end).
void cal_RotateText(char* pp_Text);
// The text-shift period (kernel ticks) and the redial-mode timer's ticks for a time in seconds.
inline constexpr u32 CAL_SHIFT_TICKS = 55;
u32 cal_RedialTicks(u32 vp_Seconds);
// The in-call option menu's list (kernel pool block), null before the first one.
extern struct st_LookList* gp_CalOptionMenu;

// ---- What the look and the other applications read -------------------------------------------
// 1 while the call module sends a DTMF string, and its display mark.
extern u8 gv_SendDtmfInCall;
extern u8 gv_SendDtmfDisp;
// The emergency number the emergency-call chains dial: three digits the key lock took ("112",
// "911", "999"), or the number a code screen set; empty when none.
inline constexpr u8 CAL_EMERGENCY_NUMBER_SIZE = 7;
extern char ga_EmergencyNumber[CAL_EMERGENCY_NUMBER_SIZE];
extern u8 gv_CheckEmergNum;
// 0 while the ring of an alerting call is not stopped; 0 when DTMF tones are off; 1 during automatic redial.
extern u8 gv_CallStopRingtone, gv_DtmfSet, gv_AutoRedialInProgress;
// Non-zero while the call's microphone is muted; set while a call waits; set while a call is recorded.
extern u16 gv_Mute;
extern u8 gv_waitstate_flag, gv_call_on_rec;
// The alternate line of the call that ended last: 1 line 1, 2 line 2, 0 none.
extern u8 gv_AlsLine_info;
// The user's show-caller-information setting: 0 shows every incoming caller as "Unknown" (on, 1,
// until the settings application says otherwise).
extern u8 gv_ShowCallerInfo;
// 1: a long press of the ear key that follows its short press is not taken as a key of its own.
extern u8 gv_IgnoreLongPress_Aftershort;
// True when some record belongs to another application's data call of that kind; the kind of the
// call last named.
bool GetFindCallAppID(u8 vp_AppId);
u8 GetCurrentCallAppID();
