// Directory supervisor SPD (process 42): the SIM number lists (ADN, FDN, MSISDN, mailbox
// numbers, SDN, information numbers, BDN with their extension and capability files) kept in
// one RAM image with a name view and a number view; read, search, save and delete through
// the APPI_DIR family; the fixed-dialling check the access process asks for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basictypes.h"
#include "rtkgener.h"
#include "upv3bcd.h"

extern const t_OperationDescriptor a_spd_InitProcess[];  // initial state
void spd0_0InitInstance();                               // creates the process instance
// The handset's phonebook (the application above) sorts its index by name when a list status
// asks for the initial sort (mode 2): it registers its sort at its start (null takes it back);
// with none registered nothing is sorted.
typedef void (*t_spd_PhonebookSort)();
void spd0_2SetPhonebookSort(t_spd_PhonebookSort pp_Sort);
// The phone-number level of the number searches; the phonebook sets it to 1 once the mailbox
// list's status is known.
void spd_SetPhoneNumLevel(u8 vp_Level);

// ---- APPI_DIR family (interface 0x2A) -------------------------------------------------------
// A request's answers: its type with the low three bits 1 (CNF) or 2 (ERR).
inline constexpr u16 APPI_DIR_CHANGE_MODE_REQ = 0x2A00, APPI_DIR_CHANGE_MODE_CNF = 0x2A01,
                     APPI_DIR_CHANGE_MODE_ERR = 0x2A02, APPI_DIR_CHANGE_MODE_IND = 0x2A03,
                     APPI_DIR_CHECK_PHONE_NUMBER_REQ = 0x2A08, APPI_DIR_CHECK_PHONE_NUMBER_CNF = 0x2A09,
                     APPI_DIR_CHECK_PHONE_NUMBER_ERR = 0x2A0A, APPI_DIR_DELETE_REQ = 0x2A10,
                     APPI_DIR_DELETE_CNF = 0x2A11, APPI_DIR_DELETE_ERR = 0x2A12, APPI_DIR_LIST_STATUS_REQ = 0x2A18,
                     APPI_DIR_LIST_STATUS_CNF = 0x2A19, APPI_DIR_LIST_STATUS_ERR = 0x2A1A,
                     APPI_DIR_LIST_STATUS_IND = 0x2A1B, APPI_DIR_READ_REQ = 0x2A20, APPI_DIR_READ_CNF = 0x2A21,
                     APPI_DIR_READ_ERR = 0x2A22, APPI_DIR_READ_NEXT_REQ = 0x2A28, APPI_DIR_READ_PREVIOUS_REQ = 0x2A30,
                     APPI_DIR_RESTRICTION_REQ = 0x2A38, APPI_DIR_RESTRICTION_CNF = 0x2A39, APPI_DIR_SAVE_REQ = 0x2A40,
                     APPI_DIR_SAVE_CNF = 0x2A41, APPI_DIR_SAVE_ERR = 0x2A42, APPI_DIR_SERVICES_REQ = 0x2A48,
                     APPI_DIR_SERVICES_CNF = 0x2A49, APPI_DIR_SERVICES_IND = 0x2A4B,
                     APPI_DIR_COMPAR_METHOD_READ_REQ = 0x2A50, APPI_DIR_COMPAR_METHOD_READ_CNF = 0x2A51,
                     APPI_DIR_COMPAR_METHOD_READ_ERR = 0x2A52, APPI_DIR_COMPAR_METHOD_UPD_REQ = 0x2A58,
                     APPI_DIR_COMPAR_METHOD_UPD_CNF = 0x2A59, APPI_DIR_COMPAR_METHOD_UPD_ERR = 0x2A5A,
                     APPI_DIR_ACTIVATION_REQ = 0x2A60, APPI_DIR_ACTIVATION_CNF = 0x2A61,
                     APPI_DIR_ACTIVATION_ERR = 0x2A62;
// Comparison-method requests: {BDN record[, method]}; CNF {record, method}; ERR {cause select,
// cause, record}.

// List bits of v_ListTypeOnAppi (several bits read as one combined list).
inline constexpr u16 SPD_APPI_ADN = 0x0001, SPD_APPI_FDN = 0x0002, SPD_APPI_MSISDN = 0x0004, SPD_APPI_MBOXN = 0x0008,
                     SPD_APPI_SDN = 0x0010, SPD_APPI_BDN = 0x0020, SPD_APPI_INFNB = 0x0040;
