// Stand-in for the subnetwork dependent convergence until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23sndcp.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_sn_Idle)
void sn0_01Init() { plh_CreateInstance(PROCESS_SN); }
