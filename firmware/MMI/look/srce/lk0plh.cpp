// The look process itself is not built yet (only the key-lock timer and the key
// combinations of this module are): its placeholder records what it receives.
#include "lk0look.h"
#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_lk_StandbyLook)
void lk0_0InitLook() { plh_CreateInstance(PROCESS_MMI); }
