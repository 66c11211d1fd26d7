// Stand-in for the at command parser until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "atpi.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_atp_Init)
void atp1_100InitInstance() { plh_CreateInstance(PROCESS_ATP_PS); }
