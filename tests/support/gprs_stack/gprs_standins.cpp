// The gprs_stack program's stand-in of the data call manager (gprs_standins.h): its process and
// its view of the packet network, which the program steers (dcmi_steer.h).
#include "gprs_standins.h"

#include "dcmi.h"
#include "dcmi_steer.h"
#include "plh.h"
#include "rtkconf.h"

namespace {

u8 v_dcm_GprsAvailability = 0;

// The placeholder's record (and the handset program's own stand-ins, which see every object a
// placeholder takes) first, then the program.
t_RtkState Take(t_RtkObject* pp_Obj) {
  const t_RtkState next = plh_Consume(pp_Obj);
  gprs_stack::Take(pp_Obj);
  return next;
}

}  // namespace

extern const t_OperationDescriptor a_dcm_Controller[] = {RTK_DEFAULT_ROW(Take, nullptr)};
void dcm0_0InitProcess() {
  plh_CreateInstance(PROCESS_DCM);
  gprs_stack::Start();
}
u8 dcm2_5GetGprsNetworkAvailability() { return v_dcm_GprsAvailability; }
void dcm_SetGprsNetworkAvailability(u8 vp_Availability) { v_dcm_GprsAvailability = vp_Availability; }
