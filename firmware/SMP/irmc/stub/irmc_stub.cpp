// Stand-in for the infrared synchronisation until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "irmc.h"

#include "plh.h"
#include "rtkconf.h"

// Answers the volume manager's switch-off request (it keeps no file open).
PLH_ANSWERING_STATE(a_imc_Init)
void imc1_10CreateInstance() { plh_CreateInstance(PROCESS_IRMC); }
