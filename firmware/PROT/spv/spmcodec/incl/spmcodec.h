// Short-message codec (GSM 03.40): the SMS-DELIVER, SMS-SUBMIT and SMS-STATUS-REPORT TPDUs
// behind their service-centre address, in the three framings the SIM and the network use
// (record body; status-led, an EF SMS record of 176 octets; length-led, at most 177
// octets), the user data and its header, and the EF SMSP parameter record (GSM 11.11
// 10.5.6). Plain functions run in the caller's task. Every decoder is given the number of
// octets that exist and reads none beyond them: a malformed input gives an error code
// (SPM_ERR_*), never a read out of bounds.
#pragma once

#include "basictypes.h"
#include "upv0fct.h"

inline constexpr u8 SPM_NUMBER_SIZE = 22, SPM_USER_DATA_SIZE = 161, SPM_ALPHA_SIZE = 51;
inline constexpr u16 SPM_PDU_SIZE = 177, SPM_RECORD_SIZE = 176;

// Results of the decoders and encoders.
inline constexpr u8 SPM_OK = 0, SPM_ERR_TRUNCATED = 1,  // a field runs past the octets given
    SPM_ERR_SCA_LENGTH = 2,                             // service-centre length octet 13 or more
    SPM_ERR_ADDRESS_LENGTH = 3,                         // TP-OA / TP-DA / TP-RA above 20 digits
    SPM_ERR_UDL = 4,                                    // TP-UDL beyond 160 septets / 140 octets
    SPM_ERR_CONCAT = 5,                                 // a concatenation element with sequence 0
    SPM_ERR_TYPE = 6,                                   // a TPDU type the operation does not take
    SPM_ERR_ELEMENT = 7,                                // an element number that does not exist
    SPM_ERR_UCS2_CODING = 8,                            // UCS-2 text not in a SIM coding
    SPM_ERR_ADDRESS = 9,                                // an address text that cannot be encoded
    SPM_ERR_STATUS = 10;                                // a record status without a message

// Record status codes (the low three bits those of GSM 11.11 10.5.3).
inline constexpr u8 SPM_STATUS_FREE = 0, SPM_STATUS_READ = 1, SPM_STATUS_TO_BE_READ = 3, SPM_STATUS_SENT = 5,
                    SPM_STATUS_TO_BE_SENT = 7, SPM_STATUS_SR_READ = 25, SPM_STATUS_SR_TO_BE_READ = 27;
// Alphabets and classes of t_spm_DataCodingScheme.
inline constexpr u8 SPM_ALPHABET_7_BIT = 0, SPM_ALPHABET_8_BIT_DATA = 1, SPM_ALPHABET_UCS2 = 2, SPM_ALPHABET_TEXT = 4,
                    SPM_NO_CLASS = 4, SPM_NONE = 255;
// First-octet bits (GSM 03.40 9.2.3.1-9.2.3.26); the message type is bits 1-0.
inline constexpr u8 SPM_MTI_DELIVER = 0, SPM_MTI_SUBMIT = 1, SPM_MTI_STATUS_REPORT = 2;
inline constexpr u8 SPM_B1_RP = 0x80, SPM_B1_UDHI = 0x40, SPM_B1_SRI = 0x20, SPM_B1_SRR = 0x20, SPM_B1_SRQ = 0x20,
                    SPM_B1_VPF = 0x18, SPM_B1_MMS = 0x04, SPM_B1_RD = 0x04;
inline constexpr u8 SPM_VPF_NONE = 0, SPM_VPF_ENHANCED = 1, SPM_VPF_RELATIVE = 2, SPM_VPF_ABSOLUTE = 3;

// An address: t_upv_ShortPhoneNumber of the supervisor library (upv0fct.h).

