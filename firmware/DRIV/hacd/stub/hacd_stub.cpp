// Stand-in for the accessory and charger detection until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "hacd.h"

#include "plh.h"
#include "rtkconf.h"
#include "din0init.h"

PLH_STATE(s_hacd_NotInitialised)
void hacd1_00Init() { plh_CreateInstance(PROCESS_HACD); }
void hacd0_23EarJackInterruptDetect() {}
// Without accessory detection nothing measures the charger: it is taken as
// present only when it is what started the handset (the start-up's power-on
// cause), and absent otherwise.
bool hacd0_13ChargerState() { return v_din_PowerOnCause == DIN_CAUSE_CHARGER; }

// No headset is seen without the accessory detection.
bool hacd0_20HeadSetState() { return false; }
