// Stand-in for the session management relay until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23smr.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_smr_Idle)
void smr0_01InitProcess() { plh_CreateInstance(PROCESS_SMR); }
