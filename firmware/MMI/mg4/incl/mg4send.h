// The messaging application's send of the message written in the messaging editor: a stand-in
// until the application is built. The message the kit holds goes to the SMS supervisor as one
// SMS-SUBMIT (APPI_SMS_SEND_MSG_REQ from the user interface).
#pragma once

#include "basictypes.h"

// Sends the kit's message to the number through the centre (both as dialled: digits, '+' first
// for an international number), coded in the GSM 7-bit default alphabet. 0 when nothing was sent:
// no message, a number that is empty or too long, or a message that is not one 7-bit SMS
// (a character outside the default alphabet, more than 160 septets).
u8 mg4_SendMessage(const char* pp_To, const char* pp_Centre);
