// Stand-in for the analog-to-digital request handler until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "ha2d.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_ha2d_Idle)
void ha2d1_0Init() { plh_CreateInstance(PROCESS_HA2D); }
