// Stand-in for GMM's process until its state tables exist: the process
// records what it receives and the birth only creates the instance.
#include "l23gmm.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_gmm_Null)
void gmm44_08InitGmmBirth() { plh_CreateInstance(PROCESS_GMM); }
