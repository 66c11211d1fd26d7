// Stand-in for the mobility management until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23mm.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_mm_Initial)

// Stand-in content checks: every IE valid (0) until MM is built.
u8 mma3_37EvalMobileIdentity(u8*) { return 0; }
u8 mma3_38EvalIdentityType(u8*) { return 0; }
u8 mma3_39EvalCiphKeySequenceNb(u8*) { return 0; }
// Stand-in location area PLMN: none set (0xFF).
u8 v_mcc1vigit = 0xFF, v_mcc2vigit = 0xFF, v_mncvigit = 0xFF;
