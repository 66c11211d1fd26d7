// The inbox and outbox lists over both message stores (the card's records as the SMS supervisor
// mirrors them, a_spm_RecordImage, 1-based record numbers, and the handset's 100 slots): one
// entry per message as the person sees it, a single message or all stored parts of a
// concatenated one (3GPP TS 23.040 9.2.3.24.1/.8), whichever store each part lies in.
#pragma once

#include "basictypes.h"
#include "spmcodec.h"

inline constexpr u16 SMS_MENU_TABLE_SIZE = 150;  // 50 card records and 100 handset slots
inline constexpr u8 SMS_CONC_MAX = 12;           // parts joined into one entry
inline constexpr u8 SMS_LOCATION_SIM = 0, SMS_LOCATION_ME = 1, SMS_LOCATION_BOTH = 2, SMS_LOCATION_NONE = 0xFF;
inline constexpr u16 SMS_NO_POS = 0xFFFF;
inline constexpr u8 SMS_MENU_INBOX = 0, SMS_MENU_OUTBOX = 1;
inline constexpr u8 SMS_ADDRESS_MAX = 22, SMS_NAME_MAX = 242;
// The list lines' icons (the look engine's ids).
inline constexpr u16 ICON_SMS_ENVELOPE_ICON_CLOSE = 115, ICON_SMS_ENVELOPE_ICON_OPEN = 116,
                     ICON_SMS_ENVELOPE_ICON_QUESTION = 117;

typedef struct st_sms_ConcIndexTable {
  u16 v_AbsPos;   // SMS_NO_POS: no part at this position
  u8 v_Location;  // SMS_LOCATION_SIM / _ME, SMS_LOCATION_NONE
} t_sms_ConcIndexTable;

// The parts of one concatenated entry; position k holds sequence number k + 1.
typedef struct T_sms_ConcMsgInfo {
  char a_Oada[SMS_ADDRESS_MAX + 1];
  u16 v_ConcMsgRef;  // the low 8 bits of the header's reference
  u8 v_ConcMsgMax;   // 1 to 12
  u8 v_NbToReceive;  // positions holding no part (not yet received, or deleted)
  u8 v_MenuId;       // SMS_MENU_INBOX / _OUTBOX
  t_sms_ConcIndexTable* p_SmsIndexList;
  T_sms_ConcMsgInfo* p_Prev;
  T_sms_ConcMsgInfo* p_Next;
} t_sms_ConcMsgInfo;

typedef struct st_sms_MenuTable {
  u16 v_AbsPos;  // slot 0-99 or record 1-50; a concatenated entry's: the part that created it
  u8 v_Location;
  bool v_PhonebookSearched;  // v_Name is valid
  char a_OaDa[SMS_ADDRESS_MAX + 1];
  u8 v_Pad2;
  char v_Name[SMS_NAME_MAX + 1];
  t_sms_ConcMsgInfo* p_ConcMsgInfo;  // null for a single message
  u8 v_Mti;                          // first TPDU octet of the first part
  u8 v_Pad3;
} t_sms_MenuTable;

extern t_sms_MenuTable ga_sms_InboxMenuTable[SMS_MENU_TABLE_SIZE];
extern t_sms_MenuTable ga_sms_OutboxMenuTable[SMS_MENU_TABLE_SIZE];
extern u16 gv_NbInboxList;
extern t_sms_ConcMsgInfo* gv_SmsFirstConcMsgInfo;
extern t_sms_ConcMsgInfo* gv_SmsLastConcMsgInfo;
// The outbox count is sms_BoxCount(SMS_MENU_OUTBOX) (the look engine keeps its own gv_NbOutboxList).

// ---- Insertion and removal ---------------------------------------------------------------
// A handset part (its record in the card-record form, SPM_PDU_SIZE octets) or a card part (the
// supervisor's image of record vp_Position): 1 when the message is complete, 0 while parts are
// missing. A card record that is empty (another device may have emptied it) or a record that
// cannot be read is skipped with a trace and gives 0.
u8 sms3_24InsertMeMsg(const u8* pp_Record, u16 vp_Slot);
u8 sms3_23InsertSimMsg(const t_spm_RecordImage* pp_Image, u8 vp_Position);
// The stored message of slot vp_Slot read from the store and inserted.
u8 sms_InsertMeSlot(u16 vp_Slot);
// A whole entry removed (its handset parts' image status set to 0, its record freed).
void sms3_02SmsDeleteMsgFromMenuTable(u16 vp_Index, u8 vp_Box);
// Entry vp_Index removed from its table, the later ones moved up.
void sms3_25DeleteMenuTable(u16 vp_Index, u8 vp_Box);
// One part of an entry marked gone; whether every position of the entry is now empty.
void sms3_73DeleteIndexListbyAbsPos(u16 vp_Index, u8 vp_Box, u16 vp_Position, u8 vp_Location);
bool sms3_69CheckAllConcMsgDeleted(u16 vp_Index, u8 vp_Box);
void sms3_44DeleteSimIndexList(u16 vp_Index, u8 vp_Box);
// The first card part of an entry removed; the entry goes when no part is left.
void sms3_62DeleteAllSimInboxAndOutbox(u16 vp_Index, u8 vp_Box);
// Every list and record cleared, and the handset store's image emptied (its slots are deleted
// by the caller).
void sms3_49DeleteAll();
// Both lists built anew from the stores (the card's record images, the handset's loaded
// slots) and sorted: the store's load runs it.
void sms_BoxRebuild();
// The handset store's loaded slots inserted.
void sms_BoxInsertLoadedSlots();

