// Battery state the environment manager reads, and the battery manager's traces.
#include "basictypes.h"
#include "dbt.h"
#include "hbat.h"
#include "plh.h"
#include "tra.h"

// Battery management proper (state of charge, measurements) is not built yet:
// the level and voltage stay at zero, which the environment manager reads as
// "not measured", and the post-charge current interrupt has nothing to update.
u8 v_hbat_StateOfChargeLevel = 0;
u32 v_hbat_CurrentVoltage1 = 0;
void hbat_PostChargeCurrentInt() {}

void hbat_Trace(const char* p_Text) { tra1_3trace(0, "%s", p_Text); }

// The battery manager process is not built yet: its placeholder records what it
// receives and confirms the environment manager's start request (battery
// measured, no battery test), so the start sequence goes on.
PLH_ANSWERING_STATE(s_hbat_INIT)

// Average battery temperature (millionths of a degree Celsius): room temperature
// until the measurements are built, which leaves the display contrast uncompensated.
s32 v_hbat_TemperatureAverage = 25000000;
