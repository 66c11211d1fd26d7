// Stand-in for the real-time clock and alarms until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "hcl.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_clk_INIT_CLK)
void hcl_31SendRtccAlarmInterruptInd() {}
void hcl_32RTCMinuteInterrupt() {}
