// The phonebook application's state (application 5 of the look): the current book and its counts,
// the current card entry and handset record with their copies, the small card lists, the mailbox
// numbers, the exchange fields it fills for other modules, and the helpers other modules call.
// Texts are UTF-8 and '\0'-ended in their arrays.
#pragma once

#include "basictypes.h"
#include "dir0if.h"

// ---- Books --------------------------------------------------------------------------------------
// gv_ListType: the book the current screen works on (the supervisor's list type in brackets).
inline constexpr u8 DIR_BOOK_ADN = 1, DIR_BOOK_FDN = 2, DIR_BOOK_SDN = 15, DIR_BOOK_OWN = 16, DIR_BOOK_VMS = 17;
// The supervisor's list type of a book (0 for a code that names none).
u16 dir_AppiList(u8 vp_Book);
extern u8 gv_ListType, gv_BackupListType, gv_ListTypeCheck, gv_FdnEnable;
extern u8 gv_ListAvailable, gv_FdnListAvailable, gv_SdnListAvailable, gv_OwnnbListAvailable, gv_ListEmpty;
extern u16 gv_NbFullRecords, gv_NbTotalRecordInList, gv_NbTotalRecordInSim, gv_NbFdnRecords, gv_NbTotalRecordInFdnSim;
extern u8 gv_NbOwnnbRecords, gv_FirstInList, gv_LastInList, gv_FirstFreeInList, gv_LenOwnNBNum, gv_LenOwnNBName,
    gv_LenVmsName;
// The handset store's records (the store's own count function has the plain name).
extern u16 gv_SMPBTotalRecord;
// The maximum name octets of the card's books, from their list status (0: no fixed dialling).
extern u8 gv_AdnNameLength, gv_FdnNameLength, gv_OwnNameLength, gv_SdnNameLength;

// ---- The current card entry ---------------------------------------------------------------------
inline constexpr unsigned DIR_NAME_SIZE = 52, DIR_NUMBER_SIZE = 43;
extern char ga_DirName[DIR_NAME_SIZE], ga_DirPhoneNb[DIR_NUMBER_SIZE], ga_DirSimCalllogNb[DIR_NUMBER_SIZE],
    ga_PBNumber[DIR_NUMBER_SIZE], ga_IncallDirPhoneNb[DIR_NUMBER_SIZE];
// The type of number of the last card entry read (0xFF: none).
extern u8 gv_DirReadTonNpi;
extern u8 gv_RecordIdPhysical, gv_SaveSimLoc, gv_SelectedOwnNB;
extern u16 gv_RecordSaveId, gv_RecordId;
// The highlighted line of the merged list: its card cursor and physical record, its handset cursor.
extern u16 gv_LineSimCursor, gv_LineSmpbCursor;
extern u8 ga_DirAdnNumTotal;
extern char ga_LineSimName[DIR_NAME_SIZE], ga_LineSimNumber[DIR_NUMBER_SIZE], ga_LineSmpbName[DIR_NUMBER_SIZE],
    ga_LineSmpbNumber[DIR_NUMBER_SIZE];

