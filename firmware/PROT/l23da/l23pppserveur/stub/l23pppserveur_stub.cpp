// Stand-in for the ppp server until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23ppp.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_ppp_LinkDead)
void ppp0_0PppInit() { plh_CreateInstance(PROCESS_PPPS); }
