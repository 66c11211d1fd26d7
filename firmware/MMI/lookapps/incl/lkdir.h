// The phonebook application's stand-in (stub/lkdir_stub.cpp): the idle dialler's speed dial and
// voice-mail call. A long press on '2'..'9' dials the number of that record of the card's
// phonebook (EF ADN), one on '1' the first mailbox number (EF MBDN, or CPHS EF 6F17 on a CPHS
// card), each read from the directory supervisor's lists (APPI_DIR_READ_REQ by record); an empty
// record or a refused read dials nothing.
#pragma once

#include "basictypes.h"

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
