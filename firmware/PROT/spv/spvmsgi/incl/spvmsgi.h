// SMS supervisor (process 39, SPM): what other modules call and the APPI_SMS family.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtkgener.h"
#include "spmcodec.h"
#include "spmstore.h"
#include "upv0fct.h"

extern const t_OperationDescriptor a_spm_InitWithoutSmsPpMt[];  // initial state
void spm0_0InitProcess();                                       // creates the process instance

// ---- APPI_SMS family (interface 0x27); every record follows the 12-octet APPI header ---------
// APPI_SMS_RECEIVE_MSG_ME_PDU_IND: the PDU indication of a message the handset's store keeps
// (t_spm_AppiReceiveMsgPduInd, v_PosInSim its index there).
inline constexpr t_OperationType APPI_SMS_SERVICES_REQ = 0x2700, APPI_SMS_SERVICES_CNF = 0x2701,
                                 APPI_SMS_SERVICES_IND = 0x2703, APPI_SMS_SEND_MSG_REQ = 0x2708,
                                 APPI_SMS_SEND_MSG_CNF = 0x2709, APPI_SMS_SEND_MSG_ERR = 0x270A,
                                 APPI_SMS_SEND_MSG_PDU_REQ = 0x2710, APPI_SMS_SEND_MSG_PDU_CNF = 0x2711,
                                 APPI_SMS_SEND_MSG_PDU_ERR = 0x2712, APPI_SMS_RECEIVE_MSG_IND = 0x2723,
                                 APPI_SMS_RECEIVE_MSG_PDU_IND = 0x272B, APPI_SMS_RECEIVE_STATUS_REPORT_IND = 0x2733,
                                 APPI_SMS_WAITING_IND = 0x273B, APPI_SMS_NO_WAITING_IND = 0x2743,
                                 APPI_SMS_STATUS_MSG_LIST_REQ = 0x2780, APPI_SMS_STATUS_MSG_LIST_CNF = 0x2781,
                                 APPI_SMS_STATUS_MSG_LIST_ERR = 0x2782, APPI_SMS_STATUS_MSG_LIST_IND = 0x2783,
                                 APPI_SMS_READ_MSG_REQ = 0x2748, APPI_SMS_READ_MSG_CNF = 0x2749,
                                 APPI_SMS_READ_MSG_ERR = 0x274A, APPI_SMS_READ_NEXT_MSG_REQ = 0x2750,
                                 APPI_SMS_READ_PREVIOUS_MSG_REQ = 0x2758, APPI_SMS_READ_MSG_PDU_REQ = 0x2760,
                                 APPI_SMS_READ_MSG_PDU_CNF = 0x2761, APPI_SMS_READ_MSG_PDU_ERR = 0x2762,
                                 APPI_SMS_DELETE_MSG_REQ = 0x2768, APPI_SMS_DELETE_MSG_CNF = 0x2769,
                                 APPI_SMS_DELETE_MSG_ERR = 0x276A, APPI_SMS_SAVE_MSG_REQ = 0x2770,
                                 APPI_SMS_SAVE_MSG_CNF = 0x2771, APPI_SMS_SAVE_MSG_ERR = 0x2772,
                                 APPI_SMS_SAVE_MSG_PDU_REQ = 0x2778, APPI_SMS_SAVE_MSG_PDU_CNF = 0x2779,
                                 APPI_SMS_SAVE_MSG_PDU_ERR = 0x277A, APPI_SMS_READ_PARAM_REQ = 0x2788,
                                 APPI_SMS_READ_PARAM_CNF = 0x2789, APPI_SMS_READ_PARAM_ERR = 0x278A,
                                 APPI_SMS_READ_NEXT_PARAM_REQ = 0x2798, APPI_SMS_READ_PREVIOUS_PARAM_REQ = 0x27A0,
                                 APPI_SMS_DELETE_PARAM_REQ = 0x27A8, APPI_SMS_DELETE_PARAM_CNF = 0x27A9,
                                 APPI_SMS_DELETE_PARAM_ERR = 0x27AA, APPI_SMS_SAVE_PARAM_REQ = 0x27B0,
                                 APPI_SMS_SAVE_PARAM_CNF = 0x27B1, APPI_SMS_SAVE_PARAM_ERR = 0x27B2,
                                 APPI_SMS_STATUS_PARAM_LIST_REQ = 0x27B8, APPI_SMS_STATUS_PARAM_LIST_CNF = 0x27B9,
                                 APPI_SMS_STATUS_PARAM_LIST_ERR = 0x27BA, APPI_SMS_READ_PARAM_PROFILE_INFO_REQ = 0x2790,
                                 APPI_SMS_READ_PARAM_PROFILE_INFO_CNF = 0x2791,
                                 APPI_SMS_READ_PARAM_PROFILE_INFO_ERR = 0x2792,
                                 APPI_SMS_SEARCH_RECORD_SMSP_REQ = 0x27C0, APPI_SMS_SEARCH_RECORD_SMSP_CNF = 0x27C1,
                                 APPI_SMS_SEARCH_RECORD_SMSP_ERR = 0x27C2, APPI_SMS_RECEIVE_MSG_WAP_IND = 0x27DB,
                                 APPI_SMS_ABORT_REQ = 0x27E8, APPI_SMS_RECEIVE_MSG_OTA_SETTING_IND = 0x757B,
                                 APPI_SMS_RECEIVE_MSG_ME_PDU_IND = 0x27F3;
