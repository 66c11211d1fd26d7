// Stand-in for the serial medium switch until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "mis.h"

#include "plh.h"
#include "rtkconf.h"

PLH_ANSWERING_STATE(s_mis_Init)
void mis6_0MisModuleInit() { plh_CreateInstance(PROCESS_MIS); }
// No port is open while the switch is not built.
std::uint8_t mis1_40PortOfApplication(std::uint8_t) { return MIS_NO_PORT; }
