// Stand-in for the layer 1 synchronous part until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "basictypes.h"
#include "l1s.h"

#include "dsp.h"
#include "plh.h"
#include "rtkconf.h"

u8 RachFlagCount = 0;
// Without layer 1 the handset is never network-active: its frame treatment is
// then only the hand-over of the frame's pending DSP commands (codec and ADC).
void l1s58_9TdmaInterrupt() { DSP0_3Send(); }
void l1s60_0HandleResults(u8) {}
