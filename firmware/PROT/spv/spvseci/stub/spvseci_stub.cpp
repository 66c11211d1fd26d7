// Stand-in for the supervisor pin codes until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "spvseci.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_spp_Init)
void spp0_0InitProcess() { plh_CreateInstance(PROCESS_SPP); }
