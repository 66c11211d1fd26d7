// Stand-in for the supervisor calls until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "spvgcalli.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_spc_Init)
void spc0_0Init() { plh_CreateInstance(PROCESS_SPC); }
