// Phonebook store SMPB (process 81): what other modules call. The handset's own phonebook of
// at most 300 records, its request family and its index (the PC-suite phonebook commands and
// the directory supervisor use them).
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"
#include "smbfile.h"
#include "smbidx.h"
#include "upv3bcd.h"

extern const t_OperationDescriptor ar_smb_Init[];  // initial state
void smb0_0InitInstance();                         // creates the process instance

// ---- MAPI_SMPB family (APPI header; one answer per request) -----------------------------------
inline constexpr u16 MAPI_SMPB_DELETE_REQ = 0x5100, MAPI_SMPB_DELETE_CNF = 0x5101, MAPI_SMPB_DELETE_ERR = 0x5102,
                     MAPI_SMPB_READ_REQ = 0x5108, MAPI_SMPB_READ_CNF = 0x5109, MAPI_SMPB_READ_ERR = 0x510A,
                     MAPI_SMPB_SAVE_REQ = 0x5120, MAPI_SMPB_SAVE_CNF = 0x5121, MAPI_SMPB_SAVE_ERR = 0x5122,
                     MAPI_SMPB_LIST_STATUS_REQ = 0x5148, MAPI_SMPB_LIST_STATUS_CNF = 0x5149,
                     MAPI_SMPB_LIST_STATUS_ERR = 0x514A;
// The phonebook application's further requests: the copy of the card's ADN list into the store and
// its stop, the stop of a delete-all, the copy of a record to the card, the searches by a
// setting's value and by e-mail address.
inline constexpr u16 MAPI_SMPB_COMPLETE_COPY_REQ = 0x5110, MAPI_SMPB_COMPLETE_COPY_CNF = 0x5111,
                     MAPI_SMPB_COMPLETE_COPY_ERR = 0x5112, MAPI_SMPB_ABORT_COMPLETE_COPY_REQ = 0x5118,
                     MAPI_SMPB_ABORT_COMPLETE_COPY_CNF = 0x5119, MAPI_SMPB_ABORT_DELETE_ALL_REQ = 0x5128,
                     MAPI_SMPB_ABORT_DELETE_ALL_CNF = 0x5129, MAPI_SMPB_COPY_TO_SIM_REQ = 0x5130,
                     MAPI_SMPB_COPY_TO_SIM_CNF = 0x5131, MAPI_SMPB_COPY_TO_SIM_ERR = 0x5132,
                     MAPI_SMPB_SEARCH_BY_SETTING_VALUE_REQ = 0x5138, MAPI_SMPB_SEARCH_BY_SETTING_VALUE_CNF = 0x5139,
                     MAPI_SMPB_SEARCH_BY_SETTING_VALUE_ERR = 0x513A, MAPI_SMPB_SEARCH_BY_EMAIL_REQ = 0x5140,
                     MAPI_SMPB_SEARCH_BY_EMAIL_CNF = 0x5141, MAPI_SMPB_SEARCH_BY_EMAIL_ERR = 0x5142;
inline constexpr u16 SMPB_FIXED_TOTAL_INDEX = 300;
inline constexpr u16 SMPB_NO_RECORD = 0xFFFF;

// The empty record a save starts from: numbers empty with kinds and type 0xFF, default number 1,
// settings 0xFF, application identifiers 0xFFFF.
void smb_EmptyRecord(t_smb_RecordSmartMapi* pp_Record);

// The list of the handset's phonebook in the requests.
inline constexpr u8 SMPB_LIST_PHONEBOOK = 1;
// Research types: 2 the record given (its logical identifier), 3 the follow-on read of a listing
// (the record given, the search text "CF" in UCS-2 marking the continuation).
inline constexpr u8 SMPB_RESEARCH_RECORD = 2, SMPB_RESEARCH_NEXT = 3;
// The alphabet octet of each read form, and the follow-on read's search text: the coding octet
// 0x80 (UCS-2), then "CF" as big-endian UCS-2 characters.
inline constexpr u8 SMPB_ALPHABET_RECORD = 0, SMPB_ALPHABET_NEXT = 2;
inline constexpr u8 k_smb_NextSearchText[] = {0x80, 0x00, 'C', 0x00, 'F'};

