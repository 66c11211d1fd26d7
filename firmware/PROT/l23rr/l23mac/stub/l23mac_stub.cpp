// Stand-in for the gprs medium access control until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral. The
// direct hand-over functions are in l23mac_handover.cpp.
#include "l23mac.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_mac_WaitingInfos)
void mac00_00Init() { plh_CreateInstance(PROCESS_MAC); }
