// Stand-in for the phone settings until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "basictypes.h"
#include "settings.h"

#include "plh.h"
#include "rtkconf.h"

u8 gv_MainContrastLevel = 0;
u8 gv_MainUfbContrastLevel = 0;
u8 gv_Lm4946_receiver_ear = 0;
u8 gv_Lowbattery_off = 0;
// Neutral: the FM radio is off and was not switched off for a melody.
u8 gv_FmRadioStatus = 0;
u8 gv_FmTempOff = 0;
