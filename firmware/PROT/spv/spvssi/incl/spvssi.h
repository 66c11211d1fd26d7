// Supplementary-services supervisor SPS (process 43): the APPI SS family, the
// request records, the control-string parser (GSM 02.30 / 3GPP TS 22.030 MMI
// procedures) and the USSD text coding. What other modules call and send.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"
#include "upv0fct.h"
#include "upv3bcd.h"

extern const t_OperationDescriptor ar_sps_Idle[];  // initial state
void sps1_0InitProcess();                          // creates the process instance, installs the parser hooks

// ---- The APPI SS family (operation types 0x2Bxx; body after the 12-octet APPI header) ---------
// The request, confirmation and error of one operation share the type with its low three bits
// 0, 1 and 2.
inline constexpr u16 APPI_SS_REGISTRATION_REQ = 0x2B00, APPI_SS_ERASURE_REQ = 0x2B08, APPI_SS_ACTIVATION_REQ = 0x2B10,
                     APPI_SS_DEACTIVATION_REQ = 0x2B18, APPI_SS_INTERROGATION_REQ = 0x2B20,
                     APPI_SS_REGISTER_PASSWORD_REQ = 0x2B28, APPI_SS_UNSTRUCTURED_SEND_REQ = 0x2B30,
                     APPI_SS_UNSTRUCTURED_SEND_CNF = 0x2B31, APPI_SS_UNSTRUCTURED_SEND_ERR = 0x2B32,
                     APPI_SS_CHECK_SS_IND = 0x2B3B, APPI_SS_UNSTRUCTURED_IND = 0x2B43,
                     APPI_SS_UNSTRUCTURED_RSP = 0x2B44, APPI_SS_UNSTRUCTURED_RJT = 0x2B45,
                     APPI_SS_UNSTRUCTURED_NOTIFY_IND = 0x2B4B, APPI_SS_UNSTRUCTURED_NOTIFY_RSP = 0x2B4C,
                     APPI_SS_UNSTRUCTURED_NOTIFY_RJT = 0x2B4D, APPI_SS_GET_PASSWORD_IND = 0x2B53,
                     APPI_SS_GET_PASSWORD_RSP = 0x2B54, APPI_SS_CLEAR_REQ = 0x2B58, APPI_SS_CLEAR_CNF = 0x2B59,
                     APPI_SS_CLEAR_ERR = 0x2B5A, APPI_SS_CHECK_GSM_STRING_REQ = 0x2B60,
                     APPI_SS_CHECK_GSM_STRING_CNF = 0x2B61, APPI_SS_SERVICES_REQ = 0x2B68,
                     APPI_SS_SERVICES_CNF = 0x2B69, APPI_SS_SERVICES_IND = 0x2B6B, APPI_SS_ASN1_NOTIFY_IND = 0x2B73,
                     APPI_SS_FEATURE_SS_IND = 0x2B7B, APPI_SS_SESSION_COMPLETE_IND = 0x2B83;
inline constexpr u16 APPI_SS_REGISTRATION_CNF = 0x2B01, APPI_SS_DEACTIVATION_CNF = 0x2B19,
                     APPI_SS_INTERROGATION_CNF = 0x2B21;
inline constexpr u16 APPI_SS_CNF = 1, APPI_SS_ERR = 2;  // added to a request's type
// The access process's start-init of the call-forwarding flags (init id 30) and the clear timer.
inline constexpr u16 SPV_SS_START_INIT_CFUFLAG_REQ = 0x5EF0, SPS_CLEAR_TIMER = 0x2B06;
inline constexpr u8 SPS_CFU_INIT_ID = 30;

// Internal operation types (v_OperationType of a parsed string or a kept request): the
// GSM 09.02 operation codes, USSD '<', the CPHS language reset, a phone number, and the
// 3GPP TS 22.030 6.6 codes of the card (served by the security supervisor, not the network).
inline constexpr u8 SPS_OP_REGISTRATION = 10, SPS_OP_ERASURE = 11, SPS_OP_ACTIVATION = 12, SPS_OP_DEACTIVATION = 13,
                    SPS_OP_INTERROGATION = 14, SPS_OP_REGISTER_PASSWORD = 17, SPS_OP_USSD = 60, SPS_OP_CODE_CHANGE = 20,
                    SPS_OP_CODE_UNBLOCK = 21, SPS_OP_LANGUAGE_RESET = 254, SPS_OP_PHONE_NUMBER = 255;
