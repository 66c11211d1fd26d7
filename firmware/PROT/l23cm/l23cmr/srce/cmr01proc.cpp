// The connection management router's process. Its routing comes with the
// router's state handlers; until then the process keeps the placeholder's
// behaviour (neutral): it records what it receives and answers nothing.
#include "l23cmr.h"
#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_cmr_Idle)
void cmr_InitTask() { plh_CreateInstance(PROCESS_CMR); }
