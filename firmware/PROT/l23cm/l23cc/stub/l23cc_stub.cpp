// Stand-in for the call control until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23cc.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_cc_Null)
void cc_InitTask() { plh_CreateInstance(PROCESS_CC); }
