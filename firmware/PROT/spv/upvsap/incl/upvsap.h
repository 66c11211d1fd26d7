// SIM file table, access rights and SIM access requests: what other modules call.
//
// Every SIM file the supervisors use is named by a one-octet index into
// a_upv_StatusOfFile (directories 0-7, elementary files 8-69, service entries
// without a file 70-80). Each row keeps what is known of the file on the
// inserted card; the access test below decides whether a request may go out
// and whether the SIM access process (20) or the SIM memory manager (47)
// serves it. The SIM access process is the only writer of the rows while a
// card is active (under a kernel region); other tasks read them without a lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

// ---- File indexes ------------------------------------------------------------------------------
inline constexpr u8 UPV_MF = 0, UPV_DF_TELECOM = 1, UPV_DF_7F66 = 2, UPV_DF_GSM = 3, UPV_DF_7F43 = 4, UPV_DF_7F40 = 5,
                    UPV_DF_DCS1800 = 6, UPV_DF_5F30 = 7;
inline constexpr u8 UPV_EF_ICCID = 8, UPV_EF_ELP = 10, UPV_EF_ADN = 11, UPV_EF_FDN = 12, UPV_EF_SMS = 13,
                    UPV_EF_MSISDN = 15, UPV_EF_BDN = 21, UPV_EF_SMSP = 23, UPV_EF_SMSS = 24, UPV_EF_PLMNSEL = 27,
                    UPV_EF_PUCT = 31, UPV_EF_CBMI = 32, UPV_EF_SPN = 33, UPV_EF_KC_GPRS = 35, UPV_EF_LOCI_GPRS = 36,
                    UPV_EF_ACMMAX = 37, UPV_EF_ACM = 38, UPV_EF_ECC = 39, UPV_EF_CPHS_INFO = 40, UPV_EF_LP = 49,
                    UPV_EF_IMSI = 50, UPV_EF_KC = 51, UPV_EF_HPLMN = 52, UPV_EF_SST = 53, UPV_EF_BCCH = 54,
                    UPV_EF_ACC = 55, UPV_EF_FPLMN = 56, UPV_EF_LOCI = 57, UPV_EF_AD = 58, UPV_EF_PHASE = 59,
                    UPV_EF_PNN = 61, UPV_EF_OPL = 62, UPV_EF_ACTING_HPLMN = 69, UPV_SVC_CHV1_DISABLE = 70,
                    UPV_SVC_AOC = 80;
inline constexpr u8 UPV_NB_FILES = 81;
inline constexpr u8 UPV_NO_FILE = 70;  // "no directory / file selected" for the SIM access process

// Flags of the index argument of the access test.
inline constexpr u16 UPV_FOR_WRITING = 0x8000, UPV_IGNORE_SMM = 0x4000;

// ---- SIM access (process 20): binary reads and updates by file index, GSM algorithm ----
// Requests go to the head of the process's mailbox. Bodies: READ_REQ the file
// index; UPDATE_REQ the index, the data length (two octets, high first) and the
// data; every answer the index first, a READ_CNF followed by the length (two
// octets, high first) and the data. RUN_GSM_ALGO_REQ: index 3, RAND (16); its
// CNF: index, SRES (4), Kc (8), then what followed RAND in the request.
inline constexpr u16 MOBI_SAP_RUN_GSM_ALGO_REQ = 0x14C0, MOBI_SAP_RUN_GSM_ALGO_CNF = 0x14C1,
                     MOBI_SAP_RUN_GSM_ALGO_ERR = 0x14C2, MOBI_SAP_BINARY_READ_REQ = 0x14C8,
                     MOBI_SAP_BINARY_READ_CNF = 0x14C9, MOBI_SAP_BINARY_READ_ERR = 0x14CA,
                     MOBI_SAP_BINARY_UPDATE_REQ = 0x14D0, MOBI_SAP_BINARY_UPDATE_CNF = 0x14D1,
                     MOBI_SAP_BINARY_UPDATE_ERR = 0x14D2;
