// Stand-in for the network application until it is built: not registered.
#include "basictypes.h"
#include "net.h"

u8 gv_RegState = 0;
