// Stand-in for the key handler until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "hkbd.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_hkbd_Idle)
void hkbd0_1Initialization() { plh_CreateInstance(PROCESS_HKBD); }
void hkbd1_15SendAutoAnswer() {}
void hkbd1_16EarSW_Interrupt() {}