// CHV verification: `v_PinId` u8 (1 CHV1, 2 CHV2), `a_PinCode` u8[8] (digits, 0xFF padded);
// confirmed with `v_PinId`, refused with `v_PinId`, SW1, SW2 (0, 0 when the card was not asked).
inline constexpr u16 MOBI_SAP_PIN_VERIFY_REQ = 0x1428, MOBI_SAP_PIN_VERIFY_CNF = 0x1429,
                     MOBI_SAP_PIN_VERIFY_ERR = 0x142A;
// Body sizes of MM's requests (whole messages of 28, 12 and 268 octets with the header).
inline constexpr u16 MOBI_SAP_RUN_GSM_ALGO_REQ_BODY = 20, MOBI_SAP_BINARY_READ_REQ_BODY = 4,
                     MOBI_SAP_BINARY_UPDATE_REQ_BODY = 260;
inline constexpr u8 MOBI_SAP_GSM_ALGO_INDEX = 3;

// ---- The whole SIM access request family (process 20) ------------------------------------------
// A confirmation is the request's type + 1, an error + 2 with a t_sap_MobiErr body.
// Bodies (after the header): see the SIM access process's README.
inline constexpr u16 MOBI_SAP_SIM_CARD_IN_IND = 0x1403, MOBI_SAP_SIM_CARD_OUT_IND = 0x140B, MOBI_SAP_ERROR_IND = 0x1413,
                     MOBI_SAP_ACTIVATE_CARD_REQ = 0x1418, MOBI_SAP_DEACTIVATE_CARD_REQ = 0x1420,
                     MOBI_SAP_PIN_UNBLOCK_REQ = 0x1430, MOBI_SAP_PIN_CHANGE_REQ = 0x1438,
                     MOBI_SAP_PIN_ENABLE_REQ = 0x1440, MOBI_SAP_PIN_DISABLE_REQ = 0x1448,
                     MOBI_SAP_FILE_INVALIDATE_REQ = 0x1450, MOBI_SAP_FILE_REHABILITATE_REQ = 0x1458,
                     MOBI_SAP_SIM_SESSION_REQ = 0x1468, MOBI_SAP_ENVELOPE_REQ = 0x1478,
                     MOBI_SAP_TERMINAL_PROFILE_REQ = 0x1480, MOBI_SAP_TERMINAL_RESPONSE_REQ = 0x1488,
                     MOBI_SAP_SIM_TOOLKIT_IND = 0x1493, MOBI_SAP_PROACTIVE_POLLING_REQ = 0x1498,
                     MOBI_SAP_FILE_ENQUIRE_REQ = 0x14A0, MOBI_SAP_RECORD_INCREASE_REQ = 0x14A8,
                     MOBI_SAP_RECORD_READ_REQ = 0x14B0, MOBI_SAP_RECORD_UPDATE_REQ = 0x14B8,
                     MOBI_SAP_SMART_CARD_AVAILABLE_INFO_REQ = 0x14E0, MOBI_SAP_SMART_CARD_AVAILABLE_INFO_IND = 0x14E3;
// MOBI_SAP_SIM_PRESENCE_DETECTION_REQ 0x1470 is in henif.h (the environment manager sends it).
inline constexpr u16 MOBI_SAP_CNF = 1, MOBI_SAP_ERR = 2;  // added to a request's type
// Body of every SIM access error: the file index, the cause select (0x47 'G': SW1 and SW2
// are the card's status words; 0x46 'F' the card failed or is gone, SW1 the driver's error
// type or 0; 0x49 'I' the request was refused, SW1 the reason: 1 malformed, 2 no such file,
// 3 not a digit in a code), SW1, SW2.
// The error's layout, the kernel header then these four octets, is the supervisor library's
// t_sap_MobiErr (upv0fct.h); it is defined there once.
inline constexpr u8 SAP_CAUSE_CARD = 0x47, SAP_CAUSE_FAILURE = 0x46, SAP_CAUSE_INVALID = 0x49, SAP_CAUSE_HARD = 0x48;
// MOBI_SAP_TERMINAL_PROFILE_ERR's cause select when the download failed in the transmission (the
// card did not answer in time): the access process activates the card again and retries.
inline constexpr u8 SAP_CAUSE_PROFILE_RETRY = 1;

