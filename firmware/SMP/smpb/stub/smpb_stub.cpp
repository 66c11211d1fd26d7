// Stand-in for the phonebook store until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "smpb.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(ar_smb_Init)
void smb0_0InitInstance() { plh_CreateInstance(PROCESS_SMPB); }
