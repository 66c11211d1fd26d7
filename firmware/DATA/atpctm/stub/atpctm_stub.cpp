// Stand-in for the at command text telephone until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "atpctm.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_atpctm_Idle)
void atpctm1_0InitInstance() { plh_CreateInstance(PROCESS_ATPCTM); }
