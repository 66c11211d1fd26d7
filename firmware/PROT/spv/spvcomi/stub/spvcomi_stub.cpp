// Stand-in for the supervisor entry until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "spvcomi.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(ar_spe_Init)
void spe1_100InitInstance() { plh_CreateInstance(PROCESS_SPE); }