// ---- The current handset record and its copies ----------------------------------------------
inline constexpr unsigned DIR_SMPB_NAME_SIZE = 43, DIR_EMAIL_SIZE = 52, DIR_NOTE_SIZE = 101, DIR_FILE_SIZE = 45;
inline constexpr u8 DIR_SMPB_NUMBERS = 3;
struct t_dir_SmpbRecord {
  char a_Name[DIR_SMPB_NAME_SIZE];
  char a_Number[DIR_SMPB_NUMBERS][DIR_NUMBER_SIZE];
  char a_Email[DIR_EMAIL_SIZE];
  char a_Note[DIR_NOTE_SIZE];
  u8 v_CgId;
  u8 v_MelId;
  u16 v_MelodyApplicationId;
  char a_MelodyFileName[DIR_FILE_SIZE];
  u8 v_GraphicId;
  u16 v_GraphicApplicationId;
  char a_GraphicFileName[DIR_FILE_SIZE];
};
// The record on screen, the in-call copy, the name-check and number-check copies.
extern t_dir_SmpbRecord gs_DirSmpb, gs_IncallDirSmpb, gs_NameCHKDirSmpb, gs_NumCheckDirSmpb;
extern char ga_DirSMPBPhoneNb[DIR_NUMBER_SIZE], ga_IncallDirSMPBPhoneNb[DIR_NUMBER_SIZE];
extern u16 gv_SMPBRecordId;
extern u8 gv_SMPBRecordItemId, gv_SMPBViewRecordItemId, gv_flag_backup_index;
extern char ga_PBSearchString[DIR_NAME_SIZE];
extern u8 gv_PBSetGraphic, gv_PBSetAlert;
extern u16 gv_PBSetAlertDirId;
extern char gv_PBSetAlertFileName[DIR_FILE_SIZE];

// ---- Flags of the flows -------------------------------------------------------------------------
extern u8 gv_SearchOn, gv_SearchFalse, gv_AddNew, gv_SimFirstNew, gv_ReadSuccess, gv_ReadNextEntry, gv_ScrollUp,
    gv_ScrollDown, gv_NoDisplay, gv_nextsearchCallName, gv_maxnamelong, gv_PrevPosPhonebook, gv_VmSearchOn,
    gv_OwnNumberFieldEmpty, gv_SmsPBInit, gv_SearchByInitial, gv_IdlePBflag, gv_LongNumber, gv_PBNoNumber,
    gv_LongNum40over;
extern u8 gv_CutAdrsDialPrep, gv_CutEmailAdrsPb, gv_CutAdrsPb;
extern u8 gv_SMPBSearchId;
extern u16 gv_SMPBSearchApplicationId;
extern char ga_SMPBSearchFilename[DIR_FILE_SIZE];
extern u8 gv_IrdaSendAllType;  // the infrared exchange's send-all kind (2 handset, 4 card)
extern u16 gv_TempSimIndex;

// ---- Small card lists ---------------------------------------------------------------------------
struct t_dirListBuffer {
  char v_ListPhoneNb[DIR_NUMBER_SIZE];
  char v_ListName[DIR_NAME_SIZE];
};
inline constexpr u16 DIR_SDN_ENTRIES = 250, DIR_OWN_ENTRIES = 10, DIR_VMS_ENTRIES = 10;
extern t_dirListBuffer gs_dir_SdnListBuffer[DIR_SDN_ENTRIES], gs_dir_OwnListBuffer[DIR_OWN_ENTRIES],
    gs_dir_VmsListBuffer[DIR_VMS_ENTRIES], gs_dir_VmsTempBuffer;
extern u16 gv_DirSdnID, gv_DirSdnCnfId, gv_DirOwnnbID, gv_DirVmsIndex;
// The mailbox numbers (byte 0 as bit fields, most significant first).
struct t_dir_VmsData {
  u8 v_VmsAvailInSim;  // 0 unknown, 1 the card has none, 2 it has some
  u8 v_VmsLoadFromPb, v_VmsExitFromPb, v_VmsPbFlag, v_VmsCallAfterSaving, v_VmsNumEditCause;
  u8 v_VmsNbTotalRecords;
  u8 v_VmsCurIndex;
};
extern t_dir_VmsData gs_DirVmsData;

// ---- Number comparison --------------------------------------------------------------------------
// Digits compared from the end when numbers are matched, by the serving network's country.
extern u8 DIR_NUMBER_CMP_LENGTH, CLI_CMP_PHONENUM_LEN;
// The length for a country code in hexadecimal digits (0x262 for 262): 7, 10 or 8.
u8 dir_CompareLength(u16 vp_MccHex);
// Characters two numbers share from their ends.
u16 MatchingStrlen(const char* pp_A, const char* pp_B);