// The requests of the family (0x2700-0x27C8, low three bits 0) and the timer of a send.
inline constexpr bool spm_IsAppiSmsRequest(t_OperationType vp_Op) {
  return (vp_Op & 0xFF00) == 0x2700 && (vp_Op & 0x07) == 0 && vp_Op <= 0x27C8;
}
inline constexpr t_OperationType SPM_TIMER_SEND = 0x2706;
inline constexpr u32 SPM_SEND_TICKS = 434;  // about 4 s before a retransmission
// The guard on the handset store's answer for a message it is to keep (about 10 s, well within
// the time the router waits for the supervisor's answer to the network, GSM 04.11 TR2M).
inline constexpr t_OperationType SPM_TIMER_ME_STORE = 0x270E;
inline constexpr u32 SPM_ME_STORE_TICKS = 1085;
// Causes of the supervisor's own errors (cause select 16).
inline constexpr u8 SPM_CAUSE_SELECT_SPV = 16, SPM_CAUSE_SELECT_SMS = 69, SPM_CAUSE_NOT_SERVED = 1,
                    SPM_CAUSE_ABORTED = 2, SPM_CAUSE_NO_ANSWER = 3, SPM_CAUSE_MALFORMED = 4, SPM_CAUSE_RESTART = 7,
                    SPM_CAUSE_INVALID = 6, SPM_CAUSE_NOT_FOUND = 77, SPM_CAUSE_NO_MESSAGE = 90,
                    SPM_CAUSE_NO_FREE_RECORD = 91, SPM_CAUSE_NO_CENTRE = 93, SPM_CAUSE_BAD_CENTRE = 94;
// RP causes of the answers to the network (GSM 04.11 8.2.5.4).
inline constexpr u8 SPM_RP_MEMORY_EXCEEDED = 22, SPM_RP_PROTOCOL_ERROR = 111;
// Ports of the received messages the supervisor hands on (WAP push, over-the-air settings).
inline constexpr u16 SPM_PORT_WAP_PUSH = 2948, SPM_PORT_OTA_SETTINGS = 49999;

