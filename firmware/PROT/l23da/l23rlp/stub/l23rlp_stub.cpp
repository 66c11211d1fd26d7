// Stand-in for the radio link protocol until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23rlp.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_rlp_Close)
void rlp0_01Init() { plh_CreateInstance(PROCESS_RLP); }
