// The phonebook application's stand-in (stub/lkdir_stub.cpp): the idle dialler's speed dial and
// voice-mail call, and the saving of a number typed in the dialler into the card's phonebook. A long press on '2'..'9'
// dials the number of that record of the card's phonebook (EF ADN), one on '1' the first mailbox number (EF MBDN, or
// CPHS EF 6F17 on a CPHS card), each read from the directory supervisor's lists (APPI_DIR_READ_REQ by record); an empty
// record or a refused read dials nothing.
#pragma once

#include "basictypes.h"
#include "lk1appdata.h"

// Request cases of the stand-in's answer table: the speed-dial record (the record number in
// Digit_Value), the first mailbox number.
inline constexpr u16 DIR_REQ_SPEED_DIAL = 24, DIR_REQ_MAILBOX = 25;
// The message list's look-ups of a sender's name (the SIM's phonebook, the handset's).
inline constexpr u16 DIR_REQ_SMS_NAME_SIM = 0, DIR_REQ_SMS_NAME_ME = 15;
// The messaging stand-in's side of them: a found name goes on every entry of the shown message
// list with the number looked up; false when the answer gives no name.
bool lkapps_PutSenderName(void* pp_Answer);
// 1 while fixed dialling is on: the phonebook's card book is then the FDN list, and the message
// lists' name look-ups on the card ask it instead of ADN. 0 at the start (the phonebook's flows
// that learn and switch the mode are not built).
extern u8 gv_FdnEnable;
// Local action: the number the last read gave goes to the call application's dial request.
inline constexpr u16 DIR_TASK_DIAL_READ_NUMBER = 0;
// The directory supervisor's read by record number.
inline constexpr u8 DIR_RESEARCH_RECORD = 10, DIR_ALPHABET_TEXT = 4;

// Saving the dialler's number into the card's phonebook (mcc_dir_idle_phonebook_save, the dialler's
// left soft key or the internal key): a number of more than 40 digits (41 with a leading '+') is
// "Number too long"; the card's list status is read (refused: "Phonebook initializing"); a full
// list is "Memory full"; the name editor "Enter name" takes at most the list's name length; back, cancel or end leave
// without saving; a name that does not fit the card's field (GSM default alphabet octets, or one coding octet and two a
// character in UCS-2) is "Name too long" with the limit; an empty name is kept (a number alone
// is a valid entry); the entry goes to the first free record (APPI_DIR_SAVE_REQ, the number's
// type left to the supervisor); "Saved", or the error's text; then the idle screen.
// Request cases: the card's save and list status.
inline constexpr u16 DIR_REQ_SIM_SAVE = 1, DIR_REQ_LIST_STATUS = 3;
// Conditions: the long-number mark equals a3, the name too long for the card, the card's list
// full, the edit line's number longer than a3 characters (a3 + 1 with a leading '+').
inline constexpr u16 IF_DIR_LONG_NUMBER = 6, IF_DIR_NAME_TOO_LONG = 13, IF_DIR_SIM_BOOK_FULL = 60,
                     IF_DIR_EDIT_NUMBER_LONGER = 134;
// Tasks: the limit line of "Name too long", the book (a3), the typed number kept, the card entry
// from the typed number and the name in the edit line, the idle-save mark (a3), the name
// editor's maximum into the edit buffer's first integer slot.
// The paste marks (task 245, a3 the mark, a4 its value): the dialler's (0), the e-mail's (1), the
// record's (2); dialling from idle clears the dialler's.
extern u8 gv_CutAdrsDialPrep, gv_CutEmailAdrsPb, gv_CutAdrsPb;
inline constexpr u16 DIR_TASK_MAX_NAME_TEXT = 5, DIR_TASK_SET_LIST_TYPE = 16, DIR_TASK_NUMBER_ENTRY = 48,
                     DIR_TASK_SIM_ENTRY_FROM_NUMBER = 50, DIR_TASK_IDLE_SAVE_FLAG = 127, DIR_TASK_NAME_LENGTH = 155;
// The books of gv_ListType: the card's abbreviated dialling numbers.
inline constexpr u8 DIR_BOOK_ADN = 1;
// What the stand-in keeps of the entry being saved, for the tests.
extern char ga_DirName[52], ga_DirPhoneNb[43], ga_PBNumber[43];
extern u8 gv_ListType, gv_AdnNameLength, gv_IdlePBflag, gv_LongNumber, gv_maxnamelong, gv_PBNoNumber;
extern u16 gv_NbFullRecords, gv_NbTotalRecordInSim;
