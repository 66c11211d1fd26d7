// Stand-in for the browser controller until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "basictypes.h"
#include "wctr.h"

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
u8 gv_IsNowPlayingMelody = 0, gv_IsNowPlayingPreMelody = 0;
