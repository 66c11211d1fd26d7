// The melody driver's start and stop requests as the modules below it call them.
#pragma once

#include "basictypes.h"

// Starts melody vp_MelodId at vp_Level (any task). Priority: bits 1..0
// queueing class (1 dropped when busy, 2 queued, 3 interrupts), bit 2
// polyphonic, bit 7 (with bit 2) ring melody.
void hmel1_20SendStartMessageExt(u8 vp_MelodId, u8 vp_Level, u8 vp_Priority, u32 vp_Duration, u8 vp_STKMark,
                                 u8 v_PlayMode, u8* p_MelData);
// Stops what a player plays (any task). vp_MelodId selects the player: 0
// audio, 1 none, 2 vibrator. Stop types: 0 stop, 1 stop and flush the queues,
// 2 and 3 stop a polyphonic melody.
void hmel1_21SendStopMessage(u8 vp_MelodId, u8 vp_StopType);
