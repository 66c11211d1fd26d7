// Stand-in for the application file api process until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "spai.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_spa_Ready)
void spa0_0InitInstance() { plh_CreateInstance(PROCESS_SPA); }
