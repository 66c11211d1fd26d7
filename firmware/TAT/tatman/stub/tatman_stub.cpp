// Stand-in for the test-tool manager until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "basictypes.h"
#include "tatman.h"

#include "hen.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_tat_INIT)
PLH_STATE(s_mat_INIT)
PLH_STATE(s_mat_OFF)
void tat0_05TatConfiguration() {}
void tat0_07TatModeDisplay() {}
void tat1_02BackGroundLoop(u8, u8) {}
void tat1_06Idle() {}
void tat_AbortDisplayTest(u16) {}

namespace {
const t_hen_TestTool s_tat_Tool = {tat0_05TatConfiguration, tat0_07TatModeDisplay, tat1_02BackGroundLoop, tat1_06Idle,
                                   tat_AbortDisplayTest};
}  // namespace
void tat0_00Start() { hen3_32InstallTestTool(&s_tat_Tool); }
