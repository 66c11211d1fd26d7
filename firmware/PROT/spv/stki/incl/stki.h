// SIM application toolkit process STK (process 54, task 15): the handset side of the
// GSM 11.14 toolkit. It keeps the terminal profile, decodes the proactive commands the SIM
// access process fetches, has them carried out by the user interface (the APPI toolkit family
// below) or by itself, answers each with one TERMINAL RESPONSE and sends the ENVELOPE
// commands (menu selection, SMS-PP data download, event download) and decides, for the
// access process, the calls, strings and short messages the SIM controls (GSM 11.14 9).
//
// Every APPI record below follows the 12-octet APPI header.
#pragma once

#include <cstddef>

#include "basictypes.h"
#include "rtkgener.h"
#include "upv3bcd.h"

extern const t_OperationDescriptor a_stk_Init[];  // initial state
void stk0_0InitProcess();                         // creates the process instance

// ---- The APPI toolkit family ---------------------------------------------------------------
// Indications to the user interface (process 51).
inline constexpr u16 APPI_STK_DISPLAY_TEXT_IND = 0x362B, APPI_STK_GET_INKEY_IND = 0x3633,
                     APPI_STK_GET_INPUT_IND = 0x3643, APPI_STK_PLAY_TONE_IND = 0x3653, APPI_STK_SETUP_MENU_IND = 0x3663,
                     APPI_STK_SELECT_ITEM_IND = 0x365B, APPI_STK_REMOVE_MENU_IND = 0x366B,
                     APPI_STK_SETUP_CALL_IND = 0x361B, APPI_STK_NOTIFICATION_IND = 0x3613,
                     APPI_STK_CONTROL_BY_SIM_IND = 0x3623, APPI_STK_LANGUAGE_NOTIFICATION_IND = 0x36BB,
                     APPI_STK_SET_UP_IDLE_MODE_TEXT_IND = 0x36C3, APPI_STK_LAUNCH_BROWSER_IND = 0x6F23,
                     APPI_STK_REFRESH_IND = 0x369B, APPI_STK_REFRESH_START_IND = 0x368B, APPI_STK_REFRESH_CNF = 0x3699,
                     APPI_STK_END_SESSION_IND = 0x36A3, APPI_STK_END_CALL_IND = 0x367B, APPI_STK_REPORT_IND = 0x36D3,
                     APPI_STK_MENU_SELECTION_CNF = 0x3649, APPI_STK_MENU_SELECTION_ERR = 0x364A,
                     APPI_STK_PROCESSING_IND = 0x363B;
// Responses, requests and events from the user interface.
inline constexpr u16 APPI_STK_DISPLAY_TEXT_RSP = 0x362C, APPI_STK_PLAY_TONE_RSP = 0x3654,
                     APPI_STK_SETUP_MENU_RSP = 0x3664, APPI_STK_REMOVE_MENU_RSP = 0x366C,
                     APPI_STK_LAUNCH_BROWSER_RSP = 0x6F24, APPI_STK_NOTIFICATION_RSP = 0x3614,
                     APPI_STK_GET_INKEY_RSP = 0x3634, APPI_STK_GET_INPUT_RSP = 0x3644,
                     APPI_STK_SELECT_ITEM_RSP = 0x365C, APPI_STK_SETUP_CALL_RSP = 0x361C, APPI_STK_COMMAND_RJT = 0x360D,
                     APPI_STK_REPORT_RSP = 0x36D4, APPI_STK_MENU_SELECTION_REQ = 0x3648,
                     APPI_STK_ALL_DISCONNECTED_REQ = 0x3680, APPI_STK_SETUP_CALL_TERMINATED_REQ = 0x36B0,
                     APPI_STK_USER_ACTIVITY_IND = 0x33CB, APPI_STK_IDLE_SCREEN_AVAILABLE_IND = 0x6F33,
                     APPI_STK_WAP_BROWSER_DEACTIVATED_IND = 0x6F2B;
// The SMS supervisor's SIM data download (process 39 <-> STK): spvmsgi.h.

