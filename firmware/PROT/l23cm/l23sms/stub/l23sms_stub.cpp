// Stand-in for the short message service until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23sms.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_sms_idle)
void sms_InitTask() { plh_CreateInstance(PROCESS_SMS); }
PLH_STATE(s_gsms_Idle)
void gsms0_00Init() { plh_CreateInstance(PROCESS_GSMS); }
