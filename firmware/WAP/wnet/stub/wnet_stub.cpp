// Stand-in for the browser network until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral
// (the selected profile's bearer setting is a test's).
#include "wnet.h"

#include "plh.h"
#include "rtkconf.h"
#include "wnet_stub.h"

namespace {
u8 v_BearerSetting = 0;
}  // namespace

PLH_STATE(s_wnt_IDLE)
void wnt3_6FctCreateAndInitWNET() {
  v_BearerSetting = 0;
  plh_CreateInstance(PROCESS_WNET);
}
u8 wnt3_27CheckBearerTypeOfCurrentProxy() { return v_BearerSetting == 0 ? WNT_BEARER_GPRS_ONLY : v_BearerSetting; }
void wnet_stub_SetBearerSetting(u8 vp_Setting) { v_BearerSetting = vp_Setting; }
