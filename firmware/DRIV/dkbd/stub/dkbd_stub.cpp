// Stand-in for the keypad driver until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "dkb.h"

#include "plh.h"
#include "rtkconf.h"

PLH_PLAIN(dkb0_3TreatKeyAction)
void dkb0_1InitKBD() {}
void dkb0_0Interrupt() {}
void dkb0_2ConfigKBD() {}
void dkb0_5ReleasedOnkeyInterrupt() {}
void dkb0_6PressedOnkeyInterrupt() {}
