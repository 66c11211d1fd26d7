// The user interface's answers to the handset-store requests of the PC link (spmstore.h), the
// messages the SMS supervisor hands to the handset's store, and the box lists, as the messaging
// module keeps them until its lists are built. The store itself (the file "/app/sms.dat", its
// slots and RAM image) is the messaging application's (smsstore.h).
#pragma once

#include "basictypes.h"
#include "lk1mcc.h"
#include "smsstore.h"
#include "spmcodec.h"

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
// Where a box entry's message is kept: on the card (its EF SMS record, 1 to 50) or in the
// handset's store (its slot, 0 to 99).
inline constexpr u8 SMS_LOC_SIM = 0, SMS_LOC_ME = 1;
inline constexpr u8 SMS_BOX_INBOX = 0, SMS_BOX_OUTBOX = 1;
inline constexpr u16 SMS_TIME_KEY_SIZE = 13;  // "yymmddhhmmss" and its end
// The messaging application's box lists: an entry (the sender's or recipient's number, at most
// 22 characters, not yet looked up in the phonebooks; where the message is kept, its status and
// its centre time stamp as "yymmddhhmmss", empty for none). An inbox entry is put first, an
// outbox entry last; beyond 255 entries in a box nothing is put.
void sms3_AddBoxEntry(u8 vp_Box, const char* pp_Number, u8 vp_Location, u16 vp_Position, u8 vp_Status,
                      const char* pp_Time);
// Both boxes emptied; both sorted (the inbox: unread before read, each group newest first; the
// outbox: unsent before sent; equal keys keep their order).
void sms3_ClearBoxes();
void sms3_04SmsSortMenuTable();
// The boxes built from the stores: every message of the card's records (as the SMS supervisor
// read them) and of the handset's slots, each in the box of its status (5 and 7 the outbox,
// 1, 3, 25 and 27 the inbox), then sorted. The store's load (SMS_TASK_LOAD) runs it.
void sms3_BuildBoxLists();
// The text a message view shows of the message kept at (location, position): its user data as
// UTF-8 text (the GSM default alphabet's characters that have no ASCII form shown as '?'; UCS-2
// characters encoded; 8-bit data only as its printable ASCII octets), at most vp_Size - 1 bytes
// cut before a character, and its time stamp as "dd/mm/yy hh:mm:ss" (empty for none). False
// when nothing is kept there.
bool sms3_MessageText(u8 vp_Location, u16 vp_Position, char* pp_Text, u16 vp_Size, char* pp_Time, u16 vp_TimeSize);
// A card record still to be read marked read: asked of the SMS supervisor
// (APPI_SMS_SET_NEW_MSG_TO_STATUS_READ_REQ); false when nothing was to be marked. A handset slot
// is marked by the store (sms3_32ChangeStatusMe, smsstore.h).
bool sms1_18SetNewMsgToStatusRead(u8 vp_Record, u16 vp_MenuIndex);
// sms2_46GetNumOfToReadMsg (lkapps.h) counts the received messages still to be read: the
// handset store's (status 3, and 27 a status report) and those the card keeps (counted again
// from the card's records when the boxes are built, then as they arrive, one fewer for each
// marked read). sms_me_SetCardToRead sets the card's count (a test's starting point).
void sms_me_SetCardToRead(u16 vp_Count);
