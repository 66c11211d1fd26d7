// Stand-in for the mobility management until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23mm.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_mm_Initial)
