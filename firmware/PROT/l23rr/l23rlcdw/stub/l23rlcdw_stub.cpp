// Stand-in for the rlc downlink until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23rlcdw.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_rld_Idle)
void rld1_24InitRLCDown() { plh_CreateInstance(PROCESS_RLD); }
