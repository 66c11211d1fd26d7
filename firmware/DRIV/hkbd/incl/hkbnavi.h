// The key handler's image navigation mark, apart from the rest of the key handler (hkbd.h): the
// messaging application sets it and names nothing else of the handler.
#pragma once

#include "basictypes.h"

// While 1 (the messaging application's image navigation) the key handler ignores presses,
// long-press expiries and releases; the application sets it (0 at start).
extern u8 ForbidKeyImageNavi;
