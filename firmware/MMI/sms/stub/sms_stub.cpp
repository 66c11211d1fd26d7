// Stand-in while the messaging application is not built: the neutral values
// (no image navigation in progress, no voice mail).
#include "sms.h"

u8 ForbidKeyImageNavi = 0;
u8 gv_VoiceMailIconStatus = 0;
bool gv_SmsSosActivate = false;  // neutral: no SOS message
u8 gv_SmsSosExecute = 0;
