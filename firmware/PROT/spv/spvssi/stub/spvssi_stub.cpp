// Stand-in for the supervisor supplementary services until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "spvssi.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(ar_sps_Idle)
void sps1_0InitProcess() { plh_CreateInstance(PROCESS_SPS); }