// ---- Exchange fields of the message application (its look-ups of names) ----------------------
inline constexpr unsigned DIR_SMS_NUMBER_SIZE = 42;
extern char gv_SmsPhoneNumber[DIR_SMS_NUMBER_SIZE], gv_SmsName[DIR_NAME_SIZE], gv_SmsPbName[DIR_NAME_SIZE];
// The message application's hand-over of a phonebook change (kind 1 new, 2 changed); the message
// application registers it (none: nothing told).
using dir_PhonebookChangeHook = void (*)(const char* pp_Number, const char* pp_Name, u8 vp_Kind);
void dir_SetPhonebookChangeHook(dir_PhonebookChangeHook pp_Hook);

// ---- Conversions --------------------------------------------------------------------------------
// A card alpha identifier of vp_Length octets (GSM default alphabet, or the 0x80/0x81/0x82 UCS-2
// forms) into UTF-8 of at most vp_Size - 1 octets, whole characters; empty for only 0xFF octets.
void DecodeSimData(const u8* pp_Alpha, u16 vp_Length, char* pp_Out, u16 vp_Size);
// A length-prefixed UCS-2 name of the handset store ({count, characters}) into UTF-8 of at most
// vp_Size - 1 octets, whole characters; stops at a 0x0000 or 0xFFFF unit.
void dir2_7ConvNameUCS2toUTF8(const u8* pp_Name, u16 vp_MaxChars, char* pp_Out, u16 vp_Size);
// 0 when the file of the media store's application directory is there, else not 0.
int dir2_4TFSFileExistCheck(u16 vp_ApplicationId, const char* pp_Name);
// A UTF-8 name fitted in place to vp_Width pixels of font vp_Font: left whole when narrower, else
// cut by whole characters (a composed Thai cell whole) and ended by "..."; returns the characters
// kept. The cut text and "..." never take more octets than the name took.
u16 CountImagLimitPhb(u8* pp_Text, u16 vp_Width, u8 vp_Font);
// UTF-8 into at most vp_Max UCS-2 characters, upper-cased when vp_Upper; returns the count.
u16 dir_Utf8ToUcs2(const char* pp_Text, u16* pp_Out, u16 vp_Max, bool vp_Upper);

// ---- The stand-in chains' steps the hooks serve (the idle dialler's save, speed dial, mailbox) --
// Conditions: the long-number mark equals a3, the name too long for the card, the card's list
// full, the edit line's number longer than a3 characters (a3 + 1 with a leading '+').
inline constexpr u16 IF_DIR_LONG_NUMBER = 6, IF_DIR_NAME_TOO_LONG = 13, IF_DIR_SIM_BOOK_FULL = 60,
                     IF_DIR_EDIT_NUMBER_LONGER = 134;
// Tasks: the limit line of "Name too long", the book (a3), the typed number kept, the card entry
// from the typed number and the name in the edit line, the message sender's name, the idle-save
// mark (a3), the name editor's maximum into the edit buffer's first integer slot; the paste marks
// (245, the look's DIR_TASK_PASTE_FLAG).
inline constexpr u16 DIR_TASK_MAX_NAME_TEXT = 5, DIR_TASK_SET_LIST_TYPE = 16, DIR_TASK_NUMBER_ENTRY = 48,
                     DIR_TASK_SIM_ENTRY_FROM_NUMBER = 50, DIR_TASK_SMS_SENDER_NAME = 65, DIR_TASK_IDLE_SAVE_FLAG = 127,
                     DIR_TASK_NAME_LENGTH = 155;
// The speed dial's and mailbox's steps: 300 prepares the read (a3 0: the card record of the digit
// held, 1: the first mailbox number), 301 dials what it gave (a3 0: the card entry read, 1: the
// first mailbox number).
inline constexpr u16 DIR_TASK_PREPARE_DIAL_READ = 300, DIR_TASK_DIAL_READ = 301;
inline constexpr u16 DIR_DIAL_SPEED = 0, DIR_DIAL_MAILBOX = 1;
