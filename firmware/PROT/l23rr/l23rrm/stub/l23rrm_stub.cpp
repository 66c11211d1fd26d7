// Stand-in for the radio resource management until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23rrm.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_rrm_Null)