inline constexpr std::size_t STK_TEXT_SIZE = 276;  // the longest decoded text, NUL-ended
// A text: its alphabet (0 default packed, 1 default unpacked, 2 UCS-2 pairs, 4 8-bit, 255 none),
// its octet count and its octets (followed by a NUL).
typedef struct st_stk_Text {
  u8 v_Alphabet;
  u16 v_Length;
  u8 a_Text[STK_TEXT_SIZE + 1];
} t_stk_Text;
// An alpha identifier as the SIM stores it (GSM 11.11 annex B): presence, alphabet (1 default,
// 2 UCS-2, 255 empty), its octets NUL-ended.
typedef struct st_stk_AlphaId {
  u8 v_Presence;
  u8 v_Alphabet;
  u8 v_Length;
  u8 a_AlphaId[242];
} t_stk_AlphaId;
typedef struct st_stk_IconId {
  u8 v_IconId, v_IconQualifier;  // 0, 0: no icon
} t_stk_IconId;

typedef struct st_stk_AppiDisplayTextInd {
  u8 v_CommandNumber, v_Priority, v_Clear, v_ImmediateResponse;
  t_stk_Text s_Text;
  t_stk_IconId s_IconId;
} t_stk_AppiDisplayTextInd;

typedef struct st_stk_AppiGetInkeyInd {
  u8 v_CommandNumber;
  u8 v_ResponseFormat;    // 0 digits, 1 characters, 2 yes/no
  u8 v_ResponseAlphabet;  // 2 UCS-2, 4 default alphabet, 255 yes/no
  u8 v_HelpInfo;
  t_stk_Text s_RequestText;
  t_stk_IconId s_IconId;
} t_stk_AppiGetInkeyInd;
typedef struct st_stk_AppiGetInputInd {
  u8 v_CommandNumber, v_ResponseFormat, v_ResponseAlphabet, v_HideEntry;
  t_stk_Text s_RequestText;
  t_stk_IconId s_IconId;
  t_stk_Text s_DefaultText;  // alphabet 255 when none
  u8 v_MinLength, v_MaxLength, v_HelpInfo;
} t_stk_AppiGetInputInd;
// The key: its alphabet (4 a character of the default alphabet, 2 a UCS-2 pair, 255 yes/no:
// a_Char[0] 1 yes, 0 no), command number, icon display, help request.
typedef struct st_stk_AppiGetInkeyRsp {
  u8 v_Alphabet;
  u8 a_Char[2];
  u8 v_CommandNumber, v_IconDisplay, v_HelpRequest;
} t_stk_AppiGetInkeyRsp;
// The entered text (alphabet 4 default-alphabet characters, 2 UCS-2 pairs).
typedef struct st_stk_AppiGetInputRsp {
  t_stk_Text s_Text;
  u8 v_CommandNumber, v_IconDisplay, v_HelpRequest;
} t_stk_AppiGetInputRsp;

typedef struct st_stk_AppiPlayToneInd {
  t_stk_AlphaId s_AlphaId;
  t_stk_IconId s_IconId;
  u8 v_CommandNumber;
  u8 v_Tone;       // GSM 11.14 12.16; 16: not given
  u32 v_Duration;  // tenths of a second; 0: not given
} t_stk_AppiPlayToneInd;
typedef struct st_stk_AppiSetUpIdleModeTextInd {
  u8 v_CommandNumber;
  t_stk_Text s_Text;  // alphabet 255: remove the text
  t_stk_IconId s_IconId;
} t_stk_AppiSetUpIdleModeTextInd;

typedef struct st_stk_AppiLanguageNotificationInd {
  u8 v_CommandNumber, v_SpecificLanguage;
  u8 v_SimLanguage;  // the handset's language index; 238: none given
} t_stk_AppiLanguageNotificationInd;

// One item of a menu or a selection. The list reached through p_stk_ItemObjects stays valid
// until the next SET UP MENU, SELECT ITEM or REMOVE MENU: the user interface copies what it
// keeps longer.
typedef struct st_stk_ItemObjects {
  u8 v_ItemIdentifier;  // 0: an empty item
  u8 v_Alphabet;
  u8 v_NextAction;
  const u8* p_Text;  // NUL-ended
  u8 v_TextLength;
  t_stk_IconId s_IconId;
  const struct st_stk_ItemObjects* p_Next;
} t_stk_ItemObjects;
extern const t_stk_ItemObjects* p_stk_ItemObjects;
inline constexpr u8 STK_MAX_ITEMS = 61;

typedef struct st_stk_AppiSelectItemInd {
  t_stk_AlphaId s_Title;
  t_stk_IconId s_IconId;
  u8 v_CommandNumber, v_DefaultItemId, v_HelpInfo, v_NumberOfItem;
} t_stk_AppiSelectItemInd;
typedef struct st_stk_AppiRemoveMenuInd {
  u8 v_CommandNumber;
} t_stk_AppiRemoveMenuInd;
typedef struct st_stk_AppiRefreshInd {
  u8 v_CommandNumber, v_RefreshType;
} t_stk_AppiRefreshInd;

