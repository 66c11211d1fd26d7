// The handset's message store, as the messaging application keeps it until that application
// is built: 100 slots of 198 octets in the flash file "/app/sms.dat" (a slot is a message when
// its status octet is 1, 3, 5, 7, 25 or 27 and it ends with the text "DEADBEEF"), its RAM
// image in the messaging library (`ga_sms_MeStatus`, sms.h), and the user interface's answers
// to the handset-store requests of the PC link (spmstore.h). Every change reads the whole
// file, changes its slots and writes it back.
#pragma once

#include "basictypes.h"
#include "lk1mcc.h"
#include "spmcodec.h"

inline constexpr u16 SMS_ME_SLOT_SIZE = 198, SMS_ME_FILE_SIZE = 19800;

// sms2_55GetSmsDataFileSize: 19,800.
u16 sms2_55GetSmsDataFileSize();
// The load (when the SMS supervisor reports its lists): the file read into the image (a file that cannot be
// opened is written anew, every octet 0xFF, and read back); slots that are not messages are free. When the file
// can be neither read nor written the store stays unloaded (sms3_72InitDone false) and empty.
void sms1_3MeInit();

// A message in the form a card record holds it (status, the centre's field, the TPDU:
// SPM_PDU_SIZE octets) into slot `vp_Slot` (0 to 99), or out of it. False when the status is
// not 1, 3, 5 or 7 or does not suit the TPDU's type, when the TPDU's own fields run past
// what is given or past the slot's fields, or (reading) when the slot holds no message.
bool sms_me_WriteSlot(u8 vp_Slot, const u8* pp_Record, u16 vp_Len);
bool sms_me_ReadSlot(u8 vp_Slot, u8* pp_Record);
// Clears slot `vp_Slot`; false when it held no message.
bool sms_me_ClearSlot(u8 vp_Slot);

// What the messaging module does for the screen chains' input steps (MCC_IP, application SG_SMS).
enum : u8 {
  SMS_TASK_ME_STATUS = 1,  // APPI_SMS_MESTATUS_MSG_LIST_REQ: the count
  SMS_TASK_ME_READ,        // APPI_SMS_MEREAD_MSG_REQ
  SMS_TASK_ME_SAVE,        // APPI_SMS_MESAVE_MSG_REQ
  SMS_TASK_ME_DELETE,      // APPI_SMS_MEDELETE_MSG_REQ
  SMS_TASK_ME_REFUSED,     // a request too short to hold its fixed part
  SMS_TASK_RECEIVED,       // APPI_SMS_RECEIVE_MSG_IND: kept when it is the handset store's
  SMS_TASK_LOAD,           // APPI_SMS_STATUS_MSG_LIST_IND: the store loaded (sms1_3MeInit)
};
// The messaging application's inbox: a received message's entry (the sender's number, at most 22
// characters; not yet looked up in the phonebooks) put first; beyond 255 entries nothing is put.
void sms3_AddInboxEntry(const char* pp_Number);
// sms2_46GetNumOfToReadMsg (lkapps.h) counts the received messages still to be read: the
// handset store's (status 3, and 27 a status report) and those the card keeps (counted as they
// arrive: the card's own records are the SMS supervisor's). sms_me_SetCardToRead sets the card's
// count (a test's starting point).
void sms_me_SetCardToRead(u16 vp_Count);
