// Stand-in for the organiser store until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "smo.h"

#include "plh.h"
#include "rtkconf.h"

// Answers the volume manager's switch-off request (it keeps no file open).
PLH_ANSWERING_STATE(ar_smo_Init)
void smo2_00InitInstance() { plh_CreateInstance(PROCESS_SMO); }
