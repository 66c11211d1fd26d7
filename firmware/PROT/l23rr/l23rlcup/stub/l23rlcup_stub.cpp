// Stand-in for the rlc uplink until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23rlcup.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_rlu_UplinkIdle)
void rlu00_00Init() { plh_CreateInstance(PROCESS_RLU); }
