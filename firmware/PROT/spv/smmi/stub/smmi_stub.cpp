// Stand-in for the supervisor mobility until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "smmi.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(ar_smm_Init)
void smm1_0InitProcess() { plh_CreateInstance(PROCESS_SMM); }