// The six call sub-lists (list types 15-20); 15, 16 and 18 hold up to 20 entries, the others none.
inline constexpr u16 SPD_APPI_CALLS_15 = 0x0100, SPD_APPI_CALLS_16 = 0x0200, SPD_APPI_CALLS_17 = 0x0400,
                     SPD_APPI_CALLS_18 = 0x0800, SPD_APPI_CALLS_19 = 0x1000, SPD_APPI_CALLS_20 = 0x2000,
                     SPD_APPI_CALLS = 0x3F00;

// Error causes (cause select 16; 0x47 with the card's cause for a SIM failure).
inline constexpr u8 SPD_CAUSE_SELECT = 16, SPD_CAUSE_SELECT_SIM = 0x47;
inline constexpr u8 SPD_ERR_STRING = 6, SPD_ERR_INIT_INTERRUPTED = 7, SPD_ERR_SIM_READ = 71, SPD_ERR_LIST_FULL = 72,
                    SPD_ERR_NO_CCP = 73, SPD_ERR_NO_EXT = 74, SPD_ERR_LIST_TYPE = 75, SPD_ERR_RESEARCH = 76,
                    SPD_ERR_NOT_FOUND = 77, SPD_ERR_NOT_VALID = 78, SPD_ERR_PENDING = 79, SPD_ERR_UNAVAILABLE = 81,
                    SPD_ERR_INITIALISING = 82, SPD_ERR_NOT_READ = 83, SPD_ERR_FDN_REFUSED = 84, SPD_ERR_NO_FDN = 85,
                    SPD_ERR_BDN_OFF = 88;
// Positions in the information-number tree.
inline constexpr u8 SPD_ERR_NO_CHILD = 202, SPD_ERR_NO_PARENT = 203, SPD_ERR_EMPTY_INFNB = 204,
                    SPD_ERR_INFNB_RESEARCH = 205;

// A record in the application's form: date, number as text, bearer capability, name
// (alphabet 4 text of at most 50 characters, 2 UCS-2 in the application's form).
typedef struct st_spd_RecordAppi {
  char a_Datation[4];
  t_upv_PhoneNumber s_PhoneNum;
  t_upv_Bc s_Bearer;
  u8 v_Alphabet;
  char a_Name[51];
} t_spd_RecordAppi;

typedef struct st_spd_AppiReadReq {
  u16 v_ListTypeOnAppi;
  u16 v_RecordId;
  u8 v_ResearchType;
  u8 v_Alphabet;
  char a_SearchedString[42];
  char a_SearchedString_Initials[40];
} t_spd_AppiReadReq;

typedef struct st_spd_AppiReadCnf {
  u16 v_ListTypeOnAppi;
  u16 v_RecordId;
  u8 v_ResearchType;
  u8 v_Alphabet;
  char a_SearchedString[42];
  u16 v_RecordIdAlpha;        // rank in the name order, 0xFFFF none
  u16 v_ListTypeNotCombined;  // the list bit of the record's list
  u8 v_RecordIdPhysical;
  u8 v_RecordValid;  // 0 valid, 1 unreadable, 8/9 extension, 4/5 capability not usable
  u16 v_RecordIdPhoneNum;
  u16 v_NbSelectedRecords;  // number-search subset size (type 21), else 0xFFFF
  u8 v_InfNb_NumberType;
  u8 v_InfNb_NetworkSpecificIndicator;
  u8 v_InfNb_PremiumServiceRate;
  u8 v_InfNb_IndexLevel;
  t_spd_RecordAppi s_Record;
} t_spd_AppiReadCnf;

typedef struct st_spd_AppiReadErr {
  u8 v_CauseSelect;
  u8 v_Cause;
  u16 v_ListTypeOnAppi;
  u16 v_RecordId;
  u8 v_ResearchType;
} t_spd_AppiReadErr;

typedef struct st_spd_AppiSaveReq {
  u16 v_ListTypeOnAppi;
  u8 v_RecordIdPhysical;  // 0: the first free record
  u8 v_Spare;
  t_spd_RecordAppi s_Record;
} t_spd_AppiSaveReq;

typedef struct st_spd_AppiDeleteReq {
  u16 v_ListTypeOnAppi;
  u8 v_RecordIdPhysical;
} t_spd_AppiDeleteReq;

typedef struct st_spd_AppiSaveCnf {
  u16 v_ListTypeOnAppi;
  u8 v_RecordIdPhysical;
  u8 v_Spare;
  u16 v_RecordIdAlpha;
  u16 v_ListTypeNotCombined;  // save only
} t_spd_AppiSaveCnf;

