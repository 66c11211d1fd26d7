// Supervisor library: message building, received-message context, text
// formats between the SIM/network GSM alphabet and the handset's 8-bit text
// (the PCC format), dialled-number checks, data coding schemes, SIM error
// causes, language codes and small BCD conversions. Every function runs in the
// caller's task.
#pragma once

#include "basictypes.h"
#include "rtkgener.h"
#include "upv3bcd.h"

typedef u8 t_upv_ProcessName;

// The header of every application-interface message: the kernel header, the
// broadcast flag (0 as built; the router leaves it as it is), a reserved
// octet and two octets of alignment. The body starts at octet 12.
typedef struct st_upv_AppiMsgHeader {
  t_MsgHeader s_FsmHeader;
  u8 v_Broadcasting;
  u8 v_rfu;
  u8 a_Align[2];
} t_upv_AppiMsgHeader;
static_assert(sizeof(t_upv_AppiMsgHeader) == 12, "the body of an APPI message starts at octet 12");
inline constexpr u16 UPV_APPI_HEADER_SIZE = sizeof(t_upv_AppiMsgHeader);

// Where a received message's body starts. The supervisors' and the application
// interface's messages (interfaces 0x20 and above: APPI_*, SPV_*, the start-inits
// 0x5Exx) carry the APPI header; the layers' and drivers' messages (MOBI_*, CAPI,
// RR, below 0x20) and timer objects the kernel header.
inline u16 upv_HeaderSize(t_OperationType vp_Op) {
  return (vp_Op >> 8) >= 0x20 ? UPV_APPI_HEADER_SIZE : static_cast<u16>(sizeof(t_MsgHeader));
}
inline const u8* upv_Body(const t_MsgHeader* pp_Msg) {
  return reinterpret_cast<const u8*>(pp_Msg) + upv_HeaderSize(pp_Msg->v_OperationType);
}
// The body's length; 0 when the message is shorter than its header.
inline u16 upv_BodyLen(const t_MsgHeader* pp_Msg) {
  const u16 h = upv_HeaderSize(pp_Msg->v_OperationType);
  return pp_Msg->v_Length > h ? static_cast<u16>(pp_Msg->v_Length - h) : 0;
}

// A phone number as the supervisors pass it: the TON/NPI octet as on the air (high nibble
// 0xD alphanumeric), the configuration (255 marks an alphanumeric address), the digits as text
// ('+' first for an international number) or the alphanumeric text.
typedef struct st_upv_ShortPhoneNumber {
  u8 v_TonNpi;
  u8 v_Config;
  char a_PhoneNumber[22];
} t_upv_ShortPhoneNumber;

// What a process keeps of a request it answers later: its operation type,
// the transmitter (instance in the high nibble of the third octet, the
// message's broadcast flag in the low bits) and the state it was received in.
typedef struct st_upv_RcvObject {
  t_OperationType v_OperationType;
  t_upv_ProcessName v_ProcessName;
  u8 v_Broadcast : 4;
  u8 v_ProcessInst : 4;
  t_RtkState a_CurrentState;
} t_upv_RcvObject;

// One entry of a process's list of state tables (the list ends with null).
typedef struct st_upv_FsmTable {
  t_RtkState p_FsmPtr;
} t_upv_FsmTable;

// A decoded data coding scheme.
inline constexpr u8 UPV_ALPHABET_GSM = 0;
inline constexpr u8 UPV_ALPHABET_8BIT = 1;
inline constexpr u8 UPV_ALPHABET_UCS2 = 2;
inline constexpr u8 UPV_NO_CLASS = 4;
inline constexpr u8 UPV_NO_LANGUAGE = 255;
typedef struct st_upv_DataCodingScheme {
  u8 v_Alphabet;  // UPV_ALPHABET_*
  u8 v_Class;     // 0-3, UPV_NO_CLASS
  u8 v_Language;  // UPV_NO_LANGUAGE none
  u8 v_Gap;
} t_upv_DataCodingScheme;

// The error of the SIM access process: the file index, the cause select
// (UPV_CAUSE_SELECT_SW: the card's status words; else a cause in v_Sw1).
inline constexpr u8 UPV_CAUSE_SELECT_SW = 0x47;  // 'G'
typedef struct st_sap_MobiErr {
  t_MsgHeader s_MsgHeader;
  u8 v_IndexId;
  u8 v_CauseSelect;
  u8 v_Sw1;
  u8 v_Sw2;
} t_sap_MobiErr;

// GSM extension-table pairs (extension code, PCC character), ended by 0xFF.
extern const u8 a_upv_ExtensionTable1[][2];
extern const u8 (*const a_upv_ExtensionTables[1])[2];
// Two-letter language codes (ISO 639, first letter in the high octet) and the
// handset's language numbers.
typedef struct st_upv_LangCode {
  u16 v_Code;
  u8 v_Language;
  u8 v_Spare;
} t_upv_LangCode;
extern const t_upv_LangCode a_upv_TabComparLang[];
extern const u8 v_upv_NbTabComparLang;