typedef struct st_spm_AppiServicesInd {
  u8 v_ServiceBloc;        // 1
  u8 a_AccConditions[20];  // 0 read EF SMS, 1 update EF SMS, 2 update EF SMSS, 3 update EF SMSR, 4 read / 5 update EF
                           // SMSP
  t_spm_Smsp s_Smsp;       // EF SMSP record 1 while it is read, else zero
} t_spm_AppiServicesInd;
typedef struct st_spm_AppiStatusMsgListInd {
  u8 v_NbFreeRecords, v_NbRecords, v_NbCompleteMsg, v_NbToBeReadRecords, v_NbReadRecords, v_NbToBeSentRecords,
      v_NbSentRecords, v_NbUcs2Msg;
} t_spm_AppiStatusMsgListInd;
typedef struct st_spm_AppiWaitingInd {
  u8 v_PosInSim, v_TypeMsgWaiting, v_NbMsgWaiting, v_Line, v_IconStatus, v_MsgSendStep, v_ModeWaitingInd;
} t_spm_AppiWaitingInd;
typedef struct st_spm_AlphaId {
  u8 v_Presence;
  u8 v_Alphabet;
  char a_Text[SPM_ALPHA_SIZE];
} t_spm_AlphaId;
typedef struct st_spm_AppiSendMsgPduReq {
  u8 v_RestrictionCmd;
  u8 v_BearerType;  // 0 circuit-switched, 1 GPRS
  u8 a_LengthAndMessagePdu[SPM_PDU_SIZE];
} t_spm_AppiSendMsgPduReq;
typedef struct st_spm_AppiSendMsgPduCnf {
  u8 v_BearerType;
  u8 a_LengthAndMessagePdu[SPM_PDU_SIZE];
} t_spm_AppiSendMsgPduCnf;
typedef struct st_spm_AppiSendMsgPduErr {
  u8 v_CauseSelect, v_Cause, v_BearerType;
  u8 a_LengthAndMessagePdu[SPM_PDU_SIZE];
  t_spm_AlphaId s_AlphaId;
} t_spm_AppiSendMsgPduErr;
typedef struct st_spm_AppiSendMsgReq {
  u8 v_RestrictionCmd, v_MessageNumber, v_BearerType, v_MessageStatus;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_SubmitMessageTPDU u_MsgTPDU;
} t_spm_AppiSendMsgReq;
typedef struct st_spm_AppiSendMsgCnf {
  u8 v_MessageNumber, v_BearerType, v_MessageStatus;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_SubmitMessageTPDU u_MsgTPDU;
} t_spm_AppiSendMsgCnf;
typedef struct st_spm_AppiSendMsgErr {
  u8 v_CauseSelect, v_Cause, v_BearerType, v_MessageStatus;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_SubmitMessageTPDU u_MsgTPDU;
  t_spm_AlphaId s_AlphaId;
} t_spm_AppiSendMsgErr;
typedef struct st_spm_AppiReceiveStatusReportInd {
  u8 v_PosInSim;    // the sent message the report belongs to, 0 none
  u8 v_SRPosInSim;  // where the report is stored, 0 not on the card
  u8 v_MessageStatus;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_StatusReportTPDU s_SRTPDU;
} t_spm_AppiReceiveStatusReportInd;
typedef struct st_spm_AppiReceiveMsgWapInd {
  u8 v_LengthWap;
  u8 a_DataWap[160];
} t_spm_AppiReceiveMsgWapInd;
typedef struct st_spm_AppiReceiveMsgOtaSettingInd {
  u8 v_LengthOTASetting;
  u8 a_OTASettingData[141];
} t_spm_AppiReceiveMsgOtaSettingInd;
// ---- Store and parameter requests ---------------------------------------------------------------
typedef struct st_spm_AppiReadMsgReq {
  u8 v_MsgId, v_ListId, v_ListStatus, v_ConcatSequencePos, v_ConcatMsgRef, v_PosInSim;  // 0: the list's first
} t_spm_AppiReadMsgReq;
typedef struct st_spm_AppiReadNextPrevMsgReq {
  u8 v_MsgId, v_ListId, v_ListStatus;
} t_spm_AppiReadNextPrevMsgReq;
typedef struct st_spm_AppiReadMsgCnf {
  u8 v_MsgId, v_ListId, v_ListStatus, v_PosInSim, v_MessageStatus;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_MessageTPDU u_MsgTPDU;
} t_spm_AppiReadMsgCnf;
typedef struct st_spm_AppiReadMsgPduCnf {
  u8 v_MsgId, v_ListId, v_ListStatus, v_PosInSim;
  u8 a_StatusAndMessagePdu[SPM_RECORD_SIZE];
} t_spm_AppiReadMsgPduCnf;
typedef struct st_spm_AppiListErr {
  u8 v_CauseSelect, v_Cause, v_MsgId, v_ListId, v_ListStatus;
} t_spm_AppiListErr;
typedef struct st_spm_AppiStatusMsgListErr {
  u8 v_CauseSelect, v_Cause, v_ListId, v_ListStatus;
} t_spm_AppiStatusMsgListErr;
typedef struct st_spm_AppiPosInSimErr {
  u8 v_CauseSelect, v_Cause, v_PosInSim;
} t_spm_AppiPosInSimErr;
typedef struct st_spm_AppiSaveMsgReq {
  u8 v_PosInSim;  // 0: the first free record
  u8 v_MessageStatus;
  t_upv_ShortPhoneNumber s_ServCentAdd;
  t_spm_MessageTPDU u_MsgTPDU;
} t_spm_AppiSaveMsgReq;
typedef struct st_spm_AppiSaveMsgPduReq {
  u8 v_PosInSim;
  u8 a_StatusAndMessagePdu[SPM_PDU_SIZE];  // status, the centre's field, the TPDU
} t_spm_AppiSaveMsgPduReq;
typedef struct st_spm_AppiSmsParamAlphaIdReq {
  u8 v_PosInSim, v_DefaultParamId;  // bit 0: the default record
} t_spm_AppiSmsParamAlphaIdReq;
typedef struct st_spm_AppiSaveParamReqReadParamCnf {
  u8 v_PosInSim, v_DefaultParamId;
  t_spm_Smsp s_Smsp;
} t_spm_AppiSaveParamReqReadParamCnf;
typedef struct st_spm_AppiReadSaveParamErr {
  u8 v_CauseSelect, v_Cause, v_PosInSim, v_DefaultParamId;
} t_spm_AppiReadSaveParamErr;
typedef struct st_spm_AppiSearchRecordSmspReq {
  t_upv_ShortPhoneNumber s_Address;
} t_spm_AppiSearchRecordSmspReq;
// The search's confirmation: the record at octet 12, its parameters at octet 16.
typedef struct st_spm_AppiSearchRecordSmspCnf {
  u8 v_PosInSim;
  u8 a_Spare[3];
  t_spm_Smsp s_Smsp;
} t_spm_AppiSearchRecordSmspCnf;
typedef struct st_spm_AppiStatusParamListCnf {
  u8 v_AlphaIdLength, v_NbFreeRecords, v_NbRecords;
} t_spm_AppiStatusParamListCnf;
typedef struct st_spm_AppiReceiveMsgPduInd {
  u8 v_BearerType, v_PosInSim, v_MessageStatus;
  u8 a_LengthAndMessagePdu[SPM_PDU_SIZE];
} t_spm_AppiReceiveMsgPduInd;

