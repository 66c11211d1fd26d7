// Stand-in for the sim access process until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "sapi.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_sap_CardOff)
void sap0_0Initialisation() { plh_CreateInstance(PROCESS_SAP); }
