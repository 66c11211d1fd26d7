// Stand-in for the serial data link and sl3 link until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "duart.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_dsl_Idle)
void dsl1_0Init() { plh_CreateInstance(PROCESS_DSL); }
PLH_STATE(s_sl3_IDLE)
void sl300_00InitSl3Process() { plh_CreateInstance(PROCESS_SL3); }
void dsl0_9ActivatedDriver() {}