// ---- What the supervisor holds of the card (read-only for other modules and tests) -----------
// The record images (t_spm_RecordImage) are of spmcodec.h.
typedef struct st_spm_RecordSmspImage {
  u8 a_DestAdd[12];
  u8 v_ParamIndicators;  // 0xFF: free record
  t_spm_Smsp v_Smsp;
} t_spm_RecordSmspImage;
extern t_spm_RecordImage a_spm_RecordImage[SPM_MAX_RECORDS];
extern t_spm_RecordSmspImage a_spm_RecordSmspImage[SPM_MAX_RECORDS];
extern u8 a_spm_StatusReportImage[SPM_MAX_RECORDS];
extern u8 v_spm_NbSmsRecords, v_spm_NbFreeSmsRecords, v_spm_NbReadSmsRecords, v_spm_NbToBeReadSmsRecords,
    v_spm_NbSentSmsRecords, v_spm_NbToBeSentSmsRecords, v_spm_NbMsg, v_spm_NbSmsrRecords, v_spm_NbSmspRecords,
    v_spm_NbFreeSmspRecords, v_spm_SmspAlphaIdLength, v_spm_MsgRef, v_spm_VoiceWaitingIndicator,
    v_spm_DataFaxWaitingIndicator;
// Per file (SPM_FILE_*): 0 not initialised, 1 announced or being read, 2 initialised, 3 failed.
inline constexpr u8 SPM_FILE_SMSS = 0, SPM_FILE_SMS = 1, SPM_FILE_SMSR = 2, SPM_FILE_SMSP = 3, SPM_FILE_VMWI = 4;
extern u8 a_spm_InitStatus[5];

