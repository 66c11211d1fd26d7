// Stand-in for the accessory access until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "accessi.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(ar_acc_FirstState)
void acc1_100InitInstance() { plh_CreateInstance(PROCESS_ACC); }
// acc3_20GetSimConfig is built with the SIM access process (sapi), from EF AD.
