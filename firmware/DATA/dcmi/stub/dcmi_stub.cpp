// Stand-in for the data call manager until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "dcmi.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_dcm_Controller)
void dcm0_0InitProcess() { plh_CreateInstance(PROCESS_DCM); }
// Neutral answer: no packet service (the short messages go on the circuit-switched bearer).
u8 dcm2_5GetGprsNetworkAvailability() { return 0; }