// MAPI_SMPB_LIST_STATUS_REQ {list type}; its confirmation {list type, records used, records with
// a UCS-2 name}.
typedef struct st_smb_ListStatusCnf {
  u8 v_ListType;
  u8 v_Gap;
  u16 v_NbRecord;
  u16 v_NbUcs2Record;
} t_smb_ListStatusCnf;
// MAPI_SMPB_READ_REQ: {list type, research type, record (logical identifier), alphabet, search
// text}; the confirmation carries the logical and physical identifiers and the record, the error
// {cause, record}.
typedef struct st_smb_ReadReq {
  u8 v_ListType;
  u8 v_ResearchType;
  u16 v_RecordId;
  u8 v_Alphabet;
  u8 a_SearchText[41];
} t_smb_ReadReq;
typedef struct st_smb_ReadCnf {
  u16 v_LogicalId;
  u16 v_PhysicalId;
  t_smb_RecordSmartMapi s_Record;
} t_smb_ReadCnf;
// MAPI_SMPB_SAVE_REQ: {list type, research type, record (the physical identifier 1-300; 0: the
// first free one), record}; the confirmation {physical identifier}, the error {cause, record}.
typedef struct st_smb_SaveReq {
  u8 v_ListType;
  u8 v_ResearchType;
  u16 v_RecordId;
  t_smb_RecordSmartMapi s_Record;
} t_smb_SaveReq;
// MAPI_SMPB_DELETE_REQ: {list type, research type, record (logical identifier)}; the
// confirmation {physical identifier}, the error {cause, record}.
typedef struct st_smb_DeleteReq {
  u8 v_ListType;
  u8 v_ResearchType;
  u16 v_RecordId;
} t_smb_DeleteReq;
// The causes of the errors.
inline constexpr u8 SMPB_ERR_NOT_FOUND = 1, SMPB_ERR_FULL = 2, SMPB_ERR_INVALID = 3;
// The physical identifier (1-300, what the PC sees) to the logical one (the rank in the index,
// from 1) and back; SMPB_NO_RECORD when none.
u16 GetLogicalIdOfSMPBATP(u16 vp_PhysicalId);
u16 GetPhysicalIdOfSMPBATP(u16 vp_LogicalId);
void InitialIzeSMPBIndex();  // rebuilds the index (records in use, by identifier) before a listing
void SortSMPBATPIndex();     // the same index in name order (by the sort key of smbidx.h)
u16 SMPBTotalRecord();       // records in use
u16 SMPBFixedTotalIndex();   // the capacity (300)
// The physical identifier of the record at a position (from 1) of the name order the phonebook
// application's reads use, and back; SMPB_NO_RECORD when none.
u16 smb_PhysicalAtPosition(u16 vp_Position);
u16 smb_PositionOfPhysical(u16 vp_PhysicalId);

// ---- The phonebook application's request forms (told from the PC link's by their length) ------
// Read: list 1, the record (a position in the name order from 1; 0 with a search text), the
// research type, the text's alphabet (2: a name as 0x80, the character count, the upper-cased
// characters most significant octet first; 4: a number as its characters), the text and the
// initials. Research types: 1 the first record holding the number (compared from its last digit
// over SMPB_NUMBER_MATCH digits, or whole when shorter), 2 the record at the position, or with a
// name the first record in name order whose name is not below it, 3 the first record from the
// position on whose name equals the name, 4 as 2 with a name.
typedef struct st_smb_MapiReadReq {
  u16 v_ListType;
  u16 v_RecordId;
  u8 v_ResearchType;
  u8 v_Alphabet;
  u8 a_SearchedString[42];
  u8 a_SearchedString_Initials[40];
} t_smb_MapiReadReq;
static_assert(sizeof(t_smb_MapiReadReq) == 88, "the read request is 100 octets with the header");
inline constexpr u8 SMPB_RESEARCH_NUMBER = 1, SMPB_RESEARCH_SAME_NAME = 3, SMPB_RESEARCH_NAME = 4;
inline constexpr u8 SMPB_ALPHABET_UCS2 = 2, SMPB_ALPHABET_TEXT = 4, SMPB_UCS2_CODING = 0x80;
inline constexpr u8 SMPB_NUMBER_MATCH = 8;
// Its confirmation: the record's position in the name order and the record.
typedef struct st_smb_MapiReadCnf {
  u16 v_RecordId;
  u16 v_Gap;
  t_smb_RecordSmartMapi s_Record;
} t_smb_MapiReadCnf;
// Save: list 1, the record's position in the name order (0 adds a record), the record, the
// research type (2); the confirmation gives the saved record's position (v_RecordIdAlpha).
typedef struct st_smb_MapiSaveReq {
  u16 v_ListType;
  u16 v_RecordId;
  t_smb_RecordSmartMapi s_Record;
  u8 v_ResearchType;
} t_smb_MapiSaveReq;
typedef struct st_smb_MapiSaveCnf {
  u16 v_RecordIdAlpha;
  u16 v_RecordIdPhysical;
} t_smb_MapiSaveCnf;
// Delete: list 1, the record's position (0: every record), the research type (2).
typedef struct st_smb_MapiDeleteReq {
  u16 v_ListType;
  u16 v_RecordId;
  u8 v_ResearchType;
  u8 a_Spare[3];
} t_smb_MapiDeleteReq;
// List status: list 1, the initial sort mode (the store keeps its records in name order for these
// requests whatever the mode).
typedef struct st_smb_MapiListStatusReq {
  u16 v_ListType;
  u8 v_InitialSortMode;
  u8 a_Spare[3];
} t_smb_MapiListStatusReq;
// Copy of a record's number to the card.
typedef struct st_smb_MapiCopyToSimReq {
  u16 v_RecordId;
  u8 v_SmartListType;
  u8 v_PhoneNumberId;
  u8 a_Spare[4];
} t_smb_MapiCopyToSimReq;
// Search by a setting's value: the first record (from v_RecordId on, in name order) whose caller
// group (12), melody (13) or picture (14) is the value given.
typedef struct st_smb_MapiSearchBySettingValueReq {
  u8 v_TypeOfSearch;
  u8 v_Setting;
  u16 v_ApplicationId;
  char a_SettingFilename[45];
  u8 a_Name[42];
  u8 v_Gap;
  u16 v_RecordId;
} t_smb_MapiSearchBySettingValueReq;
inline constexpr u8 SMPB_SEARCH_GROUP = 12, SMPB_SEARCH_MELODY = 13, SMPB_SEARCH_PICTURE = 14;
// Search by e-mail address: a length octet, then the address.
typedef struct st_smb_MapiSearchByEmailReq {
  u16 v_CurrentRecordIndex;
  u8 v_SearchEmailId;
  u8 a_SearchedEmailAddress[75];
} t_smb_MapiSearchByEmailReq;