// ---- File status rows -------------------------------------------------------------------------
// v_Fields, from the most significant bit: v_Activation (15-14: 0 not known, 1
// absent or not usable, 2 present and activated), v_Invalidation (13-12: 0 not
// known, 1 invalidated, 2 not invalidated), v_InvBit3 (11-10: 2 readable and
// updatable while invalidated, 1 not), v_Rfu (9), v_MandatoryFile (8),
// v_AccessRead (7-4) and v_AccessWrite (3-0): 0 always, 1 CHV1, 2 CHV2, 3
// never or administrative (4: not known yet).
typedef struct s_upv_FileStatus {
  u16 v_FileId;
  u16 v_Fields;
} t_upv_FileStatus;
extern t_upv_FileStatus a_upv_StatusOfFile[UPV_NB_FILES];

u8 upv1_GetActivation(u8 vp_Index);
u8 upv1_GetInvalidation(u8 vp_Index);
u8 upv1_GetAccessRead(u8 vp_Index);
u8 upv1_GetAccessWrite(u8 vp_Index);
void upv1_SetActivation(u8 vp_Index, u8 vp_Value);
void upv1_SetInvalidation(u8 vp_Index, u8 vp_Value);
// The directory index holding a file (0 for the MF and the files under it), and
// whether the index names a directory; false for an index without a file.
bool upv1_ParentDirectory(u8 vp_Index, u8* pp_Parent);
bool upv1_IsDirectory(u8 vp_Index);
// Every row back to its start value (a new card, or no card).
void upv1_1InitFileTable();

// ---- Card and access rights -------------------------------------------------------------------
extern u8 v_upv_SimPhase;   // the card's phase octet (2 and above: phase 2 or later)
extern u8 v_upv_PhaseCPHS;  // CPHS phase (0: none)
// EF AD's first octet, the card's administrative operation mode (0 while unread), as the access
// process read it at the card's start (it writes it; the value stays until another card's EF AD
// is read).
// 128 makes the CM router map MM causes 0, 14 and 15 of a call to 44, not 43, and the call
// supervisor answer a bearer refusal 26 with 88.
extern u8 v_upv_SimConfig;
u8 upv1_21GetSimConfig();
typedef struct st_upv_SimAccessRights {
  u8 v_SimAccess;   // 0 no SIM access, 1 restricted, 2 full
  u8 v_Chv1Status;  // CHV1 verified or disabled
  u8 v_Chv2Status;  // CHV2 verified
} t_upv_SimAccessRights;
extern t_upv_SimAccessRights s_upv_SimAccessRights;
typedef struct st_upv_SimFlags {
  u8 v_ImsiValid, v_Als, v_NewSimCard;
} t_upv_SimFlags;
extern t_upv_SimFlags s_upv_SimFlags;
// ---- The SIM memory manager's files -----------------------------------------------------------
// Files kept in blocks of the flash parameter store: the access test sends
// their requests to the SIM memory manager when the card lacks them or the file
// needs special treatment for the direction. v_Fields from the most
// significant bit: special reading (7), special writing (6), read-confirmation
// builder (5-4: 0 binary, 2 record), default read condition (3-2), default
// write condition (1-0). Ended by a row with index 255.
typedef struct st_smm_ConversionTable {
  u8 v_IndexId;
  u8 v_MaxRecordNum;  // 255 for a transparent file
  u16 v_FirstBlockName;
  u8 v_SimFileLength;
  u8 v_EepromFileLength;
  u8 v_Fields;
} t_smm_ConversionTable;
extern const t_smm_ConversionTable ar_smm_ConversionTable[8];
// The row of a file, none when the memory manager does not keep it.
const t_smm_ConversionTable* upv1_SmmRow(u8 vp_Index);

