// Stand-in for the network application until it is built: not registered, no
// no-registration indication counted.
#include "basictypes.h"
#include "net.h"

u8 gv_RegState = 0;
u8 gv_Count_NoRegi_IND = 0;
u8 gv_GprsAvailability = 0;