inline constexpr u8 SPS_NONE = 255;  // no SS code, basic service, no-reply time

// Parser results: 2 a command (or a language reset, a code of the card), 141 a phone number,
// anything else an error code (the record then holds the text as USSD).
inline constexpr u8 SPS_VALID = 2, SPS_PHONE_NUMBER = 141;
inline constexpr u8 SPS_ERR_DIGIT = 13, SPS_ERR_NO_PREFIX = 140, SPS_ERR_LEFT_OVER = 142, SPS_ERR_NUMBER = 144,
                    SPS_ERR_PASSWORD = 147, SPS_ERR_NEW_PASSWORD = 150, SPS_ERR_NEW_PASSWORD2 = 153,
                    SPS_ERR_BASIC_SERVICE = 156, SPS_ERR_SS_CODE = 159, SPS_ERR_NO_REPLY = 162, SPS_ERR_CCBS = 165;

inline constexpr u8 SPS_PASSWORD_SIZE = 5;  // four digits and the end
inline constexpr u8 SPS_CODE_SIZE = 9;      // a code of the card: 4 to 8 digits and the end

// The USSD string of a request: alphabet (0 GSM default, 1 8-bit, 2 UCS-2), its data coding
// scheme, the text (for UCS-2 the application UCS-2 record: coding octet, character count,
// characters two octets each).
inline constexpr u8 SPS_USSD_SIZE = 162;
typedef struct st_upv_UssdString {
  u8 v_Alphabet;
  u8 v_InitialDCS;
  char a_UssdString[SPS_USSD_SIZE];
} t_upv_UssdString;

// Request bodies; each starts with the restriction command passed to the access process.
typedef struct st_upv_AppiRegistrationReq {
  u8 v_RestrictionCmd;
  u8 v_SsCode;
  u8 v_BasicServiceCode;  // MMI code, 255 none
  u8 v_NoReplyTimer;      // seconds, 255 none
  t_upv_PhoneNumber s_PhoneNumber;
} t_upv_AppiRegistrationReq;
typedef struct st_upv_AppiErasureReq {
  u8 v_RestrictionCmd;
  u8 v_SsCode;
  u8 v_BasicServiceCode;
} t_upv_AppiErasureReq;
typedef struct st_upv_AppiInterrogationReq {
  u8 v_RestrictionCmd;
  u8 v_SsCode;
  u8 v_BasicServiceCode;
  u8 v_InfoStorage;
} t_upv_AppiInterrogationReq;
typedef struct st_upv_AppiActivationReq {
  u8 v_RestrictionCmd;
  u8 v_SsCode;
  u8 v_BasicServiceCode;
  char a_Password[SPS_PASSWORD_SIZE];
} t_upv_AppiActivationReq;
typedef t_upv_AppiActivationReq t_upv_AppiDeactivationReq;
typedef struct st_upv_AppiRegisterPasswordReq {
  u8 v_RestrictionCmd;
  u8 v_SsCode;  // 255: all barring services
  char a_Password[SPS_PASSWORD_SIZE];
  char a_NewPassword1[SPS_PASSWORD_SIZE];
  char a_NewPassword2[SPS_PASSWORD_SIZE];
} t_upv_AppiRegisterPasswordReq;
typedef struct st_upv_AppiUnstructuredSendReq {
  u8 v_RestrictionCmd;
  u8 v_UssdType;
  t_upv_UssdString s_UssdString;
} t_upv_AppiUnstructuredSendReq;
// A parsed phone number, with the CLIR choice of its prefix (0xA1 "*31#" suppressed for the
// call, 0xA2 "#31#" invoked, 0 none).
typedef struct st_upv_AppiPhoneNumberReq {
  t_upv_PhoneNumber s_PhoneNumber;
  u8 v_ClirSelect;
} t_upv_AppiPhoneNumberReq;
// A parsed CPHS language reset ("*#0000#" automatic, else an international dialling code).
typedef struct st_upv_AppiCphsLangResetReq {
  u8 v_Automatic;  // 1: automatic (the network decides the language)
  u16 v_IntDialCode;
} t_upv_AppiCphsLangResetReq;
// A parsed code change or unblocking of the card (TS 22.030 6.6.2, 6.6.3): the code as the
// security supervisor names it (1 PIN, 2 PIN2), the old code (or the unblocking key), the new
// one and its repetition, as entered.
typedef struct st_upv_AppiCodeReq {
  u8 v_PinId;
  char a_Code[SPS_CODE_SIZE];
  char a_NewCode1[SPS_CODE_SIZE];
  char a_NewCode2[SPS_CODE_SIZE];
} t_upv_AppiCodeReq;

