// GMM's answer to a routing-area indication (RR_ACT_RSP): once it names the camped cell's
// routing area and cell, RR no longer waits for it, and in packet idle the MAC may start its
// procedures again.
#include <cstring>

#include "l23rrm.h"
#include "rrhdl.h"
#include "rrm.h"
#include "rrm57sys.h"
#include "rrm_celldb.h"
#include "rrmgprs.h"
#include "rrml1.h"

t_RtkState rr01_24All_RR_ACT_RSP(t_RtkObject* pp_Obj) {
  rr_TakeObject(pp_Obj);
  const T_cell_info* cell = p_rrm_CampedCellPtr;
  if (cell == nullptr || rrm_BodyLength(p_rrm_InFsmMsgPtr) < sizeof(T_rr_act_rsp)) return nullptr;
  T_rr_act_rsp r;
  std::memcpy(&r, rrm_Body(p_rrm_InFsmMsgPtr), sizeof r);
  // An answer for another routing area or cell (an older indication's) changes nothing.
  if (std::memcmp(r.rai.lai, cell->lai, sizeof r.rai.lai) != 0 || r.rai.rac != v_rrm_Rac ||
      std::memcmp(r.cell_identity, v_rrm_CellIdentity, sizeof r.cell_identity) != 0)
    return nullptr;
  s_rrm_Flags.rr_act_rsp_awaited = 0;
  const t_RtkState s = rr_ActiveState();
  if (s != s_rrm_I51 && s != s_rrm_I52 && s != s_rrm_Gap) return nullptr;
  if (rrm51_11TimerRunning(T3134) || rrm51_11TimerRunning(T3174)) {
    if (v_rrm_MsMode != 1) rrm70_01CreMacProcedureAllowedReq(1);
    v_rrm_SendMacProcedureAllowed = 0;
    return nullptr;
  }
  if (v_rrm_MsMode == 1) return nullptr;
  if (v_rrm_AcqInProgress == 1) {
    v_rrm_SendMacProcedureAllowed = 1;  // told once the partial PSI acquisition ends
  } else {
    rrm70_01CreMacProcedureAllowedReq(0);
  }
  return nullptr;
}
