// Stand-in for the supervisor network until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "spvneti.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_spn_Init)
void spn0_0Init() { plh_CreateInstance(PROCESS_SPN); }
