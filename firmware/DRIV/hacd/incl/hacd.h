// Accessory and charger detection (process 11): what other modules read of it.
#pragma once

#include "basictypes.h"

// True while a headset is plugged.
bool hacd0_20HeadSetState();
