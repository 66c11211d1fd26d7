// Stand-in for the logical link control until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23llc.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_ll_TLLIUnassigned)
void ll00_01InitProcess() { plh_CreateInstance(PROCESS_LL); }
PLH_STATE(s_llm_TLLIUnassigned)
void llm00_01InitProcess() { plh_CreateInstance(PROCESS_LLM); }
