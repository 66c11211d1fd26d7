// Stand-in for the sim toolkit until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "stki.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_stk_Init)
void stk0_0InitProcess() { plh_CreateInstance(PROCESS_STK); }