typedef struct st_spm_ProtocolIdentifier {
  u8 v_MsgType;          // low six bits of a TP-PID of group 01, SPM_NONE when none
  u8 v_TelematicDevice;  // low five bits of a TP-PID of group 00 with bit 5 set, SPM_NONE
} t_spm_ProtocolIdentifier;
typedef struct st_spm_DataCodingScheme {
  u8 v_Alphabet;
  u8 v_Class;  // 0-3, SPM_NO_CLASS
} t_spm_DataCodingScheme;
typedef struct st_spm_AsoluteTime {
  char a_Year[3], a_Month[3], a_Day[3], a_Hour[3], a_Minute[3], a_Second[3], a_TimeZone[3];
  char a_DiffSign[2];  // "+" or "-"
  u8 v_Gap;
} t_spm_AsoluteTime;
typedef struct st_spm_RelativeTime {
  u8 v_NbMinutes, v_NbHours, v_NbDays, v_NbWeeks;
} t_spm_RelativeTime;
// All 0xFF: no validity period.
typedef union un_spm_TimeInfo {
  t_spm_AsoluteTime s_AbsTime;
  t_spm_RelativeTime s_RelTime;
} t_spm_TimeInfo;
typedef struct st_spm_ConcatInfo {
  u8 v_ConcatFlag;  // 1: part of a concatenated message
  u8 v_ConcatMsgRef;
  u8 v_MaxConcatMsg;
  u8 v_ConcatSequencePos;
} t_spm_ConcatInfo;
// The first octet with its message-type bits cleared (SPM_B1_* bits).
typedef struct st_spm_Byte1 {
  u8 v_Octet;
  u8 a_Spare[3];
} t_spm_Byte1;

typedef struct st_spm_DeliverMessageTPDU {
  t_spm_Byte1 v_BitFieldByte1;  // RP, UDHI, SRI, MMS
  u8 v_Gap;
  t_upv_ShortPhoneNumber s_OriAdd;
  t_spm_ProtocolIdentifier s_PID;
  t_spm_DataCodingScheme s_DCS;
  t_spm_TimeInfo u_SCTS;
  t_spm_ConcatInfo s_ConcatInfo;
  u8 a_UserData[SPM_USER_DATA_SIZE];
} t_spm_DeliverMessageTPDU;
typedef struct st_spm_SubmitMessageTPDU {
  t_spm_Byte1 v_BitFieldByte1;  // RP, UDHI, SRR, VPF, RD
  u8 v_MsgRef;
  t_upv_ShortPhoneNumber s_DestAdd;
  t_spm_ProtocolIdentifier s_PID;
  t_spm_DataCodingScheme s_DCS;
  t_spm_TimeInfo u_VP;
  t_spm_ConcatInfo s_ConcatInfo;
  u8 a_UserData[SPM_USER_DATA_SIZE];
} t_spm_SubmitMessageTPDU;
typedef struct st_spm_StatusReportTPDU {
  t_spm_Byte1 v_BitFieldByte1;  // SRQ, MMS
  u8 v_MsgRef;
  t_upv_ShortPhoneNumber s_RecipAdd;
  t_spm_TimeInfo u_SCTS;
  t_spm_TimeInfo u_DT;
  u8 v_PreviousMsgStatus;  // TP-ST
} t_spm_StatusReportTPDU;
typedef union un_spm_MessageTPDU {
  t_spm_DeliverMessageTPDU s_DeliverMessage;
  t_spm_SubmitMessageTPDU s_SubmitMessage;
  t_spm_StatusReportTPDU s_StatusReport;
} t_spm_MessageTPDU;
typedef union un_spm_SmsTPDU {
  t_spm_MessageTPDU u_MsgTPDU;
} t_spm_SmsTPDU;
typedef struct st_spm_Sms {
  u8 v_Status;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_SmsTPDU u_SmsTPDU;
} t_spm_Sms;

// Message-waiting state of the last decoded message, per indication type (0 voice, 1 fax,
// 2 e-mail, 3 other): waiting 0 none, 1 active, 2 inactive; to be stored 0, 1 store,
// 2 discard; line 1 or 2.
typedef struct st_spm_SpecialMsg {
  u8 v_WaitingIndication;
  u8 v_MsgToBeStored;
  u8 v_Line;
  u8 v_NbMsgWaiting;
} t_spm_SpecialMsg;
inline constexpr u8 SPM_SPECIAL_TYPES = 4;
extern t_spm_SpecialMsg a_spm_SpecialMsg[SPM_SPECIAL_TYPES];
// The raw TP-PID and TP-DCS of the last decoded DELIVER, whether its TP-UDL was 0, and
// whether its DCS announced compressed user data.
extern u8 v_spm_EncodedPID, v_spm_EncodedDCS, v_spm_no_user_data, v_spm_CompressedUserData;
void spm2_90ResetSpecialIndications();
// The CPHS voice-mail indication carried in an originator address (first address octet):
// bit 0 set active, bit 7 line 2 (CPHS 4.2 B.4.2).
void spm2_89AnalyseVmwiMessage(u8 vp_Octet);

