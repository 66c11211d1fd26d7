// Stand-in for the accessory access until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "accessi.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(ar_acc_FirstState)
void acc1_100InitInstance() { plh_CreateInstance(PROCESS_ACC); }
// Stand-in SIM card type: 0, an ordinary card (not the 128 that changes the
// router's mapping of MM causes) until the access process records one.
u8 acc3_20GetSimConfig() { return 0; }
