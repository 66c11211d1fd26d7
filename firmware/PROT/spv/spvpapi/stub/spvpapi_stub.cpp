// Stand-in for the supervisor data until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "spvpapi.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_spd_InitProcess)
void spd0_0InitInstance() { plh_CreateInstance(PROCESS_SPD); }