// ---- Whole messages ------------------------------------------------------------------------
// A record body of vp_Len octets (service-centre field, then the TPDU) into pp_Out, with the
// given status (255: that of the TPDU type). A malformed body gives status 0 and its error.
u8 spm2_5DecodeSms(const u8* pp_Body, u16 vp_Len, t_spm_Sms* pp_Out, u8 vp_Status);
// An EF SMS record (status octet, then the body) of vp_Len octets.
u8 spm2_2DecodeStatusLed(const u8* pp_Record, u16 vp_Len, t_spm_Sms* pp_Out);
// A length-led PDU (octet 0: the octets that follow) of which vp_Len octets exist.
u8 spm2_3DecodeLengthLed(const u8* pp_Pdu, u16 vp_Len, t_spm_Sms* pp_Out, u8 vp_Status);
// Encodes a message into a length-led PDU (pp_Out: SPM_PDU_SIZE octets); status 1 or 3 a
// DELIVER, another a SUBMIT.
u8 spm2_35EncodeSms(const t_spm_Sms* pp_Msg, u8* pp_Out);
// A message as a store record holds it (pp_Out: SPM_PDU_SIZE octets): the status, the centre's
// field, the TPDU (a DELIVER for status 1 or 3, a SUBMIT for 5 or 7), 0xFF after it. The
// result is that of spm2_35EncodeSms (pp_Out[0] is the status only when it is SPM_OK).
u8 spm2_36EncodeStoreRecord(u8 vp_Status, const t_upv_ShortPhoneNumber* pp_Centre, const t_spm_MessageTPDU* pp_Tpdu,
                            u8* pp_Out);
// One TPDU written at pp_Out[vp_Pos] (message-type bits set there by the caller); octet 0
// of pp_Out becomes the octets that follow it.
u8 spm2_113EncodeDeliverTPDU(const t_spm_DeliverMessageTPDU* pp_Tpdu, u8* pp_Out, u16 vp_Pos);
u8 spm2_37EncodeSubmitTPDU(const t_spm_SubmitMessageTPDU* pp_Tpdu, u8* pp_Out, u16 vp_Pos);
// The status of an EF SMS status octet: 255 free; low three bits 1, 3, 5, 7 that value; else 0.
u8 spm2_28InitMsgStatusFromSim(u8 vp_Octet);

// ---- Fields ---------------------------------------------------------------------------------
// A TP address of which vp_Avail octets exist; the octets it takes in *pp_Used.
u8 spm2_10DecodeTPDUAddress(const u8* pp_Add, u16 vp_Avail, t_upv_ShortPhoneNumber* pp_Out, u16* pp_Used);
// Returns the octets written (0: the address cannot be encoded in vp_Max octets).
u8 spm2_38EncodeTPDUAddress(const t_upv_ShortPhoneNumber* pp_In, u8* pp_Out, u8 vp_Max);
u8 spm2_47NbBytesForEncodedTPDUAdd(u8 vp_Digits);
u8 spm2_46NbBytesForDecodedTPDUAdd(const t_upv_ShortPhoneNumber* pp_In);
// The service-centre BCD field (length octet counting what follows) of vp_Avail octets.
u8 spm2_14DecodeScAddress(const u8* pp_Field, u16 vp_Avail, t_upv_ShortPhoneNumber* pp_Out);
// Returns the octets written (at most 12), 0 when the number does not fit.
u8 spm2_42EncodeScAddress(const t_upv_ShortPhoneNumber* pp_In, u8* pp_Out);
void spm2_11DecodePID(u8 vp_Octet, t_spm_ProtocolIdentifier* pp_Out);
u8 spm2_39EncodePID(const t_spm_ProtocolIdentifier* pp_In);
void spm2_12DecodeDCS(u8 vp_Octet, t_spm_DataCodingScheme* pp_Out, bool vp_Update);
u8 spm2_40EncodeDCS(const t_spm_DataCodingScheme* pp_In);
// 7 octets (absolute) or 1 (format SPM_VPF_RELATIVE).
void spm2_13DecodeTimeInfo(const u8* pp_In, u8 vp_Format, t_spm_TimeInfo* pp_Out);
void spm2_41EncodeTimeInfo(const t_spm_TimeInfo* pp_In, u8 vp_Format, u8* pp_Out);
void spm2_19DecodeRelativeTime(u8 vp_Vp, t_spm_RelativeTime* pp_Out);
u8 spm2_44EncodeRelativeTime(const t_spm_RelativeTime* pp_In);

