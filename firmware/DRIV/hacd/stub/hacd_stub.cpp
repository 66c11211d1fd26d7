// Stand-in while the accessory detection is not built: it answers the neutral
// value (no headset plugged).
#include "hacd.h"

bool hacd0_20HeadSetState() { return false; }
