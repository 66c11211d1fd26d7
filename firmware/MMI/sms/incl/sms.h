// Short-message and EMS application: what the drivers read of it.
#pragma once

#include "basictypes.h"

// While 1 (image navigation), the key handler ignores presses, long-press
// expiries and releases.
extern u8 ForbidKeyImageNavi;
