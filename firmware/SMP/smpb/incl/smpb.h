// Phonebook store SMPB (process 81): what other modules call. The handset's own phonebook of
// at most 300 records, its request family and its index (the PC-suite phonebook commands and
// the directory supervisor use them).
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"

extern const t_OperationDescriptor ar_smb_Init[];  // initial state
void smb0_0InitInstance();                         // creates the process instance

// ---- MAPI_SMPB family (APPI header; one answer per request) -----------------------------------
inline constexpr u16 MAPI_SMPB_DELETE_REQ = 0x5100, MAPI_SMPB_DELETE_CNF = 0x5101, MAPI_SMPB_DELETE_ERR = 0x5102,
                     MAPI_SMPB_READ_REQ = 0x5108, MAPI_SMPB_READ_CNF = 0x5109, MAPI_SMPB_READ_ERR = 0x510A,
                     MAPI_SMPB_SAVE_REQ = 0x5120, MAPI_SMPB_SAVE_CNF = 0x5121, MAPI_SMPB_SAVE_ERR = 0x5122,
                     MAPI_SMPB_LIST_STATUS_REQ = 0x5148, MAPI_SMPB_LIST_STATUS_CNF = 0x5149;
inline constexpr u16 SMPB_FIXED_TOTAL_INDEX = 300;
inline constexpr u16 SMPB_NO_RECORD = 0xFFFF;

// A record: its physical identifier (1-300, 0 in a save: the first free one), the name (alphabet
// 4 text, 2 UCS-2 in the application's form) and the number as text ('+' first when international).
typedef struct st_smb_Record {
  u16 v_RecordId;
  u8 v_Alphabet;
  u8 v_Gap;
  char a_Name[51];
  char a_Number[43];
} t_smb_Record;
// MAPI_SMPB_READ_REQ: {record, research type (0 the record, 1 the next used one from it),
// alphabet, search text}; the confirmation carries the record, the error {cause, record}.
typedef struct st_smb_ReadReq {
  u16 v_RecordId;
  u8 v_ResearchType;
  u8 v_Alphabet;
  char a_SearchText[42];
} t_smb_ReadReq;
inline constexpr u8 SMPB_ERR_NOT_FOUND = 1, SMPB_ERR_FULL = 2, SMPB_ERR_INVALID = 3;

// The identifier the PC sees (the rank in the index, from 1) and back; SMPB_NO_RECORD when none.
u16 GetLogicalIdOfSMPBATP(u16 vp_PhysicalId);
u16 GetPhysicalIdOfSMPBATP(u16 vp_LogicalId);
void InitialIzeSMPBIndex();  // rebuilds the index (records in use, by identifier) before a listing
u16 SMPBTotalRecord();       // records in use
u16 SMPBFixedTotalIndex();   // the capacity (300)
void smb2_0SortSMPBIT();     // sorts the index by name