// ---- Encoded PDUs (length-led or status-led: octet 1 the service-centre length L) ----------
// 0 DELIVER, 1 SUBMIT, 2 anything else (also a PDU too short to tell).
u8 spm2_155GetTypePDU(const u8* pp_Pdu, u16 vp_Len);
// The TPDU's length in octets, 255 for another type or a PDU that does not hold it.
u8 spm2_108GetLengthOfTpduSms(const u8* pp_Pdu, u16 vp_Len);
// Element numbers: 0 first octet, 1 TP-OA, 2 TP-DCS, 3 TP-MR, 4 TP-DA, 5 service centre,
// 6 TP-SCTS, 7 user text. The element goes into pp_Out (a t_spm_Sms's TPDU fields).
u8 spm2_100ExtractElementInEncodedSms(const u8* pp_Pdu, u16 vp_Len, t_spm_Sms* pp_Out, u8 vp_Element);
// Replaces the service-centre address of a length-led PDU (SPM_PDU_SIZE octets).
u8 spm2_101EncodeNewScaInLengthAndMsgPdu(u8* pp_Pdu, const t_upv_ShortPhoneNumber* pp_Sca);
// Replaces TP-DA of a length-led SUBMIT PDU (SPM_PDU_SIZE octets).
u8 spm2_112EncodeNewDaInLengthAndMsgPdu(u8* pp_Pdu, const t_upv_ShortPhoneNumber* pp_Da);

// ---- User data (TP-UDL then TP-UD; vp_Avail octets exist from TP-UDL on) --------------------
// Decoded forms in the 161-octet field: raw (decoding off: TP-UDL and the octets as they
// are), 7-bit text (characters, ended by 0), 8-bit data (length u16 high first, data),
// UCS-2 (the application form: 0x80, characters, UCS-2 big-endian).
u8 spm4_100DecodeUDHAndUDInBasicFormat(const u8* pp_Ud, u16 vp_Avail, u8 vp_Alphabet, bool vp_Decode, bool vp_Udhi,
                                       t_spm_ConcatInfo* pp_Concat, u8* pp_Out, bool vp_Update);
// Unpacks vp_Septets septets starting vp_Skip septets in (a header's septets and fill bits),
// within vp_Octets octets, into 8-bit characters; returns the characters written.
u16 spm4_120Decode7BitUserData(const u8* pp_Data, u16 vp_Octets, u16 vp_Skip, u16 vp_Septets, u8* pp_Out, u16 vp_Max);
// Packs septets into octets starting at bit vp_FillBits of pp_Out (GSM 03.38 6.1.2.1.1);
// returns the octets used.
u16 spm4_125Pack7Bit(const u8* pp_Septets, u16 vp_Count, u16 vp_FillBits, u8* pp_Out, u16 vp_Max);
bool spm4_152CheckUDHLValidity(const u8* pp_Ud, u16 vp_Avail);
// Encodes the text form into TP-UDL and TP-UD (pp_Out: 161 octets); with a header (UDHL
// first, vp_UdhLen octets in all) the header leads TP-UD and 7-bit text starts at the next
// septet boundary.
u8 spm4_005EncodeUDHAndUDFromBasicFormat(u8* pp_Out, u8 vp_Alphabet, const t_spm_ConcatInfo* pp_Concat,
                                         const u8* pp_Text);
