// Stand-in for the network application until it is built: not registered.
#include "net.h"

std::uint8_t gv_RegState = 0;
