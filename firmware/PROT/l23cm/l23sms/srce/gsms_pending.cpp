// Stand-in for the GPRS short-message process (25) until it is built: it
// records what it receives.
// handset --stubs: l23sms: the GPRS short-message process (25, GSMS) records what it receives
#include "l23sms.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_gsms_Idle)
void gsms0_00Init() { plh_CreateInstance(PROCESS_GSMS); }