u8 spm4_006EncodeUserDataWithHeader(u8* pp_Out, u8 vp_Alphabet, const u8* pp_Udh, u8 vp_UdhLen, const u8* pp_Text);
// Ports of a received message's header (v_spm_Port* below); true when a port element exists.
bool spm2_153CheckForPortAddressInUDH(const u8* pp_Ud, u16 vp_Avail);
bool spm2_154CheckForWCMPInUDH(const u8* pp_Ud, u16 vp_Avail);
extern u8 v_spm_PortAddressPresent;
extern u16 v_spm_PortAddressSource, v_spm_PortAddressDestination;

// ---- EF SMSP (Y octets of alpha identifier, then 28 octets) ----------------------------------
typedef struct st_spm_Smsp {
  u8 v_Alphabet;  // of the alpha identifier: 2 UCS-2, 4 text
  char a_AlphaId[SPM_ALPHA_SIZE];
  u8 s_ParamIndicators;  // bit 0 TP-DA, 1 service centre, 2 PID, 3 DCS, 4 VP; 0 = present
  t_upv_ShortPhoneNumber s_DestAdd;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_ProtocolIdentifier s_PID;
  t_spm_DataCodingScheme s_DCS;
  t_spm_TimeInfo u_VP;
} t_spm_Smsp;
// A record of vp_Len octets (alpha length vp_Len - 28).
u8 spm2_6DecodeSmsp(const u8* pp_Record, u16 vp_Len, t_spm_Smsp* pp_Out);
// Writes a record of vp_Len octets (at least 28).
u8 spm2_79EncodeSmsp(const t_spm_Smsp* pp_In, u8* pp_Out, u16 vp_Len);

// ---- The SMS supervisor's image of an EF SMS record ------------------------------------------
// The record status codes above; an image the codec could not read keeps its status and has
// SPM_INFO_UNREADABLE in v_WhichInfo.
inline constexpr u8 SPM_MAX_RECORDS = 50, SPM_INFO_REPLACE = 0x01, SPM_INFO_SENT = 0x02, SPM_INFO_SR = 0x04,
                    SPM_INFO_CONCAT = 0x08, SPM_INFO_UNREADABLE = 0x80;
typedef struct st_spm_ReadToBeReadInfo {
  u8 v_Alphabet, v_TypeReplacePID;
  u8 a_TypeReplaceSCA[12], a_TypeReplaceOA[12];
  u8 v_ConcatMsgRef, v_MaxConcatMsg, v_ConcatSequencePos, v_SpecialInfo;
} t_spm_ReadToBeReadInfo;
typedef struct st_spm_SentInfo {
  u8 v_Alphabet, v_MsgRef;
  u8 a_StatusReportRA[12], a_StatusReportSCTS[7], a_StatusReportDT[7];
  u8 v_StatusReportStatus, v_ConcatMsgRef, v_MaxConcatMsg, v_ConcatSequencePos;
} t_spm_SentInfo;
typedef struct st_spm_ToBeSentInfo {
  u8 v_Alphabet, v_ConcatMsgRef, v_MaxConcatMsg, v_ConcatSequencePos;
} t_spm_ToBeSentInfo;
typedef union un_spm_SmsInfo {
  t_spm_ReadToBeReadInfo s_ReadToBeReadInfo;
  t_spm_SentInfo s_SentInfo;
  t_spm_ToBeSentInfo s_ToBeSentInfo;
} t_spm_SmsInfo;
typedef struct st_spm_RecordImage {
  u8 v_Status;
  u8 v_WhichInfo;
  t_spm_SmsInfo u_Info;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_SmsTPDU u_SmsTPDU;
} t_spm_RecordImage;

// Error codes reported (non-blocking) for refused inputs.
inline constexpr u32 SPM_REPORT_ELEMENT = 0x63026400, SPM_REPORT_TYPE = 0x63026402, SPM_REPORT_UCS2 = 0x63040500,
                     SPM_REPORT_SMSP_DA = 0x63024F00, SPM_REPORT_LENGTH_TYPE = 0x63026C00;

