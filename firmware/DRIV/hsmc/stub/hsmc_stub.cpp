// Stand-in for the sim card handler and sim interface driver until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "hsmc.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_hsmc_Off)
void hsmc0_00Init() { plh_CreateInstance(PROCESS_HSMC); }
void dsmc0_0SIMStatInterrupt() {}
void dsmc0_1DMAStatInterrupt() {}
void dsmc0_2TimerInterrupt() {}
void dsmc1_14InitTaskNumber() {}
void dsmc1_15ExternalSimDeactivation() {}
void hsmc2_20InterfaceMuteError() {}
void hsmc2_21InterfaceEarlyError() {}
void hsmc2_22InterfaceExtractError() {}
void hsmc2_23InterfaceInsertError() {}
void hsmc2_24InterfaceVccerrError() {}
void hsmc2_25InterfaceSimReadyInd() {}
