// The melody driver's start request as the modules below it call it.
#pragma once

#include "basictypes.h"

// Starts melody vp_MelodId at vp_Level (any task). Priority: bits 1..0
// queueing class (1 dropped when busy, 2 queued, 3 interrupts), bit 2
// polyphonic, bit 7 (with bit 2) ring melody.
void hmel1_20SendStartMessageExt(u8 vp_MelodId, u8 vp_Level, u8 vp_Priority, u32 vp_Duration, u8 vp_STKMark,
                                 u8 v_PlayMode, u8* p_MelData);
