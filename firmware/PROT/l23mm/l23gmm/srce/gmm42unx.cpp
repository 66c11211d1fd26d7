// Events a state does not expect: reported (non-blocking) with the state's
// error-report number and the operation type; the state stays.
#include "din3def.h"
#include "gmm_proc.h"
#include "rtkconf.h"

t_RtkState gmm42_01Unexpected(t_RtkObject* pp_Obj) {
  t_RtkState state = nullptr;
  Rtk05_13GetCurrentInstanceState(PROCESS_GMM, 0, &state);
  u16 op = 0;
  if (pp_Obj->v_TypeOfObj == RTK_OBJ_MESSAGE)
    op = pp_Obj->u_ReceivedObj.p_Message->v_OperationType;
  else if (pp_Obj->v_TypeOfObj == RTK_OBJ_TIMER)
    op = static_cast<u16>(pp_Obj->u_ReceivedObj.v_TimerID & 0xFFFF);
  din3_0GeneralDefense(DIN_NON_BLOCKING_ERROR,
                       0xD3800000u + (static_cast<u32>(gmm03_21StateErrorNumber(state)) << 16) + op);
  return nullptr;
}
