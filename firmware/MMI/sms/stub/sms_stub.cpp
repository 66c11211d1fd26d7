// Stand-in while the messaging application is not built: the neutral values
// (no image navigation in progress, no voice mail).
#include "sms.h"

u8 ForbidKeyImageNavi = 0;
u8 gv_VoiceMailIconStatus = 0;