// Read by the number functions: the allowed length difference of the trailing
// match (255 until the first comparison sets it), the supervisor
// configuration bits.
extern u8 v_upv_NbFloatingDigits;
extern u8 v_upv_ConfigMmi;
// Installed by the network supervisor: the visited MCC word (0xFFFF none),
// for the national two-digit numbers. Installed by the call supervisor: the
// serving cell's country code, three BCD digits in the low 12 bits (0x262),
// for the floating digits. While not installed, none is known.
extern u16 (*p_upv_VisitedMcc)();
// The toolkit's terminal profile (GSM 11.14 5.2): written by the toolkit process, downloaded
// to the card by the access process.
extern u8 a_upv_TerminalProfile[16];
extern u16 (*p_upv_CurrentMcc)();

// ---- Message building ------------------------------------------------------------------------
// A kernel message of 8 + (count & 0xFF) octets; each following argument is one octet from octet 8.
t_MsgHeader* upv0_1BuildFsmMessage(u32 vp_NbParameters, ...);
// An APPI message of 12 + count (at most 255) octets rounded up to 4,
// v_Broadcasting 0; each following argument is one octet from octet 12.
t_upv_AppiMsgHeader* upv0_2BuildSpvMessage(u32 vp_NbParameters, ...);
// A supervisor message (the APPI header, the body from octet 12) straight to a process, not
// through the router: the supervisors' messages to each other, which no routing row may
// redirect (the router broadcasts some of their codes to the applications).
void upv_SendSpv(u8 vp_From, u8 vp_To, t_OperationType vp_Op, const void* pp_Body, u16 vp_Len);
void upv0_4CreateInstance(u8 vp_Process);
// Keeps the received message's context in the store; returns the message.
t_MsgHeader* upv0_30StoreRcvMsg(const t_RtkObject* pp_Obj, t_upv_RcvObject* pp_Store);
// The position of the process's active state table in the list, 255 absent.
u8 upv0_71GetIndexFsmTable(u8 vp_Process, const t_upv_FsmTable* pp_Tables);
// Reports an object no row of the state expects: non-blocking
// module << 24 | (position | 0x80) << 16 | operation type.
void upv0_70UnexpectedEvent(u8 vp_Module, u8 vp_Process, const t_upv_FsmTable* pp_Tables, const t_RtkObject* pp_Obj);
// Replaces the holder's text by a copy of pp_Text in a pool block (null for an
// empty text); returns the holder's new value.
char* upv0_20CopyString(char** pp_Holder, const char* pp_Text);
// When the pointer at pp_Pointer is not null, gives its block back to the
// kernel and sets the pointer to null.
void upv0_22FreeBuffer(void** pp_Pointer);

// ---- Text formats ----------------------------------------------------------------------------
// DCS of the GSM text: packed septets, or one character per octet.
inline constexpr u8 UPV_DCS_PACKED = 0;
inline constexpr u8 UPV_DCS_OCTET = 4;
// Coding of a SIM alpha field as upv0_7DecodGsmCoding tells it.
inline constexpr u8 UPV_CODING_UCS2 = 2;
inline constexpr u8 UPV_CODING_GSM = 4;
inline constexpr u8 UPV_CODING_UNKNOWN = 255;

// GSM text (vp_GsmLength characters) to PCC text, ended by a zero octet in the
// vp_MaxPCCString octets of the output; returns the text's length. Another DCS
// reads as 8-bit data (copied as it is) and is reported.
u16 upv0_12AllGsmFormatsToPCCFormat(const u8* pp_GsmString, u16 vp_GsmLength, u8* pp_PCCString, u16 vp_MaxPCCString,
                                    u8 vp_DCS);
// PCC text (ended by zero) to GSM text in vp_MaxGsmLength octets; returns the
// octets written. Another DCS copies the text as 8-bit data and is reported.
u16 upv0_13PCCFormattoAllGsmFormats(const u8* pp_PCCString, u8* pp_GsmString, u16 vp_MaxGsmLength, u8 vp_DCS);
u16 upv0_14GsmToAsciiFormat(const u8* pp_GsmString, u16 vp_GsmLength, u8* pp_PCCString, u16 vp_MaxPCCString);
u16 upv0_15AsciiToGsmFormat(const u8* pp_PCCString, u8* pp_GsmString, u16 vp_MaxGsmLength);
u16 upv0_16Coding7BitsToAscii(const u8* pp_GsmString, u16 vp_GsmLength, u8* pp_PCCString, u16 vp_MaxPCCString);
u16 upv0_17CodingAsciiTo7Bits(const u8* pp_PCCString, u8* pp_GsmString, u16 vp_MaxGsmLength);
// The coding of a SIM alpha field: UPV_CODING_GSM, _UCS2 or _UNKNOWN.
u8 upv0_7DecodGsmCoding(const u8* pp_String);
// A SIM field of the coding to the application form (text or UCS-2 record); returns its length.
u16 upv0_6CodingStructuredString(u8 vp_Coding, const u8* pp_In, u16 vp_Length, u8* pp_Out, u16 vp_Max);
// upv0_7DecodGsmCoding then upv0_6CodingStructuredString; returns the coding.
u8 upv0_8DecodGsmFormat(const u8* pp_In, u16 vp_Length, u8* pp_Out, u16 vp_Max);
// The application form (vp_Length octets of data, or a zero-ended PCC text for
// alphabets 0 and 4) to a SIM field of vp_Max octets; returns the octets used.
u16 upv0_9DecodStringFormat(u8 vp_Alphabet, const u8* pp_In, u16 vp_Length, u8* pp_Out, u16 vp_Max);
// Fills vp_Max octets with 0xFF and copies min(vp_Length, vp_Max) octets in
// (a longer input is reported); returns the octets copied.
u16 upv0_10CompleteEndString(const u8* pp_In, u16 vp_Length, u8* pp_Out, u16 vp_Max);

