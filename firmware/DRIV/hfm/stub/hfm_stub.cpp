// Stand-in for the fm radio and audio amplifier until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "basictypes.h"
#include "hfm.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(s_hfm_IDLE)
PLH_STATE(s_hfm_Idle)
void Dfm0_15CtrlLM4845(u8, u8) {}
u8 v_LM4845_OnOff_State = 0;
