// Stand-in for the fax adaptation until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "fax.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_fax_Close)
void fax0_01Init() { plh_CreateInstance(PROCESS_FAX); }
