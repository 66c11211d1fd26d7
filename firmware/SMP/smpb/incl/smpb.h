// Phonebook store SMPB (process 81): what other modules call. The handset's own phonebook of
// at most 300 records, its request family and its index (the PC-suite phonebook commands and
// the directory supervisor use them).
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"
#include "upv3bcd.h"

extern const t_OperationDescriptor ar_smb_Init[];  // initial state
void smb0_0InitInstance();                         // creates the process instance

// ---- MAPI_SMPB family (APPI header; one answer per request) -----------------------------------
inline constexpr u16 MAPI_SMPB_DELETE_REQ = 0x5100, MAPI_SMPB_DELETE_CNF = 0x5101, MAPI_SMPB_DELETE_ERR = 0x5102,
                     MAPI_SMPB_READ_REQ = 0x5108, MAPI_SMPB_READ_CNF = 0x5109, MAPI_SMPB_READ_ERR = 0x510A,
                     MAPI_SMPB_SAVE_REQ = 0x5120, MAPI_SMPB_SAVE_CNF = 0x5121, MAPI_SMPB_SAVE_ERR = 0x5122,
                     MAPI_SMPB_LIST_STATUS_REQ = 0x5148, MAPI_SMPB_LIST_STATUS_CNF = 0x5149;
inline constexpr u16 SMPB_FIXED_TOTAL_INDEX = 300;
inline constexpr u16 SMPB_NO_RECORD = 0xFFFF;

// A number of a record: the number (type of number and digits, '\0'-ended), its main and second
// kind (4-bit fields, 0xF when the number is empty; the PC link writes main kinds 4, 6 and 7).
typedef struct st_smb_SmartPhoneNumber {
  t_upv_PhoneNumber s_PhoneNum;
  u8 v_TypeMain : 4;
  u8 v_TypeSecond : 4;
} t_smb_SmartPhoneNumber;
inline constexpr u8 SMPB_NUMBERS = 3;
// Texts in UCS-2 with a length octet: octet 0 the count of characters, then the characters as
// octet pairs, most significant first (20 characters of a name, 50 of a note).
inline constexpr u8 SMPB_NAME_CHARS = 20, SMPB_NOTE_CHARS = 50;
// The e-mail addresses and the melody and picture file names: ASCII, '\0'-ended.
inline constexpr u8 SMPB_EMAIL_SIZE = 51, SMPB_FILE_NAME_SIZE = 45;
inline constexpr u8 SMPB_NO_SETTING = 0xFF;
inline constexpr u16 SMPB_NO_APPLICATION = 0xFFFF;
// The record of the handset's phonebook.
typedef struct st_smb_RecordSmartMapi {
  t_smb_SmartPhoneNumber a_Number[SMPB_NUMBERS];
  u16 v_LUID;  // the store's unique identifier of the record (given by the store on a save)
  u8 a_Name[42];
  u8 a_FirstName[42];
  u8 a_Note[102];
  char a_EmailAdress[SMPB_EMAIL_SIZE];
  char a_EmailAdress2[SMPB_EMAIL_SIZE];
  u8 v_Defaultnumber;  // 1-3: the number dialled first
  u8 v_NameNeedZoom;   // the display's marks: the text needs the large font (0 no)
  u8 v_FirstNameNeedZoom;
  u8 v_NoteNeedZoom;
  u8 v_CallerGroupSetting;  // settings 0xFF: none
  u8 v_MelodySetting;
  u16 v_MelodyApplicationId;  // 0xFFFF: none
  u16 v_GraphicApplicationId;
  u8 v_GraphicSetting;
  char a_MelodySetting[SMPB_FILE_NAME_SIZE];
  char a_GraphicSetting[SMPB_FILE_NAME_SIZE];
} t_smb_RecordSmartMapi;
static_assert(sizeof(t_smb_RecordSmartMapi::a_Name) >= 1 + 2 * SMPB_NAME_CHARS, "a name holds 20 characters");
static_assert(sizeof(t_smb_RecordSmartMapi::a_Note) >= 1 + 2 * SMPB_NOTE_CHARS, "a note holds 50 characters");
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
u16 SMPBTotalRecord();       // records in use
u16 SMPBFixedTotalIndex();   // the capacity (300)
void smb2_0SortSMPBIT();     // sorts the index by name
