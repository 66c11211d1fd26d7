// Stand-in for the browser controller until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "basictypes.h"
#include "wctr.h"
#include "wctr_steer.h"

#include <cstdio>

#include "hen.h"
#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_wcr_Terminated)
// The controller's start: its process instance, and its download check installed at the
// environment manager (which keeps the display light on while a download runs).
void wcr3_4FctCreateAndInitWCTR() {
  plh_CreateInstance(PROCESS_WCTR);
  hen7_90InstallDownloadCheck(wcr3_CheckDownloadState);
}
// Neutral answer: no download in progress.
bool wcr3_CheckDownloadState(u8) { return false; }
namespace {
u16 v_wcr_State = 0;  // neutral: the browser is not activated
}  // namespace
u16 wpi_GetState() { return v_wcr_State; }
void wcr_SetState(u16 vp_State) { v_wcr_State = vp_State; }
u8 gv_IsNowPlayingMelody = 0, gv_IsNowPlayingPreMelody = 0;

// Neutral settings: every push accepted, no accepted centre of its own (the start values of the
// acceptance the SMS supervisor keeps, v_spm_WapPushMode and a_spm_WapPushCentre).
const u8* wap1_0ReadEeprom(u8 vp_Setting, u8) {
  static const u8 k_PushMode = WAP_PUSH_MESSAGE_ALL, k_None = 0;
  return vp_Setting == WAP_PUSH_MESSAGE ? &k_PushMode : &k_None;
}
const char* wap_34GetOptionalServiceCenterNumber() { return ""; }