typedef union un_upv_AppiCommands {
  t_upv_AppiRegistrationReq s_Registration;
  t_upv_AppiErasureReq s_Erasure;
  t_upv_AppiInterrogationReq s_Interrogation;
  t_upv_AppiActivationReq s_Activation;
  t_upv_AppiDeactivationReq s_Deactivation;
  t_upv_AppiRegisterPasswordReq s_RegisterPassword;
  t_upv_AppiUnstructuredSendReq s_Unstructured;
  t_upv_AppiPhoneNumberReq s_PhoneNumber;
  t_upv_AppiCphsLangResetReq s_LangReset;
  t_upv_AppiCodeReq s_Code;
} t_upv_AppiCommands;
typedef struct st_upv_AppiSsRestriction {
  t_upv_AppiCommands u_AppiCommands;
  u8 v_OperationType;  // SPS_OP_*
} t_upv_AppiSsRestriction;

// Answers.
typedef struct st_sps_FeatureStruct {
  u8 v_BasicServiceCode;  // MMI code, 255 none
  u8 v_SsStatus;          // 0 not active, 1 active, 2 active and quiescent
  u8 v_NoReplyCondTime;   // seconds, 255 none
  t_upv_ShortPhoneNumber s_LimitedPhoneNumber;
} t_sps_FeatureStruct;
inline constexpr u8 SPS_MAX_FEATURES = 5;
// The confirmation of registration, erasure, activation, deactivation and interrogation (all
// in this layout), and APPI_SS_FEATURE_SS_IND.
typedef struct st_sps_AppiInterrogationCnf {
  u8 v_SsCode;
  u8 v_NumberOfSSFeatures;  // 1 to 5
  t_sps_FeatureStruct a_Feature_Ss[SPS_MAX_FEATURES];
  u8 v_ClirOption;  // 255 none
} t_sps_AppiInterrogationCnf;
typedef t_sps_AppiInterrogationCnf t_sps_AppiFeatureSsInd;
typedef struct st_sps_AppiRegisterPasswordCnf {
  u8 v_SsCode;
} t_sps_AppiRegisterPasswordCnf;

typedef struct st_upv_AlphaId {
  u8 v_Presence;
  u8 v_Alphabet;
  char a_AlphaId[242];
} t_upv_AlphaId;
// The error of a request: cause select (16 the supervisor's own causes; the network's
// component: 163 return error with the error code, 164 reject with the problem code; a
// connection-management cause class), cause, restriction type (0 call, 1 string, 2 USSD), the
// request as a parsed string, an alpha identifier.
typedef struct st_sps_SsCommandErr {
  u8 v_CauseSelect;
  u8 v_Cause;
  u8 v_RestrictionType;
  t_upv_AppiSsRestriction s_SsRestriction;
  t_upv_AlphaId s_AlphaId;
} t_sps_SsCommandErr;
inline constexpr u8 SPS_CAUSE_SELECT_SPV = 16, SPS_CAUSE_SELECT_STK_CLEARED = 18;

// A USSD text as delivered: alphabet (0, 1, 2 or 255 raw octets), data coding scheme, the text
// for display (NUL-ended, unused octets 0xFF; UCS-2 texts as UTF-8).
inline constexpr u8 SPS_USSD_TEXT_SIZE = 230;
typedef struct st_sps_UssdString {
  u8 v_Alphabet;
  u8 v_InitialDCS;
  char a_UssdString[SPS_USSD_TEXT_SIZE];
} t_sps_UssdString;
typedef struct st_sps_AppiUnstructured {
  t_sps_UssdString s_UssdString;
} t_sps_AppiUnstructured;
typedef struct st_sps_AppiUnstructuredRjt {
  u8 v_CauseSelect;
  u8 v_Cause;
} t_sps_AppiUnstructuredRjt;
typedef struct st_sps_AppiGetPasswordInd {
  u8 v_PasswordType;  // guidance 0 password, 1 new password, 2 again; bit 7: for the toolkit
} t_sps_AppiGetPasswordInd;
typedef struct st_sps_AppiGetPasswordRsp {
  char a_Password[SPS_PASSWORD_SIZE];
} t_sps_AppiGetPasswordRsp;
typedef struct st_sps_AppiCheckGsmStringReq {
  char a_String[UPV_SS_STRING_SIZE];
} t_sps_AppiCheckGsmStringReq;
typedef struct st_upv_AppiServicesCnf {
  u8 v_ServiceBloc;  // 8 for this process
  u8 a_AccConditions[20];
} t_upv_AppiServicesCnf;
typedef struct st_sps_AppiAsn1NotifyInd {
  u8 v_LengthAsn1;
  u8 a_Asn1Data[241];
} t_sps_AppiAsn1NotifyInd;

