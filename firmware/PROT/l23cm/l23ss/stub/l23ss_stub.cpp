// Stand-in for the supplementary services until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23ss.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_ss_Idle)
void ss03_1InitTask() { plh_CreateInstance(PROCESS_SS); }
