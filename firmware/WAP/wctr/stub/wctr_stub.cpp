// Stand-in for the browser controller until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "basictypes.h"
#include "wctr.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_wcr_Terminated)
void wcr3_4FctCreateAndInitWCTR() { plh_CreateInstance(PROCESS_WCTR); }
// Neutral answer: no download in progress.
bool wcr3_CheckDownloadState(u8) { return false; }
u16 wpi_GetState() { return 0; }  // neutral: the browser is not activated
