// Steering of the application modules' stand-in, for tests only. Neutral until a test steers
// it: the messages module holds no message.
#pragma once

#include "basictypes.h"

// The counts the messages module gives for its inbox and outbox.
void lkapps_stub_SetMessageCounts(u16 vp_Inbox, u16 vp_Outbox);
// The unread messages and the voice-mail messages waiting the messages module counts.
void lkapps_stub_SetIdleCounts(u16 vp_ToRead, u16 vp_Waiting);
