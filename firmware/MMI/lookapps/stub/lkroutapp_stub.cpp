// Stand-in for the application data the routing stage reads and writes, until
// each module is built: every mark starts cleared (no tracker, no SOS sending,
// no automatic power-on, no browser, no infrared exchange, no editor), the
// alarms are kept in memory and the requests to other modules send nothing.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "basictypes.h"
#include "lkapps.h"
#include "lkapps_stub.h"
#include "lkroutapp.h"

u8 DspExecFsciReq[32], DspExecFscdReq[80], DspExecFsdiReq[80], DspExecFsdlReq[80], DspExecFsfeReq[102],
    DspExecFsfrReq[102], DspExecFsfwReq[136], DspExecFsslReq[120];
bool Org_IsAutopowerOn() { return gv_OrgAutoPowerOn != 0; }
void wap_DeactivatedByNotDeviceButBrowser() {}
void fm2_1PowerOnOffReq() {}

void Org_CompareSavedTimeWithCurrentTime() {}

namespace {
std::vector<std::string> g_RootCalls;
bool g_PushValid = true;
u8 g_StartUpCause = 0;
}  // namespace

void sms1_20Abort() { g_RootCalls.emplace_back("sms1_20Abort"); }
void dir_FlipOffFlagInit() { g_RootCalls.emplace_back("dir_FlipOffFlagInit"); }
bool wap_CheckPushValidation() {
  g_RootCalls.emplace_back("wap_CheckPushValidation");
  return g_PushValid;
}
u8 CheckStartUpCause() { return g_StartUpCause; }
void lkapps_stub_SetPushValid(bool vp_Valid) { g_PushValid = vp_Valid; }
void lkapps_stub_SetStartUpCause(u8 vp_Cause) { g_StartUpCause = vp_Cause; }
std::vector<std::string> lkapps_stub_TakeRootCalls() { return std::exchange(g_RootCalls, {}); }
void lkapps_stub_ResetRoot() {
  g_RootCalls.clear();
  g_PushValid = true;
  g_StartUpCause = 0;
  gv_CallReleasing = gv_MediaExtraction = gv_DefaultTextLock = gv_CutUrlBookmark = 0;
}

namespace {
std::vector<LkAppsAnimCall> g_AnimCalls;
void Record(LkAppsAnimCall::Kind vp_Kind, u32 vp_A, u32 vp_B, u32 vp_C) {
  g_AnimCalls.push_back({vp_Kind, vp_A, vp_B, vp_C});
}
}  // namespace

s8 CLIENTPROCESSMESSAGE2(u32 vp_Event, u32 vp_Parameter, void*) {
  Record(LkAppsAnimCall::kEngine, vp_Event, vp_Parameter, 0);
  return 0;
}
void Mg4_DisplayPresetObject(u32 vp_Index, u32 vp_Frame) { Record(LkAppsAnimCall::kPreset, vp_Index, vp_Frame, 0); }
void Mg4_Draw_ClientWindow() { Record(LkAppsAnimCall::kMg4Window, 0, 0, 0); }
void Mg4CalcPackedSize(u8 vp_Mode, u8 vp_Show) { Record(LkAppsAnimCall::kMg4PackedSize, vp_Mode, vp_Show, 0); }
void mg4_DisplayMsgSize(u8 vp_Show) { Record(LkAppsAnimCall::kMg4MsgSize, vp_Show, 0, 0); }
void Magic4_Display_Softkey_in_SmsDestination() { Record(LkAppsAnimCall::kSmsDestinationKeys, 0, 0, 0); }
void Mbox_DisplayImage(u32 vp_Index, u32 vp_Frame, u32 vp_Mode) {
  Record(LkAppsAnimCall::kMboxImage, vp_Index, vp_Frame, vp_Mode);
}
void MBox_DisplayMMSImage(u32 vp_Index, u32 vp_Frame, u32 vp_Mode) {
  Record(LkAppsAnimCall::kMboxMmsImage, vp_Index, vp_Frame, vp_Mode);
}
void Set_DisplayWallpaper(u32 vp_Arrows) { Record(LkAppsAnimCall::kWallpaper, vp_Arrows, gv_SetWallpaperFrame, 0); }

std::vector<LkAppsAnimCall> lkapps_stub_TakeAnimCalls() { return std::exchange(g_AnimCalls, {}); }
