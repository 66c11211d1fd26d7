// Stand-in for the call control until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23cc.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_cc_Null)
void cc_InitTask() { plh_CreateInstance(PROCESS_CC); }

// Stand-in content checks: every IE valid (0) until call control is built.
u8 cc24_02EvalBearerCapab(u8*) { return 0; }
u8 cc24_03EvalCause(u8*) { return 0; }
u8 cc24_04EvalCallState(u8*) { return 0; }
u8 cc24_05EvalCdPtyBcdNbr(u8*) { return 0; }
u8 cc24_06EvalCgPtyBcdNbr(u8*) { return 0; }
u8 cc24_07EvalPtySubadd(u8*) { return 0; }
u8 cc24_08EvalRepeatInd(u8*) { return 0; }
u8 cc24_09EvalLowLayerComp(u8*) { return 0; }
u8 cc24_10EvalKeypadFacility(u8*) { return 0; }
u8 cc24_11EvalHighLayerComp(u8*) { return 0; }
u8 cc24_12EvalNotifIndicat(u8*) { return 0; }
u8 cc24_13EvalProgIndicat(u8*) { return 0; }
u8 cc24_14EvalSignal(u8*) { return 0; }
u8 cc24_15EvalUserUser(u8*) { return 0; }
u8 cc24_62EvalCongestionLevel(u8*) { return 0; }
// Stand-in diagnostic collector: nothing kept.
void cmr10_01CreDiagnosticField(u8) {}