// ---- Numbers and codes -----------------------------------------------------------------------
void upv0_18SwapBytes(const u8* pp_In, u8* pp_Out, u16 vp_Count);
u16 upv0_40BcdToDecimal(u16 vp_Bcd);
u32 upv0_42ConvDecimalToBcd(u8 vp_NbDigits, u32 vp_Value);
// 0 when every character up to the end or the first 'P' is a digit, 255 otherwise.
u8 upv0_60CheckDigitFormat(const char* pp_Text);
// 0 for a number that may be dialled, 255 otherwise.
u8 upv0_61CheckPhoneNumFormat(const char* pp_Text);
// 255 for a text with '?', 'P', 'W' or '/', else upv0_61CheckPhoneNumFormat.
u8 upv0_62CheckPhoneNumToNetwork(const char* pp_Text);
// Splits a number with DTMF into the CLIR select (0xA1 "*31#", 0xA2 "#31#",
// else 0), the number and the DTMF string ('P' included; UPV_DTMF_SIZE octets).
void upv0_63PhoneNumAndDtmfStringToDecodedFormat(const t_upv_PhoneNumberAndDtmf* pp_In, u8* pp_Clir,
                                                 t_upv_PhoneNumber* pp_Number, char* pp_Dtmf);
bool upv0_64CheckPhoneNumSize(const char* pp_Text, u8 vp_Max);
// No basic service code: 255.
u8 upv0_65GetBsCode(const void* pp_Message);
// A cell-broadcast data coding scheme (GSM 03.38).
void upv0_83DcsDecoding(u8 vp_Dcs, t_upv_DataCodingScheme* pp_Out);
void upv0_102ConvertAlphabetToDcs(u8* pp_Dcs, u8 vp_Alphabet);
// The cause reported to the applications for an error of the SIM access process.
u8 upv0_90DecodeSimErrorCause(const t_sap_MobiErr* pp_Err);
// Direction 0: the SIM's language code to the handset language (255 unknown);
// direction 1: the handset language to the code (0xFFFF unknown).
inline constexpr u8 UPV_LANG_CODE_TO_NUMBER = 0;
inline constexpr u8 UPV_LANG_NUMBER_TO_CODE = 1;
void upv0_91DecodLanguage(u16* pp_SimLanguage, u8* pp_Language, u8 vp_Direction);
// Re-entrant tokenizer (strtok_r).
char* upv0_100StrTok_r(char* pp_Text, const char* pp_Separators, char** pp_Save);
// File size / record length of an EF's GET RESPONSE of vp_Length octets (0
// when either is 0 or the answer is too short to hold them).
u16 upv0_101GetNumberOfRecords(const u8* pp_Response, u16 vp_Length);

// ---- Error codes ---------------------------------------------------------------------------
inline constexpr u32 UPV_ERR_GSM_TO_PCC_DCS = 0x66006400;
inline constexpr u32 UPV_ERR_PCC_TO_GSM = 0x66006500;  // unknown DCS, or a character without GSM code
inline constexpr u32 UPV_ERR_PCC_TO_GSM_ROOM = 0x66006501;
inline constexpr u32 UPV_ERR_CODING = 0x66000600;
inline constexpr u32 UPV_ERR_ALPHABET_8BIT = 0x66000900;
inline constexpr u32 UPV_ERR_END_STRING = 0x66000A00;
inline constexpr u32 UPV_ERR_SIM_CAUSE_92 = 0x66005A00;
inline constexpr u32 UPV_ERR_SIM_CAUSE_93 = 0x66005A01;
inline constexpr u32 UPV_ERR_SIM_CAUSE_94 = 0x66005A02;
inline constexpr u32 UPV_ERR_SIM_CAUSE_98 = 0x66005A03;
inline constexpr u32 UPV_ERR_SIM_CAUSE_OTHER = 0x66005A04;
inline constexpr u32 UPV_ERR_LANGUAGE = 0x66005A01;
