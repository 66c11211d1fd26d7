// Stand-in for the session management until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23sm.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_sm_Idle)
void sm0_01InitProcess() { plh_CreateInstance(PROCESS_SM); }
