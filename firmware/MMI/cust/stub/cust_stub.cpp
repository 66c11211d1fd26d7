// Stand-in for the customer processes until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "cust.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_cust1_Init)
PLH_STATE(a_cust2_Init)
PLH_STATE(a_cust3_Init)
PLH_STATE(a_cust4_Init)
