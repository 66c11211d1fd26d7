// Stand-in for the layer 1 synchronous part until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l1s.h"

#include "plh.h"
#include "rtkconf.h"

std::uint8_t RachFlagCount = 0;
void l1s58_9TdmaInterrupt() {}
void l1s60_0HandleResults(std::uint8_t) {}
