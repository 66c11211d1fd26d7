// Stand-in for the lapdm data link until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "l23lapdm.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_l2m_NULL)
// Two instances, as LAPDm has: 0 for SAPI 0, 1 for SAPI 3 (RR addresses both).
void l2m11_05InitTask() {
  plh_CreateInstance(PROCESS_L2M);
  plh_CreateInstance(PROCESS_L2M);
}
