// Supplementary-services application: state that other modules read.
#pragma once

#include "basictypes.h"

// The image of the call-divert status icon (gv_DivertIconFlag, 0..4) is the screen process's
// (hsc1fsm.h): the application writes it there.
#include "hscr.h"
// The text of the last USSD notification from the network (shown in its own notice screen).
inline constexpr u16 SS_USSD_NOTIFY_MAX = 230;
extern char UssdNotify[SS_USSD_NOTIFY_MAX];

// The international dialling code of the last language-reset string the user entered (the u16 at
// byte 14 of the saved check-string answer), which the settings' manual language reset reads.
u16 ss1_35GetIntDialCodeForLangReset();