typedef struct st_spd_AppiSaveErr {
  u8 v_CauseSelect;
  u8 v_Cause;
  u16 v_ListTypeOnAppi;
  u8 v_RecordIdPhysical;
} t_spd_AppiSaveErr;

typedef struct st_spd_AppiListStatusReq {
  u16 v_ListTypeOnAppi;
  u8 v_InitialSortMode;
} t_spd_AppiListStatusReq;

// The list-status confirmation and indication (24 octets).
typedef struct st_spd_AppiListStatus {
  u16 v_ListTypeOnAppi;
  u8 v_NbTotalRecordInListVisible;
  u8 v_NbTotalRecordInListSIM;
  u8 v_NbFullRecordInList;
  u8 v_NbUCS2RecordInList;
  u8 v_PhoneNumberLengthAllowed;  // 41 with an accessible extension file, else 21
  u8 v_NameLength;
  u8 v_BcAllowed;
  u8 v_FirstInList;
  u8 v_LastInList;
  u8 v_FirstFreeInList;
  u8 a_Spare[12];
} t_spd_AppiListStatus;

typedef struct st_spd_AppiChangeModeReq {
  u8 v_Mode;    // 0 fixed dialling, 1 barred dialling
  u8 v_Status;  // 0 switch on, 1 switch off
  u8 v_RestrictionLength;
} t_spd_AppiChangeModeReq;

// The RAM image and the views, for tests and the benchmark to look at (read only).
inline constexpr u16 SPD_IMAGE_SIZE = 50000;
inline constexpr u8 SPD_NB_LISTS = 15;  // list types 0-14
typedef struct st_spd_ListConfig {
  u8* p_RamAddress;
  u8 v_VisibleSize;
  u8 v_RealSize;
  u8 v_NbFull;
  u8 v_NbUCS2;
  u8 v_FirstFreeInList;
  u8 v_FirstInList;
  u8 v_LastInList;
  u8 v_NameLength;
  u8 v_SIMNameLength;
  u8 v_InitFlag;  // 'S' to be read, 'R' being read, 'P' present, 'Q' unavailable
} t_spd_ListConfig;
extern t_spd_ListConfig a_spd_ListConfig[SPD_NB_LISTS];
extern u8 a_spd_Phonebook[SPD_IMAGE_SIZE];
extern u16 v_spd_NbSortRecord;
// Name view entry {list, RAM index}; number view entry {symbol set u16, RAM index, list << 4 | level}.
u8* spd4_NameView();
u8* spd4_NumberView();
u16 spd4_ViewCapacity();

// ---- Call lists (list type 14) ----------------------------------------------------------------
// Parameter-store blocks: the order table, then one block per entry (position 1-60).
inline constexpr u16 SPD_CLIST_ORDER_BLOCK = 0x0C01;
inline constexpr u8 SPD_CLIST_SIZE = 60, SPD_NB_SUBLISTS = 6, SPD_FIRST_SUBLIST = 15;
inline constexpr u16 spd_ClistBlock(u8 vp_Position) { return static_cast<u16>(SPD_CLIST_ORDER_BLOCK + vp_Position); }
// An entry of the order table in RAM, most recent first.
typedef struct st_spd_RecordRAMEeprom {
  u8 v_RamLink;      // RAM index of the linked directory record, 0xFF none
  u8 v_ListType;     // its list, 0xFF none, 254 searched without result
  u8 v_PosAndUcs2;   // bit 7: the linked name needs the zoom; bits 0-6: block position 1-60, 127 none
  u8 v_SubListType;  // 15-20, 0xFF unused
} t_spd_RecordRAMEeprom;
// An entry as the parameter store keeps it (35 octets of its block, 0xFF after).
typedef struct st_spd_RecordEeprom {
  u8 a_Datation[4];
  u8 a_BcdPhoneNum[22];  // length, TON/NPI, digits (GSM 04.08 10.5.4.7)
  u8 a_BcList[9];        // bearer capability: length and 8 octets
} t_spd_RecordEeprom;
static_assert(sizeof(t_spd_RecordEeprom) == 35);
extern t_spd_RecordRAMEeprom a_spd_CLIST[SPD_CLIST_SIZE];
extern u8 a_spd_EepromListConfig[SPD_NB_SUBLISTS];     // entries per sub-list
extern u8 a_spd_CallsListUcs2Config[SPD_NB_SUBLISTS];  // UCS-2 marks per sub-list
extern const u8 a_spd_SubListsMaxNumberOfElements[SPD_NB_SUBLISTS];
// Set when a new card came (the call lists were emptied); the cell broadcast supervisor
// clears it when it has reset its own lists.
extern u8 gv_FlagNewSIM;
