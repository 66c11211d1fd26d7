// Stand-in for the editor process until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "edp.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_edp_StandbyEd)
void edp0_0Init() { plh_CreateInstance(PROCESS_EDP); }