// ---- Operator data downloads (settings of the handset; none by default) -----------------------
// Two operators' SIM data services send class-2 messages that change SIM files: kept on the card,
// the access process is told which files to read again (SPV_SMS_STORED_IND in the refresh form
// {1 file change, count, file indexes}). Entry 0: a message of replace type 1 (TP-PID 0x41),
// TP-DCS 0xF6, whose originator text starts with `a_Originator` (11 characters, '+' first),
// changes files 11, 12 and 17. Entry 1: TP-DCS 0x00 or 0xF2 from the alphanumeric originator
// ">pers" changes file 46; its record is emptied once stored and it is not indicated. Each
// needs the card's country and network codes (acc3_102CheckOperatorSimCard); v_Mcc 0: none.
inline constexpr u8 SPM_NB_OPERATOR_DOWNLOADS = 2;
typedef struct st_spm_OperatorDownload {
  char a_Originator[12];
  u16 v_Mcc;
  u8 v_Mnc;
} t_spm_OperatorDownload;
extern t_spm_OperatorDownload a_spm_OperatorDownloads[SPM_NB_OPERATOR_DOWNLOADS];

// ---- Lists and searches over the record images -------------------------------------------------
// List selectors (set from a request): status mask bit 0 to be read (3, 27), 1 read (1, 25),
// 2 to be sent (7 and any other used status), 3 sent (5), 4 free; type mask (with masks 1 and 2
// alone) bit 0 text, 1 voice, 2 fax, 3 e-mail; the message number is 1-based in the list.
extern u8 v_spm_ListStatus, v_spm_ListId, v_spm_MsgId, v_spm_PosInSim;
// Read and to-be-read records per type (0 text, 1 voice, 2 fax, 3 e-mail).
extern u8 a_spm_NbReadByType[4], a_spm_NbToBeReadByType[4];
void spm2_RecountTypes();
bool spm2_62ListValid();
bool spm2_70SmsBelongToListStatus(u8 vp_Index);
u8 spm2_58GiveMaxNbInList();
void spm2_60SearchRecordInList();
void spm2_55SearchMessage();
void spm2_56SearchNextMessage();
void spm2_57SearchPreviousMessage();
u8 spm2_200GetSimPos(u8 vp_ListId, u8 vp_ListStatus, u8 vp_MsgId);
u8 spm2_27GetFirstFreeSmsRecord();
u8 spm2_78GetFirstFreeSmspRecord();
// The record holding a received message of the same replace type (TP-PID 0x41-0x47) from the
// same centre and originator as the RP message (service-centre field, then a DELIVER) of
// vp_Len octets; 0 when none.
u8 spm2_29SearchTypeReplace(const u8* pp_Rp, u16 vp_Len);
// Where to store a received message: a record of its replace type, else the first free one;
// *pp_Replaced tells which.
u8 spm2_33GetPosToStoreSms(u8 vp_MsgType, const u8* pp_Rp, u16 vp_Len, bool* pp_Replaced);
// The requester process of the AT commands: served from the images.
inline constexpr u8 SPM_AT_REQUESTER = 53;
// SMS-PP data download through the toolkit process (54, GSM 11.14 7.1): the indication
// {centre's field length, its octets, TPDU length, TPDU}; the answers {length, the card's
// acknowledgement} and {cause select, cause (71/17: the card's error, 71/13 no answer),
// length, the card's data}.
inline constexpr u16 APPI_SMS_PP_DATA_DOWNLOAD_IND = 0x27D3, APPI_SMS_PP_DATA_DOWNLOAD_RSP = 0x27D4,
                     APPI_SMS_PP_DATA_DOWNLOAD_RJT = 0x27D5;
// The parameter store's block holding the default EF SMSP record (bit 18 of its first word:
// record 2).
inline constexpr u16 SPM_DEFAULT_SMSP_BLOCK = 0x0F0A;
// What a received RP message (centre's field, then the TPDU, vp_Len octets) is: decoded into
// *pp_Msg, with TP-UDL of a DELIVER and the octets from it on (*pp_Ud, *pp_Avail: within the
// message); the ports of its header in v_spm_Port*. Reads nothing beyond vp_Len octets.
// SPM_RX_DATA_DOWNLOAD: a SIM data download (TP-PID 0x7F or 0x7C, class 2) when the card offers
// it (file-table entry 72) and the toolkit's profile has it (octet 1 bit 1).
inline constexpr u8 SPM_RX_INVALID = 0, SPM_RX_STATUS_REPORT = 1, SPM_RX_OTA_SETTINGS = 2, SPM_RX_TEXT_PUSH = 3,
                    SPM_RX_PORT_PUSH = 4, SPM_RX_ORDINARY = 5, SPM_RX_DATA_DOWNLOAD = 6;