// ---- Access decisions ------------------------------------------------------------------------
// The activation status of a file for a request (vp_Index with UPV_FOR_WRITING
// and UPV_IGNORE_SMM): 0 no SIM access, 1 not available, 2 on the card; 0x8002 a
// file the memory manager serves, 0x8000 no access at all.
u16 upv1_8ActivationStatus(u16 vp_IndexAndFlags);
// The verdict and the receiver (20 or 47): 0 not accessible, 1 not available, 2
// allowed, 65/66 CHV1 needed / verified, 129/130 the same for CHV2. A verdict
// whose low nibble is 2 means "allowed".
u8 upv1_9TestSimAccessFile(u16 vp_IndexAndFlags, u8* pp_Receiver);
u8 upv1_13TestAllAccessFiles(u16 vp_IndexAndFlags);
bool upv1_19ExistingSimFile(u8 vp_Index);
bool upv1_11FdnRestrictedMode();
bool upv1_12BdnRestrictedMode();
u8 upv1_14FdnChangeMode();
u8 upv1_10AcmFileIncrease();
// Sets v_Activation of a group: 1 DF TELECOM's files, 2 7F66's, 4 7F43's, 5
// 7F40's, 7 5F30's, 40 the CPHS files, 53 the files of the service table, 82
// every row; 3 and 6 nothing.
void upv1_7ServicesInit(u8 vp_Group, u8 vp_Value);
// The service table (index 53) or the CPHS information file (index 40) of the card.
void upv1_6SmcSvcSetup(u8 vp_Index, const u8* pp_Data, u16 vp_Length);
// A file's GET RESPONSE (null: the file is not on the card).
void upv1_20FileStatusUpdate(const u8* pp_Response, u16 vp_Length, u8 vp_Index);

// ---- Request builders ------------------------------------------------------------------------
// Bodies (behind the 8-octet header): record read {index, record}; record
// update {index, record, record length, 255 data octets padded with 0xFF};
// binary read {index}; binary update {index, length u16 high first (at most
// 255), 255 data octets padded with 0xFF}; file enquire {index, pattern length,
// pattern[16]}. Each sends from the transmitter's instance 0.
void upv1_0SimFileEnquireReq(u8 vp_Process, u8 vp_IndexId, u8 vp_SeekPattLen, const u8* pp_SeekPattern);
void upv1_2SimBinaryUpdReq(u8 vp_Tx, u8 vp_Rx, t_OperationType vp_Op, u8 vp_Index, u16 vp_DataLength, const u8* pp_Data,
                           u16 vp_FileLength);
void upv1_3SimRecordReadReq(u8 vp_Tx, u8 vp_Rx, t_OperationType vp_Op, u8 vp_Index, u8 vp_Record);
void upv1_4SimRecordUpdReq(u8 vp_Tx, u8 vp_Rx, t_OperationType vp_Op, u8 vp_Index, u8 vp_Record, u16 vp_DataLength,
                           const u8* pp_Data, u8 vp_RecordLength);
void upv1_5SendBasicCommand(u8 vp_Tx, u8 vp_Rx, t_OperationType vp_Op, u8 vp_Index);
// Test the access and, when allowed, send to the receiver chosen with the
// operation type receiver << 8 | 0xC8 / 0xD0 / 0xB0 / 0xB8; whether it was sent.
bool upv1_15SimAllowedBinaryReadReq(u8 vp_Tx, u8 vp_Index);
bool upv1_16SimAllowedBinaryUpdReq(u8 vp_Tx, u8 vp_Index, u16 vp_DataLength, const u8* pp_Data, u16 vp_FileLength);
bool upv1_17SimAllowedRecordReadReq(u8 vp_Tx, u8 vp_Index, u8 vp_Record);
bool upv1_18SimAllowedRecordUpdReq(u8 vp_Tx, u8 vp_Index, u8 vp_Record, u16 vp_DataLength, const u8* pp_Data,
                                   u8 vp_RecordLength);
