// Stand-in for the volume and application-directory manager until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "meai.h"

#include "plh.h"
#include "rtkconf.h"

PLH_ANSWERING_STATE(ar_mea_Init)
void mea0_0InitInstance() { plh_CreateInstance(PROCESS_MEA); }
