// Stand-in for the gprs context supervisor until the module is built: its processes
// record what they receive; the NSAPI pool and the minimum-QoS check that session
// management calls are in spvgprsi_nsapi.cpp.
#include "spvgprsi.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_spg_Init)
void spg0_01InitInstance() { plh_CreateInstance(PROCESS_SPG); }
