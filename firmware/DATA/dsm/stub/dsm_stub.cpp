// Stand-in for the data services manager until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "dsm.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_dsm_Close)
void dsm0_01Init() { plh_CreateInstance(PROCESS_DSM); }
// No data mode runs yet: nothing to supply, nothing to take.
void dsm4_01UplinkData() {}
void dsm4_02DownlinkData() {}
// Bytes from the PC are taken and dropped, nothing goes back to the PC (unless
// a test set the placeholders' data hooks); the flow record stays clear (no
// peer asked to stop).
void dsm3_02WriteData(const u8* pp_Data, u16 vp_Length, u8) {
  if (p_plh_DsmWriteData) p_plh_DsmWriteData(pp_Data, vp_Length);
}
u16 dsm3_01ReadData(u8* pp_Buffer, u16 vp_Size, u8) {
  return p_plh_DsmReadData ? p_plh_DsmReadData(pp_Buffer, vp_Size) : 0;
}
namespace {
u8 a_dsm_FlowRecord[4];
}
u8* dsm5_00FlowRecord() { return a_dsm_FlowRecord; }
void dsm5_02WriteFlow() {
  for (u8& b : a_dsm_FlowRecord) b = 0;
}
