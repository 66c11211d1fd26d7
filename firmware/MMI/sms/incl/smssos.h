// The SOS message token: eight characters that let a receiving handset of this kind recognise an
// SOS message and judge how recent it is. It is a plausibility check built from the sender's
// date and hour with two check digits, not a secret: anyone who knows the scheme can make one.
#pragma once

#include "basictypes.h"

// The token text: " (", 8 characters, ") " and a terminator.
inline constexpr u16 SOS_TOKEN_TEXT_SIZE = 13, SOS_DATE_SIZE = 8;
inline constexpr int SOS_RESULT_NONE = 0, SOS_RESULT_FORMED = 17, SOS_RESULT_RECENT = 97;
inline constexpr int SOS_MODE_GENERATE = 0, SOS_MODE_CHECK_DATE = 1, SOS_MODE_CHECK_FORM = 2;

// SOS_password:
// - mode 0: pp_DateOrToken holds the 8-digit date "yymmddhh" (at least SOS_TOKEN_TEXT_SIZE octets
//   of room) and is overwritten with the token text; 1, or 0 (nothing written) when the date is
//   not 8 digits.
// - mode 1: pp_DateOrToken the receiver's 8-digit date, pp_Text the received text: 97 for a
//   well-formed token within the window of hours (across midnight for adjacent days), 17 for a
//   well-formed older one, 0 for none.
// - mode 2: 17 when pp_Text carries a well-formed token, else 0.
int SOS_password(char* pp_DateOrToken, const char* pp_Text, int vp_Mode);
// The days from the scheme's base date (1 January 2000, day 1) to the date "yymmdd..." of
// pp_Date; 0 for a month outside 1-12, a day outside the month or a text that is not digits.
int totalDay(const char* pp_Date);
// The SOS help texts of the handset's languages; whether a text opens with one of them.
bool sms_StartsWithSosText(const char* pp_Text, u16 vp_Len);
// lk_check_sospassword: a text opening with an SOS help text checked by SOS_password (mode 1
// with the handset's clock, or mode 2): 9 recent, 1 well formed, 0 none.
int lk_check_sospassword(const char* pp_Text, int vp_Mode);
