// The phonebook application's screens that are still the stand-in's (stub/lkdir_stub.cpp), on the
// module's own hooks (firmware/MMI/dir): the idle dialler's speed dial and voice-mail call, and the
// saving of a number typed in the dialler into the card's phonebook. A long press on '2'..'9' dials
// the number of that record of the card's phonebook (EF ADN: request 0, a read by physical record),
// one on '1' the first mailbox number (EF MBDN, or CPHS EF 6F17 on a CPHS card: request 21); an
// empty record or a refused read dials nothing.
//
// Saving the dialler's number into the card's phonebook (mcc_dir_idle_phonebook_save, the dialler's
// left soft key or the internal key): a number of more than 40 digits (41 with a leading '+') is
// "Number too long"; the card's list status is read (request 3; refused: "Phonebook initializing");
// a full list is "Memory full"; the name editor "Enter name" takes at most the list's name length;
// back, cancel or end leave without saving; a name that does not fit the card's field (GSM default
// alphabet octets, or one coding octet and two a character in UCS-2) is "Name too long" with the
// limit; an empty name is kept (a number alone is a valid entry); the entry goes to the first free
// record (request 1, the number's type left to the supervisor); "Saved", or the error's text; then
// the idle screen.
#pragma once

#include "basictypes.h"
#include "dir.h"
#include "lk1appdata.h"
