// Supplementary-services application: state that other modules read.
#pragma once

#include "basictypes.h"

// Image of the call-divert status icon (0..4).
extern u8 gv_DivertIconFlag;
// The text of the last USSD notification from the network (shown in its own notice screen).
inline constexpr u16 SS_USSD_NOTIFY_MAX = 230;
extern char UssdNotify[SS_USSD_NOTIFY_MAX];
