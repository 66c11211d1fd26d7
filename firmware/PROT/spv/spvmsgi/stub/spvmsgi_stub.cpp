// Stand-in for the supervisor messages until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "spvmsgi.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_spm_InitWithoutSmsPpMt)
void spm0_0InitProcess() { plh_CreateInstance(PROCESS_SPM); }
