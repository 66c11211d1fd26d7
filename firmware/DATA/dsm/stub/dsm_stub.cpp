// Stand-in for the data services manager until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "dsm.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_dsm_Close)
void dsm0_01Init() { plh_CreateInstance(PROCESS_DSM); }
// No data mode runs yet: nothing to supply, nothing to take.
void dsm4_01UplinkData() {}
void dsm4_02DownlinkData() {}
