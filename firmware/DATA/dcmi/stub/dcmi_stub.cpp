// Stand-in for the data call manager until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "dcmi.h"
#include "dcmi_steer.h"

#include "plh.h"
#include "rtkconf.h"

PLH_STATE(a_dcm_Controller)
void dcm0_0InitProcess() { plh_CreateInstance(PROCESS_DCM); }
namespace {
u8 v_dcm_GprsAvailability = 0;
}  // namespace

// Neutral answer unless steered: no packet service (the short messages go on the
// circuit-switched bearer).
u8 dcm2_5GetGprsNetworkAvailability() { return v_dcm_GprsAvailability; }
void dcm_SetGprsNetworkAvailability(u8 vp_Availability) { v_dcm_GprsAvailability = vp_Availability; }
