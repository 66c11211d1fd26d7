// Stand-in for the connection management router until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23cmr.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_cmr_Idle)
void cmr_InitTask() { plh_CreateInstance(PROCESS_CMR); }
