// What SM and its relay ask of the GPRS context supervisor: the record it registers at its start.
#include "l23sm.h"

namespace {
const t_sm_ContextSupervisor* p_Supervisor = nullptr;
}  // namespace

void sm5_20SetContextSupervisor(const t_sm_ContextSupervisor* pp_Record) { p_Supervisor = pp_Record; }

void sm5_21AllocateNsapi(u8* pp_Nsapi) {
  if (p_Supervisor != nullptr && p_Supervisor->p_AllocateNsapi != nullptr) {
    p_Supervisor->p_AllocateNsapi(pp_Nsapi);
    return;
  }
  *pp_Nsapi = 0;  // no pool: no NSAPI free
}

bool sm5_22CheckQos(const t_Qos* pp_Qos, u8 vp_Nsapi) {
  if (p_Supervisor != nullptr && p_Supervisor->p_CheckQos != nullptr) return p_Supervisor->p_CheckQos(pp_Qos, vp_Nsapi);
  return true;  // no minimum held
}
