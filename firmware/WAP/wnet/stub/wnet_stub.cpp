// Stand-in for the browser network until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "wnet.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_wnt_IDLE)
void wnt3_6FctCreateAndInitWNET() { plh_CreateInstance(PROCESS_WNET); }
