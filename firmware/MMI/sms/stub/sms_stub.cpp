// Stand-in while the messaging application is not built: the neutral value
// (no image navigation in progress).
#include "sms.h"

u8 ForbidKeyImageNavi = 0;