// Answers: command number, then v_IconDisplay (2 = the icon could not be shown).
typedef struct st_stk_AppiCommandRsp {
  u8 v_CommandNumber, v_IconDisplay, v_HelpRequest;
} t_stk_AppiCommandRsp;
typedef struct st_stk_AppiCommandRjt {
  u8 v_CommandNumber, v_CauseSelect, v_Cause;
} t_stk_AppiCommandRjt;
typedef struct st_stk_AppiMenuSelectionReq {
  u8 v_ItemIdentifier, v_HelpRequest;
} t_stk_AppiMenuSelectionReq;
typedef struct st_stk_AppiMenuSelectionCnf {
  u8 v_ProactiveNext;  // 1: the SIM has a proactive command waiting
} t_stk_AppiMenuSelectionCnf;

// APPI_STK_LAUNCH_BROWSER_IND (GSM 11.14 6.4.26): the browser opens the URL; answered
// APPI_STK_LAUNCH_BROWSER_RSP (t_stk_AppiCommandRsp) or APPI_STK_COMMAND_RJT (cause select 178:
// the browser's error, result 0x26 with the cause). The browser's end is reported with
// APPI_STK_WAP_BROWSER_DEACTIVATED_IND {cause: 0 by the user, 1 an error}.
typedef struct st_stk_AppiLaunchBrowserInd {
  t_stk_AlphaId s_AlphaId;
  t_stk_IconId s_IconId;
  u8 v_CommandNumber;
  u8 v_LaunchCondition;          // the qualifier: 0 if not running, 2 the running browser, 3 a new one
  u8 p_Bearer[4];                // the bearers by priority (GSM 11.14 12.49), 0xFF unused
  t_stk_Text s_URL;              // 8-bit; empty: the browser's default page
  t_stk_Text s_GatewayIdentity;  // alphabet 255: none given
} t_stk_AppiLaunchBrowserInd;
typedef struct st_stk_AppiWapBrowserDeactivatedInd {
  u8 v_DeactivationCause;
} t_stk_AppiWapBrowserDeactivatedInd;

// ---- Terminal profile (GSM 11.14 5.2) --------------------------------------------------------
// The profile in force is the supervisor library's a_upv_TerminalProfile (the access process
// downloads it); the process writes it at its creation and at its start-init.
inline constexpr u8 STK_PROFILE_SIZE = 16;
extern const u8 a_stk_DefaultProfile[STK_PROFILE_SIZE], a_stk_TestProfile[STK_PROFILE_SIZE];

// ---- Proactive command decoding ------------------------------------------------------------
// General results (GSM 11.14 12.12).
inline constexpr u8 STK_RES_OK = 0x00, STK_RES_PARTIAL = 0x01, STK_RES_MISSING = 0x02, STK_RES_ICON = 0x04,
                    STK_RES_LIMITED = 0x06, STK_RES_HELP = 0x13, STK_RES_UNABLE = 0x20, STK_RES_BEYOND = 0x30,
                    STK_RES_TYPE = 0x31, STK_RES_DATA = 0x32, STK_RES_NUMBER = 0x33, STK_RES_REQUIRED = 0x36;

// An object found in a command: where its value starts in the command and its length.
typedef struct st_stk_Object {
  u16 v_Offset;
  u8 v_Length;
  u8 v_Present;
} t_stk_Object;

// A scanned proactive command: the objects the command type may carry, by kind.
typedef struct st_stk_Command {
  u8 v_Number, v_Type, v_Qualifier;
  t_stk_Object s_Details;  // the whole command-details value
  t_stk_Object s_Text, s_Alpha, s_Icon, s_Immediate, s_Duration, s_ResponseLength, s_DefaultText, s_Tone, s_ItemId,
      s_NextAction, s_ItemIcons, s_FileList, s_Address, s_Tpdu, s_SsString, s_UssdString, s_Dtmf, s_Events, s_TimerId,
      s_TimerValue, s_Language, s_Url, s_Bearer;
  // SET UP CALL: capability configuration parameters, subaddress, the second alpha identifier and
  // icon (the call set-up phase, GSM 11.14 6.6.12).
  t_stk_Object s_Ccp, s_Subaddress, s_Alpha2, s_Icon2;
  u8 v_NumberOfItem;
  t_stk_Object a_Items[STK_MAX_ITEMS];
} t_stk_Command;