// ---- The messaging library's codec: user-data header, TP address, callback URL, dump --------
// Plain functions the SMS supervisor and the messaging application share; their names are the
// messaging library's.
// ---- User-data header (GSM 03.40 9.2.3.24) --------------------------------------------------
// What a header holds, as sms2_34DecodeSmsUdh fills it. `flags` bits: SMS_UDH_*.
inline constexpr u16 SMS_UDH_CONCAT8 = 1u << 0, SMS_UDH_SPECIAL = 1u << 1, SMS_UDH_PORT8 = 1u << 2,
                     SMS_UDH_PORT16 = 1u << 3, SMS_UDH_CONCAT16 = 1u << 6, SMS_UDH_WCMP = 1u << 7;
inline constexpr u8 SMS_IEI_CONCAT8 = 0, SMS_IEI_SPECIAL = 1, SMS_IEI_PORT8 = 4, SMS_IEI_PORT16 = 5,
                    SMS_IEI_CONCAT16 = 8, SMS_IEI_WCMP = 9;
typedef struct st_spm_fragment_info_str {
  u16 flags;
  u16 reference_number;
  u8 max_of_fragments;
  u8 sequence_number;
  u16 port_number;             // destination port
  u16 originator_port_number;  // source port
  u8 msg_wait_ind;             // indication-type octet of a special SMS indication
  u8 msg_count[4];             // messages waiting per indication type (type = msg_wait_ind & 3)
} t_spm_fragment_info_str;

// Parses the header `pp_Udh` (UDHL first) of which `vp_Avail` octets exist into `pp_Info`
// (cleared first). Elements are read only within UDHL and within the octets that exist; an
// element running past them ends the walk. True when the elements fill UDHL exactly.
bool sms2_34DecodeSmsUdh(const u8* pp_Udh, u16 vp_Avail, t_spm_fragment_info_str* pp_Info);

// ---- TP address encoder (GSM 03.40 9.1.2.5) -------------------------------------------------
// Writes a TP address into `pp_Out` (room for `vp_Max` octets): length octet (useful
// semi-octets), TON/NPI, then BCD digits (0xF filler) or, for an alphanumeric address
// (TON/NPI high nibble 0xD with configuration 255; at most 11 characters below 0x80, the GSM
// default alphabet's codes), the text packed in GSM 7-bit with length (7n+3)/4. A numeric text may start with '+'
// (international, TON/NPI 0x91 unless one is given) and holds at most 20 of 0-9 * # a b c. Returns the octets written,
// 0 when the text does not fit or holds another character (nothing is then written).
u8 sms2_36EncodeTpAddress(u8 vp_TonNpi, u8 vp_Config, const char* pp_Text, u8* pp_Out, u8 vp_Max);

// ---- Callback-URL messages ------------------------------------------------------------------
// The header that opens the text of a callback-URL message.
inline constexpr u16 SMS_CBURL_HEADER_LENGTH = 8;  // "//CBURL "
// Whether the text of the user data `pp_Ud` (TP-UDL first, then TP-UD; vp_Avail octets exist)
// starts with "//CBURL ": its first 8 characters read as GSM 7-bit packed septets (alphabet 0,
// TP-UDL in septets), 8-bit data (1) or UCS-2 (any other value). With vp_HasHeader (TP-UDHI) the
// text starts behind the user-data header (for 7-bit at the next septet boundary). Nothing beyond
// TP-UDL or the octets that exist is read: shorter user data is no callback URL.
bool sms5_13CheckCallbackUrl(const u8* pp_Ud, u16 vp_Avail, u8 vp_Alphabet, bool vp_HasHeader);

// ---- Traces -----------------------------------------------------------------------------------
// At most this many octets of a dump.
inline constexpr u16 SMS_DUMP_MAX = 177;
// An application trace of the running process: the title as its text, then the first
// SMS_DUMP_MAX octets of the data (vp_Length octets exist). Nothing depends on it.
void sms2_61dump(const char* pp_Title, const u8* pp_Data, u16 vp_Length);