u8 spm1_ClassifyReceived(const u8* pp_Rp, u16 vp_Len, t_spm_Sms* pp_Msg, const u8** pp_Ud, u16* pp_Avail);
// Whether the user data (TP-UDL first, vp_Avail octets) opens an over-the-air settings push
// (WDP concatenation header, WSP push without X-Wap-Application-Id); and whether a received
// message is a segment of one of the (at most three) settings messages tracked.
bool spm1_80IsMsgSegmentforOTA(const u8* pp_Ud, u16 vp_Avail);
bool spm1_81IsMsgforOTA(const t_spm_Sms& pp_Msg, const u8* pp_Ud, u16 vp_Avail);
void spm1_ResetOta();
// Where received messages go (27.005 +CPMS <mem3>, set by the AT parser): true, the handset's
// store while it has room; false, the card first. A class 2 message (SIM-specific, 23.038) and
// one that replaces a stored message stay the card's.
void spm1_SetReceivedStore(bool vp_Handset);
// The first sent record whose TP-MR is vp_Mr (a status report's message), 0 when none.
u8 spm2_75SearchCorrespondingMsg(u8 vp_Mr);

// ---- The handset's message store: its RAM image -------------------------------------------
// Defined here, written by the store (the messaging application's, smsstore.h), read by the
// supervisor and the AT handlers. One status octet per slot of the handset's message file (0: free; else 1, 3, 5, 7,
// 25, 27), as the store's start-up load (sms1_3MeInit, the messaging application's) and its writes leave them. Until
// the user interface's messaging module starts, the store is empty and counts as loaded; that start clears the mark
// until the store's load.
inline constexpr u8 SMS_ME_SLOTS = 100;
extern u8 ga_sms_MeStatus[SMS_ME_SLOTS];
extern bool gv_SmsMeLoaded;
bool sms3_72InitDone();
// Free slots, used slots, no slot free; the first free slot from vp_Start (0xFFFF none).
u16 sms2_6GetNumOfMeFreeSlot();
u8 sms2_20GetTotalNumOfMeUsedRecord();
bool sms2_5IsMeMemoryFull();
u16 sms3_41SearchMeEmptyEntry(u16 vp_Start);

// ---- What the supervisor tells and asks the applications above it ----------------------------
// The messaging application's lists and indicators, registered at its start (null takes the
// record back); with none registered nothing is listed or drawn.
typedef struct st_spm_MessagingApp {
  void (*p_InitMenuTable)(u8 vp_Mode);  // the lists cleared at EF SMS's init (1: its first init)
  // A card record's image (t_spm_RecordImage) inserted with its record number and storage (0 the card).
  void (*p_InsertMsgIntoMenuTable)(const void* pp_Image, u8 vp_Position, u8 vp_Storage);
  void (*p_UpdateLookFlag)(u8 vp_Flags);
  void (*p_CtrlMsgIcon)();
} t_spm_MessagingApp;
void spm9_SetMessagingApp(const t_spm_MessagingApp* pp_Record);
void spm9_InitMenuTable(u8 vp_Mode);
void spm9_InsertMsgIntoMenuTable(const void* pp_Image, u8 vp_Position, u8 vp_Storage);
void spm9_UpdateLookFlag(u8 vp_Flags);
void spm9_CtrlMsgIcon();
// Whether the packet service is attached as the data call manager knows it (a message asked on
// GPRS then goes on GPRS), asked of the manager that registered (at its start); false (the
// circuit-switched bearer) with none.
typedef bool (*t_spm_GprsAvailable)();
void spm9_SetGprsAvailable(t_spm_GprsAvailable pp_Query);
bool spm9_GprsAvailable();
// The browser's acceptance of WAP push messages (its settings' rule), asked before a WAP push or
// an over-the-air settings message is delivered: true refuses the push from the service centre
// `pp_Sca` (its digits as text, '+' first for an international number). Registered by the WAP
// settings at the start; with none every push is accepted.
typedef bool (*t_spm_WapPushFilter)(const char* pp_Sca);
void spm9_SetWapPushFilter(t_spm_WapPushFilter pp_Filter);
// The service centre of the default message parameters (EF SMSP) as text into `pp_Out` (at most
// vp_Size - 1 characters); false, with "" there, when the card gives none.
bool spm9_ServiceCentreInUse(char* pp_Out, u32 vp_Size);
