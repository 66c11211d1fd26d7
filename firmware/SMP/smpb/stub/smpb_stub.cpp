// Stand-in for the phonebook store until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "smpb.h"

#include "plh.h"
#include "rtkconf.h"

// Answers the volume manager's switch-off request (it keeps no file open).
PLH_ANSWERING_STATE(ar_smb_Init)
void smb0_0InitInstance() { plh_CreateInstance(PROCESS_SMPB); }