// Scans a BER-TLV proactive command (tag 0xD0) of vp_Len octets and its COMPREHENSION-TLV
// objects (GSM 11.14 annex D); fills *pp_Cmd (offsets into pp_Data). Returns the general
// result: 0, 1 (an unknown object without the comprehension-required flag), 2, or 0x31, 0x32,
// 0x36 for a command that cannot be carried out.
u8 stk4_1ScanSimCommand(const u8* pp_Data, u16 vp_Len, t_stk_Command* pp_Cmd);

// A text string object's value (data coding scheme, then the text) decoded into pp_Out (at
// most vp_Max octets); packed 7-bit text is unpacked. vp_Tag 0x0A: a USSD string, whose coding
// scheme is a cell broadcast one (GSM 03.38 5); else an SMS one (GSM 03.38 4).
void stk4_7CodingStructuredString(const u8* pp_Value, u16 vp_Len, t_stk_Text* pp_Out, u16 vp_Max, u8 vp_Tag = 0x0D);

// The SIM access process's answer to an ENVELOPE (body of vp_Len octets): its SW1 and the
// response data the card gave (9E xx / 9F xx, 91 xx), within the body and 255 octets.
void stk30_20EnvelopeAnswer(const u8* pp_Body, u16 vp_Len, u8* pp_Sw1, const u8** pp_Data, u16* pp_DataLen);

// POLL INTERVAL (GSM 11.14 6.4.6): the duration {unit, interval} gives the polling period in
// kernel ticks and the duration reported back to the SIM (at least 3.4 s).
void stk4_11DurationToTicks(u8 vp_Unit, u8 vp_Interval, u32* pp_Ticks, u8* pp_RepUnit, u8* pp_RepInterval);

// ---- Call control and MO short-message control by the SIM (GSM 11.14 9) ----------------------
inline constexpr u8 STK_CTRL_CALL = 0, STK_CTRL_SS = 1, STK_CTRL_USSD = 2, STK_CTRL_SMS = 3;
inline constexpr u8 STK_CTRL_DATA_SIZE = 168;
// The restriction data by type. A call: the number with its DTMF digits
// (t_upv_PhoneNumberAndDtmf), then the bearer capabilities (t_upv_BcList). An SS string: the
// string (t_upv_SsString). USSD: the USSD type (0 digits only, 1 any text), alphabet (0 default,
// 1 8-bit, 2 UCS-2), coding scheme, the NUL-ended text. A short message: the service-centre
// address and, STK_CTRL_DA_AT octets in, the destination (t_upv_ShortPhoneNumber each).
inline constexpr u8 STK_CTRL_DA_AT = 44, STK_CTRL_USSD_SIZE = 162;
// APPI_ACC_CTRL_BY_SIM_IND: the request the access process checks (the restriction
// command: 8 a redial of a call).
typedef struct st_stk_ControlReq {
  u8 v_Type, v_Cmd, a_Gap[2];
  u8 a_Data[STK_CTRL_DATA_SIZE];
} t_stk_ControlReq;
// An alpha identifier in a control answer: presence, alphabet (1 default, 2 UCS-2, 255 none),
// the NUL-ended octets.
typedef struct st_stk_CtrlAlpha {
  u8 v_Presence, v_Alphabet;
  u8 a_Text[242];
} t_stk_CtrlAlpha;
// APPI_ACC_CTRL_BY_SIM_RJT (passed on by the access process in its SPV_CHECK_RESTRICTION_ERR):
// cause select 71, cause 9 (the SIM's answer could not be used: the request as received), 11
// (not allowed) or 12 (allowed with modifications: the SIM's type and data), the SIM's alpha
// identifier. APPI_ACC_CTRL_BY_SIM_RSP (allowed): {type, 0, 0, 0, the restriction data}.
typedef struct st_stk_ControlErr {
  u8 v_CauseSelect, v_Cause, v_RestrictionType;
  u8 a_Data[STK_CTRL_DATA_SIZE];
  t_stk_CtrlAlpha s_AlphaId;
} t_stk_ControlErr;
inline constexpr u8 STK_CAUSE_SELECT_SIM = 71, STK_CAUSE_UNUSABLE = 9, STK_CAUSE_NOT_ALLOWED = 11,
                    STK_CAUSE_MODIFIED = 12;
// APPI_STK_CONTROL_BY_SIM_IND: the SIM's alpha identifier of a controlled request, shown by the
// user interface (16 call, 17 SS, 18 USSD, 19 short message, 255 not allowed).
typedef struct st_stk_AppiControlBySimInd {
  u8 v_TypeOfCommand;
  t_stk_AlphaId s_AlphaId;
} t_stk_AppiControlBySimInd;

