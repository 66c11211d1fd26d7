// The call-control process (process 22, one instance per call). Its state
// handlers are not built yet: the process keeps the placeholder's behaviour
// (neutral), recording what the router forwards to it.
#include "l23cc.h"
#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_cc_Null)
void cc_InitTask() { plh_CreateInstance(PROCESS_CC); }
