// Stand-in for the multimedia messaging controller until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "mmsctr.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_mmsctr_Init)
void mmsctr0_0Init() { plh_CreateInstance(PROCESS_MMS); }
