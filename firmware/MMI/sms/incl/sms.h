// Short-message and EMS application: state that other modules read.
#pragma once

#include "basictypes.h"

// While 1 (image navigation), the key handler ignores presses, long-press
// expiries and releases.
extern u8 ForbidKeyImageNavi;
// Image of the voice-mail status icon (0..4).
extern u8 gv_VoiceMailIconStatus;
// The SOS message feature is on; an SOS message run is in progress.
extern bool gv_SmsSosActivate;
extern u8 gv_SmsSosExecute;
