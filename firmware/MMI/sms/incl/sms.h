// Short-message and EMS application: state that other modules read, and what its start hands the
// SMS supervisor (the inbox/outbox lists and the store's indicators). The message codec
// it uses (user-data header, TP address, callback URL, dump) is the supervisor's (spmcodec.h),
// the RAM image of the handset's message store the SMS supervisor's (spvmsgi.h).
#pragma once

#include "basictypes.h"
#include "rtkgener.h"

// What the application sets and the drivers read is the drivers': the image navigation mark
// (ForbidKeyImageNavi, the key handler's, hkbnavi.h), the voice-mail icon's image
// (gv_VoiceMailIconStatus, the screen process's, hsc1fsm.h) and the SOS run in progress
// (gv_SmsSosExecute, the melody player's, hmel.h).
#include "hkbnavi.h"
#include "hmel.h"
#include "hscr.h"

// The SOS message feature is on.
extern bool gv_SmsSosActivate;

// The cell-broadcast application's home-zone update: a bare message it posts
// to the user-interface process (its own) ahead of the ordinary ones when the
// network's registration brings a zone label.
inline constexpr t_OperationType APPI_SMS_CB_HZ_UPDATE_IND = 0x3323;

// ---- Inbox and outbox lists, indicators -----------------------------------------------------
// The SMS supervisor calls these through the record the messaging module's start (sms0_0init, in
// the user interface) registers with it (spm9_SetMessagingApp): the lists cleared at the card's
// list read (1 its first read: everything; later only the card's parts, the handset's stay),
// a card record (storage 0, its number) or a handset slot's 198 octets (storage 1) inserted
// (smsbox.h), and the indicators.
void sms3_67InitMenuTable(u8 vp_Mode);
void sms3_01SmsInsertMsgIntoMenuTable(const void* pp_Image, u8 vp_Position, u8 vp_Storage);
void sms2_54UpdateLookFlag(u8 vp_Flags);
void sms2_57CtrlMsgIcon();
