// Stand-in for the layer 1 synchronous part until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "basictypes.h"
#include "l1s.h"

#include "plh.h"
#include "rtkconf.h"

u8 RachFlagCount = 0;
void l1s58_9TdmaInterrupt() {}
void l1s60_0HandleResults(u8) {}
// No packet channel yet: no ARFCN (a value outside every band).
u16 l1s8_20GprsTxFreq() { return 0xFFFF; }