// The CALL CONTROL (0xD4, types 0-2) or MO SHORT MESSAGE CONTROL (0xD5) envelope of a request
// into pp_Out (at most vp_Max octets: the BER-TLV); pp_Location: the 7 octets of the location
// information object, null without; vp_UssdObject: a USSD string object may be sent (else the
// USSD text goes as an SS string). Returns the envelope's length, 0 for an unknown type.
u16 stk32_2FillSimControl(const t_stk_ControlReq* pp_Req, const u8* pp_Location, bool vp_UssdObject, bool vp_CrBit,
                          u8* pp_Out, u16 vp_Max);
// The SIM's answer to the envelope (response data of vp_Len octets, read within its own
// lengths): *pp_Out gets the decision (cause 9, 11 or 12) and the data; returns the call-control
// result 0 (allowed: *pp_Out holds the request's data), 1 (not allowed), 2 (modified) or 255
// (unusable: cause 9, the request as received). *pp_TypeChanged: the SIM turned the request
// into another type. vp_Ucs2Display: UCS-2 alpha identifiers may be shown.
u8 stk30_6SimControlReaction(const u8* pp_Answer, u16 vp_Len, const t_stk_ControlReq* pp_Req, t_stk_ControlErr* pp_Out,
                             bool* pp_TypeChanged);

// ---- Toolkit services carried out by the supervisors ---------------------------------------
// SEND SHORT MESSAGE (GSM 11.14 6.4.10): with packing asked (qualifier bit 0), an SMS-SUBMIT
// whose data coding scheme says 8-bit data and that has no user-data header is packed into the
// default alphabet (GSM 03.38 6.1.2.1.1) and its coding scheme changed. pp_Tpdu of vp_Len
// octets into pp_Out (at most vp_Max); returns the new length (the TPDU as it was when it is
// not to be packed), 0 for a TPDU that does not hold together.
u16 stk22_47PackSubmit(const u8* pp_Tpdu, u16 vp_Len, u8* pp_Out, u16 vp_Max);
// A supervisor's error (cause select, cause) as the terminal response's result and additional
// information octet for the command type in progress.
void stk20_9FillResultAndAdditional(u8 vp_CommandType, u8 vp_CauseSelect, u8 vp_Cause, u8* pp_Result, u8* pp_Add);

// APPI_STK_NOTIFICATION_IND: the user is told what the SIM does (SEND SS 0x11, SEND USSD 0x12,
// SEND SHORT MESSAGE 0x13, SEND DTMF 0x14); answered APPI_STK_NOTIFICATION_RSP
// (t_stk_AppiCommandRsp) or APPI_STK_COMMAND_RJT.
typedef struct st_stk_AppiNotificationInd {
  u8 v_CommandNumber, v_TypeOfCommand;
  t_stk_AlphaId s_AlphaId;
  t_stk_IconId s_IconId;
} t_stk_AppiNotificationInd;
// APPI_STK_SEND_SM_CNF (no body) / _ERR {cause}, APPI_STK_SEND_SS_CNF / _ERR (no body): the
// outcome of the supervisor's request; the user interface answers APPI_STK_REPORT_RSP (one
// octet: 1 success, 2 failure, 3 the SS answer).
inline constexpr u16 APPI_STK_SEND_SS_CNF = 0x36E1, APPI_STK_SEND_SS_ERR = 0x36E2, APPI_STK_SEND_SM_CNF = 0x36D9,
                     APPI_STK_SEND_SM_ERR = 0x36DA;
typedef struct st_stk_AppiSendSMErr {
  u8 v_Cause;
} t_stk_AppiSendSMErr;

// APPI_STK_SETUP_CALL_IND: the user confirms the SIM's call (APPI_STK_SETUP_CALL_RSP
// {command number, icon display}, or APPI_STK_COMMAND_RJT).
typedef struct st_stk_AppiSetupCallInd {
  u8 v_CommandNumber, v_TypeOfCommand;
  u8 v_Confirmation;   // 1: ask the user
  u8 v_SetupCallType;  // the qualifier 0..5
  t_stk_AlphaId s_AlphaId1;
  t_stk_IconId s_IconId1;
  t_stk_AlphaId s_AlphaId2;
  t_stk_IconId s_IconId2;
  t_upv_BcList s_BcList;  // the capability configuration parameters (length 0: speech)
} t_stk_AppiSetupCallInd;
