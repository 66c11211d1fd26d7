// Stand-in for the supervisor cell broadcast until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "spvcbi.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_spo_Idle)
PLH_STATE(a_spb_InitIdle)
void spb0_0InitProcess() { plh_CreateInstance(PROCESS_SPB); }
