// Stand-in for the real-time clock and alarms until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "hcl.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_clk_INIT_CLK)
void hcl_31SendRtccAlarmInterruptInd() {}
void hcl_32RTCMinuteInterrupt() {}
// No clock yet: the date reads as zeros (time stamps made from it are 0).
u8 hcl_06GetCurrentTimeAndDate(t_ClkDateTime* pp_DateTime) {
  if (pp_DateTime) *pp_DateTime = t_ClkDateTime{};
  return 0;
}
