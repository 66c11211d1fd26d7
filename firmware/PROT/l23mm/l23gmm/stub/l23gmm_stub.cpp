// Stand-in for the gprs mobility management until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23gmm.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_gmm_Null)
void gmm44_08InitGmmBirth() { plh_CreateInstance(PROCESS_GMM); }
