// Stand-in for the phone parameters supervisor until the module is built: its processes
// record what they receive (and answer start-inits), its functions do nothing.
#include "spvcomi.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_spp_Init)
void spp0_0InitProcess() { plh_CreateInstance(PROCESS_SPP); }