// ---- Queries (box 0 inbox, 1 outbox) ----------------------------------------------------
u16 sms_BoxCount(u8 vp_Box);
t_sms_MenuTable* sms_BoxEntry(u8 vp_Box, u16 vp_Index);  // null when out of range
bool sms3_70IsConcatenatedMsg(u16 vp_Index, u8 vp_Box);
u8 sms3_71GetNumMsgOfMenuIndex(u16 vp_Index, u8 vp_Box);
bool sms3_58GetNbConcatMsg(u8 vp_Box, u16 vp_Index, u8* pp_Total, u8* pp_Present);
u8 sms3_90GetNumOfSimOrMeInMenuTable(u16 vp_Index, u8 vp_Box, u8 vp_Location);
bool sms3_42MsgSavedInSim(u16 vp_Index, u8 vp_Box);
u16 sms3_43GetSimAbsPos(u16 vp_Index, u8 vp_Box);
bool sms3_47MsgExistByMenuAndLocation(u8 vp_Box, u8 vp_Location);
u16 sms3_31GetAbsPosByStatus(u16 vp_Index, u8 vp_Box, u8 vp_Location, u8 vp_Status);
u8 sms3_66GetMenuIndexByAbsPosLocationListType(u16 vp_Position, u8 vp_Location, u8 vp_Box);
// The status, position and location standing for an entry; pp_Missing: positions are empty.
void sms3_18GetRepresentativeMsgInfo(u8 vp_Box, u16 vp_Index, u8* pp_Status, u16* pp_Position, u8* pp_Location,
                                     bool* pp_Missing);
// The status of a stored part (0 when nothing is stored there).
u8 sms_PartStatus(u16 vp_Position, u8 vp_Location);
// Unread inbox entries (a concatenated entry only when complete).
u16 sms_BoxToReadCount();

// ---- Presentation -------------------------------------------------------------------------
u16 sms3_27GetMsgIconOfConcMsg(const t_sms_ConcMsgInfo* pp_Info, bool vp_Outbox);
u16 sms_BoxIcon(u8 vp_Box, u16 vp_Index);
// The line text: "Delivery report" (inbox status report), "Message" (no address), else the
// phonebook name when found, else the address. Null when out of range.
const char* sms_BoxLineText(u8 vp_Box, u16 vp_Index);

// ---- Sorting: the inbox unread first, each group newest first; the outbox unsent first ------
void sms3_04SmsSortMenuTable(u8 vp_Unused, u8 vp_Box);

// ---- Sender names ---------------------------------------------------------------------------
bool sms3_76CmpPhoneNumber(const char* pp_A, const char* pp_B);
// The key (the phonebook's gv_SmsPhoneNumber, dir.h) and its entry (gv_SmsMenuIndexForSearchName)
// of the next look-up in [first, last]; for a new message (vp_New 1) entry 0 takes a known name
// instead.
extern u16 gv_SmsMenuIndexForSearchName;
void sms3_68PutNumForSearch(u8 vp_Box, u8 vp_New, u16 vp_First, u16 vp_Last);
// The phonebook's answer for entry vp_Index spread to every unsearched entry of the box with a
// matching number.
void sms_BoxPutName(u8 vp_Box, u16 vp_Index, const char* pp_Name);
// The next unsearched entry with an address in [first, last] of box vp_Box, its number copied
// (22 characters); SMS_NO_POS when none.
u16 sms_BoxIndexToSearch(u8 vp_Box, u16 vp_First, u16 vp_Last, char* pp_Number);
// Event 1 a phonebook entry added or changed, 2 deleted.
void sms3_75ProcessPhonebookChangeEvent(const char* pp_Number, const char* pp_Name, u8 vp_Event);

// ---- Date and time texts --------------------------------------------------------------------
// The hour (0-23) in the 12-hour form ("%02d") and whether it is PM.
void sms3_68ConvTo12HourFormat(u8 vp_Hour, char (&pp_Out)[3], bool* pp_Pm);
// A decoded absolute time as date ("dd/mm/yy", or "yy/mm/dd" for date format 1, at most 14
// characters) and time ("hh:mm:ss", or with " AM"/" PM" for time format 1, at most 11).
void sms3_67ConvertTimeString(const t_spm_AsoluteTime& rp_Time, u8 vp_DateFormat, u8 vp_TimeFormat, char (&pp_Date)[15],
                              char (&pp_Time)[12]);
// A status report's outcome by TP-ST (3GPP TS 23.040 9.2.3.15).
const char* sms_StatusReportOutcome(u8 vp_St);

// ---- Store counts and memory status ---------------------------------------------------------
// Free and used records among the card's first records (as many as the card has).
u8 sms2_45GetNumOfSimFreeSlot();
u8 sms2_21GetTotalNumOfSimUsedRecord();
// Memory status bits: neither store has a free record; the card is full and the network was told
// that memory is exhausted (look flag 2, 0x4); unread messages exist.
inline constexpr u8 SMS_MEM_BOTH_FULL = 1, SMS_MEM_SIM_FULL_SENT = 2, SMS_MEM_UNREAD = 4;
u8 sms3_54CheckMemoryStatus();
// The message indicator's state: 2 both stores full, else 1 unread messages (or a class-0
// message shown), else 0; sms2_57CtrlMsgIcon (sms.h) sets it.
u8 sms_MessageIndicatorState();