// ---- The control-string parser (runs in the caller's task; no process data) -------------------
// Classifies a dialled string (at most UPV_SS_STRING_SIZE - 1 characters are read) and fills
// the record. A text with a leading '+' is rewritten in place as the network wants it ('+' put
// in front of the number); pp_Text needs room for UPV_SS_STRING_SIZE characters.
u8 sps3_1CheckGsmString(char* pp_Text, t_upv_AppiSsRestriction* pp_Result);
// The string of a request (a command, USSD or a phone number) into pp_Out, and the result of
// parsing that string again.
u8 sps3_40ConvertSsStruct(const t_upv_AppiSsRestriction* pp_Request, t_upv_SsString* pp_Out);
// Whether a dialled string is allowed by a stored one (fixed dialling): vp_Digits 255 asks
// the stored text, '?' matching any character, to begin the dialled one; another value
// compares two phone numbers by their last digits (upv3_30CmpPhoneNumber). 1 same, 0 not.
u8 sps3_50CmpGsmString(const t_upv_SsString* pp_Stored, const t_upv_PhoneNumber* pp_Dialled, u8 vp_Digits);
// The hook of the number functions: the type of number of a text that is a command or USSD
// is 255; of a phone number the caller's when it and the parsed one are known, else the parsed.
void sps3_2GsmStringType(u8* pp_TonNpi, u8* pp_Config, const char* pp_Text);
// An MMI basic-service code to {2, type (1 bearer, 0 teleservice), network code} in pp_Out (3
// octets; {0} when it does not convert); returns the MMI code, or 0.
u8 sps3_11ConvertBsCode(u8 vp_MmiCode, u8* pp_Out);
// A network basic service (type, code) back to its MMI code, 255 when not listed.
u8 sps3_12BsNetToMmi(u8 vp_Type, u8 vp_NetCode);
// Whether the string table lists the SS code for the operation of a prefix ("*", "#", "**" ...).
bool sps3_101SsCodeInRow(const char* pp_Prefix, u8 vp_SsCode);
// The MMI service code of an SS code ("21" for 0x21), null when not listed.
const char* sps3_30SsCodeToMmi(u8 vp_SsCode);

// ---- The network's answers (outside input) ----------------------------------------------------
// The confirmation of the request being served from the network's return result (a decoded
// CAPI_SS_FACILITY_CNF in the facility scanner's layout of l23guf.h), every item read within its
// length, at most SPS_MAX_FEATURES features.
struct st_capi_decode_table;
void sps4_140ResultToCnf(const struct st_capi_decode_table* pp_Dcd, t_sps_AppiInterrogationCnf* pp_Cnf);

// ---- USSD text coding (GSM 03.38) -------------------------------------------------------------
// The USSD string parameter of a request or answer: alphabet 0 packs the text in septets (a CR
// filler where 7 spare bits would end the last octet, a second CR after a text ending with CR
// on an octet boundary), 1 copies it, 2 writes the UCS-2 record's characters. Returns the
// octets written (at most vp_Max), 0xFFFF for another alphabet.
u16 sps2_104FormatUssd(u8 vp_Alphabet, const char* pp_Text, u8* pp_Out, u16 vp_Max);
// The network's string (vp_Len octets, coding scheme vp_Dcs, or none when vp_HasDcs is false)
// into the delivered form.
void sps4_101UssdString(bool vp_HasDcs, u8 vp_Dcs, const u8* pp_String, u16 vp_Len, t_sps_UssdString* pp_Out);
